#pragma once
// Text helpers of the translator: trimming, quoting a path component and joining
// context paths the way the data tree's path lookup reads them.
#include <string>

// The text without leading and trailing blanks (space, tab, carriage return, line feed).
std::string trimText(const std::string& text);

// The text trimmed; in double quotes when it holds a "." or begins with ":" and is not
// already enclosed in matching double or single quotes, so the path lookup takes it as
// one component below its context.
// An empty text stays empty.
std::string quoteComponent(const std::string& text);

// The text without one pair of enclosing double quotes.
std::string unquoteName(const std::string& text);

// The path a.b normalised by the data tree's own path lookup (quoted components,
// leading dots that step up, empty parts), as it is read back from a scratch tree.
std::string joinPath(const std::string& a, const std::string& b);
