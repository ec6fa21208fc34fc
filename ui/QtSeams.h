#pragma once

// Shows the engine's message boxes as QMessageBox and its file dialog as QFileDialog. The
// program calls it before it makes DM, whose creation may already show a box.
void wireSeamsToQt();
