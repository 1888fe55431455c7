#include "web/CWebPage.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include "web/HeaderCaptureScript.h"
#include "web/NavigationText.h"
#include "web/PageProfile.h"
#include "web/WebSchemes.h"

namespace {

const QString kCaptureScriptName = QStringLiteral("launcher-header-capture");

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
            // The owner's handler runs outside the engine's callback.
            if (!owner_->IsCapturedAddress(url)) {
                QMetaObject::invokeMethod(
                    owner_, [owner = owner_, url] { emit owner->NewWindowRequested(url); },
                    Qt::QueuedConnection);
            }
            deleteLater();
        }
        return false;
    }

private:
    CWebPage* owner_;
    bool handled_ = false;
};

// Answers requests for header addresses that slip past the navigation check. Its
// presence matters more than its answers: the engine lets pages navigate only to
// schemes some handler serves, so without it a refused navigation would replace the
// page with a blocked-address page instead of leaving it alone.
class CCaptureSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

void InstallCaptureSchemeHandlers(QWebEngineProfile* profile) {
    for (const QString& scheme : launcher::RegisteredCaptureSchemes()) {
        const QByteArray name = scheme.toLatin1();
        if (profile->urlSchemeHandler(name)) continue;
        profile->installUrlSchemeHandler(name, new CCaptureSchemeHandler(profile));
    }
}

}  // namespace

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(launcher::PageProfile(), parent) {
    InstallCaptureSchemeHandlers(profile());
}

CWebPage::~CWebPage() = default;

void CWebPage::SetGameHeader(const QString& header) {
    gameHeader_ = header;
    headerScheme_ = launcher::HeaderScheme(header);
    QWebEngineScriptCollection& collection = scripts();
    for (const QWebEngineScript& old : collection.find(kCaptureScriptName)) collection.remove(old);
    // A header of an ordinary scheme arrives through the ordinary navigation check.
    if (!launcher::IsCaptureScheme(headerScheme_)) return;
    QWebEngineScript script;
    script.setName(kCaptureScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world, because the script must wrap the very functions pages call.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(launcher::HeaderCaptureScriptSource(headerScheme_));
    collection.insert(script);
}

bool CWebPage::IsCapturedAddress(const QUrl& url) const {
    return launcher::IsCaptureScheme(url.scheme());
}

bool CWebPage::IsCapturedText(const QString& text) const {
    if (!launcher::IsCaptureScheme(headerScheme_)) return false;
    const QString prefix = headerScheme_ + u':';
    return text.trimmed().left(prefix.size()).toLower() == prefix;
}

bool CWebPage::RaiseBeforeNavigate2(const QString& url) {
    bool cancel = false;
    emit BeforeNavigate2(url, &cancel);
    return cancel;
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // The engine cannot carry the exact text of a header address; the capture script
    // has reported it, and the address itself leads nowhere.
    if (IsCapturedAddress(url)) return false;
    const QString text = launcher::NavigationText(url, gameHeader_);
    if (!gameHeader_.isEmpty() && text.contains(gameHeader_)) {
        // The owner starts the game from this event and runs further windows, pages
        // included, in a modal loop of its own; inside the engine's callback those
        // pages would never load. The navigation goes on meanwhile; a cancel stops it.
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                if (RaiseBeforeNavigate2(text)) triggerAction(Stop);
            },
            Qt::QueuedConnection);
        return true;
    }
    return !RaiseBeforeNavigate2(text);
}

void CWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                        int lineNumber, const QString& sourceId) {
    if (const auto report = launcher::ParseCaptureReport(message)) {
        // Delivered after the engine's callback returns, for the reason given above.
        if (IsCapturedText(report->url)) {
            QMetaObject::invokeMethod(
                this, [this, url = report->url] { RaiseBeforeNavigate2(url); },
                Qt::QueuedConnection);
        }
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

QWebEnginePage* CWebPage::createWindow(WebWindowType) {
    return new CNewWindowCatcher(profile(), this);
}
