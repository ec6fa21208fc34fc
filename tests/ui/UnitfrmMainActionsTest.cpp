/*
 * Drives the main window of the program as a user would and checks what it shows and what it
 * leaves on disk. A test scripts its dialog and question answers, builds an archive or database in
 * a temporary folder, opens it by a click, may pick a project, exports, and then compares labels,
 * boxes, log and files. Clicks and keys are delivered synchronously, so an action has run to its
 * end, boxes included, when the helper returns; its answers must therefore be queued first. TEMP,
 * the trash and the clock are redirected for each test, which keeps results comparable from run to
 * run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zip.h>

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/UnitConstants.h"
#include "engine/UnitDM.h"
#include "engine/UnitLocalizer.h"
#include "engine/UnitLogger.h"
#include "engine/UnitUtilities.h"
#include "engine/ZQListItem.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileDialog.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/NativePath.h"
#include "tests/support/ArchiveBuilder.h"
#include "tests/support/DeltaDatabaseBuilder.h"
#include "tests/support/DemoHouse.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ForeignWriteLock.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"
#include "ui/Application.h"
#include "ui/Melvarin.h"
#include "ui/RadioGroup.h"
#include "ui/UnitfrmMain.h"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::TOpenOption;
using support::element;

// Pinned so that dates in written files can be compared as text: the trash info, for example, must
// read 2024-03-05T14:07:00.
constexpr platform::DateTime FixedTime{2024, 3, 5, 14, 7, 0};

// Compared as whole sets, so an option too many fails a test just as a missing one does.
const std::set<TOpenOption> OpenOptions = {TOpenOption::ofPathMustExist,
                                           TOpenOption::ofFileMustExist};
const std::set<TOpenOption> ExportOptions = {TOpenOption::ofOverwritePrompt,
                                             TOpenOption::ofPathMustExist};
// Both export filters are spelled out here instead of being fetched from the localizer, so a
// change to the program's wording or extension makes the tests fail.
const std::string SQLiteFilter = "Kvra SQLLite Import File (*.kvraL)|*.kvraL";
const std::string MySQLFilter = "Kvra MySQL importfile (*.kvra)|*.kvra";

// The text with its one "%s" replaced by value.
std::string formattedText(std::string text, const std::string& value) {
    // Replaces the first "%s" alone. Without one, find() gives npos and replace() throws
    // std::out_of_range, so a changed message text cannot pass unnoticed.
    text.replace(text.find("%s"), 2, value);
    return text;
}

// A reference export cannot hold the path of its source, because the stores lie in a temporary
// folder; the placeholder is filled with the path this run uses. A reference file without the
// placeholder throws std::out_of_range.
std::string expectedExport(const std::string& name, const std::string& dbFileName) {
    std::string text = support::readFile(std::string(MELVARIN_TEST_DATA) + "/" + name);
    const std::string placeholder = "{{DBFileName}}";
    text.replace(text.find(placeholder), placeholder.size(), dbFileName);
    return text;
}

// "Project.xml" of an archive as ETS writes it, holding the given elements below its root.
std::string projectFile(const std::string& children) {
    // The text starts with the three bytes of the UTF-8 byte order mark. The ToolVersion written
    // here is what the listed entries must report, so the two have to change together.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<KNX xmlns=\"http://knx.org/xml/project/20\" CreatedBy=\"ETS5\" "
           "ToolVersion=\"5.7.1093.38570\">" +
           children + "</KNX>\r\n";
}

// The id is independent of the folder the file is put in; one test relies on that by placing
// "P-0002" in a folder named "p-0002".
std::string project(const std::string& id, const std::string& children = "") {
    return element("Project", {{"Id", id}}, children);
}

// Several of these can be joined as the children of one project. The listing is expected to take
// the name of the last one: "Erster" followed by "Beta" is shown as "Beta".
std::string information(const std::string& name) {
    return element("ProjectInformation", {{"Name", name}});
}

// sendEvent() returns after the receiver has handled the key and does not take ownership, which is
// why the event can live on the stack. No release is sent.
void sendKey(QWidget* receiver, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(receiver, &press);
}

// The user's side of the main window: clicks, the project list, the file dialog and the
// message boxes, each answer scripted before the action that asks for it.
class MainWindowActionsTest : public support::ProgramFixture {
protected:
    // The clock is pinned before start() runs, so the program never sees the real time while it
    // starts.
    MainWindowActionsTest() { platform::setFixedTime(FixedTime); }
    // The dialog handler captures this fixture, so it has to go before the fixture does. The
    // pinned clock is process-wide state and would otherwise reach the next test.
    ~MainWindowActionsTest() override {
        platform::setFileDialogHandler(nullptr);
        platform::setFixedTime(std::nullopt);
    }

    // Kept out of the constructor because some tests must act before the program starts, for
    // example by writing a damaged setting or choosing a locale.
    void start() {
        startProgram();
        frmMain->show();
        platform::setFileDialogHandler([this](platform::TOpenDialog& dialog) {
            // The copy is taken before the answer is written into the dialog, so FileName in
            // shownDialogs is the name the program proposed and not the one the test chose.
            shownDialogs.push_back(dialog);
            // An unexpected dialog is recorded as a failure and then treated as cancelled. This
            // lets the action finish, and front() is not called on an empty queue.
            if (dialogAnswers.empty()) {
                ADD_FAILURE() << "the file dialog was not expected";
                return false;
            }
            const std::optional<std::string> answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            // nullopt plays the cancel button: FileName stays as the program prepared it and the
            // handler returns false.
            if (answer) dialog.FileName = *answer;
            return answer.has_value();
        });
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
            messageBoxes.push_back(request);
            // Boxes with nothing but OK answer themselves, so questionAnswers needs entries for
            // real questions alone. Both kinds are recorded in messageBoxes, in the order shown.
            if (request.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
            if (questionAnswers.empty()) {
                ADD_FAILURE() << "the question was not expected: " << request.text;
                return MessageAnswer::Closed;
            }
            const MessageAnswer answer = questionAnswers.front();
            questionAnswers.pop_front();
            return answer;
        });
    }

    // A left click as the window system delivers it: press and release over the element.
    static void click(QWidget* element) {
        // The event carries the centre in the element's own coordinates and on the screen. An
        // element of 100 by 20 is hit at (50, 10), well inside its edges.
        const QPointF centre = QRectF(element->rect()).center();
        const QPointF global = element->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(element, &press);
        // Qt's list of held buttons describes the state after the event: the left button is down
        // after the press, and none is after the release.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(element, &release);
    }

    // Clicks the open button; the dialog answers with file, or is cancelled for nullopt.
    void openWith(const std::optional<std::string>& file) {
        // Queued before the click, because the click runs the whole open action, dialog included,
        // before it returns.
        dialogAnswers.push_back(file);
        click(frmMain->lblOpenETSDB);
    }

    // The answer goes to the back of the queue. A test that expects several export dialogs queues
    // the earlier answers itself and passes the last one here.
    void exportTo(const std::optional<std::string>& file) {
        dialogAnswers.push_back(file);
        click(frmMain->imgbtnExportDB);
    }

    // Picks an entry in the dropped-down list with the arrow keys and Return.
    static void chooseProject(int index) {
        // The list must be open already, either because the open action dropped it or because the
        // test called showPopup(). If it is closed, the assertion leaves this helper but not the
        // calling test.
        QAbstractItemView* list = frmMain->cboProjects->view();
        ASSERT_TRUE(list->isVisible());
        // The row is counted here and not read back from the list, one key per step. From row 3 to
        // row 1 it sends Up twice; from -1, where nothing is current, to row 1 it sends Down
        // twice.
        for (int row = list->currentIndex().row(); row != index; row += row < index ? 1 : -1) {
            sendKey(list, row < index ? Qt::Key_Down : Qt::Key_Up);
        }
        // Return takes the current row and closes the list; without it the arrow keys would have
        // moved the highlight but chosen nothing.
        sendKey(list, Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
    }

    // Goes through the running program's localizer, so expectations follow the language in use.
    // Call it after start().
    static std::string text(int id) { return DM->Localizer->GetString(id); }

    // The program's log file; "" while nothing has been logged.
    static std::string programLog() {
        // An empty name and a name whose file is not there both count as an empty log, so
        // comparing the result with "" proves that a run logged nothing.
        const std::string& path = DM->FileLogger->FullFileName;
        return !path.empty() && platform::fileExists(path) ? support::readFile(path) : "";
    }

    // Takes the number of a text, or nullopt for no status at all, in which case the label must be
    // both hidden and empty. isHidden() looks at the label's own flag, so the result does not
    // depend on whether the window is on screen.
    static void expectStatus(const std::optional<int> id) {
        EXPECT_EQ(frmMain->lblMessages->isHidden(), !id.has_value());
        EXPECT_EQ(frmMain->lblMessages->text(), id ? uiText(text(*id)) : QString());
    }

    // The permission to export shows in three places that have to agree: the form's flag, the
    // button, and the label's colour, white when allowed and mid-grey when not.
    static void expectExportEnabled(bool enabled) {
        EXPECT_EQ(frmMain->ExportEnabled, enabled);
        EXPECT_EQ(frmMain->cmdExportDB->isEnabled(), enabled);
        EXPECT_EQ(frmMain->lblExportDB->palette().color(QPalette::WindowText),
                  enabled ? QColor(Qt::white) : QColor(0x80, 0x80, 0x80));
    }

    // Gives the rows from top to bottom, so comparing the result checks the sort order along with
    // the texts.
    static std::vector<QString> listTexts() {
        std::vector<QString> texts;
        for (int index = 0; index < frmMain->cboProjects->count(); ++index) {
            texts.push_back(frmMain->cboProjects->itemText(index));
        }
        return texts;
    }

    // The open action left the default cursor.
    static void expectDefaultCursor() { EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); }

    // The size is asserted first because the lines below index the vector. messageBoxes collects
    // over the whole test, so this fits only where no earlier box was shown, or where the test
    // cleared the list.
    void expectOneBox(const std::string& message, const std::string& caption, MessageIcon icon) {
        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes[0].text, message);
        EXPECT_EQ(messageBoxes[0].caption, caption);
        EXPECT_EQ(messageBoxes[0].icon, icon);
        EXPECT_EQ(messageBoxes[0].buttons, MessageButtons::Ok);
    }

    // The demo database with a second, empty project beside the demo one.
    std::string demoDatabaseWithTwoProjects() {
        // The second name starts with a small letter on purpose. By byte value "D" (68) comes
        // before "a" (97), so "anbau Garage" stands first only if the list ignores case. The
        // connection is closed before the path is returned, so the program finds a file nobody
        // holds.
        const std::string path = stores.file("Demo-Haus.db");
        support::writeDemoDatabase(path);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "INSERT INTO PROJECT VALUES (8, 'anbau Garage')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        return path;
    }

    // Takes the builder's own project files out first and then adds those given, so a test may put
    // "P-0001/Project.xml" back with its own content. What else the builder supplies, such as the
    // master data, stays. The archive name is fixed, so one test can have one such archive at a
    // time.
    std::string archiveWithProjectFiles(const std::map<std::string, std::string>& files) {
        support::ArchiveBuilder archive;
        archive.setFile("P-0001/Project.xml", std::nullopt);
        archive.setFile("P-0001/0.xml", std::nullopt);
        for (const auto& [path, bytes] : files) archive.setFile(path, bytes);
        const std::string path = stores.file("Projects.knxproj");
        archive.writeKnxproj(path);
        return path;
    }

    // What the program has left in TEMP, which holds this test's trash besides.
    std::vector<std::string> leftInTemp() const {
        // The trash path ends in "/" while a directory entry's path does not, hence the slash
        // added for the comparison. An empty result means that the program has removed its private
        // folder.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
            if (entry.path().string() + "/" != trash.path()) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    // The data module is a parameter because a second program, with a log file of its own, can
    // show this box too.
    std::string incompleteExportBox(const TDM& dm) const {
        return "Not all the data has been correctly exported !\r\nPlease check the log file \"" +
               dm.FileLogger->FullFileName + "\" for further details.";
    }

    // An export that could not write its file: the driver's box, then text 117, the status
    // that follows, and the log entry with the system's reason.
    void expectWriteFailureBoxes(int error) const {
        // The argument is the errno value, which the log gives as a number: ENOENT must appear as
        // "I/O error 2". The exact count of two boxes also rules out a question about replacing a
        // file.
        ASSERT_EQ(messageBoxes.size(), 2u);
        EXPECT_EQ(messageBoxes[0].text, incompleteExportBox(*DM));
        EXPECT_EQ(messageBoxes[1].text, text(117) + "\r\n");
        expectStatus(116);
        EXPECT_TRUE(frmMain->lblOpenFile->isHidden());
        EXPECT_NE(programLog().find("could not be written: I/O error " + std::to_string(error)),
                  std::string::npos)
            << programLog();
    }

    support::TempDir stores;
    // Each test unpacks its archives into a TEMP folder of its own.
    support::TempDir temp;
    // The order of these members matters. TEMP points to temp before trash is built, so the trash
    // folder is created inside temp, and leftInTemp() has to leave it out.
    support::ScopedEnvironment tempHome{"TEMP", temp.path()};
    // The unpacked folder of an exported archive goes to the trash; keep that trash here.
    support::TempDir trash;
    // The trash lies below the user's data folder, so redirecting XDG_DATA_HOME keeps the tests
    // away from the real trash of whoever runs them.
    support::ScopedEnvironment dataHome{"XDG_DATA_HOME", trash.path()};
    // One entry for each dialog a test expects, used from the front; nullopt cancels that dialog.
    std::deque<std::optional<std::string>> dialogAnswers;
    std::vector<platform::TOpenDialog> shownDialogs;  // each as the action prepared it
    // Used from the front as well, by boxes that ask for more than OK.
    std::deque<MessageAnswer> questionAnswers;
};

// The three classes add nothing to the fixture; they group the tests by action under suite names
// that can be filtered.
class OpenActionTest : public MainWindowActionsTest {};
class ProjectListTest : public MainWindowActionsTest {};
class ExportActionTest : public MainWindowActionsTest {};

// Follows one archive through open, export, view and reopen. Later steps depend on what earlier
// ones stored: the folder, the source type and the export folder.
TEST_F(OpenActionTest, DemoArchiveIsChosenAtOnceAndItsExportShowsTheFile) {
    start();
    const std::string archive = stores.file("Demo-Haus.knxproj");
    support::writeDemoArchive(archive);
    const std::string exports = stores.file("exports/");
    std::filesystem::create_directories(exports);
    // A text viewer that notes what it was asked to open.
    support::TempDir tools;
    const std::string viewed = tools.file("viewed.txt");
    // The script stands in for the desktop's opener and appends its first argument as a line of
    // its own, so the test can tell both what was opened and how often.
    support::writeFile(tools.file("xdg-open"),
                       "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + viewed + "'\n");
    // Without the execute permission the search along PATH would pass over the script and find the
    // real opener.
    std::filesystem::permissions(tools.file("xdg-open"), std::filesystem::perms::owner_all);
    // The script's folder goes in front so that it wins, and the former PATH stays behind it for
    // other tools. getenv() may give a null pointer, which must not be added to a string.
    const char* systemPath = std::getenv("PATH");
    support::ScopedEnvironment path("PATH",
                                    tools.path() + ":" + (systemPath ? systemPath : "/usr/bin"));

    // Clicked while nothing has been exported. It has to do nothing, which shows later when the
    // viewer has noted a single line.
    frmMain->lblOpenFileClick();
    openWith(archive);

    ASSERT_EQ(shownDialogs.size(), 1u);
    // With fresh settings there is no earlier file, folder or source type to propose, so the
    // dialog starts empty and on its first filter.
    EXPECT_EQ(shownDialogs[0].FileName, "");
    EXPECT_EQ(shownDialogs[0].InitialDir, "");
    EXPECT_EQ(shownDialogs[0].Filter, text(105));
    EXPECT_EQ(shownDialogs[0].FilterIndex, 1);
    EXPECT_EQ(shownDialogs[0].Options, OpenOptions);
    EXPECT_EQ(DM->DBFileName, archive);
    EXPECT_EQ(DM->DBKind, DBKindKnxProj);
    EXPECT_EQ(DM->LastPath4DB, stores.path());
    // The source type is kept as text: "2" after an archive and "1" after a database. The next
    // open dialog picks its filter by it.
    EXPECT_EQ(DM->LastDBType, "2");
    EXPECT_EQ(listTexts(), std::vector<QString>{"Demo-Haus Müller"});
    // A single project is chosen at once and the list stays closed. With several, the list drops
    // down and the current index stays at -1.
    EXPECT_EQ(frmMain->cboProjects->currentIndex(), 0);
    EXPECT_TRUE(frmMain->cboProjects->isEnabled());
    EXPECT_FALSE(frmMain->cboProjects->view()->isVisible());
    const TZQ_ListItem* entry = frmMain->ProjectItem(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ProjectIDText, support::DemoProjectId);
    EXPECT_EQ(entry->Name, support::DemoProjectName);
    // The path has no slash at its end, unlike the folder values of the data module.
    EXPECT_EQ(entry->Path, DM->ProjectsFolder + support::DemoProjectId);
    EXPECT_EQ(entry->ToolVersion, support::DemoToolVersion);
    expectStatus(109);
    expectExportEnabled(true);
    expectDefaultCursor();
    EXPECT_TRUE(messageBoxes.empty());

    exportTo(exports + "Demo-Haus.kvraL");

    ASSERT_EQ(shownDialogs.size(), 2u);
    EXPECT_EQ(shownDialogs[1].Filter, SQLiteFilter);
    EXPECT_EQ(shownDialogs[1].Options, ExportOptions);
    // The proposed name comes from the project, "Demo-Haus Müller" with the blank made "_". The
    // user's answer differs, and the link must show the answer.
    EXPECT_EQ(shownDialogs[1].FileName, "Demo-Haus_Müller.kvraL");
    EXPECT_EQ(support::readFile(exports + "Demo-Haus.kvraL"),
              expectedExport("Demo-Haus-archive.kvraL", archive));
    EXPECT_EQ(DM->ExportFileName, exports + "Demo-Haus.kvraL");
    EXPECT_EQ(DM->LastPathExport, exports);
    expectStatus(114);
    expectDefaultCursor();
    EXPECT_FALSE(frmMain->lblOpenFile->isHidden());
    EXPECT_EQ(frmMain->lblOpenFile->text(), "Demo-Haus.kvraL");
    // The link is as large as its text needs, so the area that reacts to a click matches the name
    // shown.
    EXPECT_EQ(frmMain->lblOpenFile->size(), frmMain->lblOpenFile->sizeHint());
    expectOneBox(text(115), "", MessageIcon::Information);
    EXPECT_EQ(programLog(), "");

    click(frmMain->lblOpenFile);
    // The viewer is a process of its own and finishes later than the click. The loop waits at most
    // 200 times 50 ms, that is 10 seconds, before the comparison fails.
    for (int wait = 0; wait < 200 && !platform::fileExists(viewed); ++wait) QThread::msleep(50);
    // The click before the export opened nothing: the one line is the export file.
    EXPECT_EQ(support::readFile(viewed), exports + "Demo-Haus.kvraL\n");

    // The next open hides the link; the next export dialog starts in the export folder.
    openWith(archive);
    EXPECT_TRUE(frmMain->lblOpenFile->isHidden());
    ASSERT_EQ(shownDialogs.size(), 3u);
    EXPECT_EQ(shownDialogs[2].InitialDir, stores.path());
    // Follows from the source type "2" that the first open stored.
    EXPECT_EQ(shownDialogs[2].FilterIndex, 2);
    exportTo(std::nullopt);
    ASSERT_EQ(shownDialogs.size(), 4u);
    // The export folder is remembered apart from the source folder: the dialog before this one
    // started in stores, this one starts in exports.
    EXPECT_EQ(shownDialogs[3].InitialDir, exports);
}

// A user whose names are written in letters the 8-bit code page lacks: the stores, TEMP, the
// home folder and the trash lie in such folders.
class LetteredFoldersTest : public MainWindowActionsTest {
protected:
    LetteredFoldersTest() {
        // TEMP and the store folder must exist before the program uses them. The data folder is
        // deliberately not made here, so the program has to create the trash folders itself.
        std::filesystem::create_directories(letteredTemp);
        std::filesystem::create_directories(storeFolder);
    }

    support::TempDir home;
    // The paths are declared ahead of the environment members below, which read them while they
    // are constructed.
    const std::string letteredTemp = temp.file("Θερμό Ωmega/");
    const std::string letteredData = home.file("Δεδομένα/");
    const std::string storeFolder = stores.file("Дмитрий/Łódź/");
    // Built after the base class has set TEMP, so this value is the one in force when the program
    // starts.
    support::ScopedEnvironment letteredTempVariable{"TEMP", letteredTemp};
    support::ScopedEnvironment homeVariable{"HOME", home.path()};
    support::ScopedEnvironment letteredDataVariable{"XDG_DATA_HOME", letteredData};
};

TEST_F(LetteredFoldersTest, ArchiveOpensExportsAndGoesToTheTrash) {
    start();
    const std::string archive = storeFolder + "Проект Dvořák.knxproj";
    support::writeDemoArchive(archive);
    const std::string exported = storeFolder + "Экспорт.kvraL";

    openWith(archive);

    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(DM->DBFileName, archive);
    EXPECT_EQ(DM->LastPath4DB, storeFolder);
    EXPECT_EQ(listTexts(), std::vector<QString>{"Demo-Haus Müller"});
    const std::string privateFolder = DM->PrivateFolder;
    // The private folder must lie in the lettered TEMP folder with its name unchanged; a name that
    // had passed through the code page would hold "?" instead.
    EXPECT_TRUE(privateFolder.starts_with(letteredTemp + "melvarin-")) << privateFolder;

    exportTo(exported);

    expectOneBox(text(115), "", MessageIcon::Information);
    // The header line that names the store writes it as the code page can: "?" for the rest.
    const std::string storeText = platform::pathText(archive);
    const std::string q(1, '?');
    // Each letter outside code page 1252 becomes one "?". "Дмитрий" gives seven and "Проект" six;
    // in "Łódź" the ó survives as F3, and in "Dvořák" the á survives as E1. The "d" has a literal
    // of its own because "\xF3d" would be read as one hexadecimal escape.
    EXPECT_EQ(storeText, stores.path() + std::string(7, '?') + "/" + q + "\xF3" + "d" + q + "/" +
                             std::string(6, '?') + " Dvo" + q + "\xE1k.knxproj");
    EXPECT_EQ(support::readFile(exported), expectedExport("Demo-Haus-archive.kvraL", storeText));
    EXPECT_EQ(frmMain->lblOpenFile->text(), QString::fromUtf8("Экспорт.kvraL"));
    EXPECT_EQ(DM->LastPathExport, storeFolder);

    // The private folder is in the trash, its info naming it byte for byte.
    EXPECT_TRUE(std::filesystem::is_empty(letteredTemp));
    // The slash at the end is cut off first; otherwise the search for the last "/" would find that
    // one and leave an empty name.
    std::string trashed = privateFolder.substr(0, privateFolder.size() - 1);
    const std::string name = trashed.substr(trashed.rfind('/') + 1);
    EXPECT_TRUE(std::filesystem::is_directory(letteredData + "Trash/files/" + name));
    // The path is percent-encoded with "/" exempt, so letters outside ASCII are kept as their
    // UTF-8 bytes. The deletion date comes from the pinned clock.
    EXPECT_EQ(support::readFile(letteredData + "Trash/info/" + name + ".trashinfo"),
              "[Trash Info]\nPath=" +
                  QByteArray::fromStdString(trashed).toPercentEncoding("/").toStdString() +
                  "\nDeletionDate=2024-03-05T14:07:00\n");

    // The question about replacing the file names it with all its letters.
    openWith(archive);
    // Two dialogs follow. The first names the file that already exists and the question is
    // answered No, which brings up the second; exportTo() below queues the cancel for that one.
    questionAnswers.push_back(MessageAnswer::No);
    dialogAnswers.push_back(exported);
    exportTo(std::nullopt);
    ASSERT_EQ(messageBoxes.size(), 2u);
    // The box carries its text twice over: converted for display it has the full name, while the
    // plain text field holds the code page form with "?".
    EXPECT_EQ(uiText(messageBoxes[1]),
              uiText(text(112)).replace("%s", QString::fromUtf8(exported)));
    EXPECT_EQ(messageBoxes[1].text, formattedText(text(112), platform::pathText(exported)));
}

// The same lettered folders with a database as the source. The header line again names the store
// in its code page form, while the files themselves are found under their real names.
TEST_F(LetteredFoldersTest, DatabaseOpensAndExports) {
    start();
    const std::string database = storeFolder + "Проект Dvořák.db";
    support::writeDemoDatabase(database);
    const std::string exported = storeFolder + "Экспорт.kvraL";

    openWith(database);
    ASSERT_TRUE(DM->SaDbConnection.Active());
    exportTo(exported);

    expectOneBox(text(115), "", MessageIcon::Information);
    EXPECT_EQ(support::readFile(exported),
              expectedExport("Demo-Haus-database.kvraL", platform::pathText(database)));
}

TEST_F(OpenActionTest, DatabaseWithTwoProjectsDropsTheListAndExportsTheChosenOne) {
    start();
    const std::string database = demoDatabaseWithTwoProjects();
    const std::string target = stores.file("Demo-Haus.kvra");
    // Both values are set to something the open must replace: the dialog still shows them, and
    // after the database has opened they have to read "1" and the stores folder.
    DM->LastDBType = "2";
    DM->LastPath4DB = stores.file("elsewhere/");

    openWith(database);

    ASSERT_EQ(shownDialogs.size(), 1u);
    EXPECT_EQ(shownDialogs[0].InitialDir, stores.file("elsewhere/"));
    EXPECT_EQ(shownDialogs[0].FilterIndex, 2);
    // No banner of a known generation: the database is taken for the SQL Anywhere 8 one.
    EXPECT_EQ(DM->DBKind, DBKindSybase8);
    EXPECT_EQ(DM->LastDBType, "1");
    EXPECT_EQ(DM->LastPath4DB, stores.path());
    EXPECT_TRUE(DM->SaDbConnection.Active());
    EXPECT_EQ(listTexts(), (std::vector<QString>{"anbau Garage", "Demo-Haus Müller"}));
    EXPECT_EQ(frmMain->ProjectItem(0)->ProjectID, 8);
    // Database projects are identified by number and have an empty ProjectIDText. Archive projects
    // are the other way round, with the text id set and ProjectID 0.
    EXPECT_EQ(frmMain->ProjectItem(1)->ProjectID, support::DemoDatabaseProjectId);
    EXPECT_EQ(frmMain->ProjectItem(1)->Name, support::DemoProjectName);
    EXPECT_EQ(frmMain->ProjectItem(1)->ProjectIDText, "");
    EXPECT_TRUE(frmMain->cboProjects->isEnabled());
    EXPECT_TRUE(frmMain->cboProjects->view()->isVisible());
    EXPECT_EQ(frmMain->cboProjects->currentIndex(), -1);  // listed, not chosen
    expectStatus(110);
    expectExportEnabled(false);
    expectDefaultCursor();
    EXPECT_TRUE(messageBoxes.empty());

    chooseProject(1);
    expectStatus(109);
    expectExportEnabled(true);
    // The chosen dialect decides both the filter and the extension of the proposed name, here
    // ".kvra" instead of ".kvraL".
    frmMain->radDBType->setItemIndex(DBTypeMySQL);
    exportTo(target);

    ASSERT_EQ(shownDialogs.size(), 2u);
    EXPECT_EQ(shownDialogs[1].Filter, MySQLFilter);
    EXPECT_EQ(shownDialogs[1].FileName, "Demo-Haus_Müller.kvra");
    EXPECT_EQ(support::readFile(target), expectedExport("Demo-Haus-database.kvra", database));
    EXPECT_EQ(frmMain->lblOpenFile->text(), "Demo-Haus.kvra");
    expectOneBox(text(115), "", MessageIcon::Information);
}

// An open that leaves no project chosen also takes back the export an earlier one allowed.
TEST_F(OpenActionTest, CancelledDialogLeavesTheConnectionClosedAndNothingChosen) {
    start();
    // One project is enough to be chosen at once, so the export is allowed before the second,
    // cancelled open takes that back.
    support::DeltaDatabaseBuilder(stores.file("ets.db")).project(1, "Haus");
    openWith(stores.file("ets.db"));
    ASSERT_TRUE(DM->SaDbConnection.Active());
    expectExportEnabled(true);

    openWith(std::nullopt);

    // Cancelling does not keep the earlier source usable: the connection is closed and the list is
    // empty. DBFileName alone still holds the earlier path.
    EXPECT_FALSE(DM->SaDbConnection.Active());
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    EXPECT_EQ(frmMain->ProjectItem(0), nullptr);
    expectStatus(std::nullopt);
    expectExportEnabled(false);
    EXPECT_EQ(DM->DBFileName, stores.file("ets.db"));
    EXPECT_TRUE(messageBoxes.empty());
    // With the export disabled, a click must not bring up a dialog. The count stays at two, one
    // for each open.
    click(frmMain->imgbtnExportDB);
    EXPECT_EQ(shownDialogs.size(), 2u);
}

TEST_F(OpenActionTest, FileLockedByAnotherProgramShowsTheErrorBox) {
    start();
    support::DeltaDatabaseBuilder(stores.file("ets.db")).project(1, "Haus");
    // A marker that must survive: a file that fails the check does not replace the remembered
    // folder.
    DM->LastPath4DB = stores.file("before/");
    // Held until the end of the test, so the file is still locked when the open action checks it.
    support::ForeignWriteLock lock(stores.file("ets.db"));

    openWith(stores.file("ets.db"));

    expectOneBox("Errore: Error Opening DB: probably opened in ETS or other application !", "Error",
                 MessageIcon::Error);
    EXPECT_EQ(DM->DBKind, DBKindOpenError);
    EXPECT_EQ(DM->LastPath4DB, stores.file("before/"));
    EXPECT_FALSE(DM->SaDbConnection.Active());
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    expectStatus(std::nullopt);
    expectDefaultCursor();
}

TEST_F(OpenActionTest, SourceThatCannotBeOpenedShowsTextOneHundredEleven) {
    start();
    support::writeFile(stores.file("Broken.knxproj"), "not a zip archive");

    openWith(stores.file("Broken.knxproj"));

    ASSERT_EQ(messageBoxes.size(), 1u);
    // Compares just the start of the box, text 111 and the line break. The reason that follows is
    // checked case by case in FailedOpenTest.
    EXPECT_EQ(messageBoxes[0].text.substr(0, text(111).size() + 2), text(111) + "\r\n");
    EXPECT_EQ(messageBoxes[0].caption, "Melvarin");
    EXPECT_EQ(messageBoxes[0].icon, MessageIcon::None);
    // Differs from the locked database above: the folder is remembered although the archive could
    // not be opened, and a status text is shown.
    EXPECT_EQ(DM->LastPath4DB, stores.path());
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    expectStatus(106);
    expectDefaultCursor();
}

// Only a checked file writes the source type again, so a damaged value must not keep the
// dialog from showing.
TEST_F(OpenActionTest, DamagedSourceTypeStillShowsTheDialogOnTheDatabaseFilter) {
    // Written before start(), because the program reads its settings while it starts.
    writeSetting("LastDBType", "zwei");
    start();
    ASSERT_EQ(DM->LastDBType, "zwei");
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));

    openWith(stores.file("Demo-Haus.knxproj"));

    ASSERT_EQ(shownDialogs.size(), 1u);
    // A value that is not a number falls back to the first filter. The open that follows then
    // stores a proper "2".
    EXPECT_EQ(shownDialogs[0].FilterIndex, 1);
    EXPECT_EQ(DM->LastDBType, "2");
    EXPECT_EQ(frmMain->cboProjects->count(), 1);
    EXPECT_EQ(programLog(), "");
}

// An archive without projects is not an error: no box and no log entry, just an empty, disabled
// list. An empty project table in a database does bring up a box.
TEST_F(ProjectListTest, ArchiveWithoutProjectFolderListsNothingAndLoadsTheMasterData) {
    start();
    openWith(archiveWithProjectFiles({}));

    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    EXPECT_FALSE(frmMain->cboProjects->isEnabled());
    EXPECT_TRUE(DM->MasterXml);
    expectStatus(110);
    expectExportEnabled(false);
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(programLog(), "");
}

// ETS keeps a password-protected project as an inner zip beside its signature, with no project
// folder; the listing reads folders only.
TEST_F(ProjectListTest, ProjectKeptAsAnInnerZipIsNotListed) {
    start();
    // Serves as a supply of valid project files; the builder itself is never written out as an
    // archive.
    support::ArchiveBuilder inner;
    const std::map<std::string, std::string> innerFiles = inner.files();
    const std::string innerZip = stores.file("inner.zip");
    support::writeZip(innerZip, {{"Project.xml", innerFiles.at("P-0001/Project.xml")},
                                 {"0.xml", innerFiles.at("P-0001/0.xml")}});
    openWith(archiveWithProjectFiles(
        {{"P-0001.zip", support::readFile(innerZip)}, {"P-0001.signature", "signature"}}));

    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    EXPECT_FALSE(frmMain->cboProjects->isEnabled());
    expectStatus(110);
    expectExportEnabled(false);
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(ProjectListTest, EmptyProjectTableShowsTheBoxAndDisablesTheList) {
    start();
    // The database with a project is opened first, so the disabled list at the end is proved to be
    // the work of the second open and not the initial state.
    support::DeltaDatabaseBuilder(stores.file("full.db")).project(1, "Haus");
    support::DeltaDatabaseBuilder empty(stores.file("empty.db"));
    openWith(stores.file("full.db"));
    ASSERT_TRUE(frmMain->cboProjects->isEnabled());

    openWith(stores.file("empty.db"));

    expectOneBox(text(108), "Melvarin", MessageIcon::None);
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    EXPECT_FALSE(frmMain->cboProjects->isEnabled());
    expectStatus(110);
}

TEST_F(ProjectListTest, FailedProjectQueryIsLoggedWithItsSql) {
    start();
    // The file remains a valid database and opens normally. It is the query for the projects that
    // fails, after the connection has been made.
    support::DeltaDatabaseBuilder(stores.file("ets.db")).exec("DROP TABLE PROJECT");

    openWith(stores.file("ets.db"));

    // The log is searched for its fixed parts, while the wording after "Error detail: " is left
    // open. The user sees no box for this failure, so the log is where it can be noticed.
    const std::string log = programLog();
    EXPECT_NE(log.find("@@Module: \"UnitfrmMain\""), std::string::npos) << log;
    EXPECT_NE(log.find("@@Procedure: \"PopulateProgetti\""), std::string::npos) << log;
    EXPECT_NE(log.find("Error executing following SQL: "), std::string::npos) << log;
    EXPECT_NE(log.find("\"SELECT PROJECT_ID, PROJECT_NAME FROM delta.PROJECT\""), std::string::npos)
        << log;
    EXPECT_NE(log.find("Error detail: "), std::string::npos) << log;
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    EXPECT_TRUE(messageBoxes.empty());
    expectStatus(110);
}

// Project files as archives hold them: names in any case, other elements beside the project,
// folders without a project file, several or no project information elements.
TEST_F(ProjectListTest, ArchiveEntriesComeFromEachProjectFileAsItLies) {
    start();
    // Three inputs must give no entry: P-0004 has no project file, P-0005 is a file, and Q-0008
    // does not start with "P-". P-0003 has a project but no information element and is listed with
    // an empty name. The lower-case p-0002/project.XML must be found as well.
    openWith(archiveWithProjectFiles({
        {"P-0001/Project.xml", projectFile(element("Comment", {{"Text", "first"}}) +
                                           project("P-0001", information("zeta")))},
        {"p-0002/project.XML",
         projectFile(project("P-0002", information("Erster") + information("Beta")))},
        {"P-0003/Project.xml", projectFile(project("P-0003"))},
        {"P-0004/0.xml", projectFile(project("P-0004", information("no project file")))},
        {"P-0005", "a file, not a folder"},
        {"P-0006/Project.xml", projectFile(project("P-0006", information("alpha")))},
        {"P-0007/Project.xml", projectFile(project("P-0007", information("beta")))},
        {"Q-0008/Project.xml", projectFile(project("Q-0008", information("other")))},
    }));

    // Equal texts keep the order they were listed in: the folders by name.
    EXPECT_EQ(listTexts(), (std::vector<QString>{"", "alpha", "beta", "Beta", "zeta"}));
    // Path uses the folder's spelling on disk, while the id comes from the XML, so row 3 has
    // "p-0002" and "P-0002". "beta" stands before "Beta" because P-0007 is listed before p-0002, a
    // capital "P" sorting ahead of a small one.
    const char* const folders[] = {"P-0003", "P-0006", "P-0007", "p-0002", "P-0001"};
    const char* const ids[] = {"P-0003", "P-0006", "P-0007", "P-0002", "P-0001"};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const TZQ_ListItem* entry = frmMain->ProjectItem(index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->ProjectIDText, ids[index]);
        EXPECT_EQ(entry->Path, DM->ProjectsFolder + folders[index]);
        EXPECT_EQ(entry->ToolVersion, "5.7.1093.38570");
        EXPECT_EQ(entry->ProjectID, 0);
    }
    EXPECT_TRUE(frmMain->cboProjects->isEnabled());
    EXPECT_TRUE(DM->MasterXml);
    expectStatus(110);
    EXPECT_EQ(programLog(), "");
    EXPECT_TRUE(messageBoxes.empty());
}

// One locale with the rows it must show. The same eleven names are listed under each locale, so
// differences come from the sorting alone.
struct ProjectOrder {
    const char* locale;
    std::vector<QString> shown;
};

class ProjectOrderTest : public MainWindowActionsTest,
                         public ::testing::WithParamInterface<ProjectOrder> {};

// The list is in the order the user's locale gives names, without regard to case: accents
// count after the letters, and names equal but for case keep the order they were listed in.
TEST_P(ProjectOrderTest, ListFollowsTheLocaleWithoutRegardToCase) {
    // Set before start(), so the program runs under this locale from its first step.
    platform::setLocaleForTesting(GetParam().locale);
    const std::vector<std::string> names = {"Zeta", "Öffnung", "ober",  "Ärger", "Alpha", "Ober",
                                            "Èra",  "Città",   "citta", "era",   "Eco"};
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Starting at 1001 gives ids of equal length, so the order of the folders by name is the
        // order of the array. "ober" at index 2 gets P-1003 and "Ober" at index 5 gets P-1006.
        const std::string id = "P-" + std::to_string(1001 + i);
        files[id + "/Project.xml"] = projectFile(project(id, information(names[i])));
    }
    start();
    openWith(archiveWithProjectFiles(files));

    const std::vector<QString> shown = listTexts();
    EXPECT_EQ(shown, GetParam().shown);
    for (int index = 0; index < static_cast<int>(shown.size()); ++index) {
        SCOPED_TRACE(index);
        // Checks that the entry behind a row moved along with its text during sorting. Otherwise
        // the user would pick one project and export another.
        EXPECT_EQ(uiText(platform::utf8ToAnsi(frmMain->ProjectItem(index)->Name)), shown[index]);
    }
    // The comparison respects case, so this finds "ober" and not "Ober".
    const int ober =
        static_cast<int>(std::find(shown.begin(), shown.end(), "ober") - shown.begin());
    // The two names are equal when case is ignored, so the order of listing decides: P-1003 has to
    // come directly before P-1006.
    EXPECT_EQ(frmMain->ProjectItem(ober)->ProjectIDText, "P-1003");
    EXPECT_EQ(frmMain->ProjectItem(ober + 1)->ProjectIDText, "P-1006");

    QAbstractItemView* list = frmMain->cboProjects->view();
    ASSERT_TRUE(list->isVisible());
    // Measures the rows while the list is open; each has to be 13 pixels high, those with accented
    // capitals included.
    for (int row = 0; row < frmMain->cboProjects->count(); ++row) {
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).height(), 13);
    }
}

// German and Italian treat Ä and Ö as accented forms of A and O and share one expected order.
// Swedish has them as letters of their own, which makes it the case that shows whether the locale
// is used at all.
INSTANTIATE_TEST_SUITE_P(
    Locales, ProjectOrderTest,
    ::testing::Values(ProjectOrder{"de_DE",
                                   {"Alpha", "Ärger", "citta", "Città", "Eco", "era", "Èra", "ober",
                                    "Ober", "Öffnung", "Zeta"}},
                      ProjectOrder{"it_IT",
                                   {"Alpha", "Ärger", "citta", "Città", "Eco", "era", "Èra", "ober",
                                    "Ober", "Öffnung", "Zeta"}},
                      // Swedish puts its Ä and Ö after Z.
                      ProjectOrder{"sv_SE",
                                   {"Alpha", "citta", "Città", "Eco", "era", "Èra", "ober", "Ober",
                                    "Zeta", "Ärger", "Öffnung"}}));

TEST_F(ProjectListTest, ProjectFileThatDoesNotParseStopsTheListing) {
    start();
    // The Project element in P-0002 is never closed, so that file is not well-formed. P-0003 is
    // valid and shows by its absence that the listing stopped and did not merely skip the bad
    // file.
    openWith(archiveWithProjectFiles({
        {"P-0001/Project.xml", projectFile(project("P-0001", information("Haus")))},
        {"P-0002/Project.xml", projectFile("<Project Id=\"P-0002\">")},
        {"P-0003/Project.xml", projectFile(project("P-0003", information("Garage")))},
    }));

    EXPECT_EQ(listTexts(), std::vector<QString>{"Haus"});
    // Enabling the list and loading the master data both come after the listing, so neither
    // happens once it has stopped.
    EXPECT_FALSE(frmMain->cboProjects->isEnabled());
    EXPECT_FALSE(DM->MasterXml);
    EXPECT_NE(programLog().find("@@Procedure: \"PopulateProgetti\""), std::string::npos);
    // The open action goes on with the one entry listed.
    expectStatus(109);
    expectDefaultCursor();
}

TEST_F(ExportActionTest, ExistingFileAnsweredNoShowsTheDialogAgainThenYesReplacesIt) {
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    const std::string first = stores.file("first.kvraL");
    const std::string second = stores.file("second.kvraL");
    support::writeFile(first, "keep me\r\n");
    support::writeFile(second, "replace me\r\n");
    questionAnswers = {MessageAnswer::No, MessageAnswer::Yes};
    // The queue now holds first, and exportTo() adds second. The run is thus: dialog with first,
    // answer No, dialog with second, answer Yes.
    dialogAnswers.push_back(first);

    exportTo(second);

    // One dialog for the open and two for the export.
    ASSERT_EQ(shownDialogs.size(), 3u);
    // The repeated dialog proposes the default name again, not the file that was just refused.
    EXPECT_EQ(shownDialogs[2].FileName, "Demo-Haus_Müller.kvraL");
    ASSERT_EQ(messageBoxes.size(), 3u);
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(messageBoxes[index].text, "The file " + (index == 0 ? first : second) +
                                                " already exists.\r\nDo you want to replace it?");
        EXPECT_EQ(messageBoxes[index].icon, MessageIcon::Question);
        EXPECT_EQ(messageBoxes[index].buttons, MessageButtons::YesNo);
    }
    EXPECT_EQ(messageBoxes[2].text, text(115));
    // Answering No must leave the file as it was, byte for byte; the export may not touch it
    // before the question is settled.
    EXPECT_EQ(support::readFile(first), "keep me\r\n");
    EXPECT_EQ(support::readFile(second),
              expectedExport("Demo-Haus-archive.kvraL", stores.file("Demo-Haus.knxproj")));
    EXPECT_EQ(DM->ExportFileName, second);
}

TEST_F(ExportActionTest, CancelledDialogChangesNothing) {
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    // Set after the open to a recognisable value, which has to be proposed by the dialog and still
    // be there after the cancel.
    DM->LastPathExport = stores.file("exports/");

    exportTo(std::nullopt);

    ASSERT_EQ(shownDialogs.size(), 2u);
    EXPECT_EQ(shownDialogs[1].InitialDir, stores.file("exports/"));
    EXPECT_EQ(DM->LastPathExport, stores.file("exports/"));
    EXPECT_EQ(DM->ExportFileName, "");
    // The text generator is created for an actual export, so its absence shows that the cancel
    // came before any export work.
    EXPECT_FALSE(DM->TXTGenerator);
    expectStatus(109);
    EXPECT_TRUE(frmMain->lblOpenFile->isHidden());
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(ExportActionTest, FailedExportShowsTheDriverBoxThenTextOneHundredSeventeen) {
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));

    // The folder is missing, so the export file cannot be created.
    exportTo(stores.file("no such folder/Demo-Haus.kvraL"));

    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_NE(messageBoxes[0].text.find("Not all the data has been correctly exported"),
              std::string::npos);
    // The reason would follow the line break. It is empty here, since the box before this one has
    // already told the user where to look.
    EXPECT_EQ(messageBoxes[1].text, text(117) + "\r\n");
    EXPECT_EQ(messageBoxes[1].icon, MessageIcon::Error);
    expectStatus(116);
    expectDefaultCursor();
    EXPECT_TRUE(frmMain->lblOpenFile->isHidden());
}

// One way for an export to end incomplete: how to build the archive, and the log entry that has to
// explain the result.
struct IncompleteExport {
    const char* label;
    std::function<void(const std::string& archive)> write;
    bool secondExport;  // the failing export is the second from one open
    std::string entry;  // procedure and message of the entry that says why
};

// GoogleTest finds this overload through the parameter's type and prints the label in test
// reports, where it would otherwise dump the bytes of the struct.
void PrintTo(const IncompleteExport& incomplete, std::ostream* out) {
    *out << incomplete.label;
}

class IncompleteExportTest : public MainWindowActionsTest,
                             public ::testing::WithParamInterface<IncompleteExport> {};

TEST_P(IncompleteExportTest, TheBoxNamesTheLogFileThatSaysWhy) {
    start();
    const std::string archive = stores.file("Plan.knxproj");
    GetParam().write(archive);
    openWith(archive);
    ASSERT_EQ(frmMain->cboProjects->currentIndex(), 0);
    // The first export has to succeed, or the second would prove nothing. Its box is removed so
    // that the indexes below refer to the failing export.
    if (GetParam().secondExport) {
        exportTo(stores.file("first.kvraL"));
        ASSERT_EQ(messageBoxes.size(), 1u);
        ASSERT_EQ(messageBoxes[0].text, text(115));
        messageBoxes.clear();
    }

    exportTo(stores.file("Plan.kvraL"));

    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_NE(DM->FileLogger->FullFileName, "");
    // The box sends the user to a log file, so that file must exist under this name and hold the
    // actual reason.
    EXPECT_EQ(messageBoxes[0].text, incompleteExportBox(*DM));
    EXPECT_NE(programLog().find(GetParam().entry), std::string::npos) << programLog();
    EXPECT_EQ(messageBoxes[1].text, text(117) + "\r\n");
}

// A project whose devices hold no communication-object reference, in the layout given.
void writeWithoutObjects(const std::string& archive, const std::string& topology,
                         const std::string& groupAddresses) {
    // Replaces the topology and the group addresses and leaves the rest of the builder's archive
    // as it is, so the missing objects are what the export trips over.
    support::ArchiveBuilder builder;
    builder.topology = topology;
    builder.groupAddresses = groupAddresses;
    builder.writeKnxproj(archive);
}

// Shared by the two layouts below: a project without any communication object has to be reported
// and not exported as if it were complete.
const std::string NoObjectsEntry =
    support::loggedError("AppendCommunicationObjects",
                         "The communication objects were not written: no objects were read");

INSTANTIATE_TEST_SUITE_P(
    Archives, IncompleteExportTest,
    ::testing::Values(
        IncompleteExport{
            "devices below segments",
            [](const std::string& archive) {
                // A Segment stands between the line and its device here; in the next case the
                // device lies directly below the line.
                writeWithoutObjects(
                    archive,
                    element("Area", {{"Address", "1"}},
                            element("Line", {{"Address", "1"}},
                                    element("Segment", {{"Id", "P-0001-0_S-1"}, {"Number", "0"}},
                                            element("DeviceInstance", {{"Address", "1"}})))),
                    "");
            },
            false, NoObjectsEntry},
        IncompleteExport{"two-level group ranges",
                         [](const std::string& archive) {
                             // The address lies directly in a single group range, with no middle
                             // range between them.
                             writeWithoutObjects(
                                 archive,
                                 element("Area", {{"Address", "1"}},
                                         element("Line", {{"Address", "1"}},
                                                 element("DeviceInstance", {{"Address", "1"}}))),
                                 support::groupRange(
                                     1, support::groupAddress("P-0001-0_GA-1", 1, "Licht")));
                         },
                         false, NoObjectsEntry},
        IncompleteExport{"second export from one open",
                         [](const std::string& archive) { support::writeDemoArchive(archive); },
                         true,
                         support::loggedError(
                             "ReadProjectXml",
                             "The export file was not written: the archive's unpacked files are "
                             "gone (an export releases them); open the archive again")}));

// Two projects keep the open action from choosing one by itself. The list is then closed and the
// choice cleared explicitly.
TEST_F(ExportActionTest, WithoutASelectedProjectTheFailureIsOnlyLogged) {
    start();
    support::DeltaDatabaseBuilder(stores.file("ets.db")).project(1, "Haus").project(2, "Garage");
    openWith(stores.file("ets.db"));
    frmMain->cboProjects->hidePopup();
    frmMain->cboProjects->setCurrentIndex(-1);

    // The handler is called directly, because the export is disabled without a choice and a click
    // would not get this far.
    frmMain->cmdExportDBClick();

    // The one dialog belongs to the open; the export fails on the index -1 before it asks for a
    // file.
    EXPECT_EQ(shownDialogs.size(), 1u);
    EXPECT_TRUE(messageBoxes.empty());
    const std::string log = programLog();
    EXPECT_NE(log.find("@@Procedure: \"cmdExportDBClick\""), std::string::npos) << log;
    EXPECT_NE(log.find("List index out of bounds (-1)"), std::string::npos) << log;
    expectStatus(110);
    expectDefaultCursor();
}

// The default file name: the project name with all its letters, trimmed, blanks made "_", the
// characters no file name may hold removed, then the dialect's extension.
TEST_F(ExportActionTest, DefaultFileNameIsTheCleanedProjectName) {
    // Each case gives the name, the dialect, the text expected in the list and the file name to be
    // proposed.
    struct Case {
        const char* name;  // UTF-8, as the archive holds it
        int dialect;
        const char* shown;
        const char* fileName;  // native, as the file system spells it
    };
    // In the first case trimming and replacing the blanks give "Haus_Nord_/_Süd:_EG,_OG"; removing
    // "/", ":" and "," leaves two underscores where the slash stood. A name of forbidden
    // characters or blanks leaves just the extension. "Ω" is shown as "?" in the list but kept in
    // the file name, so the proposal must come from the entry and not from the row's text.
    const Case cases[] = {
        {"  Haus Nord / Süd: EG, OG  ", DBTypeSQLite, "  Haus Nord / Süd: EG, OG  ",
         "Haus_Nord__Süd_EG_OG.kvraL"},
        {"\"'\\/:*?<>|,", DBTypeMySQL, "\"'\\/:*?<>|,", ".kvra"},
        {"   ", DBTypeSQLite, "   ", ".kvraL"},
        {"Ω-Bau", DBTypeSQLite, "?-Bau", "Ω-Bau.kvraL"},
        {"v1.2 Büro", DBTypeMySQL, "v1.2 Büro", "v1.2_Büro.kvra"},
    };
    std::string projects;
    // The projects all go into one project file, which shows that a single file can add several
    // rows.
    for (const Case& c : cases) projects += project("P-0001", information(c.name));
    start();
    openWith(archiveWithProjectFiles({{"P-0001/Project.xml", projectFile(projects)}}));
    ASSERT_EQ(frmMain->cboProjects->count(), static_cast<int>(std::size(cases)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // findText() matches exactly by default, so the blanks at both ends of a name have to be
        // present in the list.
        const int index = frmMain->cboProjects->findText(c.shown);
        ASSERT_GE(index, 0);
        EXPECT_EQ(frmMain->ProjectItem(index)->Name, c.name);
        // The list closed when the previous choice was made, and chooseProject() needs it open.
        frmMain->cboProjects->showPopup();
        chooseProject(index);
        frmMain->radDBType->setItemIndex(c.dialect);
        // Cancelled, so the proposed name can be inspected while the unpacked archive stays
        // available for the next case.
        exportTo(std::nullopt);
        EXPECT_EQ(shownDialogs.back().FileName, c.fileName);
        EXPECT_EQ(shownDialogs.back().Filter,
                  c.dialect == DBTypeMySQL ? MySQLFilter : SQLiteFilter);
    }
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(DM->ExportFileName, "");
}

// One run as a user has it: an archive opened three times, another archive (exported or not),
// a database, then the window closed. Each open takes the place of the one before, in TEMP as on
// the screen, and closing the window takes the last.
class TempFolderTest : public MainWindowActionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TempFolderTest, HoldsNothingOfTheProgramsOnceTheWindowHasClosed) {
    const bool exportLastArchive = GetParam();
    start();
    support::ArchiveBuilder("P-0C02", "Gartenhaus").writeKnxproj(stores.file("Gartenhaus.knxproj"));
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    support::DeltaDatabaseBuilder(stores.file("ets.db")).project(1, "Haus");

    // The count stays at one through all three rounds, so a reopened archive replaces its earlier
    // copy and does not add another.
    for (int open = 0; open < 3; ++open) {
        openWith(stores.file("Gartenhaus.knxproj"));
        EXPECT_EQ(listTexts(), std::vector<QString>{"Gartenhaus"});
        EXPECT_EQ(leftInTemp().size(), 1u);
    }
    openWith(stores.file("Demo-Haus.knxproj"));
    // The folder's name is kept because it is needed later, when the folder itself is gone and may
    // be found in the trash.
    const std::vector<std::string> demoFolder = leftInTemp();
    ASSERT_EQ(demoFolder.size(), 1u);
    EXPECT_TRUE(DM->PrivateFolder.ends_with(demoFolder[0] + "/"));
    if (exportLastArchive) {
        exportTo(stores.file("Demo-Haus.kvraL"));
        expectOneBox(text(115), "", MessageIcon::Information);
        EXPECT_TRUE(leftInTemp().empty());
        // The export's clean-up still moves its copy to the trash.
        EXPECT_TRUE(std::filesystem::exists(trash.file("Trash/files/" + demoFolder[0])));
    }
    // Opening a database must also clear the copy of an archive that was open before, whether or
    // not it had been exported.
    openWith(stores.file("ets.db"));
    EXPECT_TRUE(DM->SaDbConnection.Active());
    EXPECT_TRUE(leftInTemp().empty());

    frmMain->close();

    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_TRUE(leftInTemp().empty());
    // After an export the copy is in the trash; without one it was deleted outright and must not
    // turn up there.
    EXPECT_EQ(std::filesystem::exists(trash.file("Trash/files/" + demoFolder[0])),
              exportLastArchive);
    EXPECT_EQ(programLog(), "");
}

// Gives the two runs readable names in place of the indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(LastArchive, TempFolderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exported" : "NotExported"; });

TEST_F(OpenActionTest, ClosingTheWindowRemovesTheOpenArchivesCopy) {
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    ASSERT_EQ(leftInTemp().size(), 1u) << ::testing::PrintToString(leftInTemp());

    frmMain->close();

    EXPECT_TRUE(leftInTemp().empty());
    EXPECT_EQ(DM->PrivateFolder, "");
    // A copy of an archive the user still has goes outright, not to the trash.
    EXPECT_FALSE(std::filesystem::exists(trash.file("Trash/files")));
}

// Settings that cannot be saved (a folder has taken their file's place) are reported in one
// box, and the window closes all the same: the archive's copy goes and the program ends.
TEST_F(OpenActionTest, SettingsThatCannotBeSavedAreReportedAndTheProgramStillEnds) {
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    ASSERT_EQ(leftInTemp().size(), 1u) << ::testing::PrintToString(leftInTemp());
    const std::string store = configFolder.file("Melvarin/registry.ini");
    // The file has to go first, since a folder cannot be created while a file has its name. With a
    // folder in that place, writing the settings must fail.
    std::filesystem::remove(store);
    std::filesystem::create_directories(store);
    // Leaves the list empty, so the single box counted below is the one from saving the settings.
    messageBoxes.clear();

    // Queued with no delay, so it runs once the event loop has started. The key must arrive inside
    // the loop, because the test is about the closing window ending it.
    QTimer::singleShot(0, [] { sendKey(frmMain, Qt::Key_Escape); });
    // Ends a loop that the closed window failed to end, so that the failure shows.
    QTimer stuck;
    // If the loop is still running after 20 seconds it is ended with code 1, and the comparison
    // with 0 fails where the test would otherwise hang.
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(20'000);
    EXPECT_EQ(RunApplication(), 0);

    EXPECT_FALSE(frmMain->isVisible());
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(messageBoxes[0].text,
              "Failed to write the settings file " + configFolder.file("Melvarin/registry.ini"));
    EXPECT_TRUE(leftInTemp().empty()) << ::testing::PrintToString(leftInTemp());
    EXPECT_EQ(DM->PrivateFolder, "");
    // Works because the folder is empty; the name is free again when the fixture is taken down.
    std::filesystem::remove(store);
}

// One archive that must not open, with the conditions to fake while it is tried and the exact
// reason to be shown.
struct FailedOpen {
    const char* label;
    std::function<void(const std::string& archive)> write;
    std::optional<std::uintmax_t> freeSpace;  // faked for the open
    std::optional<rlim_t> fileSizeLimit;      // while the open runs
    std::string reason;                       // after text 111; "{ProjectsFolder}" stands for it
};

void PrintTo(const FailedOpen& failed, std::ostream* out) {
    *out << failed.label;
}

class FailedOpenTest : public MainWindowActionsTest,
                       public ::testing::WithParamInterface<FailedOpen> {
protected:
    // The faked free space is global to the process, so it is taken back here even when an
    // assertion has ended the test early.
    ~FailedOpenTest() override { platform::setFreeSpaceForTesting(std::nullopt); }
};

TEST_P(FailedOpenTest, LeavesNothingInTempAndShowsWhy) {
    const FailedOpen& failed = GetParam();
    start();
    const std::string archive = stores.file("Office.knxproj");
    failed.write(archive);
    // nullopt leaves the real free space in force for the cases that fail for another reason.
    platform::setFreeSpaceForTesting(failed.freeSpace);
    {
        // The inner block limits file sizes for the open action alone. The archive is written
        // before it, and the checks run after the limit is gone.
        std::optional<support::FileSizeLimit> limit;
        if (failed.fileSizeLimit) limit.emplace(*failed.fileSizeLimit);
        openWith(archive);
    }

    ASSERT_EQ(messageBoxes.size(), 1u);
    // The unpack folder is known only once the open has run, so the expected reasons carry a
    // placeholder that is filled in here.
    EXPECT_EQ(
        messageBoxes[0].text,
        text(111) + "\r\n" + ReplaceString(failed.reason, "{ProjectsFolder}", DM->ProjectsFolder));
    // Several cases fail after something has already been unpacked, so an empty TEMP shows that
    // the partial copy was removed.
    EXPECT_TRUE(leftInTemp().empty());
    EXPECT_EQ(DM->PrivateFolder, "");
    EXPECT_EQ(programLog(), "");
    EXPECT_EQ(frmMain->cboProjects->count(), 0);
    expectDefaultCursor();
}

void zipOf(const std::string& archive,
           const std::vector<std::pair<std::string, std::string>>& members) {
    support::writeZip(archive, members);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, FailedOpenTest,
    ::testing::Values(
        FailedOpen{"full disk",
                   [](const std::string& archive) {
                       // One byte short: the folder entry has no content and the member needs 5000
                       // bytes, against 4999 free. It is refused by comparing sizes before
                       // unpacking.
                       zipOf(archive, {{"P-1/", ""}, {"P-1/0.xml", std::string(5000, 'x')}});
                   },
                   4999, std::nullopt,
                   "The archive needs 5000 bytes unpacked, more than the 4999 bytes free in "
                   "{ProjectsFolder}"},
        FailedOpen{"member larger than it declares",
                   [](const std::string& archive) {
                       // The declared 1000 bytes look harmless to a check of the free space. The
                       // 200000 that really come out can be noticed only while unpacking, which
                       // has to stop there.
                       zipOf(archive, {{"P-1/0.xml", std::string(200000, 'x')}});
                       support::forgeDeclaredField(archive, "P-1/0.xml",
                                                   support::DeclaredField::UnpackedSize, 1000);
                   },
                   std::nullopt, std::nullopt,
                   "Archive member {ProjectsFolder}P-1/0.xml unpacks to more than the 1000 bytes "
                   "it declares"},
        FailedOpen{"failed write",
                   [](const std::string& archive) {
                       // The member unpacks to 2 MiB and the limit is 1 MiB, so creating the file
                       // works and a later write fails.
                       zipOf(archive, {{"big.bin", std::string(2 << 20, 'x')}});
                   },
                   std::nullopt, rlim_t{1} << 20,
                   "Could not write file {ProjectsFolder}big.bin: File too large"},
        FailedOpen{"bad CRC",
                   [](const std::string& archive) {
                       // The first member is sound, so there is something to clean up when the
                       // second proves damaged.
                       zipOf(archive, {{"knx_master.xml", "<m/>"}, {"P-1/0.xml", "<p/>"}});
                       support::forgeDeclaredField(archive, "P-1/0.xml",
                                                   support::DeclaredField::Crc32, 0x12345678);
                   },
                   std::nullopt, std::nullopt,
                   "Could not read archive member {ProjectsFolder}P-1/0.xml: CRC error"},
        FailedOpen{"folder and file of one name",
                   [](const std::string& archive) {
                       // "P-1" is wanted as a file and as the folder for "0.xml". With the file in
                       // place, the folder cannot be created.
                       zipOf(archive, {{"P-1", "a file"}, {"P-1/0.xml", "<p/>"}});
                   },
                   std::nullopt, std::nullopt, "Cannot create folder {ProjectsFolder}P-1"},
        FailedOpen{
            "name too long for the file system",
            [](const std::string& archive) {
                // The usual limit for one file name on Linux is 255 bytes and this one has 304.
                // The member before it unpacks without trouble.
                zipOf(archive, {{"knx_master.xml", "<m/>"}, {std::string(300, 'n') + ".xml", "x"}});
            },
            std::nullopt, std::nullopt,
            "Cannot create file {ProjectsFolder}" + std::string(300, 'n') + ".xml"},
        FailedOpen{
            "not a zip",
            [](const std::string& archive) { support::writeFile(archive, "not a zip archive"); },
            std::nullopt, std::nullopt, support::libzipReason(ZIP_ER_NOZIP)},
        FailedOpen{"truncated",
                   [](const std::string& archive) {
                       // The index of a zip lies at its end. Once that is cut off, libzip gives
                       // the same reason as for a file that never was a zip.
                       support::writeDemoArchive(archive);
                       support::damageZip(archive, support::ZipDamage::CutShort);
                   },
                   std::nullopt, std::nullopt, support::libzipReason(ZIP_ER_NOZIP)},
        FailedOpen{"inconsistent",
                   [](const std::string& archive) {
                       support::writeDemoArchive(archive);
                       support::damageZip(archive, support::ZipDamage::EntryCountOff);
                   },
                   std::nullopt, std::nullopt, support::libzipReason(ZIP_ER_INCONS)}));

// Another program replaces the export file while the export writes its header: the clock is
// read for the creation date once four lines are in the file.
struct Replacement {
    const char* label;
    // Replaces the file at target; gives the file whose bytes must stay, "" for none.
    std::function<std::string(const std::string& target, const support::TempDir& stores)> replace;
    std::string bytes;  // the bytes that file keeps
    int error;          // the reason logged
};

void PrintTo(const Replacement& replacement, std::ostream* out) {
    *out << replacement.label;
}

class ReplacedExportTest : public MainWindowActionsTest,
                           public ::testing::WithParamInterface<Replacement> {};

TEST_P(ReplacedExportTest, StopsWritingAndShowsTheFailureBoxes) {
    const Replacement& replacement = GetParam();
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    const std::string target = stores.file("Demo-Haus.kvraL");
    std::optional<std::string> kept;
    // The clock serves as the hook for acting in the middle of the export. Reads before the target
    // exists pass through; at the first one after that, the file is replaced. Setting kept makes
    // this happen once.
    platform::setClockForTesting([&] {
        if (!kept && platform::fileExists(target)) kept = replacement.replace(target, stores);
        return FixedTime;
    });

    exportTo(target);

    // Makes sure the replacement took place; without it the checks below would describe an
    // undisturbed export.
    ASSERT_TRUE(kept);
    expectWriteFailureBoxes(replacement.error);
    if (kept->empty()) {
        // symlink_status() does not follow a link, so a dangling link under the name would count
        // as present too. The export must not create the removed file again.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
    } else {
        // The other program's bytes must be complete, which shows that neither further lines nor
        // the clean-up after the failure reached its file.
        EXPECT_EQ(support::readFile(*kept), replacement.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacedExportTest,
    ::testing::Values(Replacement{"a file renamed over the name",
                                  [](const std::string& target, const support::TempDir& stores) {
                                      support::writeFile(stores.file("other.tmp"),
                                                         "OTHER PROGRAM DATA\r\n");
                                      // After the rename the name leads to another file than the
                                      // one the export created. The export has to notice this by
                                      // comparing the two, since its own descriptor remains
                                      // usable.
                                      std::filesystem::rename(stores.file("other.tmp"), target);
                                      return target;
                                  },
                                  "OTHER PROGRAM DATA\r\n", ESTALE},
                      Replacement{"a link renamed over the name",
                                  [](const std::string& target, const support::TempDir& stores) {
                                      support::writeFile(stores.file("victim.txt"),
                                                         "VICTIM DATA\r\n");
                                      std::filesystem::create_symlink(stores.file("victim.txt"),
                                                                      stores.file("link.tmp"));
                                      // Renaming moves the link itself, not the file it points to.
                                      // An export that followed the name would write into
                                      // victim.txt, so a link is refused with ELOOP.
                                      std::filesystem::rename(stores.file("link.tmp"), target);
                                      return stores.file("victim.txt");
                                  },
                                  "VICTIM DATA\r\n", ELOOP},
                      Replacement{"the name removed",
                                  [](const std::string& target, const support::TempDir&) {
                                      // On Linux an open file can still be written after its name
                                      // is gone, so the export would seem to succeed while nothing
                                      // was left on disk.
                                      std::filesystem::remove(target);
                                      return std::string();
                                  },
                                  "", ENOENT}));

// Something other than a regular file under the export's name: the export is refused at once,
// without waiting for a reader, and nothing reaches whatever stands there.
struct ForeignTarget {
    const char* label;
    // Makes what stands at target; gives a descriptor to read from it afterwards, or -1.
    std::function<int(const std::string& target)> make;
    int error;  // the reason logged
};

void PrintTo(const ForeignTarget& foreign, std::ostream* out) {
    *out << foreign.label;
}

class ForeignTargetExportTest : public MainWindowActionsTest,
                                public ::testing::WithParamInterface<ForeignTarget> {};

TEST_P(ForeignTargetExportTest, IsRefusedAtOnceWithTheFailureBoxes) {
    const ForeignTarget& foreign = GetParam();
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    const std::string target = stores.file("Demo-Haus.kvraL");
    // Made after the archive has been opened, so what stands there is met by the export alone.
    const int reader = foreign.make(target);

    exportTo(target);

    expectWriteFailureBoxes(foreign.error);
    if (reader >= 0) {
        char received[64];
        // The descriptor does not block: 0 means that no writer is left, and -1 that nothing is
        // waiting. Either way no byte arrived.
        EXPECT_LE(::read(reader, received, sizeof received), 0);
        ::close(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ForeignTargets, ForeignTargetExportTest,
    ::testing::Values(ForeignTarget{"a FIFO without a reader",
                                    [](const std::string& target) {
                                        // Opening a FIFO for writing normally waits for a reader.
                                        // A non-blocking open fails with ENXIO instead, which is
                                        // the reason expected here.
                                        EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
                                        return -1;
                                    },
                                    ENXIO},
                      ForeignTarget{"a FIFO with a reader",
                                    [](const std::string& target) {
                                        EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
                                        // O_NONBLOCK lets this open return although nobody writes
                                        // yet. With a reader present, opening the FIFO for writing
                                        // can succeed, so the refusal has to come from a look at
                                        // the kind of file.
                                        const int reader =
                                            ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
                                        EXPECT_GE(reader, 0);
                                        return reader;
                                    },
                                    EINVAL},
                      ForeignTarget{"a socket",
                                    [](const std::string& target) {
                                        // The socket's name stays once it is closed.
                                        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                        sockaddr_un address{};
                                        address.sun_family = AF_UNIX;
                                        // The path must fit into the fixed array with its closing
                                        // zero, hence "less than". The array was zeroed above, and
                                        // at most all but its last byte is copied.
                                        EXPECT_LT(target.size(), sizeof address.sun_path);
                                        target.copy(address.sun_path, sizeof address.sun_path - 1);
                                        // Binding creates the name in the file system; opening
                                        // that name as a file then fails with ENXIO.
                                        EXPECT_EQ(
                                            ::bind(socket, reinterpret_cast<sockaddr*>(&address),
                                                   sizeof address),
                                            0);
                                        ::close(socket);
                                        return -1;
                                    },
                                    ENXIO},
                      ForeignTarget{"a folder",
                                    [](const std::string& target) {
                                        // Opening a folder for writing fails with EISDIR.
                                        EXPECT_TRUE(std::filesystem::create_directory(target));
                                        return -1;
                                    },
                                    EISDIR}));

// A second Melvarin beside this one, with the same archive open in a private folder of its own.
class SecondProgram {
public:
    // Goes through the open steps on a data module of its own, without a window. The file name and
    // kind are set before connecting, and the project files are read only if the connection
    // succeeded; opened keeps the joint result.
    explicit SecondProgram(const std::string& archive) {
        dm.DBFileName = archive;
        std::string message;
        dm.DBKind = dm.CheckDBversion(archive, message);
        opened = dm.ConnectToDBDirect(message) && dm.ReadHWXml();
        // Filled by hand with the values that the window's listing gives for the demo project, so
        // both programs export the same entry.
        project.ProjectIDText = support::DemoProjectId;
        project.Name = support::DemoProjectName;
        project.Path = dm.ProjectsFolder + support::DemoProjectId;
        project.ToolVersion = support::DemoToolVersion;
    }

    bool exportTo(const std::string& target) {
        // The target is handed over through this field and has to be set before the export starts.
        dm.ExportFileName = target;
        std::string message;
        return dm.Export2KvraFile(0, platform::utf8ToAnsi(project.Name), true, message, &project);
    }

    TDM dm;
    TZQ_ListItem project;
    bool opened = false;
};

// Two exports into one file at once: the one that made the file first writes it whole; the
// other fails at its first line, as on a file another program holds, and empties nothing.
class TwoExportsTest : public MainWindowActionsTest {
protected:
    // Opens the archive in the window first and then in the second program. A failed assertion
    // here keeps the test body from running without a usable partner.
    void SetUp() override {
        start();
        support::writeDemoArchive(archive);
        openWith(archive);
        beside = std::make_unique<SecondProgram>(archive);
        ASSERT_TRUE(beside->opened);
    }

    // Runs act once, when the export that is running has made its file and reads the clock for
    // its header's creation date.
    void whileTheFileIsWritten(std::function<void()> act) {
        // The flag is set before act() is called, because act() starts another export that reads
        // the clock as well; set afterwards, the hook would call itself again and again. The
        // lambda is mutable so that it can keep the flag from one call to the next.
        platform::setClockForTesting([this, act = std::move(act), done = false]() mutable {
            if (!done && platform::fileExists(target)) {
                done = true;
                act();
            }
            return FixedTime;
        });
    }

    const std::string archive = stores.file("Demo-Haus.knxproj");
    const std::string target = stores.file("Demo-Haus.kvraL");
    std::unique_ptr<SecondProgram> beside;
};

TEST_F(TwoExportsTest, ASecondExportIntoTheFileBeingWrittenFails) {
    std::optional<bool> besideExported;
    // The second program's export runs nested inside the window's own, at a moment when the target
    // has been created but is not complete.
    whileTheFileIsWritten([&] { besideExported = beside->exportTo(target); });

    exportTo(target);

    ASSERT_TRUE(besideExported);
    EXPECT_FALSE(*besideExported);
    ASSERT_EQ(messageBoxes.size(), 2u);
    // The nested export fails while the outer one is still running, so its box comes first and
    // names the second program's log. The window's success box follows.
    EXPECT_EQ(messageBoxes[0].text, incompleteExportBox(beside->dm));
    EXPECT_EQ(messageBoxes[1].text, text(115));
    EXPECT_EQ(support::readFile(target), expectedExport("Demo-Haus-archive.kvraL", archive));
    const std::string besideLog = support::readFile(beside->dm.FileLogger->FullFileName);
    EXPECT_NE(besideLog.find("could not be written: I/O error 32"), std::string::npos) << besideLog;
}

TEST_F(TwoExportsTest, AnExportIntoAFileAnotherExportIsWritingFails) {
    bool windowExported = false;
    // The roles are swapped: the second program writes the file and the window's export is the
    // nested one that fails.
    whileTheFileIsWritten([&] {
        questionAnswers.push_back(MessageAnswer::Yes);  // the file exists: replace it
        exportTo(target);
        windowExported = true;
    });

    EXPECT_TRUE(beside->exportTo(target));

    // Proves that the window's export ran to its end inside the hook.
    ASSERT_TRUE(windowExported);
    // The question and the two failure boxes all belong to the window; the second program succeeds
    // without showing one.
    ASSERT_EQ(messageBoxes.size(), 3u);
    EXPECT_EQ(messageBoxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(messageBoxes[1].text, incompleteExportBox(*DM));
    EXPECT_EQ(messageBoxes[2].text, text(117) + "\r\n");
    expectStatus(116);
    EXPECT_EQ(support::readFile(target), expectedExport("Demo-Haus-archive.kvraL", archive));
}

TEST_F(ExportActionTest, AFileAnotherProgramHoldsLockedKeepsItsBytes) {
    start();
    support::writeDemoArchive(stores.file("Demo-Haus.knxproj"));
    openWith(stores.file("Demo-Haus.knxproj"));
    const std::string target = stores.file("Demo-Haus.kvraL");
    // The file has to exist before it can be locked. Its text doubles as proof: a target emptied
    // on opening, ahead of the check for the lock, would have lost it.
    support::writeFile(target, "held by another program\r\n");
    support::ForeignWriteLock lock(target);
    // Agreeing to the replacement does not override the lock; the question becomes the first of
    // the three boxes, and the two failure boxes follow.
    questionAnswers.push_back(MessageAnswer::Yes);

    exportTo(target);

    ASSERT_EQ(messageBoxes.size(), 3u);
    EXPECT_EQ(messageBoxes[1].text, incompleteExportBox(*DM));
    EXPECT_EQ(messageBoxes[2].text, text(117) + "\r\n");
    EXPECT_EQ(support::readFile(target), "held by another program\r\n");
}

}  // namespace
