#include <cstdio>

#include "ToolCommands.h"

namespace {
int NotYet(const char* name) {
    std::fprintf(stderr, "launcher-tool: '%s' is not available in this build yet\n", name);
    return 2;
}
}  // namespace

int RunSignCommand(const ToolArgs&) { return NotYet("sign"); }
int RunVerifyCommand(const ToolArgs&) { return NotYet("verify"); }
int RunKeygenCommand(const ToolArgs&) { return NotYet("keygen"); }
