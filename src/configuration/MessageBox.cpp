/*
 * Routes every message through one process-wide handler held in a function-local static.
 * SetMessageBoxHandler swaps it; ShowMessageBox calls it, or, when none is installed, prints
 * caption and text to stderr as UTF-8 and returns the default answer.
 */
#include "configuration/MessageBox.h"

#include <cstdio>
#include <utility>

#include <QString>

#include "orblib/string/TextConversion.h"

namespace launcher {
namespace {

MessageBoxHandler& InstalledHandler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(InstalledHandler(), std::move(handler));
}

int DefaultMessageBoxAnswer(unsigned flags) {
    // For flags 0x101 the answer is Cancel; for 0x100 it is OK, because that box has no Cancel
    // button.
    const bool okCancel = (flags & 0xF) == kMbOkCancel;
    return okCancel && (flags & kMbDefButton2) ? kIdCancel : kIdOk;
}

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
    MessageBoxRequest request{text, caption, flags};
    if (auto& handler = InstalledHandler()) return handler(request);
    std::fprintf(stderr, "[%s] %s\n", orblib::string::Utf16ToUtf8Replacing(caption).c_str(),
                 orblib::string::Utf16ToUtf8Replacing(text).c_str());
    return DefaultMessageBoxAnswer(flags);
}

int ShowMessageBox(const char* utf8Text, const char* utf8Caption, unsigned flags) {
    return ShowMessageBox(QString::fromUtf8(utf8Text).toStdU16String(),
                          QString::fromUtf8(utf8Caption).toStdU16String(), flags);
}

}  // namespace launcher
