#include <exception>
#include <iostream>
#include <string>

#include "bench/LargeStores.h"

// melvarin_bench_generate FOLDER: writes Rheinhoehe.knxproj and Rheinhoehe.db into FOLDER.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    try {
        const bench::InstallationSize size;
        bench::writeLargeArchive(folder + "Rheinhoehe.knxproj", size);
        bench::writeLargeDatabase(folder + "Rheinhoehe.db", size);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    return 0;
}
