/*
 * Implements the loading window: it builds itself from skin images, hands the loading work to its
 * GameLoader and, as that loader's view, repaints, moves the bar and closes when told. SetUp runs
 * in a fixed order: loader.Begin, then the background (which fixes the window size), the bar, the
 * close button, the input mask built from those children, the server and first request, and only
 * then activation and the 300 ms timer that calls loader.OnTimer. Every way of ending the dialog
 * (done, the destructor, the close button) stops the timer and deactivates the loader before the
 * dialog goes.
 */
#include "loading/UpdateDlg.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "configuration/CropBitmap.h"
#include "configuration/LauncherConfig.h"
#include "loading/LoadingRules.h"
#include "loading/SkinColorKey.h"
#include "orblib/Log.h"
#include "platform/DialogKeys.h"
#include "platform/ProcessStart.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinProgressBar.h"
#include "ui/layered/LayerGeometry.h"

namespace {

constexpr int kBarPic = 17;
constexpr int kBarFillPic = 18;
constexpr int kCloseButtonPic = 19;
const QColor kTipColor(255, 128, 32);
const QColor kPercentColor(255, 255, 250);
const QColor kBarBackground(11, 11, 4);

// gamePic<number>; a skin with fewer records gives an empty rectangle.
GamePicInfo GamePic(const LauncherConfig& config, int number) {
    // Numbers are 1-based, so gamePic1 is index 0; number 0 wraps to the largest size_t and also
    // falls to the empty rectangle.
    const auto index = static_cast<std::size_t>(number - 1);
    return index < config.gamePics.size() ? config.gamePics[index] : GamePicInfo{};
}

}  // namespace

UpdateDlg::UpdateDlg(launcher::ILoadingApp& application, launcher::ILoadingResourceServer& server,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      app(application),
      loader(application, server, *this),
      restartHook([] { launcher::RestartExecutable(); }) {
    setObjectName("UpdateDlg");
    // Needed so the transparent fill in paintEvent shows the desktop rather than an opaque
    // backing.
    setAttribute(Qt::WA_TranslucentBackground);
    timer.setInterval(kTimerPeriodMs);
    // Each tick drives the loader; the timer starts only at the end of a successful SetUp.
    connect(&timer, &QTimer::timeout, this, [this] { loader.OnTimer(); });
}

UpdateDlg::~UpdateDlg() {
    timer.stop();
    // The loader member is destroyed after this body, and this leaves it inactive before then.
    loader.Deactivate();
}

void UpdateDlg::OnHttpResult(int id, bool succeeded, const char* body, int length,
                             const char* url) {
    // Answers to the application's requests reach the loader with the id they were sent under.
    loader.OnHttpResult(id, succeeded, body, length, url);
}

int UpdateDlg::RunModal() {
    SetUp();
    // SetUp's result is not checked here: if it stops at the server start or the first request,
    // the button exists and the window still runs modally, without its timer, until closed.
    if (!closeButton) {
        orblib::Log(orblib::kLogError,
                    u"loading: the skin is incomplete, the loading window closes");
        return QDialog::Rejected;
    }
    return exec();
}

bool UpdateDlg::SetUp() {
    // A bold copy of the application font, used only for the tip line in paintEvent.
    boldFont = QApplication::font();
    boldFont.setWeight(QFont::Bold);
    // The loader begins before any skin image loads; if a later step fails it has begun but is
    // never activated.
    loader.Begin();
    if (!LoadBackground()) return false;
    if (!CreateProgressBar()) return false;
    if (!CreateCloseButton()) return false;
    // Comes after the bar and button exist, so their rectangles join the clickable region.
    UpdateInputMask();
    // Runs only once the window is complete; failing here returns false with the window built and
    // the timer stopped.
    if (!loader.StartServerAndRequest()) return false;
    loader.Activate();
    timer.start();
    return true;
}

bool UpdateDlg::LoadBackground() {
    QImage picture;
    // A missing or unreadable update.png stops set-up before any control is created, which
    // RunModal then treats as an incomplete skin.
    if (!app.Configuration().LoadPackageImage("config/update.png", picture) || picture.isNull())
        return false;
    // The window itself is see-through; white pixels of the skin let the desktop show.
    background = launcher::ApplyWhiteColorKey(picture);
    // The window takes the exact size of the skin image, and centring needs that size, so it comes
    // first.
    setFixedSize(background.size());
    CentreOnScreen();
    return true;
}

void UpdateDlg::UpdateInputMask() {
    // The skin's white pixels are drawn see-through; they must let clicks through as
    // well, or the window would catch clicks meant for what shows behind it.
    QRegion region = launcher::AlphaInputRegion(background);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) region += child->geometry();
    // Qt treats an empty region as no mask, which would make the whole window clickable; a 1×1
    // mask keeps it almost fully click-through instead.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

void UpdateDlg::CentreOnScreen() {
    // Falls back to the primary screen before the window has one; with no screen at all the window
    // stays where it is.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // Centred on the screen's full geometry; a negative result is clamped to 0.
    const int left = std::max(0, area.left() + (area.width() - width()) / 2);
    const int top = std::max(0, area.top() + (area.height() - height()) / 2);
    move(left, top);
}

bool UpdateDlg::CreateProgressBar() {
    const LauncherConfig& config = app.Configuration();
    QImage style;
    if (!config.LoadPackageImage("config/style.png", style)) return false;
    // The skin gives the bar's right and bottom edges in its width and height keys.
    const GamePicInfo bar = GamePic(config, kBarPic);
    const GamePicInfo fill = GamePic(config, kBarFillPic);
    // Created once; a repeated SetUp reconfigures the same bar.
    if (!progressBar) progressBar = new CSkinProgressBar(this);
    progressBar->setObjectName("progress");
    // With width and height holding the right and bottom edges, x 10 and width 210 give a bar from
    // 10 to 209, 200 pixels wide.
    progressBar->setGeometry(QRect(QPoint(bar.x, bar.y), QPoint(bar.width - 1, bar.height - 1)));
    progressBar->SetTileBitmap(CropBitmap(style, fill.x, fill.y, fill.width, fill.height), false);
    progressBar->SetBordered(false);
    progressBar->ShowPercent(true);
    progressBar->SetPercentColor(kPercentColor);
    QPalette palette = progressBar->palette();
    palette.setColor(QPalette::Window, kBarBackground);
    progressBar->setPalette(palette);
    progressBar->setAutoFillBackground(true);
    // Range 0–1000 in four steps of 250, one step per loading step.
    progressBar->SetRange(0, launcher::kLoadingProgressUpper);
    progressBar->SetStep(launcher::kLoadingProgressStep);
    progressBar->SetPos(0);
    progressBar->show();
    return true;
}

bool UpdateDlg::CreateCloseButton() {
    const LauncherConfig& config = app.Configuration();
    const GamePicInfo pic = GamePic(config, kCloseButtonPic);
    char normalName[48];
    char pressedName[48];
    // The pictures are named by pic 19's count: count 5 loads config/5_n.png (normal) and
    // config/5_d.png (pressed).
    std::snprintf(normalName, sizeof normalName, "config/%d_n.png", pic.count);
    std::snprintf(pressedName, sizeof pressedName, "config/%d_d.png", pic.count);
    QImage normal;
    QImage pressed;
    // Both pictures must load; on a first set-up closeButton then stays null and RunModal ends the
    // window as cancelled.
    if (!config.LoadPackageImage(normalName, normal) ||
        !config.LoadPackageImage(pressedName, pressed))
        return false;
    if (!closeButton) closeButton = new CSkinButton(this);
    closeButton->setObjectName("close");
    closeButton->setText(QString());
    closeButton->SetControlId(kCloseButtonId);
    closeButton->SetPictures(normal, pressed);
    // The size comes from the normal picture, not from the skin record.
    closeButton->setGeometry(pic.x, pic.y, normal.width(), normal.height());
    // Drops any earlier connection, so a repeated set-up does not run OnCloseButton twice per
    // click.
    disconnect(closeButton, &CSkinButton::Command, this, nullptr);
    connect(closeButton, &CSkinButton::Command, this, [this](int) { OnCloseButton(); });
    closeButton->show();
    return true;
}

void UpdateDlg::OnCloseButton() {
    // The loader is deactivated before the restart hook runs.
    loader.Deactivate();
    orblib::Log(orblib::kLogInfo, u"loading: abandoned, starting the launcher anew");
    if (restartHook) restartHook();
    // Rejected, whereas a finished load ends as accepted through Close.
    done(QDialog::Rejected);
}

// accept, reject and direct calls all pass through done, so the timer and loader stop on every
// ending.
void UpdateDlg::done(int result) {
    timer.stop();
    loader.Deactivate();
    QDialog::done(result);
}

void UpdateDlg::StopTimer() { timer.stop(); }

void UpdateDlg::Close() { accept(); }

void UpdateDlg::RepaintNow() {
    // repaint paints at once; a hidden window has nothing to paint.
    if (isVisible()) repaint();
}

// update only schedules a paint; paintEvent reads the new tip from the loader.
void UpdateDlg::TipChanged() { update(); }

void UpdateDlg::ProgressChanged(int position) {
    // Ignored until the bar exists.
    if (progressBar) progressBar->SetPos(position);
}

void UpdateDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode first clears every pixel to fully transparent, so earlier tips and backgrounds
    // do not pile up on the translucent window.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!background.isNull()) painter.drawImage(QPoint(0, 0), background);
    painter.setPen(kTipColor);
    painter.setFont(boldFont);
    // The tip starts at kTipPosition on a single line and is clipped at the window's right edge.
    painter.drawText(QRect(kTipPosition, QSize(std::max(0, width() - kTipPosition.x()), height())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdString(loader.Tip()));
}

void UpdateDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape would end the dialog; loading ends only by finishing or by the
    // close button.
    if (!launcher::SwallowDialogEndingKey(event)) QDialog::keyPressEvent(event);
}

void UpdateDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // Global cursor positions, so moving the window does not shift the reference point.
        lastCursor = event->globalPosition().toPoint();
    }
    // Right presses (and the rest) are swallowed: the window has no menu.
    event->accept();
}

void UpdateDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint cursor = event->globalPosition().toPoint();
    // Moves by the cursor's travel since the last event, keeping the grabbed point under the
    // cursor.
    move(pos() + (cursor - lastCursor));
    lastCursor = cursor;
}

void UpdateDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging = false;
    event->accept();
}
