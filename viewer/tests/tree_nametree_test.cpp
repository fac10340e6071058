// NameTree: children in the order added, exact lookups, depth-first data search, and
// destruction that unlinks a node from its siblings and frees owned payloads.
#include <gtest/gtest.h>

#include "viewer/tree_nametree.h"

namespace {

void* data(int n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(n)); }

TEST(NameTree, ChildrenKeepTheirOrderAndLookupsAreExact) {
  NameTree root("ROOT", nullptr, 0);
  NameTree* a = new NameTree("MAIN", data(1), 0);
  NameTree* b = new NameTree("main", data(2), 0);
  NameTree* c = new NameTree("MAIN", data(3), 0);
  root.AddChild(a);
  root.AddChild(b);
  root.AddChild(c);
  EXPECT_EQ(root.child(), a);
  EXPECT_EQ(a->next(), b);
  EXPECT_EQ(b->next(), c);
  EXPECT_EQ(c->parent(), &root);
  EXPECT_EQ(root.FindChild("MAIN"), a);  // the first of equal names
  EXPECT_EQ(root.FindChild("main"), b);
  EXPECT_EQ(root.FindChild("Main"), nullptr);
}

TEST(NameTree, FindDataTestsEachChildBeforeItsDescendants) {
  // ROOT: x(1) [x1(5) [deep(7)]], y(5): the first match in depth-first order is x1.
  NameTree root("ROOT", data(9), 0);
  NameTree* x = new NameTree("x", data(1), 0);
  NameTree* x1 = new NameTree("x1", data(5), 0);
  NameTree* deep = new NameTree("deep", data(7), 0);
  NameTree* y = new NameTree("y", data(5), 0);
  root.AddChild(x);
  x->AddChild(x1);
  x1->AddChild(deep);
  root.AddChild(y);
  EXPECT_EQ(root.FindData(data(5)), x1);
  EXPECT_EQ(root.FindData(data(7)), deep);
  EXPECT_EQ(root.FindData(data(9)), nullptr);  // the node itself is not tested
  EXPECT_EQ(x1->FindData(data(5)), nullptr);
}

TEST(NameTree, DestroyingAMiddleChildUnlinksItAndItsSubtree) {
  NameTree root("ROOT", nullptr, 0);
  NameTree* a = new NameTree("a", nullptr, 0);
  NameTree* b = new NameTree("b", nullptr, 0);
  NameTree* c = new NameTree("c", nullptr, 0);
  root.AddChild(a);
  root.AddChild(b);
  root.AddChild(c);
  b->AddChild(NameTree::NewPayload(16));
  b->AddChild(new NameTree("b1", nullptr, 0));
  delete b;
  EXPECT_EQ(a->next(), c);
  delete a;
  EXPECT_EQ(root.child(), c);
  NameTree* payload = NameTree::NewPayload(4);
  c->AddChild(payload);
  payload->ResizePayload(8);
  EXPECT_EQ(payload->size(), 8);
  payload->bytes()[7] = 1;  // the sanitizer build checks the new buffer's bounds
}

}  // namespace
