/*
 * Recognizes Return, keypad Enter and Escape, and marks those key events accepted; any other key
 * returns false untouched.
 */
#include "platform/DialogKeys.h"

#include <QKeyEvent>

namespace launcher {

bool IsDialogEndingKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool SwallowDialogEndingKey(QKeyEvent* event) {
    if (!IsDialogEndingKey(event->key())) return false;
    event->accept();
    return true;
}

}  // namespace launcher
