/*
 * Thin wrappers over Qt: an alert on a window, and opening an address after QUrl has parsed it as
 * user input.
 */
#include "platform/DesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace launcher {

void FlashWindow(QWidget* window) {
    if (window) QApplication::alert(window);
}

bool OpenUrl(const QString& url) {
    const QUrl target = QUrl::fromUserInput(url);
    if (!target.isValid()) return false;
    return QDesktopServices::openUrl(target);
}

}  // namespace launcher
