#pragma once

// The designer's grid: whether it is shown and snapped to, and its step in
// each unit (the report's unit chooses which; dialog pages use their own).
namespace zivurozuzidev {

struct TRMDesignerGridOptions {
    bool ShowGrid = false;
    bool GridAlign = true;
    double GridSizeCM = 0.5;
    double GridSizeIN = 0.1;
    int GridSizePT = 8;
    int GridSizeDialogForm = 8;
};

} // namespace zivurozuzidev
