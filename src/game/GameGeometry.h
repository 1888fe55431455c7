#pragma once
// The game window's geometry as plain functions: where the frame pieces are drawn,
// where the caption buttons and the movie sit, what a point of the window means for
// resizing, and the rectangles of the display state changes. The window only applies
// their answers, so every rule here is tested without a window.
#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace launcher::game {

// The eight frame pieces, indexed as the edgeImage settings number them minus one.
enum FramePiece : int {
    kTopLeft = 0,
    kTopEdge = 1,
    kTopRight = 2,
    kLeftEdge = 3,
    kRightEdge = 4,
    kBottomLeft = 5,
    kBottomEdge = 6,
    kBottomRight = 7,
};
inline constexpr int kFramePieceCount = 8;

using FramePieceSizes = std::array<QSize, kFramePieceCount>;

enum class DisplayState { kNormal, kMaximized, kFullScreen };

// Answers of the border hit test; the numbers are those of the platform the skins
// were drawn for, so logs and tests read the same.
enum HitCode : int {
    kHitClient = 1,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

// x of a caption button in window coordinates: the record's x counts from the right
// edge, inside the right border when the border is drawn.
int CaptionButtonX(int windowWidth, int recordX, bool maximized, const FramePieceSizes& pieces);

// The movie's rectangle in window coordinates. In full screen it is the window's
// own screen rectangle taken as window coordinates.
QRect MovieRect(DisplayState state, QSize window, const QRect& windowOnScreen,
                const FramePieceSizes& pieces);

struct PiecePlacement {
    int piece;
    QRect target;  // each piece is stretched from its whole picture
};
// What the frame paints, in order: nothing in full screen, the top edge over the
// whole width when maximised, all eight pieces around the client area otherwise.
std::vector<PiecePlacement> FramePaintTable(DisplayState state, QSize client,
                                            const FramePieceSizes& pieces);

// The border hit test for a screen point over the window rectangle (right and bottom
// exclusive). There is no top border: the top belongs to the caption band.
HitCode HitTest(QPoint screen, const QRect& window, DisplayState state,
                const FramePieceSizes& pieces);

// The edges a border drag resizes (none for client and caption).
Qt::Edges ResizeEdges(HitCode hit);
// The platform's size command for the hit (0xF001 left ... 0xF008 bottom-right); 0
// when the press does not size.
int SizeCommand(HitCode hit);
Qt::CursorShape CursorFor(HitCode hit);

// The smallest size the borders may drag the window to: the configured minimum, but
// never more than the work area (the first operand wins a tie).
QSize MinTrackSize(int minGameWidth, int minGameHeight, QSize workArea);
// A proposed rectangle during a border drag, widened or heightened to the minimum
// from its left and top whichever border is dragged.
QRect ClampToMinTrack(const QRect& proposed, QSize minTrack);

// The caption band moves the window only for a move with the left button alone (no
// other button, Ctrl or Shift), in the normal state, above the band's lower edge.
bool CaptionDragMoves(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, DisplayState state,
                      QPoint client, int captionHeight);

// The normal rectangle of the first Restore: the minimum game size centred in the
// work area's size (not offset by its origin), never negative.
QRect FirstRestoreRect(QSize workArea, int minGameWidth, int minGameHeight);

// The window rectangle whose client area covers (0, 0) to the screen size.
QRect FullScreenRect(const QRect& window, const QRect& client, QSize screen);

// A left double-click toggles maximised and normal when its screen y lies strictly
// inside the caption band of the window's normal rectangle.
bool InCaptionBand(int screenY, int normalTop, int captionHeight);

// Function keys reach the movie when forwarding is on and more than 200 ms have
// passed since the last forwarded key (unsigned difference: the tick count wraps).
inline constexpr std::uint32_t kFunctionKeyIntervalMs = 200;
bool ForwardFunctionKey(bool enabled, std::uint32_t now, std::uint32_t lastTick);

}  // namespace launcher::game
