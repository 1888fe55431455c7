// The page looks like part of the window: no context menu, no scroll bars, no host object.
#include <QApplication>
#include <QMenu>
#include <QWebEngineView>

#include "BrowserFixture.h"

namespace {

// GetHostInfo keeps the bits it is given and adds the no-3D-border flag when the border is off and
// the no-scroll flag when scroll bars are off; a flag already set stays set. Every setting answers
// true to ShowContextMenu and gives no external object.
TEST(WebUIControllerAnswers, HostInfoAddsTheFlagsOfItsSettings) {
    struct Case {
        bool border3D, scrollBars;
        unsigned in, out;
    };
    constexpr unsigned kBorder = CWebUIController::kHostFlagNo3DBorder;
    constexpr unsigned kScroll = CWebUIController::kHostFlagScrollNo;
    const Case cases[] = {
        {true, true, 0, 0},
        {false, true, 0, kBorder},
        {true, false, 0, kScroll},
        {false, false, 0x100, 0x100 | kBorder | kScroll},
        {true, true, kScroll, kScroll},
    };
    for (const Case& c : cases) {
        CWebUIController controller;
        controller.Set3DBorder(c.border3D);
        controller.SetScrollBars(c.scrollBars);
        EXPECT_EQ(controller.GetHostInfo(c.in), c.out) << c.border3D << c.scrollBars << c.in;
        EXPECT_TRUE(controller.ShowContextMenu());
        EXPECT_EQ(controller.GetExternal(), nullptr);
    }
    CWebUIController controller;
    // Connecting to no browser fails.
    EXPECT_FALSE(controller.Connect(nullptr));
}

class WebUIControllerTest : public BrowserFixture {
protected:
    // Width the page loses to a vertical scroll bar on a page taller than the view.
    int ScrollBarWidth() {
        // Inner width minus client width is the width the scroll bar takes. Returning -1 on a
        // failed load keeps a failure from passing as no scroll bar.
        if (!Load("/tall",
                  "<!doctype html><body style=\"margin:0\"><div "
                  "style=\"height:5000px\"></div></body>")) {
            return -1;
        }
        return Evaluate("window.innerWidth - document.documentElement.clientWidth").toInt();
    }

    // True while any top-level menu is shown, whatever opened it.
    static bool AnyMenuVisible() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(widget) && widget->isVisible()) return true;
        }
        return false;
    }

    // Right-clicks the page and waits until the page has seen the click.
    bool RightClickPage(QWebEngineView* view) {
        // The listener counts the contextmenu events the page sees; the trailing true shows the
        // script ran.
        if (!Evaluate("window.menuRequests = 0; "
                      "document.addEventListener('contextmenu', () => ++window.menuRequests); true")
                 .toBool()) {
            return false;
        }
        // The view's focus proxy, when there is one, is the widget that takes input.
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(50, 50));
        // A context-menu event is sent as well as the right click, so the menu path is taken
        // either way.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50),
                                target->mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(target, &event);
        // Waiting for the page's own count shows the request reached the page, so a missing menu
        // is not a missing event.
        return QTest::qWaitFor([&] { return Evaluate("window.menuRequests").toInt() > 0; },
                               kEventTimeoutMs);
    }
};

TEST_F(WebUIControllerTest, AttachedControllerHidesScrollBars) {
    ASSERT_TRUE(Load("/first", "<!doctype html><body>first</body>"));
    ASSERT_TRUE(browser->AttachUIController(false));
    EXPECT_EQ(browser->UIController().ConnectedBrowser(), browser);
    // Attached without scroll bars, the controller is tied to this browser and the page loses no
    // width.
    EXPECT_FALSE(browser->UIController().HasScrollBars());
    EXPECT_EQ(ScrollBarWidth(), 0);
}

TEST_F(WebUIControllerTest, ScrollBarsStayWhenAskedFor) {
    ASSERT_TRUE(browser->AttachUIController(true));
    // When asked for, scroll bars take width on a tall page.
    EXPECT_TRUE(browser->UIController().HasScrollBars());
    EXPECT_GT(ScrollBarWidth(), 0);
}

TEST_F(WebUIControllerTest, RightClickShowsNoMenu) {
    ASSERT_TRUE(browser->AttachUIController(false));
    ASSERT_TRUE(Load("/menu", "<!doctype html><body style=\"height:300px\">menu</body>"));
    ASSERT_TRUE(RightClickPage(browser->View()));
    // Let any menu the click would open appear before looking for it.
    Evaluate("true");
    // The page saw the right click, yet no menu opened.
    EXPECT_FALSE(AnyMenuVisible());
}

TEST_F(WebUIControllerTest, PageFindsNoHostObject) {
    ASSERT_TRUE(browser->AttachUIController(false));
    ASSERT_TRUE(Load("/external", "<!doctype html><body>external</body>"));
    // The page finds no qt object, or no transport on it.
    EXPECT_EQ(Evaluate("typeof qt === 'undefined' || !qt.webChannelTransport").toBool(), true);
}

}  // namespace
