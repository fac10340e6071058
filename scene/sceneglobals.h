#pragma once
// Process-wide values of the scene evaluation, shared by the scene stream, the
// navigation controller and the tracks: the frame the animation shows, the time of the
// last motion input, the visible list with its clip extents, and the root matrix that
// light offsets are expressed in. One thread touches them (the GUI thread).
#include "scene/dsktbl.h"
#include "scene/vecmath.h"

// The animation frame of the last SceneTables::Animate, wrapped into [0, last frame).
extern float animationFrame;
// timeGetTime milliseconds of the last motion input (TouchCurrentNode, MoveCurrent).
extern double lastInputTime;

// Node indices to draw, filled by SceneTables::EvaluateNode at the caller's count.
extern IndexList visibleNodes;
// Far and near extent of what the last evaluation listed; cameras without clip
// distances of their own take them.
extern float defaultFarClip;
extern float defaultNearClip;
// The parent matrix of the last evaluation that started at node 0.
extern matrix sceneRootMatrix;

// Sort order of the visible list: ascending depth key over u16 indices into the node
// array set with setDepthSortNodes; keys that are not finite numbers go last. A strict
// weak order (std::sort), and the same order as a qsort comparison.
void setDepthSortNodes(const node* nodes, int count);
bool NodeDepthBefore(uint16_t a, uint16_t b);
int CompareNodeDepth(const void* a, const void* b);
