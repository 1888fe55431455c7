// The main of the Qt suites that need nothing before the application exists.
#include "support/QtTestMain.h"

int main(int argc, char** argv) { return testsupport::RunQtTests(argc, argv); }
