#pragma once

#include <QApplication>
#include <functional>
#include <string>

#include "tests/support/EngineFixture.h"

namespace support {

// The test program's one QApplication, made on first use (offscreen under ctest).
QApplication& guiApplication();

// Calls answer with the modal window that the event loop shows next; answer must close it.
void answerNextModal(std::function<void(QWidget*)> answer);

// The program as it starts up: EngineFixture's program folder, settings store and recorded
// message boxes, with the fixture's own TDM replaced by the program block's DM, frmMain,
// frmSettings and AboutBox, and the version block of the test program loaded. A test may
// change the settings before startProgram. The program block owns what startProgram made,
// and only that is freed again; a test that never started keeps EngineFixture's TDM.
class ProgramFixture : public EngineFixture {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    void startProgram();
    // Frees what startProgram made, if it runs; the settings and the program folder stay.
    void stopProgram();
    // Replaces the program folder's library of code by a file that cannot be loaded.
    void breakLanguageLibrary(const std::string& code);

    static void writeSetting(const std::string& name, const std::string& value);
    // The stored value; "<none>" when the settings key has no such value.
    static std::string storedSetting(const std::string& name);

private:
    bool running_ = false;
};

}  // namespace support
