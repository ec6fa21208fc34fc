/*
 * Holds what the windows share: the application title, the main window, Qt's own translator, the
 * screen cursor, the conversion of engine texts for Qt, and the wrapper that keeps failures out of
 * the event loop. The title, the window and the translator sit in function-local statics, made at
 * first use and reached through the functions here.
 */
#include "ui/Application.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <exception>
#include <memory>

#include "platform/Cp1252.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"

namespace {

QString& title() {
    static QString text;
    return text;
}

// Forgets the window when it is freed, so no box is ever given a freed owner.
QPointer<QWidget>& theMainWindow() {
    static QPointer<QWidget> window;
    return window;
}

std::unique_ptr<QTranslator>& systemTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

// Outside any namespace: the resource initializer is declared where this expands.
void initResources() {
    Q_INIT_RESOURCE(Melvarin);
}

void setApplicationTitle(const QString& text) {
    title() = text;
}

const QString& applicationTitle() {
    return title();
}

void setMainWindow(QWidget* window) {
    theMainWindow() = window;
}

QWidget* mainWindow() {
    return theMainWindow();
}

QLocale systemLocale() {
    return QLocale(QString::fromStdString(platform::localeName()));
}

void installSystemTranslations() {
    // Removed first, so a locale without a translation file does not keep the texts of the former
    // one.
    removeSystemTranslations();
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(systemLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        // installTranslator takes no ownership, so the translator is kept here for as long as its
        // texts are used.
        systemTranslator() = std::move(translator);
    }
}

void removeSystemTranslations() {
    // A translator takes itself out of the application when it is destroyed.
    systemTranslator().reset();
}

QString uiText(const std::string& text) {
    return QString::fromStdString(platform::ansiToUtf8(text)).replace("\r\n", "\n");
}

QString uiText(const platform::MessageBoxRequest& request) {
    if (request.shownText.empty()) return uiText(request.text);
    return QString::fromStdString(request.shownText).replace("\r\n", "\n");
}

// Override cursors stack up in Qt. The stack is emptied first, so one call with the arrow undoes
// any number of earlier shapes.
void setScreenCursor(Qt::CursorShape shape) {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    if (shape != Qt::ArrowCursor) QGuiApplication::setOverrideCursor(QCursor(shape));
}

bool runHandler(const std::function<void()>& handler) {
    std::string failure;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Unknown failure";
    }
    // Shown after the catch blocks have ended, so the exception is already gone while the box runs
    // its own event loop.
    platform::showMessageBox(
        {failure, "", platform::MessageIcon::Error, platform::MessageButtons::Ok});
    return false;
}
