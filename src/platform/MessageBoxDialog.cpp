/*
 * Turns the flag word of a message-box request into a QMessageBox, and the pressed button back
 * into the seam's answer codes. The low four bits choose the buttons and the next four the icon.
 * ShowMessageBoxDialog logs every request. Under automation, or without a widget application, it
 * answers at once. Otherwise it builds the box, runs it modally and deletes it, and
 * InstallMessageBoxDialog registers it as the handler.
 */
#include "platform/MessageBoxDialog.h"

#include <QApplication>
#include <QPushButton>

#include "platform/LogSetup.h"

namespace launcher {
namespace {

// Only the low four bits are compared, so icon bits never change the buttons.
bool IsOkCancel(unsigned flags) { return (flags & 0xF) == kMbOkCancel; }

}  // namespace

QMessageBox::StandardButtons MessageBoxButtons(unsigned flags) {
    return IsOkCancel(flags) ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
}

QMessageBox::StandardButton MessageBoxDefaultButton(unsigned flags) {
    return DefaultMessageBoxAnswer(flags) == kIdCancel ? QMessageBox::Cancel : QMessageBox::Ok;
}

QMessageBox::Icon MessageBoxIcon(unsigned flags) {
    // Icon values that are not recognized give a box with no icon.
    switch (flags & 0xF0) {
        case kMbIconError:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconWarning:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int MessageBoxAnswer(QMessageBox::StandardButton pressed, unsigned flags) {
    // Any result other than OK, Escape included, means Cancel only when the box has a Cancel
    // button.
    if (pressed == QMessageBox::Ok) return kIdOk;
    return IsOkCancel(flags) ? kIdCancel : kIdOk;
}

QMessageBox* CreateMessageBoxDialog(const MessageBoxRequest& request, QWidget* parent) {
    auto* box = new QMessageBox(
        MessageBoxIcon(request.flags), QString::fromStdU16String(request.caption),
        QString::fromStdU16String(request.text), MessageBoxButtons(request.flags), parent);
    box->setDefaultButton(MessageBoxDefaultButton(request.flags));
    // Esc and the title bar's close button mean Cancel where there is one.
    box->setEscapeButton(IsOkCancel(request.flags) ? QMessageBox::Cancel : QMessageBox::Ok);
    return box;
}

bool AutomationMode() { return qEnvironmentVariable("LAUNCHER_AUTOMATION") == u"1"; }

int ShowMessageBoxDialog(const MessageBoxRequest& request) {
    const QString caption = QString::fromStdU16String(request.caption);
    const QString text = QString::fromStdU16String(request.text);
    // Logged before the automation check, so automated runs still leave a record of every box.
    LogLine(QStringLiteral("MessageBox [%1] %2").arg(caption, text).toStdString());
    if (AutomationMode()) return kIdOk;
    // Without a widget application no dialog can be shown; answer as nobody pressed
    // anything.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return DefaultMessageBoxAnswer(request.flags);
    }
    QMessageBox* box = CreateMessageBoxDialog(request, QApplication::activeWindow());
    // exec returns the standard button that was pressed, since the box has only standard buttons.
    const int result = box->exec();
    // The caller owns the box, so it is deleted here once the answer has been read.
    delete box;
    return MessageBoxAnswer(static_cast<QMessageBox::StandardButton>(result), request.flags);
}

void InstallMessageBoxDialog() { SetMessageBoxHandler(ShowMessageBoxDialog); }

}  // namespace launcher
