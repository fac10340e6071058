#pragma once
// Sends the module script of one configuration file over the bus.
#include <string>

#include <cstdint>

#include "core/config.h"

class QXRManager;
class MessagePath;

// A record of a document's script whose path reaches the bus's or the host's sensitive
// vocabulary ("SYS", "FILE", attaching tables, window addresses, the batch output,
// saving a material to a file,
// exiting). components are the path's components as the bus resolves them.
bool isSensitivePath(const char* const* components, int count);

// Writes one message of a document (a configuration script, a scene's stored records)
// with its absolute path, unless it reaches the sensitive vocabulary: then it is dropped
// with the trace line "<sender>: document message <path> dropped". path is the sender's
// path state as the bus resolves it, starting at the root. True when written.
bool sendDocumentRecord(QXRManager& bus, MessagePath& path, const char* recordPath, const void* payload,
                        int32_t size, const char* sender);

// The program's own script is written as it stands. A document's script is resolved
// as the bus would resolve it; every record is written with its absolute path, and
// sensitive records are dropped with a trace line.
void sendModuleScript(QXRManager& bus, const std::string& script, ConfigOrigin origin);
