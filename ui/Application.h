#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <string>

// Registers the pictures and the icon that the forms show; the windows call it before building.
void initResources();

// An 8-bit (Windows-1252) text of the engine as Qt shows it, CR LF as a line break.
QString uiText(const std::string& text);

// The application-wide cursor: any shape but the arrow overrides every window's cursor until
// the arrow (the default cursor) is set again.
void setScreenCursor(Qt::CursorShape shape);

// Runs an event handler; a failure it raises is shown in an error box with its text instead of
// reaching the event loop. False when it failed.
bool runHandler(const std::function<void()>& handler);
