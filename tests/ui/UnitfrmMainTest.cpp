/*
 * Checks the main window's layout, look and behaviour by sending events straight to its widgets
 * and reading their state afterwards. The fixture starts the program, shows the window and records
 * the names that ButtonAction emits, so a test can tell whether a press started an action. The
 * image button tests feed tables of presses to one shared checker, which compares the pressed
 * look, the recorded action and the return to the normal look. The program objects frmMain, DM and
 * AboutBox are shared global state, so tests that loop over several ways of doing something set
 * that state again on each pass.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QBitmap>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolTip>
#include <filesystem>
#include <vector>

#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/ProgramFixture.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/UnitfrmMain.h"

namespace {

// Sends a mouse event as the window system does: to the widget that got the press, with the
// pointer at position in the coordinates of the window.
void sendMouse(QWidget* receiver, QEvent::Type type, Qt::MouseButton button, QPoint position) {
    // The position goes through screen coordinates because the receiver is often not the widget
    // under the pointer: a release over the caption may have to reach the picture that got the
    // press. The receiver then sees its own local point, which may be negative or lie beyond its
    // size.
    const QPointF global = frmMain->mapToGlobal(QPointF(position));
    // Qt reports in buttons() the state after the event, so a released button no longer counts as
    // held, while a press or a double click includes its own button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, receiver->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

// geometry() is relative to the parent, so this is a window position only for direct children of
// the window, which the component test checks for the named ones. For lblExportDB at (80, 299)
// with size 249 x 17 it gives (204, 307).
QPoint centreOf(QWidget* widget) {
    return widget->geometry().center();
}

class UnitfrmMainTest : public support::ProgramFixture {
protected:
    // The ButtonAction connection is made once per test and stays active throughout, so names add
    // up in actions until a test clears the list.
    UnitfrmMainTest() {
        startProgram();
        frmMain->show();
        QObject::connect(frmMain, &TfrmMain::ButtonAction,
                         [this](const QString& name) { actions.push_back(name); });
    }

    // Press on one element, release over a place of the window (sent to the pressed element).
    void pressAndRelease(QWidget* pressed, Qt::MouseButton button, QPoint releaseAt) {
        // Both events go to the pressed widget even when releaseAt lies over another one. This
        // imitates the way Qt keeps sending mouse events to the widget that got the press until
        // the button is released.
        sendMouse(pressed, QEvent::MouseButtonPress, button, centreOf(pressed));
        sendMouse(pressed, QEvent::MouseButtonRelease, button, releaseAt);
    }

    // Looks at both image buttons, so pressing one while disturbing the other also fails.
    // isHidden() tells the widget's own hide state and does not depend on whether the window
    // itself is on screen.
    void expectNormalLook() {
        EXPECT_FALSE(frmMain->imgbtnOpenETSDB->isHidden());
        EXPECT_TRUE(frmMain->imgbtnOpenETSDBBD->isHidden());
        EXPECT_EQ(frmMain->lblOpenETSDB->pos(), QPoint(80, 174));
        EXPECT_FALSE(frmMain->imgbtnExportDB->isHidden());
        EXPECT_TRUE(frmMain->imgbtnExportDBBD->isHidden());
        EXPECT_EQ(frmMain->lblExportDB->pos(), QPoint(80, 299));
    }

    // EnableDisableExportButton takes no argument and works from the flag, so the flag has to be
    // set first. The caption colour changes with this call, as the label test shows.
    void enableExport() {
        frmMain->ExportEnabled = true;
        frmMain->EnableDisableExportButton();
    }

    // A press on one element of the window and its release somewhere in the window.
    struct PressCase {
        // Label for the failure trace; the rows are otherwise hard to tell apart in a test report.
        const char* what;
        QWidget* pressed;
        Qt::MouseButton button;
        // In window coordinates, and allowed to lie outside the window, as {-100, -100} does.
        QPoint releaseAt;
        // Whether the release has to start the button's action exactly once.
        bool acts;
    };

    // An image button's picture and caption, and where its pressed look puts them.
    struct ImageButton {
        QLabel* face;
        QLabel* pressedFace;
        // Window coordinates, like captionAt. For the open button the face goes from (64, 153) to
        // (67, 156) and the caption from (80, 174) to (83, 176), so the picture shifts by 3 and 3
        // but the caption by 3 and 2.
        QPoint pressedFaceAt;
        QLabel* caption;
        QPoint captionAt;
        QString action;
    };

    // A press on the button's picture or caption gives the pressed look (pressed face and
    // caption moved), a press elsewhere leaves the normal one; each release brings the normal
    // look back and starts the button's action where the case says so.
    void expectPresses(const std::vector<PressCase>& cases, const ImageButton& button) {
        for (const PressCase& c : cases) {
            SCOPED_TRACE(c.what);
            // The list is emptied per case so that an action started by an earlier row cannot
            // satisfy or spoil this one.
            actions.clear();
            sendMouse(c.pressed, QEvent::MouseButtonPress, c.button, centreOf(c.pressed));
            // The mouse button plays no part here: a right press on the picture has to show the
            // pressed look too, even where its release starts nothing.
            if (c.pressed == button.face || c.pressed == button.caption) {
                EXPECT_FALSE(button.pressedFace->isHidden());
                EXPECT_EQ(button.pressedFace->pos(), button.pressedFaceAt);
                EXPECT_EQ(button.caption->pos(), button.captionAt);
            } else {
                expectNormalLook();
            }
            sendMouse(c.pressed, QEvent::MouseButtonRelease, c.button, c.releaseAt);
            // Comparing whole lists catches a wrong name and a second emission as well as a
            // missing one.
            EXPECT_EQ(actions,
                      c.acts ? std::vector<QString>{button.action} : std::vector<QString>{});
            expectNormalLook();
        }
    }

    // Opens a database holding one project on DM's connection.
    static void openDatabase(const support::TempDir& folder) {
        // The builder is a temporary that is destroyed at the end of this statement, so it is gone
        // before the connection opens the same file.
        support::DeltaDatabaseBuilder(folder.file("ets.db")).project(1, "House");
        DM->SaDbConnection.ConnectParams.DatabaseFile = folder.file("ets.db");
        // Activating comes last because the connection needs the file name before it opens. The
        // folder has to outlive the open connection, which is why the caller owns it.
        DM->SaDbConnection.SetActive(true);
    }

    // Names emitted by ButtonAction since the last clear, in order of arrival.
    std::vector<QString> actions;
};

TEST_F(UnitfrmMainTest, ComponentsHaveTheirPlacesAndStartStates) {
    // Whole compares position and size. Place compares only the position, for labels whose width
    // depends on their text. Size compares only the size, for the pressed faces, whose position
    // matters once a press shows them.
    enum Check { Whole, Place, Size };
    struct Component {
        const char* name;
        Check check;
        QRect geometry;
        bool visible;
        bool enabled;
    };
    // Zeros in a Place or Size row are fillers that are not compared. The export picture and its
    // caption are listed as enabled although export starts out disabled: that state lives in
    // ExportEnabled and the caption's colour, not in the widgets' enabled flag.
    const Component components[] = {
        {"cmdExportDB", Whole, {211, 378, 185, 33}, false, false},
        {"cmdOpenEstDB", Whole, {216, 342, 153, 33}, false, true},
        {"lblFoundProjects", Whole, {19, 139, 126, 13}, true, true},
        {"cboProjects", Whole, {69, 235, 269, 21}, true, false},
        {"lblMessages", Place, {22, 452, 0, 0}, false, true},
        {"radDBType", Whole, {211, 420, 185, 69}, false, true},
        {"lblOpenFile", Place, {22, 395, 0, 0}, true, true},
        {"Image1", Whole, {0, 0, 413, 524}, true, true},
        {"imgClose", Whole, {378, 11, 19, 19}, true, true},
        {"lblToDragForm", Whole, {7, 0, 370, 25}, true, true},
        {"imgbtnOpenETSDB", Whole, {64, 153, 280, 61}, true, true},
        {"lblOpenETSDB", Whole, {80, 174, 249, 17}, true, true},
        {"imgbtnOpenETSDBBD", Size, {0, 0, 280, 61}, false, true},
        {"imgbtnExportDB", Whole, {64, 277, 280, 61}, true, true},
        {"imgbtnExportDBBD", Size, {0, 0, 280, 61}, false, true},
        {"lblExportDB", Whole, {80, 299, 249, 17}, true, true},
        {"imgAbout", Whole, {24, 24, 353, 97}, true, true},
    };
    for (const Component& component : components) {
        SCOPED_TRACE(component.name);
        auto* widget = frmMain->findChild<QWidget*>(component.name);
        // A fatal check, because the lines below use the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), frmMain);
        if (component.check != Size) {
            EXPECT_EQ(widget->pos(), component.geometry.topLeft());
        }
        if (component.check != Place) {
            EXPECT_EQ(widget->size(), component.geometry.size());
        }
        EXPECT_EQ(!widget->isHidden(), component.visible);
        EXPECT_EQ(widget->isEnabled(), component.enabled);
    }
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    EXPECT_FALSE(frmMain->cboProjects->isEditable());
    EXPECT_EQ(frmMain->radDBType->Item(0)->text(), "MySQL");
    EXPECT_EQ(frmMain->radDBType->Item(1)->text(), "SQL Lite");
}

// Qt keeps sibling widgets in children() from bottom to top, so a later name lies above an earlier
// one. The captions therefore have to follow both faces of their button, or a face would cover
// them. Image1 fills the whole window, so lblFoundProjects, which comes before it, lies underneath
// although it is not hidden.
TEST_F(UnitfrmMainTest, ElementsAreStackedAndTabbedInTheirOrder) {
    const char* stacking[] = {"lblFoundProjects", "Image1",          "imgClose",
                              "lblToDragForm",    "imgbtnOpenETSDB", "imgbtnOpenETSDBBD",
                              "lblOpenETSDB",     "imgbtnExportDB",  "imgbtnExportDBBD",
                              "lblExportDB",      "lblOpenFile",     "lblMessages",
                              "imgAbout",         "radDBType",       "cmdExportDB",
                              "cmdOpenEstDB",     "cboProjects"};
    qsizetype previous = -1;
    for (const char* name : stacking) {
        SCOPED_TRACE(name);
        // A name that is not found gives a null pointer and so index -1, which can never be
        // greater than previous and fails the check.
        const qsizetype place = frmMain->children().indexOf(frmMain->findChild<QWidget*>(name));
        EXPECT_GT(place, previous);
        previous = place;
    }

    const std::vector<QWidget*> tabbed = {frmMain->cmdExportDB, frmMain->cmdOpenEstDB,
                                          frmMain->cboProjects, frmMain->radDBType};
    std::vector<QWidget*> order;
    // The focus chain is a ring that may also hold widgets of no interest here, such as the radio
    // buttons inside the group, so just the four listed ones are collected. Were one of them
    // absent from the ring, the walk would come round again and add a duplicate, and the
    // comparison would fail.
    for (QWidget* widget = frmMain->cmdExportDB; order.size() < tabbed.size();
         widget = widget->nextInFocusChain()) {
        if (std::find(tabbed.begin(), tabbed.end(), widget) != tabbed.end())
            order.push_back(widget);
    }
    EXPECT_EQ(order, tabbed);
}

TEST_F(UnitfrmMainTest, WindowIsAFramelessCentredFullRectangle) {
    EXPECT_TRUE(frmMain->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frmMain->windowTitle(), "Melvarin");
    EXPECT_EQ(frmMain->size(), QSize(413, 524));
    const QRect screen = frmMain->screen()->geometry();
    // Integer division rounds the half pixel down: on a screen of 800 x 600 the window sits at
    // (193, 38), since 387 / 2 gives 193.
    EXPECT_EQ(frmMain->pos(), QPoint((screen.width() - 413) / 2, (screen.height() - 524) / 2));
    // No picture holds the colour key, so the shape is the whole window.
    EXPECT_EQ(frmMain->mask(), QRegion(frmMain->rect()));
}

TEST_F(UnitfrmMainTest, PicturesHoldNoPixelOfTheColourKey) {
    const std::vector<QImage> pictures = {
        frmMain->Image1->pixmap().toImage(), frmMain->imgClose->pixmap().toImage(),
        frmMain->imgbtnOpenETSDB->pixmap().toImage(),
        frmMain->imgbtnOpenETSDBBD->pixmap().toImage(), QImage(":/icon/Melvarin.png")};
    for (const QImage& picture : pictures) {
        // A picture that failed to load has no rows, so the scan below would count zero and pass
        // without having looked at anything.
        ASSERT_FALSE(picture.isNull());
        // RGB32 gives each pixel an opaque alpha, the same as qRgb produces, so the plain number
        // comparison also works for the icon, which has transparent parts.
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        int keyed = 0;
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) keyed += rgb.pixel(x, y) == qRgb(255, 0, 255);
        EXPECT_EQ(keyed, 0);
    }
    EXPECT_EQ(frmMain->Image1->pixmap().size(), QSize(413, 524));
    EXPECT_EQ(frmMain->imgClose->pixmap().size(), QSize(19, 19));
    EXPECT_EQ(frmMain->imgbtnExportDBBD->pixmap().size(), QSize(280, 61));
    // White outside the rounded corners, black panel inside.
    const QImage background = frmMain->Image1->pixmap().toImage();
    // Limits are used in place of exact values because JPEG compression can shift a colour
    // slightly.
    EXPECT_GT(qGray(background.pixel(0, 0)), 240);
    EXPECT_LT(qGray(background.pixel(200, 450)), 16);
}

TEST_F(UnitfrmMainTest, LabelsUseTheirFontsAndColours) {
    struct Look {
        QLabel* label;
        int pixels;
        bool bold;
        bool underline;
        QColor colour;
    };
    const Look looks[] = {
        {frmMain->lblMessages, 11, false, false, Qt::white},
        {frmMain->lblOpenFile, 11, false, true, Qt::white},
        {frmMain->lblOpenETSDB, 15, true, false, Qt::white},
        {frmMain->lblExportDB, 15, true, false, QColor(0x80, 0x80, 0x80)},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.label->objectName().toStdString());
        // Style sheet fonts are applied when a widget is polished, normally at its first show. The
        // status label starts hidden, so without this call its font could still be the default
        // one.
        look.label->ensurePolished();
        // family() returns the requested family, so the check does not need Verdana to be
        // installed.
        EXPECT_EQ(look.label->font().family(), "Verdana");
        EXPECT_EQ(look.label->font().pixelSize(), look.pixels);
        EXPECT_EQ(look.label->font().bold(), look.bold);
        EXPECT_EQ(look.label->font().underline(), look.underline);
        EXPECT_EQ(look.label->palette().color(QPalette::WindowText), look.colour);
        // The captions paint their own black background over the button picture, so the picture
        // has to be black in that place or the label would show as a box.
        EXPECT_EQ(look.label->palette().color(QPalette::Window), QColor(Qt::black));
        EXPECT_TRUE(look.label->autoFillBackground());
    }
    EXPECT_EQ(frmMain->lblOpenFile->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(frmMain->imgAbout->cursor().shape(), Qt::WhatsThisCursor);

    enableExport();
    EXPECT_EQ(frmMain->lblExportDB->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The colour has to follow the flag in both directions, so a caption that has turned white
    // must become grey again.
    frmMain->ExportEnabled = false;
    frmMain->EnableDisableExportButton();
    EXPECT_EQ(frmMain->lblExportDB->palette().color(QPalette::WindowText),
              QColor(0x80, 0x80, 0x80));
}

// The window's style sheet keeps to its own widgets, the drop-down list of projects among them;
// the About box keeps its own.
TEST_F(UnitfrmMainTest, OwnWidgetsAndTheAboutBoxKeepVerdana) {
    frmMain->cboProjects->showPopup();
    QWidget* const widgets[] = {
        frmMain->cboProjects,      frmMain->cboProjects->view(), frmMain->cmdOpenEstDB,
        frmMain->cmdExportDB,      frmMain->radDBType,           frmMain->radDBType->Item(0),
        frmMain->lblFoundProjects, AboutBox->ProductName,        AboutBox->rgLanguage->Item(0)};
    for (QWidget* widget : widgets) {
        // The class name is part of the trace because the object name alone may be empty for inner
        // widgets such as the list view.
        SCOPED_TRACE(widget->metaObject()->className() +
                     (" " + widget->objectName().toStdString()));
        widget->ensurePolished();
        EXPECT_EQ(widget->font().family(), "Verdana");
        EXPECT_EQ(widget->font().pixelSize(), 11);
    }
    frmMain->cboProjects->hidePopup();
}

TEST_F(UnitfrmMainTest, OnlyTheLinkLabelShowsItsHint) {
    for (QLabel* label : {frmMain->lblOpenETSDB, frmMain->imgbtnExportDB, frmMain->lblOpenFile}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // The tool tip is one shared window for the whole application, so the previous label's tip
        // is dismissed before the next request.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &help);
        // Visibility alone is not enough: the text has to be this label's own, or a tip left over
        // from another widget would count.
        const bool shown = QToolTip::isVisible() && QToolTip::text() == label->toolTip();
        EXPECT_EQ(shown, label == frmMain->lblOpenFile);
    }
    QToolTip::hideText();
}

// Starting the action takes a left press and a release on the button. {70, 160} lies on the
// picture but left of the caption, which starts at x = 80; {200, 182} lies on the caption; {-40,
// 182} is left of the window. The right click shows the pressed look but starts nothing.
TEST_F(UnitfrmMainTest, OpenButtonActsOnALeftClickOnItsPictureOrCaption) {
    expectPresses(
        {
            {"left click on the picture",
             frmMain->imgbtnOpenETSDB,
             Qt::LeftButton,
             {70, 160},
             true},
            {"left click on the caption", frmMain->lblOpenETSDB, Qt::LeftButton, {200, 182}, true},
            {"left press released outside",
             frmMain->lblOpenETSDB,
             Qt::LeftButton,
             {-40, 182},
             false},
            {"right click on the picture",
             frmMain->imgbtnOpenETSDB,
             Qt::RightButton,
             {70, 160},
             false},
        },
        {frmMain->imgbtnOpenETSDB,
         frmMain->imgbtnOpenETSDBBD,
         {67, 156},
         frmMain->lblOpenETSDB,
         {83, 176},
         "OpenDB"});
}

// While export is off a press must not even give the pressed look, so the normal look is checked
// between press and release as well as after it.
TEST_F(UnitfrmMainTest, ExportButtonDoesNothingWhileExportIsDisabled) {
    for (QLabel* pressed : {frmMain->imgbtnExportDB, frmMain->lblExportDB}) {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            sendMouse(pressed, QEvent::MouseButtonPress, button, centreOf(pressed));
            expectNormalLook();
            sendMouse(pressed, QEvent::MouseButtonRelease, button, centreOf(pressed));
            expectNormalLook();
        }
    }
    EXPECT_TRUE(actions.empty());
}

// A left press captures the mouse for its element, wherever it is released; the press of another
// button captures nothing, so its release over the export picture or caption acts, whatever it
// was made on.
TEST_F(UnitfrmMainTest, ExportButtonActsOnALeftPressOnItOrAnyOtherReleaseOverIt) {
    enableExport();
    // The project list starts disabled, and a disabled widget ignores mouse events, so the row
    // that presses on it would prove nothing without this.
    frmMain->cboProjects->setEnabled(true);
    const QPoint caption = centreOf(frmMain->lblExportDB);
    // A spot in the lower part of the window, away from both image buttons.
    const QPoint background(30, 480);
    QLabel* picture = frmMain->imgbtnExportDB;
    QLabel* label = frmMain->lblExportDB;
    // The caption's centre (204, 307) lies inside the picture too, while {100, 330} is on the
    // picture only, as the caption ends at y = 315. Unlike the open button, a left press here acts
    // even when released outside the window.
    expectPresses(
        {
            {"left press released outside the window", picture, Qt::LeftButton, {-100, -100}, true},
            {"left click on the caption", label, Qt::LeftButton, caption, true},
            {"right press released over the caption", picture, Qt::RightButton, caption, true},
            {"right press released over the picture", label, Qt::RightButton, {100, 330}, true},
            {"right press released over the background", picture, Qt::RightButton, background,
             false},
            {"middle press released outside the window",
             label,
             Qt::MiddleButton,
             {-100, -100},
             false},
            {"right press on the background released over the caption", frmMain->Image1,
             Qt::RightButton, caption, true},
            {"right press on the close picture released over the picture",
             frmMain->imgClose,
             Qt::RightButton,
             {100, 330},
             true},
            {"middle press on the project list released over the caption", frmMain->cboProjects,
             Qt::MiddleButton, caption, true},
            {"right press on the background released over the background", frmMain->Image1,
             Qt::RightButton, background, false},
            {"left press on the background released over the caption", frmMain->Image1,
             Qt::LeftButton, caption, false},
            {"left press on the close picture released over the picture",
             frmMain->imgClose,
             Qt::LeftButton,
             {100, 330},
             false},
        },
        {picture, frmMain->imgbtnExportDBBD, {67, 280}, label, {83, 301}, "ExportDB"});
    // The presses on the close picture were either made with the right button or released
    // elsewhere, so neither may close the window. The middle press on the project list must not
    // open it.
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_FALSE(frmMain->cboProjects->view()->isVisible());
}

// Each way of closing has to hide the window, leave the connection inactive and store the four
// settings. LastLang is not set here, so ENG is the language the program started with.
TEST_F(UnitfrmMainTest, ClosingSavesTheSettingsBeforeClosingTheConnection) {
    enum How { EscOnWindow, EscOnProjectList, ClosePicture };
    for (How how : {EscOnWindow, EscOnProjectList, ClosePicture}) {
        SCOPED_TRACE(how);
        support::TempDir folder;
        openDatabase(folder);
        DM->LastPath4DB = folder.path();
        DM->LastPathExport = folder.file("out/");
        DM->LastDBType = "2";
        // The previous pass closed the window, so it is shown again before the next way of closing
        // is tried.
        frmMain->show();
        if (how == ClosePicture) {
            pressAndRelease(frmMain->imgClose, Qt::LeftButton, centreOf(frmMain->imgClose));
        } else {
            QWidget* focused = frmMain;
            if (how == EscOnProjectList) {
                // Needed for the key to reach the list at all, since a disabled widget does not
                // handle key events. The window has to close on Esc even when the list is the one
                // that receives it.
                frmMain->cboProjects->setEnabled(true);
                focused = frmMain->cboProjects;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
            QApplication::sendEvent(focused, &escape);
        }
        EXPECT_FALSE(frmMain->isVisible());
        EXPECT_FALSE(DM->SaDbConnection.Active());
        EXPECT_EQ(storedSetting("LastPath4DB"), folder.path());
        EXPECT_EQ(storedSetting("LastPathExport"), folder.file("out/"));
        EXPECT_EQ(storedSetting("LastLang"), "ENG");
        EXPECT_EQ(storedSetting("LastDBType"), "2");
    }
}

// Guards against a key handler that closes the window on more than Esc.
TEST_F(UnitfrmMainTest, OtherKeysLeaveTheWindowOpen) {
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(frmMain, &letter);
    EXPECT_TRUE(frmMain->isVisible());
}

TEST_F(UnitfrmMainTest, StatusLineIsHiddenWhenEmptyAndGrowsToTheRight) {
    frmMain->SetMessage("Ready");
    EXPECT_FALSE(frmMain->lblMessages->isHidden());
    EXPECT_EQ(frmMain->lblMessages->pos(), QPoint(22, 452));
    EXPECT_EQ(frmMain->lblMessages->text(), "Ready");
    // Measured before the longer text is set, since the label is resized with its message while
    // its left edge stays at x = 22.
    const int shortWidth = frmMain->lblMessages->width();
    // The message arrives as single-byte text: byte 0xE9 has to come out as é, whereas the
    // expected literal in the next line is read as UTF-8. The space after the escape matters,
    // because a following hex digit would be taken as part of it.
    frmMain->SetMessage("Caf\xE9 is ready to export its project");
    EXPECT_EQ(frmMain->lblMessages->text(), "Café is ready to export its project");
    EXPECT_EQ(frmMain->lblMessages->pos(), QPoint(22, 452));
    EXPECT_GT(frmMain->lblMessages->width(), shortWidth);
    frmMain->SetMessage("");
    EXPECT_TRUE(frmMain->lblMessages->isHidden());
    EXPECT_EQ(frmMain->lblMessages->text(), "");
}

TEST_F(UnitfrmMainTest, TitleStripSetsTheMoveCursorAndStartsNoAction) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(frmMain->lblToDragForm, &enter);
    // overrideCursor() is null when no override is set, and the next line dereferences it.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
    pressAndRelease(frmMain->lblToDragForm, Qt::LeftButton, {100, 10});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(frmMain->lblToDragForm, &leave);
    // Qt stacks override cursors, so null here proves that each one set since the pointer entered,
    // also during the press, was taken back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(frmMain->isVisible());
}

// A click or a double click on the logo opens the About box; the status line is emptied first
// and the captions follow the language chosen in the box once it closes.
TEST_F(UnitfrmMainTest, AboutPictureOpensTheBoxAndRetranslatesAfterIt) {
    // Qt delivers the second press of a double click as MouseButtonDblClick instead of a press, so
    // a handler for presses alone would miss it.
    for (QEvent::Type press : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        SCOPED_TRACE(press);
        // The first pass ends with German selected; without this reset the second pass would see
        // no change of language.
        DM->SetLanguage("ENG");
        AboutBox->SelectCurrentLanguage();
        frmMain->TranslateForm();
        frmMain->SetMessage("Ready");
        bool statusHiddenMeanwhile = false;
        // The answer has to be arranged before the click, because a modal box keeps control until
        // it is closed. If no box opens, the flag stays false and the check after the click fails.
        support::answerNextModal([&](QWidget* box) {
            statusHiddenMeanwhile = frmMain->lblMessages->isHidden();
            EXPECT_EQ(box, AboutBox);
            AboutBox->rgLanguage->Item(1)->click();
            AboutBox->OKButton->click();
        });
        // Read after the form was translated to English and before the click, so that it can serve
        // as the text that must change.
        const QString english = frmMain->lblOpenETSDB->text();
        const QString aboutLine = AboutBox->ProductName->text();
        sendMouse(frmMain->imgAbout, press, Qt::LeftButton, {200, 60});
        sendMouse(frmMain->imgAbout, QEvent::MouseButtonRelease, Qt::LeftButton, {200, 60});
        EXPECT_TRUE(statusHiddenMeanwhile);
        EXPECT_TRUE(frmMain->lblMessages->isHidden());
        EXPECT_EQ(DM->LanguageCode, "DEU");
        EXPECT_EQ(frmMain->lblOpenETSDB->text(), uiText(DM->Localizer->GetString(100)));
        // Without this check the test would also pass if both languages returned the same text for
        // string 100.
        EXPECT_NE(frmMain->lblOpenETSDB->text(), english);
        // The product line in the box is not among the captions that change with the language.
        EXPECT_EQ(AboutBox->ProductName->text(), aboutLine);
    }
}

}  // namespace
