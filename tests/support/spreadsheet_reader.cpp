/*
 * Runs a workbook through ssconvert or Calc and turns what they write into text, tables and sheet
 * structures that tests can compare. The converters leave their files in temporary folders that
 * vanish on return, so the texts are loaded into the result's outputs first. CalcDisagreement runs
 * Calc itself and sets its sheets against CSV the caller already holds. ReadGnumericXml fills
 * GnumericSheet from the XML text, and the sheet's lookup methods then answer from those stored
 * maps and lists alone.
 */
#include "spreadsheet_reader.h"

#include "child_peak.h"
#include "office_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace testsupport {

namespace {

SsconvertRun Run(const QStringList& arguments)
{
    SsconvertRun run;
    QProcess process;
    process.start(QStringLiteral("ssconvert"), arguments);
    if (!testsupport::WaitForExit(process, 120)) {
        // The QProcess destructor waits for the killed program to end, so nothing is still running
        // when the caller's temporary folder is removed.
        process.kill();
        run.messages = QStringLiteral("ssconvert did not finish");
        return run;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.messages = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput()).trimmed();
    return run;
}

// An unreadable file and an empty one both give an empty string, so callers judge success by the
// run's ok, not by the text.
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
    // ssconvert puts the sheet number in place of %n, counting from 0, so a workbook of two sheets
    // leaves sheet0.csv and sheet1.csv.
    SsconvertRun run = Run({QStringLiteral("-S"), QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_csv"),
                            workbook, dir.filePath(QStringLiteral("sheet%n.csv"))});
    // Counting up keeps the outputs in sheet order and stops at the first number without a file. A
    // failed run may leave none, and outputs then stays empty.
    for (int n = 0; QFile::exists(dir.filePath(QStringLiteral("sheet%1.csv").arg(n))); ++n)
        run.outputs << ReadText(dir.filePath(QStringLiteral("sheet%1.csv").arg(n)));
    return run;
}

SsconvertRun SsconvertToXml(const QString& workbook)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("book.gnumeric"));
    SsconvertRun run = Run({QStringLiteral("-T"), QStringLiteral("Gnumeric_XmlIO:sax:0"), workbook, out});
    // Adds one entry even when no file was written, so the size of outputs does not tell success
    // from failure.
    run.outputs << ReadText(out);
    return run;
}

bool CalcAvailable()
{
    return !Soffice().isEmpty();
}

SsconvertRun CalcSheetsToCsv(const QString& workbook)
{
    SsconvertRun run;
    QTemporaryDir out;
    // Each run its own profile: test programs run side by side.
    QTemporaryDir profile;
    // Declared after both folders and so destroyed before them: on a timeout the killed process is
    // gone before its profile and output folders are deleted.
    QProcess process;
    // Comma, double quote, UTF-8, values not as shown, every sheet a file.
    StartOfficeConversion(process, profile.path(),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                          out.path(), {workbook});
    if (!testsupport::WaitForExit(process, 300)) {
        process.kill();
        run.messages = QStringLiteral("soffice did not finish");
        return run;
    }
    run.messages = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // The lines naming the files are looked for on both channels. The line break between them
    // keeps the last line of one from running into the first of the other.
    const QString said = QString::fromUtf8(process.readAllStandardOutput()) + QLatin1Char('\n') + run.messages;
    // "Writing sheet <name> -> <file>", one line a sheet in sheet order.
    static const QRegularExpression written(QStringLiteral(R"(Writing sheet .* -> (.+\.csv)\s*$)"),
                                            QRegularExpression::MultilineOption);
    for (auto it = written.globalMatch(said); it.hasNext();)
        run.outputs << ReadText(it.next().captured(1).trimmed());
    // A workbook of one sheet may be written without naming it.
    if (run.outputs.isEmpty())
        for (const QString& file : QDir(out.path()).entryList({QStringLiteral("*.csv")}, QDir::Files))
            run.outputs << ReadText(QDir(out.path()).filePath(file));
    // A clean exit is not enough, at least one sheet must have come out. A sheet whose text is
    // empty still counts.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && !run.outputs.isEmpty();
    return run;
}

namespace {

// The rows of a CSV text, each a list of fields, without the empty rows and
// columns around the cells: ssconvert writes a sheet from its first cell that
// holds something, Calc from A1.
QList<QStringList> CsvCells(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, so "a""b" reads as a"b. Commas and
            // line breaks there are plain content.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // A carriage return followed by a line feed ends one row, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else {
            field += c;
        }
    }
    // Takes in a last row that has no line break after it. A text that ends in a line break has
    // nothing left over and gains no extra row.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    // Trailing empty fields go first, because that turns a row of nothing but empty fields into an
    // empty list, which the next two loops can recognise. Empty rows between filled ones stay, as
    // they hold the rows below in place.
    for (QStringList& r : rows)
        while (!r.isEmpty() && r.back().isEmpty())
            r.removeLast();
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    while (!rows.isEmpty() && rows.front().isEmpty())
        rows.removeFirst();
    // The fewest empty fields that any filled row starts with. Rows of "", "", x and "", y give 1
    // and become "", x and y, so the columns stay aligned with each other.
    qsizetype leading = std::numeric_limits<qsizetype>::max();
    for (const QStringList& r : rows)
        if (!r.isEmpty()) {
            qsizetype empty = 0;
            // Needs no bounds check: after the trimming above, the last field of a row that is not
            // empty holds text.
            while (r[empty].isEmpty())
                ++empty;
            leading = std::min(leading, empty);
        }
    // The cut is capped at the row's own length, which covers the empty rows kept in the middle.
    for (QStringList& r : rows)
        r = r.mid(std::min(leading, r.size()));
    return rows;
}

// Equal text matches at once; otherwise both must parse as numbers, so 0.10 equals 0.1 but an
// empty cell differs from 0. The tolerance is 1e-9 up to a magnitude of 1 and grows with the
// larger number beyond it: around 2000000 it is 0.002.
bool SameCell(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    bool na = false, nb = false;
    const double x = a.toDouble(&na);
    const double y = b.toDouble(&nb);
    return na && nb && std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
}

} // namespace

QString CalcDisagreement(const QString& workbook, const QStringList& ssconvertCsv)
{
    const SsconvertRun calc = CalcSheetsToCsv(workbook);
    // A failed run returns a message, since an empty result would read as agreement.
    if (!calc.ok)
        return QStringLiteral("Calc did not read %1: %2").arg(workbook, calc.messages);
    // Sheets are paired by position below, so both lists must be equally long before either is
    // indexed.
    if (calc.outputs.size() != ssconvertCsv.size())
        return QStringLiteral("Calc reads %1 sheets, ssconvert %2").arg(calc.outputs.size()).arg(ssconvertCsv.size());
    QStringList differences;
    for (qsizetype s = 0; s < calc.outputs.size(); ++s) {
        const QList<QStringList> mine = CsvCells(calc.outputs[s]);
        const QList<QStringList> theirs = CsvCells(ssconvertCsv[s]);
        // Runs to the longer side; value() gives an empty row or field past the end, so an extra
        // filled cell on either side shows up as a difference.
        for (qsizetype r = 0; r < std::max(mine.size(), theirs.size()); ++r) {
            const QStringList a = mine.value(r);
            const QStringList b = theirs.value(r);
            // Only the first ten differences are kept. Their row and column count from the first
            // filled ones, not from A1: in a sheet that starts at B3, cell C5 is reported as row 3
            // column 2.
            for (qsizetype c = 0; c < std::max(a.size(), b.size()); ++c)
                if (!SameCell(a.value(c), b.value(c)) && differences.size() < 10)
                    differences << QStringLiteral("sheet %1 row %2 column %3: Calc \"%4\", ssconvert \"%5\"")
                                       .arg(s + 1)
                                       .arg(r + 1)
                                       .arg(c + 1)
                                       .arg(a.value(c), b.value(c));
        }
    }
    return differences.join(QLatin1Char('\n'));
}

const GnumericCell* GnumericSheet::Cell(int row, int column) const
{
    // The pointer leads into the map itself, so it holds only while the sheet lives and its cells
    // are not changed.
    const auto it = cells.constFind(qMakePair(row, column));
    return it == cells.cend() ? nullptr : &*it;
}

GnumericStyle GnumericSheet::StyleAt(int row, int column) const
{
    // Columns are x and rows are y in these rectangles. Where regions overlap, the first in file
    // order wins.
    for (const auto& [rect, style] : styles)
        if (rect.contains(column, row))
            return style;
    return {};
}

QPointF GnumericSheet::ObjectTopLeft(const GnumericObject& object) const
{
    // Only the first corner of the bound counts. For "C5:E9" with an offset starting "0.5 0.25"
    // the letters give 3 and the digits 5, and the result is (2.5, 4.25), counted from 0. Letters
    // work as base 26 with A as 1, so AB is 28. Missing offsets count as 0.
    const QString cell = object.bound.section(QLatin1Char(':'), 0, 0);
    int column = 0;
    int i = 0;
    for (; i < cell.size() && cell.at(i).isLetter(); ++i)
        column = column * 26 + (cell.at(i).unicode() - 'A' + 1);
    const int row = cell.mid(i).toInt();
    const QStringList offset = object.offset.split(QLatin1Char(' '));
    return {column - 1 + offset.value(0).toDouble(), row - 1 + offset.value(1).toDouble()};
}

// One forward pass in which sheet and style point at the entries being filled, and elements
// outside a sheet are ignored. Reading ends at the first XML error and returns the sheets gathered
// so far; an empty text gives an empty list.
QList<GnumericSheet> ReadGnumericXml(const QString& xml)
{
    QList<GnumericSheet> sheets;
    QXmlStreamReader reader(xml);
    GnumericSheet* sheet = nullptr;
    GnumericStyle* style = nullptr;
    QString parent;
    // Sees the attributes of the current element only, so it must be called before readElementText
    // moves the reader on. A missing attribute gives an empty string, which converts to 0.
    const auto attr = [&reader](const char* name) { return reader.attributes().value(QLatin1String(name)).toString(); };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("Sheet"))
            sheet = nullptr;
        // Without this, a later element named Top or Font would still be written into the last
        // region's style.
        if (reader.isEndElement() && reader.name() == QLatin1String("Styles"))
            style = nullptr;
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        if (name == QLatin1String("Sheet")) {
            sheets.append(GnumericSheet{});
            // Taken afresh after each append, which may move the list's elements.
            sheet = &sheets.last();
            sheet->hideGrid = attr("HideGrid") == QLatin1String("1");
            continue;
        }
        if (sheet == nullptr)
            continue;
        if (name == QLatin1String("Name") && sheet->name.isEmpty() && parent.isEmpty()) {
            sheet->name = reader.readElementText();
        } else if (name == QLatin1String("Names")) {
            // Passed over whole, so that a Name inside it cannot be taken for the sheet's.
            reader.skipCurrentElement();
        } else if (name == QLatin1String("Margins")) {
            parent = name;
        } else if (parent == QLatin1String("Margins") && reader.attributes().hasAttribute(QLatin1String("Points"))) {
            // Stored under the element's own name. The margins count as open until footer is met,
            // so one that came after it would not be stored.
            sheet->margins[name] = attr("Points").toDouble();
            if (name == QLatin1String("footer"))
                parent.clear();
        } else if (name == QLatin1String("orientation")) {
            sheet->orientation = reader.readElementText();
        } else if (name == QLatin1String("break")) {
            // Every break of the sheet lands in this one list, whichever element encloses it.
            sheet->pageBreaks << attr("pos").toInt();
        } else if (name == QLatin1String("Cols")) {
            sheet->defaultColumnPoints = attr("DefaultSizePts").toDouble();
        } else if (name == QLatin1String("Rows")) {
            sheet->defaultRowPoints = attr("DefaultSizePts").toDouble();
        } else if (name == QLatin1String("ColInfo") || name == QLatin1String("RowInfo")) {
            auto& sizes = name == QLatin1String("ColInfo") ? sheet->columnWidths : sheet->rowHeights;
            const int first = attr("No").toInt();
            // One entry can size a run: No 2 with Count 3 sets 2, 3 and 4. Without a Count it
            // sizes just its own.
            const int count = std::max(1, attr("Count").toInt());
            for (int i = 0; i < count; ++i)
                sizes[first + i] = attr("Unit").toDouble();
        } else if (name == QLatin1String("StyleRegion")) {
            // Both corners belong to a QRect built from two points, so the end column and row are
            // covered by the region.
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
            // Comes last because reading the text leaves the start element, and its attributes
            // with it.
            style->font[QStringLiteral("Name")] = reader.readElementText();
        } else if (style != nullptr
                   && (name == QLatin1String("Top") || name == QLatin1String("Bottom") || name == QLatin1String("Left")
                       || name == QLatin1String("Right"))) {
            // The blank is added even without a colour, so a Style of 0 alone is stored as "0 ".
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
            // Matches by prefix and keeps the full element name as the kind. The image type stays
            // empty until a Content element follows and fills it in on the latest object.
            sheet->objects.append({name, attr("ObjectBound"), attr("ObjectOffset"), attr("AnchorMode"), QString()});
        } else if (name == QLatin1String("Content") && !sheet->objects.isEmpty()) {
            sheet->objects.last().imageType = attr("image-type");
        }
    }
    return sheets;
}

} // namespace testsupport
