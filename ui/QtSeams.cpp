#include "ui/QtSeams.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/QtPath.h"
#include "ui/Application.h"

namespace {

platform::MessageAnswer showQtMessageBox(const platform::MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.icon) {
        case platform::MessageIcon::None:
            break;
        case platform::MessageIcon::Error:
            icon = QMessageBox::Critical;
            break;
        case platform::MessageIcon::Information:
            icon = QMessageBox::Information;
            break;
        case platform::MessageIcon::Question:
            icon = QMessageBox::Question;
            break;
    }
    const QMessageBox::StandardButtons buttons = request.buttons == platform::MessageButtons::Ok
                                                     ? QMessageBox::Ok
                                                     : QMessageBox::Yes | QMessageBox::No;
    const QString caption = request.caption.empty() ? applicationTitle() : uiText(request.caption);
    // Owned by the main window, whose style sheet keeps to the window's own widgets, so the box
    // stays in the desktop's font.
    QMessageBox box(icon, caption, uiText(request), buttons, mainWindow());
    // Texts carry file names and engine messages; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return platform::MessageAnswer::Ok;
        case QMessageBox::Yes:
            return platform::MessageAnswer::Yes;
        case QMessageBox::No:
            return platform::MessageAnswer::No;
        default:
            return platform::MessageAnswer::Closed;
    }
}

// One entry of a "description|pattern|..." filter text.
struct NameFilter {
    QString description;
    QString qtFilter;  // "description (pattern pattern)", as Qt takes it
};

QList<NameFilter> nameFilters(const std::string& filter) {
    const QStringList parts = uiText(filter).split('|');
    QList<NameFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        filters.append({description, description + " (" + patterns.replace(';', ' ') + ")"});
    }
    return filters;
}

// Qt's own dialog that refuses a name in a folder that does not exist while it is still shown,
// so that its warning belongs to the dialog the user sees and the dialog stays where it is.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* owner, bool refuseMissingFolder)
        : QFileDialog(owner), refuseMissingFolder_(refuseMissingFolder) {}

    void accept() override {
        const QFileInfo chosen(selectedFiles().value(0));
        if (refuseMissingFolder_ && !chosen.absoluteDir().exists()) {
            // Qt's own words for it, so the warning speaks the dialog's language.
            QMessageBox::warning(this, windowTitle(),
                                 QCoreApplication::translate("QFileDialog",
                                                             "%1\nDirectory not found.\nPlease "
                                                             "verify the correct directory name "
                                                             "was given.")
                                     .arg(chosen.absolutePath()));
            return;
        }
        QFileDialog::accept();
    }

private:
    bool refuseMissingFolder_;
};

bool executeQtFileDialog(platform::TOpenDialog& dialog) {
    using platform::TOpenOption;
    // Where the file must exist, Qt's own check refuses a name in a missing folder first.
    const bool fileMustExist = dialog.Options.contains(TOpenOption::ofFileMustExist);
    // Owned by the main window, as the message boxes.
    FileDialog box(mainWindow(),
                   dialog.Options.contains(TOpenOption::ofPathMustExist) && !fileMustExist);
    // Qt's own dialog everywhere, so filters and checks behave alike on every desktop.
    box.setOption(QFileDialog::DontUseNativeDialog);
    // The list shows the descriptions alone, as the filter text gives them.
    box.setOption(QFileDialog::HideNameFilterDetails);
    const QList<NameFilter> filters = nameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        QStringList qtFilters;
        for (const NameFilter& filter : filters) qtFilters << filter.qtFilter;
        box.setNameFilters(qtFilters);
        const int index = std::clamp(dialog.FilterIndex, 1, static_cast<int>(filters.size()));
        box.selectNameFilter(filters[index - 1].qtFilter);
    }
    box.setDirectory(dialog.InitialDir.empty() ? QDir::currentPath()
                                               : platform::qtPath(dialog.InitialDir));
    if (!dialog.FileName.empty()) box.selectFile(platform::qtPath(dialog.FileName));
    box.setFileMode(fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.Options.contains(TOpenOption::ofOverwritePrompt)) {
        // The program asks about an existing file itself; a second question would repeat it.
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (box.exec() != QDialog::Accepted) return false;
    dialog.FileName =
        platform::nativePathOf(QFileInfo(box.selectedFiles().value(0)).absoluteFilePath());
    // The dialog names the chosen filter by its description alone.
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i].description == box.selectedNameFilter()) {
            dialog.FilterIndex = static_cast<int>(i) + 1;
            break;
        }
    }
    return true;
}

}  // namespace

void wireSeamsToQt() {
    platform::setMessageBoxHandler(showQtMessageBox);
    platform::setFileDialogHandler(executeQtFileDialog);
}
