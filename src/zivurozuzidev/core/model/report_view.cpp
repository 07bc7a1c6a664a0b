/*
 * Holds the shared behaviour of printable report objects: unit conversion of their geometry,
 * compiled links and tags, band alignment, expansion of the memo, and export as a picture.
 * Positions and sizes are stored as thousandths, and the accessors convert them to the report's
 * unit or to pixels. PrepareObject compiles Url and TagStr ahead of printing. PlaceOnEndPage then
 * calls PrepareForPrint, which aligns the object and builds Memo1 from Memo, evaluates the
 * compiled link and tag, and writes the record. BeginDraw has to run before any drawing that uses
 * Canvas or the report's CurrentView.
 */
#include "platform/graphics/bitmap.h"
#include "platform/widgets/controls.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/views.h"

#include <QScopedValueRollback>

using platform::Variant;

namespace zivurozuzidev {

// --- TRMReportView -------------------------------------------------------------

const platform::TClassInfo& TRMReportView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMReportView>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMReportView"), TRMView::StaticClassInfo(),
        {
            P::Bool("Visible", &TRMReportView::Visible, &TRMReportView::SetVisible).Default(true),
            P::Float("Left", &TRMReportView::Left, &TRMReportView::SetLeft),
            P::Float("Top", &TRMReportView::Top, &TRMReportView::SetTop),
            P::Float("Width", &TRMReportView::Width, &TRMReportView::SetWidth),
            P::Float("Height", &TRMReportView::Height, &TRMReportView::SetHeight),
            P::Method("OnBeforePrint", platform::TypeInfoTNotifyEvent(), &TRMReportView::OnBeforePrint,
                      &TRMReportView::SetOnBeforePrint),
        });
    return info;
}

TRMReportView::TRMReportView()
{
    // The gaps are given as 2 pixels but kept in the same fields that GapLeft and GapTop show in
    // the report's unit.
    SetspGapLeft(2);
    SetspGapTop(2);
    SetPrintFrame(true);
    SetPrintable(true);
    formatFlag_.FormatPercent = 2;
    // Copied at construction, so a later change of the format settings does not by itself reach an
    // existing object.
    formatFlag_.FormatdelimiterChar = platform::FormatSettings().DecimalSeparator;
}

double TRMReportView::Left() const
{
    return RMConvertFromMMThousandths(nmLeft(), GetUnits());
}

namespace {

bool DesignedReport(const TRMView& view)
{
    // An object without a report counts as not being designed, so its move and size locks have no
    // effect in the setters below.
    return view.ParentReport() != nullptr && view.ParentReport()->Designing();
}

} // namespace

// A value equal to the one shown in the unit keeps the stored thousandths,
// which the unit may show rounded.

void TRMReportView::SetLeft(double value)
{
    // MoveForbidden counts only while designing, so code that runs during printing can still move
    // a locked object.
    if (value != Left() && !(DesignedReport(*this) && MoveForbidden()))
        SetnmLeft(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMReportView::Top() const
{
    return RMConvertFromMMThousandths(nmTop(), GetUnits());
}

void TRMReportView::SetTop(double value)
{
    if (value != Top() && !(DesignedReport(*this) && MoveForbidden()))
        SetnmTop(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMReportView::Width() const
{
    return RMConvertFromMMThousandths(nmWidth(), GetUnits());
}

void TRMReportView::SetWidth(double value)
{
    // Size has a lock of its own: an object that may not be moved can still be resized, and the
    // other way round.
    if (value != Width() && !(DesignedReport(*this) && SizeForbidden()))
        SetnmWidth(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMReportView::Height() const
{
    return RMConvertFromMMThousandths(nmHeight(), GetUnits());
}

void TRMReportView::SetHeight(double value)
{
    if (value != Height() && !(DesignedReport(*this) && SizeForbidden()))
        SetnmHeight(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMReportView::GapLeft() const
{
    return RMConvertFromMMThousandths(mmGapLeft(), GetUnits());
}

void TRMReportView::SetGapLeft(double value)
{
    // Written straight away, without the comparison and the designer locks that the position and
    // size setters apply.
    SetmmGapLeft(RMConvertToMMThousandths(GetUnits(), value));
}

double TRMReportView::GapTop() const
{
    return RMConvertFromMMThousandths(mmGapTop(), GetUnits());
}

void TRMReportView::SetGapTop(double value)
{
    SetmmGapTop(RMConvertToMMThousandths(GetUnits(), value));
}

int TRMReportView::spGapLeft() const
{
    return RMRound(RMToPixels(mmGapLeft()));
}

void TRMReportView::SetspGapLeft(int value)
{
    SetmmGapLeft(RMFromPixels(value));
}

int TRMReportView::spGapTop() const
{
    return RMRound(RMToPixels(mmGapTop()));
}

void TRMReportView::SetspGapTop(int value)
{
    SetmmGapTop(RMFromPixels(value));
}

QString TRMReportView::DataField() const
{
    const platform::TStrings* lines = Memo();
    // The first memo line serves as the data field; an empty memo gives an empty string.
    return lines->Count() > 0 ? lines->Strings(0) : QString();
}

void TRMReportView::SetDataField(const QString& value)
{
    // Replaces the whole memo, so lines after the first are lost too.
    Memo()->SetText(value);
}

void TRMReportView::SetDisplayFormat(const QString& value)
{
    displayFormat_ = value;
    // The parser gets a copy, so displayFormat_ keeps the text exactly as given whatever the
    // parser does to its argument.
    QString parsed = value;
    RMParseDisplayFormat(parsed, formatFlag_);
}

void TRMReportView::SetShowAtNewColumn(bool value)
{
    // The stored bit has the opposite sense: true clears HiddenAtNewColumn and false sets it, so
    // an object with no flags is shown.
    SetNewFlags(value ? NewFlags() & ~rmflags::HiddenAtNewColumn : NewFlags() | rmflags::HiddenAtNewColumn);
}

void TRMReportView::SetShiftWith(const QString& value)
{
    // An object follows either ShiftWith or StretchWith, so naming one clears the other. An empty
    // value must not do that: assigning an empty ShiftWith after a StretchWith would otherwise
    // erase the name just set.
    if (!value.isEmpty())
        SetRare(&TRMViewRare::StretchWith, QString());
    SetRare(&TRMViewRare::ShiftWith, value);
}

void TRMReportView::SetStretchWith(const QString& value)
{
    // The counterpart of the rule in SetShiftWith, again only for a name that is not empty.
    if (!value.isEmpty())
        SetRare(&TRMViewRare::ShiftWith, QString());
    SetRare(&TRMViewRare::StretchWith, value);
}

void TRMReportView::SetSubReportName(const QString& value)
{
    SetRare(&TRMViewRare::SubReportName, value);
}

void TRMReportView::SetOnBeforePrint(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnBeforePrint, value);
}

void TRMReportView::SetOnBeforeCalc(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnBeforeCalc, value);
}

void TRMReportView::SetOnAfterCalc(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnAfterCalc, value);
}

void TRMReportView::SetOnPreviewClick(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnPreviewClick, value);
}

void TRMReportView::SetOnPreviewClickUrl(const platform::TMethod& value)
{
    SetRare(&TRMViewRare::OnPreviewClickUrl, value);
}

void TRMReportView::GetDisplayFormat(QString& formatText, TRMFormat& format) const
{
    formatText = displayFormat_;
    format = formatFlag_;
}

// --- compiled texts

QString TRMReportView::CompileMarked(const QString& text, bool keepMarker) const
{
    TRMReport* report = ParentReport();
    if (report == nullptr)
        return text;
    // The marker stays outside the compiled part so that EvaluateCompiled can find it again:
    // "@abc" becomes "@" followed by the compiled form of "abc". At most 9999 characters after the
    // marker are compiled.
    if (keepMarker && !text.isEmpty() && (text.at(0) == u'@' || text.at(0) == u'#'))
        return text.left(1) + report->Parser()->Str2OPZ(text.mid(1, 9999));
    return report->Parser()->Str2OPZ(text);
}

QString TRMReportView::EvaluateCompiled(const QString& compiled, bool keepMarker) const
{
    TRMReport* report = ParentReport();
    if (report == nullptr)
        return compiled;
    QString marker;
    QString rest = compiled;
    // keepMarker has to match the value used for compiling. Otherwise the marker would go to the
    // parser as part of the expression.
    if (keepMarker && !compiled.isEmpty() && (compiled.at(0) == u'@' || compiled.at(0) == u'#')) {
        marker = compiled.left(1);
        rest = compiled.mid(1);
    }
    return marker + platform::VarToStr(report->Parser()->CalcOPZ(rest));
}

void TRMReportView::PrepareObject()
{
    TRMReport* report = ParentReport();
    // The compiled texts overwrite the originals, so this may run only once per report run; in the
    // second pass it would compile text that is already compiled.
    if (report == nullptr || report->InSecondPass())
        return;
    // The base setter is named on purpose: the setter of this class compiles once more while the
    // report is previewing.
    TRMView::SetUrl(CompileMarked(Url(), true));
    SetTagStr(CompileMarked(TagStr(), false));
}

void TRMReportView::SetUrl(const QString& value)
{
    TRMReport* report = ParentReport();
    // EvaluateUrl expects a compiled link, so a link set while previewing is compiled at once. In
    // the other modes it is stored as written and left to PrepareObject.
    if (report != nullptr && report->DocMode() == TRMDocMode::rmdmPreviewing && !value.isEmpty())
        TRMView::SetUrl(CompileMarked(value, true));
    else
        TRMView::SetUrl(value);
}

void TRMReportView::EvaluateUrl()
{
    // The result replaces the compiled link and nothing puts it back, so a second call would
    // evaluate the result of the first. PlaceOnEndPage avoids this by restoring the link itself.
    TRMView::SetUrl(EvaluateCompiled(Url(), true));
}

// --- expansion

void TRMReportView::ExpandExpressions(QString& line)
{
    TRMReport* report = ParentReport();
    if (report == nullptr)
        return;
    // Stays set while the values are fetched and gets its old value back on every way out.
    QScopedValueRollback<bool> breaked(report->NeedAddBreakedVariable, true);
    qsizetype from = 0;
    for (;;) {
        qsizetype open = line.indexOf(u'[', from);
        // A bracket in the last place opens nothing and stays in the text.
        if (open < 0 || open >= line.size() - 1)
            return;
        // Positions count from 1 here. In "A[B]C" open is 1 and start is 2; with end at 4, the
        // closing bracket, 4 - 2 + 1 = 3 characters are replaced, which is "[B]".
        int start = int(open) + 1;
        int end = 0;
        QString inner;
        RMNextBracketedExpr(line, start, end, inner);
        QString value;
        // Without a usable end, everything from the bracket to the end of the line gives way to
        // the value fetched for an empty expression, and the expansion stops.
        if (end <= start) {
            report->GetFormattedValue(this, QString(), value);
            line.replace(open, line.size() - open, value);
            return;
        }
        report->GetFormattedValue(this, inner, value);
        line.replace(open, end - start + 1, value);
        // The search goes on behind the inserted value, so brackets inside a value are not
        // expanded and a value cannot make the loop endless.
        from = open + value.size();
    }
}

// --- placing and printing

void TRMReportView::ApplyBandAlign()
{
    TRMReport* report = ParentReport();
    if (report == nullptr)
        return;
    // The designer knows the page and band being edited, while a running report has them in
    // CurrentPage and CurrentBand. If either is missing, the object keeps its stored place.
    const bool designing = report->DocMode() == TRMDocMode::rmdmDesigning;
    const TRMKelvoraer* designer = RMCurrentDesigner();
    TRMCustomPage* page = designing ? (designer != nullptr ? designer->Page : nullptr) : report->CurrentPage;
    const TRMView* band =
        designing ? FindDesignerBand() : platform::DownCast<const TRMView>(static_cast<const TRMPersistent*>(report->CurrentBand));
    if (page == nullptr || band == nullptr)
        return;
    // The width between the side margins, in pixels. With 700 pixels there, a right-aligned object
    // 100 wide gets its left at 600.
    const int pageWidth = page->ScreenPageWidth() - RMRound(RMToPixels(page->mmMarginLeft()))
        - RMRound(RMToPixels(page->mmMarginRight()));
    const bool cross = band->IsCrossBand();
    // A cross band fixes the horizontal place and an ordinary band the vertical one. So left,
    // right and center measure against a cross band but against the page for an ordinary one, and
    // top and bottom do nothing on a cross band.
    switch (bandAlign_) {
    case TRMBandAlign::rmbaNone: break;
    case TRMBandAlign::rmbaLeft: SetnmLeft(cross ? band->nmLeft() : 0); break;
    case TRMBandAlign::rmbaRight:
        if (cross)
            SetnmLeft(band->nmLeft() + band->nmWidth() - nmWidth());
        else
            SetspLeft(pageWidth - spWidth());
        break;
    case TRMBandAlign::rmbaBottom:
        if (!cross)
            SetnmTop(band->nmTop() + band->nmHeight() - nmHeight());
        break;
    case TRMBandAlign::rmbaTop:
        if (!cross)
            SetnmTop(band->nmTop());
        break;
    case TRMBandAlign::rmbaCenter:
        // A cross band at 50 that is 200 wide places an object of 80 at 50 + (200 - 80) / 2 = 110.
        if (cross)
            SetspLeft(band->spLeft() + (band->spWidth() - spWidth()) / 2);
        else
            SetspLeft((pageWidth - spWidth()) / 2);
        break;
    }
    if (!designing)
        return;
    // Runs after the alignment and overrides it on an ordinary band, where the left goes to 0. On
    // a cross band only the width is taken over.
    if (ParentWidth()) {
        if (cross) {
            SetnmWidth(band->nmWidth());
        } else {
            SetnmLeft(0);
            SetspWidth(pageWidth);
        }
    }
    if (ParentHeight() && !cross) {
        SetnmTop(band->nmTop());
        SetnmHeight(band->nmHeight());
    }
}

void TRMReportView::BeginDraw(platform::TCanvas* canvas)
{
    // Set before the early return, because drawing needs the canvas and the current view also when
    // there is nothing to align.
    Canvas = canvas;
    if (TRMReport* report = ParentReport())
        report->CurrentView = this;
    if (bandAlign_ == TRMBandAlign::rmbaNone && !ParentWidth() && !ParentHeight())
        return;
    ApplyBandAlign();
}

void TRMReportView::PrepareForPrint(platform::TStream& stream)
{
    BeginDraw(Canvas);
    platform::TStringList* output = Memo1();
    // During OnBeforePrint Memo1 shows the memo as written. It is cleared afterwards and built
    // anew from Memo, so a handler changes the printed text through Memo.
    output->Assign(Memo());
    if (!OutputOnly() && OnBeforePrint().Assigned()) {
        std::vector<Variant> args{Variant::FromObject(this)};
        OnBeforePrint().Invoke(args);
    }
    output->Clear();
    TRMReport* report = ParentReport();
    // With the flag set the object prints without memo lines and no expression is evaluated.
    // Objects with OutputOnly are exempt.
    const bool tableEmpty = report != nullptr && report->Flag_TableEmpty && !OutputOnly();
    if (!tableEmpty) {
        const platform::TStringList* lines = Memo();
        for (int i = 0; i < lines->Count(); ++i) {
            QString line = lines->Strings(i);
            if (line.isEmpty()) {
                output->Add(QString());
                continue;
            }
            if (!TextOnly())
                ExpandExpressions(line);
            // An expanded value may hold line breaks. Splitting gives each part its own entry, so
            // one memo line can become several output lines.
            platform::TStringList pieces;
            pieces.SetText(line);
            for (int k = 0; k < pieces.Count(); ++k)
                output->Add(pieces.Strings(k));
        }
    }
    if (!OutputOnly()) {
        if (report != nullptr)
            report->DoBeforePrint(output, this);
        else if (IsBlobField)
            LoadBlobData();
    }
    if (Visible() && !OutputOnly())
        AfterPrepareForPrint(stream);
}

void TRMReportView::PlaceOnEndPage(platform::TStream& stream)
{
    PrepareForPrint(stream);
    // Tested after the preparation because OnBeforePrint may change it. A hidden object has run
    // its handler by now but leaves no record.
    if (!Visible())
        return;
    const QString url = Url();
    const QString tag = TagStr();
    // Url and TagStr hold results only while the record is saved. The compiled forms have to come
    // back, since the next record is evaluated from them.
    const platform::TScopeExit restore([this, url, tag] {
        TRMView::SetUrl(url);
        SetTagStr(tag);
    });
    if (!url.isEmpty())
        TRMView::SetUrl(EvaluateCompiled(url, true));
    if (!tag.isEmpty())
        SetTagStr(EvaluateCompiled(tag, false));
    // The type number leads the record. Number 100 does not tell the class, so the class name
    // follows it before the object's own data.
    RMWriteByte(stream, Typ);
    if (Typ == 100)
        RMWriteString(stream, StreamClassName());
    SaveToStream(stream);
}

QImage TRMReportView::GetExportGraphic(bool withFrame)
{
    const platform::TRect outside = DrawnOutside();
    const qint32 left = nmLeft();
    const qint32 top = nmTop();
    platform::TBitmap bitmap;
    // An object 100 wide that draws 3 pixels outside on the left and 5 on the right needs 3 + 100
    // + 5 + 1 = 109 pixels. The size is fixed before the frame is hidden, so it is the same with
    // and without one.
    bitmap.SetSize(outside.Left + spWidth() + outside.Right + 1, outside.Top + spHeight() + outside.Bottom + 1);
    platform::TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    const qint32 offsetLeft = OffsetLeft;
    const qint32 offsetTop = OffsetTop;
    const bool visible[4] = {LeftFrame()->Visible(), TopFrame()->Visible(), RightFrame()->Visible(),
                             BottomFrame()->Visible()};
    // The object itself is moved and changed for the picture. Its place is saved in thousandths,
    // so setting it in pixels below leaves no rounding behind, even when Draw throws.
    const platform::TScopeExit restore([&] {
        SetnmLeft(left);
        SetnmTop(top);
        OffsetLeft = offsetLeft;
        OffsetTop = offsetTop;
        LeftFrame()->SetVisible(visible[0]);
        TopFrame()->SetVisible(visible[1]);
        RightFrame()->SetVisible(visible[2]);
        BottomFrame()->SetVisible(visible[3]);
    });
    SetspLeft(outside.Left);
    SetspTop(outside.Top);
    OffsetLeft = 0;
    OffsetTop = 0;
    if (!withFrame)
        SetFrameVisible(false);
    Draw(&canvas);
    return bitmap.ToImage();
}

// --- designer

namespace {

TRMMenuItem CheckItem(TRMView* view, int textId, const char* property, bool checked)
{
    TRMMenuItem item;
    item.TextId = textId;
    item.Caption = RMLoadStr(textId);
    item.CheckItem = true;
    item.Checked = checked;
    item.PropertyName = QLatin1String(property);
    // The click writes the opposite of the state seen when the item was made, so the menu has to
    // be built anew for each showing. The view is held as a plain pointer and must outlive the
    // item.
    item.OnClick = [view, name = item.PropertyName, checked] { view->SetPropertyOnSelected(name, Variant(!checked)); };
    return item;
}

} // namespace

TRMMenuItem RMMenuSeparator()
{
    TRMMenuItem item;
    item.Caption = QStringLiteral("-");
    return item;
}

TRMMenuItem RMMenuCheckItem(TRMView* view, int textId, const char* property, bool checked)
{
    return CheckItem(view, textId, property, checked);
}

void TRMReportView::DefinePopupMenu(TRMPopupMenu& popup)
{
    popup.push_back(RMMenuSeparator());
    if (IsStretchable()) {
        popup.push_back(CheckItem(this, 47190, "Stretched", Stretched()));
        popup.push_back(CheckItem(this, 45882, "StretchedMax", StretchedMax()));
    }
    popup.push_back(CheckItem(this, 45879, "Visible", Visible()));
    popup.push_back(CheckItem(this, 45880, "Printable", Printable()));
}

QRegion TRMReportView::GetClipRgn(TRMRgnType type)
{
    const int zoom = DesignerFactor();
    auto half = [zoom](const TRMFrameLine* line, bool trailing) {
        if (!line->Visible())
            return trailing ? 1 : 0;
        const double width = line->spWidth();
        return trailing ? RMRound((width - 1) / 2 * zoom / 100) + 1 : RMRound(width / 2 * zoom / 100);
    };
    int left = spLeft_Designer() - half(LeftFrame(), false);
    int top = spTop_Designer() - half(TopFrame(), false);
    int right = spRight_Designer() + half(RightFrame(), true);
    int bottom = spBottom_Designer() + half(BottomFrame(), true);
    // The extra margin is 10 pixels at every zoom.
    if (type == TRMRgnType::rmrtExtended) {
        left -= 10;
        top -= 10;
        right += 10;
        bottom += 10;
    }
    // right and bottom lie one past the region, while this QRect constructor takes the last pixel
    // inside, hence the - 1.
    return QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

int TRMReportView::ScaledFontHeight(int size) const
{
    // Points become pixels at 96 per inch, with a minus sign for character height: 12 points give
    // -16. A scaled height is cut instead of rounded, so 10 points at factor 2 give -26, not -27.
    if (FactorY != 1)
        return -int(std::trunc(size * 96.0 / 72.0 * FactorY));
    return -RMRound(size * 96.0 / 72.0);
}

// --- TRMStretcheableView -------------------------------------------------------

const platform::TClassInfo& TRMStretcheableView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMStretcheableView>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMStretcheableView"), TRMReportView::StaticClassInfo(),
        {
            P::Bool("Stretched", &TRMStretcheableView::Stretched, &TRMStretcheableView::SetStretched),
            P::Bool("StretchedMax", &TRMStretcheableView::StretchedMax, &TRMStretcheableView::SetStretchedMax),
        });
    return info;
}

TRMStretcheableView::TRMStretcheableView()
{
    // Only StretchedMax is switched on here; Stretched is left as the base class sets it up.
    SetStretchedMax(true);
}

} // namespace zivurozuzidev
