/*
 * Turns report pages into plain text in a single-byte or double-byte code page. Between Start and
 * Finish, StartPage empties the matrix, ExportObject adds the visible views to it, and FinishPage
 * writes the page. Writing a page measures its objects to choose the pixels per character cell,
 * lays their lines out on a grid of bytes, optionally narrows blank columns, and sends the trimmed
 * rows to the target. The cell size, the matrix and two scratch buffers are shared state of the
 * filter, so the pages must come one after another. The dialog at the end only copies options to
 * and from the filter's fields.
 */
#include "vizadivive/exports/text_export.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <utility>
#include <vector>

namespace vizadivive {

namespace {

// Characters and lines from positions in pixels: only finite values in
// range are converted; the rest stand far outside any grid.
int Rnd(double value)
{
    // Only NaN differs from itself. It has to be caught here because clamp would let it through,
    // and converting it to int is undefined. The limits of 1e9 fit an int. Ties go to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (!(value == value))
        return 0;
    // Ties to even: the default rounding mode, which the program keeps.
    return int(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}

// A line padded with spaces to width characters by the alignment (a line of
// width or more characters stays as it is), written at column x of a grid
// cols wide: only the padding that lands on the grid is made, so the cost
// follows the grid, not the object's width.
void WriteAligned(TfrxTextGrid& grid, int x, int y, const QByteArray& line, int width, TfrxHAlign align,
                  QByteArray& run)
{
    const qint64 length = line.size();
    qint64 before = 0;
    qint64 after = 0;
    if (length < width) {
        if (align == TfrxHAlign::haRight) {
            before = width - length;
        } else if (align == TfrxHAlign::haCenter) {
            // The two halves are cut separately: width 10 with 5 characters gives 5 - 2 = 3 spaces
            // before and 2 after, while width 9 with 4 gives 2 before and 3 after.
            before = std::max(0, width / 2 - int(length / 2));
            after = std::max<qint64>(0, width - before - length);
        } else {
            after = width - length;
        }
    }
    // Spaces left of the grid write nothing; spaces past its right edge
    // neither, and nor does a line that starts there.
    qint64 start = x;
    // Only padding is skipped, never characters of the line. With x = -3 and 5 spaces before, 3
    // are dropped and the run starts at column 0 with 2 spaces. With x = -10 all 5 go, start
    // becomes -5, and Write clips the line itself. The line's own column, start + before, stays
    // the same either way.
    const qint64 skipped = std::clamp<qint64>(-start, 0, before);
    start += skipped;
    before -= skipped;
    const qint64 cols = grid.Cols();
    before = std::min(before, std::max<qint64>(0, cols - start));
    const qint64 lineAt = start + before;
    // The text lies past the right edge, but the padding before it may still cover cells and must
    // overwrite what earlier objects left there.
    if (lineAt >= cols) {
        if (before > 0) {
            run.fill(' ', qsizetype(before));
            grid.Write(int(start), y, run);
        }
        return;
    }
    after = std::min(after, std::max<qint64>(0, cols - lineAt - length));
    // The buffer is reused from line to line, so the three fills below must cover each of its
    // bytes, or remains of an earlier line would show.
    run.resize(qsizetype(before + length + after));
    char* at = run.data();
    std::fill_n(at, before, ' ');
    std::copy_n(line.constData(), length, at + before);
    std::fill_n(at + before + length, after, ' ');
    grid.Write(int(start), y, run);
}

} // namespace

// --- TfrxTextGrid ---

TfrxTextGrid::TfrxTextGrid(int cols, int rows, int codePage)
    : cols_(std::max(0, cols))
    , rows_(std::max(0, rows))
    , codePage_(codePage)
    , bytes_(qsizetype(cols_) * rows_, ' ')
    , kinds_(std::size_t(cols_) * std::size_t(rows_), Single)
{
}

// Positions outside the grid read as a space instead of failing.
char TfrxTextGrid::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= cols_ || y >= rows_)
        return ' ';
    return bytes_[qsizetype(Index(x, y))];
}

// Resets the byte and its kind together, since a space still marked Lead or Trail would mislead
// later repairs. The position is not checked here.
void TfrxTextGrid::Blank(int x, int y)
{
    bytes_[qsizetype(Index(x, y))] = ' ';
    kinds_[Index(x, y)] = Single;
}

// Overwrites row y from column x, clipping at both edges. It keeps the rule that a Lead cell is
// followed by its Trail cell, so no row ever holds half of a double-byte character. first and last
// record the columns touched, for the repair of both ends at the bottom.
void TfrxTextGrid::Write(int x, int y, const QByteArray& bytes)
{
    if (y < 0 || y >= rows_)
        return;
    int first = -1;
    int last = -1;
    // No lead byte is below 0x80: a run of such bytes goes in as it is.
    const bool single = std::none_of(bytes.cbegin(), bytes.cend(), [](char c) { return (uchar(c) & 0x80) != 0; });
    if (single) {
        const qint64 from = std::max<qint64>(x, 0);
        // With x = -3, ten bytes and 80 columns, from is 0 and to is 7, so copying begins at the
        // fourth byte. The sum is made in 64 bits so that a far column cannot overflow.
        const qint64 to = std::min<qint64>(qint64(x) + bytes.size(), cols_);
        if (from < to) {
            std::copy_n(bytes.constData() + (from - x), to - from, bytes_.data() + Index(int(from), y));
            // The kinds are reset too, because these cells may have held halves of double-byte
            // characters.
            std::fill_n(kinds_.data() + Index(int(from), y), to - from, quint8(Single));
            first = int(from);
            last = int(to - 1);
        }
    }
    for (int i = 0; i < bytes.size() && !single; ++i) {
        // A lead byte at the very end of the run has no partner and is written as a single byte.
        const bool lead = platform::IsDBCSLeadByte(uchar(bytes[i]), codePage_) && i + 1 < bytes.size();
        const int col = x + i;
        if (col >= 0 && col < cols_) {
            bytes_[qsizetype(Index(col, y))] = bytes[i];
            // The cell becomes Lead below only once its trail byte is known to fit in the grid.
            kinds_[Index(col, y)] = Single;
            if (first < 0)
                first = col;
            last = col;
        }
        if (lead) {
            const int trail = col + 1;
            if (col >= 0 && col < cols_ && trail < cols_)
                kinds_[Index(col, y)] = Lead;
            if (trail >= 0 && trail < cols_) {
                bytes_[qsizetype(Index(trail, y))] = bytes[i + 1];
                kinds_[Index(trail, y)] = Trail;
                if (first < 0)
                    first = trail;
                last = trail;
            }
            // Half of a character cut by the grid's edge is not kept.
            if (col < 0 && trail == 0)
                Blank(0, y);
            if (trail >= cols_ && col >= 0 && col < cols_)
                Blank(col, y);
            // The trail byte is consumed here. Tested on its own it could pass for a lead byte, as
            // the two ranges overlap in double-byte code pages, and the rest of the run would be
            // paired wrongly.
            ++i;
        }
    }
    if (first < 0)
        return;
    // Characters the run cut in half lose their other half.
    if (first > 0 && kinds_[Index(first - 1, y)] == Lead)
        Blank(first - 1, y);
    if (last + 1 < cols_ && kinds_[Index(last + 1, y)] == Trail)
        Blank(last + 1, y);
}

// Returns the columns to keep as ascending pairs of first column and count. Of each stretch of
// blank columns the first two stay, and the last column of the grid is always kept. With 10
// columns and ink only in 0 and 6, the result is (0, 3) and (6, 4).
std::vector<std::pair<int, int>> TfrxTextGrid::SqueezedColumns() const
{
    std::vector<std::pair<int, int>> runs;
    if (cols_ < 2) {
        if (cols_ == 1)
            runs.emplace_back(0, 1);
        return runs;
    }
    // Which columns hold anything but a space: every row's bytes, eight at a
    // time, differ from spaces where the column is inked.
    constexpr quint64 kSpaces = 0x2020202020202020ULL;
    // Rounded up to whole words: 20 columns take 3 words, of which 2 are full. The third is preset
    // to spaces, so its 4 unused bytes stay zero after the XOR.
    const std::size_t words = (std::size_t(cols_) + 7) / 8;
    std::vector<quint64> inked(words, 0);
    const std::size_t whole = std::size_t(cols_) / 8;
    for (int y = 0; y < rows_; ++y) {
        const char* row = bytes_.constData() + Index(0, y);
        for (std::size_t w = 0; w < whole; ++w) {
            quint64 chunk;
            std::memcpy(&chunk, row + w * 8, 8);
            // A space XORed with a space is zero, so a byte of the result is nonzero as soon as
            // one row has something else in that column.
            inked[w] |= chunk ^ kSpaces;
        }
        if (whole < words) {
            quint64 chunk = kSpaces;
            std::memcpy(&chunk, row + whole * 8, std::size_t(cols_) - whole * 8);
            inked[whole] |= chunk ^ kSpaces;
        }
    }
    // The words are copied back to bytes the way they were read, so byte x stands for column x on
    // either byte order.
    std::vector<unsigned char> column(words * 8);
    std::memcpy(column.data(), inked.data(), words * 8);
    // Extends the last run when x directly follows it, else opens a new one; this needs the
    // columns in ascending order.
    const auto keep = [&runs](int x) {
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.emplace_back(x, 1);
    };
    int blanks = 0;
    for (int x = 0; x < cols_ - 1; ++x) {
        if (column[std::size_t(x)] != 0)
            blanks = 0;
        else if (++blanks > 2)
            continue;
        keep(x);
    }
    keep(cols_ - 1);
    return runs;
}

// --- TfrxSimpleTextExport ---

const platform::TClassInfo& TfrxSimpleTextExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxSimpleTextExport>;
    using F = TfrxSimpleTextExport;
    // Built on the first call and shared afterwards. DeleteEmptyColumns is a property here but has
    // no check box in the dialog below.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxSimpleTextExport"), TfrxCustomExportFilter::StaticClassInfo(),
        {
            P::Bool(
                "PageBreaks", [](const F& f) { return f.PageBreaks; }, [](F& f, bool v) { f.PageBreaks = v; })
                .Default(true),
            P::Bool(
                "Frames", [](const F& f) { return f.Frames; }, [](F& f, bool v) { f.Frames = v; })
                .Default(false),
            P::Bool(
                "EmptyLines", [](const F& f) { return f.EmptyLines; }, [](F& f, bool v) { f.EmptyLines = v; })
                .Default(false),
            P::Bool(
                "OEMCodepage", [](const F& f) { return f.OEMCodepage; }, [](F& f, bool v) { f.OEMCodepage = v; })
                .Default(false),
            P::Bool(
                "OpenAfterExport", [](const F& f) { return f.OpenAfterExport; },
                [](F& f, bool v) { f.OpenAfterExport = v; })
                .Default(false),
            P::Bool(
                "DeleteEmptyColumns", [](const F& f) { return f.DeleteEmptyColumns; },
                [](F& f, bool v) { f.DeleteEmptyColumns = v; })
                .Default(true),
        });
    return info;
}

TfrxSimpleTextExport::TfrxSimpleTextExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    SetDefaults();
}

TfrxSimpleTextExport::TfrxSimpleTextExport(Unregistered tag) : TfrxCustomExportFilter(tag)
{
    SetDefaults();
}

std::unique_ptr<TfrxSimpleTextExport> TfrxSimpleTextExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxSimpleTextExport>(new TfrxSimpleTextExport(Unregistered{}));
}

TfrxSimpleTextExport::~TfrxSimpleTextExport() = default;

// Both texts are looked up once, when the filter is built, while GetDescription looks its text up
// at each call.
void TfrxSimpleTextExport::SetDefaults()
{
    FilterDesc = frxResources().Get(QStringLiteral("8801"));
    DefaultExt = frxResources().Get(QStringLiteral("8802"));
}

QString TfrxSimpleTextExport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("SimpleTextExport"));
}

int TfrxSimpleTextExport::ShowModal()
{
    // A caller that supplied a stream has already chosen the destination, so no dialog appears and
    // the export goes on.
    if (Stream != nullptr)
        return mrOk;
    TfrxSimpleTextExportDialog dialog(*this);
    return dialog.Execute();
}

bool TfrxSimpleTextExport::Start()
{
    if (!target_.Open(*this, false))
        return false;
    // Worked out once for the whole export from the code page, so OEMCodepage must not change
    // before Finish: DrawObject would take its short cut on an outdated answer.
    asciiKept_ = frxCodePageKeepsAscii(CodePage());
    matrix_ = frxNewTextMatrix(*this);
    return true;
}

void TfrxSimpleTextExport::StartPage(TfrxComponent*, int)
{
    matrix_->Clear();
    // Starting values for a search for the minimum in WritePageText. A page without objects keeps
    // them, and a width of 800 then gives 800 / 65535, rounded to 0 columns.
    pX_ = 65535;
    pY_ = 65535;
}

void TfrxSimpleTextExport::ExportObject(TfrxComponent* obj)
{
    auto* view = platform::DownCast<TfrxView>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0)
        return;
    TfrxExportFailGuard guard(target_);
    matrix_->AddObject(view);
}

void TfrxSimpleTextExport::FinishPage(TfrxComponent* page, int)
{
    TfrxExportFailGuard guard(target_);
    WritePageText(page);
}

void TfrxSimpleTextExport::Finish()
{
    matrix_.reset();
    // A terminated export is reported before Close, whose result decides whether the file is
    // opened. Output to a caller's stream has no file to open.
    if (frxExportTerminated(*this))
        target_.Fail();
    const bool written = target_.Close();
    if (written && OpenAfterExport && Stream == nullptr)
        frxOpenExportedFile(FileName);
}

int TfrxSimpleTextExport::CodePage() const
{
    return OEMCodepage ? platform::OemCodePage() : platform::AnsiCodePage();
}

// Draws the lines of one object and then its frame, converting pixels to cells with the page's pX_
// and pY_, which must be final by now. What is drawn later overwrites what was there.
void TfrxSimpleTextExport::DrawObject(TfrxTextGrid& grid, TfrxIEMObject& obj) const
{
    const int x0 = Rnd(obj.Left / pX_);
    const int y0 = Rnd(obj.Top / pY_);
    const int w = Rnd(obj.Width / pX_);
    const int h = Rnd(obj.Height / pY_);
    const TfrxHAlign align = obj.Style != nullptr ? obj.Style->HAlign : TfrxHAlign::haLeft;
    // Lines below the grid write nothing.
    const int lines = int(std::clamp<qint64>(qint64(grid.Rows()) - y0, 0, obj.Memo.size()));
    QByteArray& encoded = encoded_;
    QByteArray& run = run_;
    // Lines above the grid are skipped: with y0 = -2 the loop starts at the third line.
    for (int i = std::max(0, -y0); i < lines; ++i) {
        const QString& line = obj.Memo[i];
        // Plain ASCII lines are narrowed character by character, which gives the same bytes only
        // when the code page keeps ASCII. Other lines, and those with a zero character, go through
        // the conversion.
        const bool ascii = asciiKept_
            && std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() != 0 && c.unicode() < 0x80; });
        if (ascii) {
            encoded.resize(line.size());
            std::transform(line.cbegin(), line.cend(), encoded.data(), [](QChar c) { return char(c.unicode()); });
        } else {
            encoded = platform::UnicodeToCodePage(line, CodePage());
        }
        WriteAligned(grid, x0, y0 + i, encoded, w - 1, align, run);
    }
    if (!Frames || obj.Style == nullptr)
        return;
    // Frame lines run along the grid's part of the object only.
    const auto rows = [&](qint64 from, qint64 to) {
        // The ranges are half open. An object wholly outside the grid gives a start at or past the
        // end, and the loops below do not run.
        return std::pair{int(std::max<qint64>(from, 0)), int(std::min<qint64>(to, grid.Rows()))};
    };
    const auto cols = [&](qint64 from, qint64 to) {
        return std::pair{int(std::max<qint64>(from, 0)), int(std::min<qint64>(to, grid.Cols()))};
    };
    const quint8 sides = obj.Style->FrameTyp;
    // With x0 = 5 and w = 10 the text takes columns 5 to 13, the left bar stands at 4 and the
    // right bar at 13, over the last text column. The top line lies one row above the text and the
    // bottom line on the object's last row. Horizontal lines come last, so a dash replaces the bar
    // in the bottom corners.
    const auto [top, bottom] = rows(y0, qint64(y0) + h);
    const auto [left, right] = cols(qint64(x0) - 1, qint64(x0) + w - 1);
    if (sides & ftLeft)
        for (int y = top; y < bottom; ++y)
            grid.Write(x0 - 1, y, "|");
    if (sides & ftRight)
        for (int y = top; y < bottom; ++y)
            grid.Write(x0 + w - 2, y, "|");
    if (sides & ftTop)
        for (int x = left; x < right; ++x)
            grid.Write(x, y0 - 1, "-");
    if (sides & ftBottom)
        for (int x = left; x < right; ++x)
            grid.Write(x, y0 + h - 1, "-");
}

// Works in four steps: find the cell size, draw the objects on a grid, choose the columns to keep,
// write the rows. The smallest cell any object asks for wins, so the densest text decides the size
// of the grid.
void TfrxSimpleTextExport::WritePageText(TfrxComponent* page)
{
    matrix_->Prepare();
    for (int i = 0; i < matrix_->ObjectsCount(); ++i) {
        TfrxIEMObject& obj = *matrix_->GetObjectById(i);
        const double size = obj.Style != nullptr ? obj.Style->Font->Size() : 0;
        qsizetype longest = 0;
        for (const QString& line : obj.Memo)
            longest = std::max(longest, line.size());
        double across = 1;
        double down = 0;
        // An object 120 wide whose longest line has 20 characters of size 10 asks for 120 * 6 /
        // 200 = 3.6 pixels per column.
        if (longest > 0 && size > 0)
            across = std::max(1.0, obj.Width * 6 / (double(longest) * size));
        // A row is at least one pixel, as a column is: many lines in a small
        // height would otherwise ask for millions of rows.
        if (!obj.Memo.isEmpty() && size > 0)
            down = std::max(1.0, obj.Height * 5 / (double(obj.Memo.size()) * size));
        if (across != 0 && across < pX_)
            pX_ = across;
        // A zero means that the object has no lines or no font size and so has no say in the row
        // height.
        if (down != 0 && down < pY_)
            pY_ = down;
    }
    const int cols = Rnd(page->Width() / pX_);
    const int rows = Rnd(page->Height() / pY_);
    // Checked before the grid allocates its cells. The product is made in 64 bits, since 100000 by
    // 100000 would overflow an int, and negative sizes count as zero.
    if (qint64(std::max(cols, 0)) * qint64(std::max(rows, 0)) > platform::MaxExportGridCells)
        throw EExportGridTooLarge(QStringLiteral("The page needs a text grid of %1 x %2 characters, more than %3")
                                      .arg(cols)
                                      .arg(rows)
                                      .arg(platform::MaxExportGridCells));
    TfrxTextGrid grid(cols, rows, CodePage());
    // An object covers many cells; drawn once, at its last cell in reading
    // order, it leaves the grid as drawing it at every cell would.
    // Each object of the matrix by its number: its last cell, -1 for none.
    std::vector<qint64> last(std::size_t(std::max(matrix_->ObjectsCount(), 0)), -1);
    // Cells are numbered row by row and later ones overwrite earlier ones. In a matrix 4 wide, an
    // object over rows 0 and 1 and columns 1 and 2 ends with 1 * 4 + 2 = 6.
    for (int r = 0; r < matrix_->Height() - 1; ++r)
        for (int c = 0; c < matrix_->Width(); ++c)
            if (const int at = matrix_->GetCell(c, r); at >= 0)
                last[std::size_t(at)] = qint64(r) * matrix_->Width() + c;
    std::vector<std::pair<qint64, TfrxIEMObject*>> lastCell;
    for (std::size_t i = 0; i < last.size(); ++i)
        if (last[i] >= 0)
            lastCell.emplace_back(last[i], matrix_->GetObjectById(int(i)));
    // A cell names one object, so no two entries share a number and the pointers never decide the
    // order.
    std::sort(lastCell.begin(), lastCell.end());
    for (const auto& [cell, obj] : lastCell)
        DrawObject(grid, *obj);

    // The columns written: with empty columns deleted, runs of blank
    // columns shrink to two and the rest of each row moves left.
    std::vector<std::pair<int, int>> runs;
    if (DeleteEmptyColumns)
        runs = grid.SqueezedColumns();
    else if (grid.Cols() > 0)
        runs.emplace_back(0, grid.Cols());
    // With one run or none the row can be read straight from the grid. With several, say (0, 3)
    // and (6, 4), the 7 kept bytes are first joined in the buffer, column 6 landing at position 3.
    const bool whole = runs.size() <= 1;
    qsizetype kept = 0;
    for (const auto& r : runs)
        kept += r.second;
    QByteArray out;
    QByteArray& squeezed = run_;
    for (int y = 0; y < grid.Rows(); ++y) {
        // The row without its trailing blanks and control bytes.
        const char* row = grid.RowData(y) + (runs.empty() ? 0 : runs.front().first);
        int length = runs.empty() ? 0 : runs.front().second;
        if (!whole) {
            squeezed.resize(kept);
            char* at = squeezed.data();
            for (const auto& [first, count] : runs) {
                std::memcpy(at, grid.RowData(y) + first, std::size_t(count));
                at += count;
            }
            row = squeezed.constData();
            length = int(kept);
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters at the end of a row would be cut off as blanks.
        while (length > 0 && uchar(row[length - 1]) < 33)
            --length;
        if (length == 0 && !EmptyLines)
            continue;
        out.append(row, length);
        out += "\r\n";
    }
    // The form feed follows every page, the last one and empty ones included.
    if (PageBreaks)
        out += '\f';
    target_.Stream().WriteBuffer(out);
}

// --- the dialog ---

TfrxSimpleTextExportDialog::TfrxSimpleTextExportDialog(TfrxSimpleTextExport& filter)
    : TfrxExportDialog(filter, "TfrxSimpleTextExportDialog", "8800", 277, 263, "8801", "8802"), text_(filter)
{
    PageBreaksCB = AddCheckBox("PageBreaksCB", "6", 12, 20);
    FramesCB = AddCheckBox("FramesCB", "8312", 12, 40);
    EmptyLinesCB = AddCheckBox("EmptyLinesCB", "8305", 12, 60);
    OEMCB = AddCheckBox("OEMCB", "8304", 12, 80);
    MirrorForRightToLeft();
}

void TfrxSimpleTextExportDialog::LoadOptions()
{
    // Cleared in the filter itself, not just in the box, so a slave export does not open its file
    // even if the options are never stored.
    if (text_.SlaveExport)
        text_.OpenAfterExport = false;
    PageBreaksCB->setChecked(text_.PageBreaks);
    FramesCB->setChecked(text_.Frames);
    EmptyLinesCB->setChecked(text_.EmptyLines);
    OEMCB->setChecked(text_.OEMCodepage);
    OpenCB->setChecked(text_.OpenAfterExport);
}

// DeleteEmptyColumns is not touched and keeps the value it had before the dialog.
void TfrxSimpleTextExportDialog::StoreOptions()
{
    text_.PageBreaks = PageBreaksCB->isChecked();
    text_.Frames = FramesCB->isChecked();
    text_.EmptyLines = EmptyLinesCB->isChecked();
    text_.OEMCodepage = OEMCB->isChecked();
    text_.OpenAfterExport = OpenCB->isChecked();
}

} // namespace vizadivive
