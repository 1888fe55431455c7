#pragma once
// The one seam through which every part of the program asks the user something or
// tells them of a failure. The core libraries call ShowMessageBox; the application
// installs a handler that shows a real dialog (platform/), tests and the operator
// tool install their own. Without a handler the message is written to stderr and
// answered with the default button.
#include <functional>
#include <string>

namespace launcher {

// Flags follow the platform's message box flags the texts were written for.
enum MessageBoxFlags : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100,
};

enum MessageBoxResult : int {
    kIdOk = 1,
    kIdCancel = 2,
};

struct MessageBoxRequest {
    std::u16string text;
    std::u16string caption;
    unsigned flags = kMbOk;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs the handler and returns the one it replaces (an empty function for the
// built-in fallback). Not thread-safe: install handlers before threads start.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows the message through the installed handler and returns its answer
// (kIdOk or kIdCancel).
int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                   unsigned flags = kMbOk);

// UTF-8 convenience overload for the fixed texts of the program.
int ShowMessageBox(const char* utf8Text, const char* utf8Caption, unsigned flags = kMbOk);

// The answer the built-in fallback gives: Cancel when Cancel is the default button
// of an OK/Cancel box, otherwise OK.
int DefaultMessageBoxAnswer(unsigned flags);

}  // namespace launcher
