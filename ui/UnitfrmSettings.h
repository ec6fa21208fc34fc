#pragma once

#include <QDialog>

#include "ui_UnitfrmSettings.h"

// An empty tool window, made at start-up and never shown.
class TfrmSettings : public QDialog, public Ui::TfrmSettings {
    Q_OBJECT

public:
    explicit TfrmSettings(QWidget* parent = nullptr);
};

// The settings window, made by the program after the main window.
extern TfrmSettings* frmSettings;
