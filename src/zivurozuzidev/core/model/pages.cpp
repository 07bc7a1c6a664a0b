/*
 * Implements the page kinds of a report: report pages tied to a printer's paper, dialog pages
 * shown as modal forms, and data pages that only prepare their objects. Each kind reads and writes
 * a versioned binary record whose field order is fixed by its pair of stream methods. Report pages
 * keep lengths in thousandths of a millimetre and convert them at their property and script
 * accessors. For dialog and data pages PreparePage prepares the objects and runs OnActivate; a
 * dialog's form then lives until UnpreparePage.
 */
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/control_moves.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/units.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>

namespace zivurozuzidev {

namespace {

// Each number is the first word of its page's record. Fields added later go at the end of the
// record under a higher number, and the loader must test that number before it reads them.
constexpr quint16 ReportPageVersion = 5;
constexpr quint16 DialogPageVersion = 1;
constexpr quint16 DataPageVersion = 1;

int ToPixels(qint32 thousandths)
{
    return RMConvertToScreenPixels(TRMUnitType::rmutMMThousandths, thousandths);
}

// Rounds to the nearest thousandth instead of cutting off, so that converting to pixels and back
// does not drift steadily downwards.
qint32 FromPixels(int pixels)
{
    return qint32(std::nearbyint(RMConvertFromScreenPixels(TRMUnitType::rmutMMThousandths, pixels)));
}

} // namespace

// --- every page --------------------------------------------------------------

void TRMCustomPage::RunOnActivate()
{
    // The handler gets the page itself as its only argument, the sender.
    std::vector<platform::Variant> args{platform::Variant::FromObject(this)};
    OnActivate.Invoke(args);
}

// Counts up from 1 until the report has no page of that name; without a report the first candidate
// is taken. The first data page is plain "Data" and the next one "Data2", while the other kinds
// are numbered from the start, as in "Page1". The kind is tested from the most specific case down,
// so a subreport page never becomes "Page1".
void TRMCustomPage::CreateName(bool isSubReportPage)
{
    const auto taken = [this](const QString& candidate) {
        return report_ != nullptr && report_->Pages().FindPage(candidate) != nullptr;
    };
    for (int n = 1;; ++n) {
        QString candidate;
        if (isSubReportPage)
            candidate = QStringLiteral("SubReportPage") + QString::number(n);
        else if (IsDataPage())
            candidate = n == 1 ? QStringLiteral("Data") : QStringLiteral("Data") + QString::number(n);
        else if (platform::DownCast<TRMDialogPage>(this) != nullptr)
            candidate = QStringLiteral("DialogPage") + QString::number(n);
        else
            candidate = QStringLiteral("Page") + QString::number(n);
        if (!taken(candidate)) {
            // Goes to the base setter, since the candidate has just been checked against the other
            // pages.
            TRMPersistent::SetName(candidate);
            return;
        }
    }
}

void TRMCustomPage::SetName(const QString& value)
{
    if (value == Name())
        return;
    // A name held by another page is dropped without an error, and only while designing. Callers
    // that need to know whether the name was taken have to compare Name() afterwards. An empty
    // name is let through.
    if (report_ != nullptr && report_->Designing() && !value.isEmpty()) {
        TRMCustomPage* other = report_->Pages().FindPage(value);
        if (other != nullptr && other != this)
            return;
    }
    TRMPersistent::SetName(value);
}

int TRMPages::IndexOf(const TRMCustomPage* page) const
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page)
            return int(i);
    return -1;
}

// The target index counts in the list after the page has been taken out. With pages A, B, C,
// Move(0, 2) leaves B, C and then inserts A at 2, giving B, C, A. Indexes out of range change
// nothing.
void TRMPages::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    std::unique_ptr<TRMCustomPage> page = std::move(pages_[size_t(from)]);
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + to, std::move(page));
}

// --- report page -------------------------------------------------------------

const platform::TClassInfo& TRMReportPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMReportPage>;
    using C = TRMReportPage;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMReportPage"), TRMCustomPage::StaticClassInfo(),
        {
            P::Bool("PrintToPrevPage", &C::PrintToPrevPage, &C::SetPrintToPrevPage).Default(false),
            P::Bool("ShowBackPicture", &C::ShowBackPicture, &C::SetShowBackPicture).Default(true),
            P::Bool("ResetPageNo", &C::ResetPageNo, &C::SetResetPageNo).Default(false),
            P::Bool("NewPrintJob", &C::NewPrintJob, &C::SetNewPrintJob).Default(false),
            P::Float("BackPictureLeft", &C::BackPictureLeft, &C::SetBackPictureLeft),
            P::Float("BackPictureTop", &C::BackPictureTop, &C::SetBackPictureTop),
            P::Object(
                "BackPicture", [](const C& page) { return &page.BackPicture(); },
                [](C& page, platform::TPicture* value) {
                    // The picture is copied into the page's own one, so the page never holds the
                    // caller's pointer. A null value is ignored and does not clear the picture.
                    if (value != nullptr)
                        page.SetBackPicture(*value);
                }),
            P::Bool("AutoHCenter", &C::AutoHCenter, &C::SetAutoHCenter).Default(false),
            P::Bool("AutoVCenter", &C::AutoVCenter, &C::SetAutoVCenter).Default(false),
            P::Integer("ColumnCount", &C::ColumnCount, &C::SetColumnCount).Default(1),
            P::Float("ColumnGap", &C::ColumnGap, &C::SetColumnGap),
            P::String("OutlineText", &C::OutlineText, &C::SetOutlineText),
        });
    return info;
}

TRMReportPage::TRMReportPage(TRMReport* report, int size, int width, int height, int bin,
                             TRMPrinterOrientation orientation)
    : TRMCustomPage(report), bkPicture_(std::make_unique<platform::TPicture>())
{
    // The paper has to be set before the page is used, because this call fills PrinterInfo and the
    // screen page size. The margins that follow are 15 mm on each side, given in thousandths.
    ChangePaper(size, width, height, bin, orientation);
    SetMargins(15000, 15000, 15000, 15000);
}

TRMReportPage::~TRMReportPage() = default;

// A page inside a larger report uses the master report's printer, so all pages printed together
// share one set of printer settings.
TRMPrinter* TRMReportPage::PagePrinter() const
{
    return ParentReport() != nullptr ? ParentReport()->MasterReport()->ReportPrinter() : &RMPrinter();
}

// Sends the wanted paper to the printer and then stores what the printer reports back, so the
// page's size, width, height and orientation can differ from the arguments. The printer is shared
// with other pages and keeps these settings after the call.
void TRMReportPage::ChangePaper(int size, int width, int height, int bin, TRMPrinterOrientation orientation)
{
    TRMPrinter* printer = PagePrinter();
    try {
        printer->SetPrinterInfo(size, width, height, bin, orientation, false);
        printer->FillPrinterInfo(PrinterInfo);
    } catch (const std::exception&) {
        // A printer that refuses the paper still gets one of its size.
        try {
            // The second try keeps width, height and orientation but replaces the size code with
            // 256 and the bin with -1. If this fails too, the exception is swallowed and the page
            // takes over whatever the printer currently holds.
            printer->SetPrinterInfo(256, width, height, -1, orientation, false);
            printer->FillPrinterInfo(PrinterInfo);
        } catch (const std::exception&) {
        }
    }
    orientation_ = printer->Orientation;
    pageSize_ = printer->PaperSize;
    pageWidth_ = printer->PaperWidth();
    pageHeight_ = printer->PaperHeight();
    // Only the low 16 bits are compared, so both -1 and 65535 count as no particular bin and are
    // stored as RMDefaultBin. For other values the bin the printer settled on is kept.
    pageBin_ = (bin & 0xFFFF) == 0xFFFF ? RMDefaultBin : printer->Bin;
    SetScreenPageSize(PrinterInfo.ScreenPageWidth, PrinterInfo.ScreenPageHeight);
}

// Needed before working with this page's paper when another page may have changed the shared
// printer in the meantime. The stored fields are read back again, so they can change here too.
void TRMReportPage::ApplyPaperToPrinter()
{
    ChangePaper(pageSize_, pageWidth_, pageHeight_, pageBin_, orientation_);
}

// Values below 1 are ignored and the old count stays, so code that divides the page by the column
// count never meets zero.
void TRMReportPage::SetColumnCount(int value)
{
    if (value >= 1)
        columnCount_ = value;
}

void TRMReportPage::SetBackPicture(const platform::TPicture& value)
{
    bkPicture_->Assign(&value);
    // The stored size follows the graphic's own width and height one to one, as the factor is
    // 96/96: a graphic 200 wide gives 200. An empty picture leaves the previous size in place.
    if (const platform::TGraphic* graphic = bkPicture_->Graphic(); graphic != nullptr && !graphic->Empty()) {
        bkPictureWidth = int(std::nearbyint(graphic->Width() * 96.0 / 96));
        bkPictureHeight = int(std::nearbyint(graphic->Height() * 96.0 / 96));
    }
}

// The stored offset is in thousandths of a millimetre and is converted to the report's current
// unit on each call, so changing the unit changes the number returned but not the position. A page
// without a report works in screen pixels. The top offset and the column gap follow the same rule.
double TRMReportPage::BackPictureLeft() const
{
    return RMConvertFromMMThousandths(mmbkPictureLeft_, ParentReport() ? ParentReport()->UnitType()
                                                                       : TRMUnitType::rmutScreenPixels);
}

void TRMReportPage::SetBackPictureLeft(double value)
{
    mmbkPictureLeft_ = RMConvertToMMThousandths(
        ParentReport() ? ParentReport()->UnitType() : TRMUnitType::rmutScreenPixels, value);
}

double TRMReportPage::BackPictureTop() const
{
    return RMConvertFromMMThousandths(mmbkPictureTop_, ParentReport() ? ParentReport()->UnitType()
                                                                      : TRMUnitType::rmutScreenPixels);
}

void TRMReportPage::SetBackPictureTop(double value)
{
    mmbkPictureTop_ = RMConvertToMMThousandths(
        ParentReport() ? ParentReport()->UnitType() : TRMUnitType::rmutScreenPixels, value);
}

double TRMReportPage::ColumnGap() const
{
    return RMConvertFromMMThousandths(mmColumnGap_, ParentReport() ? ParentReport()->UnitType()
                                                                   : TRMUnitType::rmutScreenPixels);
}

void TRMReportPage::SetColumnGap(double value)
{
    mmColumnGap_ = RMConvertToMMThousandths(
        ParentReport() ? ParentReport()->UnitType() : TRMUnitType::rmutScreenPixels, value);
}

// Gives the stored value in thousandths of a millimetre for both the margins and the background
// offsets; spMargin and the scripts' margin names build on it.
qint32 TRMReportPage::IndexedValue(TRMPageMarginIndex index) const
{
    switch (index) {
    case pmLeft: return mmMarginLeft();
    case pmTop: return mmMarginTop();
    case pmRight: return mmMarginRight();
    case pmBottom: return mmMarginBottom();
    case pmBackGroundLeft: return mmbkPictureLeft_;
    case pmBackGroundTop: return mmbkPictureTop_;
    case pmColumnGap: return mmColumnGap_;
    }
    return 0;
}

// The rectangle holds four distances from the page edges in screen pixels, not the corners of an
// area.
platform::TRect TRMReportPage::PageMargins() const
{
    return platform::TRect{spMargin(pmLeft), spMargin(pmTop), spMargin(pmRight), spMargin(pmBottom)};
}

void TRMReportPage::SetPageMargins(const platform::TRect& value)
{
    // The old margins must be read before SetMargins runs, because the views are moved by the
    // difference. If the left margin grows from 50 to 70 pixels, each view moves right by the
    // equivalent of 20 pixels and keeps its distance from the margin. On a subreport page the
    // horizontal shift is left out. Right and bottom margins move nothing.
    const platform::TRect old = PageMargins();
    const qint32 dx = IsSubReportPage ? 0 : FromPixels(value.Left - old.Left);
    const qint32 dy = FromPixels(value.Top - old.Top);
    for (int i = 0; i < Count(); ++i) {
        if (auto* view = platform::DownCast<TRMView>(Objects(i))) {
            view->SetnmLeft(view->nmLeft() + dx);
            view->SetnmTop(view->nmTop() + dy);
        }
    }
    SetMargins(FromPixels(value.Left), FromPixels(value.Top), FromPixels(value.Right), FromPixels(value.Bottom));
}

int TRMReportPage::spMargin(TRMPageMarginIndex index) const
{
    return ToPixels(IndexedValue(index));
}

// The reverse of spMargin. SetMargins takes all four values at once, so the three that do not
// change are passed back as they are, which spares them a rounding trip through pixels. Unlike
// SetPageMargins, this leaves the views where they are.
void TRMReportPage::SetspMargin(TRMPageMarginIndex index, int value)
{
    const qint32 v = FromPixels(value);
    switch (index) {
    case pmLeft: SetMargins(v, mmMarginTop(), mmMarginRight(), mmMarginBottom()); break;
    case pmTop: SetMargins(mmMarginLeft(), v, mmMarginRight(), mmMarginBottom()); break;
    case pmRight: SetMargins(mmMarginLeft(), mmMarginTop(), v, mmMarginBottom()); break;
    case pmBottom: SetMargins(mmMarginLeft(), mmMarginTop(), mmMarginRight(), v); break;
    case pmBackGroundLeft: mmbkPictureLeft_ = v; break;
    case pmBackGroundTop: mmbkPictureTop_ = v; break;
    case pmColumnGap: mmColumnGap_ = v; break;
    }
}

// Reads the fields in exactly the order SaveToStream writes them; one read too many or too few
// shifts everything after it. Paper values wait in local variables, because ChangePaper needs them
// together and overwrites the page's fields with the printer's answer.
void TRMReportPage::LoadFromStream(platform::TStream& stream)
{
    const quint16 version = RMReadWord(stream);
    // The base setter is used so that the designer's check for duplicate names cannot refuse a
    // name that comes from the record.
    TRMPersistent::SetName(RMReadString(stream));
    SetVisible(RMReadBoolean(stream));
    const qint32 size = RMReadInt32(stream);
    const qint32 width = RMReadInt32(stream);
    const qint32 height = RMReadInt32(stream);
    const qint32 left = RMReadInt32(stream);
    const qint32 top = RMReadInt32(stream);
    const qint32 right = RMReadInt32(stream);
    const qint32 bottom = RMReadInt32(stream);
    const quint8 orientationByte = RMReadByte(stream);
    // Byte 1 means landscape and any other value is read as portrait, so an unexpected byte still
    // gives a valid orientation.
    const TRMPrinterOrientation orientation = orientationByte == 1 ? rmpoLandscape : rmpoPortrait;
    printToPrevPage_ = RMReadBoolean(stream);
    const qint32 bin = RMReadInt32(stream);
    resetPageNo_ = RMReadBoolean(stream);
    newPrintJob_ = RMReadBoolean(stream);
    RMLoadPictureFromStream(stream, *bkPicture_);
    mmbkPictureLeft_ = RMReadInt32(stream);
    mmbkPictureTop_ = RMReadInt32(stream);
    bkPictureWidth = RMReadInt32(stream);
    bkPictureHeight = RMReadInt32(stream);
    const quint8 duplex = RMReadByte(stream);
    // The byte is present in every version and has to be consumed, but its value counts only from
    // version 5 on. A version 4 record, or a value above rmdpVertical, gives rmdpDefault.
    duplex_ = version < 5 || duplex > rmdpVertical ? rmdpDefault : TRMDuplex(duplex);
    // The version test comes first on purpose: for version 0 the right-hand side is not evaluated,
    // so no byte is taken from a record that does not contain these fields.
    autoVCenter_ = version >= 1 && RMReadBoolean(stream);
    autoHCenter_ = version >= 1 && RMReadBoolean(stream);
    flags_ = version >= 1 ? RMReadWord(stream) : 0;
    // Resets both values first, so that loading an older record into a page already in use does
    // not keep its previous columns. The 1 also remains when the record holds a count below 1,
    // since SetColumnCount refuses it.
    columnCount_ = 1;
    mmColumnGap_ = 0;
    if (version >= 2) {
        SetColumnCount(RMReadInt32(stream));
        mmColumnGap_ = RMReadInt32(stream);
    }
    if (version >= 3)
        LoadEventPropVars(stream);
    if (version >= 4)
        SetOutlineText(RMReadString(stream));
    SetMargins(left, top, right, bottom);
    // Runs last, when the whole record has been read, so a record that breaks off early raises
    // before the printer has been touched.
    ChangePaper(size, width, height, bin, orientation);
}

// The field order is the contract with LoadFromStream, which tells versions apart only by the
// leading word. The widths matter as well: orientation and duplex take one byte, flags two, sizes
// and margins four.
void TRMReportPage::SaveToStream(platform::TStream& stream)
{
    RMWriteWord(stream, ReportPageVersion);
    RMWriteString(stream, Name());
    RMWriteBoolean(stream, Visible());
    RMWriteInt32(stream, pageSize_);
    RMWriteInt32(stream, pageWidth_);
    RMWriteInt32(stream, pageHeight_);
    RMWriteInt32(stream, mmMarginLeft());
    RMWriteInt32(stream, mmMarginTop());
    RMWriteInt32(stream, mmMarginRight());
    RMWriteInt32(stream, mmMarginBottom());
    RMWriteByte(stream, quint8(orientation_));
    RMWriteBoolean(stream, printToPrevPage_);
    RMWriteInt32(stream, pageBin_);
    RMWriteBoolean(stream, resetPageNo_);
    RMWriteBoolean(stream, newPrintJob_);
    RMSavePictureToStream(stream, *bkPicture_);
    RMWriteInt32(stream, mmbkPictureLeft_);
    RMWriteInt32(stream, mmbkPictureTop_);
    RMWriteInt32(stream, bkPictureWidth);
    RMWriteInt32(stream, bkPictureHeight);
    RMWriteByte(stream, quint8(duplex_));
    RMWriteBoolean(stream, autoVCenter_);
    RMWriteBoolean(stream, autoHCenter_);
    RMWriteWord(stream, flags_);
    RMWriteInt32(stream, columnCount_);
    RMWriteInt32(stream, mmColumnGap_);
    SaveEventPropVars(stream);
    RMWriteString(stream, outlineText_);
}

namespace {

// The script names of the indexed margins and offsets, with their index.
const std::map<QString, TRMPageMarginIndex>& ScriptMargins()
{
    // The keys must be in capitals, because both property methods convert the script's name to
    // upper case before looking it up.
    static const std::map<QString, TRMPageMarginIndex> names = {
        {QStringLiteral("SPMARGINLEFT"), pmLeft},       {QStringLiteral("SPMARGINTOP"), pmTop},
        {QStringLiteral("SPMARGINRIGHT"), pmRight},     {QStringLiteral("SPMARGINBOTTOM"), pmBottom},
        {QStringLiteral("SPCOLUMNGAP"), pmColumnGap},   {QStringLiteral("SPBACKGROUNDLEFT"), pmBackGroundLeft},
        {QStringLiteral("SPBACKGROUNDTOP"), pmBackGroundTop},
    };
    return names;
}

} // namespace

// Answers the names a script may read on a report page and hands all others to the base class.
bool TRMReportPage::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                                 platform::Variant& value)
{
    const QString key = name.toUpper();
    const TRMReport* master = ParentReport() != nullptr ? ParentReport()->MasterReport() : nullptr;
    // Counts from the page's own starting point: PageNo 4 with StartPageNo 3 gives 2. Without a
    // master report this name and TOTALPAGES fall through to the base class. For TOTALPAGES, 10
    // finished pages with StartPageNo 3 give 7, and a missing page list counts as 0 pages.
    if (key == QLatin1String("CURPAGENO") && master != nullptr)
        value = master->PageNo - StartPageNo + 1;
    else if (key == QLatin1String("TOTALPAGES") && master != nullptr)
        value = (master->EndPages() != nullptr ? master->EndPages()->Count() : 0) - StartPageNo;
    else if (key == QLatin1String("CURRENTCOLUMN"))
        value = CurPageColumn;
    else if (key == QLatin1String("PAGEWIDTH"))
        value = pageWidth_;
    else if (key == QLatin1String("PAGEHEIGHT"))
        value = pageHeight_;
    else if (key == QLatin1String("PAGESIZE"))
        value = pageSize_;
    else if (key == QLatin1String("PAGEORIENTATION"))
        value = int(orientation_);
    else if (key == QLatin1String("PAGEBIN"))
        value = pageBin_;
    else if (const auto found = ScriptMargins().find(key); found != ScriptMargins().end())
        value = spMargin(found->second);
    else
        return TRMCustomPage::GetPropValue(object, name, arguments, value);
    return true;
}

bool TRMReportPage::SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value)
{
    // Only the margins, the background offsets and the column gap are set here, in screen pixels.
    // Names such as PAGEWIDTH, which GetPropValue answers, go on to the base class when written.
    if (const auto found = ScriptMargins().find(name.toUpper()); found != ScriptMargins().end()) {
        SetspMargin(found->second, value.AsInteger());
        return true;
    }
    return TRMCustomPage::SetPropValue(object, name, value);
}

// --- dialog page -------------------------------------------------------------

namespace {

// Takes a 64-bit value and limits it before narrowing to int, to the same distance on either side
// of zero, since a dialog may lie left of or above the origin.
int DialogPosition(qint64 value)
{
    return int(std::clamp<qint64>(value, -platform::MaxDialogSidePixels, platform::MaxDialogSidePixels));
}

// The lower limit is the caller's choice: the form itself uses MinDialogSidePixels so that it
// stays visible, while a control may shrink to 0.
int DialogSide(qint64 value, int smallest)
{
    return int(std::clamp<qint64>(value, smallest, platform::MaxDialogSidePixels));
}

// Escape ends a dialog page even when no button cancels it: a key the
// controls left unused reaches the window, which clicks its cancel button
// if it has one and closes otherwise.
class TDialogEscape : public QObject {
public:
    // Keeps a reference to the form, so the filter must not receive events after the form is gone;
    // PreparePage removes it as soon as the modal loop ends.
    explicit TDialogEscape(platform::TForm& form) : form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys still on their way to a control are left alone; only those arriving at the window
        // itself are handled.
        if (event->type() != QEvent::KeyPress || watched != form_.Widget())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape with Shift, Ctrl or another modifier is passed on, and so is any key while the
        // form is not modal.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !form_.IsModal())
            return false;
        // DialogKey returns true when a button has taken the key. Only otherwise is the form
        // closed directly, so a cancel button's own handler keeps precedence. Returning true
        // afterwards stops the key from being processed a second time.
        if (!form_.DialogKey(platform::VK_ESCAPE, form_))
            form_.Close();
        return true;
    }

private:
    platform::TForm& form_;
};

} // namespace

const platform::TClassInfo& TRMDialogPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDialogPage>;
    using C = TRMDialogPage;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDialogPage"), TRMCustomPage::StaticClassInfo(),
        {
            P::Enum(
                 "BorderStyle", platform::TypeInfoTFormBorderStyle(), [](const C& page) { return page.BorderStyle; },
                 [](C& page, platform::TBorderStyle value) { page.BorderStyle = value; })
                .Default(platform::bsDialog),
            P::String(
                "Caption", [](const C& page) { return page.Caption; },
                [](C& page, const QString& value) { page.Caption = value; }, platform::TypeInfoTCaption()),
            P::Ordinal(
                "Color", platform::TypeInfoTColor(), [](const C& page) { return page.Color; },
                [](C& page, platform::TColor value) { page.Color = value; }),
            P::Integer(
                "Left", [](const C& page) { return page.Left; }, [](C& page, int value) { page.Left = value; }),
            P::Integer(
                "Top", [](const C& page) { return page.Top; }, [](C& page, int value) { page.Top = value; }),
            // A form narrower or lower than nothing cannot be shown.
            P::Integer(
                "Width", [](const C& page) { return page.Width; },
                [](C& page, int value) { page.Width = std::max(value, 0); }),
            P::Integer(
                "Height", [](const C& page) { return page.Height; },
                [](C& page, int value) { page.Height = std::max(value, 0); }),
            P::Enum(
                 "Position", platform::TypeInfoTPosition(), [](const C& page) { return page.Position; },
                 [](C& page, int value) { page.Position = value; })
                .Default(platform::poScreenCenter),
            // A name another page or object holds is refused, as an
            // object's is.
            P::String(
                "Name", [](const C& page) { return page.Name(); },
                [](C& page, const QString& value) {
                    // Stricter than SetName: it applies outside the designer too, and looks at
                    // objects as well as pages. The case-insensitive comparison lets a page change
                    // only the letter case of its own name, such as "Dlg" to "DLG", without
                    // clashing with itself. A refused or empty name leaves the old one.
                    const TRMReport* report = page.ParentReport();
                    if (value.isEmpty()
                        || (report != nullptr && value.compare(page.Name(), Qt::CaseInsensitive) != 0
                            && (report->Pages().FindPage(value) != nullptr || report->FindObject(value) != nullptr)))
                        return;
                    page.SetName(value);
                },
                platform::TypeInfoTComponentName()),
            P::Method(
                "OnActivate", platform::TypeInfoTNotifyEvent(), [](const C& page) { return page.OnActivate; },
                [](C& page, const platform::TMethod& value) { page.OnActivate = value; }),
        });
    return info;
}

TRMDialogPage::TRMDialogPage(TRMReport* report) : TRMCustomPage(report) {}

// UnpreparePage has to run before the members are destroyed, because the controls on the form
// belong to the page's objects and must leave it first.
TRMDialogPage::~TRMDialogPage()
{
    UnpreparePage();
}

void TRMDialogPage::AfterLoad()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* view = platform::DownCast<TRMView>(Objects(i)))
            view->AfterNameChange();
}

void TRMDialogPage::LoadFromStream(platform::TStream& stream)
{
    const quint16 version = RMReadWord(stream);
    TRMPersistent::SetName(RMReadString(stream));
    SetVisible(RMReadBoolean(stream));
    Caption = RMReadString(stream);
    // Bounded before the rest is read: a record that ends early still
    // leaves a page that can be shown and saved.
    const qint32 left = RMReadInt32(stream);
    const qint32 top = RMReadInt32(stream);
    const qint32 width = RMReadInt32(stream);
    const qint32 height = RMReadInt32(stream);
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    // The text is built before BoundToScreen overwrites the fields, so the message can show the
    // values read next to those used instead. An out-of-range size is reported as a load error and
    // loading goes on.
    const QString read = QStringLiteral("(%1, %2) %3 × %4").arg(Left).arg(Top).arg(Width).arg(Height);
    if (BoundToScreen())
        if (TRMReport* report = ParentReport())
            report->AddLoadError(QStringLiteral("对话框页“%1”的位置和大小 %2 超出了屏幕能显示的范围，已按 (%3, %4) %5 × %6 读入")
                                     .arg(Name(), read)
                                     .arg(Left)
                                     .arg(Top)
                                     .arg(Width)
                                     .arg(Height));
    Color = platform::TColor(RMReadInt32(stream));
    const qint32 border = RMReadInt32(stream);
    // A value outside the enumeration is replaced by the default and never cast. The position code
    // below is treated in the same way, falling back to poScreenCenter.
    BorderStyle = border >= platform::bsNone && border <= platform::bsSizeToolWin ? platform::TBorderStyle(border)
                                                                                  : platform::bsDialog;
    const qint32 position = RMReadInt32(stream);
    Position = position >= platform::poDesigned && position <= platform::poDesktopCenter ? position
                                                                                          : platform::poScreenCenter;
    // Version 0 records end before the event bindings, so nothing more may be read from them.
    if (version != 0)
        LoadEventPropVars(stream);
}

// Limits position and size in place and tells whether anything changed: a Width of 0, for example,
// becomes MinDialogSidePixels and gives true. It is called after loading, and again before the
// form is built, since the fields can be set freely in between.
bool TRMDialogPage::BoundToScreen()
{
    const int left = DialogPosition(Left), top = DialogPosition(Top);
    const int width = DialogSide(Width, platform::MinDialogSidePixels);
    const int height = DialogSide(Height, platform::MinDialogSidePixels);
    const bool changed = left != Left || top != Top || width != Width || height != Height;
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    return changed;
}

// Follows the parent names upwards and counts the containers: 0 for a control directly on the
// page, 1 inside a panel, 2 for a panel within a panel. The walk ends at a name that finds no
// container. Two containers that name each other would never end, so the count stops at
// MaxDialogNestingDepth + 1, which PreparePage rejects.
int TRMDialogPage::NestingDepth(const TRMView& view) const
{
    int depth = 0;
    for (const TRMView* at = &view; depth <= platform::MaxDialogNestingDepth; ++depth) {
        const auto* container = platform::DownCast<TRMView>(FindObject(at->ParentControlName()));
        if (container == nullptr || !container->IsContainerControl())
            break;
        at = container;
    }
    return depth;
}

void TRMDialogPage::SaveToStream(platform::TStream& stream)
{
    RMWriteWord(stream, DialogPageVersion);
    RMWriteString(stream, Name());
    RMWriteBoolean(stream, Visible());
    RMWriteString(stream, Caption);
    RMWriteInt32(stream, Left);
    RMWriteInt32(stream, Top);
    RMWriteInt32(stream, Width);
    RMWriteInt32(stream, Height);
    RMWriteInt32(stream, qint32(Color));
    RMWriteInt32(stream, qint32(BorderStyle));
    RMWriteInt32(stream, Position);
    SaveEventPropVars(stream);
}

// Builds the form, prepares every view, places the controls and then shows the form modally, so
// the call returns only after the user has closed it. The form is kept afterwards, which lets
// scripts go on reading the controls and MODALRESULT until UnpreparePage.
void TRMDialogPage::PreparePage()
{
    TRMReport* report = ParentReport();
    // In the final pass of a two-pass report the page is skipped, so the user is not asked the
    // same questions twice.
    if (report == nullptr || (report->DoublePass() && report->FinalPass()))
        return;
    // Set before any object is prepared, so that code running from here on finds this page as the
    // current one.
    report->CurrentPage = this;
    BoundToScreen();
    form_ = std::make_unique<platform::TForm>(nullptr);
    form_->SetName(Name());

    // Containers come before what they hold, so each control is placed once
    // into a parent already in place; a control listed before its container
    // waits for it.
    struct TPlacement {
        platform::TControl* control;
        platform::TWinControl* parent;
        int depth;
    };
    std::vector<TPlacement> placements;
    bool hasControls = false;
    for (int i = 0; i < Count(); ++i) {
        auto* view = platform::DownCast<TRMView>(Objects(i));
        if (view == nullptr)
            continue;
        // Views that are not dialog controls are prepared too; they are only left out of the
        // placement that follows.
        view->PrepareObject();
        auto* control = platform::DownCast<TRMDialogControl>(view);
        if (control == nullptr || control->Control() == nullptr)
            continue;
        hasControls = true;
        const int depth = NestingDepth(*control);
        // Also catches containers that hold each other in a circle, for which NestingDepth returns
        // one more than the limit.
        if (depth > platform::MaxDialogNestingDepth)
            throw platform::Exception(QStringLiteral("对话框页“%1”的控件“%2”嵌套超过了 %3 层")
                                          .arg(Name(), control->Name())
                                          .arg(platform::MaxDialogNestingDepth));
        platform::TControl* platformControl = control->Control();
        auto* container = platform::DownCast<TRMView>(FindObject(control->ParentControlName()));
        // A parent that is missing, is no container or has no windowed control gives nullptr here,
        // and the control then goes directly onto the form.
        auto* containerControl = container != nullptr && container->IsContainerControl()
                                     ? dynamic_cast<platform::TWinControl*>(
                                           platform::DownCast<platform::TControl>(container->Component()))
                                     : nullptr;
        // Positions are stored relative to the page, but a child's bounds count from its parent. A
        // button at 120 inside a panel at 100 is therefore placed at 20.
        const int left = containerControl != nullptr ? control->spLeft() - container->spLeft() : control->spLeft();
        const int top = containerControl != nullptr ? control->spTop() - container->spTop() : control->spTop();
        platformControl->SetBounds(DialogPosition(left), DialogPosition(top), DialogSide(control->spWidth(), 0),
                                   DialogSide(control->spHeight(), 0));
        placements.push_back({platformControl, containerControl != nullptr ? containerControl : form_.get(), depth});
    }
    // The sort is stable, so controls of equal depth keep their order on the page. Depths 1, 0, 0,
    // 2 become 0, 0, 1, 2, with the two outermost controls still in their listed order.
    std::stable_sort(placements.begin(), placements.end(),
                     [](const TPlacement& a, const TPlacement& b) { return a.depth < b.depth; });
    std::vector<std::pair<platform::TControl*, platform::TWinControl*>> moves;
    moves.reserve(placements.size());
    for (const TPlacement& placement : placements)
        moves.emplace_back(placement.control, placement.parent);
    platform::SetParents(moves);

    // A page that is hidden or has no controls opens no window and only runs its OnActivate
    // handler, so it can serve purely to run script code. A page that is shown runs the handler
    // through the form's own activation event instead.
    if (hasControls && Visible()) {
        for (int i = 0; i < Count(); ++i) {
            auto* control = platform::DownCast<TRMDialogControl>(Objects(i));
            // A negative tab order means none was given, and the control keeps the one it has.
            if (control == nullptr || control->TabOrder() < 0)
                continue;
            if (auto* windowed = dynamic_cast<platform::TWinControl*>(control->Control()))
                windowed->SetTabOrder(control->TabOrder());
        }
        // The progress window is taken away while the dialog waits for the user, and comes back
        // only if it was visible before.
        TRMProgressForm* progress = RMActiveProgressForm();
        const bool progressShown = progress != nullptr && progress->Visible();
        if (progressShown)
            progress->SetVisible(false);
        form_->SetBorderStyle(BorderStyle);
        form_->SetCaption(Caption);
        form_->SetColor(Color);
        form_->SetBounds(Left, Top, Width, Height);
        form_->SetPosition(platform::TPosition(Position));
        form_->SetFormStyle(platform::fsStayOnTop);
        form_->OnActivate = [this](platform::TObject*) { RunOnActivate(); };
        TDialogEscape escape(*form_);
        if (QWidget* window = form_->Widget())
            window->installEventFilter(&escape);
        const int result = form_->ShowModal();
        // form_ is tested again because code run while the dialog was open may have released it.
        // The filter lives on the stack and has to be detached before this block ends.
        if (QWidget* window = form_ ? form_->Widget() : nullptr)
            window->removeEventFilter(&escape);
        if (progressShown)
            progress->SetVisible(true);
        // Any result other than OK, including closing the window with Escape, tells the report not
        // to show itself.
        if (result != platform::mrOk)
            report->NotShowReport = true;
    } else {
        RunOnActivate();
    }
}

// Does nothing when no form exists, so it may be called repeatedly, and the destructor relies on
// that.
void TRMDialogPage::UnpreparePage()
{
    if (!form_)
        return;
    // The controls belong to their objects: those on the form leave it
    // before it goes, taking the controls inside them along. Taking each
    // nested control out on its own made the window system walk the whole
    // tree above it every time, which grew with the cube of the nesting.
    // They go back to the report's hidden form, where placing them on the
    // page put them: leaving for no parent, each would walk the focus chain
    // of all the others.
    TRMReport* report = ParentReport();
    platform::TWinControl* rest = report != nullptr ? report->DialogForm() : nullptr;
    std::vector<std::pair<platform::TControl*, platform::TWinControl*>> moves;
    // Only controls whose direct parent is the form are collected; nested ones stay inside their
    // containers and move with them. Without a report the new parent is nullptr.
    for (int i = 0; i < Count(); ++i)
        if (auto* control = platform::DownCast<TRMDialogControl>(Objects(i));
            control && control->Control() && control->Control()->Parent() == form_.get())
            moves.emplace_back(control->Control(), rest);
    platform::SetParents(moves);
    // Comes after the move, so the form is destroyed when none of the collected controls is on it
    // any more.
    form_.reset();
}

bool TRMDialogPage::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                                 platform::Variant& value)
{
    const QString key = name.toUpper();
    if (key == QLatin1String("FORM")) {
        // Before PreparePage and after UnpreparePage there is no form, and the script gets a null
        // object. MODALRESULT is 0 in the same situation.
        value = platform::Variant::FromObject(form_.get());
        return true;
    }
    if (key == QLatin1String("MODALRESULT")) {
        value = form_ ? form_->ModalResult() : 0;
        return true;
    }
    return TRMCustomPage::GetPropValue(object, name, arguments, value);
}

// --- data page ---------------------------------------------------------------

void TRMDataPage::AfterLoad()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* view = platform::DownCast<TRMView>(Objects(i)))
            view->AfterNameChange();
}

void TRMDataPage::LoadFromStream(platform::TStream& stream)
{
    // The version is not used yet, but its two bytes must be consumed or the name after them would
    // be read from the wrong place.
    RMReadWord(stream);
    TRMPersistent::SetName(RMReadString(stream));
    Width = RMReadInt32(stream);
    Height = RMReadInt32(stream);
    LoadEventPropVars(stream);
}

void TRMDataPage::SaveToStream(platform::TStream& stream)
{
    RMWriteWord(stream, DataPageVersion);
    RMWriteString(stream, Name());
    RMWriteInt32(stream, Width);
    RMWriteInt32(stream, Height);
    SaveEventPropVars(stream);
}

// Works like the dialog page without a window: it is skipped in the final pass of a two-pass
// report, and OnActivate runs last so that its handler finds every object on the page already
// prepared.
void TRMDataPage::PreparePage()
{
    TRMReport* report = ParentReport();
    if (report == nullptr || (report->DoublePass() && report->FinalPass()))
        return;
    report->CurrentPage = this;
    for (int i = 0; i < Count(); ++i)
        if (auto* view = platform::DownCast<TRMView>(Objects(i)))
            view->PrepareObject();
    RunOnActivate();
}

} // namespace zivurozuzidev
