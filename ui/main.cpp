/*
 * Brackets the program's run between paired set-up and tear-down calls, undone in reverse order.
 */
#include <QApplication>

#include "engine/VersionInfo.h"
#include "platform/Environment.h"
#include "ui/Melvarin.h"
#include "ui/QtSeams.h"

int main(int argc, char** argv) {
    VersionInfoInitialization(platform::programFilePath());
    // Qt allows no widget to be built before this exists.
    QApplication application(argc, argv);
    wireSeamsToQt();
    CreateApplicationObjects();
    const int result = RunApplication();
    DestroyApplicationObjects();
    VersionInfoFinalization();
    return result;
}
