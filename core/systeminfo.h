#pragma once
// The machine description that the trace gets when tracing is switched on.
#include <string>

// Replaces each %NAME% by the environment variable NAME. OS, NTVERSION and
// NUMBER_OF_PROCESSORS, which this system does not set, fall back to the kernel's name,
// its release and the number of processors; other unknown names stay as written.
std::string expandEnvironment(const std::string& text);

// Logs the "Version", "Windows", "Precessors", "Processor", "Memory" and "Display" lines.
void logSystemInfo();
