#pragma once
// The command strings of the main frame: the status-bar prompt, then after a line feed
// the tool tip (string resources of the command ids).
#include <string>

// The string of command id, empty when it has none.
std::string commandString(int id);
// Its status-bar prompt (before the line feed) and tool tip (after it; the prompt when
// there is no line feed).
std::string commandPrompt(int id);
std::string commandTip(int id);
