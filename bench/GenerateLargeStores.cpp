/*
 * Writes three archives and one database into the folder given as the single argument. The first
 * archive and the database share one default-constructed size, so they describe the same building,
 * while the other two archives bring sizes of their own. A failing writer ends the run with status
 * 1, and stores later in the order stay unwritten.
 */
#include <exception>
#include <iostream>
#include <string>

#include "bench/LargeStores.h"

// melvarin_bench_generate FOLDER: writes the archives of bench::ArchiveStores and Rheinhoehe.db
// into FOLDER.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    try {
        const bench::InstallationSize size;
        bench::writeLargeArchive(folder + bench::ArchiveStores[0], size);
        bench::writeLargeDatabase(folder + "Rheinhoehe.db", size);
        bench::writeLargeArchive(folder + bench::ArchiveStores[1], bench::largerInstallation());
        bench::writeLargeArchive(folder + bench::ArchiveStores[2], bench::flatRangeInstallation());
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    return 0;
}
