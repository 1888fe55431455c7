/*
 * Pure geometry for the skinned game window, taking frame-piece sizes, window rectangles and
 * display state as inputs. Everything returns values, so the window code applies rectangles, hit
 * codes, cursors and size commands it gets from here. HitTest's codes feed ResizeEdges,
 * SizeCommand and CursorFor. MinTrackSize's result feeds ClampToMinTrack.
 */
#include "game/GameGeometry.h"

#include <algorithm>

namespace launcher::game {

namespace {
int W(const FramePieceSizes& p, FramePiece piece) { return p[piece].width(); }
int H(const FramePieceSizes& p, FramePiece piece) { return p[piece].height(); }
}  // namespace

int CaptionButtonX(int windowWidth, int recordX, bool maximized, const FramePieceSizes& pieces) {
    // With width 800, recordX -30 and a 6-pixel right edge, this gives 764, or 770 when maximised.
    return maximized ? windowWidth + recordX : windowWidth + recordX - W(pieces, kRightEdge);
}

QRect MovieRect(DisplayState state, QSize window, const QRect& windowOnScreen,
                const FramePieceSizes& pieces) {
    const int top = H(pieces, kTopEdge);
    switch (state) {
        case DisplayState::kFullScreen:
            return windowOnScreen;
        case DisplayState::kMaximized:
            // Maximised keeps only the top edge, so the movie spans the full width under it.
            return QRect(0, top, window.width(), window.height() - top);
        case DisplayState::kNormal:
            break;
    }
    const int left = W(pieces, kLeftEdge);
    // For an 800x600 window with 6-pixel side and bottom edges and a 30-pixel top, the movie is
    // (6, 30, 788, 564).
    return QRect(left, top, window.width() - left - W(pieces, kRightEdge),
                 window.height() - top - H(pieces, kBottomEdge));
}

std::vector<PiecePlacement> FramePaintTable(DisplayState state, QSize client,
                                            const FramePieceSizes& p) {
    const int r = client.width();
    const int b = client.height();
    switch (state) {
        case DisplayState::kFullScreen:
            return {};
        case DisplayState::kMaximized:
            return {{kTopEdge, QRect(0, 0, r, H(p, kTopEdge))}};
        case DisplayState::kNormal:
            break;
    }
    // Corners keep their own sizes. Each edge spans the gap between its two neighbouring corners,
    // so the pieces meet without overlap when corner and edge heights or widths agree.
    return {
        {kTopLeft, QRect(0, 0, W(p, kTopLeft), H(p, kTopLeft))},
        {kTopRight, QRect(r - W(p, kTopRight), 0, W(p, kTopRight), H(p, kTopRight))},
        {kTopEdge, QRect(W(p, kTopLeft), 0, r - W(p, kTopLeft) - W(p, kTopRight), H(p, kTopEdge))},
        {kLeftEdge,
         QRect(0, H(p, kTopLeft), W(p, kLeftEdge), b - H(p, kTopLeft) - H(p, kBottomLeft))},
        {kRightEdge, QRect(r - W(p, kRightEdge), H(p, kTopRight), W(p, kRightEdge),
                           b - H(p, kTopRight) - H(p, kBottomRight))},
        {kBottomLeft, QRect(0, b - H(p, kBottomLeft), W(p, kBottomLeft), H(p, kBottomLeft))},
        {kBottomRight, QRect(r - W(p, kBottomRight), b - H(p, kBottomRight), W(p, kBottomRight),
                             H(p, kBottomRight))},
        {kBottomEdge, QRect(W(p, kBottomLeft), b - H(p, kBottomEdge),
                            r - W(p, kBottomLeft) - W(p, kBottomRight), H(p, kBottomEdge))},
    };
}

HitCode HitTest(QPoint s, const QRect& window, DisplayState state, const FramePieceSizes& p) {
    if (state != DisplayState::kNormal) return kHitClient;
    const int l = window.left();
    const int t = window.top();
    // r and b lie one past the window. The comparisons below are inclusive, so a point exactly at
    // l + width still counts as border.
    const int r = window.left() + window.width();
    const int b = window.top() + window.height();
    const int x = s.x();
    const int y = s.y();
    // Corners are tested before the plain edges so they win where both match. The top corners
    // resize even though no top edge exists, and HitTest never yields kHitTop.
    if (x <= l + W(p, kTopLeft) && y <= t + H(p, kTopLeft)) return kHitTopLeft;
    if (x >= r - W(p, kTopRight) && y <= t + H(p, kTopRight)) return kHitTopRight;
    if (x <= l + W(p, kBottomLeft) && y >= b - H(p, kBottomLeft)) return kHitBottomLeft;
    if (x >= r - W(p, kBottomRight) && y >= b - H(p, kBottomRight)) return kHitBottomRight;
    if (x <= l + W(p, kLeftEdge)) return kHitLeft;
    if (x >= r - W(p, kRightEdge)) return kHitRight;
    if (y >= b - H(p, kBottomEdge)) return kHitBottom;
    return kHitClient;
}

Qt::Edges ResizeEdges(HitCode hit) {
    switch (hit) {
        case kHitLeft:
            return Qt::LeftEdge;
        case kHitRight:
            return Qt::RightEdge;
        case kHitTop:
            return Qt::TopEdge;
        case kHitTopLeft:
            return Qt::TopEdge | Qt::LeftEdge;
        case kHitTopRight:
            return Qt::TopEdge | Qt::RightEdge;
        case kHitBottom:
            return Qt::BottomEdge;
        case kHitBottomLeft:
            return Qt::BottomEdge | Qt::LeftEdge;
        case kHitBottomRight:
            return Qt::BottomEdge | Qt::RightEdge;
        case kHitClient:
            break;
    }
    return {};
}

int SizeCommand(HitCode hit) {
    switch (hit) {
        case kHitLeft:
            return 0xF001;
        case kHitRight:
            return 0xF002;
        case kHitTop:
            return 0xF003;
        case kHitTopLeft:
            return 0xF004;
        case kHitTopRight:
            return 0xF005;
        case kHitBottom:
            return 0xF006;
        case kHitBottomLeft:
            return 0xF007;
        case kHitBottomRight:
            return 0xF008;
        case kHitClient:
            break;
    }
    return 0;
}

Qt::CursorShape CursorFor(HitCode hit) {
    switch (hit) {
        case kHitLeft:
        case kHitRight:
            return Qt::SizeHorCursor;
        case kHitTop:
        case kHitBottom:
            return Qt::SizeVerCursor;
        case kHitTopLeft:
        case kHitBottomRight:
            return Qt::SizeFDiagCursor;
        case kHitTopRight:
        case kHitBottomLeft:
            return Qt::SizeBDiagCursor;
        case kHitClient:
            break;
    }
    return Qt::ArrowCursor;
}

QSize MinTrackSize(int minGameWidth, int minGameHeight, QSize workArea) {
    return QSize(minGameWidth <= workArea.width() ? minGameWidth : workArea.width(),
                 minGameHeight <= workArea.height() ? minGameHeight : workArea.height());
}

QRect ClampToMinTrack(const QRect& proposed, QSize minTrack) {
    QRect result = proposed;
    // setWidth and setHeight keep the top-left fixed, so any growth happens to the right and
    // bottom.
    if (result.width() < minTrack.width()) result.setWidth(minTrack.width());
    if (result.height() < minTrack.height()) result.setHeight(minTrack.height());
    return result;
}

bool CaptionDragMoves(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, DisplayState state,
                      QPoint client, int captionHeight) {
    // Equality with LeftButton rules out any second button being held as well.
    return buttons == Qt::LeftButton && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) &&
           state == DisplayState::kNormal && client.y() < captionHeight;
}

QRect FirstRestoreRect(QSize workArea, int minGameWidth, int minGameHeight) {
    // Integer division truncates toward zero, as the rule asks, before the clamp.
    const int x = std::max(0, (workArea.width() - minGameWidth) / 2);
    // A 1366x728 work area with a 1000x700 minimum gives (183, 14). A minimum wider than the work
    // area gives x = 0.
    const int y = std::max(0, (workArea.height() - minGameHeight) / 2);
    return QRect(x, y, minGameWidth, minGameHeight);
}

QRect FullScreenRect(const QRect& window, const QRect& client, QSize screen) {
    const int left = window.left() - client.left();
    const int top = window.top() - client.top();
    // With both rectangles in the same coordinates, the frame margins are added around the screen.
    // A window (100, 50, 808, 636) whose client is (104, 80, 800, 600) on a 1920x1080 screen
    // becomes (-4, -30, 1928, 1116).
    const int right =
        (window.left() + window.width()) - (client.left() + client.width()) + screen.width();
    const int bottom =
        (window.top() + window.height()) - (client.top() + client.height()) + screen.height();
    return QRect(left, top, right - left, bottom - top);
}

bool InCaptionBand(int screenY, int normalTop, int captionHeight) {
    // Both bounds are strict, so the band's first and last rows do not toggle.
    return screenY > normalTop && screenY < normalTop + captionHeight;
}

bool ForwardFunctionKey(bool enabled, std::uint32_t now, std::uint32_t lastTick) {
    // With lastTick 0xFFFFFF00 and now 0x100, the wrapped difference is 512, more than 200, so the
    // key is forwarded.
    return enabled && static_cast<std::uint32_t>(now - lastTick) > kFunctionKeyIntervalMs;
}

}  // namespace launcher::game
