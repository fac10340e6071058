#pragma once
// Sorts the faces of every mesh of a scene table by material index, when a mesh mixes
// materials (the order within one material is kept).
class CDskTbl;
void SortFaces(CDskTbl& table);
