#include "configuration/MessageBox.h"

#include <cstdio>
#include <utility>

#include <QString>

namespace launcher {
namespace {

MessageBoxHandler& InstalledHandler() {
    static MessageBoxHandler handler;
    return handler;
}

std::string ToUtf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(InstalledHandler(), std::move(handler));
}

int DefaultMessageBoxAnswer(unsigned flags) {
    const bool okCancel = (flags & 0xF) == kMbOkCancel;
    return okCancel && (flags & kMbDefButton2) ? kIdCancel : kIdOk;
}

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
    MessageBoxRequest request{text, caption, flags};
    if (auto& handler = InstalledHandler()) return handler(request);
    std::fprintf(stderr, "[%s] %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return DefaultMessageBoxAnswer(flags);
}

int ShowMessageBox(const char* utf8Text, const char* utf8Caption, unsigned flags) {
    return ShowMessageBox(QString::fromUtf8(utf8Text).toStdU16String(),
                          QString::fromUtf8(utf8Caption).toStdU16String(), flags);
}

}  // namespace launcher
