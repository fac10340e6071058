#pragma once
// printf conversions of a message text, so that a translation that would read other
// arguments than its source (a "%s" where the source has "%d") is never used as a format.
#include <string>

// The conversions of a format in order, one entry each (argument position, "*" widths
// and precisions, length modifier and conversion; flags, widths and precisions given
// as digits do not read arguments and are left out). "%%" reads nothing.
std::string conversionsOf(const std::string& format);

// True when both formats read the same arguments in the same way.
bool sameConversions(const std::string& a, const std::string& b);
