#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/TempDir.h"

// Each test binary keeps its settings, temporary files and desktop trash in folders of its own,
// so no test touches the user's configuration or trash and binaries can run side by side.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    support::TempDir configHome;
    support::TempDir temp;
    support::TempDir dataHome;
    setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    setenv("TEMP", temp.path().c_str(), 1);
    return RUN_ALL_TESTS();
}
