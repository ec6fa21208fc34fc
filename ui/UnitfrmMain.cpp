/*
 * Runs the main window: it opens a database or project archive through DM, lists the projects
 * found and exports the chosen one to a file. Labels serve as buttons in the frameless window:
 * eventFilter sees the application's events first, and handleMouse turns presses and releases into
 * the handlers of mouseBindings_. Opening and exporting do their work inside RunAction.
 * cboProjects and projects_ hold the same projects in the same order, so an index into one is
 * valid for the other. DM and its localizer must exist before the window is made.
 */
#include "ui/UnitfrmMain.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCollator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWindow>
#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/Guard.h"
#include "engine/UnitArchiveFiles.h"
#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitTXTFileGenerator.h"
#include "engine/UnitUtilities.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/NativeXml.h"
#include "platform/QtPath.h"
#include "platform/SaDataset.h"
#include "platform/TextCase.h"
#include "ui/About.h"
#include "ui/Application.h"

TfrmMain* frmMain = nullptr;

namespace {

// Pixels of exactly this colour are see-through.
const QColor ColourKey(0xFF, 0x00, 0xFF);

const char* const ProjectListSql = "SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT";

std::string ansiText(int id) {
    return DM->Localizer->GetString(id);
}

QString text(int id) {
    return uiText(ansiText(id));
}

// With its closing "/".
platform::NativePath folderOf(const platform::NativePath& path) {
    // "/a/b.db" gives "/a/". Without a slash rfind returns npos, npos + 1 wraps to 0, and the
    // result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

// The open dialog's filter index from the stored source type. A damaged value (no whole number)
// picks the first filter instead of ending the action: only a checked file writes the value
// again, so ending would keep the dialog from ever showing.
int openFilterIndex(const std::string& lastDBType) {
    int index = 0;
    const char* end = lastDBType.data() + lastDBType.size();
    const auto [stop, error] = std::from_chars(lastDBType.data(), end, index);
    // "2" gives 2. "2x" stops before the end and gives 1, and an empty text fails to parse and
    // gives 1 too. A whole number outside the filter list passes through; the Qt dialog clamps it.
    return error == std::errc() && stop == end && !lastDBType.empty() ? index : 1;
}

// Lets the status text and the repaint reach the screen before a long step; user input stays
// queued, so no click can start another action while this one holds its project entry.
void handleOneMessage() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void showBox(const std::string& message, const std::string& caption, platform::MessageIcon icon) {
    platform::showMessageBox({message, caption, icon, platform::MessageButtons::Ok});
}

// The project list's entries are 13 pixels high.
class ProjectItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
};

// The file dialog's default name for a project, from its UTF-8 name, so that the name keeps all
// its letters: each step trims, then replaces.
platform::NativePath defaultExportFileName(const std::string& projectName,
                                           std::string_view extension) {
    static const std::pair<const char*, const char*> Replacements[] = {
        {" ", "_"}, {"\"", ""}, {"'", ""}, {"\\", ""}, {"/", ""}, {":", ""},
        {"*", ""},  {"?", ""},  {"<", ""}, {">", ""},  {"|", ""}, {",", ""}};
    std::string name = projectName;
    // "Hall 1/2" turns into "Hall_1/2" and then "Hall_12". The underscore put in for a space is
    // not in the table, so later steps leave it alone.
    for (const auto& [pattern, replacement] : Replacements) {
        name = ReplaceString(name, pattern, replacement);
    }
    return name + "." + std::string(extension);
}

std::string exportFilter(bool mysqlDialect, std::string_view extension) {
    const std::string ext(extension);
    // The extension "abc" ends the text in "(*.abc)|*.abc": a description, a bar and a pattern,
    // the pair that the file dialog splits at the bar.
    return (mysqlDialect ? "Kvra MySQL importfile (*." : "Kvra SQLLite Import File (*.") + ext +
           ")|*." + ext;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    initResources();
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The window takes the size of its background picture, from which FormCreate also cuts its
    // shape.
    setFixedSize(Image1->size());
    const QRect screenArea = screen()->geometry();
    // Needs the final size set above. On a 1920 x 1080 screen at the origin the centre is (959,
    // 539); a 400 x 300 window has its own centre at (199, 149), so its corner goes to (760, 390).
    move(screenArea.center() - rect().center());

    cboProjects->setItemDelegate(new ProjectItemDelegate(cboProjects));
    openButton_ = {imgbtnOpenETSDB, imgbtnOpenETSDBBD, lblOpenETSDB};
    exportButton_ = {imgbtnExportDB, imgbtnExportDBBD, lblExportDB};
    // The handlers stand in the order MouseDown, Click, MouseUp, DblClick; those left out are null
    // and handleMouse skips them. The open button acts on Click, so a left release must come over
    // the element that was pressed. The export button acts on MouseUp, which the pressed element
    // gets wherever the left button is released.
    mouseBindings_ = {
        {imgbtnOpenETSDB,
         {&TfrmMain::imgbtnOpenETSDBMouseDown, &TfrmMain::imgbtnOpenETSDBClick,
          &TfrmMain::imgbtnOpenETSDBMouseUp}},
        {lblOpenETSDB,
         {&TfrmMain::lblOpenETSDBMouseDown, &TfrmMain::lblOpenETSDBClick,
          &TfrmMain::lblOpenETSDBMouseUp}},
        {imgbtnExportDB,
         {&TfrmMain::imgbtnExportDBMouseDown, nullptr, &TfrmMain::imgbtnExportDBMouseUp}},
        {lblExportDB, {&TfrmMain::lblExportDBMouseDown, nullptr, &TfrmMain::lblExportDBMouseUp}},
        {lblOpenFile, {nullptr, &TfrmMain::lblOpenFileClick}},
        {imgAbout, {nullptr, &TfrmMain::Image1DblClick, nullptr, &TfrmMain::Image1DblClick}},
        {imgClose, {nullptr, &TfrmMain::imgCloseClick}},
        {lblToDragForm, {&TfrmMain::lblToDragFormMouseDown}},
    };
    connect(cmdOpenEstDB, &QPushButton::clicked, this,
            [this] { run(&TfrmMain::cmdOpenEstDBClick); });
    connect(cmdExportDB, &QPushButton::clicked, this, [this] { run(&TfrmMain::cmdExportDBClick); });
    // activated reports a choice by the user, not a change made from code, so the
    // setCurrentIndex(-1) in AddProject does not enable the export.
    connect(cboProjects, &QComboBox::activated, this, [this] { run(&TfrmMain::cboProjectsClick); });
    // Key preview and the class library's mouse rules need every event of the window first.
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // Keeps events from reaching eventFilter while the members it reads are being destroyed.
    qApp->removeEventFilter(this);
}

void TfrmMain::FormCreate() {
    // Pixels of the key colour are left out of the mask, so they are neither drawn nor part of the
    // window's mouse area.
    const QBitmap shape = Image1->pixmap().createMaskFromColor(ColourKey, Qt::MaskInColor);
    setMask(shape);
    radDBType->setItemIndex(DBTypeSQLite);
    TranslateForm();
    SetMessage("");
    lblOpenFile->clear();
    lblOpenFile->adjustSize();
}

// Runs at creation and again after the About box, where the language may have changed. It does not
// renew the status text, which is why Image1DblClick clears that before it opens the box.
void TfrmMain::TranslateForm() {
    cmdOpenEstDB->setText(text(100));
    lblOpenETSDB->setText(text(100));
    lblOpenETSDB->setToolTip(lblOpenETSDB->text());
    imgbtnOpenETSDB->setToolTip(lblOpenETSDB->text());
    lblFoundProjects->setText(text(101));
    radDBType->setTitle(text(102));
    cmdExportDB->setText(text(103));
    lblOpenFile->setToolTip(text(123));
    lblExportDB->setText(text(103));
    lblExportDB->setToolTip(text(103));
    imgbtnExportDB->setToolTip(lblExportDB->toolTip());
}

void TfrmMain::SetMessage(const std::string& text) {
    lblMessages->setText(uiText(text));
    lblMessages->adjustSize();
    lblMessages->setVisible(!text.empty());
    // Synchronous, so the status shows before a long operation that follows.
    repaint();
}

// Call this after each change of ExportEnabled. It sets the caption's colour alone; the clicks
// themselves are held back in imageButton.
void TfrmMain::EnableDisableExportButton() {
    QPalette colours = lblExportDB->palette();
    colours.setColor(QPalette::WindowText,
                     ExportEnabled ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x80, 0x80, 0x80));
    lblExportDB->setPalette(colours);
}

// Null tells the caller to ignore the event. Press and release both ask here, so while
// ExportEnabled is false the export button neither looks pressed nor starts an export.
TfrmMain::ImageButton* TfrmMain::imageButton(const std::string& ButtonName) {
    if (ButtonName == "OpenDB") return &openButton_;
    if (ButtonName == "ExportDB" && ExportEnabled) return &exportButton_;
    return nullptr;
}

void TfrmMain::showPressedLook(ImageButton& button, bool pressed) {
    // The caption is moved by a relative step, so a repeated call with the same state would push
    // it further each time. A caption at (15, 25) goes to (18, 27) when pressed and back to (15,
    // 25) when released.
    if (button.Pressed == pressed) return;
    button.Pressed = pressed;
    if (pressed) button.PressedFace->move(button.Face->pos() + QPoint(3, 3));
    button.Face->setVisible(!pressed);
    button.PressedFace->setVisible(pressed);
    button.Caption->move(button.Caption->pos() + (pressed ? QPoint(3, 2) : QPoint(-3, -2)));
}

void TfrmMain::MouseDownOnButton(const std::string& ButtonName) {
    if (ImageButton* button = imageButton(ButtonName)) showPressedLook(*button, true);
}

void TfrmMain::MouseUPOnButton(const std::string& ButtonName) {
    ImageButton* button = imageButton(ButtonName);
    if (button == nullptr) return;
    // The released look is painted before the action starts, since the action opens a dialog and
    // may then work for a long time.
    showPressedLook(*button, false);
    repaint();
    emit ButtonAction(QString::fromStdString(ButtonName));
    if (button == &openButton_) {
        OpenDatabase();
    } else {
        ExportDB();
    }
}

void TfrmMain::imgbtnOpenETSDBMouseDown() {
    MouseDownOnButton("OpenDB");
}
void TfrmMain::imgbtnOpenETSDBClick() {
    MouseUPOnButton("OpenDB");
}
// Nothing is left to do here: the open button has already acted in Click, which handleMouse runs
// before MouseUp.
void TfrmMain::imgbtnOpenETSDBMouseUp() {}
void TfrmMain::lblOpenETSDBMouseDown() {
    MouseDownOnButton("OpenDB");
}
void TfrmMain::lblOpenETSDBClick() {
    MouseUPOnButton("OpenDB");
}
void TfrmMain::lblOpenETSDBMouseUp() {}
void TfrmMain::imgbtnExportDBMouseDown() {
    MouseDownOnButton("ExportDB");
}
void TfrmMain::imgbtnExportDBMouseUp() {
    MouseUPOnButton("ExportDB");
}
void TfrmMain::lblExportDBMouseDown() {
    MouseDownOnButton("ExportDB");
}
void TfrmMain::lblExportDBMouseUp() {
    MouseUPOnButton("ExportDB");
}
void TfrmMain::cmdOpenEstDBClick() {
    OpenDatabase();
}
void TfrmMain::cmdExportDBClick() {
    ExportDB();
}
// The export has two entrances, and both are opened: the push button by setEnabled, the label by
// ExportEnabled. Which project was chosen is read later, by SelectedProject.
void TfrmMain::cboProjectsClick() {
    cmdExportDB->setEnabled(true);
    ExportEnabled = true;
    EnableDisableExportButton();
    SetMessage(ansiText(109));
}

void TfrmMain::lblOpenFileClick() {
    DM->ShowExportFile();
}

void TfrmMain::Image1DblClick() {
    SetMessage("");
    AboutBox->exec();
    TranslateForm();
}

void TfrmMain::imgCloseClick() {
    close();
}

void TfrmMain::lblToDragFormMouseDown() {
    // handleMouse has just captured this label. The window system now takes over the pointer for
    // the move, so the release may not come back here and the capture is dropped beforehand.
    captured_ = nullptr;
    if (windowHandle() != nullptr) windowHandle()->startSystemMove();
}

void TfrmMain::lblToDragFormMouseEnter() {
    setScreenCursor(Qt::SizeAllCursor);
}
void TfrmMain::lblToDragFormMouseLeave() {
    setScreenCursor(Qt::ArrowCursor);
}

void TfrmMain::FormKeyPress(char Key) {
    // 27 is the character that eventFilter passes for Esc.
    if (Key == 27) close();
}

void TfrmMain::FormClose() {
    // Settings that cannot be saved are reported, yet the window still closes: kept open it
    // would leave no way out but killing the program, and the archive's copy behind in TEMP.
    runHandler([] { DM->SaveSettings(); });
    DM->CloseConnections();
}

// Runs the body under guarded, with the unit and procedure names for its report. The lambda
// returns true after any normal end of the body, an early return included, so false means that the
// body was broken off. The cursor is reset here in that case alone; a body that sets the wait
// cursor must restore the arrow itself on each of its own ways out.
template <class Body>
void TfrmMain::RunAction(const char* procedure, Body&& body) {
    const bool done = guarded(*DM, "UnitfrmMain", procedure, false, [&] {
        body();
        return true;
    });
    if (!done) setScreenCursor(Qt::ArrowCursor);
}

void TfrmMain::OpenDatabase() {
    RunAction("cmdOpenEstDBClick", [this] {
        TDM& dm = *DM;
        // The former database is given up before the dialog shows, so a cancelled dialog leaves an
        // empty list and a disabled export.
        dm.CloseConnections();
        ClearProjects();
        SetMessage("");
        lblOpenFile->hide();
        repaint();
        // The dialog object is shared with ExportDB, so the name, filter and options are set anew
        // for each use. The folder keeps its last value when LastPath4DB is empty.
        platform::TOpenDialog& dialog = dm.dlgBrowse;
        dialog.FileName.clear();
        if (!dm.LastPath4DB.empty()) dialog.InitialDir = dm.LastPath4DB;
        dialog.Filter = ansiText(105);
        dialog.FilterIndex = openFilterIndex(dm.LastDBType);
        dialog.Options = {platform::TOpenOption::ofPathMustExist,
                          platform::TOpenOption::ofFileMustExist};
        if (!dialog.Execute()) return;

        dm.DBFileName = dialog.FileName;
        std::string message;
        dm.DBKind = dm.CheckDBversion(dm.DBFileName, message);
        // Returns before LastPath4DB is set, so a file that cannot be opened does not change the
        // remembered folder.
        if (dm.DBKind == DBKindOpenError) {
            showBox("Errore: " + message, "Error", platform::MessageIcon::Error);
            handleOneMessage();
            repaint();
            return;
        }
        // A kind that was not recognised is tried as DBKindSybase8; the connection below then
        // shows whether that works.
        if (dm.DBKind == DBKindUnknown) dm.DBKind = DBKindSybase8;
        dm.LastPath4DB = folderOf(dm.DBFileName);

        setScreenCursor(Qt::WaitCursor);
        SetMessage(ansiText(106));
        handleOneMessage();
        repaint();
        message.clear();
        if (!dm.ConnectToDBDirect(message)) {
            // RunAction counts this return as a normal end, so the cursor has to be restored here,
            // and before the box waits for the user.
            setScreenCursor(Qt::ArrowCursor);
            showBox(ansiText(111) + "\r\n" + message, "Melvarin", platform::MessageIcon::None);
            return;
        }
        PopulateProgetti();
        setScreenCursor(Qt::ArrowCursor);
        if (cboProjects->count() == 1) {
            // Selecting from code reports no click, so the choice's work is done here.
            cboProjects->setCurrentIndex(0);
            SetMessage(ansiText(109));
            cmdExportDB->setEnabled(true);
            ExportEnabled = true;
            EnableDisableExportButton();
        } else {
            SetMessage(ansiText(110));
            repaint();
            // The user's choice from this list arrives through activated, and cboProjectsClick
            // then enables the export.
            cboProjects->showPopup();
        }
    });
}

bool TfrmMain::PopulateProgetti() {
    return guarded(*DM, "UnitfrmMain", "PopulateProgetti", false, [this] {
        // DBKindKnxProj is listed from the XML files under ProjectsFolder, every other kind by a
        // query on SaDbConnection.
        return DM->DBKind == DBKindKnxProj ? ListArchiveProjects() : ListDatabaseProjects();
    });
}

bool TfrmMain::ListDatabaseProjects() {
    std::string errorText;
    const std::unique_ptr<platform::TSaDs> rows =
        OpenSaQuery(DM->SaDbConnection, ProjectListSql, errorText);
    // No row set means that the query failed, which is logged with its SQL. Eof straight after
    // First is a valid answer without rows: the user is told so and the list is disabled.
    if (!rows) {
        DM->LogSQLError(ProjectListSql, "UnitfrmMain", "PopulateProgetti", errorText);
        return false;
    }
    rows->First();
    if (rows->Eof()) {
        cboProjects->setEnabled(false);
        showBox(ansiText(108), "Melvarin", platform::MessageIcon::None);
        return false;
    }
    ClearProjects();
    for (; !rows->Eof(); rows->Next()) {
        auto project = std::make_unique<TZQ_ListItem>();
        project->ProjectID = rows->FieldAsInteger("PROJECT_ID");
        // Names are held in UTF-8 whichever source they come from, so AddProject and ExportDB have
        // one encoding to convert from.
        project->Name = platform::ansiToUtf8(rows->FieldAsString("PROJECT_NAME"));
        AddProject(std::move(project));
    }
    cboProjects->setEnabled(true);
    return true;
}

bool TfrmMain::ListArchiveProjects() {
    const platform::NativePath& folder = DM->ProjectsFolder;
    bool found = false;
    // An entry without a Project.xml, or whose document has no root, is passed over and the
    // remaining entries are still read. One file may add several projects.
    for (const platform::NativePath& entry : platform::entriesStartingWith(folder, "P-")) {
        const std::optional<platform::NativePath> file =
            FindArchiveFile(folder, {entry, "Project.xml"});
        if (!file) continue;
        platform::TNativeXml document;
        document.LoadFromFile(*file);
        const platform::TXmlNode root = document.Root();
        if (!root) continue;
        for (int index = 0; index < root.NodeCount(); ++index) {
            const platform::TXmlNode node = root.Nodes(index);
            if (!platform::equalWithoutCase(node.Name(), "project")) continue;
            auto project = std::make_unique<TZQ_ListItem>();
            project->ProjectIDText = node.ReadAttributeString("ID");
            std::string name;
            // If several children match, the last one gives the name. Without a match the name
            // stays empty and the project is listed all the same.
            for (int child = 0; child < node.NodeCount(); ++child) {
                const platform::TXmlNode information = node.Nodes(child);
                if (platform::equalWithoutCase(information.Name(), "projectinformation")) {
                    name = information.ReadAttributeString("Name");
                }
            }
            // Malformed UTF-8 bytes become U+FFFD, as decoding them would give.
            project->Name = QString::fromUtf8(name).toStdString();
            // No separator is put in between, so ProjectsFolder must end with one.
            project->Path = folder + entry;
            project->ToolVersion = root.ReadAttributeString("ToolVersion");
            AddProject(std::move(project));
            found = true;
        }
    }
    if (found) cboProjects->setEnabled(true);
    // Called on a line of its own so that it runs even when no project was found; placed after
    // found in the && below, it would be skipped then.
    const bool masterDataLoaded = DM->ReadHWXml();
    return masterDataLoaded && found;
}

void TfrmMain::ClearProjects() {
    // The shown entries and the items behind them are emptied together, or an index into the list
    // would point at the wrong project.
    cboProjects->clear();
    projects_.clear();
    // An open that leaves no project chosen must not leave the export reacting.
    ExportEnabled = false;
    EnableDisableExportButton();
    cmdExportDB->setEnabled(false);
}

void TfrmMain::AddProject(std::unique_ptr<TZQ_ListItem> project) {
    // The list shows the name by way of its 8-bit form, while project->Name keeps the UTF-8 text
    // from which the export's default file name is built.
    const QString shown = uiText(platform::utf8ToAnsi(project->Name));
    // As the desktop orders names for its user; an entry goes after those equal to it.
    QCollator order(systemLocale());
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Searches from the end and relies on the entries being in order already, which holds because
    // each one is inserted here. With Alfa, Beta, Beta, Zeta a new "beta" passes Zeta, stops at
    // the equal Beta and goes in at place 3.
    int place = cboProjects->count();
    while (place > 0 && order.compare(shown, cboProjects->itemText(place - 1)) < 0) --place;
    cboProjects->insertItem(place, shown);
    // Qt makes the first item of an empty list current; a listed project is not a chosen one.
    cboProjects->setCurrentIndex(-1);
    // projects_ owns the item: a pointer from ProjectItem or a reference from SelectedProject is
    // valid until ClearProjects.
    projects_.insert(projects_.begin() + place, std::move(project));
}

const TZQ_ListItem* TfrmMain::ProjectItem(int index) const {
    return index >= 0 && index < static_cast<int>(projects_.size()) ? projects_[index].get()
                                                                    : nullptr;
}

// Unlike ProjectItem, which returns null, this throws on a bad index. With no project chosen the
// index is -1, and the exception breaks off the action that asked.
TZQ_ListItem& TfrmMain::SelectedProject() {
    const int index = cboProjects->currentIndex();
    if (index < 0 || index >= static_cast<int>(projects_.size())) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    return *projects_[index];
}

void TfrmMain::ExportDB() {
    RunAction("cmdExportDBClick", [this] {
        TDM& dm = *DM;
        // Any item other than DBTypeMySQL exports in the SQLite dialect.
        const bool mysqlDialect = radDBType->ItemIndex() == DBTypeMySQL;
        const std::string_view extension = mysqlDialect ? ExportExtMySQL : ExportExtSQLite;
        platform::TOpenDialog& dialog = dm.dlgBrowse;
        if (!dm.LastPathExport.empty()) dialog.InitialDir = dm.LastPathExport;
        TZQ_ListItem& project = SelectedProject();
        const std::string projectName = platform::utf8ToAnsi(project.Name);
        // Each round sets the default name anew, because Execute puts the chosen path into
        // FileName. A name not yet in use ends the loop, No to the question starts another round,
        // and a cancelled dialog ends the whole export.
        for (;;) {
            dialog.Filter = exportFilter(mysqlDialect, extension);
            dialog.Options = {platform::TOpenOption::ofOverwritePrompt,
                              platform::TOpenOption::ofPathMustExist};
            dialog.FileName = defaultExportFileName(project.Name, extension);
            if (!dialog.Execute()) return;
            if (!platform::fileExists(dialog.FileName)) break;
            platform::MessageBoxRequest question{"", "", platform::MessageIcon::Question,
                                                 platform::MessageButtons::YesNo};
            const std::string asked = ansiText(112);
            const std::size_t at = asked.find("%s");
            if (at == std::string::npos) {
                question.setText(asked);
            } else {
                // "Replace %s now?" is split into "Replace ", the path and " now?"; at + 2 skips
                // the two characters of the mark. The path is passed as a part of its own because
                // it may hold letters that the 8-bit text around it cannot.
                question.setText(asked.substr(0, at), dialog.FileName, asked.substr(at + 2));
            }
            if (platform::showMessageBox(question) != platform::MessageAnswer::No) {
                break;
            }
        }
        // Stored once the name is settled, so a cancelled dialog keeps the former folder and file
        // name.
        dm.LastPathExport = folderOf(dialog.FileName);
        dm.ExportFileName = dialog.FileName;

        setScreenCursor(Qt::WaitCursor);
        SetMessage(ansiText(113));
        handleOneMessage();
        repaint();
        std::string message;
        if (dm.Export2KvraFile(project.ProjectID, projectName, !mysqlDialect, message, &project)) {
            SetMessage(ansiText(114));
            setScreenCursor(Qt::ArrowCursor);
            // Shows the name held by the generator; a click on this label runs DM->ShowExportFile.
            lblOpenFile->setText(platform::qtPath(dm.TXTGenerator->FileName));
            lblOpenFile->adjustSize();
            lblOpenFile->show();
            showBox(ansiText(115), "", platform::MessageIcon::Information);
        } else {
            SetMessage(ansiText(116));
            setScreenCursor(Qt::ArrowCursor);
            showBox(ansiText(117) + "\r\n" + message, "", platform::MessageIcon::Error);
        }
    });
}

// Esc and the close label both call close() and so end up here, as does a close asked for by the
// window system.
void TfrmMain::closeEvent(QCloseEvent* event) {
    run(&TfrmMain::FormClose);
    event->accept();
}

// Mouse, button and close handlers go through here, so a failure in one of them is shown in a box
// and does not pass into Qt's event dispatch.
void TfrmMain::run(void (TfrmMain::*handler)()) {
    runHandler([this, handler] { (this->*handler)(); });
}

// Climbs from the object through its parents. This window is a window too, so it must be compared
// before the isWindow test, which stops the climb at dialogs that merely have it as their owner.
// An object that is no widget gives null and false; Qt delivers input to a QWindow first, and this
// keeps it from being handled twice.
bool TfrmMain::belongsToWindow(QObject* object) const {
    for (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == this) return true;
        // The project list's drop-down is a window of its own; any other window is not ours.
        if (widget->isWindow() && widget->windowType() != Qt::Popup) return false;
    }
    return false;
}

QLabel* TfrmMain::elementAt(const QPointF& globalPosition) const {
    QWidget* widget = childAt(mapFromGlobal(globalPosition).toPoint());
    // A pressed face stands for its button's picture.
    if (widget == openButton_.PressedFace) return openButton_.Face;
    if (widget == exportButton_.PressedFace) return exportButton_.Face;
    // childAt gives null where no child lies under the pointer; the cast passes that on and the
    // result is null, as it is for a label without handlers.
    auto* element = qobject_cast<QLabel*>(widget);
    return mouseBindings_.contains(element) ? element : nullptr;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (!belongsToWindow(watched)) return false;
            auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            // Esc is told by its key code, whatever text it carries. A letter outside Latin-1
            // becomes 0 and so cannot be mistaken for 27.
            const char character = key->key() == Qt::Key_Escape ? 27
                                   : typed.isEmpty()            ? 0
                                                                : typed.front().toLatin1();
            FormKeyPress(character);
            // Esc is used up here; other keys go on to the widget they were meant for.
            return character == 27;
        }
        case QEvent::ToolTip:
            // Hints are stored on every element but shown for the link label alone.
            return watched != lblOpenFile && belongsToWindow(watched);
        case QEvent::Enter:
        case QEvent::Leave:
            if (watched == lblToDragForm) {
                run(event->type() == QEvent::Enter ? &TfrmMain::lblToDragFormMouseEnter
                                                   : &TfrmMain::lblToDragFormMouseLeave);
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (!belongsToWindow(watched)) return false;
            return handleMouse(watched, static_cast<QMouseEvent*>(event));
        default:
            return false;
    }
}

// The class library's rules: a left press captures the mouse for its element, which then gets
// the release wherever the pointer is, as a click first when the pointer is still over it; a
// press of any other button captures nothing, so its release goes to the element under the
// pointer, whatever the press was on.
bool TfrmMain::handleMouse(QObject* watched, QMouseEvent* event) {
    auto* element = qobject_cast<QLabel*>(watched);
    const auto binding = mouseBindings_.find(element);
    const bool bound = binding != mouseBindings_.end();
    const Qt::MouseButton button = event->button();
    if (event->type() != QEvent::MouseButtonRelease) {
        // A release counts when its press was noted here, and the flag is cleared as it is
        // handled. Qt offers an event that a widget ignores to its parent as well, and this filter
        // sees it again; the cleared flag keeps one release from acting twice.
        pendingReleases_ |= button;
        if (button == Qt::LeftButton) {
            captured_ = bound ? element : nullptr;
            // The second press of a double click arrives as MouseButtonDblClick. It captures the
            // element but leaves no click pending, so its release runs MouseUp without another
            // Click.
            clickPending_ = event->type() == QEvent::MouseButtonPress;
        }
        if (!bound) return false;
        const MouseBindings handlers = binding->second;
        if (event->type() == QEvent::MouseButtonDblClick && handlers.DblClick) {
            run(handlers.DblClick);
        }
        if (handlers.MouseDown) run(handlers.MouseDown);
        return true;
    }
    if (!pendingReleases_.testFlag(button)) return false;
    pendingReleases_.setFlag(button, false);
    const QPointF pointer = event->globalPosition();
    QLabel* target = nullptr;
    if (button == Qt::LeftButton) {
        // Cleared before any handler runs: Click may open a dialog with an event loop of its own,
        // and mouse events arriving meanwhile must not find the old capture.
        target = std::exchange(captured_, nullptr);
        if (target != nullptr && clickPending_ &&
            target->rect().contains(target->mapFromGlobal(pointer).toPoint())) {
            if (const auto click = mouseBindings_.at(target).Click) run(click);
        }
    } else if (static_cast<QWidget*>(watched)->window() == this) {
        // Over the dropped-down list the pointer is not over the window's elements.
        target = elementAt(pointer);
    }
    if (target != nullptr) {
        if (const auto mouseUp = mouseBindings_.at(target).MouseUp) run(mouseUp);
    }
    // A press whose release does not act leaves no button looking pressed.
    showPressedLook(openButton_, false);
    showPressedLook(exportButton_, false);
    // Refers to the widget that received the event, not to the target. Push buttons and the
    // project list have no binding, so their releases go on to Qt and work as usual.
    return bound;
}
