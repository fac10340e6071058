#pragma once
// The height-field strip generator: a strip record's grid of 16-bit heights becomes
// triangle strips of row bands, each handed to the bound engine's draw-strip callback.
#include "irender.h"

struct strip;
class CDskTbl;

// The callbacks of the bound engine (only draw strip is called).
using AlwaysTrueCallback = int (*)();
void SetStripCallbacks(DrawStripCallback drawStrip, AlwaysTrueCallback alwaysTrue, BoxInViewCallback boxInView);
DrawStripCallback drawStripCallback();

// Draws one strip; returns 2 x columns (the vertices of one row).
int GenerateStrip(const strip& record);
