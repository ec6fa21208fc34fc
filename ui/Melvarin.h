#pragma once

// The program block. CreateApplicationObjects sets the application title and loads Qt's
// translations for the user's locale, then makes DM, frmMain, frmSettings and AboutBox in this
// order, each bound to its global and every window hidden; the windows rely on DM and its
// localizer while they are made.
void CreateApplicationObjects();

// Shows the main window and runs the message loop until it closes; the loop's exit code.
int RunApplication();

// Frees the four objects in the reverse order, clears their globals and unloads the
// translations.
void DestroyApplicationObjects();
