#pragma once
// Texts from settings and projects (titles, hotspot URLs and texts, file names) are
// escaped for the place they take in a page, so none of them can run as script in a
// viewer's browser.
#include <string>
#include <string_view>

// HTML text and attribute values: & < > " ' become character references.
std::string htmlEscape(std::string_view text);
// The inside of a JavaScript string literal in single or double quotes, inside a script
// element: backslash, both quotes, '<' (so "</script>" cannot end the element), '>', '&'
// and control characters become escapes, and so do the line and paragraph separators
// U+2028 and U+2029 (UTF-8), which end a string literal in older script engines.
std::string jsEscape(std::string_view text);
// True when the script viewer follows a hotspot address: an http, https or mailto
// address, or one without a scheme (beside the page); never script or data addresses.
// The address is read as a browser reads it: tabs and line breaks dropped, control
// characters and blanks in front ignored. An empty address follows nothing and is fine.
bool pageFollowsUrl(std::string_view url);
// A file name as one segment of a relative URL: every byte but the unreserved ones
// (letters, digits, "-._~") and the sub-delimiters that mean nothing inside a path
// segment ("!$()*+,;=@") is percent-encoded, UTF-8 bytes included; so is ":", which in
// the first segment of a relative address would make its text a scheme.
std::string urlEncode(std::string_view text);
