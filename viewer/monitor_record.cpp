/*
 * Holds the recorded node and the drawing callback in two file-local pointers, neither owned here;
 * nothing is drawn until both are set.
 */
#include "viewer/monitor_record.h"

namespace {
NameTree* g_record = nullptr;
MonitorDrawer g_drawer = nullptr;
}  // namespace

NameTree* monitorRecord() { return g_record; }
void setMonitorRecord(NameTree* record) { g_record = record; }

void setMonitorDrawer(MonitorDrawer drawer) { g_drawer = drawer; }

bool drawRecordedMonitor(CViewWnd& view, int width, int height) {
  if (!g_record || !g_drawer) return false;
  g_drawer(view, width, height);
  return true;
}
