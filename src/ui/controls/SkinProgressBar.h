#pragma once
// A progress bar whose done part is tiled with a small picture and that can print
// the percentage in its middle. Without a tile picture it looks like a plain bar.
#include <QColor>
#include <QImage>
#include <QProgressBar>

class CSkinProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CSkinProgressBar(QWidget* parent = nullptr);

    // Takes the picture. 0 on success; 1 when the picture has no size, in which case
    // it is dropped and the bar keeps its default look.
    int SetTileBitmap(const QImage& tile, bool repaint);

    void SetRange(int lower, int upper);
    void SetStep(int step);
    void SetPos(int position);
    void StepIt();
    void SetPercentColor(const QColor& color) { percentColor = color; }
    void ShowPercent(bool show) { showPercent = show; }
    // The bar draws a black one-pixel frame around itself.
    void SetBordered(bool bordered);

    int Lower() const { return lower; }
    int Upper() const { return upper; }
    int Span() const { return span; }
    int Step() const { return step; }
    int Pos() const { return position; }
    int Percent() const;
    // Where the done part is painted inside the widget (empty when nothing is).
    QRect DoneRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PassOn();

    QColor percentColor{255, 255, 255};
    bool showPercent = false;
    bool bordered = false;
    int lower = 0;
    int upper = 100;
    int span = 100;
    int step = 10;
    int position = 0;
    QImage tile;
};
