/*
 * Dispatches the first argument to the subcommand of the same name, passes it the remaining
 * arguments and returns its exit code. With no arguments, usage goes to stderr and the exit code
 * is 2; "--help" or "-h" sends usage to stdout.
 */
#include <cstdio>
#include <cstring>

#include "ToolCommands.h"

namespace {

struct Subcommand {
    const char* name;
    int (*run)(const ToolArgs&);
    const char* usage;
};

// Names are matched exactly, first entry first, and PrintUsage lists the usage lines in this same
// order.
constexpr Subcommand kSubcommands[] = {
    {"pack", RunPackCommand, "pack LAUNCHER SKIN_DIR -o OUT"},
    {"inspect", RunInspectCommand, "inspect EXE"},
    {"frame", RunFrameCommand, "frame encrypt|decrypt --key KEY IN OUT"},
    {"dict", RunDictCommand, "dict CONTENT_DIR -o OUT_DIR [--suffix LIST] [--frame FILE]"},
    {"serve", RunServeCommand,
     "serve --port P --root DIR --base URL [--dict FILE] [--suffix LIST]"},
    {"sign", RunSignCommand, "sign --key KEY.pem EXE"},
    {"verify", RunVerifyCommand, "verify EXE [--same-as OTHER]"},
    {"keygen", RunKeygenCommand, "keygen -o KEY.pem"},
    {"deb", RunDebCommand,
     "deb LAUNCHER --name NAME --version V [--icon PNG] [--maintainer M] [--depends LIST] "
     "-o OUT.deb"},
};

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: launcher-tool COMMAND ...\n");
    for (const auto& command : kSubcommands)
        std::fprintf(out, "  launcher-tool %s\n", command.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const auto& command : kSubcommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            // Starting at argv + 2 skips the program and subcommand names, so "launcher-tool
            // inspect a.exe" passes {"a.exe"}.
            return command.run(ToolArgs(argv + 2, argv + argc));
        }
    }
    // An unknown name is a usage error and exits with 2, like a missing command.
    std::fprintf(stderr, "launcher-tool: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
