#include <gtest/gtest.h>

#include <QPushButton>

#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/VersionInfo.h"
#include "tests/support/ProgramFixture.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/UnitfrmMain.h"
#include "ui/UnitfrmSettings.h"

namespace {

class MelvarinTest : public support::ProgramFixture {
protected:
    static QString text(int id) { return uiText(DM->Localizer->GetString(id)); }
};

TEST_F(MelvarinTest, MakesTheObjectsHiddenWithTheTextsOfTheLanguageLibrary) {
    startProgram();
    ASSERT_NE(DM, nullptr);
    ASSERT_NE(frmMain, nullptr);
    ASSERT_NE(frmSettings, nullptr);
    ASSERT_NE(AboutBox, nullptr);
    EXPECT_EQ(applicationTitle(), "Melvarin");
    // A display name of its own would be appended to the title of every window.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_FALSE(frmSettings->isVisible());
    EXPECT_FALSE(AboutBox->isVisible());

    ASSERT_EQ(DM->LanguageCode, "ENG");
    EXPECT_FALSE(text(100).isEmpty());
    EXPECT_EQ(frmMain->lblOpenETSDB->text(), text(100));
    EXPECT_EQ(frmMain->cmdOpenEstDB->text(), text(100));
    EXPECT_EQ(frmMain->imgbtnOpenETSDB->toolTip(), text(100));
    EXPECT_EQ(frmMain->lblFoundProjects->text(), text(101));
    EXPECT_EQ(frmMain->radDBType->title(), text(102));
    EXPECT_EQ(frmMain->lblExportDB->text(), text(103));
    EXPECT_EQ(frmMain->cmdExportDB->text(), text(103));
    EXPECT_EQ(frmMain->imgbtnExportDB->toolTip(), text(103));
    EXPECT_EQ(frmMain->lblOpenFile->toolTip(), text(123));
    EXPECT_EQ(frmMain->lblOpenFile->text(), "");
    // The pressed faces keep the hints of the form.
    EXPECT_EQ(frmMain->imgbtnOpenETSDBBD->toolTip(), "ETS Datenbank öffnen");
    EXPECT_EQ(frmMain->imgClose->toolTip(), "Chiudi");
    EXPECT_TRUE(frmMain->lblMessages->isHidden());
    EXPECT_EQ(frmMain->radDBType->ItemIndex(), 1);

    EXPECT_EQ(AboutBox->ProductName->text(),
              text(118) + " : " + uiText(GetVersionInfoString("ProductName")));
    EXPECT_EQ(AboutBox->rgLanguage->title(), text(121));
    EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), 2);

    EXPECT_EQ(frmSettings->windowTitle(), "Ets2Kelvora - Impostazioni");
    EXPECT_EQ(frmSettings->size(), QSize(414, 322));
    EXPECT_EQ(frmSettings->windowType(), Qt::Tool);
    EXPECT_TRUE(messageBoxes.empty());
}

// A test that ends before the program starts leaves the fixture's own data module to the
// fixture, which frees it once.
TEST_F(MelvarinTest, FixtureThatNeverStartsTheProgramFreesItsOwnDataModuleOnce) {
    ASSERT_NE(DM, nullptr);
    EXPECT_EQ(DM, dm_.get());
    EXPECT_EQ(frmMain, nullptr);
}

// The About box, made after the main window, marks "English" for "FRA" and so switches to
// English; the main window keeps the French texts it loaded until the box has been closed.
TEST_F(MelvarinTest, FrenchSettingSwitchesToEnglishAfterTheMainWindowWasTranslated) {
    writeSetting("LastLang", "FRA");
    startProgram();
    EXPECT_EQ(DM->LanguageCode, "ENG");
    EXPECT_EQ(storedSetting("LastLang"), "ENG");
    EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), 2);

    DM->Localizer->SetLanguage("FRA");
    const QString french = text(100);
    DM->Localizer->SetLanguage("ENG");
    ASSERT_NE(french, text(100));
    EXPECT_EQ(frmMain->lblOpenETSDB->text(), french);

    support::answerNextModal(
        [](QWidget* box) { box->findChild<QPushButton*>("OKButton")->click(); });
    frmMain->Image1DblClick();
    EXPECT_EQ(frmMain->lblOpenETSDB->text(), text(100));
}

TEST_F(MelvarinTest, FrenchSettingWithoutTheEnglishLibraryKeepsFrench) {
    writeSetting("LastLang", "FRA");
    breakLanguageLibrary("ENG");
    startProgram();
    EXPECT_EQ(DM->LanguageCode, "FRA");
    EXPECT_EQ(storedSetting("LastLang"), "FRA");
    EXPECT_EQ(AboutBox->rgLanguage->ItemIndex(), 2);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, DM->Localizer->GetString(122));
    EXPECT_FALSE(messageBoxes[0].text.empty());
}

}  // namespace
