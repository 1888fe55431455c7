#include <cstdio>

#include "ToolCommands.h"

int RunPackCommand(const ToolArgs&) {
    std::fprintf(stderr, "launcher-tool: 'pack' is not available in this build yet\n");
    return 2;
}
