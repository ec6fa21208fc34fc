/*
 * Builds message texts in two encodings and passes each request to one process-wide handler, or
 * answers it by default.
 */
#include "platform/MessageBox.h"

#include <utility>

#include "platform/Cp1252.h"

namespace platform {
namespace {

MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

void MessageBoxRequest::setText(const std::string& before, const NativePath& path,
                                const std::string& after) {
    text = before + pathText(path) + after;
    // The path is put in unconverted, between the two converted texts. An empty path clears what
    // an earlier call left, so text is shown again.
    shownText = path.empty() ? std::string() : ansiToUtf8(before) + path + ansiToUtf8(after);
}

void setMessageBoxHandler(MessageBoxHandler handler) {
    currentHandler() = std::move(handler);
}

MessageAnswer showMessageBox(const MessageBoxRequest& request) {
    if (currentHandler()) return currentHandler()(request);
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Closed;
}

}  // namespace platform
