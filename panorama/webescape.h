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
// and control characters become escapes.
std::string jsEscape(std::string_view text);
// A file name as one segment of a relative URL: every byte but the unreserved ones
// (letters, digits, "-._~") and the sub-delimiters that mean nothing inside a path
// segment ("!$()*+,;=:@") is percent-encoded, UTF-8 bytes included.
std::string urlEncode(std::string_view text);
