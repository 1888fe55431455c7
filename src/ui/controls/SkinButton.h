#pragma once
// A push button drawn entirely from pictures (normal, pressed, optional hover and
// disabled), with an optional centred label and an optional web address that opens
// as soon as the button is pressed.
#include <cstdint>
#include <string>

#include <QAbstractButton>
#include <QColor>
#include <QImage>

class CSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // Takes the pictures; the disabled picture becomes the normal one. A null image
    // means "no picture": that state falls back to the plain button face.
    void SetPictures(const QImage& normal, const QImage& pressed, const QImage& hover = QImage());
    void SetDisabledPicture(const QImage& disabled);

    // Stores the address with every ";" turned into "&": skin files cannot hold a
    // literal "&" in a value, so operators write query strings with ";".
    void SetLinkUrl(const char* narrow);
    const std::u16string& LinkUrl() const { return linkUrl; }

    // Returns the previous colour.
    QColor SetLabelColor(const QColor& color);
    QColor LabelColor() const { return labelColor; }

    void SetButtonType(std::uint8_t type) { buttonType = type; }
    std::uint8_t ButtonType() const { return buttonType; }
    void SetRecordIndex(std::int32_t index) { recordIndex = index; }
    std::int32_t RecordIndex() const { return recordIndex; }

    // The owner's command number for this button (sent with clicked()).
    void SetControlId(int id) { controlId = id; }
    int ControlId() const { return controlId; }

    bool IsHovering() const { return hovering; }
    bool IsButtonDown() const { return buttonDown; }

    // The picture the button would draw in its current state (null: plain face).
    const QImage& CurrentPicture() const;

    QSize sizeHint() const override;

signals:
    // The button was clicked; carries the owner's command number.
    void Command(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OpenLink();

    std::u16string linkUrl;
    bool hovering = false;
    bool buttonDown = false;
    QImage normalPicture;
    QImage pressedPicture;
    QImage disabledPicture;
    QImage hoverPicture;
    QColor labelColor;
    std::uint8_t buttonType = 0;
    std::int32_t recordIndex = 0;
    int controlId = 0;
};
