#pragma once
// The module's one shared result text: name(), path() and dump() hand out pointers
// into it, and the next of these calls overwrites it.
#include <string>

namespace xnode {
const char* setResultText(std::string text);
}
