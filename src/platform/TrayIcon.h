#pragma once
// The notification-area icon record shared by the launcher and the game window: tip,
// icon, an activation callback reporting the mouse message the windows act on.
#include <functional>

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;

namespace launcher {

// The mouse messages the windows' tables are written for.
enum TrayMouseMessage : unsigned {
    kTrayLeftButtonUp = 514,
    kTrayLeftDoubleClick = 515,
    kTrayRightButtonUp = 517,
    kTrayMiddleButtonUp = 520,
    kTrayOther = 0,
};

// The mouse message an activation of the icon stands for.
TrayMouseMessage TrayMouseMessageFor(QSystemTrayIcon::ActivationReason reason);

// The tip the icon shows: at most 127 UTF-16 units of the text.
QString TrayTipText(const QString& text);

class CTrayIcon : public QObject {
public:
    static constexpr int kIconId = 128;
    using ActivationHandler = std::function<void(TrayMouseMessage message)>;

    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    void SetTip(const QString& text);
    QString Tip() const;
    void SetIcon(const QIcon& icon);
    // A menu shown by the system on right click; the windows usually pop their own
    // menu from the activation callback instead.
    void SetMenu(QMenu* menu);
    void SetActivationHandler(ActivationHandler handler);

    // Adds the icon to the notification area (false when the desktop has none).
    bool Add();
    void Remove();
    bool IsAdded() const;

    QSystemTrayIcon* Native() const { return icon_; }

private:
    QSystemTrayIcon* icon_;
    ActivationHandler handler_;
};

}  // namespace launcher
