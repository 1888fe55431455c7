#pragma once
// Each subcommand of launcher-tool: takes the arguments after its name, prints its
// own errors on stderr and returns the process exit code.
#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;

int RunPackCommand(const ToolArgs& args);
int RunInspectCommand(const ToolArgs& args);
int RunFrameCommand(const ToolArgs& args);
int RunDictCommand(const ToolArgs& args);
int RunServeCommand(const ToolArgs& args);
int RunSignCommand(const ToolArgs& args);
int RunVerifyCommand(const ToolArgs& args);
int RunKeygenCommand(const ToolArgs& args);
int RunDebCommand(const ToolArgs& args);
