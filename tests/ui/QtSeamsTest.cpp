/*
 * Checks that the platform layer's file dialogs and message boxes, once wireSeamsToQt has run,
 * come up as Qt dialogs with the right content, language, font and owner, and that the user's
 * answer gets back to the caller. Calls that show a box block, so each test queues its answer
 * first; when one box leads to another, the next answer is queued inside the first. The handlers
 * are shared by the whole process, so the fixtures clear them at the end. QtSeamsTest works
 * without the program, the other fixtures with its main window shown.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>
#include <functional>
#include <optional>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "platform/FileDialog.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "ui/QtSeams.h"
#include "ui/UnitfrmMain.h"

namespace {

using platform::TOpenOption;

// Types name into the open dialog and accepts it.
void choose(QWidget* window, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    // This assertion leaves only choose; the calling test goes on.
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
}

class QtSeamsTest : public ::testing::Test {
protected:
    QtSeamsTest() {
        // Qt widgets need a QApplication, so it is made before any handler can open one.
        support::guiApplication();
        wireSeamsToQt();
    }
    ~QtSeamsTest() override {
        // A handler left behind would show a real box in a later test, where nobody answers it.
        platform::setMessageBoxHandler(nullptr);
        platform::setFileDialogHandler(nullptr);
    }

    support::TempDir folder;
};

TEST_F(QtSeamsTest, OpenDialogTakesTheFilterFolderAndOptions) {
    support::writeFile(folder.file("House.knxproj"), "zip");
    platform::TOpenDialog dialog;
    // Names and patterns alternate between the bars, with semicolons between the patterns of one
    // filter.
    dialog.Filter = "ETS database|*.db;*.DB|ETS archive (*.knxproj)|*.knxproj";
    // Counts from 1, so 2 picks the archive filter.
    dialog.FilterIndex = 2;
    dialog.InitialDir = folder.path();
    dialog.Options = {TOpenOption::ofPathMustExist, TOpenOption::ofFileMustExist};
    support::answerNextModal([this](QWidget* window) {
        auto* box = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(box, nullptr);
        // Patterns are added after the name with blanks for semicolons, even when the name already
        // shows its own; that is why *.knxproj appears twice. The selected filter is reported
        // without the added part.
        EXPECT_EQ(box->nameFilters(),
                  QStringList({"ETS database (*.db *.DB)", "ETS archive (*.knxproj) (*.knxproj)"}));
        EXPECT_EQ(box->selectedNameFilter(), "ETS archive (*.knxproj)");
        // Canonical paths are compared because a closing slash or a symbolic link in the temporary
        // folder's path would make equal folders look different.
        EXPECT_EQ(QDir(box->directory()).canonicalPath(),
                  QDir(QString::fromStdString(folder.path())).canonicalPath());
        EXPECT_EQ(box->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptOpen);
        choose(window, "House.knxproj");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(QDir(QString::fromStdString(dialog.FileName)).canonicalPath(),
              QDir(QString::fromStdString(folder.file("House.knxproj"))).canonicalPath());
    EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST_F(QtSeamsTest, CancelledDialogKeepsTheFileName) {
    platform::TOpenDialog dialog;
    dialog.FileName = "House.kvraL";
    dialog.InitialDir = folder.path();
    // Cancels the dialog as its Cancel button would.
    support::answerNextModal([](QWidget* window) { QMetaObject::invokeMethod(window, "reject"); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "House.kvraL");
}

// The export dialog names a file that need not exist, in a folder that must; the program asks
// about replacing a file itself, so the dialog does not.
TEST_F(QtSeamsTest, ExportDialogTakesANewFileInAFolderThatExists) {
    // Also creates the folder. Its accented name has to survive the way into the dialog and back.
    support::writeFile(folder.file("Café/old.kvraL"), "old");
    platform::TOpenDialog dialog;
    dialog.Filter = "Kelvora file|*.kvraL";
    dialog.InitialDir = folder.file("Café/");
    dialog.FileName = "House.kvraL";
    // Without ofFileMustExist, the dialog is expected to save and to take any file name.
    dialog.Options = {TOpenOption::ofOverwritePrompt, TOpenOption::ofPathMustExist};
    support::answerNextModal([](QWidget* window) {
        auto* box = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(box->testOption(QFileDialog::DontConfirmOverwrite));
        // Takes the last two parts of the path, so the temporary folder's name does not matter.
        EXPECT_EQ(box->selectedFiles().value(0).section('/', -2), "Café/House.kvraL");
        // A file in a missing folder is refused with a warning over the dialog, which stays
        // shown where it is and takes the next name.
        const QRect place = box->frameGeometry();
        // Queued before the name is typed, because accepting the dialog opens the warning at once
        // and waits for it.
        support::answerNextModal([box, place](QWidget* warning) {
            EXPECT_NE(qobject_cast<QMessageBox*>(warning), nullptr);
            EXPECT_EQ(warning->parentWidget(), box);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->frameGeometry(), place);
            QMetaObject::invokeMethod(warning, "accept");
            // Queued only after the warning was accepted, so that the next modal window is the
            // file dialog again and not the warning.
            support::answerNextModal([box, place](QWidget* again) {
                EXPECT_EQ(again, box);
                EXPECT_EQ(box->frameGeometry(), place);
                choose(again, "old.kvraL");
            });
        });
        choose(window, "missing/House.kvraL");
    });
    // Returns only after the third answer: the missing folder is refused, the warning closed and
    // old.kvraL accepted.
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.FileName.ends_with("/Café/old.kvraL")) << dialog.FileName;
    EXPECT_EQ(dialog.FilterIndex, 1);
}

TEST_F(QtSeamsTest, MessageBoxShowsPlainTextAndAnswers) {
    using platform::MessageAnswer;
    using platform::MessageButtons;
    using platform::MessageIcon;
    struct Case {
        MessageIcon icon;
        MessageButtons buttons;
        QMessageBox::StandardButton press;
        QMessageBox::Icon shownIcon;
        MessageAnswer answer;
    };
    const Case cases[] = {
        {MessageIcon::Question, MessageButtons::YesNo, QMessageBox::No, QMessageBox::Question,
         MessageAnswer::No},
        {MessageIcon::Question, MessageButtons::YesNo, QMessageBox::Yes, QMessageBox::Question,
         MessageAnswer::Yes},
        {MessageIcon::Error, MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Critical,
         MessageAnswer::Ok},
        {MessageIcon::Information, MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Information,
         MessageAnswer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        support::answerNextModal([&c](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            // The tags stay visible as text, the single byte FC arrives as ü, and the carriage
            // return is dropped.
            EXPECT_EQ(box->text(), "Datei <b>C:\\x</b> \u00fcberschreiben?\nJa");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->windowTitle(), "Kelvora");
            EXPECT_EQ(box->icon(), c.shownIcon);
            const auto buttons = c.buttons == MessageButtons::Ok
                                     ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                     : QMessageBox::Yes | QMessageBox::No;
            EXPECT_EQ(box->standardButtons(), buttons);
            box->button(c.press)->click();
        });
        // The literal is split after \xFC because the b and e that follow are hex digits too and
        // would be read as part of the escape.
        const platform::MessageBoxRequest request{
            "Datei <b>C:\\x</b> \xFC"
            "berschreiben?\r\nJa",
            "Kelvora", c.icon, c.buttons};
        // Blocks until the queued answer presses the button, then maps that button back to the
        // platform's answer.
        EXPECT_EQ(platform::showMessageBox(request), c.answer);
    }
}

// One row of the language table: a locale and the texts Qt is expected to show under it, without
// shortcut marks.
struct SystemLanguage {
    const char* locale;
    const char* open;  // the open dialog's title
    const char* cancel;
    const char* yes;
    const char* no;
};

// The desktop's boxes and file dialogs as users of each language meet them while the main window
// is shown: in the desktop's font, not the main window's, under the caption the program gives
// and no more, with Qt's texts in the user's language.
class SystemBoxesTest : public support::ProgramFixture,
                        public ::testing::WithParamInterface<SystemLanguage> {
protected:
    SystemBoxesTest() {
        // The locale is set first, so that start-up and the wiring already work under it.
        platform::setLocaleForTesting(GetParam().locale);
        startProgram();
        // Comes after the base fixture's set-up, which records message boxes; from here on they
        // are shown on screen.
        wireSeamsToQt();
        frmMain->show();
        // Lets the window system show and activate the main window, which the test relies on.
        QCoreApplication::processEvents();
    }
    ~SystemBoxesTest() override { platform::setFileDialogHandler(nullptr); }

    // Keeps the program's windows waiting; in the desktop's font.
    static void expectDesktopBox(QWidget* box, QWidget* part) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        // Qt can hold a font for each widget class, so the part is compared with the font for its
        // own class.
        EXPECT_EQ(part->font(), QApplication::font(part));
        EXPECT_NE(part->font().family(), "Verdana");
    }

    // Qt marks a button's shortcut letter with &, so "&Yes" becomes "Yes". text() returns a copy,
    // and the button keeps its mark.
    static QString shown(QAbstractButton* button) { return button->text().remove('&'); }
};

TEST_P(SystemBoxesTest, SpeakTheUsersLanguageInTheDesktopsFont) {
    ASSERT_EQ(QApplication::activeWindow(), frmMain);
    support::TempDir folder;
    // The builder is a temporary that is gone at the end of this line, before the lock is taken.
    support::DeltaDatabaseBuilder(folder.file("ets.db")).project(1, "Haus");
    // Held to the end of the test, so the program cannot open the database and has to report an
    // error. Declared after folder, it is released before the folder is removed.
    support::ForeignWriteLock lock(folder.file("ets.db"));
    // The checks inside the inner answer run only if the error box comes; this flag shows that it
    // did.
    bool errorShown = false;
    support::answerNextModal([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        expectDesktopBox(dialog, dialog->findChild<QLabel*>("fileNameLabel"));
        EXPECT_EQ(dialog->windowTitle(), GetParam().open);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(shown(buttons->button(QDialogButtonBox::Cancel)), GetParam().cancel);
        // Queued while the file dialog is still open, since the error box follows inside the same
        // OpenDatabase call once the file is chosen.
        support::answerNextModal([&](QWidget* error) {
            auto* box = qobject_cast<QMessageBox*>(error);
            ASSERT_NE(box, nullptr);
            errorShown = true;
            expectDesktopBox(box, box->findChild<QLabel*>("qt_msgbox_label"));
            // Caption and prefix are the program's own words and stay the same under all three
            // locales; only Qt's texts change.
            EXPECT_EQ(box->windowTitle(), "Error");
            EXPECT_TRUE(box->text().startsWith("Errore: "));
            box->button(QMessageBox::Ok)->click();
        });
        choose(dialog, QString::fromStdString(folder.file("ets.db")));
    });
    frmMain->OpenDatabase();
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(DM->DBKind, DBKindOpenError);

    support::answerNextModal([](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        expectDesktopBox(box, box->button(QMessageBox::Yes));
        // The request below has an empty caption, and the box then carries the program's title.
        EXPECT_EQ(box->windowTitle(), "Melvarin");
        EXPECT_EQ(shown(box->button(QMessageBox::Yes)), GetParam().yes);
        EXPECT_EQ(shown(box->button(QMessageBox::No)), GetParam().no);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(platform::showMessageBox({"Replace?", "", platform::MessageIcon::Question,
                                        platform::MessageButtons::YesNo}),
              platform::MessageAnswer::No);
}

// Runs the test once for each locale. The buttons' texts are compared after their shortcut marks
// are removed.
INSTANTIATE_TEST_SUITE_P(Languages, SystemBoxesTest,
                         ::testing::Values(SystemLanguage{"it_IT", "Apri", "Annulla", "Sì", "No"},
                                           SystemLanguage{"de_DE", "Öffnen", "Abbrechen", "Ja",
                                                          "Nein"},
                                           SystemLanguage{"en_US", "Open", "Cancel", "Yes", "No"}));

// While the main window exists, the desktop's boxes and file dialogs belong to it: dialogs of
// its own, above it and without a task-bar entry, that keep it waiting. Its style sheet keeps to
// its own widgets, so every part of them stays in the desktop's font.
class OwnedBoxesTest : public support::ProgramFixture {
protected:
    OwnedBoxesTest() {
        startProgram();
        // Wired once the program runs, so its boxes come up as real windows instead of being
        // recorded.
        wireSeamsToQt();
        frmMain->show();
        QCoreApplication::processEvents();
    }
    // Clears the process-wide handler, so that later tests do not open this fixture's dialogs.
    ~OwnedBoxesTest() override { platform::setFileDialogHandler(nullptr); }

    static void expectOwnedByTheMainWindow(QWidget* box) {
        EXPECT_EQ(box->parentWidget(), frmMain);
        EXPECT_EQ(box->windowType(), Qt::Dialog);
        // A widget has a window handle only once its native window exists, so this must be called
        // while the box is shown.
        ASSERT_NE(box->windowHandle(), nullptr);
        // The window system goes by the transient parent, not the widget's parent, to keep the box
        // above its owner.
        EXPECT_EQ(box->windowHandle()->transientParent(), frmMain->windowHandle());
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->font(), QApplication::font(box));
        const QList<QWidget*> parts = box->findChildren<QWidget*>();
        // With no parts, the loop below would pass without checking anything.
        ASSERT_FALSE(parts.isEmpty());
        for (QWidget* part : parts) {
            // The brackets make the blank and the object name a std::string first; two plain
            // character pointers cannot be added.
            SCOPED_TRACE(part->metaObject()->className() +
                         (" " + part->objectName().toStdString()));
            // Parts that were never visible may not have their style yet, and a style sheet's font
            // would show only afterwards.
            part->ensurePolished();
            EXPECT_EQ(part->font(), QApplication::font(part));
            EXPECT_NE(part->font().family(), "Verdana");
        }
    }

    // The owner of the box that show puts up through the seam; none when it shows no box.
    static std::optional<QWidget*> ownerOfBoxShownBy(const std::function<void()>& show) {
        // Tells two cases apart: an empty optional means that no box came, one holding nullptr
        // means a box without an owner.
        std::optional<QWidget*> owner;
        support::answerNextModal([&owner](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        show();
        // A box that never came must not be answered later, after owner is gone.
        QCoreApplication::processEvents();
        return owner;
    }
};

TEST_F(OwnedBoxesTest, BoxAndFileDialogBelongToTheMainWindowInTheDesktopsFont) {
    support::answerNextModal([](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        expectOwnedByTheMainWindow(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Open");
        // Cancelling lets OpenDatabase return without a file, so no second box follows.
        QMetaObject::invokeMethod(dialog, "reject");
    });
    frmMain->OpenDatabase();

    support::answerNextModal([](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        expectOwnedByTheMainWindow(box);
        EXPECT_EQ(box->windowTitle(), "Melvarin");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(platform::showMessageBox({"Replace?", "", platform::MessageIcon::Question,
                                        platform::MessageButtons::YesNo}),
              platform::MessageAnswer::No);
}

TEST_F(OwnedBoxesTest, EngineBoxesBelongToTheMainWindowWhileItExists) {
    // Makes each switch to DEU fail and put up a box. The language does not change, so the same
    // call can be used twice.
    breakLanguageLibrary("DEU");
    const auto failedSwitch = [] { DM->SetLanguage("DEU"); };
    EXPECT_EQ(ownerOfBoxShownBy(failedSwitch), frmMain);
    // The owner depends on the main window's existence, not on its being visible.
    frmMain->hide();
    EXPECT_EQ(ownerOfBoxShownBy(failedSwitch), frmMain);
    stopProgram();
    // DM was freed with the program, so the box is asked for directly. An optional without a value
    // does not equal nullptr, so this also proves that the box was shown.
    EXPECT_EQ(ownerOfBoxShownBy([] {
                  platform::showMessageBox(
                      {"Log", "", platform::MessageIcon::None, platform::MessageButtons::Ok});
              }),
              nullptr);
}

}  // namespace
