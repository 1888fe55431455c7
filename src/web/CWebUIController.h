#pragma once
// Makes an embedded page look like part of the skinned window: no context menu, no
// border, no scroll bars unless asked for, and no host object exposed to page scripts.
// It lives inside its CWebBrowserEx and is connected to that browser once.
#include <QObject>

class CWebBrowser;

class CWebUIController {
public:
    // Host flags the answers are expressed in; they keep their historical values so
    // GetHostInfo stays a plain, testable function.
    static constexpr unsigned kHostFlagNo3DBorder = 0x4;
    static constexpr unsigned kHostFlagScrollNo = 0x8;

    CWebUIController() = default;
    CWebUIController(const CWebUIController&) = delete;
    CWebUIController& operator=(const CWebUIController&) = delete;
    ~CWebUIController();

    // Connects to the browser (a second call moves the connection) and applies the
    // answers to every document it loads from now on. Returns false without a browser.
    bool Connect(CWebBrowser* browser);
    CWebBrowser* ConnectedBrowser() const { return browser_; }

    void Set3DBorder(bool on) { border3D_ = on; }
    void SetScrollBars(bool on) { scrollBars_ = on; }
    bool Has3DBorder() const { return border3D_; }
    bool HasScrollBars() const { return scrollBars_; }

    // True: the host claims the menu, so none is shown.
    bool ShowContextMenu() const { return true; }
    // The flags already present plus the ones this controller's answers add.
    unsigned GetHostInfo(unsigned flags) const;
    // The object page scripts would reach as the host's; nothing sets it.
    QObject* GetExternal() const { return nullptr; }

    // Re-applies the answers to the connected browser (after each completed navigation).
    void ApplyToBrowser();

private:
    CWebBrowser* browser_ = nullptr;
    QMetaObject::Connection loadConnection_;
    bool border3D_ = true;
    bool scrollBars_ = true;
};
