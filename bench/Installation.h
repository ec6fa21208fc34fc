/*
 * Derives names, object choices and group numbers from plain indices, so that two writers working
 * separately arrive at the same content. The tables supply texts and flags, cycle() repeats them
 * for as many indices as an installation needs, and the functions at the end turn a device and a
 * reference into object and group numbers. Nothing here keeps state, so results don't depend on
 * call order. Changing a formula or the order of a table changes both stores together.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "bench/LargeStores.h"

// Names shared by the archive and the database of the large installation, so that both stores
// describe the same building. UTF-8.
namespace bench {

struct Manufacturer {
    const char* id;  // archive identifier
    const char* name;
};

// Position matters: application n belongs to entry n modulo 5 in both stores, and the database
// uses the position plus 1 as the manufacturer's key.
inline constexpr std::array<Manufacturer, 5> Manufacturers = {{
    {"M-0083", "Lumetra Gebäudetechnik"},
    {"M-00C8", "Brévin Électrique"},
    {"M-0048", "Sørlie Automation"},
    {"M-0002", "Klaußner & Söhne"},
    {"M-00FA", "Šimek Steuerungen"},
}};

inline constexpr std::array<const char*, 12> Rooms = {
    "Empfang",          "Großraumbüro", "Besprechung Süd", "Küche",   "Flur Nord",   "Café",
    "Geschäftsführung", "Archiv",       "Schulungsraum",   "Technik", "Treppenhaus", "Terrasse"};

struct ObjectKind {
    const char* name;
    const char* function;
    const char* size;  // as the application file writes it
    // Must agree with size, because the archive writes that text while the database writes this
    // number.
    int lengthInBit;
    const char* readFlag;
    const char* writeFlag;
    const char* priority;
};

inline constexpr std::array<ObjectKind, 8> ObjectKinds = {{
    {"Schalten", "Ein/Aus", "1 Bit", 1, "Disabled", "Enabled", "Low"},
    {"Rückmeldung Schalten", "Status", "1 Bit", 1, "Enabled", "Disabled", "Low"},
    {"Helligkeitswert", "Dimmen absolut", "1 Byte", 8, "Disabled", "Enabled", "Low"},
    {"Relativ dimmen", "Heller/Dunkler", "4 Bit", 4, "Disabled", "Enabled", "Low"},
    {"Jalousie Auf/Ab", "Fahren", "1 Bit", 1, "Disabled", "Enabled", "High"},
    {"Lamellenverstellung", "Stopp/Schritt", "1 Bit", 1, "Disabled", "Enabled", "Low"},
    {"Ist-Temperatur", "Température mesurée", "2 Bytes", 16, "Enabled", "Disabled", "Low"},
    {"Störmeldung", "Alarm", "1 Bit", 1, "Enabled", "Disabled", "Alarm"},
}};

inline constexpr std::array<const char*, 6> DeviceKinds = {
    "Schaltaktor 4fach",   "Dimmaktor 2fach", "Jalousieaktor 4fach",
    "Heizungsaktor 6fach", "Präsenzmelder",   "Tasterschnittstelle"};

inline constexpr std::array<const char*, 6> GroupFunctions = {"Licht schalten",    "Licht dimmen",
                                                              "Rollladen fahren",  "Lamellen",
                                                              "Heizung Stellwert", "Fenster offen"};

// Wraps the index round the table, so cycle(Rooms, 14) yields entry 2, "Besprechung Süd". The
// index must not be negative, since the cast to an unsigned type would select an unrelated entry.
// The result refers into the table, which has to outlive it.
template <class Table>
const auto& cycle(const Table& table, int index) {
    return table[static_cast<std::size_t>(index) % table.size()];
}

inline std::string deviceDescription(int device, int application) {
    return std::string(cycle(Rooms, device)) + " " + cycle(DeviceKinds, application);
}

inline std::string groupName(int middle, int sub) {
    return std::string(cycle(Rooms, sub)) + " " + cycle(GroupFunctions, middle) + " " +
           std::to_string(sub);
}

// Which application object a device's reference uses, and which group addresses (numbered
// from 1 in walk order) it sends to and, for every third reference, also listens to.
inline int referencedObject(const InstallationSize& size, int device, int reference) {
    return (reference * 2 + device) % size.objectsPerApplication;
}
inline int groupCount(const InstallationSize& size) {
    return size.mainGroups * size.middleGroupsPerMain * size.addressesPerMiddleGroup;
}
inline int sendingGroup(const InstallationSize& size, int device, int reference) {
    // Numbers the references of all devices in one sequence and wraps it over the groups. With 10
    // references per device and 600 groups, device 59's reference 9 gets group 600 and device 60's
    // reference 0 starts again at group 1.
    return (device * size.referencesPerDevice + reference) % groupCount(size) + 1;
}
inline bool hasListeningGroup(int reference) {
    return reference % 3 == 0;
}
inline int listeningGroup(const InstallationSize& size, int device, int reference) {
    // The sending number already counts from 1, so the remainder plus 1 is the next group: of 600
    // groups, 5 leads to 6 and 600 wraps to 1.
    return sendingGroup(size, device, reference) % groupCount(size) + 1;
}

}  // namespace bench
