#pragma once
// The module's one way to talk to the user, and the images-ready check.
#include <cstdint>
#include <string>

// Translates the format in the context "DIALOG." + caption, formats at most 1024 bytes,
// logs the text (at most 200 characters) and shows it with the caption unchanged (the
// stop icon when the caption contains "error" in any case). Never blocks without a
// window: the text goes to standard error and the call returns the default answer.
// Returns the box's answer when type is 1 or more, else the type itself; an empty text
// shows nothing.
int showMessage(int32_t type, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The format showMessage formats for a source format: its translation in the context
// "DIALOG." + caption, as UTF-8, when one exists that reads the same arguments and asks
// for no field wider than the message; else the source itself.
std::string messageFormat(const char* caption, const char* format);

// 1 when images are loaded, a scene with nodes is attached, and the set is spherical,
// batch mode is on or more than one image is loaded. Otherwise, with an action text,
// offers the image selection dialog; returns 0.
int checkImages(const char* action);

// For commands whose code is not in this build: traces "<what>: not available yet" and
// returns 0xf0000001 (nothing done), never a silent success.
int notAvailable(const char* what);
