#pragma once
// The window the game is played in: a frameless dialog with a taskbar entry that
// hosts the Flash control playing the game frame movie and draws its own frame
// from the skin's sprite sheet. Its caption band carries the caption buttons, the
// logo and the title, moves the window and switches between the normal and the
// maximised size; the movie can also put the window in full screen. The window
// serves the movie's JsCallClient calls and sends it its game parameters and
// notifications.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "game/GameGeometry.h"
#include "game/ScriptBridge.h"

class CShockwaveFlash;
class CSkinButton;
class QLabel;

namespace launcher {

class CGlobalHotKey;
class IGameWindowApp;

namespace game {
class PublicIpLookup;
}

class CGameDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFlashControlId = 170;
    static constexpr int kCaptionButtonIdBase = 180;
    static constexpr int kLogoControlId = 300;
    static constexpr int kBossKeyId = 0x5520;

    explicit CGameDialog(IGameWindowApp& app, QWidget* parent = nullptr);
    ~CGameDialog() override;

    // Builds the window; runs once, when the dialog is first shown (exec or show).
    // True when initialisation ran to its end.
    bool OnInitDialog();
    bool LoadGameFrame(const std::string& path, const char* key);
    void LayoutChildren();
    void Maximize();
    void Restore();
    void EnterFullScreen();
    void LeaveFullScreen();

    // The script bridge.
    void OnFlashCall(const QString& request);
    void OnFSCommand(const QString& command, const QString& args);
    void OnJsCallClient(const std::vector<std::string>& arguments);
    // Command 0 sends _InitGameParams with text; others send ClientCallJs with the
    // command number and the comma-separated values of text.
    void CallMovie(int command, const std::string& text);
    void SendClientIdentity();

    // A caption button's or menu item's command.
    void OnCommand(int id);

    // The function-key rule's clock (tests drive it).
    void SetTickSource(std::function<std::uint32_t()> source) { tickSource = std::move(source); }

    // ---- state, for the application and tests ----
    bool Initialized() const { return initialized; }
    bool IsMaximized() const { return isMaximized; }
    bool IsFullScreenState() const { return isFullScreen; }
    game::DisplayState State() const;
    bool FunctionKeysEnabled() const { return fKeysEnabled; }
    bool MinimizedByButton() const { return minimizedByButton; }
    bool TaskbarFlashing() const { return flashTimer.isActive(); }
    bool AutorunEnabled() const { return autorunEnabled; }
    const QString& TitleText() const { return titleText; }
    const QFont& TitleFont() const { return titleFont; }
    QSize MinTrackSize() const { return QSize(minTrackWidth, minTrackHeight); }
    const QRect& RestoreRect() const { return restoreRect; }
    bool RestoreRectValid() const { return restoreRectValid; }
    const game::FramePieceSizes& PieceSizes() const { return pieceSizes; }
    CShockwaveFlash* FlashControl() const { return flashCtrl; }
    const std::vector<CSkinButton*>& CaptionButtons() const { return captionButtons; }
    QLabel* Logo() const { return logo; }
    QRect WorkArea() const { return workArea; }
    bool HiddenToTray() const { return hiddenToTray; }
    // The settings menu while it is open.
    QMenu* SettingsMenu() const { return settingsMenu; }
    // The tray icon's menu while it is open.
    QMenu* TrayMenu() const { return trayMenu; }
    // The boss key (registered or silently not).
    CGlobalHotKey* BossKey() const { return bossKey; }

public slots:
    void reject() override;

protected:
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void WatchInput(QObject* object);
    bool FilterInput(QObject* watched, QEvent* event);
    bool CreateCaptionButtons(const QImage& sheet);
    void SetButtonsOfType(int type, bool visible);
    CSkinButton* FirstButtonOfType(int type) const;
    std::u16string ConfirmCaption() const;
    void OnCancel();
    void RegisterBossKey();
    void OnBossKey();
    void OnTrayToggle();
    void OnTrayMenu();
    void HideToTray();
    void ShowSettingsMenu();
    void CloseNow();
    void RestartAndClose();
    void FlashTaskbar();
    void StopTaskbarFlash();
    std::uint32_t Now() const;

    IGameWindowApp& app;
    QIcon appIcon;
    std::array<QImage, game::kFramePieceCount> edgeBitmaps;
    game::FramePieceSizes pieceSizes{};
    QLabel* logo = nullptr;
    std::vector<CSkinButton*> captionButtons;
    bool fKeysEnabled = false;
    QString titleText;
    int titleX = 0;
    int titleY = 0;
    std::uint32_t textColor = 0;
    QFont titleFont;
    bool isFullScreen = false;
    bool isMaximized = false;
    QRect fullScreenRect;
    QRect savedPlacement;
    bool savedMaximized = false;
    QRect restoreRect;
    bool restoreRectValid = false;
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    bool initialized = false;
    bool initRan = false;
    CShockwaveFlash* flashCtrl = nullptr;
    bool minimizedByButton = false;
    bool hiddenToTray = false;
    std::uint32_t lastFKeyTick = 0;
    bool autorunEnabled = false;
    QRect workArea;
    QPoint dragPoint;
    QTimer flashTimer;
    game::PublicIpLookup* ipLookup = nullptr;
    int identityRequests = 0;
    std::function<std::uint32_t()> tickSource;
    QPointer<QMenu> settingsMenu;
    QPointer<QMenu> trayMenu;
    CGlobalHotKey* bossKey = nullptr;
    bool trayConnected = false;
};

}  // namespace launcher
