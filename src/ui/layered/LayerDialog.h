#pragma once
// The picture half of the two-surface window: a frameless top-level that shows one
// picture with its per-pixel alpha. Only pixels with alpha above 0 are part of the
// window (drawn and clickable). It creates the control surface, keeps it exactly
// over itself and tears it down.
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QPoint>

#include "ui/layered/RenderRequestListener.h"

class CControlDialog;

class CLayerDialog : public QDialog, public IRenderRequestListener {
    Q_OBJECT
public:
    // Takes the picture; its size becomes the window's size.
    CLayerDialog(QImage background, QWidget* parent);
    ~CLayerDialog() override;

    void OnRenderRequest() override;

    void setVisible(bool visible) override;

    // The modal run. A window that may not show (ShowAllowed() false) still runs its
    // own loop until it is closed or done() is called: QDialog's run would never end
    // for a window that never showed, since hiding a hidden dialog is not noticed.
    int exec() override;
    void done(int result) override;

    CControlDialog* ControlDialog() const { return controlDialog; }
    const QImage& Background() const { return background; }
    bool IsCreated() const { return created; }

    void SetDragAnywhere(bool value) { dragAnywhere = value; }
    void SetCentreOnCreate(bool value) { centreOnCreate = value; }
    void SetDeferRender(bool value) { deferRender = value; }
    int RenderCount() const { return renderCount; }

    // Builds the window (placement, control surface) ahead of showing it; showing
    // does this on its own the first time.
    void Create();

protected:
    // A new control surface for this window, or none; owned by the layer window.
    virtual CControlDialog* MakeControlDialog() = 0;
    virtual void InitLayerControls() = 0;
    // Lets a subclass keep the window (and its control surface) from showing, for
    // example while the program sits in the notification area.
    virtual bool ShowAllowed() { return true; }

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FollowWithControlDialog();

    QImage background;
    bool dragAnywhere = true;
    bool centreOnCreate = true;
    bool deferRender = false;
    bool created = false;
    int renderCount = 0;
    CControlDialog* controlDialog = nullptr;
    QEventLoop* hiddenRun = nullptr;  // the loop of a modal run that started hidden
    // Manual drag where the platform has no system move (offscreen, some X setups).
    bool manualDrag = false;
    QPoint dragOffset;
};
