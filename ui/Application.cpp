#include "ui/Application.h"

#include <QCursor>
#include <QGuiApplication>
#include <exception>

#include "platform/Cp1252.h"
#include "platform/MessageBox.h"

// Outside any namespace: the resource initializer is declared where this expands.
void initResources() {
    Q_INIT_RESOURCE(Melvarin);
}

QString uiText(const std::string& text) {
    return QString::fromStdString(platform::ansiToUtf8(text)).replace("\r\n", "\n");
}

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
    platform::showMessageBox(
        {failure, "", platform::MessageIcon::Error, platform::MessageButtons::Ok});
    return false;
}
