#include "web/CWebPage.h"

#include <QDesktopServices>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "web/HeaderCaptureScript.h"
#include "web/WebSchemes.h"

namespace {

const QString kCaptureScriptName = QStringLiteral("launcher-header-capture");

// The text BeforeNavigate2 gets for an address the engine parsed: percent-encodings of
// characters that need none are decoded, so a header inside a query stays findable.
QString NavigationText(const QUrl& url) { return url.toString(QUrl::PrettyDecoded); }

// Catches the first address a page wanted to open in a new window and hands it to the
// browser, so pages never open windows of their own inside the launcher.
class CNewWindowCatcher : public QWebEnginePage {
public:
    CNewWindowCatcher(QWebEngineProfile* profile, CWebPage* owner)
        : QWebEnginePage(profile, owner), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame && !handled_) {
            handled_ = true;
            // Header addresses were already reported by the opener's capture script.
            if (!owner_->IsCapturedAddress(url)) owner_->HandleNewWindow(url);
            deleteLater();
        }
        return false;
    }

private:
    CWebPage* owner_;
    bool handled_ = false;
};

}  // namespace

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(parent) {}

CWebPage::~CWebPage() = default;

void CWebPage::SetHandlers(CWebBrowser::BeforeNavigate2Handler* beforeNavigate,
                           CWebBrowser::NewWindowHandler* newWindow) {
    beforeNavigate_ = beforeNavigate;
    newWindow_ = newWindow;
}

void CWebPage::SetGameHeader(const QString& header) {
    gameHeader_ = header;
    headerScheme_ = launcher::HeaderScheme(header);
    QWebEngineScriptCollection& collection = scripts();
    for (const QWebEngineScript& old : collection.find(kCaptureScriptName)) collection.remove(old);
    if (header.isEmpty()) return;
    QWebEngineScript script;
    script.setName(kCaptureScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world, because the script must wrap the very functions pages call.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(launcher::HeaderCaptureScriptSource(header));
    collection.insert(script);
}

bool CWebPage::IsCapturedAddress(const QUrl& url) const {
    return !headerScheme_.isEmpty() && url.scheme().toLower() == headerScheme_ &&
           launcher::IsCaptureScheme(headerScheme_);
}

bool CWebPage::IsGameHeaderText(const QString& text) const {
    return !gameHeader_.isEmpty() && text.trimmed().startsWith(gameHeader_);
}

bool CWebPage::RaiseBeforeNavigate2(const QString& url) {
    bool cancel = false;
    if (beforeNavigate_ && *beforeNavigate_) (*beforeNavigate_)(url, cancel);
    return cancel;
}

void CWebPage::HandleNewWindow(const QUrl& url) {
    if (newWindow_ && *newWindow_) {
        (*newWindow_)(NavigationText(url));
        return;
    }
    // Only web addresses leave the launcher; a page must not start other programs.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") QDesktopServices::openUrl(url);
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // The engine cannot carry the exact text of a header address; the capture script
    // has reported it, and the address itself leads nowhere.
    if (IsCapturedAddress(url)) return false;
    return !RaiseBeforeNavigate2(NavigationText(url));
}

void CWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                        int lineNumber, const QString& sourceId) {
    if (const auto report = launcher::ParseCaptureReport(message)) {
        if (IsGameHeaderText(report->url)) RaiseBeforeNavigate2(report->url);
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

QWebEnginePage* CWebPage::createWindow(WebWindowType) {
    return new CNewWindowCatcher(profile(), this);
}
