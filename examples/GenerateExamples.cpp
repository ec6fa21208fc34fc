#include <exception>
#include <iostream>
#include <string>

#include "tests/support/DemoHouse.h"

// melvarin_examples_generator [FOLDER]: writes Demo-Haus.knxproj and Demo-Haus.db into FOLDER,
// by default the examples folder of the source tree.
int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [FOLDER]\n";
        return 2;
    }
    const std::string folder = std::string(argc == 2 ? argv[1] : MELVARIN_EXAMPLES_FOLDER) + "/";
    try {
        support::writeDemoArchive(folder + "Demo-Haus.knxproj");
        support::writeDemoDatabase(folder + "Demo-Haus.db");
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    std::cout << "Wrote " << folder << "Demo-Haus.knxproj and " << folder << "Demo-Haus.db\n";
    return 0;
}
