/*
 * A QProgressBar whose own lower, upper, step and position fields drive the tiled painting. After
 * each change PassOn copies them into the base class, so the base's range and value stay in step.
 * Percent and DoneRect come from those fields through the ProgressMath helpers, and paintEvent
 * uses them only while a tile picture is set.
 */
#include "ui/controls/SkinProgressBar.h"

#include <algorithm>

#include <QPainter>

#include "ui/controls/ProgressMath.h"

using namespace launcher;

CSkinProgressBar::CSkinProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    // Passes the default range 0..100 and position 0 on to the base class.
    PassOn();
}

int CSkinProgressBar::SetTileBitmap(const QImage& picture, bool repaint) {
    // The old tile is dropped first, so a picture without size also removes a tile set earlier.
    tile = QImage();
    int result = 1;
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        tile = picture.convertToFormat(QImage::Format_RGB32);
        result = 0;
    }
    if (repaint) update();
    return result;
}

void CSkinProgressBar::SetRange(int newLower, int newUpper) {
    lower = newLower;
    upper = newUpper;
    span = ProgressRangeSpan(lower, upper);
    // The stored position is not clamped again to the new range; only the copy given to the base
    // class is.
    PassOn();
}

void CSkinProgressBar::SetStep(int newStep) { step = newStep; }

void CSkinProgressBar::SetPos(int newPosition) {
    position = ClampProgressPosition(newPosition, lower, upper);
    PassOn();
}

void CSkinProgressBar::StepIt() {
    // The stepped value is stored unclamped; PassOn gives the base class a clamped copy.
    position = StepProgressPosition(position, step, lower, upper);
    PassOn();
}

void CSkinProgressBar::SetBordered(bool value) {
    bordered = value;
    update();
}

int CSkinProgressBar::Percent() const { return ProgressPercent(lower, position, span); }

QRect CSkinProgressBar::DoneRect() const {
    return ProgressDoneRect(ProgressInnerRect(rect(), bordered), Percent(),
                            orientation() == Qt::Vertical);
}

void CSkinProgressBar::PassOn() {
    // The ends are put in order for the base class, so a reversed range such as 100..0 becomes
    // 0..100 there.
    QProgressBar::setRange(std::min(lower, upper), std::max(lower, upper));
    // QProgressBar leaves its value unchanged when asked for one outside its range, so the clamped
    // copy keeps it following the position.
    QProgressBar::setValue(ClampProgressPosition(position, lower, upper));
    update();
}

void CSkinProgressBar::paintEvent(QPaintEvent* event) {
    if (tile.isNull()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (bordered) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // The frame rectangle is one pixel smaller so the pen's right and bottom lines stay inside
        // the widget; the bordered inner rectangle starts one pixel inside this frame.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect done = DoneRect();
    if (!done.isEmpty()) {
        // Tiles start at the done part's top-left corner; partial tiles are cut.
        painter.drawTiledPixmap(done, QPixmap::fromImage(tile));
    }
    if (showPercent) {
        // The percentage is drawn over the whole widget, centred, including at 0 percent.
        painter.setPen(percentColor);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::asprintf("%d%%", Percent()));
    }
}
