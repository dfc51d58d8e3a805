#include "tests/phonid/PhonidLibrary.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using phonidtest::Buffer;

// A modem on a pseudo-terminal: the library opens the terminal side, the test holds the other and,
// once the whole command has arrived, answers it.
class FakeModem {
public:
    FakeModem() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
            return;
        }
        m_path = ptsname(m_master);
        // Holding the terminal side open keeps the other side readable before the library opens it.
        m_terminal = open(m_path.c_str(), O_RDWR | O_NOCTTY);
        termios settings;
        if (m_terminal >= 0 && tcgetattr(m_terminal, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(m_terminal, TCSANOW, &settings);
        }
    }
    ~FakeModem() {
        if (m_answerer.joinable()) {
            m_answerer.join();
        }
        close(m_terminal);
        close(m_master);
    }

    bool ready() const { return m_master >= 0 && m_terminal >= 0; }
    const std::string& path() const { return m_path; }

    // Answers the first command line that arrives within a few seconds; an empty reply stays silent.
    void answerWith(std::string reply) {
        m_answerer = std::thread([this, reply] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (m_command.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
                pollfd waiting = {m_master, POLLIN, 0};
                if (poll(&waiting, 1, 100) == 1 && (waiting.revents & POLLIN) != 0) {
                    char bytes[128];
                    ssize_t count = read(m_master, bytes, sizeof bytes);
                    if (count > 0) {
                        m_command.append(bytes, static_cast<std::size_t>(count));
                    }
                }
            }
            if (!reply.empty() && m_command.find('\n') != std::string::npos) {
                ssize_t written = write(m_master, reply.data(), reply.size());
                (void)written;
            }
        });
    }

    // What the library sent; call after the answering thread has finished.
    const std::string& command() {
        if (m_answerer.joinable()) {
            m_answerer.join();
        }
        return m_command;
    }

    bool somethingArrived() const {
        pollfd waiting = {m_master, POLLIN, 0};
        return poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0;
    }

private:
    int m_master = -1;
    int m_terminal = -1;
    std::string m_path;
    std::thread m_answerer;
    std::string m_command;
};

class ModemNaiTest : public phonidtest::PhonidTest {
protected:
    void SetUp() override {
        phonidtest::PhonidTest::SetUp();
        ASSERT_TRUE(m_modem.ready());
        setenv("PHONID_MODEM_TTY", m_modem.path().c_str(), 1);
    }

    std::u16string discover() {
        m_exports.initializeNai();
        Buffer nai;
        EXPECT_EQ(m_exports.getNai(nai.units, 256), 0);
        return nai.text();
    }

    FakeModem m_modem;
};

TEST_F(ModemNaiTest, AMotoHandsetAsksTheModemAndTakesTheThirdPiece) {
    struct Case {
        const char* reply;
        const char16_t* nai;
    };
    const Case cases[] = {
        {"\r\n!GQNV: 0,user@carrier.example\r\n\r\nOK\r\n", u"user@carrier.example"},
        {"!GQNV:NV_DS_MIP_GEN_USER_PROF_I,mobile@carrier.example\r\nOK\r\n", u"mobile@carrier.example"},
        // Runs of separators make no empty pieces.
        {"!GQNV::,,0,,x@y\r\r", u"x@y"},
        {"\r\n+CME ERROR: 10\r\n", u""},
        {"!GQNV: 0", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        testsupport::saveFuzzSeed("modem", c.reply);
        testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Moto Q9c");
        FakeModem modem;
        ASSERT_TRUE(modem.ready());
        testsupport::ScopedVariable tty("PHONID_MODEM_TTY", modem.path().c_str());
        modem.answerWith(c.reply);
        EXPECT_EQ(discover(), c.nai);
        EXPECT_EQ(modem.command(), "AT!GQNV=NV_DS_MIP_GEN_USER_PROF_I,0\n");
    }
}

TEST_F(ModemNaiTest, AFullReplyBufferIsReadNoFurtherThanItsBytes) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Moto Q");
    // 100 bytes with no zero among them: the reply buffer is full to its last byte.
    std::string reply = "a:b:" + std::string(96, 'n');
    m_modem.answerWith(reply);
    EXPECT_EQ(discover(), std::u16string(96, u'n'));
}

TEST_F(ModemNaiTest, ASilentModemLeavesTheIdentifierEmpty) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Moto Q");
    testsupport::ScopedVariable debug("PHONID_DEBUG", "1");
    m_modem.answerWith("");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(discover(), u"");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "My NAI number read error\r\n");
}

TEST_F(ModemNaiTest, OtherFamiliesLeaveTheModemAlone) {
    // A Treo asks the provisioning processor, which a desktop does not have; a handset of no known
    // family asks the radio, which it does not have either.
    for (const char* oem : {"Palm Treo 700", "Treo 750", "Maker Touch", "Desktop Linux"}) {
        SCOPED_TRACE(oem);
        testsupport::ScopedVariable text("PHONID_OEM_TEXT", oem);
        EXPECT_EQ(discover(), u"");
        EXPECT_FALSE(m_modem.somethingArrived());
    }
}

TEST_F(ModemNaiTest, AModemHeldByAnotherProgramIsNotShared) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Moto Q");
    testsupport::ScopedVariable debug("PHONID_DEBUG", "1");
    int holder = open(m_modem.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(discover(), u"");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "USERID EXIT CDMACMDPort: Failed to open(VCB5:)\r\n");
    EXPECT_FALSE(m_modem.somethingArrived());
    close(holder);
}

}  // namespace
