/*
 * A button drawn from pictures. It picks one of its stored pictures from the enabled, down and
 * hover state, paints it with an optional label, and turns clicks into a Command signal that
 * carries its control id. The mouse, enter, leave and focus handlers keep the hovering and
 * buttonDown flags, so the hover look stays off while the left button is held.
 */
#include "ui/controls/SkinButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// Pictures are copied opaque: their alpha channel takes no part in the button.
QImage Opaque(const QImage& image) {
    // Null images stay null, so CurrentPicture and paintEvent can still treat them as "no
    // picture".
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QAbstractButton(parent) {
    labelColor = palette().color(QPalette::ButtonText);
    // Mouse tracking delivers moves while no button is held, which mouseMoveEvent needs to switch
    // hover on.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setFont(QApplication::font("QMenu"));
    // The lambda reads controlId when the click happens, so a later SetControlId still takes
    // effect.
    connect(this, &QAbstractButton::clicked, this, [this] { emit Command(controlId); });
}

void CSkinButton::SetPictures(const QImage& normal, const QImage& pressed, const QImage& hover) {
    normalPicture = Opaque(normal);
    pressedPicture = Opaque(pressed);
    hoverPicture = Opaque(hover);
    // This overwrites any earlier disabled picture, so SetDisabledPicture must be called after
    // SetPictures.
    disabledPicture = normalPicture;
    // sizeHint comes from the normal picture, so layouts are told that the size may have changed.
    updateGeometry();
    update();
}

void CSkinButton::SetDisabledPicture(const QImage& disabled) {
    disabledPicture = Opaque(disabled);
    update();
}

void CSkinButton::SetLinkUrl(const char* narrow) {
    QString text = QString::fromUtf8(narrow ? narrow : "");
    text.replace(u';', u'&');
    linkUrl = text.toStdU16String();
}

QColor CSkinButton::SetLabelColor(const QColor& color) {
    QColor previous = labelColor;
    labelColor = color;
    update();
    return previous;
}

const QImage& CSkinButton::CurrentPicture() const {
    if (!isEnabled()) return disabledPicture;
    if (isDown()) return pressedPicture;
    // A missing hover picture falls through to the normal one; the order is disabled, then
    // pressed, then hover.
    if (hovering && !hoverPicture.isNull()) return hoverPicture;
    return normalPicture;
}

QSize CSkinButton::sizeHint() const {
    return normalPicture.isNull() ? QSize(75, 23) : normalPicture.size();
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& picture = CurrentPicture();
    if (picture.isNull()) {
        // A state without a picture is filled with the palette's button colour over the whole
        // widget.
        painter.fillRect(rect(), palette().color(QPalette::Button));
    } else {
        painter.drawImage(QPoint(0, 0), picture);
    }
    if (text().isEmpty()) return;

    // The label area is inset two pixels on the left and right, with the full height.
    const QRect labelRect = rect().adjusted(2, 0, -2, 0);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (!isEnabled()) {
        // Engraved look: highlight colour, then grey text one pixel up and left.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(labelRect, flags, text());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(labelRect.translated(-1, -1), flags, text());
        return;
    }
    painter.setPen(labelColor);
    // While the button is pressed, the label moves one pixel right and one pixel down.
    painter.drawText(isDown() ? labelRect.translated(1, 1) : labelRect, flags, text());
}

void CSkinButton::mousePressEvent(QMouseEvent* event) {
    // Only the left button changes hover or buttonDown; other buttons go straight to the base
    // class.
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Clearing hover here keeps the hover picture from coming back after the release until the
    // mouse moves inside or enters again.
    hovering = false;
    QAbstractButton::mousePressEvent(event);
    buttonDown = true;
    // The link opens on the press itself, even when the release happens elsewhere.
    if (!linkUrl.empty()) OpenLink();
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) buttonDown = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    if (buttonDown) {
        // Dragging off shows the normal picture, dragging back the pressed one.
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    // Hover is switched on once per stay inside the button, so moves that follow cause no extra
    // repaints.
    if (!hovering && rect().contains(event->position().toPoint())) {
        hovering = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CSkinButton::enterEvent(QEnterEvent* event) {
    // Entering while the left button is still held shows no hover look.
    if (!buttonDown && !hovering) {
        hovering = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
    hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
    // Losing focus clears buttonDown, so a release that goes elsewhere with the focus cannot leave
    // hover blocked.
    buttonDown = false;
    QAbstractButton::focusOutEvent(event);
}

void CSkinButton::OpenLink() {
    const QUrl url(QString::fromStdU16String(linkUrl));
    // Buttons without an address of their own carry the placeholder "_blank";
    // only absolute addresses are handed to the desktop.
    if (!url.isValid() || url.isRelative()) return;
    QDesktopServices::openUrl(url);
}
