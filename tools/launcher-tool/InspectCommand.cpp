#include <cstdio>

#include "ToolCommands.h"

int RunInspectCommand(const ToolArgs&) {
    std::fprintf(stderr, "launcher-tool: 'inspect' is not available in this build yet\n");
    return 2;
}
