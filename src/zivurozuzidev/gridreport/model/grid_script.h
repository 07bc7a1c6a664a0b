#pragma once

// What report scripts reach of grids beyond their published properties:
// the classes of units "RM_Grid" (the grid, the text blocks) and
// "RM_GridReport" (the grid page and report), the grid's cells, sizes,
// naming, merging and row and column operations, and the page's row bands
// and text blocks. Indexes are checked: a bad one is a script error.
namespace zivurozuzidev {

class TZsInterpreterAdapter;

// Once per adapter.
void RMRegisterGridScriptNames(TZsInterpreterAdapter& adapter);

} // namespace zivurozuzidev
