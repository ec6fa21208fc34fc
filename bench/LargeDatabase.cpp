/*
 * Fills a project database with the building that the archive writer describes for the same size
 * with main and middle groups. Catalogue, groups and devices are written one after the other
 * inside a single transaction, followed by the indexes. Rows are linked by keys that each step
 * calculates from loop counters, never by reading a key back. The key formulas in the three steps
 * therefore have to stay in agreement.
 */
#include <cstdint>
#include <string>

#include "bench/Installation.h"
#include "bench/LargeStores.h"
#include "platform/Cp1252.h"
#include "tests/support/DeltaDatabaseBuilder.h"

namespace bench {

namespace {

// The database holds its texts in the Windows code page.
std::string ansi(const std::string& utf8) {
    return platform::utf8ToAnsi(utf8);
}

// Turns a group's running number back into main/middle/sub, undoing the walk of writeGroups().
// With 5 middle groups of 60 addresses, group 367 has index 366: 366 / 300 = 1, the remaining 66 /
// 60 = 1, and 366 % 60 + 1 = 7, giving "1/1/7". Numbers start at 1; main and middle count from 0,
// sub from 1.
std::string groupAddressText(const InstallationSize& size, int group) {
    const int perMain = size.middleGroupsPerMain * size.addressesPerMiddleGroup;
    const int index = group - 1;
    return std::to_string(index / perMain) + "/" +
           std::to_string(index % perMain / size.addressesPerMiddleGroup) + "/" +
           std::to_string(index % size.addressesPerMiddleGroup + 1);
}

void writeGroups(support::DeltaDatabaseBuilder& db, const InstallationSize& size) {
    int number = 0;
    for (int main = 0; main < size.mainGroups; ++main) {
        db.mainGroup(main + 1, LargeDatabaseProjectId, main);
        for (int middle = 0; middle < size.middleGroupsPerMain; ++middle) {
            // Keeps the key unique across main groups: with 8 middle groups each, main 2 and
            // middle 3 give 2 * 8 + 3 + 1 = 20. The stored middle number itself still restarts at
            // 0 under each main group.
            const int middleId = main * size.middleGroupsPerMain + middle + 1;
            db.middleGroup(middleId, main + 1, middle);
            // The running number becomes the subgroup's key and must equal the result of
            // sendingGroup(), which db.link() later receives as it is.
            for (int sub = 1; sub <= size.addressesPerMiddleGroup; ++sub)
                db.subGroup(++number, middleId, sub, ansi(groupName(middle, sub)));
        }
    }
}

void writeCatalog(support::DeltaDatabaseBuilder& db, const InstallationSize& size) {
    for (std::size_t index = 0; index < Manufacturers.size(); ++index)
        db.manufacturer(static_cast<std::int64_t>(index) + 1, ansi(Manufacturers[index].name));
    for (std::size_t index = 0; index < ObjectKinds.size(); ++index)
        db.objectType(static_cast<std::int64_t>(index) + 1, ObjectKinds[index].lengthInBit);
    for (int application = 0; application < size.applications; ++application) {
        // The manufacturer key is the table position plus 1, as assigned in the first loop, and
        // the remainder picks the same entry as manufacturerOf() in the archive.
        db.catalogEntry(application + 1, application % static_cast<int>(Manufacturers.size()) + 1);
        for (int object = 0; object < size.objectsPerApplication; ++object) {
            const ObjectKind& kind = cycle(ObjectKinds, object);
            // Object keys are numbered through all applications. With 40 objects each, object 5 of
            // application 2 gets 2 * 40 + 5 + 1 = 86, and writeDevices() repeats this formula to
            // point at the row.
            db.communicationObject({.id = application * size.objectsPerApplication + object + 1,
                                    .number = object,
                                    .name = ansi(kind.name),
                                    .type = object % static_cast<int>(ObjectKinds.size()) + 1,
                                    .priority = std::string(kind.priority) == "High" ? 1 : 0,
                                    .function = ansi(kind.function)});
        }
    }
}

void writeDevices(support::DeltaDatabaseBuilder& db, const InstallationSize& size) {
    int device = 0;
    std::int64_t deviceObject = 0;
    for (int area = 1; area <= size.areas; ++area) {
        db.area(area, area);
        for (int line = 1; line <= size.linesPerArea; ++line) {
            const int lineId = area * 100 + line;
            db.line(lineId, area, line);
            for (int address = 1; address <= size.devicesPerLine; ++address, ++device) {
                const int application = device % size.applications;
                db.device({.id = device + 1,
                           .projectId = LargeDatabaseProjectId,
                           .lineId = lineId,
                           .address = address,
                           .description = ansi(deviceDescription(device, application)),
                           .catalogEntryId = application + 1});
                db.programming(device + 1, device % 7 == 0 ? 0 : 1);
                for (int reference = 0; reference < size.referencesPerDevice; ++reference) {
                    const int object = referencedObject(size, device, reference);
                    const ObjectKind& kind = cycle(ObjectKinds, object);
                    const int sending = sendingGroup(size, device, reference);
                    std::string subgroups = groupAddressText(size, sending);
                    // Counts through all devices and is raised before the links, so that the links
                    // and the row written after them carry the same key.
                    ++deviceObject;
                    db.link(sending, deviceObject, true);
                    if (hasListeningGroup(reference)) {
                        const int listening = listeningGroup(size, device, reference);
                        db.link(listening, deviceObject);
                        // The text lists the same groups as the link rows, sending group first and
                        // separated by a space, for example "0/0/1 0/0/2". Changing one without
                        // the other would make the two records of an object's groups disagree.
                        subgroups.append(" ").append(groupAddressText(size, listening));
                    }
                    db.deviceObject(
                        {.id = deviceObject,
                         .deviceId = device + 1,
                         .objectId = application * size.objectsPerApplication + object + 1,
                         .read = std::string(kind.readFlag) == "Enabled" ? 1 : 0,
                         .write = std::string(kind.writeFlag) == "Enabled" ? 1 : 0,
                         .visible = 1,
                         .subgroupsText = subgroups});
                }
            }
        }
    }
}

}  // namespace

void writeLargeDatabase(const std::string& path, const InstallationSize& size) {
    support::DeltaDatabaseBuilder db(path);
    // One transaction spans all inserts, which avoids a commit per row. If a step throws, the
    // COMMIT at the end is not reached.
    db.exec("BEGIN");
    db.version(3, 0).project(LargeDatabaseProjectId, ansi(LargeProjectName));
    writeCatalog(db, size);
    writeGroups(db, size);
    writeDevices(db, size);
    // An ETS database indexes the keys its joins follow; without them every per-object group
    // lookup would scan the whole link table.
    db.exec("CREATE INDEX LINK_BY_OBJECT ON SUBGROUP_TO_OBJECT (DEVICE_OBJECT_ID)");
    // Serves the opposite direction, from a group to its objects. All indexes come after the
    // inserts, so each is built once instead of being updated with every row.
    db.exec("CREATE INDEX LINK_BY_GROUP ON SUBGROUP_TO_OBJECT (SUBGROUP_ID)");
    db.exec("CREATE INDEX OBJECT_BY_DEVICE ON DEVICE_OBJECT (DEVICE_ID)");
    db.exec("CREATE INDEX DEVICE_BY_PROJECT ON DEVICE (PROJECT_ID)");
    db.exec("CREATE INDEX PROGRAMMING_BY_DEVICE ON DEVICE_PROGRAMMING (DEVICE_ID)");
    db.exec("COMMIT");
}

}  // namespace bench
