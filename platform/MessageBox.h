#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/NativePath.h"

namespace platform {

enum class MessageIcon { None, Error, Information, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No, Closed };

// One message box as the program asks for it; texts are 8-bit (Windows-1252).
struct MessageBoxRequest {
    MessageBoxRequest(std::string text = {}, std::string caption = {},
                      MessageIcon icon = MessageIcon::None,
                      MessageButtons buttons = MessageButtons::Ok)
        : text(std::move(text)), caption(std::move(caption)), icon(icon), buttons(buttons) {}

    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
    // UTF-8; where set, the box shows it in place of text. A text that names a path has its
    // letters outside the code page as "?", this one has them all.
    std::string shownText;

    // The text of a message that names path between before and after (8-bit texts), and with
    // a path, the shown text that keeps all its letters.
    void setText(const std::string& before, const NativePath& path = {},
                 const std::string& after = {});
};

using MessageBoxHandler = std::function<MessageAnswer(const MessageBoxRequest&)>;

// The program wires Qt here at start-up; tests record the requests and script the answers.
// With no handler set, a box answers Ok (or Closed for Yes/No) without showing anything.
void setMessageBoxHandler(MessageBoxHandler handler);

MessageAnswer showMessageBox(const MessageBoxRequest& request);

}  // namespace platform
