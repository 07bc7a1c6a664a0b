/*
 * Rebuilds a page as rows of characters from the places of its objects. OnExportPage runs
 * PrepareExport on the printable objects, OnText receives their lines and files them in lines_ by
 * vertical position, and ExportLines then turns the rows into text. Within a row the entries are
 * kept sorted by left edge, so ExportLines can fill the gaps from left to right. The CSV export
 * shares the collecting and replaces the writing: delimiters instead of spaces, and code page
 * bytes instead of UTF-16. OnBeginPage has to come before the objects, as it empties the rows and
 * sets their height.
 */
#include "zivurozuzidev/preview/exports/text_export.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/text_functions.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/preview/exports/text_export_forms.h"

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

// The page pixels one text column and one CSV field stand for at scale 1.
constexpr double kTextColumnPixels = 6.5;
// At scale 1 a left edge at 65 pixels is text column 10 but CSV field 1.
constexpr double kCsvColumnPixels = 64;
constexpr double kTextLinePixels = 14;

// Refuses NaN, infinity, zero and negative numbers, since the scales are used as divisors.
bool ValidScale(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

QString RMTranslateControlChars(const QString& line, bool pseudographic)
{
    // Character code, plain replacement, box-drawing character (the code
    // page 437 byte of the same drawing).
    struct TReplacement {
        char16_t code;
        char16_t plain;
        char16_t box;
    };
    static constexpr TReplacement kTable[] = {
        {5, u'|', u'\u2502'},  {10, u'-', u'\u2500'}, {6, u'+', u'\u250C'},  {12, u'+', u'\u2510'},
        {3, u'+', u'\u2514'},  {9, u'+', u'\u2518'},  {11, u'+', u'\u2534'}, {7, u'+', u'\u251C'},
        {14, u'+', u'\u252C'}, {13, u'+', u'\u2524'}, {15, u'+', u'\u253C'},
    };
    QString result = line;
    for (QChar& c : result) {
        // Codes up to 15 that the table does not list stay as they are. Tab, line feed, form feed
        // and carriage return share codes 9, 10, 12 and 13 with the frame characters, so real
        // breaks may only be added after this call, as ExportLines does.
        if (c.unicode() > 15)
            continue;
        for (const TReplacement& r : kTable)
            if (c.unicode() == r.code) {
                c = QChar(pseudographic ? r.box : r.plain);
                break;
            }
    }
    return result;
}

// --- collected lines ------------------------------------------------------------------

void TRMExportOneLine::Add(const QString& text, TRMView* obj)
{
    // The list stays sorted by left edge: with entries at 10 and 30, one at 20 goes between them.
    const int left = obj->spLeft();
    auto at = std::lower_bound(list_.begin(), list_.end(), left,
                               [](const TRMExportViewInfo& info, int value) { return info.FLeft < value; });
    // The search stops in front of entries with the same left edge. Stepping over this view's own
    // entries keeps several texts of one view on one row in the order they came.
    while (at != list_.end() && at->FView == obj)
        ++at;
    list_.insert(at, TRMExportViewInfo{text, obj, left});
}

void TRMExportLines::Add(const QString& text, TRMView* obj, int top)
{
    // Heights round to the nearest row: with rows of 14 pixels a top of 30 goes to row 2. A top
    // above the page is put into row 0.
    const int index = std::max(0, RMRound(top / FScaleY));
    // Growing the list also makes the rows in between, which stay empty unless something lands
    // there; these are the rows KillEmptyLines removes.
    if (size_t(index) >= list_.size())
        list_.resize(size_t(index) + 1);
    list_[size_t(index)].Add(text, obj);
}

// --- text export ----------------------------------------------------------------------

const platform::TClassInfo& TRMTextExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMTextExport>;
    using F = TRMTextExport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMTextExport>(
        QStringLiteral("TRMTextExport"), TRMExportFilter::StaticClassInfo(),
        {P::Float("ScaleX", &F::ScaleX, &F::SetScaleX, platform::TypeInfoDouble()),
         P::Float("ScaleY", &F::ScaleY, &F::SetScaleY, platform::TypeInfoDouble()),
         P::Bool("KillEmptyLines", &F::KillEmptyLines, &F::SetKillEmptyLines).Default(true),
         P::Bool("ConvertToOEM", &F::ConvertToOEM, &F::SetConvertToOEM).Default(false),
         P::Bool("ExportFrames", &F::ExportFrames, &F::SetExportFrames).Default(false),
         P::Bool("UsePseudographic", &F::UsePseudographic, &F::SetUsePseudographic).Default(false),
         P::Bool("PageBreaks", &F::PageBreaks, &F::SetPageBreaks).Default(true)});
    return info;
}

TRMTextExport::TRMTextExport(platform::TComponent* owner) : TRMTextExport(owner, true) {}

TRMTextExport::TRMTextExport(platform::TComponent* owner, bool registerAsText) : TRMExportFilter(owner)
{
    SetShowDialog(true);
    CreateFile = true;
    if (registerAsText)
        RMRegisterExportFilter(this, RMLoadStr(47212) + QStringLiteral(" (*.txt)"), QStringLiteral("*.txt"));
}

void TRMTextExport::Write(const QByteArray& bytes)
{
    if (ExportStream != nullptr)
        ExportStream->WriteBuffer(bytes);
}

void TRMTextExport::OnBeginDoc()
{
    // The UTF-16 byte order mark, low byte first, matching the order in which ExportLines writes
    // its characters.
    Write(QByteArray("\xFF\xFE", 2));
}

void TRMTextExport::OnBeginPage()
{
    lines_.Clear();
    // A larger scale makes the rows finer: scale 1 gives 14 pixels a row, scale 2 gives 7 and so
    // spreads the page over twice as many rows. It has to be set before the first line is added.
    lines_.FScaleY = kTextLinePixels / scaleY_;
}

void TRMTextExport::OnExportPage(TRMEndPage* page)
{
    TRMReportPage* objects = page->Page();
    for (int i = 0; objects != nullptr && i < objects->Count(); ++i) {
        auto* view = static_cast<TRMView*>(objects->Objects(i));
        auto* printable = dynamic_cast<TRMReportView*>(view);
        // Bands and subreports are left out, as are views that are not TRMReportView and so cannot
        // be cast for PrepareExport.
        if (printable == nullptr || view->IsBand() || dynamic_cast<TRMSubReportView*>(view) != nullptr)
            continue;
        const qint32 offsetLeft = view->OffsetLeft;
        const qint32 offsetTop = view->OffsetTop;
        // Puts the offsets back at the end of each round, also when PrepareExport throws, and
        // closes OnText until the next object is set.
        const platform::TScopeExit restore([&] {
            view->OffsetLeft = offsetLeft;
            view->OffsetTop = offsetTop;
            curReportView_ = nullptr;
        });
        curReportView_ = view;
        // Cleared for each object, so that its own first line becomes the reference for the lines
        // after it.
        firstLineSeen_ = false;
        view->OffsetLeft = 0;
        view->OffsetTop = 0;
        printable->PrepareExport();
    }
    // Also called for a page without printable objects, so that such a page still gets its page
    // break.
    ExportLines(page, lines_);
}

void TRMTextExport::OnText(platform::TRect&, int, int y, const QString& text, TRMView*)
{
    if (curReportView_ == nullptr)
        return;
    // The first line stands at the object's top, each later one at its own
    // distance below, so a memo's lines come out one under another.
    if (!firstLineSeen_) {
        firstLineSeen_ = true;
        firstLineY_ = y;
    }
    // With the object's top at 100 and lines drawn at y 3 and 17, the tops are 100 and 114, which
    // are rows 7 and 8 at scale 1.
    lines_.Add(text, curReportView_, curReportView_->spTop() + (y - firstLineY_));
}

int TRMTextExport::ShowOptionsDialog()
{
    TRMTXTExportForm form(nullptr);
    return form.Execute(*this);
}

int TRMTextExport::ShowModal()
{
    // Without the dialog the result is 1 at once, but the scales are still checked below, since
    // they are also published properties.
    const int result = ShowDialog() ? ShowOptionsDialog() : 1;
    if (result != 1)
        return result;
    if (!ValidScale(scaleX_) || !ValidScale(scaleY_)) {
        platform::MessageBox(QStringLiteral("缩放比例必须是大于 0 的数字。"), RMLoadStr(47206),
                             platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    return result;
}

void TRMTextExport::ExportLines(TRMEndPage*, const TRMExportLines& lines)
{
    // At scale 2 a column stands for 3.25 pixels, so the texts move further apart.
    const double columnPixels = kTextColumnPixels / scaleX_;
    QString page;
    for (int l = 0; l < lines.Count(); ++l) {
        const TRMExportOneLine& line = lines.GetItem(l);
        // Only rows without an entry count as empty here; a row holding a blank text is kept.
        if (killEmptyLines_ && line.Count() == 0)
            continue;
        QString text;
        for (int i = 0; i < line.Count(); ++i) {
            const TRMExportViewInfo& info = line.GetItem(i);
            int column = RMRound(info.FLeft / columnPixels);
            // A right-aligned memo ends at its column.
            auto* memo = dynamic_cast<TRMCustomMemoView*>(info.FView);
            if (memo != nullptr && memo->HAlign() == TRMHAlign::rmhRight)
                column -= int(info.FText.size());
            // Text that already reaches past the column is not cut; the next one follows directly.
            // After six characters an entry meant for column 4 starts at 6. A column made negative
            // by the alignment adds no spaces either.
            if (text.size() < column)
                text.append(QString(column - text.size(), QLatin1Char(' ')));
            text += info.FText;
        }
        // Done before the OEM conversion, so the frame characters pass through the code page as
        // well.
        text = RMTranslateControlChars(text, usePseudographic_);
        // Characters the OEM code page lacks become "?"; the file stays
        // UTF-16 text.
        if (convertToOEM_)
            text = platform::CodePageToUnicode(platform::UnicodeToCodePage(text, platform::CP_OEMCP),
                                               platform::CP_OEMCP);
        page += text;
        page += QLatin1String("\r\n");
    }
    // The form feed closes each page, the last one included.
    if (pageBreaks_)
        page += QChar(0x000C);
    QByteArray bytes(page.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < page.size(); ++i) {
        const char16_t unit = page.at(i).unicode();
        // Low byte first, as the mark at the start of the file says: "A" becomes 41 00. A
        // character outside the basic plane goes out as its two surrogate units.
        bytes[2 * i] = char(unit & 0xFF);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    Write(bytes);
}

// --- CSV export -----------------------------------------------------------------------

const platform::TClassInfo& TRMCSVExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCSVExport>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMCSVExport>(
        QStringLiteral("TRMCSVExport"), TRMTextExport::StaticClassInfo(),
        {P::Char("Delimiter", &TRMCSVExport::Delimiter, &TRMCSVExport::SetDelimiter)});
    return info;
}

TRMCSVExport::TRMCSVExport(platform::TComponent* owner) : TRMTextExport(owner, false)
{
    SetScaleX(1);
    SetScaleY(1);
    SetKillEmptyLines(true);
    SetConvertToOEM(false);
    RMRegisterExportFilter(this, RMLoadStr(47219) + QStringLiteral(" (*.csv)"), QStringLiteral("*.csv"));
}

// Replaces the base's byte order mark with nothing, because the records are written in a code page
// and not as UTF-16.
void TRMCSVExport::OnBeginDoc() {}

int TRMCSVExport::ShowOptionsDialog()
{
    TRMCSVExportForm form(nullptr);
    return form.Execute(*this);
}

void TRMCSVExport::ExportLines(TRMEndPage*, const TRMExportLines& lines)
{
    const double columnPixels = kCsvColumnPixels / ScaleX();
    QByteArray bytes;
    for (int l = 0; l < lines.Count(); ++l) {
        const TRMExportOneLine& line = lines.GetItem(l);
        QString record;
        int previous = 0;
        for (int i = 0; i < line.Count(); ++i) {
            const TRMExportViewInfo& info = line.GetItem(i);
            // Left edges at 0, 70 and 200 pixels are fields 0, 1 and 3 at scale 1. One delimiter
            // goes before the second text and two before the third, so the unused field 2 stays
            // empty and later fields keep their place.
            const int column = RMRound(info.FLeft / columnPixels);
            if (column > previous)
                record.append(QString(column - previous, delimiter_));
            record += platform::CsvField(info.FText, delimiter_);
            previous = column;
        }
        // The finished record is tested, not the number of entries as in the text export. A record
        // that holds only delimiters is not empty and stays.
        if (KillEmptyLines() && record.isEmpty())
            continue;
        bytes += platform::UnicodeToCodePage(record, ConvertToOEM() ? platform::CP_OEMCP : platform::CP_ACP);
        bytes += "\r\n";
    }
    // The page goes out in one write with no mark after it, so the records of the next page follow
    // on directly.
    Write(bytes);
}

} // namespace zivurozuzidev
