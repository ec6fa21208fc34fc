#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/UnitDM.h"
#include "platform/EventLog.h"
#include "platform/MessageBox.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace support {

// How an error block's procedure and message lines stand in the log file, continuation indent
// and line end included: the piece of the log that one entry of procedure with message makes.
std::string loggedError(const std::string& procedure, const std::string& message);

// A TDM whose program folder is a temporary folder holding the language libraries (copied or
// linked from the build's bin folder), with message boxes recorded; DM points at it.
// Each test gets its own empty settings store, the English system language ("en_US") and the
// "en_US" regional settings, and its events are recorded instead of going to the system log.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();  // makes the program folder, wires the recorders, creates the TDM, sets DM
    ~EngineFixture() override;  // destroys the TDM, resets DM and the seams
    TDM& dm();
    std::string logText() const;  // whole content of dm().FileLogger->FullFileName, "" if none
    // A new TDM in place of the current one, as at the next start of the program.
    void recreateDM();
    // The setting name as stored under the settings key; "" when it is missing.
    std::string storedSetting(const std::string& name) const;

    TempDir configFolder;  // XDG_CONFIG_HOME of the test
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", configFolder.path()};
    ScopedEnvironment language{"LC_ALL", std::string("en_US.UTF-8")};
    TempDir programFolder;  // dm().LogFolder is programFolder.path() + "Log/"
    std::vector<platform::MessageBoxRequest> messageBoxes;  // every box the engine showed
    std::vector<platform::ReportedEvent> events;            // every event the engine reported
    platform::MessageAnswer yesNoAnswer = platform::MessageAnswer::Yes;  // to every Yes/No box
    std::unique_ptr<TDM> dm_;
};

}  // namespace support
