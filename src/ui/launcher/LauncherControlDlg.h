#pragma once
// The launcher's control surface: picture buttons and embedded pages from the link
// sections of the configuration, the placeholder text shown until the first page
// has loaded, the game start from the first page, keys, tray icon and close.
#include <memory>
#include <vector>

#include <QFont>
#include <QMenu>
#include <QPointer>

#include "platform/TrayIcon.h"
#include "ui/layered/ControlDialog.h"

class CSkinButton;
class CWebBrowserEx;

namespace launcher {
class ILauncherAppServices;
}  // namespace launcher

class CLauncherControlDlg : public CControlDialog {
    Q_OBJECT
public:
    static constexpr QRgb kColorKey = 0xFF00FF00;  // pure green

    CLauncherControlDlg(launcher::ILauncherAppServices& services, QWidget* parent);
    ~CLauncherControlDlg() override;

    // Builds the buttons and pages. False when the set-up stopped early (missing
    // picture, page that could not be made); what was made so far stays.
    bool OnInitDialog();
    void ReleaseControls() override;

    // Command of a button (202 minimise, 203 close with confirmation).
    void OnCommand(int id);
    // A mouse message on the notification icon; 1 when the icon id is not ours.
    int OnTrayMessage(int iconId, unsigned mouseMessage);
    // Hides both windows and puts the icon in the notification area.
    void EnterTray();

    // The first page's events.
    void OnDocumentComplete(const QString& url);
    void OnBeforeNavigate2(const QString& url, bool& cancel);
    // F5: every page loads its own address again.
    void ReloadPages();

    const std::vector<CSkinButton*>& Buttons() const { return buttons; }
    const std::vector<CWebBrowserEx*>& Pages() const { return pages; }
    int DocumentCount() const { return documentCount; }
    bool PageShown() const { return pageShown; }
    // The process's tray icon while this window holds it, else none.
    launcher::CTrayIcon* TrayIcon() const { return trayIcon.data(); }
    QMenu* TrayMenu() const { return trayMenu; }
    QRect PlaceholderRect() const;

signals:
    // The first page has finished a document (count so far); for observers such as
    // the automation driver.
    void DocumentCompleted(int count, const QString& url);

protected:
    QRegion PaintedRegion() const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartGame(const std::string& address);

    launcher::ILauncherAppServices& services;
    std::vector<CSkinButton*> buttons;
    std::vector<CWebBrowserEx*> pages;
    std::vector<QString> pageUrls;
    int documentCount = 0;
    bool pageShown = false;
    bool gameStarting = false;
    QFont placeholderFont;
    QString placeholderText;
    QPoint placeholderAt;
    QPointer<launcher::CTrayIcon> trayIcon;
    QPointer<QMenu> trayMenu;
};
