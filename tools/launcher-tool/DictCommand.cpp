#include <cstdio>

#include "ToolCommands.h"

int RunDictCommand(const ToolArgs&) {
    std::fprintf(stderr, "launcher-tool: 'dict' is not available in this build yet\n");
    return 2;
}
