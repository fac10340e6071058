#pragma once
// The node tree of a scene is held in 16-bit links (parent, next sibling, first child)
// that arrive from outside: messages, files, other modules. Every walk over the tree
// recurses or loops along them, so one pass makes them safe before any walk runs.
class CDskTbl;

// Links outside the node array become 0xFFFF; a type index outside the array of its
// node's type becomes 0xFFFF; every sibling or child link to a node that the walk
// has already reached is cut, and every parent chain that loops is cut at the node
// that closes the loop. Afterwards each node is reached at most once from any root.
void ValidateNodeLinks(CDskTbl& table);
