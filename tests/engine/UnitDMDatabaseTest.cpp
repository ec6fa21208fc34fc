/*
 * Runs the queries of dm() against small databases that each test writes itself, and compares
 * whole result sets, version texts and log texts. A test first fills the file at file() through
 * the builder, then calls connect(), and only then queries. Successful queries are checked through
 * rows(), which flattens a dataset into one string, so row order counts as much as content.
 * Failing queries are checked through logText(), where the text of the failed statement can be
 * read. The archive test at the end needs no database at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/ZQListItem.h"
#include "platform/SaDataset.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Builder = support::DeltaDatabaseBuilder;

// The search resumes one character after each hit, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Shared base of the tests here. The database must be written before connect() is called, since
// connect() opens whatever file() holds at that moment.
class UnitDMDatabaseTest : public support::EngineFixture {
protected:
    // Connects to the database the builder wrote to file().
    void connect() {
        dm().DBKind = DBKindSybase8;
        dm().DBFileName = file();
        std::string message;
        // ASSERT_TRUE returns without a value when it fails, so connect() has to stay a void
        // function.
        ASSERT_TRUE(dm().ConnectToDBDirect(message)) << logText();
    }

    std::string file() const { return dir.file("ets.db"); }

    // One text per row: the named columns joined by "|".
    static std::string rows(platform::TSaDs* result, std::initializer_list<const char*> columns) {
        std::string text;
        // Reads the dataset to its end, so a second call on the same result gives an empty text. A
        // null result gives an empty text as well, which is why callers assert the pointer first.
        for (; result != nullptr && !result->Eof(); result->Next()) {
            for (const char* column : columns) text += result->FieldAsString(column) + "|";
            text += "\n";
        }
        return text;
    }

    // As a member of the base class it is constructed before the members of derived fixtures, and
    // GroupsTest relies on that to call file() in an initializer.
    support::TempDir dir;
};

TEST_F(UnitDMDatabaseTest, DevicesNeedProgrammingCatalogueAndManufacturer) {
    // Devices 1 to 3 are complete. Device 4 has no programming row, device 5 uses catalogue entry
    // 2 whose manufacturer 99 does not exist, device 6 names a missing entry 77, and device 7
    // belongs to project 2.
    Builder(file())
        .area(1, 1)
        .area(2, 0)
        .line(10, 1, 2)
        .line(20, 2, 2)
        .line(30, 1, 1)
        .manufacturer(1, "ABB")
        .catalogEntry(1, 1)
        .catalogEntry(2, 99)
        .device({.id = 1,
                 .projectId = 1,
                 .lineId = 10,
                 .address = 5,
                 .description = "Dimmer",
                 .catalogEntryId = 1})
        .device({.id = 2,
                 .projectId = 1,
                 .lineId = 20,
                 .address = 7,
                 .description = "Area 0",
                 .catalogEntryId = 1})
        .device({.id = 3,
                 .projectId = 1,
                 .lineId = 30,
                 .address = 9,
                 .description = "Line 1",
                 .catalogEntryId = 1})
        .device({.id = 4,
                 .projectId = 1,
                 .lineId = 10,
                 .address = 1,
                 .description = "Unprogrammed",
                 .catalogEntryId = 1})
        .device({.id = 5,
                 .projectId = 1,
                 .lineId = 10,
                 .address = 2,
                 .description = "No maker",
                 .catalogEntryId = 2})
        .device({.id = 6,
                 .projectId = 1,
                 .lineId = 10,
                 .address = 3,
                 .description = "No entry",
                 .catalogEntryId = 77})
        .device({.id = 7,
                 .projectId = 2,
                 .lineId = 10,
                 .address = 4,
                 .description = "Other",
                 .catalogEntryId = 1})
        .programming(1, 1, 0, 1, 0)
        .programming(2)
        .programming(3)
        .programming(5)
        .programming(6)
        .programming(7);
    connect();

    auto devices = dm().GetDevices(1);
    ASSERT_TRUE(devices) << logText();
    EXPECT_EQ(rows(devices.get(), {"id_ets_device", "Line_Address", "area_Address",
                                   "Device_Address", "ets_name", "manufacturer", "load_software",
                                   "load_parameters", "load_phaddr", "load_eibgroups"}),
              "3|1|1|9|Line 1|ABB|1|1|1|1|\n"
              "2|2|0|7|Area 0|ABB|1|1|1|1|\n"
              "1|2|1|5|Dimmer|ABB|1|0|1|0|\n");
    // A project without devices yields a dataset that is already at its end, not a null pointer;
    // null is the answer to a failed query.
    auto none = dm().GetDevices(3);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Eof());
    EXPECT_EQ(logText(), "");
}

// Project 1, group 1/2/x; device 1 holds the device objects.
class GroupsTest : public UnitDMDatabaseTest {
protected:
    void SetUp() override {
        // Object type 0 exists but has no length, which lets a test see how a missing length is
        // reported. Device 2 lies in project 2, so objects on it must stay out of results for
        // project 1.
        builder.mainGroup(1, 1, 1)
            .middleGroup(1, 1, 2)
            .mainGroup(2, 2, 1)
            .middleGroup(2, 2, 2)
            .objectType(1, 1)
            .objectType(8, 8)
            .objectType(16, 16)
            .objectType(0, std::nullopt)
            .area(1, 1)
            .line(1, 1, 1)
            .device({.id = 1, .projectId = 1, .lineId = 1, .address = 1})
            .device({.id = 2, .projectId = 2, .lineId = 1, .address = 2});
    }

    // A communication object of type and a device object of device 1 on it, with the same id.
    void object(std::int64_t id, std::int64_t type, Builder::DeviceObject deviceObject) {
        deviceObject.id = id;
        deviceObject.objectId = id;
        // A deviceId of 0 counts as not given and becomes device 1; a test that wants the other
        // project sets 2.
        if (deviceObject.deviceId == 0) deviceObject.deviceId = 1;
        builder
            .communicationObject({.id = id,
                                  .number = id,
                                  .name = "Object " + std::to_string(id),
                                  .type = type,
                                  .priority = 2,
                                  .function = "Switch"})
            .deviceObject(deviceObject);
    }

    // Lives for the whole test, so rows can be added in several statements before connect().
    Builder builder{file()};
};

TEST_F(GroupsTest, GroupsAggregateTheirVisibleObjectsOnly) {
    builder.subGroup(100, 1, 3, "Licht")
        .subGroup(101, 1, 4, "Hidden only")
        .subGroup(102, 1, 1, "Missing values")
        .subGroup(103, 2, 9, "Other project");
    // Group 100 has objects of 1, 8 and 16 bits, but the 16-bit one is hidden, so the length is
    // the largest visible one, 8. Read comes from object 1 and write from object 2, giving 1 and
    // 1. Group 101 has only the hidden object and vanishes, while the missing values of object 4
    // turn into zeros for group 102.
    object(1, 1, {.read = 1, .write = 0});
    object(2, 8, {.read = 0, .write = 1});
    object(3, 16, {.read = 1, .write = 1, .visible = 0});
    object(4, 0, {.read = std::nullopt, .write = std::nullopt});
    object(5, 1, {.deviceId = 2});
    builder.link(100, 1).link(100, 2).link(100, 3).link(101, 3).link(102, 3).link(102, 4).link(103,
                                                                                               5);
    connect();

    auto groups = dm().GetEIBGroups(1);
    ASSERT_TRUE(groups) << logText();
    // Group 102 precedes group 100 because 1/2/1 sorts before 1/2/3.
    EXPECT_EQ(rows(groups.get(), {"id_ets_eibgroup", "maingroup_address", "middlegroup_address",
                                  "subgroup_address", "length_in_bit", "object_read",
                                  "object_write", "ets_name"}),
              "102|1|2|1|0|0|0|Missing values|\n"
              "100|1|2|3|8|1|1|Licht|\n");
}

TEST_F(GroupsTest, ObjectsAreTheVisibleOnesWithAnObjectType) {
    // Object 2 is added before object 1, so the expected order cannot come from insertion. Object
    // 3 is hidden, object 4 has a type 42 without a type row, and object 5 sits on the device of
    // project 2.
    object(2, 8, {.read = 0, .write = 1, .subgroupsText = "1/2/3"});
    object(1, 1, {.read = 1, .write = 0});
    object(3, 16, {.visible = 0});
    object(4, 42, {});
    object(5, 1, {.deviceId = 2});
    connect();

    auto objects = dm().GetCommunicationObjects(1);
    ASSERT_TRUE(objects) << logText();
    EXPECT_EQ(rows(objects.get(),
                   {"id_ets_device", "id_ets_commobject", "OBJECT_NUMBER", "OBJECT_NAME",
                    "object_read", "object_write", "length_in_bit", "object_subgroups_text",
                    "OBJECT_PRIORITY", "OBJECT_FUNCTION", "DEVICE_OBJECT_ID"}),
              "1|1|1|Object 1|1|0|1||2|Switch|1|\n"
              "1|2|2|Object 2|0|1|8|1/2/3|2|Switch|2|\n");
}

TEST_F(GroupsTest, TheSendingLinkLeadsTheGroupList) {
    builder.subGroup(100, 1, 4, "Status").subGroup(101, 1, 3, "Command");
    object(1, 1, {});
    object(2, 1, {});
    // Group 100 is linked first and has the lower id, yet 1/2/3 of group 101 must lead, as its
    // link carries the true flag.
    builder.link(100, 1, false).link(101, 1, true);
    connect();

    // The old content shows that the list is replaced, not extended; object 2 has no links and
    // must empty it again. Each address is followed by a blank, the last one included.
    std::string list = "stale";
    dm().GetObjectSubgroups(1, list);
    EXPECT_EQ(list, "1/2/3 1/2/4 ");
    dm().GetObjectSubgroups(2, list);
    EXPECT_EQ(list, "");
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMDatabaseTest, NegativeProjectIdsReachTheStatement) {
    Builder(file())
        .area(1, 1)
        .line(1, 1, 1)
        .manufacturer(1, "ABB")
        .catalogEntry(1, 1)
        .device({.id = 1, .projectId = -7, .lineId = 1, .address = 1, .catalogEntryId = 1})
        .programming(1);
    connect();
    auto devices = dm().GetDevices(-7);
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->FieldAsInteger("id_ets_device"), 1);

    // With the connection closed each query returns null and logs its statement, which makes the
    // SQL text visible to the checks below.
    dm().CloseConnections();
    EXPECT_FALSE(dm().GetDevices(-7));
    EXPECT_FALSE(dm().GetEIBGroups(-7));
    EXPECT_FALSE(dm().GetCommunicationObjects(-7));
    const std::string log = logText();
    // These fragments match character by character, including the absent blank before GROUP BY, so
    // a change in the spacing of the statement fails the test.
    EXPECT_NE(log.find("(delta.DEVICE.PROJECT_ID = -7)GROUP BY"), std::string::npos) << log;
    EXPECT_NE(log.find("HAVING (delta.MAINGROUP.PROJECT_ID=-7) AND"), std::string::npos) << log;
    EXPECT_NE(log.find("(delta.DEVICE.PROJECT_ID = -7) ORDER BY"), std::string::npos) << log;
    for (const char* procedure : {"GetDevices", "GetEIBGroups", "GetCommunicationObjects"})
        EXPECT_EQ(count(log, std::string("\"") + procedure + "\""), 1u) << procedure;
}

TEST_F(UnitDMDatabaseTest, AFailedGroupListIsLoggedAsTheDeviceQuery) {
    // The connection still succeeds without this table; only the query for the group list fails,
    // and the list must then be emptied.
    Builder(file()).exec("DROP TABLE SUBGROUP_TO_OBJECT");
    connect();
    std::string list = "stale";
    dm().GetObjectSubgroups(1, list);
    EXPECT_EQ(list, "");
    const std::string log = logText();
    EXPECT_EQ(count(log, "@@Procedure: \"GetDevices\""), 1u) << log;
    EXPECT_NE(log.find("DEVICE_OBJECT_ID = 1 ORDER BY"), std::string::npos) << log;
}

TEST_F(UnitDMDatabaseTest, VersionOfTheDatabase) {
    Builder(file()).version(3, 1);
    connect();
    std::string version;
    dm().GetDBVersion(version);
    EXPECT_EQ(version, "3.1");
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMDatabaseTest, AMissingVersionTableIsNotAvailable) {
    // The failed query is logged once and replaced by a fixed text, unlike an empty table, which
    // gives a bare dot and no log entry.
    Builder(file(), false);
    connect();
    std::string version;
    dm().GetDBVersion(version);
    EXPECT_EQ(version, "Not Available");
    const std::string log = logText();
    EXPECT_EQ(count(log, "@@Module: \"UnitDM\""), 1u) << log;
    EXPECT_EQ(count(log, "@@Procedure: \"GetDBVersion\""), 1u) << log;
    EXPECT_NE(log.find("FROM \"delta\".\"ETS_DATABASE_VERSION\""), std::string::npos) << log;
}

TEST_F(UnitDMDatabaseTest, AnEmptyVersionTableGivesEmptyNumbers) {
    // The braces matter: with parentheses this statement would declare a function called file and
    // write no database.
    Builder{file()};
    connect();
    std::string version;
    dm().GetDBVersion(version);
    EXPECT_EQ(version, ".");
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMDatabaseTest, VersionOfAnArchiveIsItsToolVersion) {
    // For this kind the version is taken from CurrentProject, so no connection is made. The prefix
    // and its blank remain even while ToolVersion is empty.
    dm().DBKind = DBKindKnxProj;
    TZQ_ListItem project;
    dm().CurrentProject = &project;
    std::string version;
    dm().GetDBVersion(version);
    EXPECT_EQ(version, "(tool version) ");
    project.ToolVersion = "5.7.1";
    dm().GetDBVersion(version);
    EXPECT_EQ(version, "(tool version) 5.7.1");
    // The project is a local variable and dies before the fixture does, so the pointer must not
    // outlive this body.
    dm().CurrentProject = nullptr;
}

}  // namespace
