#pragma once
// An embedded web page the launcher window places at a rectangle, navigates and listens
// to. Navigation requests reach BeforeNavigate2 (which may cancel them) and finished
// loads reach DocumentComplete. Addresses of the configured game header's scheme are
// handed over exactly as the page wrote them, however the page navigates to them.
#include <functional>
#include <string>

#include <QRect>
#include <QString>
#include <QWidget>

class QUrl;
class QWebEngineView;
class CWebPage;

class CWebBrowser : public QWidget {
public:
    // url: the address being navigated to; set cancel to true to stop the navigation.
    // Addresses with the game header arrive after the engine's own callback has
    // returned, so the owner may run modal windows with pages of their own from the
    // event; a header address itself never loads, cancelled or not.
    using BeforeNavigate2Handler = std::function<void(const QString& url, bool& cancel)>;
    using DocumentCompleteHandler = std::function<void(const QString& url)>;
    // A page asked for a new window (target="_blank", window.open) with an ordinary
    // address. Without a handler, http and https addresses open in the user's browser.
    using NewWindowHandler = std::function<void(const QString& url)>;

    explicit CWebBrowser(QWidget* parent = nullptr);
    ~CWebBrowser() override;

    // Places the page as a child of parent at rect; visible or hidden. Returns false
    // when there is no parent. The name becomes the object name.
    bool Create(const QString& name, bool visible, const QRect& rect, QWidget* parent, int id);
    int ControlId() const { return controlId_; }

    void Navigate(const QString& url);
    void Navigate(const std::u16string& url) { Navigate(QString::fromStdU16String(url)); }
    void Refresh();
    void Stop();
    QString LocationURL() const;

    void SetBeforeNavigate2(BeforeNavigate2Handler handler);
    void SetDocumentComplete(DocumentCompleteHandler handler);
    void SetNewWindow(NewWindowHandler handler);

    // The game header (the launcher passes its gameheader, "client://loadgame|" when
    // packaged). Addresses of its scheme, when that scheme was registered before start-up
    // (RegisterWebSchemes), reach BeforeNavigate2 as the page wrote them; the header
    // inside an ordinary address reaches it unencoded. Applies to documents created
    // after the call. An empty header captures nothing.
    void SetGameHeader(const QString& header);
    QString GameHeader() const;

    // The engine parts, for the UI controller and for tests.
    QWebEngineView* View() const { return view_; }
    CWebPage* Page() const { return page_; }

private:
    void OpenNewWindow(const QUrl& url);

    BeforeNavigate2Handler beforeNavigate_;
    DocumentCompleteHandler documentComplete_;
    NewWindowHandler newWindow_;
    QWebEngineView* view_ = nullptr;
    CWebPage* page_ = nullptr;
    int controlId_ = 0;
};
