#pragma once
// The window program: a library of its own in the program folder, which holds the
// viewer (main frame, view, document, render engine binding) and with it the toolkit.
// The program opens it by absolute path only when a window is to be shown, so that a
// batch job never maps the toolkit; once open, the library runs the whole program (its
// own copy of the application object, the bus and the host streams).

constexpr char kViewerLibrary[] = "lvviewer.so";

// "lvViewerMain": runs the program with the window, from start-up to shut-down, on the
// command line's parameters (argv without argv[0]); returns the exit status.
constexpr char kViewerEntry[] = "lvViewerMain";
using ViewerMainFunction = int (*)(int count, const char* const* parameters);
