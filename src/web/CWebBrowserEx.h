#pragma once
// A CWebBrowser with its UI controller built in.
#include "web/CWebBrowser.h"
#include "web/CWebUIController.h"

class CWebBrowserEx : public CWebBrowser {
public:
    explicit CWebBrowserEx(QWidget* parent = nullptr) : CWebBrowser(parent) {}
    ~CWebBrowserEx() override;

    // Removes the border, hides the scroll bars unless showScrollBars is true, and
    // connects the controller so every later document gets the same answers.
    bool AttachUIController(bool showScrollBars);
    CWebUIController& UIController() { return controller_; }

private:
    CWebUIController controller_;
};
