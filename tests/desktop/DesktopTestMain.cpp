// Tests that need a real desktop: a private Xvfb display with openbox and a
// notification-area host, started before the application connects to it and
// stopped after the application is gone.
#include <cstdio>

#include "desktop/TestXSession.h"
#include "support/QtTestMain.h"

int main(int argc, char** argv) {
    desktoptest::CTestXSession session;
    const int result = testsupport::RunQtTests(argc, argv, {.beforeApplication = [&session] {
                                                   if (session.Start({})) return true;
                                                   std::fprintf(stderr, "no test desktop: %s\n",
                                                                session.Error().c_str());
                                                   return false;
                                               }});
    session.Stop();
    return result;
}
