/*
 * Checks the SQL text that dm() appends to an export file: a comment header, then the device,
 * group and communication object sections, each in a MySQL and an SQLite form. Row sets built in
 * memory go through the Append methods, and the file is read back and split at CR LF. The fixture
 * supplies a text generator on a temporary path and a fixed clock, so the output can be compared
 * exactly. DBKind is set before writing because it decides whether the export column is read and
 * where group addresses come from. The last test takes its rows from a real database instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitTXTFileGenerator.h"
#include "engine/VersionInfo.h"
#include "platform/ClientDataSet.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A text-column row set whose rows come out in the order given.
std::unique_ptr<platform::TClientDataSet> rowSet(const std::vector<std::string>& columns,
                                                 const Rows& rows) {
    auto set = std::make_unique<platform::TClientDataSet>();
    for (const std::string& column : columns) {
        set->AddFieldDef(column, platform::TFieldKind::String, 255);
    }
    set->CreateDataSet();
    // Insert puts the new row ahead of the current one, so the rows are added last to first. The
    // cursor ends on the first row given, which is where a writer that does not rewind has to find
    // it.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        set->Insert();
        // The index into the row is not checked, so each row needs a value for each column. An
        // empty string stands for an empty cell.
        for (std::size_t i = 0; i < columns.size(); ++i)
            set->SetFieldAsString(columns[i], (*row)[i]);
        set->Post();
    }
    return set;
}

// The archive producers' columns, in the case they define them.
std::unique_ptr<platform::TClientDataSet> devices() {
    // The ids run downwards, so a writer that sorted by id would not match the golden file. The
    // texts cover CR LF, a lone CR, a lone LF, a value of blanks only, padding, an apostrophe, a
    // percent sign, and a lone \xE8 byte that is not valid UTF-8 next to a valid two-byte
    // character.
    return rowSet(
        {"LINE_ADDRESS", "AREA_ADDRESS", "DEVICE_ADDRESS", "id_ets_device", "ets_name",
         "load_software", "load_phaddr", "load_parameters", "load_eibgroups", "MANUFACTURER"},
        {{"1", "2", "3", "3", "Living\r\nroom", "1", "1", "0", "1", "O'Brien Controls"},
         {"0", "0", "17", "2", "  \t ", "", " 1 ", "\r\n", "0", "   Gira  "},
         {"15", "15", "255", "1", "Dimmer\rA 50% \xE8 K\xC3\xBC", "1", "1", "1", "1",
          "Line\nfeed"}});
}

// The argument becomes the export value of the second row, id 3. "False" leaves that row out,
// while a word that is no truth value makes the writer fail there, after id 4 has been written and
// before ids 2 and 1.
std::unique_ptr<platform::TClientDataSet> groups(const std::string& secondExport = "False") {
    return rowSet(
        {"id_ets_eibgroup", "MAINGROUP_ADDRESS", "MIDDLEGROUP_ADDRESS", "SUBGROUP_ADDRESS",
         "LENGTH_IN_BIT", "OBJECT_READ", "OBJECT_WRITE", "Ets_name", "export"},
        {{"4", "1", "0", "1", "1", "1", "0", "Light\r\nKitchen", "True"},
         {"3", "1", "0", "2", "1", "1", "1", "Unlinked", secondExport},
         {"2", "31", "7", "255", "", "", "", "O'Brien's \"lamp\"", "True"},
         {"1", "0", "0", "0", "16", "0", "1", "Sta\ntus ", "True"}});
}

// The first row carries two group addresses in one text, separated by a blank, and the second
// leaves name, priority, length and addresses empty.
std::unique_ptr<platform::TClientDataSet> objects() {
    return rowSet(
        {"id_ets_device", "id_ets_commobject", "OBJECT_NUMBER", "OBJECT_NAME", "OBJECT_FUNCTION",
         "OBJECT_PRIORITY", "object_read", "object_write", "length_in_bit",
         "object_subgroups_text"},
        {{"3", "3", "0", "Switch\r\nOn", "On/Off", "2", "1", "0", "1", "1/0/1 1/0/2"},
         {"3", "2", "1", "", " Dimming value ", "", "0", "1", "", ""},
         {"1", "1", "12", "Valve O'Brien", "Stell\nwert", "0", "1", "1", "8", "31/7/255"}});
}

// Splits at CR LF only, so a lone LF stays visible inside its line. A tail without CR LF is
// marked: "a\r\nb" gives "a" and "b<no CR LF>", which makes a comparison fail when a writer
// forgets its last line end. Empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        result.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) result.push_back(text.substr(start) + "<no CR LF>");
    return result;
}

class UnitDMExportTest : public support::EngineFixture {
protected:
    // The members declared below are already built when this body runs, so path is valid here. The
    // date has one-digit day, hour and minute values to show the zero padding in the header.
    UnitDMExportTest() {
        dm().TXTGenerator = std::make_unique<TTXTFileGenerator>();
        dm().TXTGenerator->FullPath = path;
        platform::setFixedTime(platform::DateTime{2024, 1, 5, 9, 7, 42});
    }
    // The clock and the version information outlive a single test, so both are put back here even
    // when an assertion ended the test early.
    ~UnitDMExportTest() override {
        platform::setFixedTime(std::nullopt);
        VersionInfoFinalization();
    }

    // A file that was never created reads as empty text. A test that has to tell the two apart
    // asks platform::fileExists itself.
    std::string written() const {
        return platform::fileExists(path) ? support::readFile(path) : std::string();
    }

    // The header lines a new export's writer puts into the file.
    std::vector<std::string> headerLines(bool sqlite) {
        // A new generator starts the file over. With the old one, the second dialect's header
        // would follow the first and the callers would see eighteen lines instead of nine.
        dm().TXTGenerator = std::make_unique<TTXTFileGenerator>();
        dm().TXTGenerator->FullPath = path;
        dm().AppendHeader(sqlite);
        return lines(written());
    }

    // The folder is declared before path because path is computed from it, and members are
    // initialised in the order of declaration.
    support::TempDir folder;
    const std::string path = folder.file("export.kvra");
};

// The golden name is relative to MELVARIN_TEST_DATA; the flag false selects the MySQL form and
// true the SQLite form.
struct Dialect {
    bool sqlite;
    const char* golden;
};

class ExportSectionsTest : public UnitDMExportTest,
                           public ::testing::WithParamInterface<Dialect> {};

// An archive export: the group rows whose export is False are left out.
TEST_P(ExportSectionsTest, SectionsMatchTheGoldenFile) {
    dm().DBKind = DBKindKnxProj;
    auto deviceSet = devices();
    auto groupSet = groups();
    auto objectSet = objects();
    // If AppendEIBGroups started at the cursor, the row with id 4 would be missing from the file.
    groupSet->Next();  // the group writer starts from the first row itself
    // The three sections share one file, so the order of these calls has to be the order in the
    // golden file.
    EXPECT_TRUE(dm().AppendDevices(deviceSet.get(), GetParam().sqlite));
    EXPECT_TRUE(dm().AppendEIBGroups(groupSet.get(), GetParam().sqlite));
    EXPECT_TRUE(dm().AppendCommunicationObjects(objectSet.get(), GetParam().sqlite));
    EXPECT_EQ(written(),
              support::readFile(std::string(MELVARIN_TEST_DATA) + "/" + GetParam().golden));
    EXPECT_EQ(logText(), "");
}

INSTANTIATE_TEST_SUITE_P(Dialects, ExportSectionsTest,
                         ::testing::Values(Dialect{false, "ExportSections.kvra"},
                                           Dialect{true, "ExportSections.kvraL"}),
                         [](const auto& info) { return info.param.sqlite ? "SQLite" : "MySQL"; });

TEST_F(UnitDMExportTest, HeaderHasNineCommentLines) {
    VersionInfoInitialization(platform::programFilePath());
    TZQ_ListItem project;
    project.ToolVersion = "5.7.1093";
    // Only the address is stored, so project has to stay alive for as long as AppendHeader is
    // called.
    dm().CurrentProject = &project;
    dm().DBKind = DBKindKnxProj;
    dm().DBFileName = "/home/user/Haus O'Brien.knxproj";
    dm().ProjectName = "Haus 50%";
    dm().HeaderWebAddress = "https://example.org/melvarin";
    for (bool sqlite : {false, true}) {
        const std::string m = sqlite ? "--" : "#";
        // The fixed time 9:07:42 on 5 January appears as "05 Jan, 2024 at 09:07", padded and
        // without seconds. The apostrophe in the file name and the percent sign in the project
        // name come through unchanged, since this is comment text and not an SQL literal.
        EXPECT_EQ(headerLines(sqlite),
                  (std::vector<std::string>{
                      m + "Melvarin File Generated",
                      m + "Tool Version: " + MELVARIN_VERSION,
                      m + "https://example.org/melvarin",
                      m,
                      m + "Creation Date: 05 Jan, 2024 at 09:07",
                      m,
                      m + "ETS Database file name: `/home/user/Haus O'Brien.knxproj`",
                      m + "DB version: (tool version) 5.7.1093",
                      m + "ETS Project name: `Haus 50%`",
                  }));
    }
    EXPECT_EQ(logText(), "");
}

// A project name from an archive may hold line breaks; none may start a line of SQL.
TEST_F(UnitDMExportTest, HeaderTextsFromTheStoreStayOnTheirCommentLine) {
    dm().DBKind = DBKindKnxProj;
    TZQ_ListItem project;
    dm().CurrentProject = &project;
    dm().DBFileName = "/home/user/Plan\r\nDROP TABLE x;\r.knxproj";
    dm().ProjectName = "Haus\r\nDELETE FROM y;\n";
    for (bool sqlite : {false, true}) {
        const std::string m = sqlite ? "--" : "#";
        const std::vector<std::string> out = headerLines(sqlite);
        // The size is asserted first because the lines are then read by index; it also shows that
        // no line break split the header further.
        ASSERT_EQ(out.size(), 9u);
        // Each CR and each LF becomes a blank of its own, so CR LF leaves two blanks here. In the
        // group section the same pair leaves only one.
        EXPECT_EQ(out[6], m + "ETS Database file name: `/home/user/Plan  DROP TABLE x; .knxproj`");
        EXPECT_EQ(out[8], m + "ETS Project name: `Haus  DELETE FROM y; `");
    }
}

struct BackslashCase {
    bool sqlite;
    std::vector<std::string> lines;
};

// GoogleTest finds this overload by argument lookup and prints the dialect name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const BackslashCase& backslash, std::ostream* out) {
    *out << (backslash.sqlite ? "SQLite" : "MySQL");
}

class ExportBackslashTest : public UnitDMExportTest,
                            public ::testing::WithParamInterface<BackslashCase> {};

// MySQL reads "\" in a literal as an escape, so there each one is doubled, after the apostrophes.
TEST_P(ExportBackslashTest, ValuesEndingInABackslashStayOneLiteral) {
    dm().DBKind = DBKindKnxProj;
    // Both texts end in a single backslash. Left undoubled in MySQL, 'Dimmer C:\' would take its
    // closing apostrophe into the literal and run on into the next value.
    auto deviceSet = rowSet(
        {"LINE_ADDRESS", "AREA_ADDRESS", "DEVICE_ADDRESS", "id_ets_device", "ets_name",
         "load_software", "load_phaddr", "load_parameters", "load_eibgroups", "MANUFACTURER"},
        {{"1", "2", "3", "1", "Dimmer C:\\", "1", "1", "0", "1", "O'Brien\\"}});
    // The object name holds a backslash followed by the letter n, not a line break, and the
    // function is a backslash followed by an apostrophe.
    auto objectSet = rowSet({"id_ets_device", "id_ets_commobject", "OBJECT_NUMBER", "OBJECT_NAME",
                             "OBJECT_FUNCTION", "OBJECT_PRIORITY", "object_read", "object_write",
                             "length_in_bit", "object_subgroups_text"},
                            {{"1", "1", "0", "Line\\nfeed", "\\'", "2", "1", "0", "1", "1/0/1"}});
    EXPECT_TRUE(dm().AppendDevices(deviceSet.get(), GetParam().sqlite));
    EXPECT_TRUE(dm().AppendCommunicationObjects(objectSet.get(), GetParam().sqlite));
    EXPECT_EQ(lines(written()), GetParam().lines);
}

// In the file, the function value \' becomes \\'' for MySQL, both characters doubled, and \'' for
// SQLite, where only the apostrophe is. The SQLite device statement also has just four columns, so
// the load_ values appear in the MySQL form alone. Blanks count, as whole lines are compared.
INSTANTIATE_TEST_SUITE_P(
    Dialects, ExportBackslashTest,
    ::testing::Values(
        BackslashCase{
            false,
            {"INSERT INTO `xoops_kelvora_eib_import_device`  ( `id_ets_device` ,`phaddr` , "
             "`ets_name` , `manufacturer` , `load_phaddr` , `load_software` , `load_parameters` "
             ", `load_eibgroups` ) VALUES ( '1', '1.2.3', 'Dimmer C:\\\\', 'O''Brien\\\\', '1', "
             "'1', '0', '1' );",
             "INSERT INTO `xoops_kelvora_eib_import_commobject` ( `id_ets_commobject` , "
             "`id_ets_device` , `number` , `object_name` , `function` , `priority` , "
             "`object_read` , `object_write` , `length_in_bit` , `object_subgroups_text`) VALUES "
             "( '1','1','0','Line\\\\nfeed','\\\\''','2','1','0','1','1/0/1' )"}},
        BackslashCase{
            true,
            {"INSERT INTO KVRAD_EIB_IMPORT_DEVICE (ID_ETS_DEVICE,  PHADDR, ETS_NAME, MANUFACTURER) "
             " "
             "VALUES( '1', '1.2.3', 'Dimmer C:\\', 'O''Brien\\' );",
             "INSERT INTO KVRAD_EIB_IMPORT_COMMOBJECT (ID_ETS_COMMOBJECT,  ID_ETS_DEVICE, NUMBER, "
             "OBJECT_NAME, `FUNCTION`, PRIORITY, OBJECT_READ, OBJECT_WRITE, LENGTH_IN_BIT, "
             "OBJECT_SUBGROUPS_TEXT)  VALUES( '1','1','0','Line\\nfeed','\\''','2','1','0','1',"
             "'1/0/1' );"}}),
    [](const auto& info) { return info.param.sqlite ? "SQLite" : "MySQL"; });

TEST_F(UnitDMExportTest, HeaderMonthFollowsTheRegionalSettings) {
    platform::setLocaleForTesting("it_IT");
    const std::string january = platform::shortMonthName(1);
    // If the locale were not available and the English name came back, the comparison below would
    // prove nothing, so the test stops here.
    ASSERT_NE(january, "Jan");
    dm().DBKind = DBKindKnxProj;
    TZQ_ListItem project;
    dm().CurrentProject = &project;
    dm().AppendHeader(true);
    EXPECT_EQ(lines(written()).at(4), "--Creation Date: 05 " + january + ", 2024 at 09:07");
}

// A failing row stops its section only: what was written stays and the next section follows.
TEST_F(UnitDMExportTest, AFailingRowEndsItsSectionOnly) {
    dm().DBKind = DBKindKnxProj;
    // The value "maybe" in the second group row cannot be read as true or false.
    auto groupSet = groups("maybe");
    auto objectSet = objects();
    EXPECT_FALSE(dm().AppendEIBGroups(groupSet.get(), true));
    EXPECT_TRUE(dm().AppendCommunicationObjects(objectSet.get(), true));
    const std::vector<std::string> out = lines(written());
    // One group row written before the failure plus three object rows make four lines; the two
    // groups after the failing one are not tried.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NE(out[0].find("'1/0/1', 'Light Kitchen'"), std::string::npos) << out[0];
    EXPECT_NE(out[1].find("INSERT INTO KVRAD_EIB_IMPORT_COMMOBJECT"), std::string::npos) << out[1];
    const std::string log = logText();
    EXPECT_NE(log.find("@@Module: \"UnitDM\""), std::string::npos) << log;
    EXPECT_NE(log.find("@@Procedure: \"AppendEIBGroups\""), std::string::npos) << log;
    EXPECT_NE(log.find("maybe"), std::string::npos) << log;
}

TEST_F(UnitDMExportTest, AMissingColumnOrWriterFailureIsLoggedAndReportsFalse) {
    dm().DBKind = DBKindWatcom;  // a database result has no export column and is not asked for it
    auto groupSet =
        rowSet({"id_ets_eibgroup", "maingroup_address", "middlegroup_address", "subgroup_address",
                "ets_name", "object_read", "object_write", "length_in_bit"},
               {{"1", "1", "1", "1", "A", "1", "1", "1"}});
    EXPECT_TRUE(dm().AppendEIBGroups(groupSet.get(), false));
    EXPECT_EQ(lines(written()).size(), 1u);
    // The set has a row but lacks the other columns, so the failure comes when the writer asks for
    // the first one missing.
    auto objectSet = rowSet({"id_ets_commobject"}, {{"1"}});
    EXPECT_FALSE(dm().AppendCommunicationObjects(objectSet.get(), false));
    EXPECT_NE(logText().find("@@Procedure: \"AppendCommunicationObjects\""), std::string::npos);

    // The generator has already written to this path. It does not create the file again once it is
    // gone, which turns the next write into a failure.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    auto deviceSet = devices();
    EXPECT_FALSE(dm().AppendDevices(deviceSet.get(), true));
    EXPECT_NE(logText().find("@@Procedure: \"AppendDevices\""), std::string::npos);
    EXPECT_FALSE(platform::fileExists(path));
}

TEST_F(UnitDMExportTest, NoRowSetWritesNothingAndReportsFalse) {
    EXPECT_FALSE(dm().AppendDevices(nullptr, true));
    EXPECT_FALSE(dm().AppendEIBGroups(nullptr, true));
    EXPECT_FALSE(dm().AppendCommunicationObjects(nullptr, true));
    EXPECT_EQ(written(), "");
    // Only one column is defined, and yet the call succeeds: with no rows, the missing columns are
    // never asked for.
    auto empty = rowSet({"id_ets_device"}, {});
    EXPECT_TRUE(dm().AppendDevices(empty.get(), true)) << "an empty section is no failure";
    EXPECT_EQ(written(), "");
}

// On an SQL Anywhere 8 database the groups come from the links; on a WATCOM one from the stored
// text.
TEST_F(UnitDMExportTest, GroupListDependsOnTheDatabaseKind) {
    support::TempDir databaseFolder;
    const std::string database = databaseFolder.file("ets.db");
    // The stored text 9/9/9 deliberately disagrees with the two links, so the output shows which
    // source was used. The builder is a temporary and is destroyed at the end of this statement,
    // before the database is opened.
    support::DeltaDatabaseBuilder(database)
        .area(1, 1)
        .line(1, 1, 1)
        .device({.id = 1, .projectId = 1, .lineId = 1, .address = 1})
        .objectType(1, 1)
        .communicationObject(
            {.id = 7, .number = 0, .name = "Switch", .type = 1, .priority = 2, .function = "On"})
        .deviceObject({.id = 70, .deviceId = 1, .objectId = 7, .subgroupsText = "9/9/9"})
        .mainGroup(1, 1, 1)
        .middleGroup(1, 1, 0)
        .subGroup(100, 1, 2, "Status")
        .subGroup(101, 1, 1, "Command")
        .link(100, 70, false)
        .link(101, 70, true);
    dm().DBFileName = database;
    std::string message;
    // The text stops right after the apostrophe that opens the last value, because only the group
    // list differs between the two kinds.
    const std::string expected =
        "INSERT INTO `xoops_kelvora_eib_import_commobject` ( `id_ets_commobject` , "
        "`id_ets_device` , `number` , `object_name` , `function` , `priority` , `object_read` , "
        "`object_write` , `length_in_bit` , `object_subgroups_text`) VALUES ( "
        "'7','1','0','Switch','On','2','1','0','1','";
    // From the links comes "1/0/1 1/0/2 ", with a blank after each address, the last included.
    // Subgroup 101 (1/0/1) comes first although it was added second. The stored text is passed on
    // as it is, without a blank added.
    for (auto [kind, groupsValue] :
         {std::pair{DBKindSybase8, "1/0/1 1/0/2 "}, std::pair{DBKindWatcom, "9/9/9"}}) {
        dm().DBKind = kind;
        ASSERT_TRUE(dm().ConnectToDBDirect(message)) << message << logText();
        auto result = dm().GetCommunicationObjects(1);
        ASSERT_TRUE(result) << logText();
        // A new generator replaces the line of the previous round, so one line is expected each
        // time.
        dm().TXTGenerator = std::make_unique<TTXTFileGenerator>();
        dm().TXTGenerator->FullPath = path;
        EXPECT_TRUE(dm().AppendCommunicationObjects(result.get(), false));
        EXPECT_EQ(lines(written()), std::vector<std::string>{expected + groupsValue + "' )"});
        dm().CloseConnections();
    }
    EXPECT_EQ(logText(), "");
}

}  // namespace
