/*
 * Drives a CSkinButton through mouse, hover, enable and link events from the guitest helpers. Each
 * test checks which picture the button picks and paints, when it emits Command, and when it hands
 * an address to QDesktopServices. Every test gets a new shown 40x20 button with three solid
 * pictures of different colours, so one sampled pixel of CurrentPicture or of a grab shows which
 * state's picture is in use. Link tests make a UrlRecorder in their own scope, so opened addresses
 * go into a list instead of a browser.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>

#include "GuiTestUtil.h"
#include "ui/controls/SkinButton.h"

using namespace guitest;

namespace {

// Three different solid colours, so a sampled pixel that equals one of them names the picture in
// use.
const QColor kNormal(10, 20, 30);
const QColor kPressed(200, 0, 0);
const QColor kHover(0, 200, 0);

// Records every address the desktop is asked to open, instead of starting a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        // While these handlers are registered, Qt calls the slot named Open for http and file
        // addresses. The destructor unregisters them so later tests get the default handling back.
        QDesktopServices::setUrlHandler("http", this, "Open");
        QDesktopServices::setUrlHandler("file", this, "Open");
    }
    ~UrlRecorder() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("file");
    }
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

struct ButtonFixture : ::testing::Test {
    ButtonFixture() {
        // Pictures are given as normal, pressed, hover, which is the order of the colours the
        // tests expect for each state.
        button.SetPictures(Solid(40, 20, kNormal), Solid(40, 20, kPressed), Solid(40, 20, kHover));
        button.resize(40, 20);
        button.SetControlId(203);
        button.show();
    }
    // Samples the picture the button has chosen for its current state, not what was painted on
    // screen.
    QColor Shown() { return button.CurrentPicture().pixelColor(5, 5); }
    CSkinButton button;
};

}  // namespace

// Dragging off a pressed button shows the normal picture and dragging back shows pressed again.
// Releasing outside ends the press without emitting Command.
TEST_F(ButtonFixture, PressDragOffDragBackAndReleaseOutside) {
    QSignalSpy commands(&button, &CSkinButton::Command);
    Press(&button, {5, 5});
    EXPECT_TRUE(button.IsButtonDown());
    EXPECT_EQ(Shown(), kPressed);
    DragTo(&button, {100, 100});
    EXPECT_EQ(Shown(), kNormal);
    DragTo(&button, {6, 6});
    EXPECT_EQ(Shown(), kPressed);
    DragTo(&button, {100, 100});
    Release(&button, {100, 100});
    EXPECT_FALSE(button.IsButtonDown());
    EXPECT_EQ(commands.count(), 0);
}

TEST_F(ButtonFixture, ClickSendsOwnersCommandNumber) {
    QSignalSpy commands(&button, &CSkinButton::Command);
    Press(&button, {5, 5});
    Release(&button, {5, 5});
    ASSERT_EQ(commands.count(), 1);
    // The signal's first argument is the id given to SetControlId in the fixture, 203.
    EXPECT_EQ(commands.at(0).at(0).toInt(), 203);
}

TEST_F(ButtonFixture, HoverPictureWhileMouseIsOver) {
    Hover(&button, {3, 3});
    EXPECT_TRUE(button.IsHovering());
    EXPECT_EQ(Shown(), kHover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHovering());
    EXPECT_EQ(Shown(), kNormal);
}

TEST_F(ButtonFixture, WithoutHoverPictureHoverShowsNormal) {
    // With only two pictures there is no hover picture, so the hover state falls back to the
    // normal one.
    button.SetPictures(Solid(40, 20, kNormal), Solid(40, 20, kPressed));
    Hover(&button, {3, 3});
    EXPECT_EQ(Shown(), kNormal);
}

TEST_F(ButtonFixture, DisabledShowsNormalPictureAndPaintsIt) {
    button.setEnabled(false);
    EXPECT_EQ(Shown(), kNormal);
    // Pixel (20, 10) is the middle of the 40x20 button, so the grab checks what was actually
    // painted as well as what was chosen.
    EXPECT_EQ(button.grab().toImage().pixelColor(20, 10), kNormal);
}

TEST_F(ButtonFixture, PaintsPictureOfCurrentStateOpaque) {
    // A half-transparent picture still paints its colour at full strength.
    button.SetPictures(Solid(40, 20, QColor(0, 0, 255, 40)), Solid(40, 20, kPressed));
    // The picture's alpha of 40 is painted as full strength, so the expected colour is the same
    // blue with no transparency.
    EXPECT_EQ(button.grab().toImage().pixelColor(20, 10), QColor(0, 0, 255));
    Press(&button, {5, 5});
    EXPECT_EQ(button.grab().toImage().pixelColor(20, 10), kPressed);
    Release(&button, {5, 5});
}

TEST_F(ButtonFixture, MissingPictureFallsBackToButtonFace) {
    // A null pressed picture makes the pressed state paint the palette's Button colour instead.
    button.SetPictures(Solid(40, 20, kNormal), QImage());
    Press(&button, {5, 5});
    EXPECT_EQ(button.grab().toImage().pixelColor(20, 10), button.palette().color(QPalette::Button));
    Release(&button, {5, 5});
}

TEST_F(ButtonFixture, LinkOpensOnPressWithSemicolonsAsAmpersands) {
    UrlRecorder recorder;
    button.SetLinkUrl("http://127.0.0.1:9/news?a=1;b=2");
    // Semicolons in the query are stored as ampersands.
    EXPECT_EQ(button.LinkUrl(), u"http://127.0.0.1:9/news?a=1&b=2");
    Press(&button, {5, 5});
    ASSERT_EQ(recorder.opened.size(), 1);  // before any release
    EXPECT_EQ(recorder.opened.front().toString(), "http://127.0.0.1:9/news?a=1&b=2");
    // A release far outside the button opens nothing more: the address goes out once, on press.
    Release(&button, {200, 200});
    EXPECT_EQ(recorder.opened.size(), 1);
}

TEST_F(ButtonFixture, PlaceholderLinkOpensNothing) {
    UrlRecorder recorder;
    // This exact text counts as no address, so neither press nor release opens anything.
    button.SetLinkUrl("_blank");
    Press(&button, {5, 5});
    Release(&button, {5, 5});
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(ButtonFixture, LabelColorSetterReturnsPrevious) {
    // Each SetLabelColor returns the colour it replaced, so the first call returns the palette's
    // ButtonText colour.
    const QColor first = button.SetLabelColor(Qt::red);
    EXPECT_EQ(button.SetLabelColor(Qt::blue), QColor(Qt::red));
    EXPECT_EQ(first, button.palette().color(QPalette::ButtonText));
    button.SetButtonType(7);
    button.SetRecordIndex(-4);
    EXPECT_EQ(button.ButtonType(), 7);
    EXPECT_EQ(button.RecordIndex(), -4);
}

#include "SkinButtonTest.moc"
