#include "viewer/monitor_record.h"

namespace {
NameTree* g_record = nullptr;
}

NameTree* monitorRecord() { return g_record; }
void setMonitorRecord(NameTree* record) { g_record = record; }
