#pragma once
// The program's message boxes as real dialogs, installed behind launcher::ShowMessageBox.
#include <QMessageBox>

#include "configuration/MessageBox.h"

namespace launcher {

// The buttons of a box with these flags (OK, or OK and Cancel).
QMessageBox::StandardButtons MessageBoxButtons(unsigned flags);
// The button Enter presses: Cancel for an OK/Cancel box whose second button is the default.
QMessageBox::StandardButton MessageBoxDefaultButton(unsigned flags);
QMessageBox::Icon MessageBoxIcon(unsigned flags);
// The seam's answer for the button the user pressed (closing the box counts as Cancel
// when there is one, else OK).
int MessageBoxAnswer(QMessageBox::StandardButton pressed, unsigned flags);

// Builds the dialog for a request (caption, text, buttons, default button, icon).
// The caller owns it.
QMessageBox* CreateMessageBoxDialog(const MessageBoxRequest& request, QWidget* parent = nullptr);

// True when LAUNCHER_AUTOMATION=1: every box is logged and answered OK, nobody waits.
bool AutomationMode();

// Shows the box modally (owned by the active window) and returns the seam's answer;
// under automation logs it and answers OK without showing anything.
int ShowMessageBoxDialog(const MessageBoxRequest& request);

// Installs ShowMessageBoxDialog as the program's message-box handler.
void InstallMessageBoxDialog();

}  // namespace launcher
