#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

// Spreadsheet files checked by an outside reader: ssconvert (gnumeric) turns
// a workbook into CSV, one file per sheet, or into its XML form, which
// ReadGnumericXml takes apart into what the tests compare: cells, styles,
// merged areas, column widths, row heights, print settings and pictures.
namespace testsupport {

struct SsconvertRun {
    // The tool ran and exited with 0.
    bool ok = false;
    // Everything it printed; a clean file gives nothing.
    QString messages;
    // The CSV text of each sheet, or the XML text, as UTF-8.
    QStringList outputs;
};

bool SsconvertAvailable();
// Every sheet of the workbook as CSV.
SsconvertRun SsconvertSheetsToCsv(const QString& workbook);
// The workbook in gnumeric's uncompressed XML form.
SsconvertRun SsconvertToXml(const QString& workbook);

// A second reader beside gnumeric: LibreOffice Calc (headless soffice)
// turns every sheet of the workbook into CSV, in sheet order. Not ok when
// soffice is missing, fails or writes no sheet.
bool CalcAvailable();
SsconvertRun CalcSheetsToCsv(const QString& workbook);
// What Calc reads differently from ssconvert's CSV of the same workbook,
// sheet by sheet and cell by cell (numbers compared as numbers, empty cells
// at the ends of rows and sheets ignored); empty when both read the same.
QString CalcDisagreement(const QString& workbook, const QStringList& ssconvertCsv);

struct GnumericStyle {
    // The attributes of the style element (HAlign, VAlign, WrapText,
    // Rotation, Shade, Fore, Back, Format, ...).
    QMap<QString, QString> attributes;
    // The font's attributes (Unit, Bold, Italic, Underline, StrikeThrough)
    // and its name under "Name".
    QMap<QString, QString> font;
    // Per side (Top, Bottom, Left, Right): "style color".
    QMap<QString, QString> borders;
};

struct GnumericCell {
    // 40 number, 60 string.
    int valueType = 0;
    QString text;
};

struct GnumericObject {
    QString kind;
    QString bound;
    QString offset;
    QString anchor;
    QString imageType;
};

struct GnumericSheet {
    QString name;
    bool hideGrid = false;
    // Points, by "top", "bottom", "left", "right", "header", "footer".
    QMap<QString, double> margins;
    QString orientation;
    QList<int> pageBreaks;
    double defaultColumnPoints = 0;
    double defaultRowPoints = 0;
    // Points, only the columns and rows the file sizes.
    QMap<int, double> columnWidths;
    QMap<int, double> rowHeights;
    QMap<QPair<int, int>, GnumericCell> cells; // (row, column)
    QStringList merges;
    QList<QPair<QRect, GnumericStyle>> styles;
    QList<GnumericObject> objects;

    const GnumericCell* Cell(int row, int column) const;
    // The style of a cell; an empty one when no region covers it.
    GnumericStyle StyleAt(int row, int column) const;
    double ColumnPoints(int column) const { return columnWidths.value(column, defaultColumnPoints); }
    double RowPoints(int row) const { return rowHeights.value(row, defaultRowPoints); }
    // A picture's top-left corner as column and row, each with the fraction
    // of the cell it starts into (the reader names a corner on a cell's edge
    // by the cell before it and a fraction of 1).
    QPointF ObjectTopLeft(const GnumericObject& object) const;
};

QList<GnumericSheet> ReadGnumericXml(const QString& xml);

} // namespace testsupport
