#include "web/CWebBrowser.h"

#include <QContextMenuEvent>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "web/CWebPage.h"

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
    page_->SetHandlers(&beforeNavigate_, &newWindow_);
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
    // The page calls back into the handlers while it is torn down.
    page_->SetHandlers(nullptr, nullptr);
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
