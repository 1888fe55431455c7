#include "web/CWebBrowser.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "web/CWebPage.h"
#include "web/NavigationText.h"

namespace {

// The view refuses context menus itself as well, so no menu appears even when the
// view's policy is changed by someone.
class CWebView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
};

}  // namespace

CWebBrowser::CWebBrowser(QWidget* parent) : QWidget(parent) {
    view_ = new CWebView(this);
    page_ = new CWebPage(view_);
    // Direct connections: the page reads the cancel flag as soon as the signal returns.
    // Both end with this browser, which the page may outlive while it is torn down.
    QObject::connect(
        page_, &CWebPage::BeforeNavigate2, this,
        [this](const QString& url, bool* cancel) {
            if (beforeNavigate_) beforeNavigate_(url, *cancel);
        },
        Qt::DirectConnection);
    QObject::connect(
        page_, &CWebPage::NewWindowRequested, this, [this](const QUrl& url) { OpenNewWindow(url); },
        Qt::DirectConnection);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    // Failed loads complete too (the engine shows its error page), so an owner waiting
    // for the first document is never left waiting; stopped and refused navigations
    // leave the document as it was and complete nothing.
    QObject::connect(page_, &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo& info) {
                         const auto status = info.status();
                         if (status != QWebEngineLoadingInfo::LoadSucceededStatus &&
                             status != QWebEngineLoadingInfo::LoadFailedStatus) {
                             return;
                         }
                         if (documentComplete_) documentComplete_(info.url().toString());
                     });
}

CWebBrowser::~CWebBrowser() {
    // The page raises events while it is torn down, after this browser's fields are gone.
    QObject::disconnect(page_, nullptr, this, nullptr);
}

void CWebBrowser::OpenNewWindow(const QUrl& url) {
    if (newWindow_) {
        newWindow_(launcher::NavigationText(url, page_->GameHeader()));
        return;
    }
    // Only web addresses leave the launcher; a page must not start other programs.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") QDesktopServices::openUrl(url);
}

bool CWebBrowser::Create(const QString& name, bool visible, const QRect& rect, QWidget* parent,
                         int id) {
    if (!parent) return false;
    setParent(parent);
    setObjectName(name);
    setGeometry(rect);
    controlId_ = id;
    setVisible(visible);
    return true;
}

void CWebBrowser::Navigate(const QString& url) {
    // The engine cannot load a header address; it reaches BeforeNavigate2 as given,
    // as a navigation the launcher starts itself would.
    if (page_->IsCapturedText(url)) {
        page_->RaiseBeforeNavigate2(url.trimmed());
        return;
    }
    page_->load(QUrl::fromUserInput(url));
}

void CWebBrowser::Refresh() { page_->triggerAction(QWebEnginePage::Reload); }

void CWebBrowser::Stop() { page_->triggerAction(QWebEnginePage::Stop); }

QString CWebBrowser::LocationURL() const { return page_->url().toString(); }

void CWebBrowser::SetBeforeNavigate2(BeforeNavigate2Handler handler) {
    beforeNavigate_ = std::move(handler);
}

void CWebBrowser::SetDocumentComplete(DocumentCompleteHandler handler) {
    documentComplete_ = std::move(handler);
}

void CWebBrowser::SetNewWindow(NewWindowHandler handler) { newWindow_ = std::move(handler); }

void CWebBrowser::SetGameHeader(const QString& header) { page_->SetGameHeader(header); }

QString CWebBrowser::GameHeader() const { return page_->GameHeader(); }
