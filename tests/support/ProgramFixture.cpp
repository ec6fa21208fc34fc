/*
 * Runs the program's real start and shutdown routines inside a test, and helps tests answer modal
 * windows and prepare settings or a broken library. startProgram first ends a running instance and
 * drops the fixture's own TDM, and the running_ flag makes repeated stops harmless.
 */
#include "tests/support/ProgramFixture.h"

#include <QTimer>
#include <filesystem>

#include "engine/UnitConstants.h"
#include "engine/UnitUtilities.h"
#include "engine/VersionInfo.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "ui/Melvarin.h"

namespace support {

QApplication& guiApplication() {
    // QApplication keeps referring to argc and argv, so they must be static; the object itself is
    // never deleted.
    static int argc = 1;
    static char name[] = "melvarin-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Call this before opening the modal window: the zero timer fires only once an event loop runs,
// normally the window's own.
void answerNextModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window is shown";
            return;
        }
        answer(modal);
    });
}

ProgramFixture::ProgramFixture() {
    guiApplication();
}

ProgramFixture::~ProgramFixture() {
    stopProgram();
}

void ProgramFixture::startProgram() {
    stopProgram();
    DM = nullptr;
    dm_.reset();
    VersionInfoInitialization(platform::programFilePath());
    CreateApplicationObjects();
    running_ = true;
}

void ProgramFixture::stopProgram() {
    if (!running_) return;
    // Cleared before the teardown, which undoes the steps of startProgram in reverse order.
    running_ = false;
    DestroyApplicationObjects();
    VersionInfoFinalization();
}

void ProgramFixture::breakLanguageLibrary(const std::string& code) {
    // The folder holds a link to the build's library: drop the link, never write through it.
    const std::string library = programFolder.file("lang" + code + ".dll");
    std::filesystem::remove(library);
    writeFile(library, "not a shared library");
}

void ProgramFixture::writeSetting(const std::string& name, const std::string& value) {
    WriteRegistryString(std::string(SettingsKey), name, value, TRootKey::HKEY_CURRENT_USER, true);
}

std::string ProgramFixture::storedSetting(const std::string& name) {
    platform::TRegistry registry;
    const std::string key(SettingsKey);
    if (!registry.KeyExists(key) || !registry.OpenKey(key, false)) return "<none>";
    const std::string value = registry.ReadString(name);
    return value.empty() ? "<none>" : value;
}

}  // namespace support
