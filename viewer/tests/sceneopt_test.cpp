// The scene option pages' logic: private copies that reach the table only on OK (and
// only for pages that were opened), the clip and fog checks, fill modes, subtree flags
// with their mixed state, the node filters, the frame rate, and selections that name
// nothing in the scene.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/sceneglobals.h"
#include "treefixture.h"
#include "viewer/sceneopt_model.h"

namespace {

// Drives the option page models as a user would: construct a page, open it, edit its values, press
// OK, then read the table back. The scene is a small one kept in TreeScene's own vectors, and
// build() carries them into the table, so a test that edits scene.nodes or scene.cameras must
// build again, while the tableCamera, tableObject and tableNode accessors reach the table
// directly. Messages a page would show land in Warnings, where their texts can be compared.
// Selections and default clip distances are globals that outlive a page, so the fixture sets them
// afresh before each of its tests.
class Warnings final : public ScenePageSite {
 public:
  void warn(const char* text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// The tests address nodes by the order SetUp adds them: 0 Cam, 1 Target, 2 Group, 3 a, 4 b, 5
// Empty, 6 Lamp. Inserting a node earlier shifts these numbers and breaks the selections, link
// edits and flag checks below.
class SceneOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSceneOptionSelections();
    // Both differ from the 0 that the cameras store, so a page showing 2.5 or 800 can only have
    // taken it from the defaults.
    defaultNearClip = 2.5f;
    defaultFarClip = 800.0f;
    scene.addCamera("Cam", 45.0f);
    scene.addCamera("Side", 60.0f);
    scene.addObject("box");
    scene.addObject("wire", 3 << kObjectFillShift);
    scene.add("Cam", kNodeCamera, 0);
    scene.add("Target", kNodeCameraTarget);
    const uint16_t group = static_cast<uint16_t>(scene.add("Group", kNodeDummy));
    // a is hidden and its sibling b is not, which gives Group's subtree the mixed hide state.
    scene.add("a", kNodeObject, 0, group, kNodeHidden);
    scene.add("b", kNodeObject, 1, group);
    scene.add("Empty", kNodeDummy);
    scene.add("Lamp", kNodeLight, 0);
    scene.build();
  }
  void TearDown() override { defaultNearClip = defaultFarClip = 0.0f; }

  TreeScene scene;
  Warnings warnings;
};

// The defaults are for display only: after OK the camera still stores 0 for both distances, so it
// keeps following the defaults instead of freezing 2.5 and 800 into the record.
TEST_F(SceneOptionsTest, AutoClipShowsTheDefaultsAndStoresNothing) {
  CamerasPageModel page(scene.table, warnings);
  page.Open();
  EXPECT_EQ(page.ListTexts(), (std::vector<std::string>{" * Cam", "   Side"}));
  EXPECT_EQ(page.Selection(), 0);
  EXPECT_FLOAT_EQ(page.values.nearDistance, 2.5f);
  EXPECT_FLOAT_EQ(page.values.farDistance, 800.0f);
  EXPECT_EQ(page.values.nearMode, 0);
  EXPECT_FALSE(page.NearEditable());
  page.Ok(scene.table);
  EXPECT_EQ(scene.tableCamera(0).nearClip(), 0.0f);
  EXPECT_EQ(scene.tableCamera(0).farClip(), 0.0f);
  EXPECT_TRUE(warnings.texts.empty());
}

// A far distance of 0 shows the default in either mode; a near distance of 0 does only
// in Auto mode.
TEST_F(SceneOptionsTest, ZeroDistancesShowTheDefaultsByMode) {
  for (const uint16_t flags : {uint16_t(0), uint16_t(kCameraNearSet | kCameraFarSet)}) {
    resetSceneOptionSelections();
    scene.tableCamera(0).SetFlags(flags);
    CamerasPageModel page(scene.table, warnings);
    page.Open();
    EXPECT_FLOAT_EQ(page.values.farDistance, 800.0f) << flags;
    EXPECT_FLOAT_EQ(page.values.nearDistance, flags ? 0.0f : 2.5f) << flags;
  }
}

// Each row types four distances and lists what OK stores. A far value below its near is raised to
// the near with a warning: clip 50/20 becomes 50/50, fog 300/200 becomes 300/300. Equal values
// pass silently, as fog 100/100 shows, and a near distance of 0 is stored as 1 without a warning.
TEST_F(SceneOptionsTest, ClipAndFogChecks) {
  struct Case {
    float nearValue, farValue, fogNear, fogFar;
    float storedNear, storedFar, storedFogFar;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {50, 20, 1, 10, 50, 50, 10, {"Far Clip Plane must be greater than Near!"}},
      {0, 100, 1, 10, 1.0f, 100, 10, {}},
      {5, 100, 100, 100, 5, 100, 100, {}},
      {5, 100, 300, 200, 5, 100, 300, {"Far Fog Range must be greater than Near!"}},
  };
  for (const Case& c : cases) {
    // Restores the cameras in the table, since the previous row's OK changed them.
    scene.build();
    warnings.texts.clear();
    CamerasPageModel page(scene.table, warnings);
    page.Open();
    // Mode 1 is what makes OK set the near and far flags; the cameras start with both clear.
    page.values.nearMode = page.values.farMode = 1;
    page.values.nearDistance = c.nearValue;
    page.values.farDistance = c.farValue;
    page.values.fogNear = c.fogNear;
    page.values.fogFar = c.fogFar;
    page.Ok(scene.table);
    const camera& stored = scene.tableCamera(0);
    EXPECT_EQ(stored.flags() & (kCameraNearSet | kCameraFarSet), kCameraNearSet | kCameraFarSet);
    EXPECT_FLOAT_EQ(stored.nearClip(), c.storedNear) << c.nearValue;
    EXPECT_FLOAT_EQ(stored.farClip(), c.storedFar) << c.nearValue;
    EXPECT_FLOAT_EQ(stored.fogFar(), c.storedFogFar) << c.nearValue;
    EXPECT_EQ(warnings.texts, c.warnings) << c.nearValue;
  }
}

TEST_F(SceneOptionsTest, SetInCurrentViewportAndTheSelectionCarryOver) {
  {
    CamerasPageModel page(scene.table, warnings);
    page.Open();
    page.SelectionChanged(1);
    page.values.fov = 30.0f;
    // The result names both rows whose text changed: 0 loses the star and 1 gains it. With nothing
    // selected it is empty.
    EXPECT_EQ(page.SetCurrent(), (std::vector<int>{0, 1}));
    EXPECT_EQ(page.ListTexts(), (std::vector<std::string>{"   Cam", " * Side"}));
    // No OK: the table keeps its camera and field of view.
  }
  EXPECT_EQ(scene.table.viewState().currentCamera(), 0);
  EXPECT_FLOAT_EQ(scene.tableCamera(1).fov(), 60.0f);
  // A new page takes a new copy from the table, so the edits of the dropped page are gone; only
  // the selected row survives, because it is kept outside the page.
  CamerasPageModel again(scene.table, warnings);
  again.Open();
  EXPECT_EQ(again.Selection(), 1);  // remembered
  again.SetCurrent();
  again.values.fov = 30.0f;
  again.Ok(scene.table);
  EXPECT_EQ(scene.table.viewState().currentCamera(), 1);
  EXPECT_FLOAT_EQ(scene.tableCamera(1).fov(), 30.0f);
}

// The scene has two cameras, two objects and seven nodes, so 7, 9 and 40 are all out of range, as
// remembered selections can be once a smaller scene is loaded. Such an index must become -1, and
// OK must then leave the cameras byte for byte as they were.
TEST_F(SceneOptionsTest, SelectionsBeyondTheArraysSelectNothing) {
  selectedCamera = 7;
  selectedObject = 9;
  selectedNode = 40;
  CamerasPageModel cameras(scene.table, warnings);
  ObjectsPageModel objects(scene.table);
  NodesPageModel nodes(scene.table);
  MemoryTree tree;
  cameras.Open();
  objects.Open();
  nodes.Open(tree);
  EXPECT_EQ(cameras.Selection(), -1);
  EXPECT_EQ(objects.Selection(), -1);
  EXPECT_EQ(tree.selectedItem(), kNoItem);
  EXPECT_TRUE(cameras.SetCurrent().empty());
  const std::vector<camera> before = scene.cameras;
  cameras.Ok(scene.table);
  objects.Ok(scene.table);
  nodes.Ok(scene.table, -1);
  EXPECT_EQ(std::memcmp(&scene.tableCamera(0), before.data(), before.size() * sizeof(camera)), 0);

  TreeScene empty;  // no cameras, no objects
  empty.add("only", kNodeDummy);
  empty.build();
  CamerasPageModel none(empty.table, warnings);
  none.Open();
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(none.Selection(), -1);
  none.Ok(empty.table);
  // OK on a page without cameras must not create a camera array in the table.
  EXPECT_EQ(empty.table.slotIndex(kSlotCameras), kNone);
}

// The page still holds two cameras while the table has room for one. Writing the copy would run
// past the block, so OK drops it whole and even camera 0 keeps its 45 degrees.
TEST_F(SceneOptionsTest, ACopyGoesBackOnlyOverABlockOfItsSize) {
  CamerasPageModel page(scene.table, warnings);
  page.Open();
  page.values.fov = 10.0f;
  scene.cameras.pop_back();  // the table now holds one camera
  scene.build();
  page.Ok(scene.table);
  EXPECT_FLOAT_EQ(scene.tableCamera(0).fov(), 45.0f);
  EXPECT_EQ(scene.table.SlotCount(kSlotCameras), 1u);
}

TEST_F(SceneOptionsTest, FillModes) {
  ObjectsPageModel page(scene.table);
  page.SelectionChanged(1);  // mode 3 opens as forced Solid
  EXPECT_EQ(page.values.forced, 1);
  EXPECT_EQ(page.values.fill, ObjectsPageModel::kSolid);
  EXPECT_TRUE(page.FillEditable());
  page.values.forced = 0;  // unchecked: mode 0 whatever the radio button
  page.values.fill = ObjectsPageModel::kPoint;
  // Changing the selection first puts the edited values into the copy of the object being left, so
  // object 1's unchecked state is kept although OK comes only after object 0 was edited.
  page.SelectionChanged(0);
  page.values.forced = 1;
  page.values.fill = ObjectsPageModel::kWireframe;
  page.Ok(scene.table);
  // Wireframe is stored as mode 2, and object 1 went from mode 3 to 0.
  EXPECT_EQ(scene.tableObject(0).flags() & kObjectFillMask, 2 << kObjectFillShift);
  EXPECT_EQ(scene.tableObject(1).flags() & kObjectFillMask, 0);
}

TEST_F(SceneOptionsTest, NodeFiltersShapeTheTree) {
  NodesPageModel page(scene.table);
  MemoryTree tree;
  page.Open(tree);
  EXPECT_EQ(tree.outline(), (std::vector<std::string>{"Cam/0", "Group/2", "  a/11", "  b/3", "Empty/2", "Lamp/1"}));
  page.values.hideDummies = 1;
  tree.deleteAll();
  page.FillTree(tree, 0, kNoItem);
  // Group stays as an entry without a name because a and b hang below it; Empty has no children
  // and disappears.
  EXPECT_EQ(tree.outline(), (std::vector<std::string>{"Cam/0", "/6", "  a/11", "  b/3", "Lamp/1"}));
  page.values = NodesPageModel::Values{};
  page.values.hideCameras = page.values.hideLights = page.values.hideObjects = 1;
  tree.deleteAll();
  page.FillTree(tree, 0, kNoItem);
  EXPECT_EQ(tree.outline(), (std::vector<std::string>{"Group/2", "Empty/2"}));
}

TEST_F(SceneOptionsTest, SubtreeFlagsShowMixedAndKeepEachNodesOwnBit) {
  selectedNode = 2;  // Group: a hidden, b shown
  {
    NodesPageModel page(scene.table);
    MemoryTree tree;
    page.Open(tree);
    EXPECT_EQ(page.values.hideInScene, 0);
    page.values.scope = NodesPageModel::kSubtree;
    // The flags shown are worked out per scope, so after a scope change the node has to be shown
    // again.
    page.ShowNode(selectedNode);
    EXPECT_EQ(page.values.hideInScene, NodesPageModel::kMixed);
    EXPECT_EQ(page.values.disableClipping, 0);
    // OK with a mixed state must write no hide bit: a stays hidden and b stays shown.
    page.Ok(scene.table, 2);
  }
  EXPECT_EQ(scene.tableNode(3).flags() & kNodeHidden, kNodeHidden);
  EXPECT_EQ(scene.tableNode(4).flags() & kNodeHidden, 0u);

  NodesPageModel page(scene.table);
  MemoryTree tree;
  page.Open(tree);
  page.values.scope = NodesPageModel::kSubtree;
  page.ShowNode(selectedNode);
  page.FlagClicked(NodesPageModel::kHideInScene);  // mixed -> 1, on the whole subtree
  EXPECT_EQ(page.values.hideInScene, 1);
  EXPECT_EQ(scene.tableNode(4).flags() & kNodeHidden, 0u);  // only the copy so far
  page.Ok(scene.table, 2);
  for (int n : {2, 3, 4}) EXPECT_EQ(scene.tableNode(n).flags() & kNodeHidden, kNodeHidden) << n;
  // Empty is Group's sibling, outside the subtree, so the click must not reach it.
  EXPECT_EQ(scene.tableNode(5).flags() & kNodeHidden, 0u);
}

TEST_F(SceneOptionsTest, FixedPriorityStoresDistanceAndRadius) {
  scene.nodes[6].SetDepthKey(-4.0f);
  scene.build();
  selectedNode = 6;
  NodesPageModel page(scene.table);
  MemoryTree tree;
  page.Open(tree);
  EXPECT_EQ(page.values.distance, 0.0f);  // a negative depth key has no distance
  EXPECT_FALSE(page.DistanceEditable());
  page.FlagClicked(NodesPageModel::kFixedPriority);
  page.values.distance = 3.0f;
  page.values.radius = 7.0f;
  page.Ok(scene.table, 6);
  // The depth key holds the squared distance, 3 x 3 = 9, while the radius is stored as typed.
  EXPECT_FLOAT_EQ(scene.tableNode(6).depthKey(), 9.0f);
  EXPECT_FLOAT_EQ(scene.tableNode(6).sphereRadius(), 7.0f);
  EXPECT_EQ(scene.tableNode(6).flags() & kNodeRenderFlag8, kNodeRenderFlag8);
}

// With these links a plain walk would go from b back to Group or a without end. Each node must be
// visited once, so the outline equals that of the unlooped scene and the flag still reaches all
// three nodes.
TEST_F(SceneOptionsTest, NodeLinksThatLoopAreWalkedOnce) {
  scene.nodes[4].SetNextSibling(2);  // b -> Group, its own parent
  scene.nodes[4].SetFirstChild(3);   // b -> a
  scene.build();
  selectedNode = 2;
  NodesPageModel page(scene.table);
  MemoryTree tree;
  page.Open(tree);
  EXPECT_EQ(tree.outline(), (std::vector<std::string>{"Cam/0", "Group/2", "  a/11", "  b/3", "Empty/2", "Lamp/1"}));
  page.values.scope = NodesPageModel::kSubtree;
  page.FlagClicked(NodesPageModel::kDisableClipping);
  page.Ok(scene.table, 2);
  for (int n : {2, 3, 4}) EXPECT_EQ(scene.tableNode(n).flags() & kNodeOwnProjection, kNodeOwnProjection) << n;
}

TEST_F(SceneOptionsTest, FrameRates) {
  struct Case {
    float milliseconds;
    int choice;
    float fps;
  };
  // The rate shown is 1000 / milliseconds, so 50 ms gives 20. Exactly 40 ms selects choice 0 and
  // other values choice 1; 0 ms shows 1000 instead of dividing by zero.
  const Case cases[] = {{40.0f, 0, 25.0f}, {33.3f, 1, 1000.0f / 33.3f}, {50.0f, 1, 20.0f}, {0.0f, 1, 1000.0f}};
  for (const Case& c : cases) {
    SceneSettings s = scene.table.settings();
    s.SetFloat(SceneSettings::kFrameMilliseconds, c.milliseconds);
    scene.table.SetSettings(s);
    TimingPageModel page(warnings);
    page.Open(scene.table);
    EXPECT_EQ(page.values.rateChoice, c.choice) << c.milliseconds;
    EXPECT_NEAR(page.values.fps, c.fps, 0.01f) << c.milliseconds;
  }
  TimingPageModel page(warnings);
  page.Open(scene.table);
  page.values.rateChoice = TimingPageModel::kDefaultRate;
  page.values.timeBased = 0;
  EXPECT_TRUE(page.Ok(scene.table));
  // The last row left 0 ms in the table, so 40 here was written by OK.
  EXPECT_FLOAT_EQ(scene.table.settings().floatValue(SceneSettings::kFrameMilliseconds), 40.0f);
  EXPECT_EQ(scene.table.settings().intValue(SceneSettings::kTimeBased), 0);
}

TEST_F(SceneOptionsTest, ACustomRateThatIsNotAboveZeroIsRefused) {
  // NaN fails every comparison, so a test for "rate <= 0" would let it through; the check has to
  // demand a rate above zero.
  for (float rate : {0.0f, -5.0f, NAN}) {
    warnings.texts.clear();
    SceneOptionsModel sheet(scene.table, warnings);
    sheet.Opened(SceneOptionsModel::kTiming);
    sheet.Opened(SceneOptionsModel::kCameras);
    sheet.timing.Open(scene.table);
    sheet.cameras.Open();
    sheet.cameras.values.fov = 12.0f;
    sheet.timing.values.rateChoice = TimingPageModel::kCustomRate;
    sheet.timing.values.fps = rate;
    // The sheet's OK returns the page that refused, or -1 when all went through. The timing check
    // has to come before any page writes, or the camera's 12 degrees would already be stored.
    EXPECT_EQ(sheet.Ok(SceneOptionsModel::kCameras, -1), SceneOptionsModel::kTiming) << rate;
    EXPECT_EQ(warnings.texts.size(), 1u) << rate;
    EXPECT_FLOAT_EQ(scene.tableCamera(0).fov(), 45.0f) << rate;  // nothing went back
  }
}

TEST_F(SceneOptionsTest, OkHandsBackOnlyThePagesThatWereOpened) {
  SceneSettings s = scene.table.settings();
  s.SetFloat(SceneSettings::kFrameMilliseconds, 33.3f);
  s.SetInt(SceneSettings::kTimeBased, 0);
  scene.table.SetSettings(s);
  scene.tableObject(1).SetFlags(0);
  SceneOptionsModel sheet(scene.table, warnings);
  // Opened marks the page for OK, while the page's own Open loads its values; the sheet needs
  // both.
  sheet.Opened(SceneOptionsModel::kCameras);
  sheet.cameras.Open();
  sheet.cameras.values.fov = 70.0f;
  // The Objects page was never opened: its copy (with mode 3 for "wire") stays out.
  EXPECT_EQ(sheet.Ok(SceneOptionsModel::kCameras, -1), -1);
  EXPECT_FLOAT_EQ(scene.tableCamera(0).fov(), 70.0f);
  EXPECT_EQ(scene.tableObject(1).flags(), 0);
  // The timing page was not marked, so its unloaded values must not replace the 33.3 ms and the 0
  // set above.
  EXPECT_FLOAT_EQ(scene.table.settings().floatValue(SceneSettings::kFrameMilliseconds), 33.3f);
  EXPECT_EQ(scene.table.settings().intValue(SceneSettings::kTimeBased), 0);
  EXPECT_EQ(lastScenePage, SceneOptionsModel::kCameras);
}

// A null pointer, a table never set up and a table with only a camera are all refused; a single
// node is enough.
TEST(SceneOptionsAvailability, NeedsAUsableTableWithNodes) {
  CDskTbl never;
  EXPECT_FALSE(SceneOptionsAvailable(nullptr));
  EXPECT_FALSE(SceneOptionsAvailable(&never));
  TreeScene noNodes;
  noNodes.addCamera("c");
  EXPECT_FALSE(SceneOptionsAvailable(&noNodes.build()));
  TreeScene withNodes;
  withNodes.add("n", kNodeDummy);
  EXPECT_TRUE(SceneOptionsAvailable(&withNodes.build()));
}

}  // namespace
