#pragma once
// The engine page behind a CWebBrowser: turns navigation requests into BeforeNavigate2,
// receives the capture script's reports of game-header addresses, and keeps new windows
// from opening inside the launcher. It reports to its browser by signals only, so it
// never reaches into the browser's fields (the browser may be torn down first).
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class CWebPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit CWebPage(QObject* parent = nullptr);
    ~CWebPage() override;

    // Installs the capture script for this header (replacing any earlier one).
    void SetGameHeader(const QString& header);
    const QString& GameHeader() const { return gameHeader_; }

    // True when the address has a scheme registered for capture: the engine cannot
    // carry its text and nothing can load it; the capture script reports it instead.
    bool IsCapturedAddress(const QUrl& url) const;
    // True when the text is an address of the header's scheme, which the capture script
    // watches (surrounding blanks ignored, as the engine ignores them).
    bool IsCapturedText(const QString& text) const;

    // Raises BeforeNavigate2 for an address; returns true when a receiver cancelled it.
    bool RaiseBeforeNavigate2(const QString& url);

signals:
    // A navigation to url. Receivers are connected directly and set *cancel to stop it.
    void BeforeNavigate2(const QString& url, bool* cancel);
    // A page asked for a new window with an ordinary address; delivered after the
    // engine's callback has returned.
    void NewWindowRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QString gameHeader_;
    QString headerScheme_;
};
