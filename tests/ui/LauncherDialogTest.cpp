/*
 * Drives the launcher's two-window dialog offscreen against a skin built in memory.
 * LauncherFixture packages the skin into a launcher executable, loads its configuration and builds
 * fake application services over it. It then opens the layer window, which yields the control
 * surface the tests work on. Message boxes go through the fixture's ScriptedMessageBoxes, so each
 * box a test raises is recorded and answered from the script. The tests check which controls the
 * skin's links become, how closing, minimising and keys behave, what the composed window looks
 * like and what releasing the controls removes.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "GuiTestUtil.h"
#include "LauncherTestSupport.h"
#include "orblib/Log.h"
#include "platform/TrayIcon.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/controls/SkinButton.h"
#include "ui/launcher/LauncherControlDlg.h"
#include "ui/launcher/LauncherLayerDlg.h"
#include "ui/launcher/LauncherRules.h"
#include "ui/layered/WindowGrab.h"

using namespace guitest;

namespace {

const QColor kBackground(40, 80, 120);
const QColor kWebNormal(250, 200, 0);
const QColor kCloseNormal(200, 30, 30);

// The 400 x 300 background has its left column made fully transparent, which the render test reads
// at (0, 150) as alpha 0.
QImage Background() {
    QImage picture = Solid(400, 300, kBackground);
    for (int y = 0; y < 300; ++y) picture.setPixelColor(0, y, QColor(0, 0, 0, 0));
    return picture;
}

// Buttons only: web link (1), nothing (0), minimise (3), close (4), nothing (5 type 5).
std::map<std::string, QByteArray> ButtonSkin(std::vector<std::string> extra = {}) {
    // These are the global keys the tests rely on: the close box text, the game header and the
    // loading text, whose position the render test expects at (20, 100). Any extra lines are
    // appended after them.
    std::vector<std::string> global = {"title=Demo",
                                       "version=1.2",
                                       "closeMsg=Really quit?",
                                       "notityTitle=Demo waits here",
                                       "notifyCloseTitle=Quit demo",
                                       "gameheader=client://loadgame|",
                                       "logintexts=Loading...",
                                       "loginTextX=20",
                                       "loginTextY=100"};
    global.insert(global.end(), extra.begin(), extra.end());
    // Links have zero width and height, so each button's size comes from its picture, and pictures
    // are named by link number. Link 1 gives a 30 x 20 button, link 3 a 20 x 20 one and link 4 a
    // 24 x 22 one. Links 2 and 5 get no pictures, since their types make no button.
    return {
        {"config/cg.txt",
         MakeConfigText(global, {{1, 300, 10, 0, 0, "http://127.0.0.1:9/a?x=1;y=2"},
                                 {0, 0, 0, 0, 0, ""},
                                 {2, 340, 10, 0, 0, ""},
                                 {3, 370, 10, 0, 0, ""},
                                 {5, 0, 0, 0, 0, ""}})},
        {"config/1_n.png", PngBytes(Solid(30, 20, kWebNormal))},
        {"config/1_d.png", PngBytes(Solid(30, 20, Qt::white))},
        {"config/3_n.png", PngBytes(Solid(20, 20, Qt::gray))},
        {"config/3_d.png", PngBytes(Solid(20, 20, Qt::white))},
        {"config/4_n.png", PngBytes(Solid(24, 22, kCloseNormal))},
        {"config/4_d.png", PngBytes(Solid(24, 22, Qt::white))},
    };
}

struct LauncherFixture : ::testing::Test {
    // Load asserts, so a bad package stops the test here. The hidden flag is set on the services
    // before the layer is built from them.
    void Open(const std::map<std::string, QByteArray>& skin, bool hidden = false) {
        ASSERT_TRUE(package.Load(skin));
        services = std::make_unique<FakeAppServices>(package.config);
        services->startedWithArgument = hidden;
        layer = std::make_unique<CLauncherLayerDlg>(Background(), nullptr, *services);
        layer->show();
        controls = layer->LauncherControls();
        ASSERT_NE(controls, nullptr);
    }
    PackagedConfig package;
    // Declared before services and layer, so it is constructed first and destroyed after both.
    testsupport::ScriptedMessageBoxes boxes;
    // Members are destroyed in reverse order, so the services built here outlive the layer that is
    // built from *services.
    std::unique_ptr<FakeAppServices> services;
    std::unique_ptr<CLauncherLayerDlg> layer;
    CLauncherControlDlg* controls = nullptr;
};

}  // namespace

TEST_F(LauncherFixture, ButtonLinksBecomePictureButtonsByLinkNumber) {
    Open(ButtonSkin());
    const auto& buttons = controls->Buttons();
    // Five links give three buttons, because the type 0 and type 5 links make none; IDs 201 to 203
    // go to links 1, 3 and 4 in that order.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->ControlId(), 201);
    EXPECT_EQ(buttons[0]->geometry(), QRect(300, 10, 30, 20));
    // The skin's url separates query fields with ';', and the button holds '&' there. A button
    // link with no url reports _blank.
    EXPECT_EQ(buttons[0]->LinkUrl(), u"http://127.0.0.1:9/a?x=1&y=2");
    EXPECT_EQ(buttons[1]->ControlId(), 202);
    EXPECT_EQ(buttons[1]->geometry(), QRect(340, 10, 20, 20));
    EXPECT_EQ(buttons[1]->LinkUrl(), u"_blank");
    EXPECT_EQ(buttons[2]->ControlId(), 203);
    EXPECT_EQ(buttons[2]->ButtonType(), 3);
    // The button is made from link 4's normal picture, so its pixel (1, 1) has the close colour.
    EXPECT_EQ(buttons[2]->CurrentPicture().pixelColor(1, 1), kCloseNormal);
    EXPECT_TRUE(controls->Pages().empty());
    EXPECT_EQ(layer->windowTitle(), "Demo V1.2");
    EXPECT_EQ(controls->windowTitle(), "Demo V1.2");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The control surface's key colour (pure green) is see-through and takes no clicks
// inside the controls as well: here the left third of the web-link button.
TEST_F(LauncherFixture, KeyColourInsideAControlLetsClicksThrough) {
    auto skin = ButtonSkin();
    QImage keyed = Solid(30, 20, kWebNormal);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) keyed.setPixel(x, y, CLauncherControlDlg::kColorKey);
    skin["config/1_n.png"] = PngBytes(keyed);
    Open(skin);
    const QRect button = controls->Buttons()[0]->geometry();
    // The test waits until the mask covers the button centre before it reads the mask.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->mask().contains(button.center()); }));
    EXPECT_FALSE(controls->mask().contains(button.topLeft() + QPoint(4, 10)));
    EXPECT_TRUE(controls->mask().contains(button.topLeft() + QPoint(20, 10)));
    // The close button has no key colour: all of it takes clicks.
    const QRect close = controls->Buttons()[2]->geometry();
    EXPECT_TRUE(controls->mask().contains(close.topLeft() + QPoint(1, 1)));
}

TEST_F(LauncherFixture, MissingPressedPictureStopsSetUpWithMessage) {
    auto skin = ButtonSkin();
    // Without link 3's pressed picture, set-up stops at that link.
    skin.erase("config/3_d.png");
    Open(skin);
    EXPECT_TRUE(boxes.Saw("读取图片失败"));
    const auto& buttons = controls->Buttons();
    ASSERT_EQ(buttons.size(), 2u);  // the close button of link 4 was never made
    // The link 3 button whose picture failed is still kept and shown, and the layer stays open
    // after the message.
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_TRUE(buttons[1]->CurrentPicture().isNull());  // plain face
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(LauncherFixture, CloseAsksAndOnlyOkCloses) {
    Open(ButtonSkin({"initname=My Game"}));
    // Answers are used in order: the first close gets Cancel and the second gets OK.
    boxes.Script({launcher::kIdCancel, launcher::kIdOk});
    controls->OnCommand(launcher::kCloseCommand);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Really quit?");
    // The caption comes from the initname line passed in through ButtonSkin's extra lines.
    EXPECT_EQ(boxes.Boxes()[0].caption, "My Game");
    // OK and Cancel, Cancel the default, system- and task-modal.
    EXPECT_EQ(boxes.Boxes()[0].flags, 0x3101u);
    // The default answer worked out from these flags is Cancel.
    EXPECT_EQ(launcher::DefaultMessageBoxAnswer(boxes.Boxes()[0].flags), launcher::kIdCancel);
    EXPECT_TRUE(layer->isVisible());
    controls->OnCommand(launcher::kCloseCommand);
    // Both windows hide only after the OK answer.
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(controls->isVisible());
}

TEST_F(LauncherFixture, CloseCaptionIsExecutableNameWithoutInitname) {
    Open(ButtonSkin());
    boxes.Script({launcher::kIdCancel});
    // Pressing the real close button.
    CSkinButton* close = controls->Buttons()[2];
    // Point (3, 3) lies inside the 24 x 22 close button, and the press and release go through the
    // button's own mouse handling rather than OnCommand.
    Press(close, {3, 3});
    Release(close, {3, 3});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // With no initname, the caption falls back to the executable base name that FakeAppServices
    // reports.
    EXPECT_EQ(boxes.Boxes()[0].caption, "Launcher");
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(LauncherFixture, EnterAndEscapeNeverClose) {
    Open(ButtonSkin());
    // Escape and Return are sent in turn to the control surface, the layer and a button, since
    // each of them could receive the keys.
    for (QWidget* target : {static_cast<QWidget*>(controls), static_cast<QWidget*>(layer.get()),
                            static_cast<QWidget*>(controls->Buttons()[0])}) {
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Return);
    }
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(controls->isVisible());
}

TEST_F(LauncherFixture, MinimiseTakesBothWindows) {
    Open(ButtonSkin());
    controls->OnCommand(launcher::kMinimiseCommand);
    EXPECT_TRUE(layer->isMinimized());
    EXPECT_TRUE(controls->isMinimized());
}

// Offscreen there is no notification area: hidden, the launcher could never be
// reached, so it shows (the tray itself is tested on a real desktop).
TEST_F(LauncherFixture, StartedWithArgumentWithoutNotificationAreaShowsAndLogsWhy) {
    // The test relies on the offscreen platform having no notification area; where one exists, the
    // test stops here.
    ASSERT_FALSE(launcher::CTrayIcon::IsAvailable());
    std::vector<std::u16string> log;
    // The sink collects each log line into log and returns 0. It is cleared before the checks
    // because log goes out of scope when the test ends.
    orblib::SetLogSink([&](int, const char16_t* text, int length) {
        log.emplace_back(text, static_cast<size_t>(length));
        return 0;
    });
    // The layer is built without Open, so the test never calls show(); any visibility checked
    // later comes from the launcher itself.
    ASSERT_TRUE(package.Load(ButtonSkin()));
    services = std::make_unique<FakeAppServices>(package.config);
    services->startedWithArgument = true;
    layer = std::make_unique<CLauncherLayerDlg>(Background(), nullptr, *services);
    bool shown = false;
    // A zero timer runs once exec()'s loop is going. It records whether both windows are visible,
    // then OnCancel ends the loop, so exec() returns Rejected.
    QTimer::singleShot(0, layer.get(), [&] {
        shown = layer->isVisible() && layer->LauncherControls()->isVisible();
        layer->LauncherControls()->OnCancel();
    });
    EXPECT_EQ(layer->exec(), QDialog::Rejected);
    orblib::SetLogSink({});
    EXPECT_TRUE(shown);
    // No tray icon is kept, and exactly one log line gives the reason.
    EXPECT_EQ(layer->LauncherControls()->TrayIcon(), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(u"no notification area"), std::u16string::npos);
}

TEST_F(LauncherFixture, RendersPictureButtonsAndPlaceholder) {
    Open(ButtonSkin());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(layer.get()));
    const QImage shot = launcher::ComposeLayeredWindow(*layer);
    ASSERT_EQ(shot.size(), QSize(400, 300));
    // Point (200, 250) lies outside every control, (310, 20) is inside the web button at (300,
    // 10), and (380, 20) is inside the close button at (370, 10).
    EXPECT_EQ(shot.pixelColor(200, 250), kBackground);
    EXPECT_EQ(qAlpha(shot.pixel(0, 150)), 0);
    EXPECT_EQ(shot.pixelColor(310, 20), kWebNormal);
    EXPECT_EQ(shot.pixelColor(380, 20), kCloseNormal);
    // The placeholder: black behind the text until the page shows.
    const QRect placeholder = controls->PlaceholderRect();
    ASSERT_FALSE(placeholder.isEmpty());
    EXPECT_EQ(placeholder.topLeft(), QPoint(20, 100));
    EXPECT_EQ(shot.pixelColor(placeholder.topLeft() + QPoint(1, 1)), QColor(Qt::black));
    // The loop searches the placeholder for the grey text colour, which shows that the loading
    // text is drawn on it.
    bool grey = false;
    for (int x = placeholder.left(); x < placeholder.right() && !grey; ++x)
        for (int y = placeholder.top(); y < placeholder.bottom() && !grey; ++y)
            grey = shot.pixelColor(x, y) == QColor(0x77, 0x77, 0x77);
    EXPECT_TRUE(grey);

    // Completing any document, here about:blank, marks the page shown and clears the placeholder,
    // so the same point now shows the background.
    controls->OnDocumentComplete("about:blank");
    EXPECT_TRUE(controls->PageShown());
    EXPECT_TRUE(controls->PlaceholderRect().isEmpty());
    EXPECT_EQ(
        launcher::ComposeLayeredWindow(*layer).pixelColor(placeholder.topLeft() + QPoint(1, 1)),
        kBackground);
}

TEST_F(LauncherFixture, ReleaseRemovesControlsAndTrayIcon) {
    Open(ButtonSkin());
    controls->EnterTray();
    ASSERT_TRUE(controls->TrayIcon() && controls->TrayIcon()->IsAdded());
    // A QPointer turns null when the button it tracks is deleted, so this shows that
    // ReleaseControls deletes the buttons rather than only dropping them.
    QPointer<CSkinButton> first = controls->Buttons().front();
    controls->ReleaseControls();
    EXPECT_TRUE(controls->Buttons().empty());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(controls->TrayIcon(), nullptr);
    // The tray singleton is checked as well as the surface's own pointer.
    EXPECT_FALSE(launcher::CTrayIcon::Instance().IsAdded());
    EXPECT_TRUE(controls->InputRegion().isEmpty());
}
