// The game window's geometry rules with the frame pieces of a typical skin: top
// corners 6 x 27, top edge 27 high, side edges 3 wide, bottom edge 3 high, bottom
// corners 4 x 5.
#include <gtest/gtest.h>

#include "game/GameGeometry.h"

namespace {

using namespace launcher::game;

FramePieceSizes SamplePieces() {
    FramePieceSizes p;
    p[kTopLeft] = QSize(6, 27);
    p[kTopEdge] = QSize(10, 27);
    p[kTopRight] = QSize(6, 27);
    p[kLeftEdge] = QSize(3, 10);
    p[kRightEdge] = QSize(3, 10);
    p[kBottomLeft] = QSize(4, 5);
    p[kBottomEdge] = QSize(10, 3);
    p[kBottomRight] = QSize(4, 5);
    return p;
}

TEST(GameGeometry, MovieRectangleFollowsTheDisplayState) {
    const QSize window(1000, 700);
    const QRect onScreen(0, 0, 1280, 800);
    EXPECT_EQ(MovieRect(DisplayState::kNormal, window, onScreen, SamplePieces()),
              QRect(3, 27, 1000 - 6, 700 - 30));
    EXPECT_EQ(MovieRect(DisplayState::kMaximized, window, onScreen, SamplePieces()),
              QRect(0, 27, 1000, 700 - 27));
    EXPECT_EQ(MovieRect(DisplayState::kFullScreen, window, onScreen, SamplePieces()), onScreen);
}

TEST(GameGeometry, CaptionButtonCountsFromTheRightEdge) {
    // A 28-pixel cell at x = -28 is flush with the edge when maximised and sits inside
    // the 3-pixel right border otherwise.
    EXPECT_EQ(CaptionButtonX(1000, -28, true, SamplePieces()), 972);
    EXPECT_EQ(CaptionButtonX(1000, -28, false, SamplePieces()), 969);
}

TEST(GameGeometry, PaintTableDrawsPiecesByState) {
    EXPECT_TRUE(
        FramePaintTable(DisplayState::kFullScreen, QSize(800, 600), SamplePieces()).empty());
    const auto maximized =
        FramePaintTable(DisplayState::kMaximized, QSize(800, 600), SamplePieces());
    ASSERT_EQ(maximized.size(), 1u);
    EXPECT_EQ(maximized[0].piece, kTopEdge);
    EXPECT_EQ(maximized[0].target, QRect(0, 0, 800, 27));

    const auto normal = FramePaintTable(DisplayState::kNormal, QSize(800, 600), SamplePieces());
    struct Row {
        int piece;
        QRect target;
    };
    const Row expected[] = {
        {kTopLeft, QRect(0, 0, 6, 27)},        {kTopRight, QRect(794, 0, 6, 27)},
        {kTopEdge, QRect(6, 0, 788, 27)},      {kLeftEdge, QRect(0, 27, 3, 568)},
        {kRightEdge, QRect(797, 27, 3, 568)},  {kBottomLeft, QRect(0, 595, 4, 5)},
        {kBottomRight, QRect(796, 595, 4, 5)}, {kBottomEdge, QRect(4, 597, 792, 3)},
    };
    ASSERT_EQ(normal.size(), std::size(expected));
    for (std::size_t i = 0; i < normal.size(); ++i) {
        EXPECT_EQ(normal[i].piece, expected[i].piece) << i;
        EXPECT_EQ(normal[i].target, expected[i].target) << i;
    }
}

TEST(GameGeometry, HitTestTable) {
    const QRect window(100, 50, 800, 600);  // right 900, bottom 650 (exclusive)
    struct Case {
        QPoint point;
        HitCode hit;
        Qt::Edges edges;
        int command;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{106, 77}, kHitTopLeft, Qt::TopEdge | Qt::LeftEdge, 0xF004, Qt::SizeFDiagCursor},
        {{894, 60}, kHitTopRight, Qt::TopEdge | Qt::RightEdge, 0xF005, Qt::SizeBDiagCursor},
        {{104, 645}, kHitBottomLeft, Qt::BottomEdge | Qt::LeftEdge, 0xF007, Qt::SizeBDiagCursor},
        {{896, 645}, kHitBottomRight, Qt::BottomEdge | Qt::RightEdge, 0xF008, Qt::SizeFDiagCursor},
        {{103, 300}, kHitLeft, Qt::LeftEdge, 0xF001, Qt::SizeHorCursor},
        {{897, 300}, kHitRight, Qt::RightEdge, 0xF002, Qt::SizeHorCursor},
        {{500, 647}, kHitBottom, Qt::BottomEdge, 0xF006, Qt::SizeVerCursor},
        // No top border: the top edge belongs to the caption band.
        {{500, 50}, kHitClient, {}, 0, Qt::ArrowCursor},
        {{104, 300}, kHitClient, {}, 0, Qt::ArrowCursor},
        {{500, 646}, kHitClient, {}, 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        const HitCode hit = HitTest(c.point, window, DisplayState::kNormal, SamplePieces());
        EXPECT_EQ(hit, c.hit) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ResizeEdges(hit), c.edges) << hit;
        EXPECT_EQ(SizeCommand(hit), c.command) << hit;
        EXPECT_EQ(CursorFor(hit), c.cursor) << hit;
    }
    // Maximised and full screen windows have no borders.
    EXPECT_EQ(HitTest({103, 300}, window, DisplayState::kMaximized, SamplePieces()), kHitClient);
    EXPECT_EQ(HitTest({106, 77}, window, DisplayState::kFullScreen, SamplePieces()), kHitClient);
}

TEST(GameGeometry, MinimumTrackSizeNeverExceedsTheWorkArea) {
    EXPECT_EQ(MinTrackSize(800, 600, QSize(1280, 770)), QSize(800, 600));
    // A minimum wider than the work area: the borders still narrow the window to the
    // work area's width and no further.
    EXPECT_EQ(MinTrackSize(1600, 600, QSize(1280, 770)), QSize(1280, 600));
    EXPECT_EQ(ClampToMinTrack(QRect(10, 20, 900, 400), QSize(1280, 600)), QRect(10, 20, 1280, 600));
    EXPECT_EQ(ClampToMinTrack(QRect(10, 20, 1300, 700), QSize(1280, 600)),
              QRect(10, 20, 1300, 700));
}

TEST(GameGeometry, CaptionDragTable) {
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        DisplayState state;
        QPoint point;
        bool moves;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, DisplayState::kNormal, {300, 10}, true},
        {Qt::LeftButton, Qt::NoModifier, DisplayState::kNormal, {300, 26}, true},
        {Qt::LeftButton, Qt::NoModifier, DisplayState::kNormal, {300, 27}, false},
        {Qt::LeftButton, Qt::ControlModifier, DisplayState::kNormal, {300, 10}, false},
        {Qt::LeftButton, Qt::ShiftModifier, DisplayState::kNormal, {300, 10}, false},
        {Qt::LeftButton | Qt::RightButton, Qt::NoModifier, DisplayState::kNormal, {300, 10}, false},
        {Qt::NoButton, Qt::NoModifier, DisplayState::kNormal, {300, 10}, false},
        {Qt::LeftButton, Qt::NoModifier, DisplayState::kMaximized, {300, 10}, false},
        {Qt::LeftButton, Qt::NoModifier, DisplayState::kFullScreen, {300, 10}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionDragMoves(c.buttons, c.modifiers, c.state, c.point, 27), c.moves)
            << int(c.buttons) << " " << int(c.modifiers) << " " << int(c.state) << " "
            << c.point.y();
}

TEST(GameGeometry, FirstRestoreCentresTheMinimumSize) {
    EXPECT_EQ(FirstRestoreRect(QSize(1280, 770), 800, 600), QRect(240, 85, 800, 600));
    // Odd differences truncate; a minimum larger than the work area starts at 0.
    EXPECT_EQ(FirstRestoreRect(QSize(1281, 771), 800, 600), QRect(240, 85, 800, 600));
    EXPECT_EQ(FirstRestoreRect(QSize(1280, 500), 1600, 600), QRect(0, 0, 1600, 600));
}

TEST(GameGeometry, FullScreenRectLetsTheClientCoverTheScreen) {
    // A borderless window: the client area is the window.
    EXPECT_EQ(FullScreenRect(QRect(240, 85, 800, 600), QRect(240, 85, 800, 600), QSize(1280, 800)),
              QRect(0, 0, 1280, 800));
    // With a 4-pixel frame and a 20-pixel caption the frame lies outside the screen.
    EXPECT_EQ(
        FullScreenRect(QRect(100, 100, 808, 624), QRect(104, 120, 800, 600), QSize(1280, 800)),
        QRect(-4, -20, 1288, 824));
}

TEST(GameGeometry, CaptionBandIsStrictlyInside) {
    EXPECT_FALSE(InCaptionBand(100, 100, 27));
    EXPECT_TRUE(InCaptionBand(101, 100, 27));
    EXPECT_TRUE(InCaptionBand(126, 100, 27));
    EXPECT_FALSE(InCaptionBand(127, 100, 27));
}

TEST(GameGeometry, FunctionKeyRule) {
    EXPECT_FALSE(ForwardFunctionKey(false, 5000, 0));
    EXPECT_TRUE(ForwardFunctionKey(true, 5000, 0));
    EXPECT_FALSE(ForwardFunctionKey(true, 5200, 5000));
    EXPECT_TRUE(ForwardFunctionKey(true, 5201, 5000));
    // Across the wrap of the 32-bit counter the difference stays small.
    EXPECT_FALSE(ForwardFunctionKey(true, 100, 0xFFFFFFF0u));
    EXPECT_TRUE(ForwardFunctionKey(true, 300, 0xFFFFFFF0u));
}

}  // namespace
