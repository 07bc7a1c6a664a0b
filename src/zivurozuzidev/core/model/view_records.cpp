// The common record of every printed object, in its template variant
// (designing) and its prepared-page variant (printing). Writers write
// version 15; readers take every earlier version and read a later one as
// version 15. Every length and count is checked by the primitives against
// what remains of the stream.
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/views.h"

using platform::TStream;
using platform::Variant;

namespace zivurozuzidev {

namespace {

// Fields carry no tags, so the version number alone tells the reader which ones are present. A new
// field needs a higher number here and a matching version test in LoadFromStream.
constexpr quint16 ViewRecordVersion = 15;

void ReadFormat(TRMRecordReader& in, TRMFormat& format, bool wideDelimiter)
{
    format.FormatIndex1 = in.Byte();
    format.FormatIndex2 = in.Byte();
    format.FormatPercent = in.Byte();
    // The delimiter took one byte before version 15 and takes two since; reading the wrong width
    // would shift every field after it.
    format.FormatdelimiterChar = QChar(wideDelimiter ? in.Word() : char16_t(in.Byte()));
}

void WriteFormat(TRMRecordWriter& out, const TRMFormat& format)
{
    out.Byte(format.FormatIndex1);
    out.Byte(format.FormatIndex2);
    out.Byte(format.FormatPercent);
    out.Word(format.FormatdelimiterChar.unicode());
}

// The text of records before version 11: a 32-bit length and 8-bit text.
void ReadOldText(TRMRecordReader& in, platform::TStrings& lines)
{
    lines.SetText(in.LongAnsiString());
}

// A view without bindings gives an empty string, which BindIfNamed skips on reading, so "no
// handler" survives a save and a load.
QString BindingOf(TRMView& view, const char* event)
{
    if (!view.HasEventPropVars())
        return {};
    return platform::VarToStr(view.EventPropVars()->GetVariable(QLatin1String(event)));
}

void BindIfNamed(TRMView& view, const char* event, const QString& procedure)
{
    if (!procedure.isEmpty())
        view.EventPropVars()->SetVariable(QLatin1String(event), Variant(procedure));
}

} // namespace

quint8 TRMView::ReadEnumByte(TStream& stream, int count, quint8 fallback, const char* field) const
{
    TRMRecordReader in(stream);
    const quint8 value = ReadEnumByte(in, count, fallback, field);
    in.Done();
    return value;
}

// Accepts 0 to count - 1. The byte is consumed either way, so a bad value costs one error line and
// the fields after it still line up. With the count of 6 used for BandAlign, 5 is kept and 6 is
// logged and read as 0.
quint8 TRMView::ReadEnumByte(TRMRecordReader& in, int count, quint8 fallback, const char* field) const
{
    const quint8 value = in.Byte();
    if (value < count)
        return value;
    AddLoadError(QStringLiteral("对象“%1”的 %2 值 %3 无效，已按默认值读取")
                     .arg(Name(), QLatin1String(field))
                     .arg(value));
    return fallback;
}

void TRMView::ReadFrameLine(TRMRecordReader& in, TRMFrameLine& line, quint16 version) const
{
    line.SetVisible(in.Boolean());
    // Kept raw until the version is looked at, because the same byte means different things in
    // version 0 and later.
    const quint8 style = in.Byte();
    line.SetColor(in.Int32());
    line.SetnmWidth(in.Int32());
    if (version >= 1) {
        // Read before the style is judged, so that a bad style byte does not leave this flag
        // unread in the stream.
        line.SetDoubleFrame(in.Boolean());
        if (style <= quint8(platform::TPenStyle::psInsideFrame)) {
            line.SetStyle(platform::TPenStyle(style));
        } else {
            AddLoadError(QStringLiteral("对象“%1”的 Frame.Style 值 %2 无效，已按默认值读取").arg(Name()).arg(style));
            line.SetStyle(platform::TPenStyle::psSolid);
        }
    } else if (style >= 7) {
        // Early files kept a double line as a style of its own.
        line.SetStyle(platform::TPenStyle::psSolid);
        // Version 0 has no flag byte for this. A style of 7 or more becomes a solid double line,
        // and a lower one a single line of that style.
        line.SetDoubleFrame(true);
    } else {
        line.SetStyle(platform::TPenStyle(style));
        line.SetDoubleFrame(false);
    }
}

// Writes the layout ReadFrameLine expects from version 1 on: the double-line flag comes last,
// after the width.
void TRMView::WriteFrameLine(TRMRecordWriter& out, const TRMFrameLine& line)
{
    out.Boolean(line.Visible());
    out.Byte(quint8(line.Style()));
    out.Int32(line.Color());
    out.Int32(line.nmWidth());
    out.Boolean(line.DoubleFrame());
}

// Both variants go through one reader and one writer, so a record costs a
// few stream calls instead of one per field.
void TRMReportView::LoadFromStream(TStream& stream)
{
    TRMRecordReader in(stream);
    quint16 version = in.Word();
    if (version > ViewRecordVersion)
        version = ViewRecordVersion;
    const QString name = in.String();
    // LoadName takes the recorded name without the search for another holder that SetName makes
    // while designing.
    LoadName(name);
    SetnmLeft(in.Int32());
    SetnmTop(in.Int32());
    SetnmWidth(in.Int32());
    SetnmHeight(in.Int32());
    SetmmGapLeft(in.Int32());
    SetmmGapTop(in.Int32());
    SetFlags(in.LongWord());
    if (version > 8)
        SetNewFlags(in.LongWord());
    // Naming the class calls this setter directly, past any override in a derived class; the Url
    // calls below do the same.
    TRMView::SetFillColor(in.Int32());
    SetBandAlign(TRMBandAlign(ReadEnumByte(in, 6, 0, "BandAlign")));
    SetRestrictions(in.Byte());
    ReadFrameLine(in, *LeftFrame(), version);
    ReadFrameLine(in, *TopFrame(), version);
    ReadFrameLine(in, *RightFrame(), version);
    ReadFrameLine(in, *BottomFrame(), version);
    SetLeftRightFrame(in.Word());
    SetVisible(in.Boolean());
    if (version > 9) {
        ShadowStyle()->SetnmWidth(in.Int32());
        ShadowStyle()->SetColor(in.Int32());
        ShadowStyle()->SetVisible(in.Boolean());
    }

    // The record does not say which variant it holds, so StreamMode must be the same here as it
    // was when the record was written. Assign sets it on both views for this reason.
    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        ObjectID = in.Word();
        displayFormat_ = in.String();
        if (version >= 11)
            in.Memo(*Memo());
        else
            ReadOldText(in, *Memo());
        const QString shiftWith = in.String();
        const QString stretchWith = in.String();
        SetRare(&TRMViewRare::ShiftWith, shiftWith);
        SetRare(&TRMViewRare::StretchWith, stretchWith);
        ReadFormat(in, formatFlag_, version >= 15);
        // Each test stands where its fields were added, and the order must stay. A version 5
        // record, for example, ends after Style: it has no cursor, expression delimiters or tab
        // order.
        if (version > 1)
            LoadEventPropVars(in);
        if (version > 2)
            SetParentFont(in.Boolean());
        if (version > 4) {
            SetBrushStyle(platform::TBrushStyle(ReadEnumByte(in, 8, 0, "BrushStyle")));
            SetTag(in.Int32());
            SetTagStr(in.String());
            TRMView::SetUrl(in.String());
            SetFlowTo(in.String());
            SetStyle(in.String());
        }
        if (version > 5) {
            SetCursor(in.Int32());
            SetExpressionDelimiters(in.String());
        }
        if (version > 8)
            SetTabOrder(in.Int32());
    } else {
        // A prepared page's text is the object's output; it is both what the
        // object shows and what it writes again.
        if (version >= 11)
            in.Memo(*Memo());
        else
            ReadOldText(in, *Memo());
        Memo1()->Assign(Memo());
        if (version > 4)
            SetBrushStyle(platform::TBrushStyle(ReadEnumByte(in, 8, 0, "BrushStyle")));
        if (version > 5) {
            SetCursor(in.Int32());
            BindIfNamed(*this, "OnPreviewClick", in.String());
        }
        if (version > 6)
            TRMView::SetUrl(in.String());
        if (version > 7)
            BindIfNamed(*this, "OnPreviewClickUrl", in.String());
        // Present from version 12 on; versions 12 to 14 still hold the one-byte delimiter.
        if (version > 11)
            ReadFormat(in, formatFlag_, version >= 15);
    }
    in.Done();
    // Applies to versions 0 to 3. It runs last, so none of the setters above can undo it.
    if (version <= 3)
        SetStretchedMax(true);
}

// Mirrors LoadFromStream with every version test passed, field for field. The two must change
// together, since a field added, dropped or moved on one side only makes the reader take the bytes
// that follow for something else.
void TRMReportView::SaveToStream(TStream& stream)
{
    TRMRecordWriter out(stream);
    out.Word(ViewRecordVersion);
    out.String(Name());
    out.Int32(nmLeft());
    out.Int32(nmTop());
    out.Int32(nmWidth());
    out.Int32(nmHeight());
    out.Int32(mmGapLeft());
    out.Int32(mmGapTop());
    out.LongWord(Flags());
    out.LongWord(NewFlags());
    out.Int32(FillColor());
    out.Byte(quint8(BandAlign()));
    out.Byte(Restrictions());
    WriteFrameLine(out, *LeftFrame());
    WriteFrameLine(out, *TopFrame());
    WriteFrameLine(out, *RightFrame());
    WriteFrameLine(out, *BottomFrame());
    out.Word(LeftRightFrame());
    out.Boolean(Visible());
    out.Int32(ShadowStyle()->nmWidth());
    out.Int32(ShadowStyle()->Color());
    out.Boolean(ShadowStyle()->Visible());

    // The two branches differ in order as well as content: designing stores the format right after
    // the stretch names, printing stores it last.
    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        // Takes two bytes in the record, matching the Word read on loading.
        out.Word(quint16(ObjectID));
        out.String(displayFormat_);
        out.MemoText(Memo()->Text());
        out.String(ShiftWith());
        out.String(StretchWith());
        WriteFormat(out, formatFlag_);
        SaveEventPropVars(out);
        out.Boolean(ParentFont());
        out.Byte(quint8(BrushStyle()));
        out.Int32(Tag());
        out.String(TagStr());
        out.String(Url());
        out.String(FlowTo());
        out.String(Style());
        out.Int32(Cursor());
        out.String(ExpressionDelimiters());
        out.Int32(TabOrder());
    } else {
        // Printing saves the output text, not the template's. On loading it goes into both memos,
        // so a page loaded and saved again keeps its text.
        out.MemoText(Memo1()->Text());
        out.Byte(quint8(BrushStyle()));
        out.Int32(Cursor());
        // The prepared variant keeps just these two bindings, by procedure name, where the
        // template variant saves the whole set through SaveEventPropVars.
        out.String(BindingOf(*this, "OnPreviewClick"));
        out.String(Url());
        out.String(BindingOf(*this, "OnPreviewClickUrl"));
        WriteFormat(out, formatFlag_);
    }
    out.Flush();
}

} // namespace zivurozuzidev
