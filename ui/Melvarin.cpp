/*
 * Makes the program's objects, runs the event loop and frees the objects again. The three
 * functions are to be called in the order they stand in, since each relies on the globals the
 * first one sets.
 */
#include "ui/Melvarin.h"

#include <QApplication>
#include <QIcon>

#include "engine/UnitDM.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/UnitfrmMain.h"
#include "ui/UnitfrmSettings.h"

void CreateApplicationObjects() {
    initResources();
    setApplicationTitle("Melvarin");
    // Before DM, whose creation may already show a box.
    installSystemTranslations();
    QGuiApplication::setWindowIcon(QIcon(":/icon/Melvarin.png"));
    DM = new TDM();
    frmMain = new TfrmMain();
    // The first window made is the application's main window.
    setMainWindow(frmMain);
    frmSettings = new TfrmSettings(frmMain);
    AboutBox = new TAboutBox(frmMain);
}

int RunApplication() {
    frmMain->show();
    return QApplication::exec();
}

void DestroyApplicationObjects() {
    // The box is a child of frmMain, which would free it too; deleting it first prevents a second
    // delete.
    delete AboutBox;
    AboutBox = nullptr;
    delete frmSettings;
    frmSettings = nullptr;
    setMainWindow(nullptr);
    delete frmMain;
    frmMain = nullptr;
    delete DM;
    DM = nullptr;
    removeSystemTranslations();
}
