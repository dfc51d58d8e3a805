#include "platform/os/RegistryFile.h"
#include "platform/os/RegistryKey.h"

#include "tests/platform/os/OsTestFolders.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::u16string KeyPath = u"Software\\Tolvane\\The Pellagrin";

// Each test works in a config folder of its own.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest()
        : m_config(ostest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_variable("XDG_CONFIG_HOME", m_config.c_str()) {}

    std::string fileText() const {
        std::ifstream in(RegistryKey::filePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_config;
    ostest::ScopedVariable m_variable;
};

TEST_F(RegistryTest, AMissingFileReadsAsAnEmptyKey) {
    RegistryKey key(KeyPath);
    EXPECT_TRUE(key.isOpen());
    uint32_t word = 7;
    EXPECT_FALSE(key.queryDword(u"5", &word));
    EXPECT_EQ(word, 7u);
}

TEST_F(RegistryTest, EveryTypeSurvivesSaveAndLoad) {
    const std::u16string texts[] = {
        u"",
        u"t2_first_time",
        u"quote \" percent % brackets [] newline \n tab \t end",
        u"\u00e9\u20ac \U0001F600",
        std::u16string(u"lone \xD800 high and \xDC01 low"),
        std::u16string(u"zero\0inside", 11),
    };
    {
        RegistryKey key(KeyPath);
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            key.setString(u"text" + std::u16string(1, static_cast<char16_t>(u'0' + i)), texts[i]);
        }
        key.setDword(u"word", 0xFFFFFFFFu);
        key.setDword(u"zero", 0);
        key.setBinary(u"blob", {0, 1, 0xFE, 0xFF});
        key.setBinary(u"empty", {});
        ASSERT_TRUE(key.save());
    }
    testsupport::saveFuzzSeed("registry", fileText());
    RegistryKey key(KeyPath);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        std::u16string text;
        ASSERT_TRUE(key.queryString(u"TEXT" + std::u16string(1, static_cast<char16_t>(u'0' + i)), &text, 1 << 20));
        // The registry's text reads stop at the first zero, as a zero-terminated value would.
        EXPECT_EQ(text, std::u16string(texts[i].c_str())) << i;
    }
    std::vector<uint8_t> raw;
    ASSERT_TRUE(key.queryBinary(u"text5", &raw));
    EXPECT_EQ(raw.size(), 24u);  // "zero\0inside" and the terminating zero
    uint32_t word = 0;
    ASSERT_TRUE(key.queryDword(u"Word", &word));
    EXPECT_EQ(word, 0xFFFFFFFFu);
    ASSERT_TRUE(key.queryDword(u"zero", &word));
    EXPECT_EQ(word, 0u);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(key.queryBinary(u"BLOB", &blob));
    EXPECT_EQ(blob, (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
    ASSERT_TRUE(key.queryBinary(u"empty", &blob));
    EXPECT_TRUE(blob.empty());
    RegistryType type;
    ASSERT_TRUE(key.valueType(u"word", &type));
    EXPECT_EQ(type, RegistryType::Dword);
}

TEST_F(RegistryTest, FolderAndFileArePrivate) {
    RegistryKey key(KeyPath);
    key.setDword(u"a", 1);
    ASSERT_TRUE(key.save());
    struct stat info;
    ASSERT_EQ(stat(RegistryKey::folderPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(RegistryKey::filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, ABufferedReadRefusesALongTextThatAWholeReadReturns) {
    RegistryKey writer(KeyPath);
    writer.setString(u"fits", std::u16string(511, u'x'));
    writer.setString(u"long", std::u16string(512, u'x'));
    ASSERT_TRUE(writer.save());
    RegistryKey key(KeyPath);
    std::u16string text = u"default";
    EXPECT_TRUE(key.queryString(u"fits", &text, 1024));
    EXPECT_EQ(text.size(), 511u);
    text = u"default";
    EXPECT_FALSE(key.queryString(u"long", &text, 1024));
    EXPECT_EQ(text, u"default");
    EXPECT_TRUE(key.queryText(u"long", &text));
    EXPECT_EQ(text, std::u16string(512, u'x'));
    EXPECT_FALSE(key.queryText(u"missing", &text));
}

TEST_F(RegistryTest, ASaveKeepsWhatOthersWroteMeanwhile) {
    RegistryKey first(KeyPath);
    RegistryKey other(u"Software\\Other");
    RegistryKey second(KeyPath);
    first.setDword(u"mine", 1);
    other.setDword(u"theirs", 2);
    second.setDword(u"also", 3);
    ASSERT_TRUE(first.save());
    ASSERT_TRUE(other.save());
    ASSERT_TRUE(second.save());
    uint32_t word = 0;
    RegistryKey reread(KeyPath);
    EXPECT_TRUE(reread.queryDword(u"mine", &word));
    EXPECT_TRUE(reread.queryDword(u"also", &word));
    RegistryKey rereadOther(u"software\\OTHER");
    EXPECT_TRUE(rereadOther.queryDword(u"theirs", &word));
    EXPECT_EQ(word, 2u);
}

TEST_F(RegistryTest, AFailureBeforeTheRenameLeavesTheOldFileAsItWas) {
    RegistryKey key(KeyPath);
    key.setString(u"10", u"before");
    ASSERT_TRUE(key.save());
    std::string before = fileText();

    RegistryKey changed(KeyPath);
    changed.setString(u"10", u"after");
    RegistryFile::setFailBeforeRename(true);
    bool saved = changed.save();
    RegistryFile::setFailBeforeRename(false);
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileText(), before);
    for (const auto& entry : std::filesystem::directory_iterator(RegistryKey::folderPath())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry" || name == "registry.lock") << "left behind: " << name;
    }
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheRestIsRead) {
    const char* text =
        "# comment\n"
        "\"orphan\"=dword:1\n"
        "[Software\\Tolvane\\The Pellagrin]\n"
        "\"good\"=dword:42\n"
        "\"bad number\"=dword:99999999999\n"
        "\"bad hex\"=binary:0g\n"
        "\"odd hex\"=binary:abc\n"
        "\"unterminated=sz:\"x\"\n"
        "\"bad escape\"=sz:\"%4\"\n"
        "\"bad utf8\"=sz:\"\xC3\x28\"\n"
        "\"overlong\"=sz:\"\xC0\xAF\"\n"
        "\"no type\"=\n"
        "\"unknown\"=qword:5\n"
        "garbage line\n"
        "\"text\"=sz:\"caf\xC3\xA9 %25\"\r\n"
        "[damaged key\n"
        "\"lost\"=dword:5\n";
    testsupport::saveFuzzSeed("registry", text);
    RegistryFile file = RegistryFile::parse(text);
    ASSERT_EQ(file.keys().size(), 1u);
    const RegistryKeyData& key = file.keys()[0];
    ASSERT_EQ(key.values.size(), 2u);
    EXPECT_EQ(key.values[0].name, u"good");
    EXPECT_EQ(key.values[0].data, (std::vector<uint8_t>{42, 0, 0, 0}));
    EXPECT_EQ(key.values[1].name, u"text");
    std::u16string expected = u"caf\u00e9 %";
    ASSERT_EQ(key.values[1].data.size(), (expected.size() + 1) * 2);
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeitherReadNorOverwritten) {
    ASSERT_TRUE(std::filesystem::create_directories(RegistryKey::filePath()));
    RegistryKey key(KeyPath);
    EXPECT_FALSE(key.isOpen());
    key.setDword(u"a", 1);
    EXPECT_FALSE(key.save());
    EXPECT_TRUE(std::filesystem::is_directory(RegistryKey::filePath()));
}

}  // namespace
