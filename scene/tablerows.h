#pragma once
// Editing rows of a scene table in place: the sibling chains of the node tree, new
// objects and nodes, and the removal of nodes with every index that points past them.
// The panorama engine uses them for the scene objects of its hotspots.
#include <cstdint>

class CDskTbl;

// The first node of the sibling chain that holds node: its parent's first child, else
// found by following the next-sibling links backwards. kNone for a node outside the array.
uint16_t firstSibling(const CDskTbl& table, uint16_t node);
// The node whose next sibling is node; kNone when node starts its chain.
uint16_t previousSibling(const CDskTbl& table, uint16_t node);
// The last node of node's sibling chain.
uint16_t lastSibling(const CDskTbl& table, uint16_t node);

// Inserts count objects before position (beyond the end: appended), each with every
// descriptor index none. The position used, or kNone.
int32_t insertObjects(CDskTbl& table, int32_t position, uint32_t count);
// Inserts count new nodes and as many node transforms before position. The position
// used, or kNone. Indices of the nodes that move up are not changed.
int32_t insertNodes(CDskTbl& table, int32_t position, uint32_t count);

// Removes count nodes from first on, with their node transforms. The children of the
// first node take its place in its sibling chain and get its parent; every index of the
// remaining nodes, cameras, lights and the current node that lay above the removed range
// falls by count, and indices into the range become none. 1 done, 0 for a range outside
// the node array.
int removeNodes(CDskTbl& table, uint16_t first, uint16_t count);

// Replaces the array at descriptor index by a copy without the rows first..first+count-1
// (a fresh block of the same descriptor). 1 done, 0 for rows outside the array.
int deleteRows(CDskTbl& table, uint16_t index, uint32_t elementSize, uint32_t first, uint32_t count);
