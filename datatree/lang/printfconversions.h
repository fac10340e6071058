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

// True when no width or precision written as digits in the format exceeds limit. A
// width is spent as padding by the formatter even where the text is cut, so a
// translation such as "%2147483647s" would hold the caller for seconds per message.
bool countsWithin(const std::string& format, long limit);

// The widest field a translated message may ask for: the message is formatted into
// 1024 bytes, so a wider field could never show.
constexpr long kMaxTranslatedCount = 1024;

// True when a translation can stand as the format of its source: it reads the same
// arguments and asks for no field wider than kMaxTranslatedCount.
bool usableTranslatedFormat(const std::string& source, const std::string& translation);
