#pragma once

#include "zivurozuzidev/gridreport/dialogs/cell_prop_form.h"
#include "zivurozuzidev/gridreport/model/grid.h"

#include <QPixmap>
#include <QString>

// Small pieces the grid page editor's files share.
namespace zivurozuzidev {

// Every top-left cell of the client area, row by row, each range once.
template <class Visit>
void RMWalkTopLeftCells(TRMGridEx& grid, Visit visit)
{
    if (grid.ColCount() > 1 && grid.RowCount() > 1)
        RMWalkSelection(grid, TRMGridRect{1, 1, grid.ColCount() - 1, grid.RowCount() - 1}, visit);
}

// The reference of a dataset's field, "[Dataset.\"Field\"]", into reference;
// a name that would not read back as the same field is refused with a
// message (false).
bool RMFieldReference(const QString& dataSetName, const QString& fieldName, QString& reference);

// The picture in front of each entry of the drop-down field list.
QPixmap RMFieldPicture();

} // namespace zivurozuzidev
