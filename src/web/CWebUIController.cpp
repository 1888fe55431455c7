#include "web/CWebUIController.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

#include "web/CWebBrowser.h"
#include "web/CWebPage.h"

CWebUIController::~CWebUIController() { QObject::disconnect(loadConnection_); }

bool CWebUIController::Connect(CWebBrowser* browser) {
    if (!browser) return false;
    QObject::disconnect(loadConnection_);
    browser_ = browser;
    ApplyToBrowser();
    // Every finished navigation gets the answers again, the way each new document
    // would ask its host for them.
    loadConnection_ = QObject::connect(browser->Page(), &QWebEnginePage::loadFinished, browser,
                                       [this](bool) { ApplyToBrowser(); });
    return true;
}

unsigned CWebUIController::GetHostInfo(unsigned flags) const {
    if (!border3D_) flags |= kHostFlagNo3DBorder;
    if (!scrollBars_) flags |= kHostFlagScrollNo;
    return flags;
}

void CWebUIController::ApplyToBrowser() {
    if (!browser_) return;
    const unsigned flags = GetHostInfo(0);
    QWebEngineView* view = browser_->View();
    if (ShowContextMenu()) view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings* settings = browser_->Page()->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, !(flags & kHostFlagScrollNo));
    // The view draws no frame of its own; a page's own border is its business.
    if (flags & kHostFlagNo3DBorder) browser_->setContentsMargins(0, 0, 0, 0);
    // No host object: the page gets no channel to the launcher.
    if (!GetExternal()) browser_->Page()->setWebChannel(nullptr);
}
