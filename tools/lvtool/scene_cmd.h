#pragma once
// "lvtool scene <subcommand> ...": the scene libraries add their own subcommands, each in
// its own file, by registering them here at static initialisation:
//   static lvtool::SceneSubcommand reg("import", "<file> ...", &importMain);
// The subcommand's function gets the arguments after its own name.
#include "command.h"

namespace lvtool {

struct SceneSubcommand {
  SceneSubcommand(const char* name, const char* usage, CommandMain main);
};

}  // namespace lvtool
