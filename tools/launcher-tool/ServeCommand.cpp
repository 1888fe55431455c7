#include <cstdio>

#include "ToolCommands.h"

int RunServeCommand(const ToolArgs&) {
    std::fprintf(stderr, "launcher-tool: 'serve' is not available in this build yet\n");
    return 2;
}
