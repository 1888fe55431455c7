// The launcher executable: one application object, one modal window at a time.
#include <memory>

#include <QApplication>

#include "app/AppStartRules.h"
#include "app/AppUpdater.h"
#include "app/AutomationDriver.h"
#include "app/LauncherApp.h"
#include "platform/ExecutablePath.h"
#include "platform/LogSetup.h"
#include "platform/MessageBoxDialog.h"
#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    // The page engine must know the game header's scheme before the application
    // exists, or it refuses those addresses before the launcher sees them: the
    // packaged header is read this early for that alone.
    launcher::RegisterWebSchemes(launcher::CaptureSchemesFor(
        QString::fromStdString(launcher::PackagedGameHeader(launcher::ExecutablePath()))));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU the page views' scene graph has no OpenGL to draw with on a real
    // display (their windows stay black); its software renderer draws them.
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu") &&
        qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication application(argc, argv);
    // Windows follow each other (launcher, loading, game); closing one must not end
    // the program before the next shows.
    QApplication::setQuitOnLastWindowClosed(false);

    launcher::AttachLogFromEnvironment();
    launcher::InstallMessageBoxDialog();

    LauncherApp app(LauncherApp::CurrentEnvironment(argc, argv));
    app.SetWindowFactories(launcher::DefaultWindowFactories());
    std::unique_ptr<launcher::AutomationDriver> automation(
        launcher::AutomationDriver::FromEnvironment());
    if (automation) automation->Attach(app);
    app.InitInstance();
    return app.ExitInstance();
}
