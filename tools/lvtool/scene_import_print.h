#pragma once
// Text print-out of an imported scene table, compared by the importer's tests.
#include <cstdio>
#include <vector>

class CDskTbl;
struct CPortDef;

void printSceneTable(std::FILE* out, CDskTbl& table);
void printPortDefinitions(std::FILE* out, const std::vector<CPortDef>& definitions);
