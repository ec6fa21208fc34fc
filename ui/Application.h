#pragma once

#include <QLocale>
#include <QString>
#include <Qt>
#include <functional>
#include <string>

#include "platform/MessageBox.h"

class QWidget;

// Registers the pictures and the icon that the forms show; the windows call it before building.
void initResources();

// The application title: the caption of a message box that names none. Kept apart from Qt's
// display name, which the window system would append to the title of every window.
void setApplicationTitle(const QString& text);
const QString& applicationTitle();

// The application's main window, owner of the desktop's boxes and file dialogs so that they stay
// above it and get no task-bar entry of their own; none before the program has made it.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// The user's locale, in which names are ordered and the desktop's own boxes speak.
QLocale systemLocale();

// Qt's own translations for the user's locale, for the texts of the desktop's boxes and file
// dialogs, in place of any loaded before; without one for that locale they stay English.
void installSystemTranslations();
void removeSystemTranslations();

// An 8-bit (Windows-1252) text of the engine as Qt shows it, CR LF as a line break.
QString uiText(const std::string& text);
// A box's text: its shown text (UTF-8, with the letters of the paths it names) where it has
// one, else its 8-bit text.
QString uiText(const platform::MessageBoxRequest& request);

// The application-wide cursor: any shape but the arrow overrides every window's cursor until
// the arrow (the default cursor) is set again.
void setScreenCursor(Qt::CursorShape shape);

// Runs an event handler; a failure it raises is shown in an error box with its text instead of
// reaching the event loop. False when it failed.
bool runHandler(const std::function<void()>& handler);
