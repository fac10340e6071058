#include "platform/handles.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(Handles, CountsLiveHandlesAndKeepsManyApart) {
  uint32_t before = lvHandleCount();
  std::vector<int> objects(1000);
  std::vector<uint32_t> handles;
  for (int& object : objects) handles.push_back(lvHandleCreate(&object));
  EXPECT_EQ(lvHandleCount(), before + 1000);
  for (size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(lvHandleResolve(handles[i]), &objects[i]);
  for (size_t i = 0; i < handles.size(); i += 2) lvHandleRelease(handles[i]);
  lvHandleRelease(handles[0]);  // releasing twice is harmless and counts once
  EXPECT_EQ(lvHandleCount(), before + 500);
  for (size_t i = 0; i < objects.size(); ++i)
    EXPECT_EQ(lvHandleResolve(handles[i]), i % 2 ? &objects[i] : nullptr);
  for (size_t i = 1; i < handles.size(); i += 2) lvHandleRelease(handles[i]);
  EXPECT_EQ(lvHandleCount(), before);
  EXPECT_EQ(lv::resolveHandle<int>(handles[1]), nullptr);
}
