/*
 * Turns the check box's expression into a stored whole number and later draws the mark from that
 * number alone. PlaceOnEndPage evaluates the first line of Memo1, a working copy of Memo, replaces
 * it with the result and writes the object to the prepared page; Draw then needs no parser, as it
 * looks just at the line's first character. SaveToStream and LoadFromStream must keep their fields
 * in the same order, because the record carries no field names.
 */
#include "zivurozuzidev/objects/labels/check_box_view.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <cmath>

namespace zivurozuzidev {

namespace {

// SaveToStream writes this ahead of the check box's own fields. LoadFromStream reads a font only
// from version 1 on, so a version 0 record ends after the style byte.
constexpr quint16 CheckBoxRecordVersion = 1;

// The value's whole number as the prepared page keeps it.
QString WholeNumber(const platform::Variant& value)
{
    if (value.IsNull())
        return QStringLiteral("0");
    // True becomes "-1", which does not begin with "0", so Draw shows the mark. A number is cut
    // towards zero: 2.7 gives "2", but 0.9 gives "0" and an empty box.
    if (value.VarType() == platform::varBoolean)
        return value.AsBoolean() ? QStringLiteral("-1") : QStringLiteral("0");
    // + 0.0 turns the -0 of a small negative number into 0.
    return platform::FloatToStr(std::trunc(value.AsDouble()) + 0.0);
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMCheckStyle()
{
    // The names stand in the order of TRMCheckStyle, since their positions are the ordinals.
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TRMCheckStyle"), {"rmcsCross", "rmcsCheck"});
    return info;
}

const platform::TClassInfo& TRMCheckBoxView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCheckBoxView>;
    using V = TRMCheckBoxView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCheckBoxView"), TRMReportView::StaticClassInfo(),
        {
            P::Enum("CheckStyle", TypeInfoTRMCheckStyle(), &V::CheckStyle, &V::SetCheckStyle),
            P::Ordinal("CheckColor", platform::TypeInfoTColor(), &V::CheckColor, &V::SetCheckColor),
            P::Object("Font", &V::Font, &V::SetFont),
            P::String("DataField", &V::DataField, &V::SetDataField),
            P::String("ShiftWith", &V::ShiftWith, &V::SetShiftWith),
            P::Bool("ReprintOnOverFlow", &V::ReprintOnOverFlow, &V::SetReprintOnOverFlow),
            P::Bool("Printable", &V::Printable, &V::SetPrintable).Default(true),
        });
    return info;
}

const platform::TClassInfo& TRMCheckBoxObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMCheckBoxObject>(
        QStringLiteral("TRMCheckBoxObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMCheckBoxView::TRMCheckBoxView() : font_(std::make_unique<platform::TFont>())
{
    BaseName = QStringLiteral("Check");
    font_->SetName(RMDefaultFontName());
}

TRMCheckBoxView::~TRMCheckBoxView() = default;

void TRMCheckBoxView::LoadFromStream(platform::TStream& stream)
{
    TRMReportView::LoadFromStream(stream);
    const quint16 version = RMReadWord(stream);
    checkColor_ = RMReadInt32(stream);
    // The byte is the style's ordinal, so reordering TRMCheckStyle would change the marks of saved
    // reports.
    checkStyle_ = TRMCheckStyle(ReadEnumByte(stream, 2, 0, "CheckStyle"));
    if (version >= 1)
        RMReadFont(stream, *font_);
}

void TRMCheckBoxView::SaveToStream(platform::TStream& stream)
{
    TRMReportView::SaveToStream(stream);
    RMWriteWord(stream, CheckBoxRecordVersion);
    RMWriteInt32(stream, checkColor_);
    RMWriteByte(stream, quint8(checkStyle_));
    RMWriteFont(stream, *font_);
}

void TRMCheckBoxView::PlaceOnEndPage(platform::TStream& stream)
{
    BeginDraw(Canvas);
    // Just the copy is changed below; Memo keeps the expression for the next placement.
    Memo1()->Assign(Memo());
    DoReportBeforePrint(Memo1(), this);
    // Tested after the before-print call, so an object hidden there writes nothing at all, not
    // even its type byte.
    if (!Visible())
        return;
    if (Memo1()->Count() > 0) {
        TRMReport* report = ParentReport();
        // Without a report or parser the line goes out as it stands, unevaluated.
        if (report != nullptr && report->Parser() != nullptr) {
            const platform::Variant value = report->Parser()->Calc(platform::Variant(Memo1()->Strings(0)));
            // A Null field prints an empty box.
            Memo1()->SetStrings(0, WholeNumber(value));
        }
    }
    // Writing starts only after the evaluation, so a failing expression leaves no half-written
    // object in the stream. The type byte and class name precede the record.
    RMWriteByte(stream, Typ);
    RMWriteString(stream, StreamClassName());
    SaveToStream(stream);
}

void TRMCheckBoxView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    // The guard is set once the scaling is done and undoes it on every way out, also when drawing
    // throws.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    DrawFrame();
    const QString first = Memo1()->Count() > 0 ? Memo1()->Strings(0) : QString();
    // "-1" and "2" show the mark, "0" and an empty line do not. While designing, the line still
    // holds the expression, so its text is not tested.
    if (GetDocMode() == TRMDocMode::rmdmDesigning || (!first.isEmpty() && !first.startsWith(QLatin1Char('0'))))
        DrawCheck(*canvas);
}

void TRMCheckBoxView::DrawCheck(platform::TCanvas& canvas)
{
    // Three pixels are left free on each side: with left 10 and width 20 the mark's box runs from
    // 13 to 27.
    const platform::TRect r{spLeft() + 1 + 2, spTop() + 1 + 2, spLeft() + spWidth() - 1 - 2,
                            spTop() + spHeight() - 1 - 2};
    platform::TFont saved;
    saved.Assign(canvas.Font());
    const platform::TScopeExit restore([&] { canvas.SetFont(&saved); });
    platform::TFont* font = canvas.Font();
    // A negative height sets the size of the characters without the internal leading, so the mark
    // itself fills the box.
    font->SetHeight(-r.Height());
    font->SetColor(checkColor_);
    font->SetStyle(0);
    font->SetCharset(platform::DEFAULT_CHARSET);
    QString mark;
    // Under the built-in texts the mark is a character of the object's
    // face; elsewhere the symbol font's glyph.
    if (RMDefaultFontName() == QStringLiteral("宋体")) {
        font->SetName(font_->Name());
        mark = checkStyle_ == TRMCheckStyle::rmcsCheck ? QStringLiteral("√") : QStringLiteral("×");
    } else {
        font->SetName(QStringLiteral("Wingdings"));
        // The symbol character set is needed for the codes below to pick Wingdings glyphs; in an
        // ordinary face 0xFC and 0xFB are accented letters.
        font->SetCharset(platform::SYMBOL_CHARSET);
        mark = QChar(checkStyle_ == TRMCheckStyle::rmcsCheck ? 0xFC : 0xFB);
    }
    canvas.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    // Centred across the box: a mark 10 wide in a box 14 wide starts 2 pixels in. A wider one gets
    // a negative offset and is clipped on both sides.
    canvas.ExtTextOut(r.Left + (r.Width() - canvas.TextWidth(mark)) / 2, r.Top, platform::ETO_CLIPPED, &r, mark);
}

} // namespace zivurozuzidev
