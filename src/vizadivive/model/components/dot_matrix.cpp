/*
 * Keeps the objects of a dot-matrix page on a grid of character cells, frxCharWidth by
 * frxCharHeight. The position and size setters here snap their value through RoundCells or
 * TruncCells before the base class stores it, and the page cuts its paper down to whole cells. The
 * font style is a bit set that flows from the page: its SetFontStyle calls SetParentFont(true) on
 * each object that follows the parent font, and memos and lines then copy the style, while a style
 * set on such an object ends the link. A separate function turns printer command text into
 * characters.
 */
#include "vizadivive/model/components/dot_matrix.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/texts/resources.h"

#include <QScopedValueRollback>
#include <cmath>

namespace vizadivive {

using platform::TPropBuilder;
using O = platform::TObject;

namespace {

// Grid arithmetic. A snapped value divided by the cell size lands a hair
// off a whole number; the tolerance keeps Trunc from dropping a cell there.
double RoundCells(double value, double cell)
{
    // In the default rounding mode a tie goes to the even number: 2.5 cells give 2 and 3.5 give 4.
    return std::nearbyint(value / cell);
}

double TruncCells(double value, double cell)
{
    const double q = value / cell;
    // The tolerance takes the sign of the quotient because trunc works towards zero: 2.99999999
    // gives 3 and -2.99999999 gives -3, while 2.9 still gives 2.
    return std::trunc(q + (q >= 0 ? 1e-7 : -1e-7));
}

constexpr double kHalfCellX = frxCharWidth / 2;
constexpr double kHalfCellY = frxCharHeight / 2;

void ResetFont(TfrxComponent& object, quint16 fontStyle)
{
    // The font's change handler is muted from here until the function returns, and is put back
    // even if a font setter throws.
    platform::TFont& font = *object.Font();
    // Not a change of the object's own font: ParentFont stays as it is.
    const QScopedValueRollback<platform::TFontChangeEvent> quiet(font.OnChange, nullptr);
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(12);
    // Only these three styles reach the font; the others live on in the object's own bit set. The
    // bits are handed over as they are, so their values have to match the font's style bits.
    font.SetStyle(quint8(fontStyle & (fsxBold | fsxItalic | fsxUnderline)));
}

// Null for an object without a page and for one on an ordinary report page; callers then leave the
// style alone.
const TfrxDMPPage* DotMatrixPageOf(const TfrxComponent& object)
{
    return dynamic_cast<const TfrxDMPPage*>(object.Page());
}

} // namespace

const platform::TTypeInfo& TypeInfoTfrxDMPFontStyle()
{
    // The set type below is built on this list, so names and order have to stay in step with the
    // fsx bits.
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxDMPFontStyle"),
                                         {"fsxBold", "fsxItalic", "fsxUnderline", "fsxSuperScript", "fsxSubScript",
                                          "fsxCondensed", "fsxWide", "fsx12cpi", "fsx15cpi"});
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxDMPFontStyles()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Set(QStringLiteral("TfrxDMPFontStyles"), TypeInfoTfrxDMPFontStyle());
    return t;
}

// --- TfrxDMPMemoView ---------------------------------------------------------

const platform::TClassInfo& TfrxDMPMemoView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDMPMemoView>;
    using T = TfrxDMPMemoView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxDMPMemoView>(
        QStringLiteral("TfrxDMPMemoView"), TfrxCustomMemoView::StaticClassInfo(),
        {
            P::Bool("AutoWidth", &T::AutoWidth, &T::SetAutoWidth).Default(false),
            P::Bool("AllowExpressions", &T::AllowExpressions, &T::SetAllowExpressions).Default(true),
            P::String("DataField", &T::DataField, &T::SetDataField),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::Object("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat).Stored([](const O& o) {
                // A single property can stand for the list of formats only when the list has
                // exactly one entry.
                return static_cast<const T&>(o).Formats()->Count() == 1;
            }),
            P::String("ExpressionDelimiters", &T::ExpressionDelimiters, &T::SetExpressionDelimiters)
                .Stored([](const O& o) { return static_cast<const T&>(o).ExpressionDelimiters() != u"[,]"; }),
            P::Object("FlowTo", &T::FlowTo, &T::SetFlowTo),
            P::Set("FontStyle", TypeInfoTfrxDMPFontStyles(), &T::FontStyle, &T::SetFontStyle).Stored([](const O& o) {
                // A style taken from the page is not written, because SetParentFont fetches it
                // from the page again.
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Enum("HAlign", TypeInfoTfrxHAlign(), &T::HAlign, &T::SetHAlign).Default(0),
            P::Bool("HideZeros", &T::HideZeros, &T::SetHideZeros).Default(false),
            // The text is written as the "Text" attribute.
            P::Object("Memo", &T::Memo, &T::SetMemo).NotStored(),
            P::Bool("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true),
            P::Bool("RTLReading", &T::RTLReading, &T::SetRTLReading).Default(false),
            P::Bool("SuppressRepeated", &T::SuppressRepeated, &T::SetSuppressRepeated).Default(false),
            P::Bool("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(true),
            P::Bool("TruncOutboundText", &T::TruncOutboundText, &T::SetTruncOutboundText),
            P::Enum("VAlign", TypeInfoTfrxVAlign(), &T::VAlign, &T::SetVAlign).Default(0),
        });
    return info;
}

TfrxDMPMemoView::TfrxDMPMemoView(platform::TComponent* owner) : TfrxCustomMemoView(owner)
{
    ResetFontOptions();
    // The base attached the object before it was a dot-matrix object: one
    // made inside a page (as templates load) takes the page's style now.
    if (ParentFont())
        SetParentFont(true);
}

// Besides the font, spacing and gaps are set back to fixed values, so that no extra distance
// pushes the characters off their cells.
void TfrxDMPMemoView::ResetFontOptions()
{
    ResetFont(*this, fontStyle_);
    SetCharSpacing(0);
    SetLineSpacing(1);
    SetGapX(0);
    SetGapY(0);
}

void TfrxDMPMemoView::SetFontStyle(quint16 value)
{
    fontStyle_ = value;
    // The link to the page is cut, or the page's next SetFontStyle would overwrite the style just
    // set. The font is rebuilt last, from the new bits.
    TfrxCustomMemoView::SetParentFont(false);
    ResetFontOptions();
}

void TfrxDMPMemoView::SetParentFont(bool value)
{
    TfrxCustomMemoView::SetParentFont(value);
    // With false, or away from a dot-matrix page, the object keeps the style it had, so unlinking
    // starts from the page's last style.
    if (const TfrxDMPPage* page = value ? DotMatrixPageOf(*this) : nullptr)
        fontStyle_ = page->FontStyle();
}

void TfrxDMPMemoView::SetLeft(double value)
{
    // A left of 4.7 cells becomes 4 for a memo aligned right and 5 otherwise. The alignment is
    // read at this moment, so it has to be set before the position to have an effect.
    const double cells =
        Align() == TfrxAlign::baRight ? TruncCells(value, frxCharWidth) : RoundCells(value, frxCharWidth);
    TfrxCustomMemoView::SetLeft(cells * frxCharWidth);
}

void TfrxDMPMemoView::SetTop(double value)
{
    TfrxCustomMemoView::SetTop(RoundCells(value, frxCharHeight) * frxCharHeight);
}

void TfrxDMPMemoView::SetWidth(double value)
{
    TfrxCustomMemoView::SetWidth(RoundCells(value, frxCharWidth) * frxCharWidth);
}

void TfrxDMPMemoView::SetHeight(double value)
{
    TfrxCustomMemoView::SetHeight(RoundCells(value, frxCharHeight) * frxCharHeight);
}

// The qualified calls go past the snapping setters of this class, so the values are handed on as
// given and keeping to the grid is up to the caller.
void TfrxDMPMemoView::SetBoundsDirect(double left, double top, double width, double height)
{
    TfrxCustomMemoView::SetLeft(left);
    TfrxCustomMemoView::SetTop(top);
    TfrxCustomMemoView::SetWidth(width);
    TfrxCustomMemoView::SetHeight(height);
}

double TfrxDMPMemoView::CalcHeight()
{
    // The measured height is brought to whole rows, so SetHeight would take the result without
    // moving it again. CalcWidth does the same with columns.
    return RoundCells(TfrxCustomMemoView::CalcHeight(), frxCharHeight) * frxCharHeight;
}

double TfrxDMPMemoView::CalcWidth()
{
    return RoundCells(TfrxCustomMemoView::CalcWidth(), frxCharWidth) * frxCharWidth;
}

void TfrxDMPMemoView::DrawFrame()
{
    // The four coordinates are replaced for the base call alone and restored on return. The frame
    // lies half a cell outside the object on each side: a memo at column 10 and 5 columns wide is
    // framed from 9.5 to 15.5, through the middle of the neighbouring cells.
    const QScopedValueRollback<int> x(X, int(std::nearbyint((AbsLeft() - kHalfCellX) * ScaleX + OffsetX)));
    const QScopedValueRollback<int> y(Y, int(std::nearbyint((AbsTop() - kHalfCellY) * ScaleY + OffsetY)));
    const QScopedValueRollback<int> x1(X1, int(std::nearbyint((AbsLeft() + Width() + kHalfCellX) * ScaleX + OffsetX)));
    const QScopedValueRollback<int> y1(Y1, int(std::nearbyint((AbsTop() + Height() + kHalfCellY) * ScaleY + OffsetY)));
    TfrxCustomMemoView::DrawFrame();
}

QString TfrxDMPMemoView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDMPText"));
}

QString TfrxDMPMemoView::GetoutBoundText() const
{
    // The result is the text that fits into the object's cells: with 2 rows and 10 columns, three
    // lines yield the first two, each cut to 10 characters and ended with CR LF.
    const int rows = int(RoundCells(Height(), frxCharHeight));
    const int columns = int(RoundCells(Width(), frxCharWidth));
    QString result;
    // A negative count would make left() return the whole line, hence the lower bound of 0. A
    // height of no rows gives an empty text.
    for (int i = 0; i < rows && i < Memo()->Count(); ++i)
        result += Memo()->Get(i).left(std::max(columns, 0)) + QStringLiteral("\r\n");
    return result;
}

// --- TfrxDMPLineView ---------------------------------------------------------

const platform::TClassInfo& TfrxDMPLineView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDMPLineView>;
    using T = TfrxDMPLineView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxDMPLineView>(
        QStringLiteral("TfrxDMPLineView"), TfrxCustomLineView::StaticClassInfo(),
        {
            P::Set("FontStyle", TypeInfoTfrxDMPFontStyles(), &T::FontStyle, &T::SetFontStyle).Stored([](const O& o) {
                return !static_cast<const T&>(o).ParentFont();
            }),
            P::Bool("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true),
        });
    return info;
}

TfrxDMPLineView::TfrxDMPLineView(platform::TComponent* owner) : TfrxCustomLineView(owner)
{
    // As with the memo, the base constructor could not reach this class's SetParentFont, so the
    // page's style is taken now.
    if (ParentFont())
        SetParentFont(true);
}

// Unlike the memo, the line rebuilds no font here; it just keeps the bits and stops following the
// page.
void TfrxDMPLineView::SetFontStyle(quint16 value)
{
    fontStyle_ = value;
    TfrxCustomLineView::SetParentFont(false);
}

void TfrxDMPLineView::SetParentFont(bool value)
{
    TfrxCustomLineView::SetParentFont(value);
    if (const TfrxDMPPage* page = value ? DotMatrixPageOf(*this) : nullptr)
        fontStyle_ = page->FontStyle();
}

void TfrxDMPLineView::SetLeft(double value)
{
    // Every left edge is a cell's middle, (n + 1/2) cells: the nearest one for
    // a line aligned right, so that such a left snaps to itself.
    double left = 0;
    // Counted in cells, 3.2 and 3.5 both become 3.5, and -2.2 becomes -2.5. Truncation goes
    // towards zero, so below zero the half has to be subtracted; adding it would turn -2.2 into
    // -1.5. The sign is tested first, so a negative left is treated alike for every alignment.
    if (value < 0)
        left = TruncCells(value, frxCharWidth) * frxCharWidth - kHalfCellX;
    else if (Align() == TfrxAlign::baRight)
        left = RoundCells(value + kHalfCellX, frxCharWidth) * frxCharWidth - kHalfCellX;
    else
        left = TruncCells(value, frxCharWidth) * frxCharWidth + kHalfCellX;
    TfrxCustomLineView::SetLeft(left);
}

void TfrxDMPLineView::SetTop(double value)
{
    // Above the band the middle of the row lies the other way, as for the left edge.
    const double half = value < 0 ? -kHalfCellY : kHalfCellY;
    // In rows, 1.8 becomes 1.5 and -0.3 becomes -0.5.
    TfrxCustomLineView::SetTop(TruncCells(value, frxCharHeight) * frxCharHeight + half);
}

void TfrxDMPLineView::SetWidth(double value)
{
    // A line stretched to the full width must not grow past it, so 7.9 cells give 7 there and 8
    // otherwise.
    const double cells =
        Align() == TfrxAlign::baWidth ? TruncCells(value, frxCharWidth) : RoundCells(value, frxCharWidth);
    TfrxCustomLineView::SetWidth(cells * frxCharWidth);
}

QString TfrxDMPLineView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDMPLine"));
}

// --- TfrxDMPCommand ----------------------------------------------------------

const platform::TClassInfo& TfrxDMPCommand::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDMPCommand>;
    using T = TfrxDMPCommand;
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxDMPCommand>(QStringLiteral("TfrxDMPCommand"), TfrxView::StaticClassInfo(),
                                                        {
                                                            P::String("Command", &T::Command, &T::SetCommand),
                                                        });
    return info;
}

TfrxDMPCommand::TfrxDMPCommand(platform::TComponent* owner) : TfrxView(owner) {}

void TfrxDMPCommand::SetLeft(double value)
{
    TfrxView::SetLeft(RoundCells(value, frxCharWidth) * frxCharWidth);
}

void TfrxDMPCommand::SetTop(double value)
{
    TfrxView::SetTop(RoundCells(value, frxCharHeight) * frxCharHeight);
}

QString TfrxDMPCommand::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obDMPCmd"));
}

// Accepts two notations: decimal codes that each follow a "#", and plain pairs of hexadecimal
// digits. "#27#64" and "1B40" both give the characters 27 and 64. An empty command gives an empty
// text.
QString frxDMPCommandToChr(const QString& command)
{
    const auto character = [](const QString& number) {
        const int code = platform::StrToInt(number);
        // Each character has to fit into one byte; a code such as 256 is refused with an
        // exception, and the whole conversion ends there.
        if (code < 0 || code > 255)
            throw platform::EConvertError(QStringLiteral("'%1' is not a character code from 0 to 255").arg(number));
        return QChar(char16_t(code));
    };
    QString result;
    if (command.startsWith(u'#')) {
        // The added "#" closes the last number, so the loop needs no extra step after its end. It
        // starts at 1 to pass over the leading "#".
        const QString text = command + u'#';
        QString number;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] == u'#') {
                result += character(number);
                number.clear();
            } else {
                number += text[i];
            }
        }
        return result;
    }
    // The "$" marks the pair as hexadecimal for StrToInt. A single digit left at the end is
    // ignored: "1B4" gives just character 27.
    for (qsizetype i = 0; i + 1 < command.size(); i += 2)
        result += character(QStringLiteral("$") + command.mid(i, 2));
    return result;
}

// --- TfrxDMPPage -------------------------------------------------------------

const platform::TClassInfo& TfrxDMPPage::StaticClassInfo()
{
    using P = TPropBuilder<TfrxDMPPage>;
    using T = TfrxDMPPage;
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<TfrxDMPPage>(QStringLiteral("TfrxDMPPage"), TfrxReportPage::StaticClassInfo(),
                                                     {
                                                         P::Set("FontStyle", TypeInfoTfrxDMPFontStyles(), &T::FontStyle,
                                                                &T::SetFontStyle),
                                                     });
    return info;
}

TfrxDMPPage::TfrxDMPPage(platform::TComponent* owner) : TfrxReportPage(owner)
{
    ResetFontOptions();
}

void TfrxDMPPage::ResetFontOptions()
{
    ResetFont(*this, fontStyle_);
}

void TfrxDMPPage::SetFontStyle(quint16 value)
{
    // The new style has to be stored before the loop, because SetParentFont(true) reads it back
    // from this page. Objects with a style of their own are passed over.
    fontStyle_ = value;
    ResetFontOptions();
    for (TfrxComponent* c : AllObjects()) {
        if (c->ParentFont())
            c->SetParentFont(true);
    }
}

void TfrxDMPPage::ReducePaperToGrid()
{
    // Converts to the units of the grid, drops the part of a cell left over and converts back: a
    // sheet 80.7 cells wide becomes 80. The tolerance in TruncCells keeps a size that is already
    // reduced from losing another cell, which matters as each paper setter runs this again.
    const auto cells = [](double millimetres, double cell) {
        return TruncCells(millimetres * fr01cm, cell) * cell / fr01cm;
    };
    SetSizeAndDimensions(PaperSize(), cells(PaperWidth(), frxCharWidth), cells(PaperHeight(), frxCharHeight));
}

void TfrxDMPPage::SetDefaults()
{
    TfrxReportPage::SetDefaults();
    // Margins are held in millimetres, so one cell is divided by fr01cm: a column at each side, a
    // row at top and bottom.
    SetLeftMargin(frxCharWidth / fr01cm);
    SetRightMargin(frxCharWidth / fr01cm);
    SetTopMargin(frxCharHeight / fr01cm);
    SetBottomMargin(frxCharHeight / fr01cm);
    // This comes after the base has set its default paper, which need not be a whole number of
    // cells.
    ReducePaperToGrid();
}

// Written sizes are reduced by Trunc as the defaults are: a rounded-up width
// would be wider than the sheet, and a template's PaperSize, read after its
// reduced width, would widen the page it had saved.
void TfrxDMPPage::SetPaperWidth(double value)
{
    TfrxReportPage::SetPaperWidth(value);
    ReducePaperToGrid();
}

void TfrxDMPPage::SetPaperHeight(double value)
{
    TfrxReportPage::SetPaperHeight(value);
    ReducePaperToGrid();
}

void TfrxDMPPage::SetPaperSize(int value)
{
    TfrxReportPage::SetPaperSize(value);
    ReducePaperToGrid();
}

const std::vector<const platform::TClassInfo*>& frxDotMatrixClasses()
{
    // Built on the first call. The pointers stay valid because the class infos they refer to are
    // function-local statics.
    static const std::vector<const platform::TClassInfo*> classes = {&TfrxDMPPage::StaticClassInfo(),
                                                                     &TfrxDMPMemoView::StaticClassInfo(),
                                                                     &TfrxDMPLineView::StaticClassInfo(),
                                                                     &TfrxDMPCommand::StaticClassInfo()};
    return classes;
}

} // namespace vizadivive
