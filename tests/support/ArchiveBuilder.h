#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// Attribute names and values (UTF-8) in the order they are written.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// <name a="v" ...>children</name>, or <name a="v" ... /> when children is empty. Values are
// escaped (& < > "); children is raw XML.
std::string element(const std::string& name, const Attributes& attributes,
                    const std::string& children = "");

// A Connectors element linking the groups of groupIds in order (a Send link first, then Receive
// links, as ETS writes them); empty groupIds gives an empty Connectors element.
std::string connectors(const std::vector<std::string>& groupIds);

// A GroupRange starting at the flat address rangeStart, holding children (raw XML).
std::string groupRange(int rangeStart, const std::string& children);

// A GroupAddress with its Id, flat Address and Name.
std::string groupAddress(const std::string& id, int address, const std::string& name);

// An ETS project archive made from a few lines of test code: "Project.xml" and "0.xml" in the
// project folder, "knx_master.xml", and one file per application program. Each test fills in
// only the parts it is about; every generated file starts with a UTF-8 BOM, as ETS writes them.
class ArchiveBuilder {
public:
    explicit ArchiveBuilder(std::string projectId = "P-0001",
                            std::string projectName = "Test project");

    std::string topology;        // content of 0.xml's Topology element: Area elements (raw XML)
    std::string groupAddresses;  // content of 0.xml's GroupAddresses: GroupRanges, or ranges
    std::string masterData;      // content of knx_master.xml's MasterData: Manufacturers, ...

    const std::string& projectId() const { return projectId_; }

    // Adds "<manufacturer>/<applicationId>.xml" (the manufacturer being applicationId's text
    // before its first "_"), whose ApplicationProgram's Static element holds staticContent
    // (ComObjectTable, ComObjectRefs; raw XML).
    void addApplication(const std::string& applicationId, const std::string& staticContent);

    // Puts bytes at a path inside the archive, in place of a generated file; nullopt leaves the
    // path out (for example "knx_master.xml").
    void setFile(const std::string& path, std::optional<std::string> bytes);

    // Every member: path inside the archive ("/" separated) to bytes.
    std::map<std::string, std::string> files() const;

    // Writes the members below folder (ending with "/"), as an opened archive lies unpacked.
    void writeFolder(const std::string& folder) const;

    // Writes the members as a zipped ".knxproj" at path.
    void writeKnxproj(const std::string& path) const;

private:
    std::string projectId_;
    std::string projectName_;
    std::map<std::string, std::string> applications_;
    std::map<std::string, std::optional<std::string>> replaced_;
};

}  // namespace support
