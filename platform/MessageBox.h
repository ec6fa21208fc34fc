#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { None, Error, Information, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No, Closed };

// One message box as the program asks for it; texts are 8-bit (Windows-1252).
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageBoxHandler = std::function<MessageAnswer(const MessageBoxRequest&)>;

// The program wires Qt here at start-up; tests record the requests and script the answers.
// With no handler set, a box answers Ok (or Closed for Yes/No) without showing anything.
void setMessageBoxHandler(MessageBoxHandler handler);

MessageAnswer showMessageBox(const MessageBoxRequest& request);

}  // namespace platform
