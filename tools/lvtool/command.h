#pragma once
// Subcommands of lvtool register themselves at static initialisation:
//   static lvtool::Command reg("image", "info|convert ...", &imageMain);
// main() dispatches "lvtool <name> args..." to the command's function with args
// starting at the subcommand's own arguments. Exit status: 0 success, non-zero with
// a one-line message on standard error for any failure.
#include <string>
#include <vector>

namespace lvtool {

using Args = std::vector<std::string>;
using CommandMain = int (*)(const Args& args);

struct Command {
  Command(const char* name, const char* usage, CommandMain main);
};

// Prints "lvtool: <message>" to standard error and returns 1.
int fail(const std::string& message);

}  // namespace lvtool
