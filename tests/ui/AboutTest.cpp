/*
 * Checks the About box of a started program: its fixed layout, its place over the main window,
 * what closes it, and how its language buttons mark, switch and store a language. Showing the box
 * blocks until it closes, so each test first hands answerNextModal a function that looks at the
 * box while it is up and then clicks OK. The language tests compare the marked button,
 * DM->LanguageCode and the stored LastLang. A stored language is written before startProgram,
 * because start-up applies it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <string>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitUtilities.h"
#include "engine/VersionInfo.h"
#include "platform/Registry.h"
#include "tests/support/ProgramFixture.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/UnitfrmMain.h"

namespace {

class AboutTest : public support::ProgramFixture {};

TEST_F(AboutTest, BoxIsABlackFramelessDialogWithItsPanels) {
    startProgram();
    EXPECT_TRUE(AboutBox->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(AboutBox->size(), QSize(393, 306));
    EXPECT_EQ(AboutBox->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(AboutBox->windowTitle(), "About Melvarin");
    EXPECT_FALSE(GetFileVersionString(1).empty());
    EXPECT_EQ(AboutBox->Panel1->geometry(), QRect(8, 8, 377, 113));
    EXPECT_EQ(AboutBox->Panel2->geometry(), QRect(9, 123, 377, 137));
    EXPECT_EQ(AboutBox->ProgramIcon->parentWidget(), AboutBox->Panel1);
    EXPECT_EQ(AboutBox->ProgramIcon->geometry(), QRect(1, 1, 65, 65));
    EXPECT_FALSE(AboutBox->ProgramIcon->pixmap().isNull());
    EXPECT_EQ(AboutBox->ProductName->pos(), QPoint(81, 9));
    EXPECT_EQ(AboutBox->Version->pos(), QPoint(81, 41));
    EXPECT_EQ(AboutBox->Version->text(),
              uiText(DM->Localizer->GetString(119)) + " : " + uiText(GetFileVersionString(1)));
    EXPECT_EQ(AboutBox->OKButton->geometry(), QRect(167, 266, 75, 25));
    EXPECT_TRUE(AboutBox->OKButton->isDefault());
    EXPECT_EQ(AboutBox->rgLanguage->parentWidget(), AboutBox->Panel2);
    EXPECT_EQ(AboutBox->rgLanguage->geometry(), QRect(120, 6, 129, 123));
    const char* items[] = {"Italiano", "Deutsch", "English"};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* item = AboutBox->rgLanguage->Item(i);
        EXPECT_EQ(item->text(), items[i]);
        // The box has not been shown yet, and a widget's style is otherwise applied only at its
        // first show.
        item->ensurePolished();
        EXPECT_EQ(item->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    EXPECT_EQ(AboutBox->rgLanguage->Item(3), nullptr);

    // Must come before exec, which does not return until the box is closed.
    support::answerNextModal([](QWidget*) { AboutBox->OKButton->click(); });
    EXPECT_EQ(AboutBox->exec(), QDialog::Accepted);
}

// The box's frame is centred over the main window's frame each time it is shown: 10, 109 from
// the main window's corner for the frameless 393 x 306 box over the frameless 413 x 524 window.
// The offscreen window system gives a window that asks for one a frame of 2 pixels all round.
TEST_F(AboutTest, BoxIsCentredOverTheMainWindowWhenShown) {
    struct Frames {
        const char* what;
        bool mainWindowFramed;
        bool boxFramed;
    };
    const Frames cases[] = {
        {"no frames", false, false},
        {"a framed main window", true, false},
        {"both framed", true, true},
    };
    for (const Frames& c : cases) {
        SCOPED_TRACE(c.what);
        startProgram();
        // Replaces all the window's flags, the frameless one included. This comes before show
        // because changing the flags of a visible window hides it.
        if (c.mainWindowFramed) frmMain->setWindowFlags(Qt::Window);
        if (c.boxFramed) AboutBox->setWindowFlags(Qt::Dialog);
        for (const QPoint place : {QPoint(40, 30), QPoint(300, 60)}) {
            SCOPED_TRACE(place.x());
            frmMain->move(place);
            frmMain->show();
            QCoreApplication::processEvents();
            ASSERT_EQ(frmMain->frameGeometry().topLeft(), place);
            // Confirms that the window system really added or left out the frame; otherwise the
            // case would test nothing of its own.
            ASSERT_EQ(frmMain->frameGeometry() != frmMain->geometry(), c.mainWindowFramed);
            QRect shownFrame;
            QRect shown;
            support::answerNextModal([&](QWidget*) {
                // Both rectangles are taken before the click, while the box is still on screen.
                shownFrame = AboutBox->frameGeometry();
                shown = AboutBox->geometry();
                AboutBox->OKButton->click();
            });
            frmMain->Image1DblClick();
            const QRect over = frmMain->frameGeometry();
            EXPECT_EQ(shownFrame.size() != shown.size(), c.boxFramed);
            // With only the main window framed, its frame is 417 x 528, so the box starts (417 -
            // 393) / 2 = 12 and (528 - 306) / 2 = 111 from the frame's corner. Less the frame's 2
            // pixels, that is 10, 109 from the client area.
            EXPECT_EQ(shownFrame.topLeft(),
                      over.topLeft() + QPoint((over.width() - shownFrame.width()) / 2,
                                              (over.height() - shownFrame.height()) / 2));
            // The frames are even all round, so the client areas are centred as well.
            EXPECT_EQ(shown.topLeft() - frmMain->geometry().topLeft(), QPoint(10, 109));
        }
        // The next case needs windows with their original flags, so the program is made anew.
        stopProgram();
    }
}

TEST_F(AboutTest, EscDoesNotCloseTheBoxOnlyOkDoes) {
    startProgram();
    bool visibleAfterEsc = false;
    support::answerNextModal([&](QWidget*) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the visibility read next already shows
        // its effect. The event stays on the stack, as sendEvent does not take it over.
        QCoreApplication::sendEvent(AboutBox, &esc);
        visibleAfterEsc = AboutBox->isVisible();
        AboutBox->OKButton->click();
    });
    EXPECT_EQ(AboutBox->exec(), QDialog::Accepted);
    EXPECT_TRUE(visibleAfterEsc);
}

TEST_F(AboutTest, MarksTheCurrentLanguageAndAppliesItAgainAtStartUp) {
    struct StartLanguage {
        const char* stored;
        int marked;
        const char* current;  // the language after start-up, also stored again
    };
    // FRA has no button of its own: English is marked, and that switches to it and stores ENG. XYZ
    // marks nothing (-1) and so stays the language.
    const StartLanguage languages[] = {
        {"ITA", 0, "ITA"}, {"DEU", 1, "DEU"},  {"ENG", 2, "ENG"},
        {"FRA", 2, "ENG"}, {"XYZ", -1, "XYZ"},
    };
    for (const StartLanguage& language : languages) {
        SCOPED_TRACE(language.stored);
        writeSetting("LastLang", language.stored);
        startProgram();
        EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), language.marked);
        EXPECT_EQ(DM->LanguageCode, language.current);
        EXPECT_EQ(storedSetting("LastLang"), language.current);
        // Frees the program but keeps the settings; the next round overwrites LastLang before it
        // starts again.
        stopProgram();
    }
    EXPECT_TRUE(messageBoxes.empty());
}

// Applying a language stores it; the emptied setting shows that nothing was applied.
TEST_F(AboutTest, ClickingTheMarkedLanguageDoesNothing) {
    startProgram();
    ASSERT_EQ(AboutBox->rgLanguage->ItemIndex(), 2);
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string(SettingsKey), false));
    registry.WriteString("LastLang", "");
    AboutBox->rgLanguage->Item(2)->click();
    EXPECT_EQ(storedSetting("LastLang"), "<none>");
    EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), 2);
}

TEST_F(AboutTest, ChoosingALanguageSwitchesAndStoresIt) {
    startProgram();
    const QString englishLine = AboutBox->ProductName->text();
    AboutBox->rgLanguage->Item(0)->click();
    EXPECT_EQ(DM->LanguageCode, "ITA");
    EXPECT_EQ(storedSetting("LastLang"), "ITA");
    EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), 0);
    // The switch does not translate the open box's own product line again.
    EXPECT_EQ(AboutBox->ProductName->text(), englishLine);
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(AboutTest, LanguageWhoseLibraryCannotBeLoadedShowsText122AndKeepsTheLanguage) {
    breakLanguageLibrary("DEU");
    startProgram();
    AboutBox->rgLanguage->Item(1)->click();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, DM->Localizer->GetString(122));
    // Two empty texts would also pass the comparison above, so the message must have content.
    EXPECT_FALSE(messageBoxes[0].text.empty());
    EXPECT_EQ(DM->LanguageCode, "ENG");
    EXPECT_EQ(storedSetting("LastLang"), "ENG");
    // The click was on Deutsch; after the failed load the mark has to be back on English, in step
    // with the language still in use.
    EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), 2);
}

}  // namespace
