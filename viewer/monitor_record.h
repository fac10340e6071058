#pragma once
// The view's monitor record: the recorded bus path whose last payload the view shows
// as the message monitor while its info overlay is on (null: no monitor). It points
// into the scene tree's recorded paths, so whoever discards them clears it.
class CViewWnd;
class NameTree;

NameTree* monitorRecord();
void setMonitorRecord(NameTree* record);

// The drawing of the monitor into a frame of the view, installed by the tree window
// (the drawing lives above the view, which only asks for it).
using MonitorDrawer = void (*)(CViewWnd& view, int width, int height);
void setMonitorDrawer(MonitorDrawer drawer);
// For the view's overlay: draws the monitor in place of the mode line when a record
// and a drawer exist; false when there is no monitor to draw.
bool drawRecordedMonitor(CViewWnd& view, int width, int height);
