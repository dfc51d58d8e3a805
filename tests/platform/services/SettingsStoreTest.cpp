/*
 * Checks what a settings store keeps in memory, what it writes to the registry file and what it
 * serializes as text. In the usual path one store sets values and saves, then a second store
 * loads, so what is checked there has come through the file. Other cases write entries with
 * RegistryKey first, to give load() input of their own choosing. Setting ids differ from registry
 * names: setting 0 is kept as "10", 1 as "20", 18 as "110" and 55 as "131".
 */
#include "platform/services/SettingsStore.h"

#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "platform/os/DataProtection.h"
#include "platform/os/RegistryKey.h"
#include "tests/platform/services/ServicesTestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

using servicestest::readFile;
using servicestest::writeFile;

class SettingsStoreTest : public servicestest::FolderTest {
protected:
    // The hook gets an untyped context pointer, here the address of a counter in the test, which
    // has to outlive the store's last save.
    static void countSave(void* context) { ++*static_cast<int*>(context); }

    // The raw text lets a test check the written form of an entry, such as "10"=sz:"bob", without
    // going through load().
    std::string registryText() const { return readFile(RegistryKey::filePath()); }

    // Every file in the config folder, the key file excepted, as one text.
    std::string everyFileText() const {
        std::string all;
        // The iterator goes into subfolders and throws if the config folder does not exist, so
        // call this only once something has been created there.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root / "config")) {
            if (entry.is_regular_file() && entry.path() != DataProtection::keyFilePath()) {
                all += readFile(entry.path());
            }
        }
        return all;
    }

    // Low byte first and for ASCII only: "pw" becomes the four bytes 'p', 0, 'w', 0.
    static std::string utf16(const std::string& ascii) {
        std::string bytes;
        for (char ch : ascii) {
            bytes += ch;
            bytes += '\0';
        }
        return bytes;
    }

    // Two lowercase digits per byte, high half first, so "pw" gives "7077". Reading the bytes as
    // unsigned char keeps the shift from producing a negative index.
    static std::string hex(const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        for (unsigned char byte : bytes) {
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text;
    }

    // Searches for the text as it is, as UTF-16, and as the hex digits of both, since a registry
    // file could hold binary data as digits. For "pw" the hex forms are "7077" and "70007700".
    void expectNowhere(const std::string& secret) const {
        std::string all = everyFileText();
        for (const std::string& form : {secret, utf16(secret), hex(secret), hex(utf16(secret))}) {
            EXPECT_EQ(all.find(form), std::string::npos) << "found " << secret;
        }
    }
};

TEST_F(SettingsStoreTest, AFreshStoreIsUnregisteredAndItsSaveAnnouncesNothing) {
    SettingsStore store;
    int saves = 0;
    store.setSaveHook(&countSave, &saves);
    // Until a user is set, setting 0 holds this marker text, and the store counts as unregistered.
    EXPECT_TRUE(store.getString(0).equals(u"t2_first_time"));
    EXPECT_FALSE(store.isRegistered());
    store.save();
    EXPECT_EQ(saves, 0);

    // Replacing the marker is what registers the store. The hook skipped the earlier save, so the
    // count becomes 1 and not 2.
    store.setString(0, String(u"ann"), u"10", 0);
    EXPECT_TRUE(store.isRegistered());
    store.save();
    EXPECT_EQ(saves, 1);
}

TEST_F(SettingsStoreTest, MissingIdsAndOtherTypesReadAsEmpty) {
    SettingsStore store;
    EXPECT_EQ(store.getInt(53), 0);
    EXPECT_FALSE(store.getBool(53));
    // Setting 18 is true and setting 55 holds "Nina", yet a getter of another type gives its empty
    // value: nothing is converted.
    EXPECT_TRUE(store.getString(18).isEmpty());  // a bool setting
    EXPECT_EQ(store.getInt(55), 0);               // a text setting
    EXPECT_TRUE(store.getBool(18));
    EXPECT_EQ(store.getInt(34), 5000);
    EXPECT_TRUE(store.getString(55).equals(u"Nina"));
}

TEST_F(SettingsStoreTest, SettersKeepKeyFlagAndTypeOfExistingEntries) {
    SettingsStore store;
    // Setting 0 already has an entry, so the name "other" and the flag 1 are dropped. The checks
    // below see this from both sides: "bob" stays out of the serialized text but is saved under
    // the old name "10".
    store.setString(0, String(u"bob"), u"other", 1);
    store.setInt(18, 5, u"110", 1);  // a bool entry stays a bool
    // No entry exists for 99, so this call creates one, and here the name and flag do count: it is
    // serialized as [new99]1.
    store.setBool(99, true, u"new99", 1);
    EXPECT_TRUE(store.getString(0).equals(u"bob"));
    EXPECT_TRUE(store.getBool(18));
    EXPECT_EQ(store.getInt(18), 0);
    StringBuffer text;
    store.serialize(text);
    String serialized = text.toString();
    // A negative index means not found, while 0 is a match at the very start, hence the tests
    // against 0.
    EXPECT_LT(serialized.indexOf(u"[other]", 0, false), 0);
    EXPECT_LT(serialized.indexOf(u"bob", 0, false), 0) << "setting 0 is not synced";
    EXPECT_GE(serialized.indexOf(u"[new99]1", 0, false), 0);
    store.save();
    EXPECT_NE(registryText().find("\"10\"=sz:\"bob\""), std::string::npos);
}

TEST_F(SettingsStoreTest, EveryTypeRoundTripsThroughTheRegistry) {
    {
        SettingsStore store;
        // A null name is enough because an existing entry keeps its own name, "10" in this case.
        store.setString(0, String(u"ann"), nullptr, 0);
        // An accented letter, a character that needs two UTF-16 units, quotes and a percent sign:
        // each could be damaged in a text file that itself puts strings in quotes.
        store.setString(55, String(u"Caf\u00e9 \U0001F600 \"quoted\" 100%"), nullptr, 0);
        store.setString(4, String(u"News:true,Sport:false"), nullptr, 0);
        store.setBool(18, false, nullptr, 0);
        store.setBool(52, true, nullptr, 0);
        store.setInt(5, -11, nullptr, 0);
        store.setInt(34, 2147483647, nullptr, 0);
        // The default of setting 27 is 120, so reading 0 back shows that a stored zero is not
        // mistaken for a missing value.
        store.setInt(27, 0, nullptr, 0);
        store.save();
    }
    SettingsStore store;
    store.load();
    EXPECT_TRUE(store.getString(0).equals(u"ann"));
    EXPECT_TRUE(store.getString(55).equals(u"Caf\u00e9 \U0001F600 \"quoted\" 100%"));
    EXPECT_TRUE(store.getString(4).equals(u"News:true,Sport:false"));
    EXPECT_FALSE(store.getBool(18));
    EXPECT_TRUE(store.getBool(52));
    EXPECT_EQ(store.getInt(5), -11);
    EXPECT_EQ(store.getInt(34), 2147483647);
    EXPECT_EQ(store.getInt(27), 0);
    EXPECT_EQ(store.getInt(28), 10) << "untouched settings keep their defaults";
}

TEST_F(SettingsStoreTest, ABoolIsTrueOnlyForOneAndALongTextIsLoadedWhole) {
    RegistryKey key(SettingsStore::registryKeyPath().text());
    // Setting 18 is true by default, so the false read below must come from the loaded 2: a stored
    // number other than 1 is not true.
    key.setDword(u"110", 2);
    // With its terminator, a text of 512 units no longer fits a buffer of 512, so a fixed buffer
    // of that size would cut it.
    key.setString(u"131", std::u16string(512, u'x'));
    key.setString(u"20", std::u16string(4000, u'p'));  // a plain password an older save left
    ASSERT_TRUE(key.save());
    SettingsStore store;
    store.load();
    EXPECT_FALSE(store.getBool(18));
    EXPECT_EQ(store.getString(55).length(), 512);
    EXPECT_EQ(store.getString(1).length(), 4000);
}

TEST_F(SettingsStoreTest, ATabSelectionOfThirtyTabsSurvivesARestart) {
    StringBuffer tabs;
    for (int i = 0; i < 30; ++i) {
        if (i > 0) {
            tabs.append(u',');
        }
        // Each tab adds 16 units here, then its number and its state. With 29 commas that makes
        // 480 + 50 + 160 + 29 = 719 units, well above the 511 asserted below.
        tabs.append(u"Category number ");
        tabs.append(int32_t(i));
        tabs.append(i % 3 == 0 ? u":false" : u":true");
    }
    const String selection = tabs.toString();
    ASSERT_GT(selection.length(), 511);
    {
        SettingsStore store;
        store.setString(4, selection, u"userTabs", 0);
        store.save();
    }
    SettingsStore restarted;
    restarted.load();
    EXPECT_TRUE(restarted.getString(4).equals(selection)) << toUtf8(restarted.getString(4));
}

TEST_F(SettingsStoreTest, ProtectedSettingsNeverReachAFileInTheClear) {
    const char* secrets[] = {"Sesame-account-pw", "Sesame-delicious-pw", "Sesame-twitter-pw", "Sesame-facebook-key"};
    const int ids[] = {1, 45, 50, 58};
    {
        SettingsStore store;
        for (int i = 0; i < 4; ++i) {
            store.setString(ids[i], String(secrets[i]), nullptr, 0);
        }
        store.save();
        // The second save writes over entries that already hold protected values, and must not
        // leave them in the clear either.
        store.save();
    }
    for (const char* secret : secrets) {
        expectNowhere(secret);
    }
    SettingsStore store;
    store.load();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(store.getString(ids[i]).equals(String(secrets[i]))) << ids[i];
    }
}

TEST_F(SettingsStoreTest, TamperedMovedOrKeylessBlobsReadAsEmpty) {
    {
        SettingsStore store;
        store.setString(1, String(u"account secret"), nullptr, 0);
        store.setString(45, String(u"delicious secret"), nullptr, 0);
        store.save();
    }
    RegistryKey key(SettingsStore::registryKeyPath().text());
    std::vector<uint8_t> blob;
    ASSERT_TRUE(key.queryBinary(u"20", &blob));

    // The account password's blob under the delicious password's name; a flipped byte in it.
    std::vector<uint8_t> tampered = blob;
    // Flipping the lowest bit of the last byte keeps the length, so only a check of the content
    // can notice the change.
    tampered.back() ^= 1;
    // "490" is the name of setting 45. The blob is intact but was made for "20", and a blob under
    // another name must read as empty.
    key.setBinary(u"490", blob);
    key.setBinary(u"20", tampered);
    ASSERT_TRUE(key.save());
    {
        SettingsStore store;
        // A value set beforehand shows that load() clears a setting whose blob cannot be opened,
        // instead of leaving the old value in place.
        store.setString(1, String(u"in memory"), nullptr, 0);
        store.load();
        EXPECT_TRUE(store.getString(1).isEmpty());
        EXPECT_TRUE(store.getString(45).isEmpty());
    }
    {
        SettingsStore store;
        store.setString(50, String(u"twitter secret"), nullptr, 0);
        store.save();
    }
    // The assertion makes sure a key file was really there. The blob of setting 50 stays in the
    // registry, but without the key it can no longer be read.
    ASSERT_EQ(std::remove(DataProtection::keyFilePath().c_str()), 0);
    SettingsStore store;
    store.load();
    EXPECT_TRUE(store.getString(50).isEmpty());
}

TEST_F(SettingsStoreTest, APlainPasswordIsReadAndProtectedByTheNextSave) {
    RegistryKey key(SettingsStore::registryKeyPath().text());
    key.setString(u"20", u"old-plain-password");
    ASSERT_TRUE(key.save());
    SettingsStore store;
    store.load();
    // A plain string under a protected name is accepted on load. The save that follows must
    // replace it, which is why the files are searched afterwards and the value is then read
    // through another store.
    EXPECT_TRUE(store.getString(1).equals(u"old-plain-password"));
    store.save();
    expectNowhere("old-plain-password");
    SettingsStore again;
    again.load();
    EXPECT_TRUE(again.getString(1).equals(u"old-plain-password"));
}

TEST_F(SettingsStoreTest, WithoutAKeyProtectedValuesAreNotWrittenAtAll) {
    std::filesystem::create_directories(DataProtection::keyFilePath());  // no key file can be made
    SettingsStore store;
    store.setString(1, String(u"keyless-secret"), nullptr, 0);
    store.save();
    expectNowhere("keyless-secret");
    RegistryKey key(SettingsStore::registryKeyPath().text());
    RegistryType type;
    // No entry at all may exist under "20", neither a blob nor plain text, while an unprotected
    // one such as "110" is still written.
    EXPECT_FALSE(key.valueType(u"20", &type));
    uint32_t word = 0;
    EXPECT_TRUE(key.queryDword(u"110", &word)) << "the other settings are saved";
}

TEST_F(SettingsStoreTest, TheSettingsTextOfTheDefaults) {
    SettingsStore store;
    // The four protected settings get values so that their absence from the text below means
    // something: neither the values nor names such as [20] and [490] may appear.
    store.setString(1, String(u"pw"), nullptr, 0);
    store.setString(45, String(u"pw"), nullptr, 0);
    store.setString(50, String(u"pw"), nullptr, 0);
    store.setString(58, String(u"key"), nullptr, 0);
    StringBuffer text;
    store.serialize(text);
    // Entries follow one another as [name]value, and an empty value leaves just the brackets.
    // Setting 34 appears as [360]5000 and the true bool 18 as [110]1. The comparison is exact, so
    // the order of entries counts too.
    const char16_t* expected =
        u"[userZipcode][userGmt]0[userRegion][350]0[40]0[100]0[400]0[401]0[61]0[60]0[90]0[70]0[80]1[110]1"
        u"[210]1[170]1[160]1[200]0[220]0[230]1[240]1[250]0[260]120[270]10[280]0[300]64[320]0[290]1[330]1"
        u"[360]5000[370]250[380]4096[390]2048[480][500]0[510]1[513]1[514][516]1[AirplaneMode]0[542]0"
        u"[131]Nina[141]10";
    EXPECT_TRUE(text.toString().equals(expected)) << toUtf8(text.toString());
}

TEST_F(SettingsStoreTest, ResetKeepsTheAccountSettings) {
    SettingsStore store;
    store.setString(0, String(u"ann"), nullptr, 0);
    store.setInt(5, 3, nullptr, 0);
    store.setString(40, String(u"Card"), nullptr, 0);
    store.setInt(27, 40, nullptr, 0);
    // With false, the account settings 0 and 5 stay, setting 40 becomes empty and setting 27 goes
    // from 40 back to its default 120.
    store.loadDefaults(false);
    EXPECT_TRUE(store.getString(0).equals(u"ann"));
    EXPECT_EQ(store.getInt(5), 3);
    EXPECT_TRUE(store.getString(40).isEmpty());
    EXPECT_EQ(store.getInt(27), 120);
}

TEST_F(SettingsStoreTest, CacheKindsChooseTheirGroupSettings) {
    SettingsStore store;
    auto name = [](int id) { return fromUtf8("setting" + std::to_string(id)); };
    // The ids that storageFolder reads, storageExtraFolder reads and setStorageExtraFolder writes
    // for a kind. A null kind and an unknown one such as "x" use the same group, 38 and 41.
    struct Case {
        const char16_t* kind;
        int card;
        int remembered;
        int rememberedIn;
    };
    // "ads" reads the image group's remembered root but remembers its own in the database group's.
    const Case cases[] = {
        {u"thumb", 40, 43, 43}, {u"favicon", 40, 43, 43}, {u"full", 39, 42, 42},
        {u"ads", 38, 43, 41},   {nullptr, 38, 41, 41},    {u"x", 38, 41, 41},
    };
    for (const Case& c : cases) {
        // All six are set again for each case because the previous one left "root" behind: after
        // "thumb", setting 43 holds it, and "favicon" expects "setting43" there.
        for (int id = 38; id <= 43; ++id) {
            store.setString(id, name(id), nullptr, 0);
        }
        std::string label = c.kind != nullptr ? toUtf8(String(c.kind)) : "none";
        EXPECT_TRUE(store.storageFolder(c.kind).equals(name(c.card))) << label;
        EXPECT_TRUE(store.storageExtraFolder(c.kind).equals(name(c.remembered))) << label;
        store.setStorageExtraFolder(c.kind, String(u"root"));
        EXPECT_TRUE(store.getString(c.rememberedIn).equals(u"root")) << label;
    }
}

TEST_F(SettingsStoreTest, ReadersNeverSeeATextBeingReplaced) {
    SettingsStore store;
    // Both threads wait for each other here, so that their loops overlap.
    std::latch start(2);
    std::atomic<bool> bad{false};
    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 2000; ++i) {
            // The two texts differ in length, 14 and 3 units, so a value mixed from both would
            // match neither.
            store.setString(58, String(i % 2 == 0 ? u"even-even-even" : u"odd"), nullptr, 0);
        }
    });
    std::thread reader([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 2000; ++i) {
            String value = store.getString(58);
            // Empty is allowed because the reader may come before the first write.
            if (!value.isEmpty() && !value.equals(u"even-even-even") && !value.equals(u"odd")) {
                bad = true;
            }
        }
    });
    writer.join();
    reader.join();
    EXPECT_FALSE(bad.load());
}

}  // namespace
