#pragma once

#include <QSizeF>

// The alignment toolbar's commands and the drawing-order commands over the
// designer's selection. The first selected object is the reference; objects
// whose restrictions forbid the change are skipped. A command that runs sets
// the designer's Modified, which takes the undo snapshot.
namespace vizadivive {

class TfrxCustomDesigner;

enum class TfrxAlignCommand : quint8 {
    AlignLefts,
    AlignHorzCenters,
    AlignRights,
    AlignTops,
    AlignVertCenters,
    AlignBottoms,
    SpaceHorz,
    SpaceVert,
    CenterHorz,
    CenterVert,
    SameWidth,
    SameHeight,
};

// Runs one command on the designer's selection. workspaceExtent is the
// workspace's size divided by the designer's scale: views not on a band are
// centred in it. Returns whether the command ran (and set Modified).
bool frxAlignSelection(TfrxCustomDesigner& designer, TfrxAlignCommand command, QSizeF workspaceExtent);

// Whether bring to front and send to back are enabled.
bool frxCanChangeDrawingOrder(TfrxCustomDesigner& designer);
// Moves every selected printable object to the end (front) or start (back)
// of its parent's children, then rebuilds the designer's lists with the
// page as the only selected object.
void frxBringToFront(TfrxCustomDesigner& designer);
void frxSendToBack(TfrxCustomDesigner& designer);

} // namespace vizadivive
