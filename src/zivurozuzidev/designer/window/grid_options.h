#pragma once

#include "zivurozuzidev/core/model/units.h"

// The designer's grid: whether it is shown and snapped to, the unit of
// measure and the grid's step in each unit (the unit chooses which; dialog
// pages use their own). The working values are what the page editors use;
// a report with its own settings changes only them. The Save copies are the
// designer's own options, kept in the settings.
namespace zivurozuzidev {

struct TRMDesignerGridOptions {
    bool GridAlign = true;
    bool SaveGridAlign = true;
    bool ShowGrid = false;
    bool SaveShowGrid = false;
    TRMUnitType UnitType = TRMUnitType::rmutCentimeters;
    TRMUnitType SaveUnitType = TRMUnitType::rmutCentimeters;
    double GridSizeCM = 0.5;
    double SaveGridSizeCM = 0.5;
    double GridSizeIN = 0.1;
    double SaveGridSizeIN = 0.1;
    int GridSizePT = 8;
    int SaveGridSizePT = 8;
    int GridSizeDialogForm = 8;
    int SaveGridSizeDialogForm = 8;

    // The Save copies take the working values.
    void Store()
    {
        SaveGridAlign = GridAlign;
        SaveShowGrid = ShowGrid;
        SaveUnitType = UnitType;
        SaveGridSizeCM = GridSizeCM;
        SaveGridSizeIN = GridSizeIN;
        SaveGridSizePT = GridSizePT;
        SaveGridSizeDialogForm = GridSizeDialogForm;
    }
};

} // namespace zivurozuzidev
