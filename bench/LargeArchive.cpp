/*
 * Builds a whole project archive as XML strings in memory and hands them to
 * support::ArchiveBuilder, which writes them to disk. Master data, topology, group addresses and
 * application programs are made independently and meet only through their identifiers. A device
 * refers to parameters, objects and groups by ids that are composed again from the same numbers,
 * not looked up. Any change to an id format therefore has to be made both where the element is
 * defined and where it is referenced.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Installation.h"
#include "bench/LargeStores.h"
#include "tests/support/ArchiveBuilder.h"

namespace bench {
namespace {

using support::element;

// The mask keeps the low 16 bits, so the result has exactly four upper-case digits and fits the
// buffer with its terminator. Larger values lose their upper part: 71271, which is 0x11667,
// becomes "1667".
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

std::string number(int value) {
    return std::to_string(value);
}

const Manufacturer& manufacturerOf(int application) {
    return cycle(Manufacturers, application);
}

// Composes the key that ties devices to their program; application 1 gives
// "M-00C8_A-1001-11-1EEF". The middle number alone keeps the ids of different applications apart,
// so it doesn't matter that the last one wraps at 16 bits from application 9 on.
std::string applicationId(int application) {
    return std::string(manufacturerOf(application).id) + "_A-" +
           hex4(0x1000u + static_cast<unsigned>(application)) + "-11-" +
           hex4(static_cast<unsigned>(application) * 7919u);
}

// The group number counts from 1 over the whole project. It is the running number of
// groupAddresses(), not the numeric address, so a device can name a group without knowing its main
// and middle group.
std::string groupAddressId(int group) {
    return std::string(LargeProjectId) + "-0_GA-" + number(group);
}

std::string masterData() {
    std::string types;
    for (int main = 1; main <= 30; ++main) {
        std::string subtypes;
        for (int sub = 1; sub <= 12; ++sub)
            subtypes +=
                element("DatapointSubtype", {{"Id", "DPST-" + number(main) + "-" + number(sub)},
                                             {"Number", number(sub)},
                                             {"Name", "DPT_Subtype_" + number(sub)},
                                             {"Text", "Untertyp " + number(sub)}});
        // The first three types get 1, 2 and 3 bits; later ones cycle through whole bytes. Type 4
        // gets 8 bits, type 5 gets 16, type 7 gets 32 and type 8 is back at 8.
        types += element("DatapointType",
                         {{"Id", "DPT-" + number(main)},
                          {"Number", number(main)},
                          {"Name", number(main) + ".xxx"},
                          {"SizeInBit", number(main <= 3 ? main : 8 * (main % 4 + 1))}},
                         "<DatapointSubtypes>" + subtypes + "</DatapointSubtypes>");
    }
    std::string manufacturers;
    // The ids in this table all lie below M-0100, where the filler entries start, so no
    // manufacturer is listed twice.
    for (const Manufacturer& manufacturer : Manufacturers)
        manufacturers +=
            element("Manufacturer", {{"Id", manufacturer.id}, {"Name", manufacturer.name}});
    // A real master file lists every registered manufacturer.
    for (unsigned other = 0x100; other < 0x280; ++other)
        manufacturers +=
            element("Manufacturer", {{"Id", "M-" + hex4(other)},
                                     {"Name", "Hersteller " + number(static_cast<int>(other))}});
    return "<DatapointTypes>" + types + "</DatapointTypes><Manufacturers>" + manufacturers +
           "</Manufacturers>";
}

// The static part of an application program as ETS writes it: the parameters come before the
// communication objects, so a search for an object walks past all of them.
std::string applicationStatic(const InstallationSize& size, int application) {
    const std::string appId = applicationId(application);
    const std::string segment = appId + "_RS-04-00000";
    const int parameterTypes = 150;
    std::string xml;
    // A rough guess of 400 bytes per parameter that spares repeated reallocation while the string
    // grows. It is no limit: a longer text still fits, at the cost of further copies.
    xml.reserve(static_cast<std::size_t>(size.parametersPerApplication) * 400);
    xml += "<Code>" +
           element("RelativeSegment", {{"Id", segment},
                                       {"Name", "Parameters"},
                                       {"Offset", "0"},
                                       {"Size", number(size.parametersPerApplication / 2)},
                                       {"LoadStateMachine", "4"}}) +
           "</Code><ParameterTypes>";
    for (int type = 0; type < parameterTypes; ++type) {
        const std::string typeId = appId + "_PT-Typ" + number(type);
        std::string enumerations;
        // The four values 0 to 3 cover what is assigned later: parameters take their number modulo
        // 4 as default, and devices also store a value modulo 4. Offering fewer values here would
        // leave some of those without an enumeration entry.
        for (int value = 0; value < 4; ++value)
            enumerations += element("Enumeration",
                                    {{"Text", value == 0 ? "gesperrt" : "Stufe " + number(value)},
                                     {"Value", number(value)},
                                     {"Id", typeId + "_EN-" + number(value)}});
        xml += element(
            "ParameterType", {{"Id", typeId}, {"Name", "Typ" + number(type)}},
            element("TypeRestriction", {{"Base", "Value"}, {"SizeInBit", "8"}}, enumerations));
    }
    xml += "</ParameterTypes><Parameters>";
    // Parameters share the types in rotation, so parameter 151 uses type 1 again. The type ids
    // must be spelled as in the loop above.
    for (int parameter = 0; parameter < size.parametersPerApplication; ++parameter)
        xml += element("Parameter",
                       {{"Id", appId + "_P-" + number(parameter)},
                        {"Name", "Param" + number(parameter)},
                        {"ParameterType", appId + "_PT-Typ" + number(parameter % parameterTypes)},
                        {"Text", "Kanal " + number(parameter % 16 + 1) + ": Verzögerung"},
                        {"Access", "ReadWrite"},
                        {"Value", number(parameter % 4)}},
                       element("Memory", {{"CodeSegment", segment},
                                          {"Offset", number(parameter / 2)},
                                          {"BitOffset", number(parameter % 2 * 4)}}));
    xml += "</Parameters><ParameterRefs>";
    for (int parameter = 0; parameter < size.parametersPerApplication; ++parameter) {
        const std::string parameterId = appId + "_P-" + number(parameter);
        // The reference repeats the parameter's number, as in "_P-12_R-12". deviceInstance()
        // builds the same suffix for its ParameterInstanceRef, so both places have to change
        // together.
        xml += element("ParameterRef",
                       {{"Id", parameterId + "_R-" + number(parameter)}, {"RefId", parameterId}});
    }
    xml += "</ParameterRefs>";
    std::string objects;
    std::string references;
    for (int object = 0; object < size.objectsPerApplication; ++object) {
        // The eight kinds fill one channel before they repeat: object 7 is the last of "Kanal 1",
        // and object 8 is "Schalten" again in "Kanal 2".
        const ObjectKind& kind = cycle(ObjectKinds, object);
        const std::string objectId = appId + "_O-" + number(object);
        objects += element("ComObject", {{"Id", objectId},
                                         {"Name", kind.name},
                                         {"Text", "Kanal " + number(object / 8 + 1)},
                                         {"Number", number(object)},
                                         {"FunctionText", kind.function},
                                         {"ObjectSize", kind.size},
                                         {"ReadFlag", kind.readFlag},
                                         {"WriteFlag", kind.writeFlag},
                                         {"CommunicationFlag", "Enabled"},
                                         {"TransmitFlag", "Enabled"},
                                         {"UpdateFlag", "Disabled"},
                                         {"ReadOnInitFlag", "Disabled"},
                                         {"Priority", kind.priority}});
        // Each object gets two references. The first adds nothing to the object, the second sets a
        // ReadFlag of its own, so a reader of the archive meets objects with and without an
        // override. Devices alternate between them: even reference numbers use R-1, odd ones R-2.
        references += element("ComObjectRef", {{"Id", objectId + "_R-1"}, {"RefId", objectId}});
        references +=
            element("ComObjectRef",
                    {{"Id", objectId + "_R-2"}, {"RefId", objectId}, {"ReadFlag", "Enabled"}});
    }
    xml += element("ComObjectTable", {{"CodeSegment", segment}, {"Offset", "0"}}, objects);
    xml += "<ComObjectRefs>" + references + "</ComObjectRefs>";
    xml += element("AddressTable", {{"MaxEntries", "254"}}) +
           element("AssociationTable", {{"MaxEntries", "254"}});
    return xml;
}

std::string groupAddresses(const InstallationSize& size) {
    std::string ranges;
    // Runs on across all ranges and is raised before use, so ids start at 1. The walk by main,
    // middle and sub group must stay in this order, because sendingGroup() and listeningGroup()
    // return positions in it.
    int group = 0;
    // The flat form puts all addresses directly into one range, without middle groups. Here the
    // running number and the numeric address are equal, and since the total is the same
    // groupCount(), the devices' group references hold in both forms.
    if (size.flatGroupRange) {
        std::string addresses;
        for (int sub = 1; sub <= groupCount(size); ++sub)
            addresses += support::groupAddress(groupAddressId(++group), sub, groupName(0, sub));
        return "<GroupRanges>" + support::groupRange(1, addresses) + "</GroupRanges>";
    }
    for (int main = 0; main < size.mainGroups; ++main) {
        std::string middles;
        for (int middle = 0; middle < size.middleGroupsPerMain; ++middle) {
            // A numeric address gives 2048 values to a main group and 256 to a middle group, so
            // 1/2/3 becomes 2048 + 512 + 3 = 2563. More than 8 middle groups or 255 addresses in
            // one of them would run into the next range's numbers.
            const int middleStart = main * 2048 + middle * 256;
            std::string addresses;
            for (int sub = 1; sub <= size.addressesPerMiddleGroup; ++sub)
                addresses += support::groupAddress(groupAddressId(++group), middleStart + sub,
                                                   groupName(middle, sub));
            // ETS starts the very first range at address 1: address 0/0/0 does not exist.
            middles += support::groupRange(middleStart == 0 ? 1 : middleStart, addresses);
        }
        ranges += support::groupRange(main == 0 ? 1 : main * 2048, middles);
    }
    return "<GroupRanges>" + ranges + "</GroupRanges>";
}

std::string deviceInstance(const InstallationSize& size, int device, int address) {
    // Devices take the applications in turn, so neighbours on a line differ. The database writer
    // uses the same remainder, which keeps a device's description and program alike in both
    // stores.
    const int application = device % size.applications;
    const std::string appId = applicationId(application);
    const std::string hardware = std::string(manufacturerOf(application).id) + "_H-" +
                                 hex4(static_cast<unsigned>(application)) + "-1";
    std::string parameters;
    for (int parameter = 0; parameter < size.parametersPerDevice; ++parameter) {
        // Spreads the used parameters over the whole program instead of taking the first ones:
        // device 2, parameter 3 gives 26 + 291 = 317 in a program with more parameters than that.
        // Within a device no parameter repeats as long as the program's count is not a multiple of
        // 97 and is at least parametersPerDevice.
        const int used = (device * 13 + parameter * 97) % size.parametersPerApplication;
        parameters += element("ParameterInstanceRef",
                              {{"RefId", appId + "_P-" + number(used) + "_R-" + number(used)},
                               {"Value", number((device + parameter) % 4)}});
    }
    std::string references;
    for (int reference = 0; reference < size.referencesPerDevice; ++reference) {
        // The sending group comes first and the listening group, if there is one, second; the
        // database's address text keeps the same order.
        std::vector<std::string> groups = {groupAddressId(sendingGroup(size, device, reference))};
        if (hasListeningGroup(reference))
            groups.push_back(groupAddressId(listeningGroup(size, device, reference)));
        // The RefId must match a ComObjectRef written by applicationStatic(), which is why the
        // suffix is limited to 1 and 2: reference 4 ends in "_R-1", reference 5 in "_R-2".
        references +=
            element("ComObjectInstanceRef",
                    {{"RefId", appId + "_O-" + number(referencedObject(size, device, reference)) +
                                   "_R-" + number(reference % 2 + 1)},
                     {"IsActive", "true"}},
                    support::connectors(groups));
    }
    // The Id uses the project-wide device number because the address repeats on every line.
    // Devices 0, 7, 14 and so on are marked as not programmed, the same ones the database marks
    // with 0.
    return element(
        "DeviceInstance",
        {{"Id", std::string(LargeProjectId) + "-0_DI-" + number(device + 1)},
         {"Name", ""},
         {"Address", number(address)},
         {"Description", deviceDescription(device, application)},
         {"ProductRefId", hardware + "_P-" + hex4(0x2000u + static_cast<unsigned>(application))},
         {"Hardware2ProgramRefId",
          hardware + "_HP-" + hex4(0x1000u + static_cast<unsigned>(application))},
         {"IndividualAddressLoaded", "true"},
         {"ApplicationProgramLoaded", device % 7 == 0 ? "false" : "true"},
         {"ParametersLoaded", "true"},
         {"CommunicationPartLoaded", "true"},
         {"LastModified", "2011-05-02T10:15:42.52"}},
        "<ParameterInstanceRefs>" + parameters + "</ParameterInstanceRefs><ComObjectInstanceRefs>" +
            references + "</ComObjectInstanceRefs>");
}

std::string topology(const InstallationSize& size) {
    std::string areas;
    int device = 0;
    for (int area = 1; area <= size.areas; ++area) {
        std::string lines;
        for (int line = 1; line <= size.linesPerArea; ++line) {
            std::string devices;
            // The address restarts at 1 on each line while the device number runs on. With 64
            // devices per line, the first device of the second line is number 64, still counted
            // from 0.
            for (int address = 1; address <= size.devicesPerLine; ++address)
                devices += deviceInstance(size, device++, address);
            lines += element(
                "Line",
                {{"Id", std::string(LargeProjectId) + "-0_L-" + number(area) + "-" + number(line)},
                 {"Name", "Linie " + number(line)},
                 {"Address", number(line)},
                 {"MediumTypeRefId", "MT-0"}},
                devices);
        }
        areas += element("Area",
                         {{"Id", std::string(LargeProjectId) + "-0_A-" + number(area)},
                          {"Name", "Gebäudeteil " + number(area)},
                          {"Address", number(area)}},
                         lines);
    }
    return areas;
}

}  // namespace

// Each builder field is filled before writeKnxproj() produces the file. All applications from 0 to
// size.applications - 1 must be added, since the devices use every one of them once there are at
// least as many devices. The XML of the whole project is held in memory at the same time, so the
// size directly drives this function's memory use.
void writeLargeArchive(const std::string& path, const InstallationSize& size) {
    support::ArchiveBuilder archive(LargeProjectId, LargeProjectName);
    archive.masterData = masterData();
    archive.topology = topology(size);
    archive.groupAddresses = groupAddresses(size);
    for (int application = 0; application < size.applications; ++application)
        archive.addApplication(applicationId(application), applicationStatic(size, application));
    archive.writeKnxproj(path);
}

}  // namespace bench
