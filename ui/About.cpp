/*
 * Fills the About box with the product name, the version and the language choice, and hands a
 * newly marked language to DM. The constructor builds the form, wires the radio group and the OK
 * button through runHandler and then runs FormCreate. FormCreate reads DM and its localizer, so DM
 * must exist before the box is made.
 */
#include "ui/About.h"

#include <QIcon>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>
#include <string>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/VersionInfo.h"
#include "ui/Application.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    initResources();
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(size());
    connect(rgLanguage, &TRadioGroup::Click, this,
            [this] { runHandler([this] { rgLanguageClick(); }); });
    connect(OKButton, &QPushButton::clicked, this,
            [this] { runHandler([this] { OKButtonClick(); }); });
    FormCreate();
}

void TAboutBox::showEvent(QShowEvent* event) {
    if (const QWidget* owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        const QSize outer = frameGeometry().size();
        // An owner 800 wide at x 100 and a box 300 wide give 100 + (800 - 300) / 2 = 350.
        move(over.x() + (over.width() - outer.width()) / 2,
             over.y() + (over.height() - outer.height()) / 2);
    }
    QDialog::showEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void TAboutBox::FormCreate() {
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    ProgramIcon->setPixmap(QIcon(":/icon/Melvarin.png").pixmap(iconSize, iconSize));
    FillTexts();
    SelectCurrentLanguage();
}

void TAboutBox::FillTexts() {
    const std::string product = GetVersionInfoString("ProductName");
    // Appends to the title set by the form, so a second call would add the product name again.
    setWindowTitle(windowTitle() + uiText(product));
    ProductName->setText(uiText(DM->Localizer->GetString(118) + " : " + product));
    ProductName->adjustSize();
    Version->setText(uiText(DM->Localizer->GetString(119) + " : " + GetFileVersionString(1)));
    Version->adjustSize();
    rgLanguage->setTitle(uiText(DM->Localizer->GetString(121)));
}

void TAboutBox::SelectCurrentLanguage() {
    for (int i = 0; i < static_cast<int>(LanguageCodes.size()); ++i) {
        // Marking a different item emits Click, so rgLanguageClick also runs from here; a code
        // that matches no item leaves the mark as it was.
        if (LanguageCodes[i] == DM->LanguageCode) rgLanguage->setItemIndex(i);
    }
}

void TAboutBox::rgLanguageClick() {
    // Click is emitted when a button becomes marked, so ItemIndex is not -1 here.
    const std::string code(LanguageCodes[rgLanguage->ItemIndex()]);
    if (!DM->SetLanguage(code)) SelectCurrentLanguage();
}

void TAboutBox::OKButtonClick() {
    accept();
}
