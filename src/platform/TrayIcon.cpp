/*
 * Wraps one QSystemTrayIcon per application object and turns its activations into the windows'
 * mouse-message numbers. Instance() creates the wrapper as a child of the application, and the
 * constructor routes the inner icon's activated signal to OnActivated. OnActivated maps the reason
 * and emits Activated plus at most one click signal. Tip text passes through TrayTipText before it
 * reaches the inner icon, and Add() supplies an icon when none was set before showing it.
 */
#include "platform/TrayIcon.h"

#include <QApplication>
#include <QPointer>

namespace launcher {

namespace {
constexpr qsizetype kMaxTipLength = 127;
}

TrayMouseMessage TrayMouseMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return kTrayLeftButtonUp;
        case QSystemTrayIcon::DoubleClick:
            return kTrayLeftDoubleClick;
        case QSystemTrayIcon::Context:
            return kTrayRightButtonUp;
        case QSystemTrayIcon::MiddleClick:
            return kTrayMiddleButtonUp;
        default:
            return kTrayOther;
    }
}

QString TrayTipText(const QString& text) {
    // Example: a 200-unit text whose unit 126 is a high surrogate is cut to 127 units ending in
    // that half, so one unit is chopped and 126 remain. A text of 127 units or fewer is returned
    // whole.
    QString tip = text.left(kMaxTipLength);
    // Never leave half of a surrogate pair at the cut.
    if (!tip.isEmpty() && tip.size() < text.size() && tip.back().isHighSurrogate()) tip.chop(1);
    return tip;
}

CTrayIcon& CTrayIcon::Instance() {
    // Owned by the application object, so a later application (tests make several in
    // turn) gets a fresh icon.
    static QPointer<CTrayIcon> instance;
    if (!instance) instance = new CTrayIcon(QCoreApplication::instance());
    return *instance;
}

bool CTrayIcon::IsAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this)) {
    setObjectName(QStringLiteral("trayIcon"));
    connect(icon_, &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    const TrayMouseMessage message = TrayMouseMessageFor(reason);
    emit Activated(message);
    // Activated carries every reason; middle clicks and unknown reasons get no dedicated signal.
    switch (message) {
        case kTrayLeftButtonUp:
            emit LeftClicked();
            break;
        case kTrayLeftDoubleClick:
            emit DoubleClicked();
            break;
        case kTrayRightButtonUp:
            emit RightClicked();
            break;
        default:
            break;
    }
}

void CTrayIcon::SetTip(const QString& text) { icon_->setToolTip(TrayTipText(text)); }

QString CTrayIcon::Tip() const { return icon_->toolTip(); }

void CTrayIcon::SetIcon(const QIcon& icon) { icon_->setIcon(icon); }

bool CTrayIcon::Add() {
    // The fallback is stored on the inner icon, so later Add() calls keep it rather than choosing
    // again.
    if (icon_->icon().isNull()) {
        // A host docks nothing it could not draw: fall back to the application's icon.
        QIcon fallback = QApplication::windowIcon();
        if (fallback.isNull()) {
            QPixmap square(32, 32);
            square.fill(Qt::darkGray);
            fallback = QIcon(square);
        }
        icon_->setIcon(fallback);
    }
    icon_->show();
    // show() runs even without a notification area; the result reports only availability.
    return IsAvailable();
}

void CTrayIcon::Remove() { icon_->hide(); }

bool CTrayIcon::IsAdded() const { return icon_->isVisible(); }

}  // namespace launcher
