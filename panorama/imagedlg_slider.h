#pragma once
// The image dialog's slider and rotation: where a released slider glides, the rotation
// spin and its label, "Reverse", and which image the preview shows for a position.
#include <cstdint>
#include <string>
#include <vector>

// Where the slider rests after a release at position: the remainder within its image
// snaps down below 2/7 of the units, up above 5/7, and stays otherwise.
int32_t glideTarget(int32_t position, int32_t units);
// The positions the glide passes through on its way to the target, the target last:
// steps of max(1, units / 16), one every kGlideStepMs.
std::vector<int32_t> glidePositions(int32_t position, int32_t units);
constexpr int32_t kGlideStepMs = 10;

// The rotation after a spin step of delta quarter turns (0..3).
int32_t spinRotation(int32_t rotation, int32_t delta);
// The label beside the spin: the word (translated by the caller), a blank and "90",
// "180" or "270"; the plain word for 0.
std::string rotateLabel(const std::string& word, int32_t rotation);
// "Reverse" mirrors the slider.
int32_t reversedPosition(int32_t position, int32_t count, int32_t units);

// The image the preview shows for a slider position and how far it has slid towards the
// next one (0..1); with reverse the index counts from the end.
struct PreviewSpot {
  int32_t index = 0;
  float fraction = 0.0f;
};
PreviewSpot previewSpot(int32_t position, int32_t count, int32_t units, bool reverse);
// Views of a single panorama's strip: the integer part of max(1, aspect x 1.3333333) + 1.
int32_t panoramaViews(int32_t width, int32_t height, int32_t rotation);
// How far a single panorama's strip, scaled to stripWidth pixels, is scrolled at a
// slider position: the slider's whole range ((stops - 1) x units) runs over the part of
// the strip that a view of viewWidth pixels does not show.
int32_t panoramaStripOffset(int32_t position, int32_t units, int32_t stops, int32_t stripWidth, int32_t viewWidth);

// Which of the dialog's controls a list shows: the slider with more than one image or
// for a panorama; "Reverse" with two images or more (not for a panorama) and the
// rotation spin, both only when several images are chosen (multiple selection).
struct ShownControls {
  bool slider = false;
  bool reverse = false;
  bool rotation = false;
};
ShownControls shownControls(bool multiSelect, int32_t count, bool panorama);
