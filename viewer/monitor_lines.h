#pragma once
// The text of the message monitor: the recorded path with its payload size as the
// header, then the last payload decoded by the message's kind, one item per line, or
// as a raw dump of four bytes a line when no kind names it.
#include <string>
#include <vector>

class NameTree;

struct MonitorLine {
  int x = 0;
  int y = 0;
  std::string text;
};

struct MonitorText {
  MonitorLine header;              // at (10, 30)
  std::vector<MonitorLine> lines;  // from y 90 down, 20 pixels apart, "..." last when cut
};

// record: a recorded path node; height: the view's client height, which sets how many
// lines fit. Values are read only inside the payload: an item that does not lie wholly
// inside it is not drawn, and a payload too short for its kind's header is dumped raw.
MonitorText monitorText(const NameTree& record, int height);
