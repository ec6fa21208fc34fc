/*
 * Runs the dm() readers over small project archives and compares the rows they give with fixed
 * texts. A test describes an archive through ArchiveBuilder and the XML helpers here, writes it to
 * a temporary folder, and can let read() call the master data, project, group and device readers
 * in that order. The readers share state in dm(): reading the devices also fills CommObjectsDS,
 * marks the linked rows of EIBGroupsDS and caches application files in ManufacturerFiles. Rows
 * come newest first, so expected lists run from the highest number down. Many tests also count log
 * entries, to pin which failures are reported.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UnitDM.h"
#include "engine/UnitUtilities.h"
#include "platform/ClientDataSet.h"
#include "platform/NativeXml.h"
#include "platform/ZipExtractor.h"
#include "tests/support/ArchiveBuilder.h"
#include "tests/support/EngineFixture.h"

namespace {

using support::ArchiveBuilder;
using support::connectors;
using support::element;
using support::groupAddress;
using support::groupRange;

// The part before the underscore also names the folder of the application file, so App1 is read
// from M-0001/M-0001_A-0001-01-0000.xml.
const std::string App1 = "M-0001_A-0001-01-0000";
const std::string App2 = "M-0002_A-00A2-11-1234";

// A ComObject of app with number n and the attributes given, plus its ComObjectRef "_R-1".
std::string objectPair(const std::string& app, int n, const support::Attributes& object,
                       const support::Attributes& reference = {}) {
    // For n = 3 the object's Id ends in _O-3 and the reference's in _O-3_R-1, the form that
    // instanceRef uses to point at it.
    const std::string id = app + "_O-" + std::to_string(n);
    support::Attributes objectAttributes = {{"Id", id}, {"Number", std::to_string(n)}};
    objectAttributes.insert(objectAttributes.end(), object.begin(), object.end());
    support::Attributes referenceAttributes = {{"Id", id + "_R-1"}, {"RefId", id}};
    referenceAttributes.insert(referenceAttributes.end(), reference.begin(), reference.end());
    // Each pair brings its own ComObjectTable and ComObjectRefs, so pairs can simply be joined; an
    // application then has several of both, and lookups must reach them all.
    return "<ComObjectTable>" + element("ComObject", objectAttributes) +
           "</ComObjectTable><ComObjectRefs>" + element("ComObjectRef", referenceAttributes) +
           "</ComObjectRefs>";
}

// A reference of a device to object n of app.
std::string instanceRef(const std::string& app, int n, const std::string& links,
                        const support::Attributes& attributes = {}) {
    // An empty links leaves the element without Connectors, which yields no row, while
    // connectors({}) gives an empty Connectors and so a row without addresses.
    support::Attributes all = {{"RefId", app + "_O-" + std::to_string(n) + "_R-1"}};
    all.insert(all.end(), attributes.begin(), attributes.end());
    return element("ComObjectInstanceRef", all, links);
}

std::string device(const std::string& address, const std::string& productRefId,
                   const std::string& references, const std::string& description = "") {
    support::Attributes attributes = {{"Address", address}, {"ProductRefId", productRefId}};
    if (!description.empty()) attributes.push_back({"Description", description});
    return element("DeviceInstance", attributes,
                   references.empty()
                       ? ""
                       : "<ComObjectInstanceRefs>" + references + "</ComObjectInstanceRefs>");
}

std::string oneLine(const std::string& devices) {
    return element("Area", {{"Address", "1"}}, element("Line", {{"Address", "1"}}, devices));
}

TEST(SplitStringTest, AppendsThePiecesOfTheTrimmedText) {
    // Only the ends of the whole text are trimmed, before splitting: " a _ b " keeps the blanks
    // next to the separator. Every separator makes one more piece, so a__b_ with three underscores
    // gives four, two of them empty, and an empty text gives one empty piece.
    const struct {
        const char* text;
        TArrayOfString before;
        TArrayOfString after;
    } cases[] = {
        {"M-0001_H-0002", {}, {"M-0001", "H-0002"}},
        {"M-0001_H-0002", {"x"}, {"x", "M-0001", "H-0002"}},
        {"", {}, {""}},
        {"a__b_", {}, {"a", "", "b", ""}},
        {"  a_b  ", {}, {"a", "b"}},
        {" a _ b ", {}, {"a ", " b"}},
        {"\t\r\nM-0083\n", {}, {"M-0083"}},
    };
    for (const auto& c : cases) {
        TArrayOfString pieces = c.before;
        SplitString(c.text, '_', pieces);
        EXPECT_EQ(pieces, c.after) << "'" << c.text << "'";
    }
}

// The application cache orders its identifiers as their lower-case forms order, so that one
// spelled in another case finds the same entry.
TEST(CaseInsensitiveLessTest, OrdersAsTheLowerCaseFormsOrder) {
    // std::tolower is undefined for negative values other than EOF, hence the step through
    // unsigned char.
    const auto lowered = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // The characters [ and _ lie between Z and a in ASCII. Compared in lower case, _ (95) comes
    // before e (101); in upper case it would come after E (69), so these ids tell the two foldings
    // apart.
    const char* ids[] = {"M-00FA_A-1022-11-1BBE", "m-00fa_a-1022-11-1bbe",  "M-00FA_A-1022-11-1BBF",
                         "M-00FA_A-1022",         "M-00FA_A-1022-11-1BBE_", "M-00FA_A-1022-11-1BB@",
                         "M-00FA_A-1022-11-1BB[", "M-00FA_A-1022-11-1BB_",  ""};
    const CaseInsensitiveLess less;
    // Each id also meets itself, and the first one meets its lower-case spelling; less must be
    // false both ways there, or an ordered container would keep two entries.
    for (const char* left : ids) {
        for (const char* right : ids)
            EXPECT_EQ(less(left, right), lowered(left) < lowered(right)) << left << " " << right;
    }
}

class UnitDMArchiveTest : public support::EngineFixture {
protected:
    // Folder names carry their closing slash, since the readers append file names straight to
    // them.
    UnitDMArchiveTest() { dm().ProjectsFolder = archive.path(); }

    // Unpacks the builder's files into the projects folder and runs the readers in the order of
    // an export: master data, project data, groups, devices (with their objects).
    void read(const ArchiveBuilder& builder) {
        builder.writeFolder(archive.path());
        readUnpacked(builder.projectId());
    }

    void readUnpacked(const std::string& projectId) {
        // The result is not checked, because a test may leave the master data out and still expect
        // device rows.
        dm().ReadHWXml();
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after read() still run.
        ASSERT_TRUE(dm().ReadProjectXml(projectId));
        project.ProjectIDText = projectId;
        // The groups must be in dm() before the devices are read, because GetDevicesXML marks the
        // groups that its objects link to.
        dm().EIBGroupsDS = dm().GetEIBGroupsXML(project);
        ASSERT_TRUE(dm().EIBGroupsDS);
        devices = dm().GetDevicesXML(project);
        ASSERT_TRUE(devices);
    }

    // The rows from the current one on, as the writers walk them, columns joined by "|".
    static std::vector<std::string> rows(platform::TDataSet* set,
                                         const std::vector<std::string>& columns) {
        // The walk ends behind the last row, so a second call on the same set gives nothing unless
        // it is rewound first. A null set counts as empty.
        std::vector<std::string> result;
        if (!set) return result;
        for (; !set->Eof(); set->Next()) {
            std::string row;
            for (const std::string& column : columns) {
                // The bar is added only once the row holds text, so callers name a column that has
                // a value first, such as an id.
                if (!row.empty()) row += "|";
                // Matched by exact spelling, the export column is read as a boolean and shown as T
                // or F; other columns show their text.
                row += column == "export" ? (set->FieldAsBoolean(column) ? "T" : "F")
                                          : set->FieldAsString(column);
            }
            result.push_back(row);
        }
        return result;
    }

    std::vector<std::string> groupRows(const std::vector<std::string>& columns) {
        // Marking groups or an earlier listing may have moved the cursor, so the walk starts from
        // the first row.
        dm().EIBGroupsDS->First();
        return rows(dm().EIBGroupsDS.get(), columns);
    }

    std::vector<std::string> objectRows(const std::vector<std::string>& columns) {
        // No rewind here: the rows are listed from where the reader left the cursor, so a set can
        // be listed once.
        return rows(dm().CommObjectsDS.get(), columns);
    }

    // Counts occurrences that do not overlap. The text must not be empty, as the search would then
    // stay at one place for ever.
    int logCount(const std::string& text) const {
        const std::string log = logText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos;
             at = log.find(text, at + text.size())) {
            ++count;
        }
        return count;
    }

    support::TempDir archive;
    TZQ_ListItem project;
    std::unique_ptr<platform::TClientDataSet> devices;
};

using Rows = std::vector<std::string>;

TEST_F(UnitDMArchiveTest, DocumentsAreFoundWhateverTheCaseOfTheirNames) {
    ArchiveBuilder builder;
    // Setting nullopt takes a default file out of the builder; its contents, fetched from a fresh
    // builder, then go back under a name in other case.
    builder.setFile("knx_master.xml", std::nullopt);
    builder.setFile("KNX_Master.XML", ArchiveBuilder().files()["knx_master.xml"]);
    // Project.xml is not put back, so ReadProjectXml must manage with 0.xml alone, in a folder
    // whose name differs in case as well.
    for (const char* name : {"0.xml", "Project.xml"})
        builder.setFile("P-0001/" + std::string(name), std::nullopt);
    builder.setFile("p-0001/0.XML", ArchiveBuilder().files()["P-0001/0.xml"]);
    builder.writeFolder(archive.path());
    EXPECT_TRUE(dm().ReadHWXml());
    EXPECT_TRUE(dm().ReadProjectXml("P-0001"));
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, AMissingDocumentGivesFalseAndKeepsTheEarlierMasterData) {
    ArchiveBuilder().writeFolder(archive.path());
    ASSERT_TRUE(dm().ReadHWXml());
    const platform::TNativeXml* earlier = dm().MasterXml.get();
    // With the file gone the read must fail without giving up the document already held; the
    // unchanged pointer shows that nothing was replaced.
    std::filesystem::remove(archive.file("knx_master.xml"));
    EXPECT_FALSE(dm().ReadHWXml());
    EXPECT_EQ(dm().MasterXml.get(), earlier);
    EXPECT_EQ(logText(), "");
    // Missing master data leaves no log entry, but a missing project document leaves exactly one.
    EXPECT_FALSE(dm().ReadProjectXml("P-0002"));
    EXPECT_FALSE(dm().ProjectXml);
    EXPECT_EQ(logCount("@@Module: \"UnitDM\""), 1);
    EXPECT_EQ(logCount("@@Procedure: \"ReadProjectXml\""), 1);
}

// The export stops at a project document it cannot read, and its box sends the user to the
// log: the entry says why.
TEST_F(UnitDMArchiveTest, AProjectDocumentThatCannotBeReadIsLoggedWithWhy) {
    // The reader must tell three states apart: a folder without 0.xml, a 0.xml that parses but has
    // only a declaration and a comment, and an unpacked folder that does not exist.
    const struct {
        const char* label;
        std::optional<std::string> document;  // 0.xml's bytes, nullopt for none
        bool folderGone;
        std::string why;
    } cases[] = {
        {"missing", std::nullopt, false, "the archive holds no project data \"P-0001/0.xml\""},
        {"without an element", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- nothing -->", false,
         "the project data \"P-0001/0.xml\" holds no element"},
        {"gone with the unpacked archive", std::nullopt, true,
         "the archive's unpacked files are gone (an export releases them); open the archive "
         "again"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        support::TempDir unpacked;
        ArchiveBuilder builder;
        builder.setFile("P-0001/0.xml", each.document);
        builder.writeFolder(unpacked.path());
        dm().ProjectsFolder = each.folderGone ? unpacked.file("gone/") : unpacked.path();
        const int before = logCount("@@Module: ");

        EXPECT_FALSE(dm().ReadProjectXml("P-0001"));
        EXPECT_EQ(logCount("@@Module: "), before + 1);
        EXPECT_EQ(logCount(support::loggedError("ReadProjectXml",
                                                "The export file was not written: " + each.why)),
                  1)
            << logText();
    }
}

TEST_F(UnitDMArchiveTest, ADocumentThatDoesNotParseIsLoggedUnderReadHWXml) {
    ArchiveBuilder builder;
    builder.setFile("knx_master.xml", "<KNX><MasterData></KNX>");
    builder.setFile("P-0001/0.xml", "<KNX><Project Id=\"P-0001\"></Projec></KNX>");
    builder.writeFolder(archive.path());
    EXPECT_FALSE(dm().ReadHWXml());
    EXPECT_EQ(logCount("@@Procedure: \"ReadHWXml\""), 1);
    EXPECT_FALSE(dm().ReadProjectXml("P-0001"));
    EXPECT_EQ(logCount("@@Module: \"UnitDM\""), 2);
    // The project document's failure is entered under ReadHWXml too, so two module lines stand
    // beside two entries of that name.
    EXPECT_EQ(logCount("@@Procedure: \"ReadHWXml\""), 2);
}

TEST_F(UnitDMArchiveTest, AProjectIdentifierCannotLeadOutOfTheUnpackedFolder) {
    // The projects folder sits one level down, so that .. still lands inside the test's own
    // folder.
    dm().ProjectsFolder = archive.file("unpacked/");
    const std::string document = ArchiveBuilder().files()["P-0001/0.xml"];
    // Readable documents wait where ../outside, .. and sub/P-0001 would lead, so for these a false
    // result means that the identifier was refused and not that the file was missing.
    support::writeFile(archive.file("outside/0.xml"), document);
    support::writeFile(archive.file("0.xml"), document);
    support::writeFile(archive.file("unpacked/sub/P-0001/0.xml"), document);
    for (const char* id : {"../outside", "..", "sub/P-0001", "sub\\P-0001", "/outside"}) {
        EXPECT_FALSE(dm().ReadProjectXml(id)) << id;
    }
    EXPECT_FALSE(dm().ProjectXml);
}

TEST_F(UnitDMArchiveTest, GroupNumbersFollowTheRangeStarts) {
    support::writeFile(archive.file("ranges.xml"),
                       "<r><n/><n RangeStart=\"1\"/><n RangeStart=\"2048\"/>"
                       "<n RangeStart=\"63488\"/><n RangeStart=\"3072\"/><n RangeStart=\"5120\"/>"
                       "<n RangeStart=\"1024\"/><n RangeStart=\"0\"/><n RangeStart=\"7168\"/>"
                       "<n RangeStart=\"-5\"/><n RangeStart=\"256\"/><n RangeStart=\"1792\"/>"
                       "<n RangeStart=\"2816\"/><n RangeStart=\"384\"/><n RangeStart=\"640\"/>"
                       "<a Address=\"1\"/><a Address=\"255\"/><a Address=\"300\"/>"
                       "<a Address=\"2049\"/><a Address=\"5\"/><a/></r>");
    platform::TNativeXml document;
    document.LoadFromFile(archive.file("ranges.xml"));
    const platform::TXmlNode root = document.Root();
    // Finds the n element by its RangeStart; -1 asks for the one without the attribute. An unknown
    // value throws, so that a typing slip in a table does not pass as an empty node.
    auto start = [&](int value) {
        for (int i = 0; i < root.NodeCount(); ++i) {
            const platform::TXmlNode node = root.Nodes(i);
            if (node.Name() == "n" && node.ReadAttributeString("RangeStart") ==
                                          (value == -1 ? "" : std::to_string(value))) {
                return node;
            }
        }
        throw std::logic_error("no range start " + std::to_string(value));
    };
    // Fifteen n elements come before the a elements, so address(0) is node 15; another n needs
    // this number raised.
    auto address = [&](int index) { return root.Nodes(15 + index); };

    // The main group is the start divided by 2048, with halves going to the even number: 3072 /
    // 2048 = 1.5 gives 2, and 5120 / 2048 = 2.5 gives 2 as well. A missing start gives 0, and -5
    // comes back unchanged.
    const std::pair<int, int> mains[] = {{1, 0},    {2048, 1}, {63488, 31}, {3072, 2}, {5120, 2},
                                         {1024, 0}, {0, 0},    {7168, 4},   {-5, -5},  {-1, 0}};
    for (const auto& [rangeStart, main] : mains) {
        EXPECT_EQ(dm().GetMainGroupNumber(start(rangeStart)), main) << rangeStart;
    }
    // The middle group is the distance between the two starts divided by 256 and rounded the same
    // way. Starts 1 and 1792 give 1791 / 256 = 6.996, so 7; 384 gives 1.5 and 640 gives 2.5, both
    // 2; a middle range starting below its main range gives 1 - 256 = -255, so -1.
    const struct {
        int mainStart, middleStart, middle;
    } middles[] = {{1, 1, 0},       {1, 256, 1}, {1, 1792, 7}, {2048, 2048, 0},
                   {2048, 2816, 3}, {0, 384, 2}, {0, 640, 2},  {256, 1, -1}};
    for (const auto& c : middles) {
        EXPECT_EQ(dm().GetMiddleGroupNumber(start(c.mainStart), start(c.middleStart)), c.middle)
            << c.mainStart << " " << c.middleStart;
    }
    // The subgroup is the address less the middle start, as in 300 - 256 = 44. A start of 1 in
    // main group 0 counts as 0, so address 1 stays 1, but in main group 1 it is subtracted: 5 - 1
    // = 4. A missing address counts as 0, hence -2048.
    const struct {
        int main, middleStart, addressIndex, sub;
    } subs[] = {{0, 1, 0, 1},    {0, 1, 1, 255}, {0, 256, 2, 44},
                {1, 2048, 3, 1}, {1, 1, 4, 4},   {1, 2048, 5, -2048}};
    for (const auto& c : subs) {
        // Filled beforehand to show that GetSubGroupNumber overwrites both texts, here with
        // nothing, as the a elements carry neither.
        std::string name = "x";
        std::string id = "y";
        EXPECT_EQ(
            dm().GetSubGroupNumber(c.main, start(c.middleStart), address(c.addressIndex), name, id),
            c.sub)
            << c.main << " " << c.middleStart << " " << c.addressIndex;
        EXPECT_EQ(name, "");
        EXPECT_EQ(id, "");
    }
}

// The order here fixes the expected texts. Field names are found in any case, but export must stay
// in lower case, as rows() compares it exactly.
const std::vector<std::string> GroupColumns = {"id_ets_eibgroup",
                                               "MAINGROUP_ADDRESS",
                                               "MIDDLEGROUP_ADDRESS",
                                               "SUBGROUP_ADDRESS",
                                               "LENGTH_IN_BIT",
                                               "OBJECT_READ",
                                               "OBJECT_WRITE",
                                               "PROJECT_ID",
                                               "Ets_name",
                                               "3LevAddress",
                                               "IDXML",
                                               "export"};

// Four addresses give rows, GA-3 from inside a Folder; GA-5 hangs directly below a main range and
// gives none. The c of the first name is written \x63 because a plain c after \xBC would be read
// as one more hex digit.
std::string threeLevelRanges() {
    return groupRange(1, groupRange(1, groupAddress("GA-1", 1, "K\xC3\xBC\x63he") +
                                           groupAddress("GA-2", 255, "")) +
                             groupRange(256, "<Folder>" + groupAddress("GA-3", 300, "Deep") +
                                                 "</Folder>")) +
           groupRange(2048, groupRange(2048, groupAddress("GA-4", 2049, "One")) +
                                groupAddress("GA-5", 2050, "Two levels only"));
}

TEST_F(UnitDMArchiveTest, GroupRowsComeInReverseWalkOrder) {
    // Rows are numbered in walk order but listed from the last to the first. GA-3 has address 300
    // in the range starting at 256, so 300 - 256 = 44 and 0/1/44. Length and flags stay empty as
    // long as no object links to a group.
    const Rows expected = {
        "4|1|0|1||||P-0001|One|1/0/1|GA-4|F",
        "3|0|1|44||||P-0001|Deep|0/1/44|GA-3|F",
        "2|0|0|255||||P-0001||0/0/255|GA-2|F",
        "1|0|0|1||||P-0001|K&#252;che|0/0/1|GA-1|F",
    };
    // The same ranges, inside GroupRanges or directly below GroupAddresses, must give the same
    // rows. The second pass reads over the first one's files and state in dm().
    for (bool withGroupRanges : {true, false}) {
        SCOPED_TRACE(withGroupRanges ? "GroupRanges" : "ranges under GroupAddresses");
        ArchiveBuilder builder;
        builder.groupAddresses = withGroupRanges
                                     ? "<GroupRanges>" + threeLevelRanges() + "</GroupRanges>"
                                     : threeLevelRanges();
        read(builder);
        EXPECT_EQ(groupRows(GroupColumns), expected);
    }
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, AProjectTheDataDoesNotHoldGivesEmptyRowSets) {
    ArchiveBuilder builder;
    builder.groupAddresses = threeLevelRanges();
    builder.topology = oneLine(device("1", "M-0001_H-1", ""));
    builder.writeFolder(archive.path());
    ASSERT_TRUE(dm().ReadProjectXml("P-0001"));
    project.ProjectIDText = "p-0001";  // case does not count
    EXPECT_EQ(dm().GetEIBGroupsXML(project)->RecordCount(), 4);
    // An unknown project is no error: both readers return a set without rows and log nothing.
    project.ProjectIDText = "P-0002";
    EXPECT_EQ(dm().GetEIBGroupsXML(project)->RecordCount(), 0);
    EXPECT_EQ(dm().GetDevicesXML(project)->RecordCount(), 0);
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, DevicesTakeTheirManufacturerFromTheMasterData) {
    ArchiveBuilder builder;
    builder.masterData =
        "<Manufacturers>" + element("Manufacturer", {{"Id", "M-0083"}, {"Name", "MDT"}}) +
        element("Manufacturer", {{"Id", "M-0001"}, {"Name", "Siemens"}}) + "</Manufacturers>";
    builder.topology =
        element("Area", {{"Address", "2"}},
                device("9", "M-0001_H-1", "") +  // below the area but in no line: no row
                    element("Line", {{"Address", "3"}},
                            device("1", "m-0083_H-0001", "", "Dimmer \xC3\xBC") +
                                device("2", "M-0099_H-7", "") + device("3", "", "") +
                                element("DeviceInstance", {{"Address", "4"},
                                                           {"ProductRefId", "M-0001"},
                                                           {"ApplicationProgramLoaded", "true"},
                                                           {"IndividualAddressLoaded", "false"},
                                                           {"ParametersLoaded", "1"},
                                                           {"CommunicationPartLoaded", "x"}})));
    read(builder);
    // The manufacturer is looked up by the part of ProductRefId before the underscore, in any
    // case: m-0083_H-0001 finds MDT and a bare M-0001 finds Siemens, while M-0099 and an empty id
    // leave the column blank. The load columns carry the attribute text as it stands, even x.
    // Numbers run 1 to 4, so the device outside a line took none.
    EXPECT_EQ(rows(devices.get(), {"id_ets_device", "area_Address", "Line_Address",
                                   "Device_Address", "ets_name", "manufacturer", "load_software",
                                   "load_phaddr", "load_parameters", "load_eibgroups"}),
              (Rows{"4|2|3|4||Siemens|true|false|1|x", "3|2|3|3||||||", "2|2|3|2||||||",
                    "1|2|3|1|Dimmer &#252;|MDT||||"}));
    // Without a reference to an object the object set is not created at all, so code that uses it
    // must allow for null.
    EXPECT_FALSE(dm().CommObjectsDS);
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, WithoutMasterDataDevicesHaveNoManufacturer) {
    ArchiveBuilder builder;
    builder.setFile("knx_master.xml", std::nullopt);
    builder.topology = oneLine(device("1", "M-0001_H-1", ""));
    read(builder);
    EXPECT_EQ(rows(devices.get(), {"id_ets_device", "MANUFACTURER"}), (Rows{"1|"}));
    EXPECT_EQ(logText(), "");
}

const std::vector<std::string> ObjectColumns = {
    "id_ets_device",   "id_ets_commobject",    "OBJECT_NUMBER", "OBJECT_NAME",
    "OBJECT_FUNCTION", "OBJECT_PRIORITY",      "object_read",   "object_write",
    "length_in_bit",   "object_subgroups_text"};

// Each case is one object of its own, with an empty Connectors so that it makes a row.
struct SourceCase {
    support::Attributes instance;   // on the ComObjectInstanceRef
    support::Attributes reference;  // on the ComObjectRef
    support::Attributes object;     // on the ComObject
    std::string expected;           // object_read|object_write|length_in_bit|OBJECT_PRIORITY
};

TEST_F(UnitDMArchiveTest, FlagsSizesAndPrioritiesComeFromTheirFirstSource) {
    // The first of instance, reference and object that has a flag decides it, and only the exact
    // word Disabled gives 0; with no flag anywhere the result is 1. A size is taken from the
    // reference, or from the object when the reference's text does not translate, as with Unknown
    // and 14 BYTES giving 112. The priority comes from the object alone: High on the reference
    // still gives 0.
    const SourceCase cases[] = {
        {{{"ReadFlag", "Disabled"}},
         {{"ReadFlag", "Enabled"}},
         {{"ReadFlag", "Enabled"}},
         "0|1||0"},
        {{}, {{"ReadFlag", "Disabled"}}, {{"ReadFlag", "Enabled"}}, "0|1||0"},
        {{}, {}, {{"ReadFlag", "Disabled"}, {"WriteFlag", "Disabled"}}, "0|0||0"},
        {{}, {}, {}, "1|1||0"},
        {{{"ReadFlag", "disabled"}, {"WriteFlag", "DISABLED"}}, {}, {}, "1|1||0"},
        {{{"ReadFlag", "Enabled"}, {"WriteFlag", "Enabled"}},
         {{"ReadFlag", "Disabled"}, {"WriteFlag", "Disabled"}},
         {{"ReadFlag", "Disabled"}, {"WriteFlag", "Disabled"}},
         "1|1||0"},
        {{{"WriteFlag", "Disabled"}}, {{"WriteFlag", "Enabled"}}, {}, "1|0||0"},
        {{}, {{"WriteFlag", "Disabled"}}, {{"WriteFlag", "Enabled"}}, "1|0||0"},
        {{}, {{"ObjectSize", "1 Bit"}}, {{"ObjectSize", "2 Bytes"}}, "1|1|1|0"},
        {{}, {}, {{"ObjectSize", "2 bytes"}}, "1|1|16|0"},
        {{}, {{"ObjectSize", "Unknown"}}, {{"ObjectSize", "14 BYTES"}}, "1|1|112|0"},
        {{}, {}, {{"ObjectSize", "7 Bit"}}, "1|1|7|0"},  // from a DatapointType
        {{}, {}, {{"ObjectSize", "4 bit"}}, "1|1||0"},   // DatapointType without SizeInBit
        {{}, {}, {{"ObjectSize", "Odd"}}, "1|1||0"},
        {{}, {}, {{"Priority", "Low"}}, "1|1||0"},
        {{}, {}, {{"Priority", "HIGH"}}, "1|1||1"},
        {{}, {}, {{"Priority", "Alarm"}}, "1|1||2"},
        {{}, {}, {{"Priority", "Alert"}}, "1|1||2"},  // as ETS writes it
        {{}, {}, {{"Priority", "urgent"}}, "1|1||0"},
        {{}, {{"Priority", "High"}}, {{"Priority", ""}}, "1|1||0"},
    };
    ArchiveBuilder builder;
    builder.masterData = "<DatapointTypes>" +
                         element("DatapointType", {{"Name", "7 BIT"}, {"SizeInBit", "7"}}) +
                         element("DatapointType", {{"Name", "4 Bit"}}) + "</DatapointTypes>";
    std::string table;
    std::string references;
    std::string links;
    const int count = static_cast<int>(std::size(cases));
    for (int n = 0; n < count; ++n) {
        const std::string pair = objectPair(App1, n, cases[n].object, cases[n].reference);
        table += pair;
        references += instanceRef(App1, n, connectors({}), cases[n].instance);
    }
    builder.addApplication(App1, table);
    builder.topology = oneLine(device("1", "M-0001_H-1", references));
    read(builder);
    const Rows found = objectRows(
        {"OBJECT_NUMBER", "object_read", "object_write", "length_in_bit", "OBJECT_PRIORITY"});
    ASSERT_EQ(static_cast<int>(found.size()), count);
    // The newest row comes first: with 20 cases, case 0 is at found[19]. The size check above
    // keeps the index in range.
    for (int n = 0; n < count; ++n) {
        EXPECT_EQ(found[count - 1 - n], std::to_string(n) + "|" + cases[n].expected)
            << "case " << n;
    }
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, SizeTextsTranslateWithoutRegardToCase) {
    ArchiveBuilder().writeFolder(archive.path());
    ASSERT_TRUE(dm().ReadHWXml());
    // The whole text must match apart from case: an extra s, a lost space or a leading blank gives
    // an empty result. Bytes count eight bits, so 14 Bytes gives 112.
    const std::pair<const char*, const char*> sizes[] = {
        {"1 bit", "1"},      {"2 BIT", "2"},    {"4 Bit", "4"},
        {"1 byte", "8"},     {"2 Bytes", "16"}, {"3 bytes", "24"},
        {"4 bYtes", "32"},   {"6 bytes", "48"}, {"8 bytes", "64"},
        {"14 Bytes", "112"}, {"1 bits", ""},    {"1bit", ""},
        {" 1 bit", ""},      {"", ""}};
    for (const auto& [text, bits] : sizes) EXPECT_EQ(dm().GetLengthInBitByName(text), bits) << text;
    const std::pair<const char*, const char*> priorities[] = {
        {"low", "0"}, {"High", "1"}, {"aLaRm", "2"}, {"ALERT", "2"}, {"", "0"}, {"alarms", "0"}};
    for (const auto& [text, code] : priorities) EXPECT_EQ(dm().GetPriorityCode(text), code) << text;
    EXPECT_EQ(logText(), "");

    // Even a size that translated before now gives nothing and an entry in the log, so the master
    // data must be loaded before sizes are asked for.
    dm().MasterXml.reset();
    EXPECT_EQ(dm().GetLengthInBitByName("1 bit"), "");
    EXPECT_EQ(logCount("@@Procedure: \"GetLengthInBitByName\""), 1);
}

TEST_F(UnitDMArchiveTest, LinkedGroupsAreMarkedByTheObjectsHandledLast) {
    ArchiveBuilder builder;
    builder.groupAddresses =
        groupRange(1, groupRange(1, groupAddress("G-1", 1, "") + groupAddress("G-2", 2, "") +
                                        groupAddress("G-3", 3, "") + groupAddress("G-4", 4, "")));
    builder.addApplication(App1,
                           objectPair(App1, 1,
                                      {{"Name", "Switch"},
                                       {"FunctionText", "On/Off \xC3\xBC"},
                                       {"ReadFlag", "Disabled"},
                                       {"WriteFlag", "Disabled"},
                                       {"ObjectSize", "1 Bit"},
                                       {"Priority", "Low"}}) +
                               objectPair(App1, 2, {{"Name", "Status"}, {"ReadFlag", "Enabled"}}));
    // Objects are handled device by device in this order and get the numbers 1 to 4; the reference
    // without Connectors uses none.
    builder.topology =
        oneLine(device("1", "M-0001_H-1",
                       instanceRef(App1, 1, connectors({"G-1", "G-2", "G-9", "G-1"})) +
                           instanceRef(App1, 2, "") +  // no Connectors: no row, no number
                           instanceRef(App1, 2, connectors({}))) +
                device("2", "M-0001_H-1",
                       instanceRef(App1, 2, connectors({"G-2", "g-3"})) +
                           instanceRef(App1, 1, connectors({"G-3"}))));
    read(builder);
    // The address list follows the links: G-9 does not exist and is dropped, while G-1 is linked
    // twice and appears twice. A reference with an empty Connectors keeps its row, with no
    // addresses.
    EXPECT_EQ(
        objectRows(ObjectColumns),
        (Rows{"2|4|1|Switch|On/Off \xC3\xBC|0|0|0|1|0/0/3", "2|3|2|Status||0|1|1||0/0/2",
              "1|2|2|Status||0|1|1||", "1|1|1|Switch|On/Off \xC3\xBC|0|0|0|1|0/0/1 0/0/2 0/0/1"}));
    // G-2: linked from a disabled and then an enabled object, length of the one handled last.
    // G-3: "g-3" matches nothing (case counts), then a disabled object.
    EXPECT_EQ(groupRows({"IDXML", "LENGTH_IN_BIT", "OBJECT_READ", "OBJECT_WRITE", "export"}),
              (Rows{"G-4||||F", "G-3|1|0|0|T", "G-2||1|1|T", "G-1|1|0|0|T"}));
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, LongNamesAndAddressListsAreCut) {
    ArchiveBuilder builder;
    std::string addresses;
    std::vector<std::string> ids;
    for (int i = 1; i <= 100; ++i) {
        addresses += groupAddress("G-" + std::to_string(i), i, "");
        ids.push_back("G-" + std::to_string(i));
    }
    builder.groupAddresses = groupRange(1, groupRange(1, addresses));
    // Sixty characters of two bytes are 120 bytes in UTF-8 but 360 once each has become a
    // reference of six, so this name is too long only after conversion.
    std::string longName;
    for (int i = 0; i < 60; ++i) longName += "\xC3\xBC";
    builder.addApplication(
        App1, objectPair(App1, 1, {{"Name", longName}, {"FunctionText", std::string(300, 'f')}}));
    builder.topology = oneLine(device("1", "M-0001_H-1", instanceRef(App1, 1, connectors(ids))));
    read(builder);
    const Rows found = objectRows({"OBJECT_NAME", "OBJECT_FUNCTION", "object_subgroups_text"});
    ASSERT_EQ(found.size(), 1u);
    // The name is cut at 255 characters even inside a reference: 42 * 6 = 252, which leaves room
    // for &#2. The function text is cut at 255 as well, the address list at 500.
    std::string references;
    for (int i = 0; i < 42; ++i) references += "&#252;";
    std::string list;
    for (int i = 1; i <= 100; ++i) list += (i > 1 ? " 0/0/" : "0/0/") + std::to_string(i);
    EXPECT_EQ(found[0], references + "&#2|" + std::string(255, 'f') + "|" + list.substr(0, 500));
}

TEST_F(UnitDMArchiveTest, AnApplicationFileIsLoadedOncePerExport) {
    ArchiveBuilder builder;
    builder.addApplication(App1, objectPair(App1, 1, {{"Name", "A"}}));
    builder.topology = oneLine(device("1", "M-0001_H-1", instanceRef(App1, 1, connectors({}))));
    read(builder);
    ASSERT_EQ(dm().ManufacturerFiles->size(), 1u);
    // Later references are served from the cache, even with the file gone.
    std::filesystem::remove(archive.file("M-0001/" + App1 + ".xml"));
    std::vector<platform::TXmlNode> references;
    dm().ProjectXml->Root().FindNodes("ComObjectInstanceRef", references);
    // The last number in use, as read() gave 1 to the first object; the call raises it to 2 and
    // numbers its row with that.
    std::int32_t objectNumber = 1;
    EXPECT_TRUE(dm().InsertInfoComObject(references[0], App1 + "_O-1_R-1", App1, App1 + "_O-1", 2,
                                         objectNumber));
    EXPECT_EQ(objectNumber, 2);
    EXPECT_EQ(objectRows({"id_ets_device", "id_ets_commobject", "OBJECT_NAME"}),
              (Rows{"2|2|A", "1|1|A"}));
    EXPECT_EQ(logText(), "");
}

TEST_F(UnitDMArchiveTest, AMissingApplicationFileIsLoggedForEveryReference) {
    ArchiveBuilder builder;
    builder.addApplication(App1, objectPair(App1, 1, {{"Name", "A"}}));
    // The middle reference has no Connectors, so it is passed over without an entry, and the log
    // holds two entries for three references to the absent file.
    builder.topology =
        oneLine(device("1", "M-0002_H-1",
                       instanceRef(App2, 1, connectors({})) + instanceRef(App2, 2, "") +
                           instanceRef(App2, 3, connectors({}))) +
                device("2", "M-0001_H-1", instanceRef(App1, 1, connectors({}))));
    read(builder);
    const std::string message = "Not found Manufacturer file \"" + App2 + ".xml\" in folder \"" +
                                archive.path() + "M-0002/\" !";
    EXPECT_EQ(logCount(message), 2);
    EXPECT_EQ(logCount("@@Procedure: \"InsertInfoComObject\""), 2);
    // A reference that fails uses up no number, so the only row is number 1, and the cache holds
    // just the file that loaded.
    EXPECT_EQ(objectRows({"id_ets_device", "id_ets_commobject"}), (Rows{"2|1"}));
    EXPECT_EQ(dm().ManufacturerFiles->size(), 1u);
}

TEST_F(UnitDMArchiveTest, AnApplicationIdentifierCannotLeadOutOfTheUnpackedFolder) {
    // Joined as folder + manufacturer + "/" + application + ".xml", this RefId would name
    // <archive>/outside_A-1.xml, beside the unpacked folder.
    dm().ProjectsFolder = archive.file("unpacked/");
    // Split at the underscore this gives the manufacturer ../outside, so the joined path is
    // unpacked/../outside/../outside_A-1.xml.
    const std::string escaping = "../outside_A-1";
    ArchiveBuilder builder;
    builder.topology = oneLine(device(
        "1", "", instanceRef(escaping, 1, connectors({})) + instanceRef(App1, 1, connectors({}))));
    builder.addApplication(App1, objectPair(App1, 1, {{"Name", "Inside"}}));
    builder.writeFolder(archive.file("unpacked/"));
    ArchiveBuilder outside;
    outside.addApplication(escaping, objectPair(escaping, 1, {{"Name", "Outside"}}));
    // The folder outside has to exist for a path that passes through it to resolve, or the file
    // could stay out of reach for that reason alone.
    support::writeFile(archive.file("outside/readme.txt"), "");
    support::writeFile(archive.file("outside_A-1.xml"),
                       outside.files()["../outside/" + escaping + ".xml"]);
    readUnpacked("P-0001");
    EXPECT_EQ(logCount("Not found Manufacturer file \"" + escaping + ".xml\""), 1);
    EXPECT_EQ(objectRows({"OBJECT_NAME"}), Rows{"Inside"});
}

TEST_F(UnitDMArchiveTest, AMissingComObjectIsLoggedAndPassedOver) {
    ArchiveBuilder builder;
    // O-7 has a reference but no object behind it, and O-8 has neither, which gives two different
    // ways to fail.
    builder.addApplication(App1, objectPair(App1, 1, {{"Name", "A"}}) + "<ComObjectRefs>" +
                                     element("ComObjectRef", {{"Id", App1 + "_O-7_R-1"}}) +
                                     "</ComObjectRefs>");
    builder.topology =
        oneLine(device("1", "M-0001_H-1",
                       instanceRef(App1, 7, connectors({})) + instanceRef(App1, 8, connectors({})) +
                           instanceRef(App1, 1, connectors({}))));
    read(builder);
    EXPECT_EQ(logCount("Not found ComObj " + App1 + "_O-7 in manufacturer " + archive.path() +
                       "M-0001/" + App1 + ".xml"),
              1);
    // The reference whose ComObjectRef is missing is logged too, in its own words.
    EXPECT_EQ(logCount("@@Procedure: \"InsertInfoComObject\""), 2);
    EXPECT_EQ(objectRows({"id_ets_commobject", "OBJECT_NAME"}), (Rows{"1|A"}));
}

TEST_F(UnitDMArchiveTest, AnApplicationFileThatDoesNotParseIsTriedForEveryReference) {
    ArchiveBuilder builder;
    builder.setFile("M-0001/" + App1 + ".xml", "<KNX><Static></KNX>");
    builder.setFile("M-0002/" + App2 + ".xml", "<!-- no element -->");
    builder.topology = oneLine(
        device("1", "M-0001_H-1",
               instanceRef(App1, 1, connectors({})) + instanceRef(App1, 2, connectors({})) +
                   instanceRef(App2, 1, connectors({})) + instanceRef(App2, 1, connectors({}))));
    read(builder);
    EXPECT_EQ(logCount("@@Procedure: \"InsertInfoComObject\""), 4);
    EXPECT_EQ(logCount("has no root element"), 2);
    // A file that failed is not remembered, so each reference tries it again and logs again: 2 + 2
    // entries.
    EXPECT_TRUE(dm().ManufacturerFiles->empty());
    EXPECT_EQ(dm().CommObjectsDS->RecordCount(), 0);
}

// Children walked by index must cost one step each: a main range holding 20,000 children and a
// reference linked to 20,000 groups read in moments, and the flat range gives the rows of the
// nested one.
TEST_F(UnitDMArchiveTest, AFlatRangeGivesTheRowsOfTheNestedOne) {
    constexpr int Count = 20000;
    std::string nested;
    std::string flat;
    std::vector<std::string> links;
    for (int i = 1; i <= Count; ++i) {
        const std::string address =
            groupAddress("GA-" + std::to_string(i), i, "G" + std::to_string(i));
        nested += address;
        flat += groupRange(1, address);  // every middle range starts at 1, as the nested one
        links.push_back("GA-" + std::to_string(Count + 1 - i));
    }
    ArchiveBuilder builder;
    builder.addApplication(App1, objectPair(App1, 1, {{"Name", "A"}}));
    builder.topology = oneLine(device("1", "M-0001_H-1", instanceRef(App1, 1, connectors(links))));
    std::vector<Rows> results;
    std::vector<Rows> objects;
    for (const std::string& middles : {groupRange(1, nested), flat}) {
        // Both forms sit in one main range starting at 1, so the middle group is (1 - 1) / 256 = 0
        // throughout and address 20000 becomes 0/0/20000; no upper limit is applied to the
        // subgroup.
        builder.groupAddresses = "<GroupRanges>" + groupRange(1, middles) + "</GroupRanges>";
        read(builder);
        results.push_back(groupRows(GroupColumns));
        objects.push_back(objectRows({"object_subgroups_text"}));
    }
    ASSERT_EQ(results[0].size(), static_cast<std::size_t>(Count));
    EXPECT_EQ(results[0].front(), "20000|0|0|20000||1|1|P-0001|G20000|0/0/20000|GA-20000|T");
    EXPECT_EQ(results[0].back(), "1|0|0|1||1|1|P-0001|G1|0/0/1|GA-1|T");
    EXPECT_EQ(results[1], results[0]);
    // The links in their order, cut at 500 characters.
    ASSERT_EQ(objects[0].size(), 1u);
    EXPECT_EQ(objects[0][0].substr(0, 24), "0/0/20000 0/0/19999 0/0/");
    EXPECT_EQ(objects[0][0].size(), 500u);
    EXPECT_EQ(objects[1], objects[0]);
    EXPECT_EQ(logText(), "");
}

// The whole archive as an export reads it: zipped, unpacked, then every reader in turn.
class UnitDMArchiveWholeTest : public UnitDMArchiveTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(UnitDMArchiveWholeTest, GivesTheRowsOfEveryDeviceGroupAndObjectInOrder) {
    ArchiveBuilder builder("P-04D2", "House");
    builder.masterData =
        "<Manufacturers>" + element("Manufacturer", {{"Id", "M-0001"}, {"Name", "Siemens"}}) +
        element("Manufacturer", {{"Id", "M-0002"}, {"Name", "ABB"}}) + "</Manufacturers>";
    const std::string ranges =
        groupRange(1, groupRange(1, groupAddress("P-04D2-0_GA-1", 1, "Light hall") +
                                        groupAddress("P-04D2-0_GA-2", 2, "Light k\xC3\xBC\x63he")) +
                          groupRange(256, groupAddress("P-04D2-0_GA-3", 257, "Blind"))) +
        groupRange(2048, groupRange(2048, groupAddress("P-04D2-0_GA-4", 2049, "Spare")));
    // True puts the ranges inside GroupRanges, false directly below their parent; the expected
    // rows are the same.
    builder.groupAddresses = GetParam() ? "<GroupRanges>" + ranges + "</GroupRanges>" : ranges;
    builder.addApplication(App1, objectPair(App1, 0,
                                            {{"Name", "Switch"},
                                             {"FunctionText", "On/Off"},
                                             {"Priority", "Low"},
                                             {"ReadFlag", "Disabled"},
                                             {"ObjectSize", "1 Bit"}}) +
                                     objectPair(App1, 1,
                                                {{"Name", "Status"},
                                                 {"FunctionText", "Feedback"},
                                                 {"Priority", "Alert"},
                                                 {"ObjectSize", "1 Bit"}}));
    builder.addApplication(App2, objectPair(App2, 5,
                                            {{"Name", "Position"},
                                             {"FunctionText", "0..100 %"},
                                             {"Priority", "High"},
                                             {"WriteFlag", "Disabled"},
                                             {"ObjectSize", "1 Byte"}}));
    builder.topology =
        element("Area", {{"Address", "1"}},
                element("Line", {{"Address", "1"}},
                        device("1", "M-0001_H-0001",
                               instanceRef(App1, 0, connectors({"P-04D2-0_GA-1"})) +
                                   instanceRef(App1, 1, connectors({"P-04D2-0_GA-1"}))) +
                            device("2", "M-0002_H-0002", "", "Blind \xCE\x91")) +
                    element("Line", {{"Address", "2"}},
                            device("7", "M-0002_H-0002",
                                   instanceRef(App2, 5, connectors({"P-04D2-0_GA-3"})) +
                                       instanceRef(App2, 5, "")))) +
        element("Area", {{"Address", "2"}},
                element("Line", {{"Address", "0"}},
                        device("3", "M-0001_H-0001",
                               instanceRef(App1, 0, connectors({"P-04D2-0_GA-2", "P-04D2-0_GA-1"})),
                               "Switch 3")));
    builder.writeKnxproj(archive.file("House.knxproj"));
    dm().ProjectsFolder = archive.file("House/");
    // extractZip reports how many files it unpacked, so the count shows that none was lost on the
    // way through the zip.
    ASSERT_EQ(platform::extractZip(archive.file("House.knxproj"), dm().ProjectsFolder),
              static_cast<int>(builder.files().size()));
    readUnpacked("P-04D2");

    // Devices are numbered across lines and areas, 1 to 4 in the order of the topology. The Greek
    // letter U+0391 becomes &#913;, its decimal code.
    EXPECT_EQ(rows(devices.get(), {"id_ets_device", "area_Address", "Line_Address",
                                   "Device_Address", "ets_name", "manufacturer"}),
              (Rows{"4|2|0|3|Switch 3|Siemens", "3|1|2|7||ABB", "2|1|1|2|Blind &#913;|ABB",
                    "1|1|1|1||Siemens"}));
    // GA-1 is linked by objects 1, 2 and 4. Object 4 comes last and has read 0, yet the group's
    // read flag is 1, because a flag once set by a linked object stays set.
    EXPECT_EQ(
        groupRows({"id_ets_eibgroup", "3LevAddress", "ets_name", "length_in_bit", "object_read",
                   "object_write", "PROJECT_ID", "export"}),
        (Rows{"4|1/0/1|Spare||||P-04D2|F", "3|0/1/1|Blind|8|1|0|P-04D2|T",
              "2|0/0/2|Light k&#252;che|1|0|1|P-04D2|T", "1|0/0/1|Light hall|1|1|1|P-04D2|T"}));
    // Object numbers run on from device to device. The second reference to object 5 has no
    // Connectors and so gives no row.
    EXPECT_EQ(
        objectRows(ObjectColumns),
        (Rows{"4|4|0|Switch|On/Off|0|0|1|1|0/0/2 0/0/1", "3|3|5|Position|0..100 %|1|1|0|8|0/1/1",
              "1|2|1|Status|Feedback|2|1|1|1|0/0/1", "1|1|0|Switch|On/Off|0|0|1|1|0/0/1"}));
    EXPECT_EQ(dm().ManufacturerFiles->size(), 2u);
    EXPECT_EQ(logText(), "");
}

// Test name suffixes must be unique and made of letters, digits or underscores, so the two layouts
// get plain words.
INSTANTIATE_TEST_SUITE_P(Layouts, UnitDMArchiveWholeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "GroupRanges" : "RangesDirectly");
                         });

}  // namespace
