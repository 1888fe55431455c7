#pragma once
// Enter and Escape confirm or cancel a QDialog by default. The program's windows end
// only through their own commands (close buttons, confirmations, the movie's calls),
// so they let these keys reach the focused control and never the dialog.
class QKeyEvent;

namespace launcher {

bool IsDialogEndingKey(int key);

// Takes the key when it would end the dialog; true when it did.
bool SwallowDialogEndingKey(QKeyEvent* event);

}  // namespace launcher
