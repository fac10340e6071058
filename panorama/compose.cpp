// The composition stage of save: the ring of images, sorted around the centre, is cut at
// the lines where neighbouring image planes meet, clipped to the band all images share,
// sized by the settings and drawn into the module's output image.
#include "panorama/compose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/tone.h"
#include "panorama/compose_internal.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "platform/parallel/workers.h"
#include "scene/dsktbl.h"
#include "scene/resize.h"

namespace {

constexpr int32_t kFailed = static_cast<int32_t>(0xf0000004);
constexpr int32_t kNothing = static_cast<int32_t>(0xf0000001);
constexpr int32_t kFeather = 10;

struct Geometry {
  std::vector<ComposeImage> images;
  float top = 0, bottom = 0;  // the common band, scene z
  float radius = 0;
  int32_t spherical = 0;
  int32_t flat = 0;  // SaveFormat not 0: seams run vertically through the sources
};

float degrees(double radians) { return static_cast<float>(radians * kRadToDeg); }

CVector unit(const CVector& v) {
  const float length = v.Length();
  return length > 0 ? v.Divide(length) : v;
}

// Angles from image 0 around the ring, unwrapped into 0..360, and the images in rising
// angle (equal angles keep their list order, image 0 stays first).
void sortByAngle(CQXRmain& main, NodeTransform* nodes, ComposeResult& result) {
  const int32_t n = main.imageCount();
  std::vector<float> angle(n);
  const float pan0 = nodes[main.images[0].node].baseRotation().z;
  for (int32_t i = 0; i < n; ++i) {
    float a = std::fmod(pan0 - nodes[main.images[i].node].baseRotation().z, 360.0f);
    angle[i] = a < 0 ? a + 360.0f : a;
  }
  traceLog("angles befor sort\n");
  for (int32_t i = 0; i < n; ++i) traceLog("%d. angle : %6.1f\n", i, angle[i]);
  result.order.resize(n);
  std::iota(result.order.begin(), result.order.end(), 0);
  std::stable_sort(result.order.begin(), result.order.end(), [&](int32_t a, int32_t b) { return angle[a] < angle[b]; });
  result.angles.clear();
  for (int32_t i : result.order) result.angles.push_back(angle[i]);
  traceLog("angles after sort\n");
  for (int32_t i = 0; i < n; ++i) traceLog("%d. angle : %6.1f\n", i, result.angles[i]);
}

// Matrices and quad corners of the sorted images, and the band they all share.
void placeImages(CQXRmain& main, NodeTransform* nodes, const ComposeResult& result, Geometry& g) {
  g.top = std::numeric_limits<float>::infinity();
  g.bottom = -std::numeric_limits<float>::infinity();
  for (int32_t entry : result.order) {
    const PanoImage& image = main.images[entry];
    ComposeImage c;
    c.entry = entry;
    c.transform = updateNodeMatrix(nodes[image.node]);
    c.width = static_cast<float>(image.width);
    c.height = static_cast<float>(image.height);
    c.topLeft = c.transform.TransformPoint({-c.width, 0, c.height});
    c.topRight = c.transform.TransformPoint({c.width, 0, c.height});
    c.bottomLeft = c.transform.TransformPoint({-c.width, 0, -c.height});
    c.bottomRight = c.transform.TransformPoint({c.width, 0, -c.height});
    g.top = std::min({g.top, c.topLeft.z, c.topRight.z});
    g.bottom = std::max({g.bottom, c.bottomLeft.z, c.bottomRight.z});
    g.images.push_back(c);
  }
}

// The ring closes when the last image's right edge reaches beyond image 0's left edge,
// seen from above, at the top or at the bottom.
int32_t ringCycled(const Geometry& g) {
  if (g.spherical) return 1;
  const ComposeImage& first = g.images.front();
  const ComposeImage& last = g.images.back();
  auto beyond = [](const CVector& p0, const CVector& p1, const CVector& pl) {
    return (pl.y - p0.y) * (p1.x - p0.x) - (pl.x - p0.x) * (p1.y - p0.y) > 0;
  };
  return beyond(first.topLeft, first.topRight, last.topRight) ||
         beyond(first.bottomLeft, first.bottomRight, last.bottomRight);
}

// Seam k as a point and a direction: an open end is the image's own edge, any other
// seam the line where the planes of images k - 1 and k meet. False when that line has
// no vertical extent (parallel planes, or a horizontal seam).
bool seamLine(const Geometry& g, int32_t k, int32_t cycled, CVector& point, CVector& direction) {
  const int32_t n = static_cast<int32_t>(g.images.size());
  if (!cycled && k == 0) {
    const ComposeImage& c = g.images.front();
    point = (c.topLeft + c.bottomLeft).Scale(0.5f);
    direction = c.topLeft - c.bottomLeft;
  } else if (!cycled && k == n) {
    const ComposeImage& c = g.images.back();
    point = (c.topRight + c.bottomRight).Scale(0.5f);
    direction = c.topRight - c.bottomRight;
  } else {
    const CVector u = unit(g.images[(k - 1 + n) % n].transform.GetColumn(3));
    const CVector v = unit(g.images[k % n].transform.GetColumn(3));
    const float cosine = u.Dot(v);
    if (!(cosine > -0.999999f)) return false;
    point = (u + v).Scale(g.radius / (cosine + 1));
    direction = u.Cross(v);
  }
  const float length = direction.Length();
  if (!(length > 1e-6f)) return false;
  direction = direction.Divide(length);
  return std::fabs(direction.z) > 1e-4f;
}

bool findSeams(Geometry& g, int32_t cycled) {
  traceLog("intersections\n");
  const int32_t n = static_cast<int32_t>(g.images.size());
  for (int32_t k = 0; k <= n; ++k) {
    CVector p, d;
    if (!seamLine(g, k, cycled, p, d)) return false;
    const CVector top = p + d.Scale((g.top - p.z) / d.z);
    const CVector bottom = p + d.Scale((g.bottom - p.z) / d.z);
    if (k < n) g.images[k].topLeft = top, g.images[k].bottomLeft = bottom;
    if (k > 0) g.images[k - 1].topRight = top, g.images[k - 1].bottomRight = bottom;
    traceLog("%d. v1 %4.0f %4.0f %4.0f (%4.0f)\n", k, top.x, top.y, top.z, top.Length());
    traceLog("%d. v0 %4.0f %4.0f %4.0f (%4.0f)\n", k, bottom.x, bottom.y, bottom.z, bottom.Length());
    traceLog("\n");
  }
  return true;
}

// A seam point in the image's own pixels.
SourcePoint toPixels(const ComposeImage& c, const CVector& p) {
  const CVector xAxis = unit(c.transform.GetColumn(0));
  const CVector zAxis = unit(c.transform.GetColumn(2));
  return {c.width / 2 + xAxis.Dot(p) / 2, c.height / 2 - zAxis.Dot(p) / 2};
}

void flatSourcePoints(Geometry& g) {
  for (ComposeImage& c : g.images) {
    c.seams.leftTop = toPixels(c, c.topLeft);
    c.seams.leftBottom = toPixels(c, c.bottomLeft);
    c.seams.rightTop = toPixels(c, c.topRight);
    c.seams.rightBottom = toPixels(c, c.bottomRight);
  }
}

// Spherical sets cut their fisheye images by angles: the seams follow the pan and roll
// steps between neighbours.
void sphericalSourcePoints(Geometry& g, float tallest) {
  const int32_t n = static_cast<int32_t>(g.images.size());
  if (n == 1) {
    ComposeImage& c = g.images[0];
    c.seams.leftTop = {0, 0}, c.seams.leftBottom = {0, c.height};
    c.seams.rightTop = {c.width, 0}, c.seams.rightBottom = {c.width, c.height};
  }
  for (int32_t k = 0; n > 1 && k < n; ++k) {
    const ComposeImage& p = g.images[(k - 1 + n) % n];
    ComposeImage& c = g.images[k];
    const CVector ap = p.transform.GetRotation();
    const CVector ak = c.transform.GetRotation(&ap);
    float dpan = NearestAngle(ap.z, ak.z) - ak.z;
    if (dpan < 0) dpan += 360.0f;
    const float droll = NearestAngle(ap.y, ak.y) - ak.y;
    const float rho = tallest > 0 ? p.transform.GetColumn(3).Length() / tallest : 0.0f;
    const float f = (rho + (1 - rho) / n) * dpan / 360.0f;
    const float w = p.width, h = p.height;
    const float s = static_cast<float>(std::sin(droll * kDegToRad / 2));
    const float q = static_cast<float>(f * droll * kDegToRad);
    c.seams.leftTop = {w / 2 - (f + s / 2) * h, q * h};
    c.seams.leftBottom = {w / 2 - (f - s / 2) * h, (q + 1) * h};
    c.seams.rightTop = {w / 2 + f * h, 0};
    c.seams.rightBottom = {w / 2 + f * h, h};
  }
  g.top = tallest / 2;
  g.bottom = -tallest / 2;
}

void straightenSeams(Geometry& g) {
  for (ComposeImage& c : g.images) {
    const float left = (c.seams.leftTop.column + c.seams.leftBottom.column) / 2;
    const float right = (c.seams.rightTop.column + c.seams.rightBottom.column) / 2;
    c.seams.leftTop.column = c.seams.leftBottom.column = left;
    c.seams.rightTop.column = c.seams.rightBottom.column = right;
  }
}

// Seam x positions along the panorama in local units, from the strip widths.
void seamPositions(const Geometry& g, ComposeResult& result) {
  const size_t n = g.images.size();
  result.geometry.seamTop.assign(n + 1, 0.0f);
  result.geometry.seamBottom.assign(n + 1, 0.0f);
  for (size_t k = 0; k < n; ++k) {
    const ComposeImage& c = g.images[k];
    float top, bottom;
    if (g.spherical) {
      top = c.seams.rightTop.column - c.seams.leftTop.column;
      bottom = c.seams.rightBottom.column - c.seams.leftBottom.column;
    } else {
      top = (c.topRight - c.topLeft).Length();
      bottom = (c.bottomRight - c.bottomLeft).Length();
    }
    result.geometry.seamTop[k + 1] = result.geometry.seamTop[k] + top;
    result.geometry.seamBottom[k + 1] = result.geometry.seamBottom[k] + bottom;
  }
  if (g.flat) result.geometry.seamBottom = result.geometry.seamTop;
}

int32_t truncated(double v) { return std::fabs(v) < 2e9 ? static_cast<int32_t>(v) : 0; }

// The output size from the settings, never larger than the sources give. The request is
// capped in floating point before it is truncated, so that a huge setting gives the
// sources' own size rather than overflowing; false when the settings leave no pixels
// (a zero or negative scale, height or zoom) or a movie's multiples of 96 x 16 leave no
// pixels, which would otherwise save a 1 x 1 image as a success.
// A length in pixels that the single-precision geometry left a hair short of a whole
// pixel counts as that pixel: a 4000 pixel wide panorama measures 3999.9985, and
// truncating that would squeeze it into 3999 columns.
double wholeIfNearly(double pixels) {
  const double whole = std::round(pixels);
  return std::abs(pixels - whole) < 0.01 ? whole : pixels;
}

const char* outputSize(const Geometry& g, ComposeResult& result) {
  const PanoSettings& s = panoSettings();
  const double unitsPerPixel = g.spherical ? 1.0 : 2.0;
  const size_t n = g.images.size();
  const double lx = wholeIfNearly(std::max(result.geometry.seamTop[n], result.geometry.seamBottom[n]) / unitsPerPixel);
  const double lv = wholeIfNearly(result.geometry.band / unitsPerPixel);
  double requested = s.outputHeight;
  if (s.saveFormat == 0 && s.savePanel) requested = 210;
  if (result.printMode != 0) requested = result.preview ? 512 : 1600;
  double h;
  if (s.saveFormat == 3)
    h = std::trunc(s.imageScale * static_cast<double>(pano().maxHeight) * 0.01);
  else if (s.saveFormat == 2)
    h = std::trunc(requested * 1.1);
  else
    h = std::trunc((1 + g.spherical) * requested * s.imageScale * static_cast<double>(result.geometry.zoom) * 0.01);
  if (!(h >= 1)) return "the output size leaves no pixels (its settings or the images are too small)";
  double w = std::trunc(h * lx / lv);
  if (h > lv) h = std::trunc(lv);
  if (w > lx) w = std::trunc(lx);
  int32_t wi = truncated(w), hi = truncated(h);
  if (s.saveFormat == 1 && wi > 0) {
    const int32_t w96 = wi - wi % 96;
    hi = static_cast<int32_t>(static_cast<int64_t>(hi) * w96 / wi);
    hi -= hi % 16;
    wi = w96;
    if (wi == 0 || hi == 0) return "the panorama is too small for a movie (96 x 16 pixels at least)";
  }
  result.width = std::max(wi, 1);
  result.height = std::max(hi, 1);
  uint32_t fw = static_cast<uint32_t>(result.width), fh = static_cast<uint32_t>(result.height);
  result.geometry.notPowerOfTwo = FitPowerOfTwo(fw, fh) ? 1 : 0;
  traceLog("output size (%d,%d)\n", result.width, result.height);
  return nullptr;
}

void seamsInPixels(ComposeResult& result) {
  const size_t n = result.geometry.seamTop.size() - 1;
  for (std::vector<float>* x : {&result.geometry.seamTop, &result.geometry.seamBottom}) {
    const float end = (*x)[n];
    for (size_t k = 1; k <= n; ++k) (*x)[k] = static_cast<float>(truncated(result.width * (*x)[k] / end));
  }
}

// The image's texture (its node's material), 3 bytes per pixel; null without one.
const uint8_t* textureOf(const CDskTbl& table, const PanoImage& image, int32_t& width, int32_t& height) {
  CMtl* materials = table.SlotRecords<CMtl>(kSlotMaterials);
  const int32_t index = image.node - 3;
  if (!materials || index < 0 || index >= static_cast<int32_t>(table.SlotCount(kSlotMaterials))) return nullptr;
  const CMtl& m = materials[index];
  width = m.width();
  height = m.height();
  if (m.bitsPerPixel() != 24 || width <= 0 || height <= 0 || !table.Present(m.pixels())) return nullptr;
  const uint64_t need = static_cast<uint64_t>(width) * height * 3;
  const DskDescriptor* d = table.Descriptor(m.pixels());
  if (!d || dskSize(d->block()) < need) return nullptr;
  return table.Block(m.pixels());
}

// Each seam's two sides are corrected half-way towards each other, so both meet at the
// mean colour; an open ring's ends stay as they are.
void colourCorrections(const CDskTbl& table, CQXRmain& main, Geometry& g, int32_t cycled) {
  const int32_t n = static_cast<int32_t>(g.images.size());
  std::vector<std::array<float, 3>> left(n), right(n);
  std::vector<const uint8_t*> textures(n);
  std::vector<std::array<int32_t, 2>> sizes(n);
  for (int32_t k = 0; k < n; ++k)
    textures[k] = textureOf(table, main.images[g.images[k].entry], sizes[k][0], sizes[k][1]);
  const int32_t band = pano().band;
  // Each image's two means read its own texture only: the images are measured at once.
  lv::parallelFor(n, [&](int k) {
    const ComposeImage& c = g.images[k];
    const int32_t w = sizes[k][0], h = sizes[k][1];
    const uint8_t* pixels = textures[k];
    seamMeanColour(pixels, w, h, c.seams.leftTop.column, c.seams.leftTop.row, c.seams.leftBottom.column,
                   c.seams.leftBottom.row, band, left[k].data());
    seamMeanColour(pixels, w, h, c.seams.rightTop.column, c.seams.rightTop.row, c.seams.rightBottom.column,
                   c.seams.rightBottom.row, band, right[k].data());
  });
  for (int32_t k = 0; k < n; ++k) {
    const int32_t next = (k + 1) % n;
    if (!cycled && k == n - 1) break;
    for (int ch = 0; ch < 3; ++ch) {
      const float d = (right[k][ch] - left[next][ch]) * 0.5f;
      g.images[k].rightCorrection[ch] = -d;
      g.images[next].leftCorrection[ch] = d;
    }
  }
}

std::vector<StripJob> stripJobs(const CDskTbl& table, CQXRmain& main, const Geometry& g, const ComposeResult& result) {
  const int32_t n = static_cast<int32_t>(g.images.size());
  const float f8 = g.flat && !g.spherical ? 8.0f * pano().focal : 0.0f;
  std::vector<StripJob> jobs;
  for (int32_t k = 0; k < n; ++k) {
    const ComposeImage& c = g.images[k];
    StripJob job;
    job.source = textureOf(table, main.images[c.entry], job.sourceWidth, job.sourceHeight);
    if (!job.source) {
      traceLog("compose: image %d has no texture\n", k);
      continue;
    }
    job.output = main.work.pixels;
    job.outputWidth = result.width;
    job.outputHeight = result.height;
    job.leftFeather = !result.geometry.cycled && k == 0 ? 0 : kFeather;
    job.rightFeather = !result.geometry.cycled && k == n - 1 ? 0 : kFeather;
    std::copy(c.leftCorrection, c.leftCorrection + 3, job.leftCorrection);
    std::copy(c.rightCorrection, c.rightCorrection + 3, job.rightCorrection);
    job.seamTop = result.geometry.seamTop.data();
    job.seamBottom = result.geometry.seamBottom.data();
    job.index = k;
    job.seams = c.seams;
    job.verticalF8 = f8;
    jobs.push_back(job);
  }
  return jobs;
}

// The strips are drawn band by band of output rows, the bands at the same time; within
// a band every image in its order, so each pixel sees the same writes as on one thread.
void drawImages(const CDskTbl& table, CQXRmain& main, const Geometry& g, const ComposeResult& result) {
  const std::vector<StripJob> jobs = stripJobs(table, main, g, result);
  const int32_t threads = lv::workerThreads();
  // A few bands per thread to even out the load; not so thin that planning the columns
  // again for every band costs more than it saves.
  constexpr int32_t kFewestRows = 32;
  const int32_t rows = std::max(kFewestRows, result.height / std::max(1, 4 * threads) + 1);
  const int32_t bands = (result.height + rows - 1) / rows;
  lv::parallelFor(bands, [&](int band) {
    for (const StripJob& job : jobs) renderImageStripRows(job, band * rows, band * rows + rows);
  });
}

bool resetOutput(CImage& work, int32_t width, int32_t height) {
  work.Reset();
  work.bytesPerPixel = 3;
  work.width = width;
  work.height = height;
  work.quality = panoSettings().jpegQuality;
  uint8_t* pixels = AllocateImageBuffer(work.PixelBytes());
  if (!pixels) return false;
  std::fill(pixels, pixels + work.PixelBytes(), uint8_t{0});
  work.AdoptBuffer(kOwnPixels, pixels);
  return true;
}

int32_t fail(const char* text) {
  showMessage(kFailed, "Error", "  Can't compose panorama: %s\n", text);
  return kFailed;
}

}  // namespace

int composePanorama(CQXRmain& main, ComposeResult& result) {
  CDskTbl* table = sceneTable();
  NodeTransform* nodes = table ? table->SlotRecords<NodeTransform>(kSlotTransforms) : nullptr;
  const int32_t nodeCount = nodes ? static_cast<int32_t>(table->SlotCount(kSlotTransforms)) : 0;
  if (main.images.empty() || !nodes) return kNothing;
  for (const PanoImage& image : main.images)
    if (image.node < 0 || image.node >= nodeCount) return kNothing;

  const PanoSettings& s = panoSettings();
  Geometry g;
  g.spherical = pano().spherical;
  g.flat = s.saveFormat != 0;
  result.geometry.aspect = s.savePanel ? 380.0f / 210.0f : static_cast<float>(s.outputWidth) / s.outputHeight;
  sortByAngle(main, nodes, result);
  placeImages(main, nodes, result, g);
  g.radius = g.images.front().transform.GetColumn(3).Length();
  result.geometry.radius = g.radius;
  result.geometry.zoom = 1 + s.maximumZoom * 0.01f;
  result.geometry.cycled = ringCycled(g);
  traceLog("Cycled %d\n", result.geometry.cycled);
  if (!g.spherical && !(g.top - g.bottom > 0)) return fail("images share no vertical band");
  if (!findSeams(g, result.geometry.cycled) && !g.spherical) return fail("neighbouring images do not meet in a seam");

  if (g.spherical)
    sphericalSourcePoints(g, pano().maxHeight);
  else
    flatSourcePoints(g);
  if (g.flat) straightenSeams(g);
  result.geometry.band = g.top - g.bottom;
  if (!(result.geometry.band > 0)) return fail("images share no vertical band");
  const float middle = (g.top + g.bottom) / 2;
  result.middleTilt = degrees(std::atan(middle / g.radius));
  result.geometry.fullZoomAngle =
      g.spherical ? 360.0f : degrees(2 * std::atan(result.geometry.band * result.geometry.aspect * 0.5 / g.radius / result.geometry.zoom));
  seamPositions(g, result);
  const size_t n = g.images.size();
  if (!(result.geometry.seamTop[n] > 0) || !(result.geometry.seamBottom[n] > 0)) return fail("the seams leave no width");

  const float covered = result.geometry.cycled ? 360.0f : panRange(main);
  pano().coveredAngle = covered;
  traceLog("pano_angle=%f\n", covered);
  if (const char* problem = outputSize(g, result)) return fail(problem);
  seamsInPixels(result);

  const float pan0 = nodes[main.images[result.order[0]].node].baseRotation().z;
  const float start = result.geometry.cycled ? (360.0f - result.angles.back()) * 0.5f
                                    : degrees(std::atan2(g.images[0].width, g.radius));
  result.geometry.leftPan = start + pan0;
  placeLinks(main.links, result, start, covered, g.spherical);
  for (const ComposeImage& c : g.images) {
    result.geometry.top.push_back(c.topLeft);
    result.geometry.top.push_back(c.topRight);
    result.geometry.bottom.push_back(c.bottomLeft);
    result.geometry.bottom.push_back(c.bottomRight);
  }
  result.geometry.imageCount = static_cast<int32_t>(n);
  result.geometry.tallestHeight = pano().maxHeight;
  result.geometry.firstWidth = main.images[result.order[0]].width;
  result.geometry.firstHeight = main.images[result.order[0]].height;
  const bool single = pano().singlePanorama != nullptr;
  if (!single) colourCorrections(*table, main, g, result.geometry.cycled);

  if (!resetOutput(main.work, result.width, result.height)) return fail("no memory for the output image");
  pano().composedWidth = result.width;
  pano().composedHeight = result.height;
  if (result.printMode == 1) return 0;

  if (single)
    main.work.Convert(*pano().singlePanorama, 0);
  else
    drawImages(*table, main, g, result);
  buildToneTables(s.autoBlend, s.autoContrast, 0, 20);
  applyTone(main.work, result.geometry.cycled, s.autoBlend, s.autoContrast);
  return 0;
}

