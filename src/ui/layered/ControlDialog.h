#pragma once
// The control half of the two-surface window: a transparent top-level that lies
// exactly over the picture and carries the controls (picture buttons, pages).
// Where no control or painted content is, it is fully transparent and lets the
// mouse through to the picture below.
#include <QDialog>
#include <QRegion>
#include <QRgb>

class CLayerDialog;

class CControlDialog : public QDialog {
    Q_OBJECT
public:
    // colorKey: the colour that counts as "see-through" on this surface.
    CControlDialog(QRgb colorKey, QWidget* parent);

    void SetLayerWindow(CLayerDialog* layer) { layerWindow = layer; }
    CLayerDialog* LayerWindow() const { return layerWindow; }
    QRgb ColorKey() const { return colorKey; }

    // Called by the layer window just before it closes this surface.
    virtual void ReleaseControls() {}

    // Closing the control surface closes the pair: the layer window first.
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    // The part of the surface that takes input: the pixels of every visible child
    // that are not of the key colour, plus whatever the subclass paints itself.
    QRegion InputRegion() const;
    void UpdateInputMask();

protected:
    virtual QRegion PaintedRegion() const { return QRegion(); }

    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScheduleInputMaskUpdate();

    QRgb colorKey;
    CLayerDialog* layerWindow = nullptr;
    mutable bool grabbing = false;  // a child is being rendered for the input mask
    bool maskUpdatePending = false;
};
