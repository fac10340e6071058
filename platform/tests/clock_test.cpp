#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_fake = 0;
uint32_t fakeClock() { return g_fake; }

TEST(Clock, MonotonicMillisecondsAndSleeping) {
  uint32_t start = lv::timeGetTime();
  lv::sleepMs(20);
  uint32_t elapsed = lv::timeGetTime() - start;
  EXPECT_GE(elapsed, 20u);
  EXPECT_LT(elapsed, 2000u);
}

TEST(Clock, AnInjectedClockIsUsedAndSleepsReturnAtOnce) {
  g_fake = 0xFFFFFFF0u;
  lv::setClockForTest(fakeClock);
  EXPECT_EQ(lv::timeGetTime(), 0xFFFFFFF0u);
  g_fake = 0x10;
  EXPECT_EQ(lv::timeGetTime() - 0xFFFFFFF0u, 0x20u);  // differences wrap around
  uint32_t before = g_fake;
  lv::sleepMs(100000);  // would hang the test if it slept
  EXPECT_EQ(lv::timeGetTime(), before);
  lv::setClockForTest(nullptr);
  EXPECT_NE(lv::timeGetTime(), 0x10u);
}

}  // namespace
