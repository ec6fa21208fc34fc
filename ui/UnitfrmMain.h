#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ZQListItem.h"
#include "ui_UnitfrmMain.h"

class QCloseEvent;
class QLabel;
class QMouseEvent;

// The borderless main window, painted by its background picture: two image buttons (open a
// source, create the export file), the project list, the status line, the link to the last
// export file, the close picture, the title strip that drags the window and the hot area over
// the logo that opens the About box. The components are the fields of Ui::TfrmMain.
class TfrmMain : public QWidget, public Ui::TfrmMain {
    Q_OBJECT

public:
    // Builds the window from its form, hidden, and runs FormCreate.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // True once a project has been chosen; while False the export image button does nothing.
    bool ExportEnabled = false;

    void FormCreate();
    void TranslateForm();
    // Shows text (8-bit) in the status line at once; an empty text hides the line.
    void SetMessage(const std::string& text);
    void EnableDisableExportButton();
    // "OpenDB" or "ExportDB"; any other name does nothing.
    void MouseDownOnButton(const std::string& ButtonName);
    void MouseUPOnButton(const std::string& ButtonName);

    void imgbtnOpenETSDBMouseDown();
    void imgbtnOpenETSDBClick();
    void imgbtnOpenETSDBMouseUp();
    void lblOpenETSDBMouseDown();
    void lblOpenETSDBClick();
    void lblOpenETSDBMouseUp();
    void imgbtnExportDBMouseDown();
    void imgbtnExportDBMouseUp();
    void lblExportDBMouseDown();
    void lblExportDBMouseUp();
    void cmdOpenEstDBClick();
    void cmdExportDBClick();
    void cboProjectsClick();
    void lblOpenFileClick();
    void Image1DblClick();
    void imgCloseClick();
    void lblToDragFormMouseDown();
    void lblToDragFormMouseEnter();
    void lblToDragFormMouseLeave();
    // Esc (character 27) closes the window; every other key passes on.
    void FormKeyPress(char Key);
    void FormClose();

    // The open action and the project listing.
    void OpenDatabase();
    bool PopulateProgetti();
    // The export action.
    void ExportDB();

    // The project list's entry at a list index; nullptr outside the list.
    const TZQ_ListItem* ProjectItem(int index) const;

signals:
    // An image button's release handling ran: "OpenDB" or "ExportDB", just before its action.
    void ButtonAction(const QString& ButtonName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The handlers bound to one picture or label, as its mouse events reach it.
    struct MouseBindings {
        void (TfrmMain::*MouseDown)() = nullptr;
        void (TfrmMain::*Click)() = nullptr;
        void (TfrmMain::*MouseUp)() = nullptr;
        void (TfrmMain::*DblClick)() = nullptr;
    };
    // One image button: its faces, its caption and whether it shows its pressed look.
    struct ImageButton {
        QLabel* Face;
        QLabel* PressedFace;
        QLabel* Caption;
        bool Pressed = false;
    };

    bool handleMouse(QObject* watched, QMouseEvent* event);
    QLabel* elementAt(const QPointF& globalPosition) const;
    bool belongsToWindow(QObject* object) const;
    ImageButton* imageButton(const std::string& ButtonName);
    static void showPressedLook(ImageButton& button, bool pressed);
    void run(void (TfrmMain::*handler)());

    // Empties the project list, releasing its entries; no project is chosen afterwards.
    void ClearProjects();
    // Adds an entry at its place in the list, whose texts stay in the order of the user's
    // locale without regard to case.
    void AddProject(std::unique_ptr<TZQ_ListItem> project);
    bool ListDatabaseProjects();
    bool ListArchiveProjects();
    // Raises when no entry is selected.
    TZQ_ListItem& SelectedProject();
    // Runs one of the window's actions inside the guard; a failure sets the default cursor.
    template <class Body>
    void RunAction(const char* procedure, Body&& body);

    std::map<QLabel*, MouseBindings> mouseBindings_;
    ImageButton openButton_;
    ImageButton exportButton_;
    // The buttons pressed in the window whose release has not come yet. Qt hands an ignored
    // release on to the parent widgets, and only the first of these copies counts.
    Qt::MouseButtons pendingReleases_;
    QLabel* captured_ = nullptr;  // the element a left press captured the mouse for, if bound
    bool clickPending_ = false;   // its release over it is a click
    // The entries of cboProjects, in the list's order; the list owns them.
    std::vector<std::unique_ptr<TZQ_ListItem>> projects_;
};

// The main window, made by the program after DM.
extern TfrmMain* frmMain;
