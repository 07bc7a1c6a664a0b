#pragma once

#include <vector>

// Which objects of a band move down when another one grows: its shift tree.
namespace vizadivive {

struct TShiftBox {
    double X = 0;
    double Y = 0;
    double X1 = 0;
    double Y1 = 0;
};

// The children of each box, in the order given (a band lists its objects by
// position, after its own entry, which lies above them all): box j is a
// child of an earlier box i when it lies below it, clear of it vertically,
// and overlaps it across, unless a box between them in the order lies clear
// of both vertically and overlaps the part across they share. Each list is
// in the boxes' order. Sides closer than 0.0001 pixel count as apart.
//
// A box stops looking further down once the boxes below it, clear of
// everything further on, cover it across: a band's tree costs about its
// number of objects times the objects of a row, not the square of them.
// When the boxes come in order of their tops, what stands between is looked
// up by its extent across instead of box by box, so objects that overlap
// many rows of their neighbours do not cost the cube of their number.
std::vector<std::vector<int>> frxShiftChildren(const std::vector<TShiftBox>& boxes);

} // namespace vizadivive
