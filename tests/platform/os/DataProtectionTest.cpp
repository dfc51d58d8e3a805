#include "platform/os/DataProtection.h"

#include "tests/platform/os/OsTestFolders.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
    DataProtectionTest()
        : m_config(ostest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_variable("XDG_CONFIG_HOME", m_config.c_str()) {}

    std::vector<uint8_t> protect(const std::string& context, const std::string& secret) {
        std::vector<uint8_t> blob;
        EXPECT_TRUE(DataProtection::protect(context, reinterpret_cast<const uint8_t*>(secret.data()),
                                            secret.size(), blob));
        testsupport::saveFuzzSeed("protected", blob.data(), blob.size());
        return blob;
    }

    std::filesystem::path m_config;
    ostest::ScopedVariable m_variable;
};

const std::string Context = DataProtection::contextFor(u"Software\\Tolvane\\The Pellagrin", u"20");

TEST_F(DataProtectionTest, ABlobOpensWithItsOwnContextOnly) {
    std::vector<uint8_t> blob = protect(Context, "hunter2");
    std::vector<uint8_t> plain;
    ASSERT_TRUE(DataProtection::unprotect(Context, blob, plain));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "hunter2");
    EXPECT_EQ(DataProtection::contextFor(u"software\\tolvane\\the pellagrin", u"20"), Context);

    std::string moved = DataProtection::contextFor(u"Software\\Tolvane\\The Pellagrin", u"490");
    EXPECT_FALSE(DataProtection::unprotect(moved, blob, plain));
    EXPECT_TRUE(plain.empty());
}

TEST_F(DataProtectionTest, EmptySecretsRoundTripAndEachBlobIsFresh) {
    std::vector<uint8_t> first = protect(Context, "");
    std::vector<uint8_t> second = protect(Context, "");
    EXPECT_NE(first, second);
    std::vector<uint8_t> plain{1, 2, 3};
    ASSERT_TRUE(DataProtection::unprotect(Context, first, plain));
    EXPECT_TRUE(plain.empty());
}

TEST_F(DataProtectionTest, TamperedOrTruncatedBlobsDoNotOpen) {
    std::vector<uint8_t> blob = protect(Context, "secret");
    std::vector<uint8_t> plain;
    for (std::size_t i = 0; i < blob.size(); ++i) {
        std::vector<uint8_t> changed = blob;
        changed[i] ^= 0x01;
        EXPECT_FALSE(DataProtection::unprotect(Context, changed, plain)) << "byte " << i;
    }
    for (std::size_t length : {std::size_t{0}, std::size_t{4}, std::size_t{28}, blob.size() - 1}) {
        std::vector<uint8_t> cut(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(DataProtection::unprotect(Context, cut, plain)) << "length " << length;
    }
}

TEST_F(DataProtectionTest, TheKeyFileIsPrivateAndAMissingKeyOpensNothing) {
    std::vector<uint8_t> blob = protect(Context, "secret");
    struct stat info;
    ASSERT_EQ(lstat(DataProtection::keyFilePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    ASSERT_EQ(unlink(DataProtection::keyFilePath().c_str()), 0);
    std::vector<uint8_t> plain;
    EXPECT_FALSE(DataProtection::unprotect(Context, blob, plain));
    EXPECT_NE(lstat(DataProtection::keyFilePath().c_str(), &info), 0) << "reading must not create a key";
}

TEST_F(DataProtectionTest, AKeyFileOthersCanReadOrALinkIsRefused) {
    std::vector<uint8_t> blob = protect(Context, "secret");
    std::string path = DataProtection::keyFilePath();
    std::vector<uint8_t> plain;

    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_FALSE(DataProtection::unprotect(Context, blob, plain));
    std::vector<uint8_t> refused;
    EXPECT_FALSE(DataProtection::protect(Context, reinterpret_cast<const uint8_t*>("x"), 1, refused));
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_TRUE(DataProtection::unprotect(Context, blob, plain));

    std::string real = m_config.string() + "/elsewhere.key";
    ASSERT_EQ(rename(path.c_str(), real.c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    EXPECT_FALSE(DataProtection::unprotect(Context, blob, plain));
    EXPECT_FALSE(DataProtection::protect(Context, reinterpret_cast<const uint8_t*>("x"), 1, refused));
}

}  // namespace
