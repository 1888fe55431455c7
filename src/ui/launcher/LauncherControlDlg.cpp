/*
 * Builds the launcher's control surface over its layered window: skin buttons and web pages made
 * from the configured links, a placeholder line shown until the first page document arrives, a
 * tray icon for hiding both windows, and an application-wide key filter. The constructor installs
 * that filter and the destructor removes it before ReleaseControls frees the controls. The first
 * game address seen in the first page's navigations closes the dialog and runs the loading and
 * game chain through the services.
 */
#include "ui/launcher/LauncherControlDlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"
#include "orblib/Log.h"
#include "orblib/LogAddress.h"
#include "platform/TrayIcon.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/SkinColor.h"
#include "ui/launcher/LauncherAppServices.h"
#include "ui/launcher/LauncherRules.h"
#include "ui/layered/LayerDialog.h"
#include "web/CWebBrowserEx.h"

using namespace launcher;

namespace {

QString FromUtf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

CLauncherControlDlg::CLauncherControlDlg(ILauncherAppServices& appServices, QWidget* parent)
    : CControlDialog(kColorKey, parent), services(appServices) {
    setObjectName("launcherControls");
    qApp->installEventFilter(this);
}

CLauncherControlDlg::~CLauncherControlDlg() {
    qApp->removeEventFilter(this);
    ReleaseControls();
}

bool CLauncherControlDlg::OnInitDialog() {
    // The placeholder font is the application font at 48 pixels, bold; PlaceholderRect measures
    // the text with it.
    placeholderFont = QApplication::font();
    placeholderFont.setPixelSize(48);
    placeholderFont.setBold(true);
    documentCount = 0;
    // Without a layered window nothing is built and initialisation fails.
    if (!LayerWindow()) return false;

    const LauncherConfig& config = services.Configuration();
    const QString title = FromUtf8(config.title) + " V" + FromUtf8(config.version);
    setWindowTitle(title);
    LayerWindow()->setWindowTitle(title);
    placeholderText = FromUtf8(config.logintexts);
    placeholderAt = QPoint(config.loginTextX, config.loginTextY);

    const QString header = FromUtf8(config.gameheader);
    for (size_t index = 0; index < config.links.size(); ++index) {
        const LinkInfo& link = config.links[index];
        const int number = static_cast<int>(index) + 1;
        if (IsButtonLink(link.type)) {
            QImage normal;
            // The normal picture is loaded before the button exists, so a failure here leaves
            // nothing behind for this link; the picture's size also sets the button's geometry.
            if (!config.LoadPackageImage(NormalPictureName(number).c_str(), normal)) return false;
            auto* button = new CSkinButton(this);
            // The command id is kButtonIdBase plus the link type, and that id is what OnCommand
            // receives.
            button->SetControlId(kButtonIdBase + link.type);
            button->setObjectName(QString("link%1").arg(number));
            button->setGeometry(link.x, link.y, normal.width(), normal.height());
            buttons.push_back(button);
            button->show();
            connect(button, &CSkinButton::Command, this, &CLauncherControlDlg::OnCommand);
            QImage pressed;
            // A failed pressed picture returns after the button was stored in buttons, so
            // ReleaseControls still deletes it.
            if (!config.LoadPackageImage(PressedPictureName(number).c_str(), pressed)) return false;
            button->SetPictures(normal, pressed);
            button->SetLinkUrl(link.url);
            button->SetButtonType(static_cast<std::uint8_t>(link.type));
        } else if (link.type == kLinkPage) {
            auto* page = new CWebBrowserEx();
            pages.push_back(page);
            // Page ids count up from kFirstPageId in the order the pages are created, not in link
            // order.
            const int id = kFirstPageId + static_cast<int>(pages.size()) - 1;
            // A failed Create returns with the page already in pages but its address not yet in
            // pageUrls; ReloadPages stops at the shorter of the two lists.
            if (!page->Create(QString("page%1").arg(id), false,
                              QRect(link.x, link.y, link.width, link.height), this, id)) {
                return false;
            }
            page->SetGameHeader(header);
            if (id == kFirstPageId) {
                // Only the first page reports its navigations and documents.
                page->SetDocumentComplete([this](const QString& url) { OnDocumentComplete(url); });
                page->SetBeforeNavigate2(
                    [this](const QString& url, bool& cancel) { OnBeforeNavigate2(url, cancel); });
            }
            // The page goes to about:blank before the UI controller is attached, and only then to
            // its configured address, which is kept for ReloadPages.
            page->Navigate(QStringLiteral("about:blank"));
            page->AttachUIController(false);
            pageUrls.push_back(FromUtf8(link.url));
            page->Navigate(pageUrls.back());
        }
    }
    return true;
}

void CLauncherControlDlg::ReleaseControls() {
    for (CSkinButton* button : buttons) delete button;
    buttons.clear();
    for (CWebBrowserEx* page : pages) delete page;
    pages.clear();
    pageUrls.clear();
    // The placeholder's font goes with the controls: nothing is painted any more.
    placeholderText.clear();
    UpdateInputMask();
    if (trayIcon) {
        // The icon belongs to the process: let go of it for the next window.
        trayIcon->Remove();
        // Dropping every connection from the shared icon to this dialog keeps it from calling into
        // a dialog that is gone.
        trayIcon->disconnect(this);
        trayIcon = nullptr;
    }
    delete trayMenu;
}

void CLauncherControlDlg::OnCommand(int id) {
    if (id == kMinimiseCommand) {
        showMinimized();
        if (LayerWindow()) LayerWindow()->showMinimized();
    } else if (id == kCloseCommand) {
        const LauncherConfig& config = services.Configuration();
        const std::string caption = CloseCaption(config.initname, services.ExecutableBaseName());
        const int answer =
            ShowMessageBox(FromUtf8(config.closeMsg).toStdU16String(),
                           QString::fromStdString(caption).toStdU16String(), kCloseConfirmFlags);
        // Any answer other than kIdOk leaves the launcher open.
        if (answer == kIdOk) OnOK();
    }
}

void CLauncherControlDlg::EnterTray() {
    if (!trayIcon) {
        // The shared instance is fetched and connected only on the first call, so repeated
        // EnterTray calls add no duplicate Activated connections; the tip is refreshed every time.
        trayIcon = &CTrayIcon::Instance();
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull() && LayerWindow()) {
            // Without an application icon, the layered window's background is scaled to 32 by 32
            // pixels, keeping its aspect ratio, and serves as the tray picture.
            icon = QIcon(QPixmap::fromImage(LayerWindow()->Background().scaled(
                32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        trayIcon->SetIcon(icon);
        connect(trayIcon, &CTrayIcon::Activated, this,
                [this](TrayMouseMessage message) { OnTrayMessage(kTrayIconId, message); });
    }
    trayIcon->SetTip(FromUtf8(services.Configuration().notityTitle));
    trayIcon->Add();
    hide();
    if (LayerWindow()) LayerWindow()->hide();
}

int CLauncherControlDlg::OnTrayMessage(int iconId, unsigned mouseMessage) {
    // Messages for another icon id return 1 and change nothing; handled messages return 0.
    if (iconId != kTrayIconId) return 1;
    switch (TrayActionFor(mouseMessage)) {
        case TrayAction::kRestore:
            services.SetStartedWithArgument(false);
            if (LayerWindow()) LayerWindow()->show();  // brings this surface along
            show();
            // The icon is removed but trayIcon stays set, so the next EnterTray adds it again
            // without connecting again.
            if (trayIcon) trayIcon->Remove();
            break;
        case TrayAction::kMenu: {
            // Any earlier menu is deleted and a new one is built on each request, so its text
            // follows the current configuration.
            delete trayMenu;
            trayMenu = new QMenu();
            trayMenu->setAttribute(Qt::WA_DeleteOnClose);
            QAction* exit =
                trayMenu->addAction(FromUtf8(services.Configuration().notifyCloseTitle));
            exit->setData(kTrayExitCommand);
            connect(exit, &QAction::triggered, this, [this] { OnCancel(); });
            trayMenu->popup(QCursor::pos());
            break;
        }
        case TrayAction::kNone:
            break;
    }
    return 0;
}

void CLauncherControlDlg::OnDocumentComplete(const QString& url) {
    ++documentCount;
    // Only the first finished document shows every page and sets pageShown, which empties
    // PlaceholderRect; the signal below fires for every document with the running count.
    if (documentCount == 1) {
        pageShown = true;
        for (CWebBrowserEx* page : pages) page->show();
        update();
        UpdateInputMask();
    }
    emit DocumentCompleted(documentCount, url);
}

void CLauncherControlDlg::OnBeforeNavigate2(const QString& url, bool&) {
    const std::string narrow = url.toStdString();
    const auto address = GameAddressFromNavigation(narrow, services.Configuration().gameheader);
    // The cancel flag is left as it is, so the page still navigates; gameStarting lets only the
    // first game address through.
    if (!address || gameStarting) return;
    gameStarting = true;
    services.SetGameAddress(*address);
    orblib::Log(orblib::kLogInfo, u"launcher: game start requested, address %hs",
                orblib::AddressForLog(*address).c_str());
    // The engine is inside its navigation callback: close and run the loading chain
    // just after it returns, still inside the launcher's own modal run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            OnOK();
            services.RunLoadingThenGame();
        },
        Qt::QueuedConnection);
}

void CLauncherControlDlg::ReloadPages() {
    for (size_t i = 0; i < pages.size() && i < pageUrls.size(); ++i)
        pages[i]->Navigate(pageUrls[i]);
}

QRect CLauncherControlDlg::PlaceholderRect() const {
    // Empty once any page has shown or when there is no placeholder text, which also stops the
    // painting in paintEvent and empties PaintedRegion.
    if (pageShown || placeholderText.isEmpty()) return QRect();
    const QFontMetrics metrics(placeholderFont);
    return QRect(placeholderAt,
                 QSize(metrics.horizontalAdvance(placeholderText), metrics.height()));
}

QRegion CLauncherControlDlg::PaintedRegion() const { return QRegion(PlaceholderRect()); }

void CLauncherControlDlg::paintEvent(QPaintEvent* event) {
    CControlDialog::paintEvent(event);
    const QRect area = PlaceholderRect();
    if (area.isEmpty()) return;
    QPainter painter(this);
    // The base dialog paints first, then a black box goes under the text; the text colour is
    // unpacked from kPlaceholderColor by ColorFromColorRef.
    painter.fillRect(area, Qt::black);
    painter.setFont(placeholderFont);
    painter.setPen(ColorFromColorRef(kPlaceholderColor));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, placeholderText);
}

void CLauncherControlDlg::keyPressEvent(QKeyEvent* event) {
    if (ClassifyLauncherKey(event->key(), event->modifiers(), !event->text().isEmpty()) ==
        KeyAction::kNoDialogKey) {
        // Keys classified kNoDialogKey are ignored here, so they travel on to the parent instead
        // of reaching the dialog's own key handling.
        event->ignore();
        return;
    }
    CControlDialog::keyPressEvent(event);
}

bool CLauncherControlDlg::eventFilter(QObject* watched, QEvent* event) {
    // As an application-wide filter this sees key presses for every widget; only those whose
    // top-level window is this dialog or the layered window are classified.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const bool controlSide = window == this;
        const bool layerSide = LayerWindow() && window == LayerWindow();
        if (controlSide || layerSide) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (ClassifyLauncherKey(key->key(), key->modifiers(), !key->text().isEmpty())) {
                case KeyAction::kReload:
                    // The reload key reloads the pages only when pressed on this dialog, but it is
                    // swallowed on either window.
                    if (controlSide) ReloadPages();
                    return true;
                case KeyAction::kConsume:
                    return true;
                default:
                    break;
            }
        }
    }
    return CControlDialog::eventFilter(watched, event);
}
