#pragma once
// Finds an entry point of the module's UI library once its loader has opened it (only
// while the program's toolkit runs); null otherwise.
void* panoUiFunction(const char* name);
