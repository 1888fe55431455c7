#pragma once
// The process's one notification-area icon. The launcher window and the game window
// never run at the same time and share it: the window that puts the icon up sets tip
// and icon and listens to the activation signals (connect with the window as context,
// and disconnect when it lets go of the icon).
//
// Whether the desktop has a notification area at all is IsAvailable(); a
// QSystemTrayIcon reports itself visible even where no host shows it, so callers
// decide from availability, never from visibility.
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

namespace launcher {

// The mouse messages the windows' tray tables are written for.
enum TrayMouseMessage : unsigned {
    kTrayLeftButtonUp = 514,
    kTrayLeftDoubleClick = 515,
    kTrayRightButtonUp = 517,
    kTrayMiddleButtonUp = 520,
    kTrayOther = 0,
};

// The mouse message an activation of the icon stands for.
TrayMouseMessage TrayMouseMessageFor(QSystemTrayIcon::ActivationReason reason);

// The tip the icon shows: at most 127 UTF-16 units of the text, never half a character.
QString TrayTipText(const QString& text);

class CTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconId = 128;

    // The process's icon, made on first use; needs a QApplication and goes with it.
    static CTrayIcon& Instance();
    // A notification-area host is running on this desktop.
    static bool IsAvailable();

    // The tip is cut to 127 UTF-16 units.
    void SetTip(const QString& text);
    QString Tip() const;
    void SetIcon(const QIcon& icon);

    // Puts the icon up; false when the desktop has no notification area, where nobody
    // will ever see or click it. Adding an icon that is up already changes nothing.
    bool Add();
    void Remove();
    // Between Add() and Remove(), as far as this process is concerned; says nothing
    // about a host showing it (see IsAvailable()).
    bool IsAdded() const;

    // Feeds an activation in as if the host had reported it; for tests without a host.
    void Activate(QSystemTrayIcon::ActivationReason reason) { emit icon_->activated(reason); }

signals:
    // Every activation, as the windows' tables name it.
    void Activated(launcher::TrayMouseMessage message);
    void LeftClicked();
    void DoubleClicked();
    void RightClicked();

private:
    explicit CTrayIcon(QObject* parent);
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon* icon_;
};

}  // namespace launcher
