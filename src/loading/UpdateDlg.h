#pragma once
// The small skinned window between the launcher and the game: the background from
// config/update.png (white is see-through), a tip line, a progress bar and a close
// button from the skin; GameLoader does the work, driven by a 300 ms timer.
#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QTimer>

#include "loading/GameLoader.h"
#include "loading/LoadingServices.h"

class CSkinButton;
class CSkinProgressBar;

class UpdateDlg : public QDialog, public launcher::ILoadingView {
    Q_OBJECT
public:
    static constexpr int kProgressBarId = 350;
    static constexpr int kCloseButtonId = 352;
    static constexpr int kTimerPeriodMs = 300;
    static constexpr QPoint kTipPosition{58, 52};

    UpdateDlg(launcher::ILoadingApp& app, launcher::ILoadingResourceServer& server,
              QWidget* parent = nullptr);
    ~UpdateDlg() override;

    void SetGameAddress(const std::string& address) { loader.SetGameAddress(address); }
    void OnHttpResult(int id, bool succeeded, const char* body, int length, const char* url);

    // Sets the window up and runs it modally. A skin that lacks a picture stops the
    // set-up (nothing is started); without its close button the window could never
    // be closed, so it then ends at once as cancelled.
    int RunModal();
    // The set-up alone (tests show the window themselves); true when everything up to
    // the first request has started.
    bool SetUp();

    // What the close button does besides closing; starts the launcher anew by default.
    void SetRestartHook(std::function<void()> hook) { restartHook = std::move(hook); }

    const launcher::GameLoader& Loader() const { return loader; }
    CSkinProgressBar* ProgressBar() const { return progressBar; }
    CSkinButton* CloseButton() const { return closeButton; }
    const QImage& Background() const { return background; }

    // ILoadingView
    void StopTimer() override;
    void Close() override;
    void RepaintNow() override;
    void TipChanged() override;
    void ProgressChanged(int position) override;

public slots:
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool LoadBackground();
    bool CreateProgressBar();
    bool CreateCloseButton();
    void OnCloseButton();
    void CentreOnScreen();
    void UpdateInputMask();

    launcher::ILoadingApp& app;
    launcher::GameLoader loader;
    QTimer timer;
    QFont boldFont;
    QImage background;
    CSkinProgressBar* progressBar = nullptr;
    CSkinButton* closeButton = nullptr;
    bool dragging = false;
    QPoint lastCursor;
    std::function<void()> restartHook;
};
