/*
 * Attaches the built-in UI controller, refusing when the browser has no page.
 */
#include "web/CWebBrowserEx.h"

CWebBrowserEx::~CWebBrowserEx() = default;

bool CWebBrowserEx::AttachUIController(bool showScrollBars) {
    if (!Page()) return false;
    controller_.Set3DBorder(false);
    if (!showScrollBars) controller_.SetScrollBars(false);
    return controller_.Connect(this);
}
