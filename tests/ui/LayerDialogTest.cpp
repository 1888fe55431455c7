/*
 * Exercises the layered window pair through test subclasses. TestLayer builds a TestControls
 * surface keyed on pure green that holds one push button, and it counts how often its control
 * set-up runs. The picture's transparent band is used to check that the window's size, input mask,
 * dragging and painting follow the picture's alpha, and that the surface tracks the layer's
 * geometry. A counter shared through a pointer shows that the surface's controls are released only
 * when the layer is destroyed.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "GuiTestUtil.h"
#include "ui/layered/ControlDialog.h"
#include "ui/layered/LayerDialog.h"
#include "ui/layered/LayerGeometry.h"

using namespace guitest;

namespace {

class TestControls : public CControlDialog {
public:
    explicit TestControls(QWidget* parent) : CControlDialog(qRgb(0, 255, 0), parent) {
        button = new QPushButton("x", this);
        button->setGeometry(20, 30, 40, 20);
    }
    // Counts through the pointer it was given, so the count can live outside the surface.
    void ReleaseControls() override { ++*released; }
    QPushButton* button;
    int* released = nullptr;
};

class TestLayer : public CLayerDialog {
public:
    explicit TestLayer(QImage picture, bool controls = true)
        : CLayerDialog(std::move(picture), nullptr), withControls(controls) {}
    int released = 0;
    // Points at the layer's own counter by default. A test can point it elsewhere so the count can
    // still be read after the layer is gone.
    int* releaseCounter = &released;
    int initialised = 0;

protected:
    CControlDialog* MakeControlDialog() override {
        // Returning null leaves the layer running with no control surface.
        if (!withControls) return nullptr;
        auto* controls = new TestControls(this);
        controls->released = releaseCounter;
        controls->SetLayerWindow(this);
        return controls;
    }
    void InitLayerControls() override { ++initialised; }

private:
    bool withControls;
};

// 200 x 100, opaque except a transparent 20-pixel band at the left.
QImage Picture() {
    QImage picture = Solid(200, 100, QColor(30, 60, 90, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 20; ++x) picture.setPixelColor(x, y, QColor(0, 0, 0, 0));
    return picture;
}

}  // namespace

TEST(LayerDialog, SizeIsPictureSizeAndControlSurfaceCoversIt) {
    TestLayer layer(Picture());
    // Whatever size was asked for, showing the layer sizes it to its picture, 200 x 100.
    layer.resize(640, 480);  // whatever the window asked for before
    layer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layer));
    EXPECT_EQ(layer.size(), QSize(200, 100));
    ASSERT_NE(layer.ControlDialog(), nullptr);
    EXPECT_TRUE(layer.ControlDialog()->isVisible());
    EXPECT_EQ(layer.ControlDialog()->geometry(), layer.geometry());
    EXPECT_EQ(layer.initialised, 1);
    EXPECT_GE(layer.RenderCount(), 1);
}

TEST(LayerDialog, CentredInWorkArea) {
    TestLayer layer(Picture());
    layer.show();
    const QRect work = layer.screen()->availableGeometry();
    EXPECT_EQ(layer.pos(), launcher::CentreInWorkArea(work, QSize(200, 100)));
}

TEST(LayerDialog, TransparentPixelsTakeNoInputAndControlSurfaceOnlyItsChildren) {
    TestLayer layer(Picture());
    layer.show();
    EXPECT_FALSE(layer.mask().contains(QPoint(5, 50)));
    EXPECT_TRUE(layer.mask().contains(QPoint(100, 50)));
    CControlDialog* controls = layer.ControlDialog();
    // Point (25, 35) lies on the 40 x 20 button at (20, 30); hiding the button takes that point
    // out of the mask.
    EXPECT_TRUE(controls->mask().contains(QPoint(25, 35)));    // on the button
    EXPECT_FALSE(controls->mask().contains(QPoint(150, 80)));  // key colour: see-through
    static_cast<TestControls*>(controls)->button->hide();
    EXPECT_FALSE(controls->mask().contains(QPoint(25, 35)));
}

TEST(LayerDialog, DraggingMovesControlSurfaceAlong) {
    TestLayer layer(Picture());
    layer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layer));
    const QPoint start = layer.pos();
    Press(&layer, {100, 50});
    DragTo(&layer, {137, 41});
    Release(&layer, {137, 41});
    // The layer moves by the drag's offset, (137 - 100, 41 - 50) = (37, -9), and the surface
    // follows it.
    EXPECT_EQ(layer.pos(), start + QPoint(37, -9));
    EXPECT_EQ(layer.ControlDialog()->pos(), layer.pos());

    const QPoint before = layer.pos();
    Press(&layer, {5, 50});  // a transparent pixel does not drag
    DragTo(&layer, {60, 60});
    Release(&layer, {60, 60});
    EXPECT_EQ(layer.pos(), before);
}

TEST(LayerDialog, PaintsThePictureWithItsAlpha) {
    TestLayer layer(Picture());
    layer.show();
    const QImage shot = layer.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.pixelColor(100, 50), QColor(30, 60, 90, 255));
    EXPECT_EQ(qAlpha(shot.pixel(5, 50)), 0);
}

TEST(LayerDialog, ClosingControlSurfaceClosesBothAndReleasesOnDestruction) {
    int released = 0;
    {
        TestLayer layer(Picture());
        // Redirected before show() so the surface made for this layer counts into released, which
        // can still be read after the layer's scope ends.
        layer.releaseCounter = &released;
        layer.show();
        // Accepting the surface hides both windows, yet the layer's result is Rejected, and
        // nothing is released while the layer exists.
        layer.ControlDialog()->accept();
        EXPECT_FALSE(layer.isVisible());
        EXPECT_FALSE(layer.ControlDialog()->isVisible());
        EXPECT_EQ(layer.result(), QDialog::Rejected);
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1);
}

TEST(LayerDialog, RunsAloneWithoutControlSurfaceAndDefersRender) {
    TestLayer layer(Picture(), false);
    // With rendering deferred, showing the layer renders nothing. Once deferral is off, one
    // explicit request renders once.
    layer.SetDeferRender(true);
    layer.show();
    EXPECT_EQ(layer.ControlDialog(), nullptr);
    EXPECT_EQ(layer.RenderCount(), 0);
    layer.SetDeferRender(false);
    layer.OnRenderRequest();
    EXPECT_EQ(layer.RenderCount(), 1);
}
