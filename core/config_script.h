#pragma once
// Sends the module script of one configuration file over the bus.
#include <string>

#include "core/config.h"

class QXRManager;

// A record of a document's script whose path reaches the bus's or the host's sensitive
// vocabulary ("SYS", "FILE", attaching tables, window addresses, the batch output,
// exiting). components are the path's components as the bus resolves them.
bool isSensitivePath(const char* const* components, int count);

// The program's own script is written as it stands. A document's script is resolved
// as the bus would resolve it; every record is written with its absolute path, and
// sensitive records are dropped with a trace line.
void sendModuleScript(QXRManager& bus, const std::string& script, ConfigOrigin origin);
