#pragma once
// Every dialog of the process is translated once it is initialised: an event filter
// sees the toolkit's init-dialog event of each top-level window before the window does.

// Installs the filter (once; later calls do nothing).
void installDialogTranslation();
// Removes it again.
void removeDialogTranslation();
