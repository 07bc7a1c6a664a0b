#include "spreadsheet_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace testsupport {

namespace {

SsconvertRun Run(const QStringList& arguments)
{
    SsconvertRun run;
    QProcess process;
    process.start(QStringLiteral("ssconvert"), arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        run.messages = QStringLiteral("ssconvert did not finish");
        return run;
    }
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.messages = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput()).trimmed();
    return run;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

bool SsconvertAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty();
}

SsconvertRun SsconvertSheetsToCsv(const QString& workbook)
{
    QTemporaryDir dir;
    SsconvertRun run = Run({QStringLiteral("-S"), QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_csv"),
                            workbook, dir.filePath(QStringLiteral("sheet%n.csv"))});
    for (int n = 0; QFile::exists(dir.filePath(QStringLiteral("sheet%1.csv").arg(n))); ++n)
        run.outputs << ReadText(dir.filePath(QStringLiteral("sheet%1.csv").arg(n)));
    return run;
}

SsconvertRun SsconvertToXml(const QString& workbook)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("book.gnumeric"));
    SsconvertRun run = Run({QStringLiteral("-T"), QStringLiteral("Gnumeric_XmlIO:sax:0"), workbook, out});
    run.outputs << ReadText(out);
    return run;
}

const GnumericCell* GnumericSheet::Cell(int row, int column) const
{
    const auto it = cells.constFind(qMakePair(row, column));
    return it == cells.cend() ? nullptr : &*it;
}

GnumericStyle GnumericSheet::StyleAt(int row, int column) const
{
    for (const auto& [rect, style] : styles)
        if (rect.contains(column, row))
            return style;
    return {};
}

QPointF GnumericSheet::ObjectTopLeft(const GnumericObject& object) const
{
    const QString cell = object.bound.section(QLatin1Char(':'), 0, 0);
    int column = 0;
    int i = 0;
    for (; i < cell.size() && cell.at(i).isLetter(); ++i)
        column = column * 26 + (cell.at(i).unicode() - 'A' + 1);
    const int row = cell.mid(i).toInt();
    const QStringList offset = object.offset.split(QLatin1Char(' '));
    return {column - 1 + offset.value(0).toDouble(), row - 1 + offset.value(1).toDouble()};
}

QList<GnumericSheet> ReadGnumericXml(const QString& xml)
{
    QList<GnumericSheet> sheets;
    QXmlStreamReader reader(xml);
    GnumericSheet* sheet = nullptr;
    GnumericStyle* style = nullptr;
    QString parent;
    const auto attr = [&reader](const char* name) { return reader.attributes().value(QLatin1String(name)).toString(); };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("Sheet"))
            sheet = nullptr;
        if (reader.isEndElement() && reader.name() == QLatin1String("Styles"))
            style = nullptr;
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        if (name == QLatin1String("Sheet")) {
            sheets.append(GnumericSheet{});
            sheet = &sheets.last();
            sheet->hideGrid = attr("HideGrid") == QLatin1String("1");
            continue;
        }
        if (sheet == nullptr)
            continue;
        if (name == QLatin1String("Name") && sheet->name.isEmpty() && parent.isEmpty()) {
            sheet->name = reader.readElementText();
        } else if (name == QLatin1String("Names")) {
            reader.skipCurrentElement();
        } else if (name == QLatin1String("Margins")) {
            parent = name;
        } else if (parent == QLatin1String("Margins") && reader.attributes().hasAttribute(QLatin1String("Points"))) {
            sheet->margins[name] = attr("Points").toDouble();
            if (name == QLatin1String("footer"))
                parent.clear();
        } else if (name == QLatin1String("orientation")) {
            sheet->orientation = reader.readElementText();
        } else if (name == QLatin1String("break")) {
            sheet->pageBreaks << attr("pos").toInt();
        } else if (name == QLatin1String("Cols")) {
            sheet->defaultColumnPoints = attr("DefaultSizePts").toDouble();
        } else if (name == QLatin1String("Rows")) {
            sheet->defaultRowPoints = attr("DefaultSizePts").toDouble();
        } else if (name == QLatin1String("ColInfo") || name == QLatin1String("RowInfo")) {
            auto& sizes = name == QLatin1String("ColInfo") ? sheet->columnWidths : sheet->rowHeights;
            const int first = attr("No").toInt();
            const int count = std::max(1, attr("Count").toInt());
            for (int i = 0; i < count; ++i)
                sizes[first + i] = attr("Unit").toDouble();
        } else if (name == QLatin1String("StyleRegion")) {
            const QRect rect(QPoint(attr("startCol").toInt(), attr("startRow").toInt()),
                             QPoint(attr("endCol").toInt(), attr("endRow").toInt()));
            sheet->styles.append({rect, GnumericStyle{}});
            style = &sheet->styles.last().second;
        } else if (name == QLatin1String("Style") && style != nullptr) {
            for (const QXmlStreamAttribute& a : reader.attributes())
                style->attributes[a.name().toString()] = a.value().toString();
        } else if (name == QLatin1String("Font") && style != nullptr) {
            for (const QXmlStreamAttribute& a : reader.attributes())
                style->font[a.name().toString()] = a.value().toString();
            style->font[QStringLiteral("Name")] = reader.readElementText();
        } else if (style != nullptr
                   && (name == QLatin1String("Top") || name == QLatin1String("Bottom") || name == QLatin1String("Left")
                       || name == QLatin1String("Right"))) {
            style->borders[name] = attr("Style") + QLatin1Char(' ') + attr("Color");
        } else if (name == QLatin1String("Cell")) {
            GnumericCell cell;
            cell.valueType = attr("ValueType").toInt();
            const int row = attr("Row").toInt();
            const int col = attr("Col").toInt();
            cell.text = reader.readElementText();
            sheet->cells.insert(qMakePair(row, col), cell);
        } else if (name == QLatin1String("Merge")) {
            sheet->merges << reader.readElementText();
        } else if (name.startsWith(QLatin1String("SheetObject"))) {
            sheet->objects.append({name, attr("ObjectBound"), attr("ObjectOffset"), attr("AnchorMode"), QString()});
        } else if (name == QLatin1String("Content") && !sheet->objects.isEmpty()) {
            sheet->objects.last().imageType = attr("image-type");
        }
    }
    return sheets;
}

} // namespace testsupport
