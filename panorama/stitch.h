#pragma once
// The image ring: how one image hangs on it, how the ring is corrected as a whole, how
// well two neighbours match along their seam, and the search that places every image.
// The operations the module object dispatches to are declared in commands.h; this
// header adds what the ring's own files and the tests share.
#include <cstdint>
#include <utility>
#include <vector>

#include "panorama/commands.h"
#include "scene/vecmath.h"

class CQXRmain;
class CDskTbl;
struct NodeTransform;
struct camera;
struct CMtl;

// Search states of auto stitching.
enum AutoStitchState : int32_t {
  kAutoIdle = 0,
  kAutoSetUp = 1,
  kAutoSearch = 2,
  kAutoRefine = 3,
  kAutoCommonTilt = 4,
  kAutoFinePasses = 5,
  kAutoFinish = 7,
};

// One dimension of the search: a bounded scan around a start value.
struct ScanRange {
  float lower = 0, start = 0, upper = 0, current = 0, step = 0;
};

// What auto stitching keeps between idle cycles (module-wide, one instance).
struct StitchRun {
  int32_t autoState = kAutoIdle;
  int32_t current = 0;  // the image being placed (also the image the drags move)
  ScanRange pan, tilt;
  // The camera's turn toward the image being placed.
  bool turning = false;
  float turnPanFrom = 0, turnPanTo = 0, turnTiltFrom = 0, turnTiltTo = 0;
  uint32_t turnStart = 0;
  // Redraw pacing.
  uint32_t redrawDuration = 0, nextRedraw = 0, redrawStart = 0;
  bool redrawPending = false;
  int32_t redrawState = kAutoIdle;
  int32_t lastShown = -1;  // last image named in the batch status line
  int32_t facing = -1;     // the image facing the camera
};
StitchRun& stitchRun();

// The scene records the ring works on, reached in place; null pointers when absent.
struct RingScene {
  CDskTbl* table = nullptr;
  NodeTransform* transforms = nullptr;
  uint32_t transformCount = 0;
  CMtl* materials = nullptr;
  uint32_t materialCount = 0;
};
RingScene ringScene();
// While an instance lives, ringScene() gives what it found when the instance was made,
// without looking the records up again: for one search step, which changes records in
// place and never the table's layout.
class RingSceneCache {
 public:
  RingSceneCache();
  ~RingSceneCache();
  RingSceneCache(const RingSceneCache&) = delete;
  RingSceneCache& operator=(const RingSceneCache&) = delete;

 private:
  RingScene scene_;
  const RingScene* outer_;
};

// The 24-bit texture of image i's scene material, read and written in place; null
// pixels when the material has none.
struct ImageTexture {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};
ImageTexture imageTexture(CQXRmain& main, int32_t i);

// The common precondition: images loaded and a scene whose node array holds elements
// (and a transform for every image node).
bool ringReady(CQXRmain& main);
// Image i's node transform (i taken modulo the image count); the camera node's.
NodeTransform& imageNode(CQXRmain& main, int32_t i);
NodeTransform* cameraNode();
// The current camera record, or null.
camera* currentCamera();
// The length of the first image node's base position.
float ringRadius(CQXRmain& main);
// The image's node angles: pan (z), tilt (x), roll (y), in degrees.
float panOf(CQXRmain& main, int32_t i);
float tiltOf(CQXRmain& main, int32_t i);

// Puts the node at its rotation applied to the point (0, radius, 0).
void placeOnRing(NodeTransform& node, float radius);
// The camera's field of view after the ring's radius changed by ratio.
void scaleCameraFov(float ratio);

// After the lap of a closed ring whose steps disagree (the largest well above the
// median, as when one seam took up the angle the others lacked): the tilt difference
// across that seam is spread over the ring, the largest step is given the angle that
// matches its seam best, the other steps are re-spread for the lens that then closes
// the ring. Nothing changes when the steps agree, on an open ring
// or with fewer than three images. Returns the number of pair scores it took.
int closeRing(CQXRmain& main);

// Colour match along a seam: image a with the seam's end points (column x, row y) in its
// pixels, image b with the same points in its pixels. 20000 is a perfect match; a seam
// without a common sample scores 0. Also sets a's right and b's left seam corrections.
float SeamScore(CQXRmain& main, int32_t a, CVector topA, CVector bottomA, int32_t b, CVector topB,
                CVector bottomB);

// A seam score split in three, so that many can be scored at once: the job (found on the
// program's thread: the seam's ends and the textures it reads), the score (reads the
// job's pixels only: any thread), and its application (the seam corrections, back on the
// program's thread, in the order the one-thread search would have set them).
struct SeamJob {
  // kNone: no seam (parallel planes, a horizontal seam, no ring): scores 0 and touches
  // nothing; kWhole: a single panorama, scores 1; kScored: scored from the textures.
  enum Kind { kNone, kWhole, kScored } kind = kNone;
  int32_t a = 0, b = 0;
  ImageTexture textureA, textureB;
  CVector topA, bottomA, topB, bottomB;
  int32_t band = 0;
};
struct SeamOutcome {
  float score = 0.0f;
  int32_t correction[3] = {0, 0, 0};  // a's right and b's left seam correction
};
// Where the rows of a job's band lie: row k (of kSeamRows, evenly from the seam's bottom
// end to its top) in each texture, clamped inside it, and the column of the row's first
// sample (band centred on the seam). Two forms giving the same numbers: the plain one a
// row at a time, the one a seam score uses four rows at a time.
constexpr int kSeamRows = 100;
struct SeamBandRows {
  int32_t rowA[kSeamRows], rowB[kSeamRows], columnA[kSeamRows], columnB[kSeamRows];
};
void seamBandRowsPlain(const SeamJob& job, SeamBandRows& out);
void seamBandRows(const SeamJob& job, SeamBandRows& out);
SeamJob seamJob(CQXRmain& main, int32_t a, CVector topA, CVector bottomA, int32_t b, CVector topB, CVector bottomB);
// The job of pairScore(i, j) from the ring's current placement.
SeamJob pairSeam(CQXRmain& main, int32_t i, int32_t j);
SeamOutcome scoreSeam(const SeamJob& job);
// Scores the jobs on the threads the process may use; the outcomes in the jobs' order.
// A search asks for a batch every few tens of microseconds, so the scores go to helpers
// that stay awake between batches (lv::crewFor) rather than to workers woken each time.
std::vector<SeamOutcome> scoreSeams(const std::vector<SeamJob>& jobs);
// How many threads the search's scores use at once: a few, not every processor. A scan
// side has only ~2 useful trials in a batch, and every trial of a batch is moved on the
// program's thread first (measured, 24 views: the search 72 ms on three threads, 61 on
// four, 69 on six; the same bytes).
int searchThreads();
// Sets the corrections of a scored job; returns its score.
float applySeam(CQXRmain& main, const SeamJob& job, const SeamOutcome& outcome);
// pairScore of several pairs of one placement: scored at once, applied in their order.
std::vector<float> pairScores(CQXRmain& main, const std::vector<std::pair<int32_t, int32_t>>& pairs);

// One advance of a line scan: the value walks down from the start, then up from it;
// false once it passed the upper bound.
bool advanceScan(ScanRange& scan);
// Leaves the scan's current side: the positive side ends, the negative one turns.
void leaveScanSide(ScanRange& scan);
// A trial has fallen clearly below the best so far.
bool scanFellBelow(float score, float best, float threshold);

// One trial of the search (a moveImage while stitching) up to its seam score: what the
// best table and the status line take from it once it is scored.
struct TrialRecord {
  bool moved = false;  // false when the move was refused: nothing to record or show
  int32_t image = 0;
  float pan = 0, tilt = 0;  // the image's node angles after the move
  CVector angles;           // its node rotation, for the status line
  SeamJob seam;
};
// While an instance lives, moveImage moves the ring but leaves its seam unscored: the
// trial goes into the list, to be finished later by finishTrial, in order.
class TrialCollector {
 public:
  explicit TrialCollector(std::vector<TrialRecord>& into);
  ~TrialCollector();
  TrialCollector(const TrialCollector&) = delete;
  TrialCollector& operator=(const TrialCollector&) = delete;

 private:
  std::vector<TrialRecord>* outer_;
};
// The rest of moveImage for a trial: seam corrections, best table, status line.
void finishTrial(CQXRmain& main, const TrialRecord& trial, const SeamOutcome& outcome);

// The line scan of the search: from scan.start down to the lower bound, then up from
// the start to the upper bound, leaving a side as soon as a trial's score falls below
// threshold x the best so far (the image's best-table entry keeps the best placement,
// the ring stays where the last trial put it). Each trial is tryImage(place(value)).
// The trials of a side are moved one after another (each from where the one before left
// the ring) and their seams scored at once; the scan's rules then run over the scores in
// their order, and the ring goes back to where the last trial the rules reached left it.
// place may read the best table's pans and tilts (not its scores): a trial whose
// arguments the replay finds changed is moved again.
using TrialPlace = std::pair<float, float> (*)(CQXRmain& main, int32_t image, float value, float fixed);
void lineScan(CQXRmain& main, int32_t image, ScanRange& scan, float threshold, TrialPlace place, float fixed);

// The two passes of a seam score over one row of the band: the per-channel sums of
// a - b, and the sum of squares of each pixel's largest |a - b - mean| over its channels.
// a and b point at the row's first pixels (3 bytes each). Every form gives the same
// numbers; the vector forms exist for speed.
enum class SeamKernel { plain, sse2, avx2, avx512 };
// The fastest form this processor runs.
SeamKernel bestSeamKernel();
void seamRowSums(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]);
int64_t seamRowTotal(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]);
// The same passes over the rows of a whole band at once (what a seam score does): the
// vector sums carry from row to row instead of being added up at every row's end.
struct SeamSpan {
  const uint8_t* a;
  const uint8_t* b;
  int pixels;
  // The 48 bytes from the start of the row's last, partial block of 16 pixels may be
  // read in both textures (the vector forms then mask them instead of copying them).
  bool readAhead = false;
};
// Whether a row of `pixels` pixels from `row` in texture t may have its partial last block
// read in place: the 48 bytes from the block's start lie inside the texture.
bool seamTailFits(const ImageTexture& t, const uint8_t* row, int pixels);
// The rows of a band lie far apart in their textures, and a search trial's band is
// mostly rows no trial before it read (a tilt step moves every row): the first pass of
// the vector forms waits on memory more than it computes. They ask for the lines of the
// row this many rows ahead, which then arrive while the rows between are summed
// (measured on a ring of twelve 1600 x 1200 views: the search ~16% faster in the AVX-512
// form, ~18% in the AVX2 form; further ahead, or in the second pass, which finds the
// rows in the cache, gained nothing).
constexpr int kSeamPrefetchRows = 2;
void prefetchSeamSpan(const SeamSpan& span);
void seamBandSums(SeamKernel kernel, const SeamSpan* rows, int count, int64_t sum[3]);
int64_t seamBandTotal(SeamKernel kernel, const SeamSpan* rows, int count, const int32_t mean[3]);
