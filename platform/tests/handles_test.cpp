#include "platform/handles.h"

#include <gtest/gtest.h>

TEST(Handles, ResolveUntilReleasedAndNeverReuseStale) {
  int a = 1, b = 2;
  uint32_t ha = lvHandleCreate(&a);
  ASSERT_NE(ha, 0u);
  EXPECT_EQ(lvHandleResolve(ha), &a);
  lvHandleRelease(ha);
  EXPECT_EQ(lvHandleResolve(ha), nullptr);
  // The freed slot is reused for b, but the stale handle must not find b.
  uint32_t hb = lvHandleCreate(&b);
  EXPECT_NE(hb, ha);
  EXPECT_EQ(lvHandleResolve(ha), nullptr);
  EXPECT_EQ(lvHandleResolve(hb), &b);
  lvHandleRelease(hb);
}

TEST(Handles, NullAndGarbage) {
  EXPECT_EQ(lvHandleCreate(nullptr), 0u);
  EXPECT_EQ(lvHandleResolve(0), nullptr);
  EXPECT_EQ(lvHandleResolve(0xFFFFFFFFu), nullptr);
  lvHandleRelease(0xFFFFFFFFu);  // harmless
}
