#pragma once
// The view's monitor record: the recorded bus path whose last payload the view shows
// as the message monitor while its info overlay is on (null: no monitor). It points
// into the scene tree's recorded paths, so whoever discards them clears it.
class NameTree;

NameTree* monitorRecord();
void setMonitorRecord(NameTree* record);
