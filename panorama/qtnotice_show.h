#pragma once
// The notice that QuickTime is missing (dialog 187 of the UI library): 1 after OK, -1
// when no dialog can be shown.
int showQuickTimeNotice();
