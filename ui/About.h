#pragma once

#include <QDialog>

class QKeyEvent;
class QShowEvent;

#include "ui_About.h"

// The borderless About box: the program's icon, product name and file version, and the choice
// of the language of the program's texts. Made hidden at start-up, shown modally any number of
// times; its texts are taken once, when it is made.
class TAboutBox : public QDialog, public Ui::TAboutBox {
    Q_OBJECT

public:
    // Builds the box from its form, hidden, and runs FormCreate.
    explicit TAboutBox(QWidget* parent = nullptr);

    void FormCreate();
    void FillTexts();
    // Marks the item of DM's language; marking another item applies it (rgLanguageClick).
    void SelectCurrentLanguage();
    // Applies the marked language; when its library cannot be loaded, marks the current again.
    void rgLanguageClick();
    void OKButtonClick();

protected:
    // Centred over the window it belongs to, frames included, each time it is shown.
    void showEvent(QShowEvent* event) override;
    // The box closes through its OK button (or Enter) only: Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;
};

// The About box, made by the program after the settings window.
extern TAboutBox* AboutBox;
