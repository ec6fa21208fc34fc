#pragma once

#include <string>

namespace bench {

// The shape of the large generated installation; the defaults make an office building of
// 2,000 devices, 10,000 group addresses and 40,000 communication-object references whose
// archive unpacks to about 130 MB of XML.
struct InstallationSize {
    int areas = 2;
    int linesPerArea = 10;
    int devicesPerLine = 100;
    int mainGroups = 5;
    int middleGroupsPerMain = 8;
    int addressesPerMiddleGroup = 250;
    int referencesPerDevice = 20;
    int applications = 50;
    int objectsPerApplication = 40;
    // Parameters make up most of a real application file; they set its size.
    int parametersPerApplication = 6000;
    int parametersPerDevice = 40;
    // All group addresses directly under one main range, as a two-level project holds them.
    bool flatGroupRange = false;
};

// The larger store: 5,000 devices, 30,000 group addresses, 100,000 object references.
inline InstallationSize largerInstallation() {
    InstallationSize size;
    size.areas = 5;
    size.mainGroups = 6;
    size.middleGroupsPerMain = 10;
    size.addressesPerMiddleGroup = 500;
    return size;
}

// The default store with its group addresses in one flat range of 20,000.
inline InstallationSize flatRangeInstallation() {
    InstallationSize size;
    size.mainGroups = 1;
    size.middleGroupsPerMain = 1;
    size.addressesPerMiddleGroup = 20000;
    size.flatGroupRange = true;
    return size;
}

// The archives the bench measures, by file name in the stores folder.
inline constexpr const char* ArchiveStores[] = {"Rheinhoehe.knxproj", "Rheinhoehe-large.knxproj",
                                                "Rheinhoehe-flat.knxproj"};

inline constexpr const char* LargeProjectId = "P-0B17";
inline constexpr const char* LargeProjectName = "Bürohaus Rheinhöhe";
inline constexpr int LargeDatabaseProjectId = 1;

// Writes the installation as an ETS project archive.
void writeLargeArchive(const std::string& path, const InstallationSize& size);
// Writes the same installation as an ETS project database.
void writeLargeDatabase(const std::string& path, const InstallationSize& size);

}  // namespace bench
