/*
 * Runs the skinned game window: a frameless top-level dialog that paints frame pieces cropped from
 * the package's style sheet, hosts the Flash control between them and places caption buttons built
 * from the configuration. OnInitDialog builds everything once, on the first show, and sets
 * initialized so that resize and move events lay out children only after that. The display state
 * comes from isFullScreen and isMaximized and selects the paint table, hit testing and child
 * layout. An event filter on the dialog and every widget below it turns function keys and right
 * clicks into calls to the movie, and calls from the movie come back through OnFlashCall as window
 * actions.
 */
#include "game/CGameDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <SimpleIni.h>

#include "cacheformat/ResourceTransforms.h"
#include "configuration/CropBitmap.h"
#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"
#include "game/CShockwaveFlash.h"
#include "game/ClientIdentity.h"
#include "game/GameCommands.h"
#include "game/GameWindowApp.h"
#include "game/LoadMovieFromMemory.h"
#include "orblib/Clock.h"
#include "orblib/Log.h"
#include "platform/DesktopServices.h"
#include "platform/DialogKeys.h"
#include "platform/GlobalHotKey.h"
#include "platform/TrayIcon.h"
#include "ui/controls/SkinButton.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace launcher {

using game::DisplayState;

namespace {

// While flashTimer runs, FlashTaskbar is called once a second.
constexpr int kTaskbarFlashMs = 1000;
// Room the decryption may need beyond the file's size.
constexpr int kDecryptSlack = 200;

// Configuration strings may be null; they show as empty text.
QString FromUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Qt's F1 to F12 key codes are consecutive, so FilterInput's key - Qt::Key_F1 gives 0 for F1 and
// 11 for F12.
bool IsFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F12; }

bool ReadAutoBoot(const std::filesystem::path& settingsFile) {
    // A missing or unreadable settings file means autorun is off; an AutoBoot value of 1 or more
    // means on, so 2 also counts as on.
    CSimpleIniA ini;
    if (ini.LoadFile(settingsFile.string().c_str()) < 0) return false;
    return ini.GetLongValue("Setup", "AutoBoot", 0) >= 1;
}

}  // namespace

CGameDialog::CGameDialog(IGameWindowApp& application, QWidget* parent)
    : QDialog(parent), app(application) {
    appIcon = QApplication::windowIcon();
    // A top-level window of its own: frameless, with a taskbar entry. The minimise and
    // maximise functions let window managers minimise it and grant it full screen
    // (some refuse full screen to windows that may not be maximised).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    setObjectName(QStringLiteral("CGameDialog"));
    // Run modally, but without blocking the process's other windows: the tray icon
    // must still take clicks while the game shows.
    setWindowModality(Qt::WindowModal);
    // Tracking delivers moves with no button held, so mouseMoveEvent can set the resize cursor
    // over the borders.
    setMouseTracking(true);
    flashTimer.setInterval(kTaskbarFlashMs);
    connect(&flashTimer, &QTimer::timeout, this, &CGameDialog::FlashTaskbar);
    // The lookup is a child of the dialog and is destroyed with it.
    ipLookup = new game::PublicIpLookup(this);
    // One answer serves every request counted since the last one: each pending request gets its
    // own call 5, and identityRequests ends at zero. The address is passed on as reported,
    // together with the first adapter's MAC and the configured from value.
    connect(ipLookup, &game::PublicIpLookup::Finished, this, [this](int, const QString& address) {
        const std::string mac = game::FormatMacAddress(game::FirstAdapterMac());
        const std::string ip = address.toStdString();
        const char* from = app.Configuration().from;
        for (; identityRequests > 0; --identityRequests)
            CallMovie(5, game::FormatCallValues("%s,%s,%s", mac.c_str(), ip.c_str(), from));
    });
    // Covers the dialog and the widgets it already has; later ones are added through ChildAdded in
    // eventFilter.
    WatchInput(this);
}

CGameDialog::~CGameDialog() {
    // The control's window is a child of this dialog; the wrapper goes first so it
    // never refers to a destroyed window.
    delete flashCtrl;
    flashCtrl = nullptr;
}

// When tickSource is set, it replaces the monotonic clock for every reading taken through Now.
std::uint32_t CGameDialog::Now() const {
    return tickSource ? tickSource() : orblib::MonotonicTickCount32();
}

// Full screen takes precedence over maximized: isMaximized keeps its value during full screen so
// that LeaveFullScreen can return to it.
DisplayState CGameDialog::State() const {
    if (isFullScreen) return DisplayState::kFullScreen;
    return isMaximized ? DisplayState::kMaximized : DisplayState::kNormal;
}

void CGameDialog::setVisible(bool visible) {
    // The dialog is built when it first shows, as a dialog is initialised before its
    // window appears; a failed initialisation still shows the window.
    if (visible && !initRan) {
        initRan = true;
        // A failure is only logged; the steps done before the failing one stay in effect.
        if (!OnInitDialog()) orblib::Log(orblib::kLogError, u"game window: initialisation stopped");
    }
    QDialog::setVisible(visible);
}

bool CGameDialog::OnInitDialog() {
    const LauncherConfig& config = app.Configuration();
    if (!appIcon.isNull()) setWindowIcon(appIcon);

    titleFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    titleFont.setWeight(QFont::Bold);

    // Falls back to the primary screen, and without any screen to a fixed area of 1024x768.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(workArea);

    // The boss key arrives with the window's desktop commands; the call keeps its
    // place in the start-up order.
    RegisterBossKey();

    const QSize minTrack =
        game::MinTrackSize(config.minGameWidth, config.minGameHeight, workArea.size());
    minTrackWidth = minTrack.width();
    minTrackHeight = minTrack.height();
    setMinimumSize(minTrack);

    setWindowTitle(FromUtf8(config.title) + QStringLiteral(" V") + FromUtf8(config.version));

    QImage sheet;
    // Without the style sheet nothing below is built (no control, buttons or logo), and
    // initialized stays false.
    if (!config.LoadPackageImage("config/style.png", sheet)) return false;

    for (int n = 0; n < game::kFramePieceCount; ++n) {
        // edges holds 1-based picture numbers; 0 or a number out of range leaves that piece's
        // bitmap null, which paintEvent skips.
        const int index = config.edges[static_cast<std::size_t>(n)] - 1;
        // Skins must name existing pictures; a wrong number leaves the piece empty
        // rather than reading outside the list.
        if (index < 0 || index >= static_cast<int>(config.gamePics.size())) continue;
        const GamePicInfo& pic = config.gamePics[static_cast<std::size_t>(index)];
        edgeBitmaps[static_cast<std::size_t>(n)] =
            CropBitmap(sheet, pic.x, pic.y, pic.width, pic.height);
        pieceSizes[static_cast<std::size_t>(n)] = QSize(pic.width, pic.height);
    }

    if (!flashCtrl) flashCtrl = new CShockwaveFlash();
    // The control fills the area inside the four edges: a 1920x1040 work area with edges left 4,
    // top 30, right 4 and bottom 4 gives a 1912x1006 rectangle at (4, 30).
    const int left = pieceSizes[game::kLeftEdge].width();
    const int top = pieceSizes[game::kTopEdge].height();
    const int right = workArea.width() - pieceSizes[game::kRightEdge].width();
    const int bottom = workArea.height() - pieceSizes[game::kBottomEdge].height();
    flashCtrl->SetSocketPorts(app.FirstSocketPort(), app.LastSocketPort());
    if (!flashCtrl->Create(QString(), CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                           QRect(left, top, right - left, bottom - top), this, kFlashControlId))
        return false;
    connect(flashCtrl, &CShockwaveFlash::FlashCall, this, &CGameDialog::OnFlashCall);
    connect(flashCtrl, &CShockwaveFlash::FSCommand, this, &CGameDialog::OnFSCommand);

    // The result is not checked, so a movie that fails to load still leaves the rest of the window
    // built.
    LoadGameFrame(app.CacheDir() + config.swf, config.aesKey);

    if (!CreateCaptionButtons(sheet)) return false;

    QImage logoPicture;
    if (!config.LoadPackageImage("config/logo.png", logoPicture)) return false;
    logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo%1").arg(kLogoControlId));
    logo->setPixmap(QPixmap::fromImage(logoPicture));
    logo->setGeometry(config.logx, config.logy, logoPicture.width(), logoPicture.height());
    logo->show();

    titleX = config.titlex;
    titleY = config.titley;
    titleText = FromUtf8(config.title);
    textColor = config.titleColor;

    autorunEnabled = ReadAutoBoot(app.LocalSettingsFile());

    // Set before Maximize, so the resize and move events that Maximize causes also lay out the
    // children.
    initialized = true;
    Maximize();
    LayoutChildren();

    // Command 0 gives the movie the application's FlashVars once everything is in place.
    CallMovie(0, app.FlashVars());
    return true;
}

void CGameDialog::RegisterBossKey() {
    // Silently absent without an X server or when another program holds the key; the
    // hide-to-tray button still works then.
    bossKey = new CGlobalHotKey(kKeySymHome, this);
    connect(bossKey, &CGlobalHotKey::Pressed, this, &CGameDialog::OnBossKey);
}

// The same key both hides and shows the window; hiddenToTray decides which happens.
void CGameDialog::OnBossKey() {
    if (hiddenToTray) {
        hiddenToTray = false;
        show();
    } else {
        HideToTray();
    }
}

bool CGameDialog::CreateCaptionButtons(const QImage& sheet) {
    const LauncherConfig& config = app.Configuration();
    // A button is made only for records whose image number names a picture. Records with a bad
    // number are skipped, so captionButtons can be shorter than gameButtons, and RecordIndex keeps
    // each button's own record index.
    for (std::size_t i = 0; i < config.gameButtons.size(); ++i) {
        const GameButtonInfo& record = config.gameButtons[i];
        const int k = record.image - 1;
        if (k < 0 || k >= static_cast<int>(config.gamePics.size())) continue;
        const GamePicInfo& cell = config.gamePics[static_cast<std::size_t>(k)];

        auto* button = new CSkinButton(this);
        button->setText(FromUtf8(record.title));
        // The command id is kCaptionButtonIdBase plus the record type; the button reports it to
        // OnCommand through Command.
        button->SetControlId(kCaptionButtonIdBase + record.type);
        button->setObjectName(QStringLiteral("gamebutton%1").arg(i + 1));
        // This first position is measured from the work area's right edge; LayoutChildren places
        // the button again with CaptionButtonX.
        button->setGeometry(workArea.right() + 1 + record.x, workArea.top() + record.y, cell.width,
                            cell.height);
        // The three button pictures are stacked in the sheet, one picture height plus interval
        // apart: with height 20 and interval 2 they start at y, y + 22 and y + 44.
        const int step = cell.height + cell.interval;
        button->SetPictures(CropBitmap(sheet, cell.x, cell.y, cell.width, cell.height),
                            CropBitmap(sheet, cell.x, cell.y + step, cell.width, cell.height),
                            CropBitmap(sheet, cell.x, cell.y + 2 * step, cell.width, cell.height));
        button->SetButtonType(static_cast<std::uint8_t>(record.type));
        // Only types 1 and 12 take a link from the configuration. Type 13 starts hidden and gets
        // its link, and is shown, through kShowLinkButton.
        if (record.type == 1 || record.type == 12) button->SetLinkUrl(record.url);
        button->SetLabelColor(QColor::fromRgb(ColorValueToRgb(record.color)));
        button->SetRecordIndex(static_cast<std::int32_t>(i));
        button->setFocusPolicy(Qt::NoFocus);
        button->setVisible(record.type != 13);
        connect(button, &CSkinButton::Command, this, &CGameDialog::OnCommand);
        captionButtons.push_back(button);
    }
    return true;
}

bool CGameDialog::LoadGameFrame(const std::string& path, const char* key) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // The size must leave room for kDecryptSlack within int, because DecryptGameFrame takes and
    // returns int lengths; an empty file fails as well.
    if (size <= 0 || size > std::numeric_limits<int>::max() - kDecryptSlack) return false;
    file.seekg(0);
    std::vector<char> input(static_cast<std::size_t>(size));
    if (!file.read(input.data(), size)) return false;

    // The decrypted movie stays in memory: it is handed to the control from here.
    std::vector<char> movie(input.size() + kDecryptSlack);
    // A length of zero or less means the decryption failed; a message box titled with the
    // executable's name reports it.
    const int length = DecryptGameFrame(input.data(), static_cast<int>(size), key, movie.data());
    if (length <= 0) {
        ShowMessageBox(u"load game main engineer error",
                       QString::fromStdString(app.ExecutableBaseName()).toStdU16String());
        return false;
    }
    return LoadMovieFromMemory(flashCtrl, movie.data(), static_cast<std::uint32_t>(length));
}

// Each button finds its record again through RecordIndex, so only buttons made by
// CreateCaptionButtons, whose image numbers were checked there, are placed.
void CGameDialog::LayoutChildren() {
    const LauncherConfig& config = app.Configuration();
    for (CSkinButton* button : captionButtons) {
        const GameButtonInfo& record =
            config.gameButtons[static_cast<std::size_t>(button->RecordIndex())];
        const GamePicInfo& cell = config.gamePics[static_cast<std::size_t>(record.image - 1)];
        // Here y is the record's y inside the window, whereas the first placement added the work
        // area's top.
        button->setGeometry(game::CaptionButtonX(width(), record.x, isMaximized, pieceSizes),
                            record.y, cell.width, cell.height);
    }
    if (flashCtrl && flashCtrl->Window())
        flashCtrl->Window()->setGeometry(game::MovieRect(State(), size(), geometry(), pieceSizes));
    update();
}

void CGameDialog::SetButtonsOfType(int type, bool visible) {
    for (CSkinButton* button : captionButtons)
        if (button->ButtonType() == type) button->setVisible(visible);
}

CSkinButton* CGameDialog::FirstButtonOfType(int type) const {
    for (CSkinButton* button : captionButtons)
        if (button->ButtonType() == type) return button;
    return nullptr;
}

// The current geometry is saved as the restore rectangle only after one exists and only from an
// unmaximized window, so maximizing twice keeps the earlier one. Type 10 buttons show while
// maximized and type 6 buttons while not.
void CGameDialog::Maximize() {
    if (restoreRectValid && !isMaximized) restoreRect = geometry();
    isMaximized = true;
    SetButtonsOfType(10, true);
    SetButtonsOfType(6, false);
    setGeometry(workArea);
    LayoutChildren();
}

// The first restore has no saved rectangle, so it takes one derived from the work area and the
// minimum game size.
void CGameDialog::Restore() {
    isMaximized = false;
    if (!restoreRectValid) {
        const LauncherConfig& config = app.Configuration();
        restoreRect =
            game::FirstRestoreRect(workArea.size(), config.minGameWidth, config.minGameHeight);
        restoreRectValid = true;
    }
    SetButtonsOfType(10, false);
    SetButtonsOfType(6, true);
    setGeometry(restoreRect);
    LayoutChildren();
}

// savedPlacement records where to go back to; restoreRect is updated only from an unmaximized
// window.
void CGameDialog::EnterFullScreen() {
    savedPlacement = geometry();
    savedMaximized = isMaximized;
    if (!isMaximized) restoreRect = geometry();
    QScreen* screen = this->screen();
    const QSize screenSize = screen ? screen->geometry().size() : size();
    fullScreenRect = game::FullScreenRect(geometry(), geometry(), screenSize);

    for (CSkinButton* button : captionButtons) button->hide();
    if (logo) logo->hide();
    // The control fills the whole window from (0, 0), with no frame around it.
    if (flashCtrl && flashCtrl->Window())
        flashCtrl->Window()->setGeometry(QRect(QPoint(0, 0), fullScreenRect.size()));

    isFullScreen = true;
    // The window takes the full screen rectangle itself and asks the window manager for
    // full screen, so panels and docks go too. (Asking alone can leave the toolkit's idea
    // of the size behind the window's real one.)
    setGeometry(fullScreenRect);
    showFullScreen();
}

// Every button is shown first; Maximize or Restore, chosen by the isMaximized value kept during
// full screen, then hides whichever of the type 6 or type 10 buttons does not fit that state.
void CGameDialog::LeaveFullScreen() {
    for (CSkinButton* button : captionButtons) button->show();
    if (logo) logo->show();
    isFullScreen = false;
    showNormal();
    setGeometry(savedPlacement);
    if (isMaximized)
        Maximize();
    else
        Restore();
}

// Pieces with no bitmap or an invalid target are skipped. In full screen only the frame table is
// drawn, without the title.
void CGameDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DisplayState state = State();
    for (const game::PiecePlacement& placement : game::FramePaintTable(state, size(), pieceSizes)) {
        const QImage& piece = edgeBitmaps[static_cast<std::size_t>(placement.piece)];
        if (!piece.isNull() && placement.target.isValid())
            painter.drawImage(placement.target, piece);
    }
    if (state == DisplayState::kFullScreen) return;
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgb(ColorValueToRgb(textColor)));
    // The title runs on one line from (titleX, titleY) to the right edge; the width is kept at 0
    // or more for a title placed beyond the edge.
    painter.drawText(QRect(titleX, titleY, std::max(0, width() - titleX), height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, titleText);
}

void CGameDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Layout waits for OnInitDialog, since the buttons and control exist only once it has
    // finished.
    if (initialized && !isFullScreen) LayoutChildren();
}

void CGameDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (initialized) LayoutChildren();
}

// A left press on a border starts the window manager's resize, and the press is still passed on to
// QDialog afterwards.
void CGameDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const auto hit =
            game::HitTest(event->globalPosition().toPoint(), geometry(), State(), pieceSizes);
        const Qt::Edges edges = game::ResizeEdges(hit);
        // The window manager runs the border drag; the minimum size holds it back.
        if (edges && windowHandle()) windowHandle()->startSystemResize(edges);
    }
    QDialog::mousePressEvent(event);
}

void CGameDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    setCursor(game::CursorFor(
        game::HitTest(event->globalPosition().toPoint(), geometry(), State(), pieceSizes)));
    // While a drag lasts, dragPoint is not updated: if the drag was grabbed at (100, 10) and the
    // cursor is now at (130, 14), the window moves by (30, 4), which brings the cursor back to
    // (100, 10) inside it.
    if (game::CaptionDragMoves(event->buttons(), event->modifiers(), State(), client,
                               pieceSizes[game::kTopEdge].height())) {
        // The window follows the cursor by its offset from the remembered point, so
        // the cursor keeps its place in the window and that point stays the grab point.
        if (client != dragPoint) move(pos() + (client - dragPoint));
        return;
    }
    // Outside a drag, dragPoint follows the cursor, so a drag starts from the last position seen
    // before it began.
    dragPoint = client;
    QDialog::mouseMoveEvent(event);
}

void CGameDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the game, never to the dialog.
    if (!launcher::SwallowDialogEndingKey(event)) QDialog::keyPressEvent(event);
}

void CGameDialog::changeEvent(QEvent* event) {
    // A window activated from the taskbar is no longer minimised, even when the
    // toolkit missed the desktop's word of it: its state is brought in line, which
    // reports the restore below.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Only a change out of the minimised state clears both flags and stops the flashing, so a
        // later kFlashTaskbar flashes only after another minimise by the button.
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
            minimizedByButton = false;
            hiddenToTray = false;
            StopTaskbarFlash();
        }
    }
    QDialog::changeEvent(event);
}

// Recursive: the object and every widget below it get this dialog as their filter. For an object
// that already has it, Qt moves the filter rather than adding a second one.
void CGameDialog::WatchInput(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) WatchInput(child);
}

bool CGameDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // Children appear late (the engine view makes its input widget when it first
        // shows): every one of them is watched as it arrives.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child && child->isWidgetType()) WatchInput(child);
        return false;
    }
    // Only widgets whose window is this dialog are filtered; the dialog itself qualifies because
    // its window is itself.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) return false;
    return FilterInput(watched, event);
}

bool CGameDialog::FilterInput(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Keys other than F1 to F12 pass on to the widget unchanged.
            if (!IsFunctionKey(key)) return false;
            const std::uint32_t now = Now();
            // ForwardFunctionKey decides from the enable flag, the current tick and the tick of
            // the last forwarded press; a press it refuses reaches the widget as usual.
            if (!game::ForwardFunctionKey(fKeysEnabled, now, lastFKeyTick)) return false;
            lastFKeyTick = now;
            // Command 6 carries the key's number, from 0 for F1 to 11 for F12, and the key is then
            // swallowed.
            CallMovie(6, game::FormatCallValues("%d", key - Qt::Key_F1));
            return true;
        }
        case QEvent::KeyRelease:
            // A release of any key, not only a function key, clears lastFKeyTick.
            lastFKeyTick = 0;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint screen = mouse->globalPosition().toPoint();
            if (mouse->button() == Qt::RightButton) {
                // The right button belongs to the game: the movie hears of it and the
                // engine never sees it, so its own menu never opens.
                const int command = event->type() == QEvent::MouseButtonRelease ? 3 : 2;
                if (screen.y() >= 0)
                    CallMovie(command, game::FormatCallValues("%d,%d", screen.x(), screen.y()));
                return true;
            }
            // Caption buttons take a quick second click as a click of their own.
            if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton &&
                !isFullScreen && !qobject_cast<QAbstractButton*>(watched) &&
                game::InCaptionBand(screen.y(), geometry().top(),
                                    pieceSizes[game::kTopEdge].height())) {
                // Outside full screen, a left double click within the top edge's height, and not
                // on a button, switches between maximized and restored.
                if (isMaximized)
                    Restore();
                else
                    Maximize();
                return true;
            }
            return false;
        }
        case QEvent::ContextMenu:
            // Context menus are swallowed for every widget in the window.
            return true;
        default:
            return false;
    }
}

void CGameDialog::CallMovie(int command, const std::string& text) {
    // Nothing is sent before the control exists; BuildMovieCall wraps the text together with the
    // command number.
    if (!flashCtrl) return;
    // The movie may not have registered the function yet: it then misses the call.
    flashCtrl->CallFunction(QString::fromUtf8(game::BuildMovieCall(command, text)));
}

void CGameDialog::OnFlashCall(const QString& request) {
    const auto arguments = game::ParseJsCallClient(request.toUtf8().toStdString());
    // Requests that ParseJsCallClient rejects are dropped.
    if (arguments) OnJsCallClient(*arguments);
}

// FS commands are accepted and ignored.
void CGameDialog::OnFSCommand(const QString&, const QString&) {}

void CGameDialog::OnJsCallClient(const std::vector<std::string>& arguments) {
    const game::JsCommand command = game::DecodeJsCommand(arguments);
    switch (command.action) {
        case game::JsAction::kNone:
            return;
        case game::JsAction::kClose:
            CloseNow();
            return;
        case game::JsAction::kRestart:
            RestartAndClose();
            return;
        case game::JsAction::kEnableFunctionKeys:
            fKeysEnabled = true;
            return;
        case game::JsAction::kSetLinkButton:
            // Only the first type 12 button changes; without one the link is dropped.
            if (CSkinButton* button = FirstButtonOfType(12))
                button->SetLinkUrl(command.argument.c_str());
            return;
        case game::JsAction::kSetTitle:
            // The title becomes the configured title, a '-' and the argument, and it is repainted
            // through the update call in LayoutChildren.
            titleText = FromUtf8(app.Configuration().title) + QStringLiteral("-") +
                        QString::fromStdString(command.argument);
            LayoutChildren();
            return;
        case game::JsAction::kSendIdentity:
            SendClientIdentity();
            return;
        case game::JsAction::kShowLinkButton:
            if (CSkinButton* button = FirstButtonOfType(13)) {
                button->SetLinkUrl(command.argument.c_str());
                button->show();
            }
            return;
        case game::JsAction::kFlashTaskbar:
            // Flashing starts only while the window is minimised by its button; changeEvent stops
            // it on restore.
            if (minimizedByButton) flashTimer.start();
            return;
        case game::JsAction::kLeaveFullScreen:
            if (isFullScreen) LeaveFullScreen();
            return;
        case game::JsAction::kEnterFullScreen:
            if (!isFullScreen) EnterFullScreen();
            return;
    }
}

void CGameDialog::SendClientIdentity() {
    // The echo page may be slow or absent: it is asked off the window's thread and
    // the identity goes out when it has answered or timed out.
    ++identityRequests;
    // A lookup that is already running answers this request too, through the counter.
    if (!ipLookup->Running()) ipLookup->Start(app.Configuration().ipEchoUrl);
}

void CGameDialog::FlashTaskbar() { FlashWindow(this); }

void CGameDialog::StopTaskbarFlash() { flashTimer.stop(); }

// Accepted ends the exec loop at once, with no confirmation.
void CGameDialog::CloseNow() { done(QDialog::Accepted); }

// RestartSelf runs before the dialog closes.
void CGameDialog::RestartAndClose() {
    app.RestartSelf();
    CloseNow();
}

std::u16string CGameDialog::ConfirmCaption() const {
    const LauncherConfig& config = app.Configuration();
    return QString::fromStdString(game::ConfirmCaption(config.initname, app.ExecutableBaseName()))
        .toStdU16String();
}

// QDialog calls reject when the window is closed; here that goes through the confirmation first.
void CGameDialog::reject() { OnCancel(); }

void CGameDialog::OnCancel() {
    const int answer = ShowMessageBox(FromUtf8(app.Configuration().closeMsg).toStdU16String(),
                                      ConfirmCaption(), game::kConfirmFlags);
    // Any answer other than OK keeps the game running.
    if (answer != kIdOk) return;
    if (flashCtrl && flashCtrl->IsPlaying()) flashCtrl->Stop();
    CloseNow();
}

void CGameDialog::OnCommand(int id) {
    const LauncherConfig& config = app.Configuration();
    switch (id) {
        case game::kCommandOk:
        case game::kCommandCancel:
        case game::kCommandClose:
            OnCancel();
            return;
        case game::kCommandMaximize:
            Maximize();
            return;
        case game::kCommandMinimize:
            showMinimized();
            // The flag marks a minimise made by this button, which lets kFlashTaskbar flash the
            // taskbar; changeEvent clears it on restore.
            minimizedByButton = true;
            return;
        case game::kCommandHideToTray:
            HideToTray();
            return;
        case game::kCommandRestore:
            Restore();
            return;
        case game::kCommandSettingsMenu:
            ShowSettingsMenu();
            return;
        case game::kCommandRelogin:
            if (ShowMessageBox(FromUtf8(config.closeMsg).toStdU16String(), ConfirmCaption(),
                               game::kConfirmFlags) == kIdOk)
                RestartAndClose();
            return;
        case game::kCommandClearCache:
            if (ShowMessageBox(FromUtf8(config.clearFlashMsg).toStdU16String(),
                               FromUtf8(config.clearFlashTitle).toStdU16String(),
                               game::kConfirmFlags) == kIdOk)
                app.ClearUrlCache();
            return;
        case game::kCommandFullScreen:
            if (isFullScreen)
                LeaveFullScreen();
            else
                EnterFullScreen();
            return;
        case game::kCommandAutorun:
            // The application is told the new setting, then the local flag is flipped; only the
            // local flag drives the menu's check mark.
            app.ToggleAutorun(!autorunEnabled);
            autorunEnabled = !autorunEnabled;
            return;
        default:
            return;
    }
}

void CGameDialog::HideToTray() {
    CTrayIcon& tray = CTrayIcon::Instance();
    tray.SetTip(FromUtf8(app.Configuration().notityTitle));
    // The icon is the application icon, then the logo picture, then a plain grey 16x16 square, so
    // the tray never gets a null icon.
    QIcon icon = appIcon;
    if (icon.isNull() && logo && !logo->pixmap().isNull()) icon = QIcon(logo->pixmap());
    if (icon.isNull()) {
        QPixmap plain(16, 16);
        plain.fill(Qt::darkGray);
        icon = QIcon(plain);
    }
    tray.SetIcon(icon);
    // Connected only once per dialog, so hiding several times does not deliver each click more
    // than once.
    if (!trayConnected) {
        // The icon is shared with the launcher window; this window listens while it
        // lives (the connections go with it).
        trayConnected = true;
        connect(&tray, &CTrayIcon::LeftClicked, this, &CGameDialog::OnTrayToggle);
        connect(&tray, &CTrayIcon::DoubleClicked, this, &CGameDialog::OnTrayToggle);
        // Queued: the menu removes the icon when it closes, which must not happen while
        // the icon is still delivering the click.
        connect(&tray, &CTrayIcon::RightClicked, this, &CGameDialog::OnTrayMenu,
                Qt::QueuedConnection);
    }
    tray.Add();
    hide();
    hiddenToTray = true;
}

void CGameDialog::OnTrayToggle() {
    // Each left or double click switches between hidden and shown; the icon stays in the tray
    // either way.
    hiddenToTray = !hiddenToTray;
    setVisible(!hiddenToTray);
}

void CGameDialog::OnTrayMenu() {
    QMenu menu;
    menu.setObjectName(QStringLiteral("trayMenu"));
    // The menu has a single entry, and choosing it goes through OnCommand's cancel path with its
    // confirmation.
    QAction* close = menu.addAction(FromUtf8(app.Configuration().notifyCloseTitle));
    // trayMenu points at the menu on the stack only while exec is running.
    trayMenu = &menu;
    QAction* chosen = menu.exec(QCursor::pos());
    trayMenu = nullptr;
    // Whatever was chosen, the icon goes once its menu has closed.
    CTrayIcon::Instance().Remove();
    if (chosen == close) OnCommand(game::kCommandCancel);
}

void CGameDialog::ShowSettingsMenu() {
    // The menu opens just below the first type 11 button; without such a button no menu opens.
    CSkinButton* anchor = FirstButtonOfType(11);
    if (!anchor) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("settingsMenu"));
    const LauncherConfig& config = app.Configuration();
    for (const game::SettingsMenuItem& item :
         game::SettingsMenuItems(config.menus, config.version, autorunEnabled)) {
        QAction* action = menu.addAction(item.text);
        // Each action carries its command id, which OnCommand receives when the action is chosen;
        // dismissing the menu chooses nothing.
        action->setData(item.commandId);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    settingsMenu = &menu;
    QAction* chosen = menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height() + 1)));
    settingsMenu = nullptr;
    if (chosen) OnCommand(chosen->data().toInt());
}

}  // namespace launcher
