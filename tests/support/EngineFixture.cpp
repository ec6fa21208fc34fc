/*
 * Surrounds a TDM with test doubles for program folder, locale, event log and message boxes, and
 * reads back what it logged or stored. The constructor installs these process-wide hooks before it
 * creates the TDM, and the destructor removes them after the TDM is gone, so the engine object
 * sees them for its whole life.
 */
#include "tests/support/EngineFixture.h"

#include "engine/UnitConstants.h"
#include "engine/UnitLogger.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "tests/support/LanguageLibraries.h"

namespace support {

std::string loggedError(const std::string& procedure, const std::string& message) {
    const std::string indent(22, ' ');
    return "@@Procedure: \"" + procedure + "\"\r\n" + indent + "Error : " + message + "\r\n";
}

EngineFixture::EngineFixture() {
    for (const char* code : {"ITA", "DEU", "ENG", "FRA"}) {
        linkLanguageLibrary(code, programFolder.path());
    }
    platform::setProgramFolderForTesting(programFolder.path());
    platform::setLocaleForTesting("en_US");
    platform::setEventRecorderForTesting(&events);
    // The handler captures this, so the destructor has to unregister it before the fixture's
    // members disappear.
    platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
        messageBoxes.push_back(request);
        return request.buttons == platform::MessageButtons::Ok ? platform::MessageAnswer::Ok
                                                               : yesNoAnswer;
    });
    recreateDM();
}

EngineFixture::~EngineFixture() {
    DM = nullptr;
    dm_.reset();
    platform::setMessageBoxHandler(nullptr);
    platform::setEventRecorderForTesting(nullptr);
    platform::setLocaleForTesting(std::nullopt);
    platform::setProgramFolderForTesting(std::nullopt);
}

void EngineFixture::recreateDM() {
    // The old TDM is destroyed before the new one is built, so the two never coexist, and DM is
    // cleared first so that it never dangles.
    DM = nullptr;
    dm_.reset();
    dm_ = std::make_unique<TDM>();
    DM = dm_.get();
}

std::string EngineFixture::storedSetting(const std::string& name) const {
    platform::TRegistry registry;
    return registry.OpenKey(std::string(SettingsKey), false) ? registry.ReadString(name) : "";
}

TDM& EngineFixture::dm() {
    return *dm_;
}

std::string EngineFixture::logText() const {
    if (!dm_ || !dm_->FileLogger) return {};
    const std::string& path = dm_->FileLogger->FullFileName;
    return !path.empty() && platform::fileExists(path) ? readFile(path) : std::string();
}

}  // namespace support
