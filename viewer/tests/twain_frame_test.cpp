// The main frame's scanner commands: their routes and the accelerator key.
#include <gtest/gtest.h>

#include "platform/msg.h"
#include "viewer/mainwnd_commands.h"

namespace {

TEST(TwainFrameCommands, RoutesAndTheAcceleratorKey) {
  EXPECT_EQ(routeOf(43100), CommandRoute::TwainSelect);
  EXPECT_EQ(routeOf(43101), CommandRoute::TwainAcquire);
  EXPECT_EQ(routeOf(43102), CommandRoute::None);
  EXPECT_EQ(acceleratorCommand('I', KeyModifiers{true, false, false}), 43100);
  EXPECT_EQ(acceleratorCommand('I', KeyModifiers{false, false, false}), 0);
  EXPECT_EQ(acceleratorCommand('I', KeyModifiers{true, false, true}), 0);
}

}  // namespace
