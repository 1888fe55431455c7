#include "platform/TrayIcon.h"

#include <QMenu>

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
    QString tip = text.left(kMaxTipLength);
    // Never leave half of a surrogate pair at the cut.
    if (!tip.isEmpty() && tip.size() < text.size() && tip.back().isHighSurrogate()) tip.chop(1);
    return tip;
}

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this)) {
    QObject::connect(icon_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (handler_) handler_(TrayMouseMessageFor(reason));
                     });
}

CTrayIcon::~CTrayIcon() { icon_->hide(); }

void CTrayIcon::SetTip(const QString& text) { icon_->setToolTip(TrayTipText(text)); }

QString CTrayIcon::Tip() const { return icon_->toolTip(); }

void CTrayIcon::SetIcon(const QIcon& icon) { icon_->setIcon(icon); }

void CTrayIcon::SetMenu(QMenu* menu) { icon_->setContextMenu(menu); }

void CTrayIcon::SetActivationHandler(ActivationHandler handler) { handler_ = std::move(handler); }

bool CTrayIcon::Add() {
    icon_->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::Remove() { icon_->hide(); }

bool CTrayIcon::IsAdded() const { return icon_->isVisible(); }

}  // namespace launcher
