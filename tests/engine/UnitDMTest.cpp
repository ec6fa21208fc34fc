/*
 * Drives the object behind dm() through simulated program starts and checks what each leaves in
 * the settings file, log, event log and message boxes. A test plants settings, environment
 * variables or blocking files, calls recreateDM() so that a new start reads them, and compares the
 * result byte for byte. The clock, program folder and registry-write recorder are shared platform
 * state, so they have to be in place before the call under test. UnitDMTest clears the clock and
 * the recorder again, and the log and settings-folder fixtures inherit that cleanup.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitEventLogger.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitLogger.h"
#include "engine/UnitUtilities.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// As wide as the prefix of a log entry: "07/03/2009" (10), a space (1), "09:05.00" (8) and " - "
// (3) make 22, so continuation lines align under the text.
const std::string Indent(22, ' ');
// Rule drawn above and below each event-log message; a different length in the logger breaks the
// exact comparisons below.
const std::string Dashes(76, '-');

struct LanguageDefault {
    std::uint16_t langID;
    const char* code;
};

class DefaultLanguageCodeTest : public ::testing::TestWithParam<LanguageDefault> {};

TEST_P(DefaultLanguageCodeTest, MapsTheSystemLanguage) {
    EXPECT_EQ(DefaultLanguageCode(GetParam().langID), GetParam().code);
}

// The low ten bits of a Windows language ID hold the language and the higher bits the region. 2055
// is 0x0807 and 1031 is 0x0407, both with 7 for German, so both give DEU. Italian is matched more
// narrowly: 1040 (0x0410) gives ITA, but 2064 (0x0810) gives ENG, as does 0.
INSTANTIATE_TEST_SUITE_P(
    LanguageIDs, DefaultLanguageCodeTest,
    ::testing::Values(LanguageDefault{1040, "ITA"}, LanguageDefault{2064, "ENG"},
                      LanguageDefault{1031, "DEU"}, LanguageDefault{2055, "DEU"},
                      LanguageDefault{3079, "DEU"}, LanguageDefault{4103, "DEU"},
                      LanguageDefault{5127, "DEU"}, LanguageDefault{1036, "FRA"},
                      LanguageDefault{2060, "FRA"}, LanguageDefault{3084, "FRA"},
                      LanguageDefault{4108, "FRA"}, LanguageDefault{5132, "FRA"},
                      LanguageDefault{6156, "FRA"}, LanguageDefault{1033, "ENG"},
                      LanguageDefault{2057, "ENG"}, LanguageDefault{0, "ENG"}));

class UnitDMTest : public support::EngineFixture {
protected:
    // The recorder holds the address of writes. This body runs before the members are destroyed,
    // so the platform layer is detached while the vector still exists.
    ~UnitDMTest() override {
        platform::setRegistryWriteRecorderForTesting(nullptr);
        platform::setFixedTime(std::nullopt);
    }

    QString iniFile() const {
        return QString::fromStdString(configFolder.file("Melvarin/registry.ini"));
    }
    // Opens the file anew for each call, so the answer reflects what is stored and not what dm()
    // holds in memory. Keys come back with their full group path.
    QStringList settingsKeys() const {
        return QSettings(iniFile(), QSettings::IniFormat).allKeys();
    }
    // Stores a value without going through dm(), which notices it at the next load, usually by way
    // of recreateDM().
    void write(const char* name, const std::string& value) {
        WriteRegistryString(std::string(SettingsKey), name, value, TRootKey::HKEY_CURRENT_USER,
                            true);
    }

    std::vector<platform::RegistryWrite> writes;
};

// Separates defaults held in memory from values stored on disk: LastDBType reads "1" here although
// LastLang is the one key in the file.
TEST_F(UnitDMTest, FirstStartCreatesTheKeyWithLastLangAlone) {
    EXPECT_EQ(settingsKeys(), QStringList{"Software/Melvarin/Settings/LastLang"});
    EXPECT_EQ(storedSetting("LastLang"), "ENG");
    EXPECT_EQ(dm().LanguageCode, "ENG");
    EXPECT_EQ(dm().Localizer->LibraryFileName, "langENG.dll");
    EXPECT_EQ(dm().LastPath4DB, "");
    EXPECT_EQ(dm().LastPathExport, "");
    EXPECT_EQ(dm().LastDBType, "1");
    EXPECT_EQ(dm().DBKind, DBKindUnknown);
    EXPECT_EQ(dm().LogFolder, programFolder.path() + "Log/");
    EXPECT_TRUE(std::filesystem::is_directory(programFolder.file("Log")));
    EXPECT_EQ(dm().FileLogger->FileMode, 2);
    EXPECT_EQ(dm().EventLogger->SourceName, "Melvarin");
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMTest, FirstStartTakesTheSystemLanguage) {
    // The region matters for Italian alone among these: it_CH becomes ENG, while fr_CA and de_AT
    // keep their language. The last row has no encoding suffix and must still be recognised.
    const std::pair<const char*, const char*> cases[] = {
        {"fr_CA.UTF-8", "FRA"}, {"de_AT.UTF-8", "DEU"}, {"it_CH.UTF-8", "ENG"}, {"it_IT", "ITA"}};
    for (const auto& [locale, code] : cases) {
        // Each locale needs an empty settings folder. With a shared one, the LastLang stored in
        // the first round would count as an existing setting and the later locales would not be
        // consulted.
        support::TempDir freshConfig;
        support::ScopedEnvironment config("XDG_CONFIG_HOME", freshConfig.path());
        // LC_ALL overrides the other locale variables, so the machine running the test has no
        // influence on the result.
        support::ScopedEnvironment systemLanguage("LC_ALL", std::string(locale));
        recreateDM();
        EXPECT_EQ(dm().LanguageCode, code) << locale;
        EXPECT_EQ(dm().Localizer->LibraryFileName, "lang" + std::string(code) + ".dll");
    }
}

TEST_F(UnitDMTest, ExistingKeyWithEmptyValuesReadsDefaultsAndWritesNothing) {
    write("LastLang", "");
    write("LastDBType", "");
    write("LastPath4DB", "/data/");
    // Attached after the three planted values, so that anything recorded comes from the start
    // itself.
    platform::setRegistryWriteRecorderForTesting(&writes);
    recreateDM();
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(dm().LanguageCode, "ENG");
    EXPECT_EQ(dm().LastDBType, "1");
    EXPECT_EQ(dm().LastPath4DB, "/data/");
    EXPECT_EQ(dm().LastPathExport, "");
    EXPECT_EQ(settingsKeys(), (QStringList{"Software/Melvarin/Settings/LastDBType",
                                           "Software/Melvarin/Settings/LastLang",
                                           "Software/Melvarin/Settings/LastPath4DB"}));
    // The default "1" replaces the empty text in memory only; the stored value stays empty.
    EXPECT_EQ(storedSetting("LastDBType"), "");
}

TEST_F(UnitDMTest, SaveWritesTheFourValuesInOrder) {
    dm().LastPath4DB = "/db/";
    dm().LastPathExport = "/export/";
    dm().LastDBType = "2";
    // Attached once the fields are assigned, so writes holds exactly what SaveSettings() produces.
    // LastLang is among the four although the test leaves it untouched.
    platform::setRegistryWriteRecorderForTesting(&writes);
    dm().SaveSettings();
    // ASSERT rather than EXPECT, because the loop below indexes expected by the size of writes and
    // a fifth entry would run past its end.
    ASSERT_EQ(writes.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {{"LastPath4DB", "/db/"},
                                                            {"LastPathExport", "/export/"},
                                                            {"LastLang", "ENG"},
                                                            {"LastDBType", "2"}};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].key, SettingsKey);
        EXPECT_EQ(writes[i].name, expected[i].first);
        EXPECT_EQ(writes[i].value, expected[i].second);
    }
    recreateDM();
    EXPECT_EQ(dm().LastPath4DB, "/db/");
    EXPECT_EQ(dm().LastPathExport, "/export/");
    EXPECT_EQ(dm().LastDBType, "2");
}

// Folders keep every letter from one start to the next; what the current version wrote for a
// folder within the code page (its 8-bit text) reads as the same folder.
TEST_F(UnitDMTest, SettingsKeepFoldersWithAnyLetters) {
    // FC is the single Windows-1252 byte for ü and is not valid UTF-8. After loading, the folder
    // must hold the UTF-8 pair C3 BC instead.
    write("LastPathExport", "/home/M\xFCller/Exporte/");
    recreateDM();
    EXPECT_EQ(dm().LastPathExport, "/home/Müller/Exporte/");

    dm().LastPath4DB = "/home/Дмитрий/Łódź/";
    dm().LastPathExport = "/home/Σπίτι/日本/";
    dm().SaveSettings();
    recreateDM();
    EXPECT_EQ(dm().LastPath4DB, "/home/Дмитрий/Łódź/");
    EXPECT_EQ(dm().LastPathExport, "/home/Σπίτι/日本/");
    // Reads the file without dm(), since a round trip alone would also succeed with a private
    // encoding that is reversed on load. The stored value itself has to be the readable text.
    EXPECT_EQ(QSettings(iniFile(), QSettings::IniFormat)
                  .value("Software/Melvarin/Settings/LastPath4DB")
                  .toString(),
              QString::fromUtf8("/home/Дмитрий/Łódź/"));
}

// A folder named in bytes that are not UTF-8 has no letters to store: it is not remembered, and
// the setting keeps the folder it held, which the next start's dialog opens in.
TEST_F(UnitDMTest, FolderThatIsNotUtf8IsNotRemembered) {
    // Gives the setting an earlier value, so that a skipped write can be told apart from one that
    // stores an empty or damaged folder.
    dm().LastPath4DB = "/srv/old/";
    dm().SaveSettings();
    // In UTF-8, E9 opens a three-byte sequence, but "/" follows it, so the name cannot be decoded.
    // Zürich in the next line is valid UTF-8 and must be saved in the same call.
    dm().LastPath4DB = "/srv/caf\xE9/";
    dm().LastPathExport = "/srv/Z\xC3\xBCrich/";
    platform::setRegistryWriteRecorderForTesting(&writes);
    dm().SaveSettings();
    // Three instead of four: LastPath4DB is left out and the remaining values still follow in
    // their usual order, beginning with LastPathExport.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].name, "LastPathExport");
    recreateDM();
    EXPECT_EQ(dm().LastPath4DB, "/srv/old/");
    EXPECT_EQ(dm().LastPathExport, "/srv/Z\xC3\xBCrich/");
}

struct SettingsHome {
    const char* label;
    std::optional<std::string> configHome;  // XDG_CONFIG_HOME, below the test's folder unless ""
    std::string home;                       // HOME, below the test's folder
    std::string settingsFile;               // where the settings belong, below the test's folder
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingsHome. Without it, a parameter would be printed as a dump of the object's raw bytes.
void PrintTo(const SettingsHome& home, std::ostream* out) {
    *out << home.label;
}

// Every name below folder, as bytes; a name Qt had decoded would hold U+FFFD (EF BF BD).
std::vector<std::string> namesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Cuts off the folder's own path, so the results are relative: a file two levels down
        // reads like "caf\xE9/Melvarin/registry.ini". The caller's folder has to end in "/" for
        // the names to start without one.
        names.push_back(entry.path().string().substr(folder.size()));
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// The user's folders named in bytes that are not UTF-8 ("caf" and E9): the settings live in
// the folder the environment names, with its own bytes, and no folder of look-alike letters is
// made beside it.
class SettingsHomeTest : public UnitDMTest, public ::testing::WithParamInterface<SettingsHome> {};

TEST_P(SettingsHomeTest, SettingsLiveInTheFolderTheEnvironmentNames) {
    const SettingsHome& c = GetParam();
    support::TempDir user;
    // This folder is the only one made in advance. "home" and "conf\xFF" are left missing: the
    // second must be created by the save, and the first must not appear, or the name check below
    // fails.
    std::filesystem::create_directory(user.file("caf\xE9"));
    std::optional<std::string> configHome = c.configHome;
    // An empty value has to stay empty. Prefixing it would turn it into the path of the user
    // folder and the EmptyConfigHome case would test something else.
    if (configHome && !configHome->empty()) configHome = user.file(*configHome);
    support::ScopedEnvironment xdgConfigHome("XDG_CONFIG_HOME", configHome);
    support::ScopedEnvironment home("HOME", user.file(c.home));
    recreateDM();
    // The same word in UTF-8, stored purely as a value. It must survive in the settings without a
    // folder of that name being made.
    dm().LastPath4DB = user.file("caf\xC3\xA9/");
    dm().LastDBType = "2";
    dm().SaveSettings();

    EXPECT_TRUE(std::filesystem::is_regular_file(user.file(c.settingsFile)));
    for (const std::string& name : namesBelow(user.path())) {
        EXPECT_TRUE(name.starts_with("caf\xE9")) << name;
        EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
    }
    // A second start has to find the file again under the undecodable name, which shows that
    // reading and writing settle on the same path.
    recreateDM();
    EXPECT_EQ(dm().LastPath4DB, user.file("caf\xC3\xA9/"));
    EXPECT_EQ(dm().LastDBType, "2");
    EXPECT_EQ(dm().LanguageCode, "ENG");
    EXPECT_EQ(logText(), "");
}

// The XDG rules treat an empty XDG_CONFIG_HOME like an unset one, so the first two cases expect
// the same file below HOME/.config. The labels become part of the test names, which is why they
// are plain letters.
INSTANTIATE_TEST_SUITE_P(
    NotUtf8, SettingsHomeTest,
    ::testing::Values(
        SettingsHome{"Home", std::nullopt, "caf\xE9", "caf\xE9/.config/Melvarin/registry.ini"},
        SettingsHome{"EmptyConfigHome", "", "caf\xE9", "caf\xE9/.config/Melvarin/registry.ini"},
        SettingsHome{"ConfigHome", "caf\xE9", "home", "caf\xE9/Melvarin/registry.ini"},
        SettingsHome{"MissingConfigHome", "caf\xE9/conf\xFF/", "home",
                     "caf\xE9/conf\xFF/Melvarin/registry.ini"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitDMTest, ValueOfAnotherTypeFailsTheLoadAndIsLogged) {
    platform::setFixedTime(platform::DateTime{2009, 3, 7, 9, 5, 0});
    // A list is stored in a form that QSettings reads back as a list and not as a string, which
    // gives LastLang a type the load rejects.
    QSettings(iniFile(), QSettings::IniFormat)
        .setValue("Software/Melvarin/Settings/LastLang", QStringList{"1", "2"});
    recreateDM();
    EXPECT_FALSE(dm().LoadSettings());
    // A failed load leaves the fields empty and does not apply the defaults that empty values get.
    EXPECT_EQ(dm().LanguageCode, "");
    EXPECT_EQ(dm().LastDBType, "");
    // With a capital L this is the name a TLocalizer starts with; SetLanguage() would have made it
    // "langENG.dll". The load therefore ended before a language was chosen.
    EXPECT_EQ(dm().Localizer->LibraryFileName, "LangENG.dll");
    const std::string block = "07/03/2009 09:05.00 - @@Module: \"UnitDM\"\r\n" + Indent +
                              "@@Procedure: \"LoadSettings\"\r\n" + Indent +
                              "Error : Invalid data type for 'LastLang'\r\n";
    EXPECT_EQ(logText(), block + block);  // at creation and once more here
}

TEST_F(UnitDMTest, DatabaseAccountDefaultsAndComesFromTheEnvironment) {
    EXPECT_EQ(dm().DBLoginUid, "vorpa");
    EXPECT_EQ(dm().DBLoginPwd, "vorpa");
    EXPECT_EQ(dm().SaDbConnection.ConnectParams.LoginUid, "vorpa");
    EXPECT_EQ(dm().DBConn.Password, "vorpa");
    // Set after the defaults were checked and before recreateDM(), as the account is picked up
    // when the object is created. Both connection objects must receive the same pair.
    support::ScopedEnvironment user("MELVARIN_DB_USER", std::string("reader"));
    support::ScopedEnvironment password("MELVARIN_DB_PASSWORD", std::string("s3cret"));
    recreateDM();
    EXPECT_EQ(dm().DBLoginUid, "reader");
    EXPECT_EQ(dm().DBLoginPwd, "s3cret");
    EXPECT_EQ(dm().SaDbConnection.ConnectParams.LoginUid, "reader");
    EXPECT_EQ(dm().SaDbConnection.ConnectParams.LoginPwd, "s3cret");
    EXPECT_EQ(dm().DBConn.UserName, "reader");
    EXPECT_EQ(dm().DBConn.Password, "s3cret");
    EXPECT_EQ(dm().HeaderWebAddress, "www.melvarin.eu");
}

class UnitDMLogTest : public UnitDMTest {
protected:
    // Fixes the clock so that stamps and file names can be compared exactly: 7 March 2009 gives
    // "07/03/2009" in an entry and "2009_03.txt" as the file. The inherited destructor releases
    // it.
    UnitDMLogTest() { platform::setFixedTime(platform::DateTime{2009, 3, 7, 9, 5, 0}); }
    std::string monthFile() const { return programFolder.file("Log/2009_03.txt"); }
};

TEST_F(UnitDMLogTest, ErrorBlocksGoToTheMonthlyFile) {
    dm().LogException(std::runtime_error("first\r\nsecond"), "UnitfrmMain", "PopulateProgetti");
    // The month changes while the same object is alive. New entries carry April stamps but stay in
    // the March file, and no April file may appear.
    platform::setFixedTime(platform::DateTime{2009, 4, 1, 10, 0, 0});
    dm().LogErrorMessage("no procedure", "UnitDM", "");
    dm().LogSQLError("SELECT 1\r\nFROM t", "UnitDM", "GetDevices", "");
    EXPECT_EQ(dm().FileLogger->FullFileName, monthFile());
    EXPECT_FALSE(std::filesystem::exists(programFolder.file("Log/2009_04.txt")));
    // Each line break inside a message is followed by the indent, also within the quoted SQL. An
    // empty procedure name is written as "Non impostata", and an empty error detail still leaves
    // its heading.
    EXPECT_EQ(logText(),
              "07/03/2009 09:05.00 - @@Module: \"UnitfrmMain\"\r\n" + Indent +
                  "@@Procedure: \"PopulateProgetti\"\r\n" + Indent + "Error : first\r\n" + Indent +
                  "second\r\n"
                  "01/04/2009 10:00.00 - @@Module: \"UnitDM\"\r\n" +
                  Indent + "@@Procedure: \"Non impostata\"\r\n" + Indent +
                  "Error : no procedure\r\n"
                  "01/04/2009 10:00.00 - @@Module: \"UnitDM\"\r\n" +
                  Indent + "@@Procedure: \"GetDevices\"\r\n" + Indent +
                  "Error : Error executing following SQL: \r\n" + Indent + "\"SELECT 1\r\n" +
                  Indent + "FROM t\"\r\n" + Indent + "\r\n" + Indent + "Error detail: \r\n");
    EXPECT_TRUE(events.empty());
}

// The second object must open the month's existing file at its end; truncating it would lose the
// first run's entry.
TEST_F(UnitDMLogTest, TwoRunsInOneMonthAppendToOneFile) {
    dm().LogToFile("first run");
    recreateDM();
    dm().LogToFile("second run");
    EXPECT_EQ(logText(), "07/03/2009 09:05.00 - first run\r\n07/03/2009 09:05.00 - second run\r\n");
}

TEST_F(UnitDMLogTest, UnwritableFileGoesToTheEventLog) {
    // A directory under that name makes opening the file fail whatever the permissions of the
    // account running the tests.
    std::filesystem::create_directory(monthFile());  // a folder where the file should be
    dm().LogErrorMessage("lost", "UnitDM", "Export2KvraFile");
    ASSERT_EQ(events.size(), 1u);
    // The event names the file that failed; the entry's own text, "lost", is not carried over.
    EXPECT_EQ(events[0].text, "\r\n" + Dashes +
                                  "\r\n@UnitDM.LogToFile: Could not create log file " +
                                  monthFile() + "\r\n" + Dashes + "\r\n");
    EXPECT_EQ(events[0].eventType, 1);
    EXPECT_EQ(events[0].sourceName, "Melvarin");

    // With the obstacle gone, the same object must log again without a restart, so one failure
    // does not switch file logging off.
    std::filesystem::remove(monthFile());
    dm().LogToFile("next entry");
    EXPECT_EQ(logText(), "07/03/2009 09:05.00 - next entry\r\n");

    {
        // The limit equals the present size, 22 + 10 + 2 = 34 bytes, so the file still opens but
        // not one more byte fits. This reaches the write error instead of the create error, and
        // the limit ends with the block.
        support::FileSizeLimit full(std::filesystem::file_size(monthFile()));
        dm().LogToFile("no room");
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].text, "\r\n" + Dashes + "\r\n@UnitDM.LogToFile: Could not write log file " +
                                  monthFile() + ": File too large\r\n" + Dashes + "\r\n");
}

TEST_F(UnitDMLogTest, LogFolderThatCannotBeMadeFallsBackToTemp) {
    support::TempDir blockedProgram;
    support::TempDir temp;
    // A regular file called "Log" makes it impossible to create the directory of that name.
    support::writeFile(blockedProgram.file("Log"), "a file where the folder should be");
    support::ScopedEnvironment setTemp("TEMP", temp.path());
    platform::setProgramFolderForTesting(blockedProgram.path());
    // Drops boxes from earlier starts, so that the count below covers this recreateDM() alone.
    messageBoxes.clear();
    recreateDM();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text,
              "Impossibile creare la cartella per il log: " + blockedProgram.path() + "Log/");
    EXPECT_EQ(messageBoxes[0].caption, "Melvarin");
    dm().LogToFile("into temp");
    EXPECT_EQ(dm().FileLogger->FullFileName, temp.file("2009_03.txt"));
    EXPECT_EQ(logText(), "07/03/2009 09:05.00 - into temp\r\n");
    EXPECT_TRUE(events.empty());
}

// The log lands in a folder with any letters; the box that names such a folder shows it whole,
// while its 8-bit text has "?" for the letters outside the code page.
TEST_F(UnitDMLogTest, LogFoldersWithAnyLetters) {
    support::TempDir base;
    const std::string program = base.file("Программа Ωmega/");
    const std::string temp = base.file("Θερμό/");
    std::filesystem::create_directories(temp);
    support::writeFile(program + "Log", "a file where the folder should be");
    support::ScopedEnvironment setTemp("TEMP", temp);
    platform::setProgramFolderForTesting(program);
    messageBoxes.clear();
    recreateDM();
    ASSERT_EQ(messageBoxes.size(), 1u);
    // Letters outside Windows-1252 become one "?" each: the nine of "Программа" give nine, and
    // "Ωmega" gives "?mega".
    EXPECT_EQ(messageBoxes[0].text,
              "Impossibile creare la cartella per il log: " + base.path() + "????????? ?mega/Log/");
    EXPECT_EQ(messageBoxes[0].shownText,
              "Impossibile creare la cartella per il log: " + program + "Log/");
    dm().LogToFile("into temp");
    EXPECT_EQ(dm().FileLogger->FullFileName, temp + "2009_03.txt");
    EXPECT_EQ(support::readFile(temp + "2009_03.txt"), "07/03/2009 09:05.00 - into temp\r\n");

    // With the blocking file removed, the next start must create the folder and prefer it to TEMP
    // again.
    std::filesystem::remove(program + "Log");
    recreateDM();
    dm().LogToFile("beside the program");
    EXPECT_EQ(dm().FileLogger->FullFileName, program + "Log/2009_03.txt");
    EXPECT_EQ(logText(), "07/03/2009 09:05.00 - beside the program\r\n");
    EXPECT_TRUE(events.empty());
}

// Where the program's folder holds no log folder, the log goes to TEMP, where another user may
// have put a link to one of the user's files at the month's name.
TEST_F(UnitDMLogTest, ALinkPlantedInTempKeepsItsTargetsBytes) {
    support::TempDir blockedProgram;
    support::TempDir temp;
    support::TempDir victims;
    support::writeFile(blockedProgram.file("Log"), "a file where the folder should be");
    support::writeFile(victims.file("notes.txt"), "the user's notes\r\n");
    // The link bears exactly the name that the fixed clock gives the log file, so a plain open for
    // appending would follow it into notes.txt.
    std::filesystem::create_symlink(victims.file("notes.txt"), temp.file("2009_03.txt"));
    support::ScopedEnvironment setTemp("TEMP", temp.path());
    platform::setProgramFolderForTesting(blockedProgram.path());
    recreateDM();

    dm().LogErrorMessage("Archive member P-1/secret.xml", "UnitDM", "ReadHWXml");

    // Refusing the link must leave the target's bytes unchanged, and the refusal is reported as a
    // file that could not be created.
    EXPECT_EQ(support::readFile(victims.file("notes.txt")), "the user's notes\r\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].text.find("Could not create log file " + temp.file("2009_03.txt")),
              std::string::npos)
        << events[0].text;
    // The event carries the path and the reason, but nothing from the message that was to be
    // logged.
    EXPECT_EQ(events[0].text.find("secret"), std::string::npos);
}

}  // namespace
