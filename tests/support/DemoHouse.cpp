/*
 * Holds one small installation in constant tables and writes it out twice, as XML text through
 * ArchiveBuilder and as rows through DeltaDatabaseBuilder. The tables refer to each other by
 * position: devices to applications, applications to manufacturers, references to objects and
 * groups. Inserting or reordering entries therefore shifts what the stored indexes mean, while
 * appending leaves them intact. For the archive, helper functions assemble the XML from the inside
 * out; for the database, numeric ids are computed from the same positions. Table texts are UTF-8
 * and are converted only on the database path.
 */
#include "tests/support/DemoHouse.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "tests/support/ArchiveBuilder.h"
#include "tests/support/DeltaDatabaseBuilder.h"

namespace support {
namespace {

struct Manufacturer {
    const char* id;
    const char* name;
};

// size goes into the archive and lengthInBit into the database, so the two must state the same
// length, as "2 Bytes" and 16 do. The database gets object types for 1, 4, 8 and 16 bits; another
// length needs a type row there too.
struct ComObject {
    const char* name;
    const char* function;
    const char* size;
    int lengthInBit;
    bool read;
    bool write;
    const char* priority;
};

struct Application {
    const char* id;
    int manufacturer;
    // The position in this list is the object number in both outputs. The database ids leave room
    // for 100 objects per application.
    std::vector<ComObject> objects;
};

// The archive loops cover main 0 to 2 and middle 0 to 3. A group outside these ranges would be
// left out there without an error, so widen the loops along with the table.
struct Group {
    int main;
    int middle;
    int sub;
    const char* name;
};

// One communication object of a device; its groups index DemoGroups, the sending one first.
// Without connectors the object is configured but linked nowhere, as ETS leaves unused ones.
struct Reference {
    int object;
    std::vector<int> groups;
    // False drops the connectors from the archive and sets visible to 0 in the database. An empty
    // group list with true is a different case: the database row stays visible but has no link.
    bool connected = true;
};

struct Device {
    // Serves as line address, as database line id and as index into LineNames, so it must be 1 or
    // 2.
    int line;
    int address;
    const char* description;
    int application;
    // False reports application, parameters and group communication as not loaded; the physical
    // address counts as loaded either way.
    bool programmed;
    std::vector<Reference> references;
};

const std::vector<Manufacturer> DemoManufacturers = {
    {"M-0083", "Lumetra Gebäudetechnik"},
    {"M-00C8", "Brévin Électrique"},
};

// Each id begins with the id of the manufacturer that the index below it selects, so an id
// starting with M-00C8 goes with index 1. Keep both in step when adding an entry.
const std::vector<Application> DemoApplications = {
    {"M-0083_A-0A01-10-1F2E",
     0,
     {{"Kanal A Schalten", "Ein/Aus", "1 Bit", 1, false, true, "Low"},
      {"Kanal A Rückmeldung", "Status", "1 Bit", 1, true, false, "Low"},
      {"Kanal B Schalten", "Ein/Aus", "1 Bit", 1, false, true, "Low"},
      {"Kanal B Rückmeldung", "Status", "1 Bit", 1, true, false, "Low"}}},
    {"M-0083_A-0A02-10-2E3D",
     0,
     {{"Schalten", "Ein/Aus", "1 Bit", 1, false, true, "Low"},
      {"Relativ dimmen", "Heller/Dunkler", "4 Bit", 4, false, true, "Low"},
      {"Helligkeitswert", "Dimmen absolut", "1 Byte", 8, true, true, "Low"}}},
    {"M-00C8_A-0B01-12-3C4B",
     1,
     {{"Auf/Ab", "Fahren", "1 Bit", 1, false, true, "High"},
      {"Lamelle/Stopp", "Stopp/Schritt", "1 Bit", 1, false, true, "Low"},
      {"Position", "Höhe in %", "1 Byte", 8, true, true, "Low"}}},
    {"M-00C8_A-0B02-12-4B5A",
     1,
     {{"Stellwert", "Ventil", "1 Byte", 8, false, true, "Low"},
      {"Ist-Temperatur", "Température mesurée", "2 Bytes", 16, true, false, "Low"},
      {"Störung", "Alarm", "1 Bit", 1, true, false, "Alarm"}}},
};

// Index 9, 0/3/1, appears in no device reference, so both outputs hold a group address without a
// link. Index 4, 0/0/10, is the opposite case: four objects on two devices share it as their
// second, non-sending group.
const std::vector<Group> DemoGroups = {
    {0, 0, 1, "Küche Deckenlicht"},
    {0, 0, 2, "Eßzimmer Pendelleuchte"},
    {0, 0, 3, "Schlafzimmer Licht"},
    {0, 0, 4, "Chambre d'amis Licht"},
    {0, 0, 10, "Zentral Aus"},
    {0, 1, 1, "Wohnzimmer Licht dimmen"},
    {0, 1, 2, "Wohnzimmer Helligkeit"},
    {0, 2, 1, "Küche Deckenlicht Status"},
    {0, 2, 2, "Eßzimmer Pendelleuchte Status"},
    {0, 3, 1, "Sauna Licht (noch nicht verbunden)"},
    {1, 0, 1, "Terrasse Markise Auf/Ab"},
    {1, 0, 2, "Schlafzimmer Rollladen Auf/Ab"},
    {1, 1, 1, "Terrasse Markise Stopp"},
    {1, 1, 2, "Schlafzimmer Rollladen Stopp"},
    {1, 2, 1, "Entrée Rollladen Position"},
    {2, 0, 1, "Fußbodenheizung Wohnzimmer Stellwert"},
    {2, 1, 1, "Wohnzimmer Ist-Temperatur"},
    {2, 2, 1, "Heizung Störung"},
};

// In the first device, {0, {0, 4}} links object 0 to 0/0/1 as sending group and to 0/0/10 as a
// further one. The last device names only two of its application's three objects, so the third
// gets neither an instance in the archive nor a device object row.
const std::vector<Device> DemoDevices = {
    {1, 1, "Schaltaktor Küche & Eßzimmer", 0, true, {{0, {0, 4}}, {1, {7}}, {2, {1, 4}}, {3, {8}}}},
    {1, 2, "Dimmaktor Wohnzimmer", 1, true, {{0, {5}}, {1, {5}}, {2, {6}}}},
    {1, 3, "Jalousieaktor Terrasse/Entrée", 2, true, {{0, {10}}, {1, {12}}, {2, {14}}}},
    {1, 4, "Heizungsaktor Fußbodenheizung", 3, false, {{0, {15}}, {1, {16}}, {2, {17}}}},
    {2,
     1,
     "Schaltaktor Schlafzimmer/Chambre d'amis",
     0,
     true,
     {{0, {2, 4}}, {1, {}, false}, {2, {3, 4}}, {3, {}}}},
    {2, 2, "Jalousieaktor Schlafzimmer", 2, true, {{0, {11}}, {1, {13}}}},
};

// Entry 0 is a filler that lets the line numbers 1 and 2 index the array directly.
const char* const LineNames[] = {"", "Erdgeschoß", "Obergeschoß"};

// Packs the three parts into one number: a middle group spans 256 addresses and a main group eight
// of those, 2048. So 1/2/1 gives 2048 + 512 + 1 = 2561.
int flatAddress(const Group& group) {
    return group.main * 2048 + group.middle * 256 + group.sub;
}

// ETS starts the very first range at flat address 1: 0/0/0 does not exist.
int rangeStart(int main, int middle) {
    // Only main 0 with middle 0 yields 0 and is moved to 1; 0/1 starts at 256 and 2/0 at 4096.
    const int start = main * 2048 + middle * 256;
    return start == 0 ? 1 : start;
}

// Takes a zero-based index into DemoGroups, so index 4 ends in "_GA-5". Devices and group ranges
// both build their ids here, which makes the links resolve.
std::string groupId(std::size_t index) {
    return std::string(DemoProjectId) + "-0_GA-" + std::to_string(index + 1);
}

std::string groupText(const Group& group) {
    return std::to_string(group.main) + "/" + std::to_string(group.middle) + "/" +
           std::to_string(group.sub);
}

std::string flag(bool enabled) {
    return enabled ? "Enabled" : "Disabled";
}

// Builds the object list and the list of references to it side by side. An object id is the
// application id plus "_O-" and the number, and its reference adds "_R-1"; topology() spells out
// the same pattern for RefId, so change both together.
std::string applicationStatic(const Application& application) {
    std::string objects;
    std::string references;
    for (std::size_t number = 0; number < application.objects.size(); ++number) {
        const ComObject& object = application.objects[number];
        const std::string objectId = std::string(application.id) + "_O-" + std::to_string(number);
        objects += element("ComObject", {{"Id", objectId},
                                         {"Name", object.name},
                                         {"Number", std::to_string(number)},
                                         {"FunctionText", object.function},
                                         {"ObjectSize", object.size},
                                         {"ReadFlag", flag(object.read)},
                                         {"WriteFlag", flag(object.write)},
                                         {"CommunicationFlag", "Enabled"},
                                         {"TransmitFlag", "Enabled"},
                                         {"Priority", object.priority}});
        references += element("ComObjectRef", {{"Id", objectId + "_R-1"}, {"RefId", objectId}});
    }
    return element("ComObjectTable", {}, objects) + "<ComObjectRefs>" + references +
           "</ComObjectRefs>";
}

std::string topology() {
    std::string lines;
    for (int line = 1; line <= 2; ++line) {
        std::string devices;
        for (const Device& device : DemoDevices) {
            // A device whose line is neither 1 nor 2 never passes this filter and would be missing
            // from the archive, although the database writer would still insert it.
            if (device.line != line) continue;
            const Application& application = DemoApplications[device.application];
            std::string references;
            for (const Reference& reference : device.references) {
                std::vector<std::string> ids;
                for (int group : reference.groups) ids.push_back(groupId(group));
                references += element("ComObjectInstanceRef",
                                      {{"RefId", std::string(application.id) + "_O-" +
                                                     std::to_string(reference.object) + "_R-1"},
                                       {"IsActive", "true"}},
                                      reference.connected ? connectors(ids) : "");
            }
            // The product reference depends on the manufacturer alone, so devices with different
            // applications of one manufacturer share it.
            const std::string manufacturer = DemoManufacturers[application.manufacturer].id;
            const std::string loaded = device.programmed ? "true" : "false";
            devices += element("DeviceInstance",
                               {{"Id", std::string(DemoProjectId) + "-0_DI-" +
                                           std::to_string(line) + std::to_string(device.address)},
                                {"Address", std::to_string(device.address)},
                                {"Description", device.description},
                                {"ProductRefId", manufacturer + "_H-0001-1_P-0001"},
                                {"IndividualAddressLoaded", "true"},
                                {"ApplicationProgramLoaded", loaded},
                                {"ParametersLoaded", loaded},
                                {"CommunicationPartLoaded", loaded}},
                               "<ComObjectInstanceRefs>" + references + "</ComObjectInstanceRefs>");
        }
        lines += element("Line", {{"Name", LineNames[line]}, {"Address", std::to_string(line)}},
                         devices);
    }
    return element("Area", {{"Name", "Haus"}, {"Address", "1"}}, lines);
}

// Scans the whole group table for each main and middle pair, so the table need not be sorted.
// Middle ranges without addresses, here 1/3 and 2/3, are omitted, whereas the database gets a row
// for them as well.
std::string groupAddresses() {
    std::string mains;
    for (int main = 0; main <= 2; ++main) {
        std::string middles;
        for (int middle = 0; middle <= 3; ++middle) {
            std::string addresses;
            for (std::size_t index = 0; index < DemoGroups.size(); ++index) {
                const Group& group = DemoGroups[index];
                if (group.main == main && group.middle == middle)
                    addresses += groupAddress(groupId(index), flatAddress(group), group.name);
            }
            if (!addresses.empty()) middles += groupRange(rangeStart(main, middle), addresses);
        }
        mains += groupRange(rangeStart(main, 0), middles);
    }
    return "<GroupRanges>" + mains + "</GroupRanges>";
}

std::string masterData() {
    std::string manufacturers;
    for (const Manufacturer& manufacturer : DemoManufacturers)
        manufacturers +=
            element("Manufacturer", {{"Id", manufacturer.id}, {"Name", manufacturer.name}});
    return "<Manufacturers>" + manufacturers + "</Manufacturers>";
}

// The database side takes ANSI bytes rather than UTF-8, so names and descriptions pass through
// here before they reach the builder. Group address texts skip it because they are plain ASCII.
std::string ansi(const std::string& utf8) {
    return platform::utf8ToAnsi(utf8);
}

// Text other than "High" or "Alarm" counts as low, so a misspelt priority gives 0 without an
// error.
std::int64_t priorityCode(const std::string& priority) {
    if (priority == "High") return 1;
    if (priority == "Alarm") return 2;
    return 0;
}

}  // namespace

void writeDemoArchive(const std::string& path) {
    ArchiveBuilder archive(DemoProjectId, DemoProjectName);
    archive.topology = topology();
    archive.groupAddresses = groupAddresses();
    archive.masterData = masterData();
    for (const Application& application : DemoApplications)
        archive.addApplication(application.id, applicationStatic(application));
    archive.writeKnxproj(path);
}

// Starts from an empty file, since the builder's constructor creates or empties it. Row ids follow
// the table order, mostly index plus one, and rows that refer to others recompute those ids by the
// same formula.
void writeDemoDatabase(const std::string& path) {
    DeltaDatabaseBuilder db(path);
    db.version(3, 2).project(DemoDatabaseProjectId, ansi(DemoProjectName)).area(1, 1);
    db.line(1, 1, 1).line(2, 1, 2);
    for (std::size_t index = 0; index < DemoManufacturers.size(); ++index)
        db.manufacturer(static_cast<std::int64_t>(index) + 1, ansi(DemoManufacturers[index].name));
    // One object type per length; the code is the length itself.
    for (std::int64_t length : {1, 4, 8, 16}) db.objectType(length, length);
    for (std::size_t app = 0; app < DemoApplications.size(); ++app) {
        const Application& application = DemoApplications[app];
        db.catalogEntry(static_cast<std::int64_t>(app) + 1, application.manufacturer + 1);
        for (std::size_t number = 0; number < application.objects.size(); ++number) {
            const ComObject& object = application.objects[number];
            // Object 1 of application 2 gets id 2 * 100 + 1 + 1 = 202; the device object rows
            // below rebuild the same number.
            db.communicationObject({.id = static_cast<std::int64_t>(app * 100 + number) + 1,
                                    .number = static_cast<std::int64_t>(number),
                                    .name = ansi(object.name),
                                    .type = object.lengthInBit,
                                    .priority = priorityCode(object.priority),
                                    .function = ansi(object.function)});
        }
    }
    // A middle group's id is main * 10 + middle + 1, so 1/2 gets 13, and the subgroup rows below
    // repeat the formula to find their parent.
    for (int main = 0; main <= 2; ++main) {
        db.mainGroup(main + 1, DemoDatabaseProjectId, main);
        for (int middle = 0; middle <= 3; ++middle)
            db.middleGroup(main * 10 + middle + 1, main + 1, middle);
    }
    for (std::size_t index = 0; index < DemoGroups.size(); ++index) {
        const Group& group = DemoGroups[index];
        db.subGroup(static_cast<std::int64_t>(index) + 1, group.main * 10 + group.middle + 1,
                    group.sub, ansi(group.name));
    }
    // Runs on across all devices to keep the ids unique in the file: the first device takes 1 to
    // 4, the second starts at 5.
    std::int64_t deviceObject = 0;
    for (std::size_t index = 0; index < DemoDevices.size(); ++index) {
        const Device& device = DemoDevices[index];
        const std::int64_t deviceId = static_cast<std::int64_t>(index) + 1;
        const std::int64_t programmed = device.programmed ? 1 : 0;
        db.device({.id = deviceId,
                   .projectId = DemoDatabaseProjectId,
                   .lineId = device.line,
                   .address = device.address,
                   .description = ansi(device.description),
                   .catalogEntryId = device.application + 1});
        // The third state, the physical address, is fixed at 1, like IndividualAddressLoaded in
        // the archive.
        db.programming(deviceId, programmed, programmed, 1, programmed);
        for (const Reference& reference : device.references) {
            const ComObject& object =
                DemoApplications[device.application].objects[reference.object];
            std::string subgroups;
            ++deviceObject;
            // The first group becomes the sending link. For object 0 of the first device the text
            // grows to "0/0/1 0/0/10"; the object row follows the loop because it stores this
            // text.
            for (std::size_t link = 0; link < reference.groups.size(); ++link) {
                const int group = reference.groups[link];
                db.link(group + 1, deviceObject, link == 0);
                subgroups += (link == 0 ? "" : " ") + groupText(DemoGroups[group]);
            }
            db.deviceObject({.id = deviceObject,
                             .deviceId = deviceId,
                             .objectId = device.application * 100 + reference.object + 1,
                             .read = object.read ? 1 : 0,
                             .write = object.write ? 1 : 0,
                             .visible = reference.connected ? 1 : 0,
                             .subgroupsText = subgroups});
        }
    }
}

}  // namespace support
