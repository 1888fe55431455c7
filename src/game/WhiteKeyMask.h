#pragma once
// Makes the exactly white pixels of a window's content see-through and
// click-through. The window's shape is cut to the content's non-white pixels and
// kept in step with what the content draws, by sampling it a few times a second:
// the shape is honoured by the X server for both drawing and input, with or
// without a compositor, so one method serves every desktop.
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

class QImage;
class QWidget;

namespace launcher {

// The region of image pixels that are not exactly white (0xFFFFFF, alpha ignored).
QRegion NonWhiteRegion(const QImage& image);

class WhiteKeyMask : public QObject {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 250;

    // window: the top-level to cut; content: its child whose pixels decide.
    WhiteKeyMask(QWidget* window, QWidget* content);

    // Samples the content now and applies its shape when it changed. A frame that is
    // solid black is taken for one the page engine has not painted yet and skipped.
    void Refresh();
    // The shape last applied, in window coordinates.
    const QRegion& Shape() const { return shape_; }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> content_;
    QRegion shape_;
    QTimer timer_;
};

}  // namespace launcher
