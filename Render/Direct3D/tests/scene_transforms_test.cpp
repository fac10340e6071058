// A group's transforms and viewports on the software device.
#include <cmath>

#include "scenerig.h"

namespace {

using namespace scenerig;

class TransformTest : public SceneRig {
 protected:
  D3DMATRIX deviceMatrix(D3DTRANSFORMSTATETYPE state) {
    D3DMATRIX m{};
    EXPECT_EQ(engine().device()->GetTransform(state, &m), D3D_OK);
    return m;
  }
  static const float* cells(const D3DMATRIX& m) { return &m._11; }
  static void expectMatrix(const D3DMATRIX& m, const float (&expected)[16], const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cells(m)[i], expected[i]) << what << " cell _" << i / 4 + 1 << i % 4 + 1;
  }
  static matrix hostMatrix() {
    matrix m;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = float(10 * (r + 1) + c);  // row r: 10r+10 .. 10r+13
    return m;
  }
};

TEST_F(TransformTest, InitialTransformsReachTheDevice) {
  ASSERT_EQ(engine().InitTransforms(0), 0);
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
  const float view[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  expectMatrix(deviceMatrix(D3DTRANSFORMSTATE_PROJECTION), projection, "projection");
  expectMatrix(deviceMatrix(D3DTRANSFORMSTATE_VIEW), view, "view");
  expectMatrix(deviceMatrix(D3DTRANSFORMSTATE_WORLD), world, "world");
}

// Host row r becomes column r + 1; the view swaps the second and third columns; the
// fourth column keeps what InitTransforms left.
TEST_F(TransformTest, HostMatricesAreTransposed) {
  ASSERT_EQ(engine().InitTransforms(0), 0);
  matrix m = hostMatrix();
  ASSERT_EQ(engine().SetWorldTransform(0, &m), 0);
  ASSERT_EQ(engine().SetViewTransform(0, &m), 0);
  ASSERT_EQ(engine().SetProjTransform(0, &m), 0);
  const float world[16] = {10, 20, 30, 0, 11, 21, 31, 0, 12, 22, 32, 0, 13, 23, 33, 1};
  const float view[16] = {10, 30, 20, 0, 11, 31, 21, 0, 12, 32, 22, 0, 13, 33, 23, 1};
  const float projection[16] = {10, 20, 30, 0, 11, 21, 31, 0, 12, 22, 32, 1, 13, 23, 33, 0};
  expectMatrix(deviceMatrix(D3DTRANSFORMSTATE_WORLD), world, "world");
  expectMatrix(deviceMatrix(D3DTRANSFORMSTATE_VIEW), view, "view");
  expectMatrix(deviceMatrix(D3DTRANSFORMSTATE_PROJECTION), projection, "projection");
  EXPECT_EQ(engine().SetWorldTransform(0, nullptr), kInvalidParams);
}

TEST_F(TransformTest, ProjectionFromFieldOfView) {
  ASSERT_EQ(engine().InitTransforms(0), 0);
  struct Case {
    float fov;
    double nearZ, farZ;
    float c, q, q43;
  } const cases[] = {
      {float(M_PI / 2), 1.0, 1000.0, 1.0f, float(1 / (1 - 1 / 1000.0)), float(-1 / (1 - 1 / 1000.0))},
      {float(M_PI / 3), 2.0, 0.0, float(1 / std::tan(M_PI / 6)), 1.0f, -2.0f},  // far 0: q = 1
      {0.5f, 10.0, 20.0, float(1 / std::tan(0.25)), 2.0f, -20.0f},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(engine().SetProjTransform(0, k.fov, k.nearZ, k.farZ), 0) << k.fov;
    const D3DMATRIX m = deviceMatrix(D3DTRANSFORMSTATE_PROJECTION);
    const float expected[16] = {k.c, 0, 0, 0, 0, k.c, 0, 0, 0, 0, k.q, 1, 0, 0, k.q43, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(cells(m)[i], expected[i], 1e-5) << k.fov << " cell " << i;
  }
}

// A field of view outside (0, pi) or an empty depth range has no projection: the call is
// refused and the projection stays as it was.
TEST_F(TransformTest, ProjectionWithoutMeaningIsRefused) {
  ASSERT_EQ(engine().SetProjTransform(0, float(M_PI / 2), 1.0, 1000.0), 0);
  const D3DMATRIX before = deviceMatrix(D3DTRANSFORMSTATE_PROJECTION);
  struct Case {
    float fov;
    double nearZ, farZ;
  } const cases[] = {{0.0f, 1, 100},  {-0.5f, 1, 100},        {float(M_PI), 1, 100}, {4.0f, 1, 100},
                     {NAN, 1, 100},   {1.0f, 5, 5},           {1.0f, 0, 0},          {1.0f, 1, INFINITY},
                     {1.0f, NAN, 10}};
  for (const Case& k : cases) {
    EXPECT_EQ(engine().SetProjTransform(0, k.fov, k.nearZ, k.farZ), kInvalidParams) << k.fov << " " << k.nearZ;
    const D3DMATRIX after = deviceMatrix(D3DTRANSFORMSTATE_PROJECTION);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cells(after)[i], cells(before)[i]) << k.fov << " cell " << i;
  }
}

class ViewportTest : public SceneRig {
 protected:
  D3DVIEWPORT2 current() {
    IDirect3DViewport3* v = nullptr;
    D3DVIEWPORT2 data{};
    data.dwSize = sizeof data;
    EXPECT_EQ(engine().device()->GetCurrentViewport(&v), D3D_OK);
    if (!v) return data;
    EXPECT_EQ(v->GetViewport2(&data), D3D_OK);
    v->Release();
    return data;
  }
};

// The rectangle is a fraction of the 640 x 480 view; the clip volume carries the aspect.
TEST_F(ViewportTest, RectanglesBecomePixelsAndClipVolume) {
  struct Case {
    CFRect rect;
    DWORD x, y, w, h;
    float clipY, clipHeight;
  } const cases[] = {
      {{0.5f, 0, 1, 1}, 320, 0, 320, 480, 1.5f, 3.0f},
      {{0, 0, 1, 1}, 0, 0, 640, 480, 0.75f, 1.5f},
      {{0.25f, 0.5f, 0.75f, 1}, 160, 240, 320, 240, 0.75f, 1.5f},
      // No width: one pixel, so that h / w stays finite.
      {{0.5f, 0, 0.5f, 1}, 320, 0, 1, 480, 480.0f, 960.0f},
      {{0, 0.5f, 1, 0.5f}, 0, 240, 640, 1, 1.0f / 640, 2.0f / 640},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(engine().InitViewports(0, const_cast<CFRect*>(&k.rect), 1), 0) << errorText();
    ASSERT_EQ(engine().SetCurrentViewport(0, 0), 0);
    const D3DVIEWPORT2 v = current();
    EXPECT_EQ(v.dwX, k.x);
    EXPECT_EQ(v.dwY, k.y);
    EXPECT_EQ(v.dwWidth, k.w);
    EXPECT_EQ(v.dwHeight, k.h);
    EXPECT_FLOAT_EQ(v.dvClipX, -1.0f);
    EXPECT_FLOAT_EQ(v.dvClipWidth, 2.0f);
    EXPECT_FLOAT_EQ(v.dvClipY, k.clipY) << k.rect.left << "," << k.rect.top;
    EXPECT_FLOAT_EQ(v.dvClipHeight, k.clipHeight);
    EXPECT_TRUE(std::isfinite(v.dvClipY));
    EXPECT_FLOAT_EQ(v.dvMinZ, 0.0f);
    EXPECT_FLOAT_EQ(v.dvMaxZ, 1.0f);
  }
}

TEST_F(ViewportTest, SixteenAtMostAndIndicesChecked) {
  std::vector<CFRect> rects(17, CFRect{0, 0, 1, 1});
  EXPECT_EQ(engine().InitViewports(0, rects.data(), 17), kInvalidParams);
  EXPECT_EQ(group->viewportCount(), 0u);
  ASSERT_EQ(engine().InitViewports(0, rects.data(), 16), 0) << errorText();
  EXPECT_EQ(group->viewportCount(), 16u);
  CFRect half{0, 0, 0.5f, 1};
  EXPECT_EQ(engine().UpdateViewport(0, &half, 15), 0);
  EXPECT_EQ(engine().UpdateViewport(0, &half, 16), kCheck);
  EXPECT_EQ(errorText(), "Invalid Viewport Index");
  EXPECT_EQ(engine().SetCurrentViewport(0, 16), kCheck);
  EXPECT_EQ(errorText(), "No viewports inited");
  EXPECT_EQ(engine().InitViewports(0, nullptr, 2), kInvalidParams);
}

TEST_F(ViewportTest, UpdateBeforeAnyViewportNamesThePlace) {
  CFRect whole{0, 0, 1, 1};
  EXPECT_EQ(engine().UpdateViewport(0, &whole, 0), kNotInitialized);
  EXPECT_NE(errorText().find("File = "), std::string::npos) << errorText();
  EXPECT_NE(errorText().find("scene_viewports.cpp, Line = #"), std::string::npos) << errorText();
}

TEST_F(ViewportTest, RebuildKeepsTheRectanglesOrMakesOneWhole) {
  ASSERT_EQ(group->RebuildViewports(), 0);
  ASSERT_EQ(group->viewportCount(), 1u);
  ASSERT_EQ(engine().SetCurrentViewport(0, 0), 0);
  EXPECT_EQ(current().dwWidth, 640u);
  CFRect rects[2] = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
  ASSERT_EQ(engine().InitViewports(0, rects, 2), 0);
  view.resize(320, 240);
  engine().OnResize();
  ASSERT_EQ(group->RebuildViewports(), 0);
  ASSERT_EQ(group->viewportCount(), 2u);
  ASSERT_EQ(engine().SetCurrentViewport(0, 1), 0);
  EXPECT_EQ(current().dwX, 160u);
  EXPECT_EQ(current().dwWidth, 160u);
  // Once they are gone the group has no viewport: one whole rectangle, not the two.
  engine().FiniViewports(0);
  ASSERT_EQ(group->RebuildViewports(), 0);
  ASSERT_EQ(group->viewportCount(), 1u);
  ASSERT_EQ(engine().SetCurrentViewport(0, 0), 0);
  EXPECT_EQ(current().dwX, 0u);
  EXPECT_EQ(current().dwWidth, 320u);
}

}  // namespace
