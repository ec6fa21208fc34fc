/*
 * Builds the communication object rows of an archive export in CommObjectsDS, one row for each
 * linked object, and copies size and access flags onto the group rows in EIBGroupsDS.
 * InsertInfoComObject does the main work: it finds the object's definition in a manufacturer file,
 * settles each value from the most specific source that has one, then writes the row and updates
 * the linked groups. ManufacturerFiles serves as a cache between calls, so an application file is
 * parsed once and then reused. CommObjectsDS, ManufacturerFiles and EIBGroupsDS have to exist
 * before an object with connectors can be stored, and MasterXml before a size name can be turned
 * into bits.
 */
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Guard.h"
#include "engine/UnitApplicationFile.h"
#include "engine/UnitArchiveFiles.h"
#include "engine/UnitDM.h"
#include "engine/UnitUtilities.h"
#include "platform/ClientDataSet.h"
#include "platform/NativeXml.h"

namespace {

using platform::TClientDataSet;
using platform::TFieldKind;
using platform::TXmlNode;

// Changes the letters A to Z and no other byte, so the result does not depend on the locale and
// multi-byte UTF-8 characters come through intact.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Keys must stay in lower case, because GetLengthInBitByName lowers the searched text and not the
// key. The values are bit counts kept as text: "14 bytes" gives 14 * 8 = "112".
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> SizeTable = {{
    {"1 bit", "1"},
    {"2 bit", "2"},
    {"4 bit", "4"},
    {"1 byte", "8"},
    {"2 bytes", "16"},
    {"3 bytes", "24"},
    {"4 bytes", "32"},
    {"6 bytes", "48"},
    {"8 bytes", "64"},
    {"14 bytes", "112"},
}};

// Every text except the exact "Disabled" counts as set, even an empty one. Callers therefore have
// to finish their search for a fallback value before they convert.
std::string flagText(const std::string& flag) {
    return flag == "Disabled" ? "0" : "1";
}

// A group keeps "1" once any linked object has the flag.
void mergeFlag(TClientDataSet& groups, const std::string& column, const std::string& flag) {
    // An unset column takes the first flag, "0" can still be raised, and "1" is final. Three
    // objects with "Disabled", "Enabled" and "Disabled" take the column from empty to "0", then
    // "1", where it stays. The group row must already be in edit mode.
    const std::string current = groups.FieldAsString(column);
    if (current == "0" || current.empty()) groups.SetFieldAsString(column, flagText(flag));
}

}  // namespace

bool TDM::InitCommObjectClienteDataSet() {
    // A second call keeps the existing set and its rows; a fresh one needs CommObjectsDS to be
    // reset first, as the export does before it reads an archive.
    if (CommObjectsDS) return true;
    return guarded(*this, "UnitDM", "InitCommObjectClienteDataSet", false, [&] {
        CommObjectsDS = std::make_unique<TClientDataSet>();
        // Apart from letter case, these names match columns of the database query for
        // communication objects. Both sources go through the same AppendCommunicationObjects, so a
        // renamed field has to change in both places.
        for (const char* name : {"id_ets_device", "id_ets_commobject", "OBJECT_NUMBER",
                                 "OBJECT_NAME", "OBJECT_FUNCTION", "OBJECT_PRIORITY", "object_read",
                                 "object_write", "length_in_bit"}) {
            CommObjectsDS->AddFieldDef(name, TFieldKind::String, 255);
        }
        CommObjectsDS->AddFieldDef("object_subgroups_text", TFieldKind::String, 500);
        CommObjectsDS->CreateDataSet();
        return true;
    });
}

std::string TDM::GetLengthInBitByName(const std::string& objectSize) {
    return guarded(*this, "UnitDM", "GetLengthInBitByName", std::string(), [&] {
        if (!MasterXml) throw std::runtime_error("No master data document is loaded");
        const TXmlNode root = MasterXml->Root();
        if (!root) throw std::runtime_error("The master data document has no root element");
        // The master data is searched first, with the name exactly as given. The fixed table is
        // tried next, ignoring case, so "1 Byte" gives "8". A name found in neither gives an empty
        // string.
        if (const TXmlNode type = root.NodeByAttributeValue("DatapointType", "Name", objectSize)) {
            return type.ReadAttributeString("SizeInBit");
        }
        const std::string lowered = lowerAscii(objectSize);
        for (const auto& [text, bits] : SizeTable) {
            if (lowered == text) return std::string(bits);
        }
        return std::string();
    });
}

// Maps the priority to its code regardless of case. Low, empty and unknown texts all end up as
// "0".
std::string TDM::GetPriorityCode(const std::string& priority) {
    const std::string lowered = lowerAscii(priority);
    if (lowered == "high") return "1";
    // ETS writes the highest priority as "Alert".
    if (lowered == "alarm" || lowered == "alert") return "2";
    return "0";
}

bool TDM::InsertInfoComObject(const TXmlNode& reference, const std::string& refId,
                              const std::string& applicationId, const std::string& objectId,
                              std::int32_t deviceNumber, std::int32_t& objectNumber) {
    return guarded(*this, "UnitDM", "InsertInfoComObject", false, [&] {
        const TXmlNode connectors = reference.FindNode("Connectors");
        // An object linked to no group gets no row and counts as success. This test comes before
        // the check of the data sets, so such an object needs neither of them.
        if (!connectors) return true;
        if (!CommObjectsDS || !ManufacturerFiles) {
            throw std::logic_error("The object rows and the manufacturer files are not made");
        }

        TArrayOfString pieces;
        SplitString(applicationId, '_', pieces);
        // The part before the first underscore names the manufacturer's folder, while the whole
        // identifier names the file inside it.
        const std::string& manufacturerId = pieces[0];
        // Only the log messages need the path.
        const auto applicationPath = [&] {
            return platform::pathText(ProjectsFolder + manufacturerId + "/" + applicationId +
                                      ".xml");
        };

        const TApplicationFile* application = nullptr;
        if (const auto cached = ManufacturerFiles->find(applicationId);
            cached != ManufacturerFiles->end()) {
            application = cached->second.get();
        } else {
            const std::optional<std::string> path =
                FindArchiveFile(ProjectsFolder, {manufacturerId, applicationId + ".xml"});
            if (!path) {
                LogErrorMessage("Not found Manufacturer file \"" + applicationId +
                                    ".xml\" in folder \"" +
                                    platform::pathText(ProjectsFolder + manufacturerId) + "/\" !",
                                "UnitDM", "InsertInfoComObject");
                // Nothing is cached on this path, so the next object of the same application
                // searches for the file and logs the message again.
                return false;
            }
            // The document goes once its objects are taken out: the export keeps no parsed
            // application document.
            auto digested = [&]() -> std::unique_ptr<TApplicationFile> {
                // The document is destroyed when the lambda returns, so TApplicationFile must not
                // keep nodes or views that point into it.
                platform::TNativeXml loaded;
                loaded.LoadFromFile(*path);
                const TXmlNode root = loaded.Root();
                return root ? std::make_unique<TApplicationFile>(root) : nullptr;
            }();
            if (!digested) {
                LogErrorMessage(
                    "The manufacturer file " + applicationPath() + " has no root element", "UnitDM",
                    "InsertInfoComObject");
                return false;
            }
            // Taking the raw pointer before the move is fine: the map receives ownership, but the
            // object itself stays at the same address.
            application = digested.get();
            ManufacturerFiles->emplace(applicationId, std::move(digested));
        }

        std::string readFlag;
        std::string writeFlag;
        {
            constexpr std::string_view flags[] = {"ReadFlag", "WriteFlag"};
            std::string values[2];
            // Values come back in the order of the names, so the two arrays must be kept in step.
            reference.ReadAttributeStrings(flags, values);
            readFlag = std::move(values[0]);
            writeFlag = std::move(values[1]);
        }
        std::string length;

        const TApplicationFile::ObjectRef* objectRef = application->FindObjectRef(refId);
        if (!objectRef) {
            LogErrorMessage(
                "Not found ComObjRef " + refId + " in manufacturer " + applicationPath(), "UnitDM",
                "InsertInfoComObject");
            return false;
        }
        // The object's own reference in the project wins, then the ComObjRef, then the ComObj
        // further down. A reference without ReadFlag, whose ComObjRef says "Disabled", stores "0"
        // whatever the ComObj says.
        if (!objectRef->ObjectSize.empty()) length = GetLengthInBitByName(objectRef->ObjectSize);
        if (readFlag.empty()) readFlag = objectRef->ReadFlag;
        if (writeFlag.empty()) writeFlag = objectRef->WriteFlag;

        const TApplicationFile::Object* object = application->FindObject(objectId);
        // Unlike a missing ComObjRef, a missing ComObj is logged and still reported as success. No
        // row is added and objectNumber stays as it was.
        if (!object) {
            LogErrorMessage(
                "Not found ComObj " + objectId + " in manufacturer " + applicationPath(), "UnitDM",
                "InsertInfoComObject");
            return true;
        }

        CommObjectsDS->Insert();
        // The caller's counter moves just for objects that get a row, and it is raised before use:
        // a counter of 0 gives this row the id "1".
        ++objectNumber;
        CommObjectsDS->SetFieldAsString("id_ets_device", std::to_string(deviceNumber));
        CommObjectsDS->SetFieldAsString("id_ets_commobject", std::to_string(objectNumber));
        CommObjectsDS->SetFieldAsString("OBJECT_NUMBER", object->Number);
        CommObjectsDS->SetFieldAsString("OBJECT_NAME", UTF8ToHtmlEntities(object->Name));
        CommObjectsDS->SetFieldAsString("OBJECT_FUNCTION", object->FunctionText);
        CommObjectsDS->SetFieldAsString("OBJECT_PRIORITY", GetPriorityCode(object->Priority));
        if (readFlag.empty()) readFlag = object->ReadFlag;
        CommObjectsDS->SetFieldAsString("object_read", flagText(readFlag));
        if (writeFlag.empty()) writeFlag = object->WriteFlag;
        CommObjectsDS->SetFieldAsString("object_write", flagText(writeFlag));
        if (length.empty()) length = GetLengthInBitByName(object->ObjectSize);
        CommObjectsDS->SetFieldAsString("length_in_bit", length);

        std::string addresses;
        for (int i = 0; i < connectors.NodeCount(); ++i) {
            const std::string groupId =
                connectors.Nodes(i).ReadAttributeString("GroupAddressRefId");
            if (!EIBGroupsDS) throw std::logic_error("The group rows are not made");
            // Locate also makes the found group the current row, which the edit below relies on. A
            // connector to an unknown group is passed over.
            if (!EIBGroupsDS->Locate("IDXML", groupId)) continue;
            addresses += EIBGroupsDS->FieldAsString("3LevAddress") + " ";
            EIBGroupsDS->Edit();
            EIBGroupsDS->SetFieldAsString("LENGTH_IN_BIT", length);
            mergeFlag(*EIBGroupsDS, "OBJECT_READ", readFlag);
            mergeFlag(*EIBGroupsDS, "OBJECT_WRITE", writeFlag);
            EIBGroupsDS->SetFieldAsBoolean("export", true);
            EIBGroupsDS->Post();
        }
        if (!addresses.empty()) {
            CommObjectsDS->SetFieldAsString("object_subgroups_text", TrimControl(addresses));
        }
        CommObjectsDS->Post();
        return true;
    });
}
