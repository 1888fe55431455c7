// The launcher started with an argument waits in a real notification area, runs
// modally through exec() as start-up runs it, and is driven by clicks on its icon and
// its menu through the X server.
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop/TestXSession.h"
#include "orblib/Log.h"
#include "platform/TrayIcon.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/GuiTestUtil.h"
#include "ui/LauncherTestSupport.h"
#include "ui/launcher/LauncherControlDlg.h"
#include "ui/launcher/LauncherLayerDlg.h"
#include "ui/launcher/LauncherRules.h"

using namespace guitest;

namespace {

// Generous: docking and window-manager round trips slow down a lot on a loaded machine.
constexpr int kWaitMs = 15000;
// A run still going after this long counts as hung; the guard ends it with this code.
constexpr int kGuardMs = 20000;
constexpr int kHungResult = 42;

std::map<std::string, QByteArray> Skin() {
    return {
        {"config/cg.txt",
         MakeConfigText(
             {"title=Demo", "version=1.2", "closeMsg=Really quit?", "notityTitle=Demo waits here",
              "notifyCloseTitle=Quit demo", "gameheader=client://loadgame|"},
             {{3, 370, 10, 0, 0, ""}})},
        {"config/1_n.png", PngBytes(Solid(24, 22, Qt::red))},
        {"config/1_d.png", PngBytes(Solid(24, 22, Qt::white))},
    };
}

struct HiddenLauncher : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(launcher::CTrayIcon::IsAvailable());
        ASSERT_TRUE(package.Load(Skin()));
        services = std::make_unique<FakeAppServices>(package.config);
        services->startedWithArgument = true;
        layer = std::make_unique<CLauncherLayerDlg>(Solid(400, 300, QColor(40, 80, 120)), nullptr,
                                                    *services);
    }
    // Runs the launcher modally; step runs inside the run. Returns the run's result.
    int Run(std::function<void()> step) {
        QTimer::singleShot(0, layer.get(), std::move(step));
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, layer.get(), [this] {
            ADD_FAILURE() << "the modal run did not end";
            layer->done(kHungResult);
        });
        guard.start(kGuardMs);
        return layer->exec();
    }
    CLauncherControlDlg* Controls() const { return layer->LauncherControls(); }

    PackagedConfig package;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<FakeAppServices> services;
    std::unique_ptr<CLauncherLayerDlg> layer;
};

TEST_F(HiddenLauncher, TrayMenuExitEndsTheModalRun) {
    bool menuOffered = false;
    const int result = Run([&] {
        ASSERT_FALSE(layer->isVisible());
        ASSERT_NE(Controls()->TrayIcon(), nullptr);
        EXPECT_EQ(Controls()->TrayIcon()->Tip(), "Demo waits here");
        const QPoint icon = desktoptest::WaitForDockedTrayIcon();
        ASSERT_FALSE(icon.isNull());
        ASSERT_TRUE(desktoptest::ClickAt(icon, 3));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Controls()->TrayMenu() && Controls()->TrayMenu()->isVisible(); },
            kWaitMs));
        QMenu* menu = Controls()->TrayMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Quit demo");
        menuOffered = true;
        const QRect item = menu->actionGeometry(menu->actions()[0]);
        ASSERT_TRUE(desktoptest::ClickAt(menu->mapToGlobal(item.center())));
    });
    EXPECT_TRUE(menuOffered);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(layer->isVisible());
    // The program ends by destroying the window, which lets go of the icon.
    layer.reset();
    EXPECT_FALSE(launcher::CTrayIcon::Instance().IsAdded());
}

TEST_F(HiddenLauncher, IconClickShowsTheWindowAndRemovesTheIcon) {
    const int result = Run([&] {
        // Messages for another icon, or other mouse messages, change nothing.
        EXPECT_EQ(Controls()->OnTrayMessage(99, launcher::kTrayLeftButtonUp), 1);
        EXPECT_EQ(Controls()->OnTrayMessage(launcher::kTrayIconId, 512), 0);
        EXPECT_FALSE(layer->isVisible());

        const QPoint icon = desktoptest::WaitForDockedTrayIcon();
        ASSERT_FALSE(icon.isNull());
        ASSERT_TRUE(desktoptest::ClickAt(icon, 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return layer->isVisible(); }, kWaitMs));
        EXPECT_TRUE(Controls()->isVisible());
        EXPECT_FALSE(services->startedWithArgument);
        EXPECT_FALSE(launcher::CTrayIcon::Instance().IsAdded());
        EXPECT_TRUE(
            QTest::qWaitFor([] { return desktoptest::DockedTrayIconRect().isEmpty(); }, kWaitMs));
        Controls()->OnCancel();
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(HiddenLauncher, GameStartedByItsPageEndsTheRunAfterTheChain) {
    int runsDuringChain = -1;
    services->onRunLoadingThenGame = [&] { runsDuringChain = layer->isVisible() ? 1 : 0; };
    std::u16string log;
    orblib::SetLogSink([&](int, const char16_t* text, int length) {
        log.append(text, static_cast<size_t>(length)).append(u"\n");
        return 0;
    });
    Run([&] {
        bool cancel = false;
        Controls()->OnBeforeNavigate2("client://loadgame|http://game.test/enter?ticket=T1", cancel);
    });
    orblib::SetLogSink({});
    EXPECT_EQ(services->loadingRuns, 1);
    EXPECT_EQ(runsDuringChain, 0);
    EXPECT_EQ(services->gameAddress, "http://game.test/enter?ticket=T1");
    // The login ticket never reaches the log; the address does.
    EXPECT_NE(log.find(u"http://game.test/enter"), std::u16string::npos);
    EXPECT_EQ(log.find(u"T1"), std::u16string::npos);
}

}  // namespace
