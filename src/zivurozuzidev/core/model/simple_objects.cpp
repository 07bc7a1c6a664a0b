/*
 * Implements four report objects: a line with optional arrow heads, a geometric shape, an outline
 * entry and a sub-report. Line, shape and sub-report draw by the same steps: BeginDraw,
 * ScaleForDraw, painting with the scaled coordinates, and a guard that undoes the scaling. Their
 * records extend the base record with a version word and fields that must be read in the order
 * they are written, while an outline entry stores only its own few fields. A sub-report prints
 * another page of the report; PrepareObject links that page to the one it stands on and refuses
 * circles. RMPageShowsPage follows the same references across the pages without needing those
 * links.
 */
#include "zivurozuzidev/core/model/simple_objects.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zivurozuzidev {

namespace {

// Each number is written as the first word of the object's own fields. Only the shape's reader
// decides by it; the other three read past it.
constexpr quint16 LineRecordVersion = 1;
constexpr quint16 ShapeRecordVersion = 1;
constexpr quint16 SubReportRecordVersion = 0;
constexpr quint16 OutlineRecordVersion = 0;
constexpr quint32 ReprintLastPageFlag = 1u << 0;
// A stored sub-page of -1.
constexpr int NoSubPage = 65535;

// A byte read into an enumeration of count members; anything else reads as
// fallback.
template <class E>
E ReadEnum(platform::TStream& stream, int count, E fallback)
{
    // The byte is consumed whether or not it is valid, so the fields after it are still read from
    // the right place. With a count of 3, the values 0 to 2 are accepted.
    const quint8 value = RMReadByte(stream);
    return value < count ? E(value) : fallback;
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMShapeType()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMShapeType"),
        {QStringLiteral("rmskRectangle"), QStringLiteral("rmskRoundRectangle"), QStringLiteral("rmskEllipse"),
         QStringLiteral("rmskTriangle"), QStringLiteral("rmskDiagonal1"), QStringLiteral("rmskDiagonal2"),
         QStringLiteral("rmskSquare"), QStringLiteral("rmskRoundSquare"), QStringLiteral("rmskCircle"),
         QStringLiteral("rmHorLine"), QStringLiteral("rmRightAndLeft"), QStringLiteral("rmTopAndBottom"),
         QStringLiteral("rmVertLine"), QStringLiteral("rmstDiamond")});
    return info;
}

const platform::TTypeInfo& TypeInfoTRMSubReportType()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMSubReportType"),
        {QStringLiteral("rmstFixed"), QStringLiteral("rmstChild"), QStringLiteral("rmstStretcheable")});
    return info;
}

// --- the line -------------------------------------------------------------------

const platform::TClassInfo& TRMLineView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMLineView>;
    using M = TRMLineView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMLineView"), TRMStretcheableView::StaticClassInfo(),
        {
            P::Bool("ArrowStart", &M::ArrowStart, &M::SetArrowStart),
            P::Bool("ArrowEnd", &M::ArrowEnd, &M::SetArrowEnd),
            P::Integer("ArrowLength", &M::ArrowLength, &M::SetArrowLength).Default(20),
            P::Integer("ArrowWidth", &M::ArrowWidth, &M::SetArrowWidth).Default(3),
            P::Bool("Diagonal", &M::Diagonal, &M::SetDiagonal),
            P::Bool("Stretched", &M::Stretched, &M::SetStretched),
            P::Bool("StretchedMax", &M::StretchedMax, &M::SetStretchedMax),
            P::Bool("ReprintOnOverFlow", &M::ReprintOnOverFlow, &M::SetReprintOnOverFlow),
            P::String("ShiftWith", &M::ShiftWith, &M::SetShiftWith),
            P::Enum("BandAlign", TypeInfoTRMBandAlign(), &M::BandAlign, &M::SetBandAlign),
            P::Object("LeftFrame", &M::LeftFrame, &M::SetLeftFrame),
            P::Object("TopFrame", &M::TopFrame, &M::SetTopFrame),
            P::Bool("Printable", &M::Printable, &M::SetPrintable).Default(true),
            P::Bool("ParentHeight", &M::ParentHeight, &M::SetParentHeight),
            P::Bool("ParentWidth", &M::ParentWidth, &M::SetParentWidth),
        });
    return info;
}

TRMLineView::TRMLineView()
{
    // PlaceOnEndPage writes this number in front of the record.
    Typ = 3;
    BaseName = QStringLiteral("Line");
}

void TRMLineView::SetArrowWidth(int value)
{
    // Zero and negative widths are ignored and the old value stays, because DrawArrow divides by
    // the width.
    if (value > 0)
        arrowWidth_ = value;
}

void TRMLineView::SetObjectSubType(int subType)
{
    // 0 is a straight line and 1 a diagonal one; 2 adds the arrow at the end, 3 the one at the
    // start and 4 both. Other numbers change nothing.
    if (subType < 0 || subType > 4)
        return;
    diagonal_ = subType >= 1;
    arrowEnd_ = subType == 2 || subType == 4;
    arrowStart_ = subType == 3 || subType == 4;
}

void TRMLineView::DefinePopupMenu(TRMPopupMenu& popup)
{
    // Goes past the direct base class, so the stretch, visible and printable items that
    // TRMReportView adds do not appear for a line.
    TRMView::DefinePopupMenu(popup);
}

void TRMLineView::Draw(platform::TCanvas* canvas)
{
    if (!diagonal_) {
        // A straight line keeps one visible side and no thickness across it.
        const bool horizontal = std::abs(nmHeight()) < std::abs(nmWidth());
        // Done before BeginDraw, so alignment and scaling already work with the flattened box. The
        // comparison is strict: a box as wide as it is high becomes a vertical line.
        if (horizontal)
            SetnmHeight(0);
        else
            SetnmWidth(0);
        TopFrame()->SetVisible(horizontal);
        LeftFrame()->SetVisible(!horizontal);
        RightFrame()->SetVisible(false);
        BottomFrame()->SetVisible(false);
    }
    penWidth_ = LeftFrame()->spWidth();
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    // Undoes ScaleForDraw on every way out, also when painting throws.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    // Read again because the value taken above is from before the scaling.
    penWidth_ = LeftFrame()->spWidth();
    DrawBackground();
    // A diagonal has no frame side to stand for it, so it is drawn directly from the top left to
    // the bottom right corner. A straight line is the one frame side left visible above.
    if (diagonal_) {
        canvas->Pen()->SetColor(LeftFrame()->Color());
        canvas->Pen()->SetWidth(penWidth_);
        canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
        canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
        canvas->SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
        canvas->MoveTo(spLeft(), spTop());
        canvas->LineTo(spRight(), spBottom());
    } else {
        DrawFrame();
    }
    // The end arrow has its tip at the bottom right corner, the start arrow at the top left, so
    // the two calls differ only in the order of the corners.
    if (arrowEnd_)
        DrawArrow(spLeft(), spTop(), spRight(), spBottom());
    if (arrowStart_)
        DrawArrow(spRight(), spBottom(), spLeft(), spTop());
}

void TRMLineView::DrawArrow(int tailX, int tailY, int tipX, int tipY)
{
    // The vector runs from the tip back to the tail. The head reaches h back along it and h / w to
    // each side, so a larger arrow width gives a narrower head. For a line from (0, 0) to (100, 0)
    // with h 20 and w 4, the corners are (80, 5) and (80, -5).
    const double dx = tailX - tipX;
    const double dy = tailY - tipY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and the divisions below would be by zero.
    if (length == 0)
        return;
    // The length follows the horizontal scale alone, also for vertical lines. The width needs no
    // scaling since it is a ratio to the length.
    const double h = RMRound(arrowLength_ * FactorX);
    const double w = arrowWidth_ > 0 ? arrowWidth_ : 3;
    const platform::TPoint tip{tipX, tipY};
    const platform::TPoint p1{int(std::trunc(tipX + (dx + dy / w) * h / length)),
                              int(std::trunc(tipY + (dy - dx / w) * h / length))};
    const platform::TPoint p2{int(std::trunc(tipX + (dx - dy / w) * h / length)),
                              int(std::trunc(tipY + (dx / w + dy) * h / length))};
    const platform::TPoint head[] = {tip, p1, p2, tip};
    Canvas->Pen()->SetColor(LeftFrame()->Color());
    Canvas->Pen()->SetWidth(penWidth_);
    Canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
    Canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    Canvas->Brush()->SetColor(LeftFrame()->Color());
    // Uses Canvas, which BeginDraw set, so this method may only be called from within a drawing.
    Canvas->Polygon(head);
}

void TRMLineView::LoadFromStream(platform::TStream& stream)
{
    TRMStretcheableView::LoadFromStream(stream);
    // The version has to be read to reach the fields, though its value makes no difference here.
    RMReadWord(stream);
    arrowStart_ = RMReadBoolean(stream);
    arrowEnd_ = RMReadBoolean(stream);
    diagonal_ = RMReadBoolean(stream);
    arrowLength_ = RMReadInt32(stream);
    // Files written before the check may hold 0; the writer's default serves.
    const int width = RMReadInt32(stream);
    arrowWidth_ = width > 0 ? width : 3;
}

void TRMLineView::SaveToStream(platform::TStream& stream)
{
    TRMStretcheableView::SaveToStream(stream);
    // From here on the order must match LoadFromStream: the fields carry no names, so a swapped
    // pair would be read into the wrong members.
    RMWriteWord(stream, LineRecordVersion);
    RMWriteBoolean(stream, arrowStart_);
    RMWriteBoolean(stream, arrowEnd_);
    RMWriteBoolean(stream, diagonal_);
    RMWriteInt32(stream, arrowLength_);
    RMWriteInt32(stream, arrowWidth_);
}

// --- the shape ------------------------------------------------------------------

const platform::TClassInfo& TRMShapeView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMShapeView>;
    using M = TRMShapeView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMShapeView"), TRMReportView::StaticClassInfo(),
        {
            P::Enum("Shape", TypeInfoTRMShapeType(), &M::Shape, &M::SetShape),
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &M::ShapeBrushStyle, &M::SetShapeBrushStyle),
            P::Bool("ReprintOnOverFlow", &M::ReprintOnOverFlow, &M::SetReprintOnOverFlow),
            P::String("ShiftWith", &M::ShiftWith, &M::SetShiftWith),
            P::String("StretchWith", &M::StretchWith, &M::SetStretchWith),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &M::FillColor, &M::SetFillColor)
                .Default(platform::clNone),
            P::Ordinal("PenColor", platform::TypeInfoTColor(), &M::PenColor, &M::SetPenColor),
            P::Float("PenWidth", &M::PenWidth, &M::SetPenWidth),
            P::Object("ShadowStyle", &M::ShadowStyle, &M::SetShadowStyle),
            P::Bool("Printable", &M::Printable, &M::SetPrintable).Default(true),
            P::String("Url", &M::Url, &M::SetUrl),
            P::Method("OnPreviewClick", TypeInfoTRMPreviewClickEvent(), &M::OnPreviewClick, &M::SetOnPreviewClick),
            P::Method("OnPreviewClickUrl", TypeInfoTRMPreviewClickUrlEvent(), &M::OnPreviewClickUrl,
                      &M::SetOnPreviewClickUrl),
        });
    return info;
}

TRMShapeView::TRMShapeView()
{
    Typ = 6;
    BaseName = QStringLiteral("Shape");
}

platform::TColor TRMShapeView::PenColor() const
{
    // The shape has no pen of its own: colour and width are those of the left frame line. A change
    // to that line therefore changes the outline, and the other way round.
    return LeftFrame()->Color();
}

void TRMShapeView::SetPenColor(platform::TColor value)
{
    LeftFrame()->SetColor(value);
}

double TRMShapeView::PenWidth() const
{
    return LeftFrame()->Width();
}

void TRMShapeView::SetPenWidth(double value)
{
    LeftFrame()->SetWidth(value);
}

void TRMShapeView::SetObjectSubType(int subType)
{
    // rmstDiamond is the last kind. A number outside the range leaves the present shape as it is.
    if (subType >= 0 && subType <= int(TRMShapeType::rmstDiamond))
        shape_ = TRMShapeType(subType);
}

void TRMShapeView::DefinePopupMenu(TRMPopupMenu& popup)
{
    TRMView::DefinePopupMenu(popup);
}

void TRMShapeView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    // The pen width and all coordinates are taken after ScaleForDraw, so the painting below needs
    // no factor.
    const int penWidth = LeftFrame()->spWidth();
    const int x0 = spLeft();
    const int y0 = spTop();
    const int x1 = spRight();
    const int y1 = spBottom();
    const int w = spWidth();
    const int h = spHeight();
    // The shorter side. Square, rounded square and circle use it as their size, and a quarter of
    // it rounds the corners.
    const int m = std::min(w, h);

    platform::TCanvas& c = *canvas;
    const platform::TColor penColor = LeftFrame()->Color();
    c.Pen()->SetColor(penColor);
    c.Pen()->SetWidth(penWidth);
    // Without a pen colour the outline is left out and only the filling shows.
    c.Pen()->SetStyle(penColor == platform::clNone ? platform::TPenStyle::psClear : LeftFrame()->Style());
    c.SetBackgroundMode(platform::TBackgroundMode::bmOpaque);
    // A fill colour is used with the brush style as it stands. Without one, a hatch is drawn in
    // the pen colour, and a solid brush is turned into a clear one, so that a shape with no fill
    // colour lets what lies beneath show through.
    platform::TBrushStyle brush = brushStyle_;
    if (FillColor() != platform::clNone)
        c.Brush()->SetColor(FillColor());
    else if (brush != platform::TBrushStyle::bsSolid && brush != platform::TBrushStyle::bsClear)
        c.Brush()->SetColor(penColor);
    else if (brush == platform::TBrushStyle::bsSolid)
        brush = platform::TBrushStyle::bsClear;
    c.Brush()->SetStyle(brush);

    const auto line = [&c](int ax, int ay, int bx, int by) {
        c.MoveTo(ax, ay);
        c.LineTo(bx, by);
    };
    switch (shape_) {
    // The far edges go one past spRight and spBottom here, while the shapes based on m end at x0 +
    // m: in a box 40 wide and 60 high the circle covers 40 by 40 from the top left corner.
    case TRMShapeType::rmskRectangle: c.Rectangle(x0, y0, x1 + 1, y1 + 1); break;
    case TRMShapeType::rmskRoundRectangle: c.RoundRect(x0, y0, x1 + 1, y1 + 1, m / 4, m / 4); break;
    case TRMShapeType::rmskEllipse: c.Ellipse(x0, y0, x1 + 1, y1 + 1); break;
    // Drawn as three separate lines and so not filled, unlike the diamond below, which is a
    // polygon.
    case TRMShapeType::rmskTriangle: {
        c.MoveTo(x1, y1);
        c.LineTo(x0, y1);
        c.LineTo(x0 + (x1 - x0) / 2, y0);
        c.LineTo(x1, y1);
        break;
    }
    case TRMShapeType::rmskDiagonal1: line(x0, y1, x1, y0); break;
    case TRMShapeType::rmskDiagonal2: line(x0, y0, x1, y1); break;
    case TRMShapeType::rmskSquare: c.Rectangle(x0, y0, x0 + m, y0 + m); break;
    case TRMShapeType::rmskRoundSquare: c.RoundRect(x0, y0, x0 + m, y0 + m, m / 4, m / 4); break;
    case TRMShapeType::rmskCircle: c.Ellipse(x0, y0, x0 + m, y0 + m); break;
    case TRMShapeType::rmHorLine: line(x0, y0 + h / 2, x1, y0 + h / 2); break;
    case TRMShapeType::rmRightAndLeft:
        line(x0, y0, x0, y1);
        // The far line is drawn one pixel before x1, as the lower line of rmTopAndBottom is before
        // y1.
        line(x1 - 1, y0, x1 - 1, y1);
        break;
    case TRMShapeType::rmTopAndBottom:
        line(x0, y0, x1, y0);
        line(x0, y1 - 1, x1, y1 - 1);
        break;
    case TRMShapeType::rmVertLine: line(x0 + w / 2, y0, x0 + w / 2, y1); break;
    case TRMShapeType::rmstDiamond: {
        const platform::TPoint points[] = {{x0 + (x1 - x0) / 2, y0},
                                           {x1, y0 + (y1 - y0) / 2},
                                           {x0 + (x1 - x0) / 2, y1},
                                           {x0, y0 + (y1 - y0) / 2}};
        c.Polygon(points);
        break;
    }
    }
}

void TRMShapeView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    const quint16 version = RMReadWord(stream);
    shape_ = ReadEnum(stream, int(TRMShapeType::rmstDiamond) + 1, TRMShapeType::rmskRectangle);
    // Records of version 0 have 14 more bytes between the shape and the brush style. They are not
    // used but must be read past, or the brush style would come from the wrong byte.
    if (version == 0) {
        char skipped[14];
        stream.ReadBuffer(skipped, sizeof skipped);
    }
    // An unknown style falls back to solid, which Draw turns into clear when there is no fill
    // colour.
    brushStyle_ = ReadEnum(stream, int(platform::TBrushStyle::bsDiagCross) + 1, platform::TBrushStyle::bsSolid);
}

void TRMShapeView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    // Writes the newer layout, in which the brush style directly follows the shape. The number
    // must stay different from 0, or the reader would skip 14 bytes that are not there.
    RMWriteWord(stream, ShapeRecordVersion);
    RMWriteByte(stream, quint8(shape_));
    RMWriteByte(stream, quint8(brushStyle_));
}

// --- the outline entry --------------------------------------------------------------

const platform::TClassInfo& TRMOutlineView::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMOutlineView"), TRMReportView::StaticClassInfo(), {});
    return info;
}

TRMOutlineView::TRMOutlineView()
{
    Typ = 7;
    BaseName = QStringLiteral("Outline");
}

QString TRMOutlineView::OutlineText() const
{
    // The four parts are joined by the character with code 1, which keeps them apart even if the
    // caption contains spaces or punctuation. The top is given in pixels here, while the stream
    // holds it in thousandths.
    const QChar separator(1);
    return Caption + separator + QString::number(PageNo) + separator + QString::number(spTop()) + separator +
           QString::number(Level);
}

void TRMOutlineView::DefinePopupMenu(TRMPopupMenu& popup)
{
    TRMView::DefinePopupMenu(popup);
}

void TRMOutlineView::LoadFromStream(platform::TStream& stream)
{
    // The base class is not called: the record consists of caption, page number, level and top.
    // Frames, memo and the other inherited settings are neither stored nor changed by loading.
    RMReadWord(stream);
    Caption = RMReadString(stream);
    PageNo = RMReadInt32(stream);
    Level = RMReadInt32(stream);
    SetnmTop(RMReadInt32(stream));
}

void TRMOutlineView::SaveToStream(platform::TStream& stream)
{
    RMWriteWord(stream, OutlineRecordVersion);
    RMWriteString(stream, Caption);
    RMWriteInt32(stream, PageNo);
    RMWriteInt32(stream, Level);
    RMWriteInt32(stream, nmTop());
}

void TRMOutlineView::PlaceOnEndPage(platform::TStream& stream)
{
    // Leaves out PrepareForPrint, so no handler runs, no expression is expanded and Visible is not
    // asked. Caption, PageNo and Level must hold their final values before the call.
    RMWriteByte(stream, Typ);
    if (Typ == 100)
        RMWriteString(stream, StreamClassName());
    SaveToStream(stream);
}

// --- the sub-report ---------------------------------------------------------------

const platform::TClassInfo& TRMSubReportView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMSubReportView>;
    using M = TRMSubReportView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMSubReportView"), TRMReportView::StaticClassInfo(),
        {
            P::Enum("SubReportType", TypeInfoTRMSubReportType(), &M::SubReportType, &M::SetSubReportType)
                .Default(int(TRMSubReportType::rmstChild)),
            P::Bool("ReprintLastPage", &M::ReprintLastPage, &M::SetReprintLastPage),
        });
    return info;
}

TRMSubReportView::TRMSubReportView()
{
    Typ = 2;
    BaseName = QStringLiteral("SubReport");
    // The same grey that Draw uses for the box.
    TRMReportView::SetFillColor(0xC0C0C0);
}

bool TRMSubReportView::ReprintLastPage() const
{
    return Flag(ReprintLastPageFlag);
}

void TRMSubReportView::SetReprintLastPage(bool value)
{
    SetFlag(ReprintLastPageFlag, value);
}

TRMReportPage* TRMSubReportView::Page() const
{
    TRMReport* report = ParentReport();
    // SubPage is an index into the report's pages and may point at none, for example -1 when unset
    // or 65535 after loading such a record. These cases give a null page, as does a page that is
    // not a TRMReportPage.
    if (report == nullptr || SubPage < 0 || SubPage >= report->Pages().Count())
        return nullptr;
    return dynamic_cast<TRMReportPage*>(report->Pages().Pages(SubPage));
}

void TRMSubReportView::PrepareObject()
{
    TRMReport* report = ParentReport();
    // In the final pass of a two-pass report the links and canPrint_ from the earlier preparation
    // are kept.
    if (report != nullptr && report->MasterReport() != nullptr && report->MasterReport()->FinalPass() &&
        report->MasterReport()->DoublePass())
        return;
    // Stays false until every check has passed, so each early return below leaves the object
    // switched off.
    canPrint_ = false;
    TRMReportPage* page = Page();
    auto* own = dynamic_cast<TRMReportPage*>(ParentPage());
    if (page == nullptr || own == nullptr)
        return;
    // The chain of pages this object prints inside: a sub-page that is one
    // of them would print itself without end.
    std::vector<TRMReportPage*> parents;
    // Goes from the page this object stands on outwards through the links set so far. If page A
    // shows B and this object stands on B, parents becomes B, A; a sub-page of A or B is then
    // refused. Looking for walk among the parents also ends the loop when the links themselves run
    // in a circle.
    for (TRMReportPage* walk = own; walk != nullptr; walk = walk->IsSubReportPage ? walk->ParentReportPage : nullptr) {
        if (walk == page || std::find(parents.begin(), parents.end(), walk) != parents.end()) {
            report->AddLoadError(QStringLiteral("子报表 %1 打印的是它自己所在的页，已忽略").arg(Name()));
            return;
        }
        parents.push_back(walk);
    }
    // A page has room for one parent and one sub-report object. When two objects name the same
    // page, the one prepared last is the one it points back to.
    page->IsSubReportPage = true;
    page->ParentReportPage = own;
    page->SubReportView = this;
    page->ParentPages = parents;
    // The list is not empty here, since own is not null and was added first; the last entry is the
    // outermost page.
    TRMReportPage* outer = parents.back();
    if (subReportType_ == TRMSubReportType::rmstFixed) {
        // A fixed sub-report prints exactly where the object stands, so its position becomes the
        // margins of the sub-page. The top margin of the own page is added because nmTop is
        // counted from below it.
        page->SetMargins(nmLeft(), nmTop() + own->mmMarginTop(), 0, 0);
        page->SubReport_MMLeft = nmLeft();
        page->SubReport_MMTop = nmTop();
        // The height includes the top margin set just above, so that the room under it equals the
        // object's height. With a top of 10000, an own margin of 15000 and a height of 50000 the
        // page is 75000 thousandths high. The sum is made in 64 bits so that two large values
        // cannot overflow.
        page->SetScreenPageSize(RMRound(RMToPixels(nmWidth())),
                                RMRound(RMToPixels(qint64(nmHeight()) + page->mmMarginTop())));
    } else {
        // The margins of the outermost page, the left one included.
        page->SetMargins(outer->mmMarginLeft(), outer->mmMarginTop(), outer->mmMarginRight(),
                         outer->mmMarginBottom());
    }
    canPrint_ = true;
}

void TRMSubReportView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    // Switched off on the object itself and not switched on again here; the box is drawn with a
    // pen of its own instead.
    for (TRMFrameLine* line : {LeftFrame(), TopFrame(), RightFrame(), BottomFrame()})
        line->SetVisible(false);
    ScaleForDraw();
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    canvas->Pen()->SetColor(platform::clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(0xC0C0C0);
    canvas->Rectangle(spLeft(), spTop(), spRight() + 1, spBottom() + 1);
    // A clear brush keeps the name from painting a background over the box.
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsClear);
    canvas->TextRect(RealRect, spLeft() + 2, spTop() + 2, Name());
}

void TRMSubReportView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    RMReadWord(stream);
    subReportType_ = ReadEnum(stream, 3, TRMSubReportType::rmstChild);
    // Read as an unsigned word, so a stored -1 comes back as 65535. Page answers null for it as
    // long as the report has no page of that index.
    SubPage = RMReadWord(stream);
}

void TRMSubReportView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, SubReportRecordVersion);
    RMWriteByte(stream, quint8(subReportType_));
    // The stream has only 16 unsigned bits for the index, so every negative value is stored as
    // 65535.
    RMWriteWord(stream, SubPage < 0 ? quint16(NoSubPage) : quint16(SubPage));
}

bool RMPageShowsPage(const TRMPages& pages, int from, int target)
{
    // One mark for each page. Pages may show each other in a circle, and without the marks the
    // search would not end.
    std::vector<bool> seen(size_t(std::max(pages.Count(), 0)));
    std::vector<int> waiting{from};
    while (!waiting.empty()) {
        const int index = waiting.back();
        waiting.pop_back();
        // Compared before the page is looked up, so a page counts as showing itself: equal from
        // and target give true at once.
        if (index == target)
            return true;
        TRMCustomPage* page = pages.PageAt(index);
        // Sub-reports without a page put indexes such as -1 into the list. The null test must come
        // first, because seen may only be read with the index of an existing page.
        if (page == nullptr || seen[size_t(index)])
            continue;
        seen[size_t(index)] = true;
        // If page 0 holds a sub-report for page 2 and page 2 one for page 5, then 2 and later 5
        // are put on the list, and a search from 0 for 5 succeeds.
        for (TRMCustomView* object : page->PageObjects())
            if (const auto* sub = dynamic_cast<const TRMSubReportView*>(object))
                waiting.push_back(sub->SubPage);
    }
    return false;
}

} // namespace zivurozuzidev
