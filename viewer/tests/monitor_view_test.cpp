// The view's overlay with a monitor record: the monitor is drawn in place of the mode
// line, for the client size; without a record the mode line comes back.
#include <gtest/gtest.h>

#include "viewer/monitor_record.h"
#include "viewer/tree_nametree.h"
#include "viewfixture.h"

namespace {

struct Drawn {
  static inline int calls = 0, width = 0, height = 0;
};

TEST(MonitorInTheView, ARecordReplacesTheModeLine) {
  viewtest::FakeSurface surface;
  surface.width = 320, surface.height = 450;
  viewtest::RecordingEngine engine;
  CViewWnd view(surface);
  ASSERT_EQ(view.SetRender(&engine, nullptr).code, 0);
  view.setInfoFlag(1);
  setMonitorDrawer([](CViewWnd&, int width, int height) {
    ++Drawn::calls;
    Drawn::width = width, Drawn::height = height;
  });
  NameTree record("LOAD", nullptr, 0);
  setMonitorRecord(&record);
  view.Redraw();
  ASSERT_EQ(view.DrawFrame().code, 0);
  EXPECT_EQ(Drawn::calls, 1);
  EXPECT_EQ(Drawn::width, 320);
  EXPECT_EQ(Drawn::height, 450);
  // The mode line would have asked the engine for its device context.
  EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "GetDC"), 0);

  setMonitorRecord(nullptr);
  view.Redraw();
  ASSERT_EQ(view.DrawFrame().code, 0);
  EXPECT_EQ(Drawn::calls, 1);
  EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "GetDC"), 1);
  setMonitorDrawer(nullptr);
  view.ReleaseRender();
}

}  // namespace
