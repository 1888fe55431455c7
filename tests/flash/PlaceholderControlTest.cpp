/*
 * Tests CShockwaveFlash with the movie runtime forced to the placeholder through
 * LAUNCHER_MOVIE_RUNTIME. The control is created as a child window of a widget. Movie bytes reach
 * it through LoadMovieFromMemory, which hands them to the runtime. The placeholder reports facts
 * about the movie and the reason it was chosen, and keeps a play state that Stop and Play toggle.
 * When a runtime signals that it could not start, the control swaps in a placeholder that has the
 * same window, movie and state. Without a parent, creation fails and everything after it refuses.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "FlashTestSupport.h"
#include "game/CShockwaveFlash.h"
#include "game/LoadMovieFromMemory.h"
#include "orblib/Log.h"
#include "platform/movie/PlaceholderRuntime.h"

namespace {

// Sets the runtime choice before each test and clears it after, so the setting never leaks into
// other tests.
class PlaceholderControl : public ::testing::Test {
protected:
    void SetUp() override { qputenv("LAUNCHER_MOVIE_RUNTIME", "placeholder"); }
    void TearDown() override { qunsetenv("LAUNCHER_MOVIE_RUNTIME"); }
};

TEST_F(PlaceholderControl, ShowsTheMoviesFactsAndKeepsPlayState) {
    QStringList log;
    // Collects each log line into the list and reports the whole length as written.
    orblib::SetLogSink([&](int, const char16_t* text, int length) {
        log << QString::fromUtf16(text, length);
        return length;
    });
    QWidget dialog;
    dialog.resize(800, 600);
    CShockwaveFlash flash;
    ASSERT_NE(flash.Create("game", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                           QRect(3, 27, 640, 480), &dialog, 170),
              0);
    ASSERT_NE(flash.Window(), nullptr);
    EXPECT_EQ(flash.Window()->parentWidget(), &dialog);
    EXPECT_EQ(flash.Window()->geometry(), QRect(3, 27, 640, 480));
    EXPECT_EQ(flash.Runtime()->RuntimeName(), "placeholder");
    // The sink refers to the local list, so it is detached before the list goes out of scope.
    orblib::SetLogSink({});
    EXPECT_TRUE(log.join('\n').contains(
        "Flash control uses the placeholder runtime: chosen by LAUNCHER_MOVIE_RUNTIME"))
        << log.join('\n').toStdString();

    // FWS, version 10, 550 x 400 px at 24 fps, one frame; freed right after the load.
    auto movie = std::make_unique<std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{'F',  'W',  'S',  10,   21,   0,    0,    0,    0x78, 0x00, 0x05,
                                  0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00, 0x00, 0x18, 0x01, 0x00});
    // Freeing the buffer right after the load shows the control no longer needs the caller's bytes
    // for any of the checks below.
    ASSERT_TRUE(LoadMovieFromMemory(&flash, movie->data(), std::uint32_t(movie->size())));
    movie.reset();

    EXPECT_TRUE(flash.IsPlaying());
    EXPECT_FALSE(flash.Window()->isHidden());
    // This cast relies on the fixture having forced the placeholder runtime.
    auto* placeholder = static_cast<launcher::PlaceholderRuntime*>(flash.Runtime());
    const QString facts = placeholder->Facts().join('\n');
    EXPECT_TRUE(facts.contains("SWF version: 10")) << facts.toStdString();
    EXPECT_TRUE(facts.contains("Stage: 550 x 400 px")) << facts.toStdString();
    EXPECT_TRUE(facts.contains("Frame rate: 24 fps")) << facts.toStdString();
    EXPECT_TRUE(facts.contains("LAUNCHER_MOVIE_RUNTIME")) << facts.toStdString();
    // The placeholder cannot run movie functions, so every call reports failure.
    EXPECT_FALSE(
        flash.CallFunction("<invoke name=\"ClientCallJs\"><arguments></arguments></invoke>"));

    flash.Stop();
    EXPECT_FALSE(flash.IsPlaying());
    flash.Play();
    EXPECT_TRUE(flash.IsPlaying());
    flash.Window()->grab();  // paints without a crash
}

// Bytes that are no movie still load, so the window shows why nothing plays instead of the load
// failing.
TEST_F(PlaceholderControl, BrokenBytesStillLoadAndSayWhy) {
    QWidget dialog;
    CShockwaveFlash flash;
    ASSERT_NE(flash.Create("", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                           QRect(0, 0, 100, 100), &dialog, 500),
              0);
    const char junk[] = "this is no movie";
    // sizeof junk includes the terminating NUL.
    EXPECT_TRUE(LoadMovieFromMemory(&flash, junk, sizeof junk));
    auto* placeholder = static_cast<launcher::PlaceholderRuntime*>(flash.Runtime());
    EXPECT_FALSE(placeholder->Header().valid);
    EXPECT_TRUE(placeholder->Facts().join('\n').contains("Not a playable SWF"));
}

// The control is stopped before the failure so the test can show that the replacement keeps the
// stopped state.
TEST_F(PlaceholderControl, RuntimeThatCannotStartIsReplacedInPlace) {
    QWidget dialog;
    CShockwaveFlash flash;
    ASSERT_NE(flash.Create("", CShockwaveFlash::kStyleChild | CShockwaveFlash::kStyleVisible,
                           QRect(5, 6, 70, 80), &dialog, 170),
              0);
    const std::uint8_t movie[] = {'F',  'W',  'S',  10,   21,   0,    0,    0,    0x78, 0x00, 0x05,
                                  0x5f, 0x00, 0x00, 0x0f, 0xa0, 0x00, 0x00, 0x18, 0x01, 0x00};
    ASSERT_TRUE(LoadMovieFromMemory(&flash, movie, sizeof movie));
    flash.Stop();
    // The failed runtime is deleted by the control later, not during the emit. The QPointer turns
    // null once that happens, and qWaitFor keeps the event loop running until then, for up to 5
    // seconds.
    QPointer<launcher::MovieRuntime> failed = flash.Runtime();
    emit failed->StartFailed("engine gone");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.isNull(); }, 5000));

    // The replacement keeps the old window's geometry and parent and the full movie bytes, and its
    // facts name the start failure.
    auto* replacement = static_cast<launcher::PlaceholderRuntime*>(flash.Runtime());
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(flash.Window()->geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(flash.Window()->parentWidget(), &dialog);
    EXPECT_FALSE(flash.IsPlaying());
    EXPECT_EQ(replacement->Movie(), QByteArray(reinterpret_cast<const char*>(movie), sizeof movie));
    EXPECT_TRUE(replacement->Facts().join('\n').contains("engine gone"));
}

// Create returns 0 without a parent. Loading into that control, or into no control at all, fails,
// and no movie function can be called.
TEST(ShockwaveFlash, NeedsAParentAndAWindow) {
    CShockwaveFlash flash;
    EXPECT_EQ(flash.Create("", CShockwaveFlash::kStyleChild, QRect(0, 0, 10, 10), nullptr, 1), 0);
    const char movie[] = "FWS";
    EXPECT_FALSE(LoadMovieFromMemory(&flash, movie, sizeof movie));
    EXPECT_FALSE(LoadMovieFromMemory(nullptr, movie, sizeof movie));
    EXPECT_FALSE(flash.IsPlaying());
    EXPECT_FALSE(flash.CallFunction("<invoke name=\"f\"/>"));
}

}  // namespace
