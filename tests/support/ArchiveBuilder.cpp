/*
 * Generates the XML members of an ETS project archive as strings and writes them to a folder or a
 * zip. The free functions build nested elements from the inside out, each result serving as the
 * raw children of the next. ArchiveBuilder collects application programs, replacements and the
 * public XML fields, and nothing is assembled until files() runs. Both write methods go through
 * files(), so a folder and a zip made from the same state hold the same members.
 */
#include "tests/support/ArchiveBuilder.h"

#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

namespace support {
namespace {

// A byte order mark counts only as the very first bytes, so knxDocument puts it before the
// declaration.
const char* const Bom = "\xEF\xBB\xBF";
const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
// Left open on purpose: knxDocument appends the content and the closing tag.
const char* const KnxOpen =
    "<KNX xmlns=\"http://knx.org/xml/project/20\" CreatedBy=\"ETS5\" "
    "ToolVersion=\"5.7.1093.38570\">";

// Works in one pass over the input, so the "&" of an entity just written is not escaped again:
// "a<b" becomes "a&lt;b". The bytes of multi-byte UTF-8 letters take the default branch unchanged.
std::string escaped(const std::string& value) {
    std::string text;
    for (char c : value) {
        switch (c) {
            case '&':
                text += "&amp;";
                break;
            case '<':
                text += "&lt;";
                break;
            case '>':
                text += "&gt;";
                break;
            case '"':
                text += "&quot;";
                break;
            default:
                text += c;
        }
    }
    return text;
}

std::string knxDocument(const std::string& content) {
    return std::string(Bom) + Declaration + KnxOpen + content + "</KNX>\r\n";
}

}  // namespace

std::string element(const std::string& name, const Attributes& attributes,
                    const std::string& children) {
    std::string text = "<" + name;
    for (const auto& [attribute, value] : attributes) {
        // Values are escaped here but children are not, since children usually come from another
        // element call and would otherwise turn into text.
        text += " " + attribute + "=\"" + escaped(value) + "\"";
    }
    return children.empty() ? text + " />" : text + ">" + children + "</" + name + ">";
}

std::string connectors(const std::vector<std::string>& groupIds) {
    std::string links;
    for (const std::string& id : groupIds) {
        // links is empty just for the first id, which makes that one the Send link: ids A, B, C
        // give Send, Receive, Receive.
        links += element(links.empty() ? "Send" : "Receive", {{"GroupAddressRefId", id}});
    }
    // An empty Connectors is written open and closed, as ETS does.
    return "<Connectors>" + links + "</Connectors>";
}

// The start address also yields the Id and the Name: 2048 gives "GR-2048" and "Range 2048".
std::string groupRange(int rangeStart, const std::string& children) {
    return element("GroupRange",
                   {{"Id", "GR-" + std::to_string(rangeStart)},
                    {"RangeStart", std::to_string(rangeStart)},
                    {"Name", "Range " + std::to_string(rangeStart)}},
                   children);
}

std::string groupAddress(const std::string& id, int address, const std::string& name) {
    return element("GroupAddress",
                   {{"Id", id}, {"Address", std::to_string(address)}, {"Name", name}});
}

ArchiveBuilder::ArchiveBuilder(std::string projectId, std::string projectName)
    : projectId_(std::move(projectId)), projectName_(std::move(projectName)) {}

void ArchiveBuilder::addApplication(const std::string& applicationId,
                                    const std::string& staticContent) {
    // "M-0083_A-1" gives "M-0083", and so the path "M-0083/M-0083_A-1.xml". Without a "_" the
    // whole id is taken.
    const std::string manufacturer = applicationId.substr(0, applicationId.find('_'));
    const std::string program =
        element("ApplicationProgram", {{"Id", applicationId}, {"Name", "Application"}},
                "<Static>" + staticContent + "</Static>");
    // Adding the same applicationId again replaces the earlier program.
    applications_[manufacturer + "/" + applicationId + ".xml"] =
        knxDocument("<ManufacturerData>" +
                    element("Manufacturer", {{"RefId", manufacturer}},
                            "<ApplicationPrograms>" + program + "</ApplicationPrograms>") +
                    "</ManufacturerData>");
}

// Kept apart from the generated members and applied in files(), so it wins whether it is called
// before or after addApplication.
void ArchiveBuilder::setFile(const std::string& path, std::optional<std::string> bytes) {
    replaced_[path] = std::move(bytes);
}

// Starts from a copy and reads the public fields at the time of the call, so a test can change
// them between two calls and get a new archive.
std::map<std::string, std::string> ArchiveBuilder::files() const {
    std::map<std::string, std::string> members = applications_;
    members[projectId_ + "/Project.xml"] = knxDocument(
        element("Project", {{"Id", projectId_}},
                element("ProjectInformation", {{"Name", projectName_}, {"ProjectId", "1"}})));
    members[projectId_ + "/0.xml"] =
        knxDocument(element("Project", {{"Id", projectId_}},
                            "<Installations>" +
                                element("Installation", {{"Name", ""}},
                                        "<Topology>" + topology + "</Topology><GroupAddresses>" +
                                            groupAddresses + "</GroupAddresses>") +
                                "</Installations>"));
    members["knx_master.xml"] = knxDocument(element("MasterData", {{"Version", "0"}}, masterData));
    // Runs last so that replacements override generated members. The bytes go in as given, without
    // a byte order mark or KNX wrapper, and erasing a path that is not there does nothing.
    for (const auto& [path, bytes] : replaced_) {
        if (bytes) {
            members[path] = *bytes;
        } else {
            members.erase(path);
        }
    }
    return members;
}

void ArchiveBuilder::writeFolder(const std::string& folder) const {
    for (const auto& [path, bytes] : files()) writeFile(folder + path, bytes);
}

void ArchiveBuilder::writeKnxproj(const std::string& path) const {
    // Held in a variable because begin and end must come from the same map. The members reach the
    // zip sorted by path.
    const std::map<std::string, std::string> members = files();
    writeZip(path, {members.begin(), members.end()});
}

}  // namespace support
