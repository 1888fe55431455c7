#include <cstdio>

#include "ToolCommands.h"

int RunFrameCommand(const ToolArgs&) {
    std::fprintf(stderr, "launcher-tool: 'frame' is not available in this build yet\n");
    return 2;
}
