/*
 * Routes Execute through one process-wide handler, set by setFileDialogHandler, which fills in the
 * dialog object itself and returns the answer.
 */
#include "platform/FileDialog.h"

#include <utility>

namespace platform {
namespace {

FileDialogHandler& currentHandler() {
    static FileDialogHandler handler;
    return handler;
}

}  // namespace

void setFileDialogHandler(FileDialogHandler handler) {
    currentHandler() = std::move(handler);
}

bool TOpenDialog::Execute() {
    return currentHandler() ? currentHandler()(*this) : false;
}

}  // namespace platform
