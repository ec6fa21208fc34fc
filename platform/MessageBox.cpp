#include "platform/MessageBox.h"

#include <utility>

namespace platform {
namespace {

MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler) {
    currentHandler() = std::move(handler);
}

MessageAnswer showMessageBox(const MessageBoxRequest& request) {
    if (currentHandler()) return currentHandler()(request);
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Closed;
}

}  // namespace platform
