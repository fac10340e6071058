#pragma once
// The program put together: the application object with its host streams, where scene
// tables go while there is no document, and where the importer merges; then start-up,
// the loop and shut-down. Toolkit-free: the batch program (main.cpp) and the window
// program (the library viewer_main.cpp builds) both run it, each with its own copy.
#include <string>
#include <vector>

class CDskTbl;
class CVistrelApp;

// The document's current scene, or null while there is no document.
using DocumentSceneFn = CDskTbl* (*)();

// Gives app the host streams ("FILE", then "ImpQXR") and the batch scene holder for
// tables without a document; the importer merges into documentScene's table when it
// gives one, else into the holder's (documentScene may be null: no document ever).
void composeProgram(CVistrelApp& app, DocumentSceneFn documentScene);

// Start-up, the loop and shut-down; the program's exit status.
int runProgram(CVistrelApp& app, const std::vector<std::string>& parameters);
