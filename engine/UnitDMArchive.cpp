/*
 * Loads the XML documents of an unpacked archive and turns them into in-memory tables of group
 * addresses and devices. ReadHWXml fills MasterXml and ReadProjectXml fills ProjectXml;
 * GetEIBGroupsXML and GetDevicesXML then read from these, so the project document has to be loaded
 * before either runs. GetDevicesXML also hands each communication-object reference to
 * InsertInfoComObject while it walks the devices. Exceptions in loading and table building are
 * caught by guarded, logged and turned into a failure value.
 */
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Guard.h"
#include "engine/UnitApplicationFile.h"
#include "engine/UnitArchiveFiles.h"
#include "engine/UnitDM.h"
#include "engine/UnitUtilities.h"
#include "platform/ClientDataSet.h"
#include "platform/FileSystem.h"
#include "platform/NativeXml.h"

namespace {

using platform::TClientDataSet;
using platform::TFieldKind;
using platform::TXmlNode;

constexpr int TextWidth = 255;

// What a device row takes from its DeviceInstance, read in one pass.
constexpr std::string_view DeviceAttributes[] = {"Address",
                                                 "Description",
                                                 "ApplicationProgramLoaded",
                                                 "IndividualAddressLoaded",
                                                 "ParametersLoaded",
                                                 "CommunicationPartLoaded",
                                                 "ProductRefId"};

enum class ArchiveDocument { Loaded, Missing, Empty, Failed };

// Both documents are loaded under the same procedure name in the log; a missing or empty one is
// not logged here.
ArchiveDocument loadArchiveDocument(TDM& dm, std::unique_ptr<platform::TNativeXml>& field,
                                    const std::vector<std::string>& pieces) {
    // An exception becomes Failed, which has been logged by then. Keeping it apart from Missing
    // and Empty lets ReadProjectXml log those two without logging a failure twice.
    return guarded(dm, "UnitDM", "ReadHWXml", ArchiveDocument::Failed, [&] {
        const std::optional<std::string> path = FindArchiveFile(dm.ProjectsFolder, pieces);
        // Returns before field is touched, so a missing file leaves the document held so far in
        // place. Callers must go by the result, not by whether field is set.
        if (!path) return ArchiveDocument::Missing;
        field = std::make_unique<platform::TNativeXml>();
        field->LoadFromFile(*path);
        return field->Root() ? ArchiveDocument::Loaded : ArchiveDocument::Empty;
    });
}

std::string whyNoProjectData(ArchiveDocument loaded, const platform::NativePath& projectsFolder,
                             const std::string& projectId) {
    // Tested first, because a folder that is gone also makes the document Missing, and the message
    // would then blame the archive's content.
    if (!platform::directoryExists(projectsFolder)) {
        return "the archive's unpacked files are gone (an export releases them); open the "
               "archive again";
    }
    const std::string document = "\"" + projectId + "/0.xml\"";
    return loaded == ArchiveDocument::Missing
               ? "the archive holds no project data " + document
               : "the project data " + document + " holds no element";
}

std::unique_ptr<TClientDataSet> makeTable(
    const std::vector<std::pair<std::string, TFieldKind>>& columns) {
    auto table = std::make_unique<TClientDataSet>();
    for (const auto& [name, kind] : columns) {
        // Text columns all get the same width; a Boolean column takes no width and gets 0.
        table->AddFieldDef(name, kind, kind == TFieldKind::Boolean ? 0 : TextWidth);
    }
    table->CreateDataSet();
    return table;
}

// A document that was never loaded is an error and throws, which the callers' guarded turns into a
// null table. A project Id that is not in the document gives an empty node, and the callers then
// return a table without rows.
TXmlNode findProject(const platform::TNativeXml* projectXml, const TZQ_ListItem& project) {
    if (!projectXml) throw std::runtime_error("No project data document is loaded");
    return projectXml->Root().NodeByAttributeValue("Project", "Id", project.ProjectIDText);
}

std::vector<TXmlNode> descendants(const TXmlNode& node, const std::string& name) {
    std::vector<TXmlNode> list;
    node.FindNodes(name, list);
    return list;
}

// The first count pieces of a RefId joined by "_"; pieces it lacks count as empty.
std::string joinedPieces(const TArrayOfString& pieces, std::size_t count) {
    std::string joined;
    for (std::size_t index = 0; index < count; ++index) {
        // The separator is added even when the piece is lacking, so the result has count - 1
        // separators of its own. "M-1_A-2_O-3_R-4" with count 2 gives "M-1_A-2"; "M-1" with count
        // 3 gives "M-1__".
        if (index > 0) joined += '_';
        if (index < pieces.size()) joined += pieces[index];
    }
    return joined;
}

}  // namespace

bool TDM::ReadHWXml() {
    // False covers a missing, an empty and a failed document alike; of these only the failure has
    // left a log entry.
    return loadArchiveDocument(*this, MasterXml, {"knx_master.xml"}) == ArchiveDocument::Loaded;
}

bool TDM::ReadProjectXml(const std::string& projectId) {
    const ArchiveDocument loaded = loadArchiveDocument(*this, ProjectXml, {projectId, "0.xml"});
    if (loaded == ArchiveDocument::Loaded) return true;
    // A failed load is logged already. The export stops here with the incomplete-export box,
    // which sends the user to the log.
    if (loaded != ArchiveDocument::Failed) {
        LogErrorMessage("The export file was not written: " +
                            whyNoProjectData(loaded, ProjectsFolder, projectId),
                        "UnitDM", "ReadProjectXml");
    }
    return false;
}

void TDM::DeleteFolder(const std::string& folder) {
    silently([&] {
        // Without a private folder, or for a path that does not begin with it, just the given
        // folder goes to the trash. Otherwise the whole private folder goes, not only the part
        // that was asked for.
        if (PrivateFolder.empty() || !folder.starts_with(PrivateFolder)) {
            platform::moveToTrash(folder);
            return;
        }
        // The unpacked archive goes with the folder made for it, so nothing of ours stays in
        // TEMP; being a copy, it is deleted where the trash cannot take it.
        if (!platform::moveToTrash(PrivateFolder)) platform::removeFolder(PrivateFolder);
        // Marks the folder as gone, so a later call takes the plain branch above.
        PrivateFolder.clear();
    });
}

// A main group spans 2048 flat addresses, so RangeStart divided by 2048 gives its number: 2048
// gives 1 and 6144 gives 3. Group 0 starts at 1, as flat address 0 is no group address. A start
// below 1 is handed back unchanged.
std::int32_t TDM::GetMainGroupNumber(const TXmlNode& mainRange) {
    const std::int32_t start = mainRange.ReadAttributeInteger("RangeStart");
    if (start == 1) return 0;
    if (start < 1) return start;
    return static_cast<std::int32_t>(std::nearbyint(start / 2048.0));
}

// A middle group spans 256 flat addresses, so its number is its distance from the start of the
// main range divided by 256. Both starts must come from the same document numbering. The
// subtraction is done in double, which holds any 32-bit difference exactly.
std::int32_t TDM::GetMiddleGroupNumber(const TXmlNode& mainRange, const TXmlNode& middleRange) {
    // Main group 0 starts at 1, so its middle ranges lie 255, 511 ... above it: the rounding
    // puts them right.
    const double difference = static_cast<double>(middleRange.ReadAttributeInteger("RangeStart")) -
                              mainRange.ReadAttributeInteger("RangeStart");
    // Main range 2048 with middle range 2560 gives 512 / 256 = 2. In main group 0, middle range
    // 256 gives (256 - 1) / 256 = 0.996, which rounds to 1, where cutting off would give 0.
    return static_cast<std::int32_t>(std::nearbyint(difference / 256.0));
}

// The sub number is the flat address less the start of its middle range: address 2309 in the range
// from 2304 gives 5. In range 0/0 address 5 gives 5 - 1 = 4, and the correction brings it back to
// 5. name and id are filled on the way, so the element's attributes are read just once.
std::int32_t TDM::GetSubGroupNumber(std::int32_t mainNumber, const TXmlNode& middleRange,
                                    const TXmlNode& groupAddress, std::string& name,
                                    std::string& id) {
    // values follows this order, so the indexes below depend on it.
    constexpr std::string_view names[] = {"Name", "Id", "Address"};
    std::string values[std::size(names)];
    groupAddress.ReadAttributeStrings(names, values);
    name = std::move(values[0]);
    id = std::move(values[1]);
    const std::int32_t middleStart = middleRange.ReadAttributeInteger("RangeStart");
    // Taken in 64 bits, so that neither the difference nor the correction can overflow.
    std::int64_t sub = static_cast<std::int64_t>(TXmlNode::WholeNumber(values[2])) - middleStart;
    // The range 0/0 starts at flat address 1, whose sub number is 1.
    if (mainNumber == 0 && middleStart == 1) ++sub;
    // Wraps like the 32-bit arithmetic of the documents' numbers; no address comes near it.
    return static_cast<std::int32_t>(sub);
}

// Gives one row for each group address found below the ranges. Null means a logged failure; a
// project without group addresses gives a table without rows, so callers can tell the two apart.
std::unique_ptr<TClientDataSet> TDM::GetEIBGroupsXML(const TZQ_ListItem& project) {
    return guarded(*this, "UnitDM", "GetDevices", std::unique_ptr<TClientDataSet>(), [&] {
        auto groups = makeTable({{"id_ets_eibgroup", TFieldKind::String},
                                 {"MAINGROUP_ADDRESS", TFieldKind::String},
                                 {"MIDDLEGROUP_ADDRESS", TFieldKind::String},
                                 {"SUBGROUP_ADDRESS", TFieldKind::String},
                                 {"LENGTH_IN_BIT", TFieldKind::String},
                                 {"OBJECT_READ", TFieldKind::String},
                                 {"OBJECT_WRITE", TFieldKind::String},
                                 {"PROJECT_ID", TFieldKind::String},
                                 {"Ets_name", TFieldKind::WideString},
                                 {"3LevAddress", TFieldKind::String},
                                 {"IDXML", TFieldKind::String},
                                 {"export", TFieldKind::Boolean}});
        const TXmlNode projectNode = findProject(ProjectXml.get(), project);
        if (!projectNode) return groups;
        const TXmlNode groupAddresses = projectNode.FindNode("GroupAddresses");
        if (!groupAddresses) return groups;
        TXmlNode container = groupAddresses.FindNode("GroupRanges");
        // Without a GroupRanges element the ranges are looked for directly under GroupAddresses.
        if (!container) container = groupAddresses;

        // Runs on over all ranges, so id_ets_eibgroup is unique within the table: 1, 2, 3 and so
        // on. The document's own Id is kept apart in IDXML.
        int counter = 0;
        for (int m = 0; m < container.NodeCount(); ++m) {
            const TXmlNode mainRange = container.Nodes(m);
            const std::int32_t mainNumber = GetMainGroupNumber(mainRange);
            // The two levels are told by position, not by element name: children of the container
            // count as main ranges and their children as middle ranges.
            for (int s = 0; s < mainRange.NodeCount(); ++s) {
                const TXmlNode middleRange = mainRange.Nodes(s);
                const std::int32_t middleNumber = GetMiddleGroupNumber(mainRange, middleRange);
                for (const TXmlNode& groupAddress : descendants(middleRange, "GroupAddress")) {
                    std::string name;
                    std::string id;
                    // Must run before the row is filled, as it also supplies the name and id used
                    // below.
                    const std::int32_t subNumber =
                        GetSubGroupNumber(mainNumber, middleRange, groupAddress, name, id);
                    groups->Insert();
                    ++counter;
                    const std::string main = std::to_string(mainNumber);
                    const std::string middle = std::to_string(middleNumber);
                    const std::string sub = std::to_string(subNumber);
                    groups->SetFieldAsString("id_ets_eibgroup", std::to_string(counter));
                    groups->SetFieldAsString("MAINGROUP_ADDRESS", main);
                    groups->SetFieldAsString("MIDDLEGROUP_ADDRESS", middle);
                    groups->SetFieldAsString("SUBGROUP_ADDRESS", sub);
                    groups->SetFieldAsString("LENGTH_IN_BIT", "");
                    groups->SetFieldAsString("OBJECT_READ", "");
                    groups->SetFieldAsString("OBJECT_WRITE", "");
                    groups->SetFieldAsString("PROJECT_ID", project.ProjectIDText);
                    groups->SetFieldAsString("Ets_name", UTF8ToHtmlEntities(name));
                    // Main 1, middle 2 and sub 5 give "1/2/5".
                    groups->SetFieldAsString("3LevAddress", main + "/" + middle + "/" + sub);
                    groups->SetFieldAsString("IDXML", id);
                    groups->SetFieldAsBoolean("export", false);
                    groups->Post();
                }
            }
        }
        return groups;
    });
}

// Gives one row for each device and, as a side effect, passes on the devices' communication-object
// references. Null means a logged failure; a project without a Topology gives a table without
// rows.
std::unique_ptr<TClientDataSet> TDM::GetDevicesXML(const TZQ_ListItem& project) {
    return guarded(*this, "UnitDM", "GetDevices", std::unique_ptr<TClientDataSet>(), [&] {
        auto devices = makeTable({{"LINE_ADDRESS", TFieldKind::String},
                                  {"AREA_ADDRESS", TFieldKind::String},
                                  {"DEVICE_ADDRESS", TFieldKind::String},
                                  {"id_ets_device", TFieldKind::String},
                                  {"ets_name", TFieldKind::WideString},
                                  {"load_software", TFieldKind::String},
                                  {"load_phaddr", TFieldKind::String},
                                  {"load_parameters", TFieldKind::String},
                                  {"load_eibgroups", TFieldKind::String},
                                  {"MANUFACTURER", TFieldKind::String}});
        // Both counters run over the whole project and do not restart with a line or device.
        // deviceNumber is the row's id_ets_device and also goes along with each reference, which
        // ties the object to its device; objectNumber is passed by reference so that its value
        // carries over.
        std::int32_t deviceNumber = 0;
        std::int32_t objectNumber = 0;
        const TXmlNode projectNode = findProject(ProjectXml.get(), project);
        if (!projectNode) return devices;
        const TXmlNode topology = projectNode.FindNode("Topology");
        if (!topology) return devices;
        // Without master data (an archive lacking knx_master.xml) no manufacturer is known.
        const TXmlNode masterRoot = MasterXml ? MasterXml->Root() : TXmlNode();

        // The searches are nested because a device row needs the addresses of the area and line
        // around it, which the DeviceInstance itself is not asked for.
        for (const TXmlNode& area : descendants(topology, "Area")) {
            for (const TXmlNode& line : descendants(area, "Line")) {
                for (const TXmlNode& device : descendants(line, "DeviceInstance")) {
                    devices->Insert();
                    ++deviceNumber;
                    devices->SetFieldAsString("AREA_ADDRESS", area.ReadAttributeString("Address"));
                    devices->SetFieldAsString("LINE_ADDRESS", line.ReadAttributeString("Address"));
                    // Runs parallel to DeviceAttributes, so reordering that list shifts the
                    // indexes used below; index 6 is ProductRefId.
                    std::string values[std::size(DeviceAttributes)];
                    device.ReadAttributeStrings(DeviceAttributes, values);
                    devices->SetFieldAsString("DEVICE_ADDRESS", values[0]);
                    devices->SetFieldAsString("id_ets_device", std::to_string(deviceNumber));
                    devices->SetFieldAsString("ets_name", UTF8ToHtmlEntities(values[1]));
                    devices->SetFieldAsString("load_software", values[2]);
                    devices->SetFieldAsString("load_phaddr", values[3]);
                    devices->SetFieldAsString("load_parameters", values[4]);
                    devices->SetFieldAsString("load_eibgroups", values[5]);
                    TArrayOfString pieces;
                    SplitString(values[6], '_', pieces);
                    std::string manufacturer;
                    // The part of ProductRefId before the first "_" is the manufacturer's Id:
                    // "M-1_H-2" looks for "M-1". SplitString has to give at least one piece even
                    // for an empty text. With no Id or no matching entry the name stays empty.
                    if (!pieces[0].empty()) {
                        const TXmlNode entry =
                            masterRoot.NodeByAttributeValue("Manufacturer", "Id", pieces[0]);
                        if (entry) manufacturer = entry.ReadAttributeString("Name");
                    }
                    devices->SetFieldAsString("MANUFACTURER", manufacturer);
                    // Stored before the references are looked at, so a device without any keeps
                    // its row when the loop moves on.
                    devices->Post();

                    const TXmlNode references = device.FindNode("ComObjectInstanceRefs");
                    if (!references) continue;
                    for (const TXmlNode& reference :
                         descendants(references, "ComObjectInstanceRef")) {
                        const std::string refId = reference.ReadAttributeString("RefId");
                        // The vector is shared with the ProductRefId above and with earlier
                        // references, so their pieces are removed first.
                        pieces.clear();
                        SplitString(refId, '_', pieces);
                        // A RefId begins with the Ids it builds on: its first two pieces name the
                        // application, the first three the object. "M-1_A-2_O-3_R-4" gives
                        // "M-1_A-2" and "M-1_A-2_O-3".
                        const std::string applicationId = joinedPieces(pieces, 2);
                        const std::string objectId = joinedPieces(pieces, 3);
                        // The object table and the application cache are made when the first
                        // reference needs them and then kept, so later devices add to the same
                        // ones.
                        if (!CommObjectsDS) InitCommObjectClienteDataSet();
                        if (!ManufacturerFiles) {
                            ManufacturerFiles = std::make_unique<TManufacturerFiles>();
                        }
                        // The result is not looked at, so a reference that gives false does not
                        // stop those after it.
                        InsertInfoComObject(reference, refId, applicationId, objectId, deviceNumber,
                                            objectNumber);
                    }
                }
            }
        }
        return devices;
    });
}
