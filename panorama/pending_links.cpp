// The option pages and the info box, which need the windowed program.
#include "panorama/commands.h"
#include "panorama/panomessages.h"

int OnOptions(CQXRmain&) { return notAvailable("OnOptions"); }
void closeOptionsSheet(CQXRmain&) {}
