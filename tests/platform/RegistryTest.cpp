/*
 * Exercises the registry class against an ini file in a temporary folder that XDG_CONFIG_HOME
 * names for the length of a test. Some tests write through one TRegistry and look through a later
 * one, others go round the class with QSettings, so that what counts is the content of the store
 * and not what one object remembers. The rest cover stores that cannot be created, where
 * std::runtime_error is expected, and the hook that records writes.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

// In the ini file this key is the group Software/Melvarin/Settings: the backslashes become slashes
// and the outer two drop out.
const std::string Key = "\\Software\\Melvarin\\Settings\\";

class RegistryTest : public ::testing::Test {
protected:
    QString iniFile() const { return QString::fromStdString(config.file("Melvarin/registry.ini")); }

    // Must stay ahead of configHome: members are initialised in order of declaration, and
    // configHome takes its value from config.path().
    support::TempDir config;
    support::ScopedEnvironment configHome{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(RegistryTest, CreatedEmptyKeyExists) {
    platform::TRegistry registry;
    EXPECT_FALSE(registry.KeyExists(Key));
    EXPECT_FALSE(registry.OpenKey(Key, false));
    EXPECT_TRUE(registry.OpenKey(Key, true));
    EXPECT_EQ(registry.ReadString("LastLang"), "");
    registry.CloseKey();

    // The key holds no value at this point, so creating it must by itself leave something in the
    // store for a second object to find. "\\Software\\" exists because a key lies below it; its
    // other child was never created.
    platform::TRegistry later;
    EXPECT_TRUE(later.KeyExists(Key));
    EXPECT_TRUE(later.KeyExists("\\Software\\"));
    EXPECT_FALSE(later.KeyExists("\\Software\\Other\\"));
    EXPECT_TRUE(later.OpenKey(Key, false));
}

TEST_F(RegistryTest, WrittenValuesAreReadBackAlone) {
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(Key, true));
        registry.WriteString("LastLang", "ITA");
        // The comma separates list items in an ini value and \xE9 alone is not valid UTF-8, yet
        // both must come back unchanged.
        registry.WriteString("LastPath4DB", "/home/r\xE9my/progetti, 2009/");
        registry.WriteString("LastLang", "DEU");
    }
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    EXPECT_EQ(registry.ReadString("LastLang"), "DEU");
    EXPECT_EQ(registry.ReadString("LastPath4DB"), "/home/r\xE9my/progetti, 2009/");
    EXPECT_EQ(registry.ReadString("LastDBType"), "");
    // Nothing but the values written: the created key's own bookkeeping is gone.
    QSettings ini(iniFile(), QSettings::IniFormat);
    EXPECT_EQ(ini.allKeys(), (QStringList{"Software/Melvarin/Settings/LastLang",
                                          "Software/Melvarin/Settings/LastPath4DB"}));
}

TEST_F(RegistryTest, ValueOfAnotherTypeRaisesOnRead) {
    {
        // The scope matters: QSettings writes its changes out at the latest when it is destroyed,
        // before the registry opens the key.
        QSettings ini(iniFile(), QSettings::IniFormat);
        ini.setValue("Software/Melvarin/Settings/LastLang", QStringList{"1", "2"});
        ini.setValue("Software/Melvarin/Settings/LastDBType", 2);
    }
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    // The key opens normally and only the read of such a value fails; the number 2 is not quietly
    // turned into "2".
    EXPECT_THROW(registry.ReadString("LastLang"), std::runtime_error);
    EXPECT_THROW(registry.ReadString("LastDBType"), std::runtime_error);
}

TEST_F(RegistryTest, RefusedWriteRaises) {
    support::writeFile(config.file("blocked"), "a file where a folder should be");
    support::ScopedEnvironment blocked("XDG_CONFIG_HOME", config.file("blocked/config"));
    platform::TRegistry registry;
    // The constructor gets through and the failure shows on creating the key, because a regular
    // file stands where the parent folder would have to be.
    EXPECT_THROW(registry.OpenKey(Key, true), std::runtime_error);
}

// A folder named in bytes that are not UTF-8 is held open from the start, so the store fails
// there, and makes no folder of look-alike letters to write in instead.
TEST_F(RegistryTest, FolderThatIsNotUtf8AndCannotBeHadRaises) {
    support::writeFile(config.file("blocked\xE9"), "a file where a folder should be");
    support::ScopedEnvironment blocked("XDG_CONFIG_HOME", config.file("blocked\xE9/config"));
    EXPECT_THROW(platform::TRegistry(), std::runtime_error);
    // The one entry is the blocking file itself; a folder under a converted name would make it
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(RegistryTest, RecorderSeesEveryWriteInOrder) {
    std::vector<platform::RegistryWrite> writes;
    // The recorder keeps a pointer to this local vector, so it is set back to nullptr before the
    // vector goes away.
    platform::setRegistryWriteRecorderForTesting(&writes);
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(Key, true));
        registry.WriteString("b", "1");
        registry.WriteString("a", "2");
    }
    platform::setRegistryWriteRecorderForTesting(nullptr);
    // Two writes, so creating the key through OpenKey is not recorded. "b" comes before "a", which
    // a sorted record would reverse.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].key, Key);
    EXPECT_EQ(writes[0].name, "b");
    EXPECT_EQ(writes[0].value, "1");
    EXPECT_EQ(writes[1].name, "a");
}

}  // namespace
