#pragma once
// The engine page behind a CWebBrowser: turns navigation requests into BeforeNavigate2,
// receives the capture script's reports of game-header addresses, and keeps new windows
// from opening inside the launcher.
#include <QString>
#include <QWebEnginePage>

#include "web/CWebBrowser.h"

class CWebPage : public QWebEnginePage {
public:
    explicit CWebPage(QObject* parent = nullptr);
    ~CWebPage() override;

    void SetHandlers(CWebBrowser::BeforeNavigate2Handler* beforeNavigate,
                     CWebBrowser::NewWindowHandler* newWindow);

    // Installs the capture script for this header (replacing any earlier one).
    void SetGameHeader(const QString& header);
    const QString& GameHeader() const { return gameHeader_; }

    // True when the address has a scheme registered for capture: the engine cannot
    // carry its text and nothing can load it; the capture script reports it instead.
    bool IsCapturedAddress(const QUrl& url) const;
    // True when the text is an address of the header's scheme, which the capture script
    // watches (surrounding blanks ignored, as the engine ignores them).
    bool IsCapturedText(const QString& text) const;

    // Raises BeforeNavigate2 for an address; returns true when it was cancelled.
    bool RaiseBeforeNavigate2(const QString& url);

    // Opens an ordinary address a page wanted in a new window.
    void HandleNewWindow(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    CWebBrowser::BeforeNavigate2Handler* beforeNavigate_ = nullptr;
    CWebBrowser::NewWindowHandler* newWindow_ = nullptr;
    QString gameHeader_;
    QString headerScheme_;
};
