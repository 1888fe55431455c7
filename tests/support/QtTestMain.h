#pragma once
// The start of the suites that need an application object: widgets on the offscreen
// platform and, where pages are shown, the page engine running here as root without
// a GPU. One application serves every test of an executable (the page engine cannot
// be started twice in a process).
#include <QString>

#include <functional>

namespace testsupport {

struct QtTestOptions {
    // Runs after gtest has read its flags and before the application exists (the
    // page engine must know custom schemes by then, a test desktop must be up);
    // false ends the run as failed without running a test. Not run when tests are
    // only listed.
    std::function<bool()> beforeApplication = {};
    // Points TMPDIR and the XDG cache, data and config folders into one fresh folder,
    // so that tests can check what the code under test wrote to disk.
    bool privateFolders = false;
};

// Sets the environment a caller did not, makes the application, runs every test.
int RunQtTests(int argc, char** argv, const QtTestOptions& options = {});

// The folder behind privateFolders; empty when the suite did not ask for one.
QString PrivateFolderRoot();

}  // namespace testsupport
