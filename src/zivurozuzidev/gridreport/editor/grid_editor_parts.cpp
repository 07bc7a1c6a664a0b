/*
 * Builds the bracketed reference text of a dataset field and draws the small picture of the field
 * list; neither function keeps state, and a refused name leaves the caller's reference as it was.
 */
#include "zivurozuzidev/gridreport/editor/grid_editor_parts.h"

#include "zivurozuzidev/designer/window/designer_entries.h"

#include <QPainter>

namespace zivurozuzidev {

bool RMFieldReference(const QString& dataSetName, const QString& fieldName, QString& reference)
{
    const QString inner = dataSetName + QStringLiteral(".\"") + fieldName + QLatin1Char('"');
    if (fieldName.contains(u'"') || !RMFieldReferenceReadsBack(inner)) {
        RMRefuseFieldReference(inner);
        return false;
    }
    reference = QLatin1Char('[') + inner + QLatin1Char(']');
    return true;
}

QPixmap RMFieldPicture()
{
    // A small table: a header strip over two ruled rows.
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(Qt::white);
    // A one-pixel pen makes drawRect cover columns 0 to 11 and rows 1 to 11.
    painter.drawRect(0, 1, 11, 10);
    painter.fillRect(1, 2, 10, 3, QColor(0, 0, 128));
    painter.drawLine(1, 8, 10, 8);
    return picture;
}

} // namespace zivurozuzidev
