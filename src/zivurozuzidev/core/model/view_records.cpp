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

constexpr quint16 ViewRecordVersion = 15;

void ReadFormat(TStream& stream, TRMFormat& format, bool wideDelimiter)
{
    format.FormatIndex1 = RMReadByte(stream);
    format.FormatIndex2 = RMReadByte(stream);
    format.FormatPercent = RMReadByte(stream);
    format.FormatdelimiterChar = QChar(wideDelimiter ? RMReadWord(stream) : char16_t(RMReadByte(stream)));
}

void WriteFormat(TStream& stream, const TRMFormat& format)
{
    RMWriteByte(stream, format.FormatIndex1);
    RMWriteByte(stream, format.FormatIndex2);
    RMWriteByte(stream, format.FormatPercent);
    RMWriteWord(stream, format.FormatdelimiterChar.unicode());
}

// The text of records before version 11: a 32-bit length and 8-bit text.
void ReadOldText(TStream& stream, platform::TStrings& lines)
{
    lines.SetText(RMReadLongAnsiString(stream));
}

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
    const quint8 value = RMReadByte(stream);
    if (value < count)
        return value;
    AddLoadError(QStringLiteral("对象“%1”的 %2 值 %3 无效，已按默认值读取")
                     .arg(Name(), QLatin1String(field))
                     .arg(value));
    return fallback;
}

void TRMView::ReadFrameLine(TStream& stream, TRMFrameLine& line, quint16 version) const
{
    line.SetVisible(RMReadBoolean(stream));
    const quint8 style = RMReadByte(stream);
    line.SetColor(RMReadInt32(stream));
    line.SetnmWidth(RMReadInt32(stream));
    if (version >= 1) {
        line.SetDoubleFrame(RMReadBoolean(stream));
        if (style <= quint8(platform::TPenStyle::psInsideFrame)) {
            line.SetStyle(platform::TPenStyle(style));
        } else {
            AddLoadError(QStringLiteral("对象“%1”的 Frame.Style 值 %2 无效，已按默认值读取").arg(Name()).arg(style));
            line.SetStyle(platform::TPenStyle::psSolid);
        }
    } else if (style >= 7) {
        // Early files kept a double line as a style of its own.
        line.SetStyle(platform::TPenStyle::psSolid);
        line.SetDoubleFrame(true);
    } else {
        line.SetStyle(platform::TPenStyle(style));
        line.SetDoubleFrame(false);
    }
}

void TRMView::WriteFrameLine(TStream& stream, const TRMFrameLine& line)
{
    RMWriteBoolean(stream, line.Visible());
    RMWriteByte(stream, quint8(line.Style()));
    RMWriteInt32(stream, line.Color());
    RMWriteInt32(stream, line.nmWidth());
    RMWriteBoolean(stream, line.DoubleFrame());
}

void TRMReportView::LoadFromStream(TStream& stream)
{
    quint16 version = RMReadWord(stream);
    if (version > ViewRecordVersion)
        version = ViewRecordVersion;
    const QString name = RMReadString(stream);
    LoadName(name);
    SetnmLeft(RMReadInt32(stream));
    SetnmTop(RMReadInt32(stream));
    SetnmWidth(RMReadInt32(stream));
    SetnmHeight(RMReadInt32(stream));
    SetmmGapLeft(RMReadInt32(stream));
    SetmmGapTop(RMReadInt32(stream));
    SetFlags(RMReadLongWord(stream));
    if (version > 8)
        SetNewFlags(RMReadLongWord(stream));
    TRMView::SetFillColor(RMReadInt32(stream));
    SetBandAlign(TRMBandAlign(ReadEnumByte(stream, 6, 0, "BandAlign")));
    SetRestrictions(RMReadByte(stream));
    ReadFrameLine(stream, *LeftFrame(), version);
    ReadFrameLine(stream, *TopFrame(), version);
    ReadFrameLine(stream, *RightFrame(), version);
    ReadFrameLine(stream, *BottomFrame(), version);
    SetLeftRightFrame(RMReadWord(stream));
    SetVisible(RMReadBoolean(stream));
    if (version > 9) {
        ShadowStyle()->SetnmWidth(RMReadInt32(stream));
        ShadowStyle()->SetColor(RMReadInt32(stream));
        ShadowStyle()->SetVisible(RMReadBoolean(stream));
    }

    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        ObjectID = RMReadWord(stream);
        displayFormat_ = RMReadString(stream);
        if (version >= 11)
            RMReadMemo(stream, *Memo());
        else
            ReadOldText(stream, *Memo());
        const QString shiftWith = RMReadString(stream);
        const QString stretchWith = RMReadString(stream);
        SetRare(&TRMViewRare::ShiftWith, shiftWith);
        SetRare(&TRMViewRare::StretchWith, stretchWith);
        ReadFormat(stream, formatFlag_, version >= 15);
        if (version > 1)
            LoadEventPropVars(stream);
        if (version > 2)
            SetParentFont(RMReadBoolean(stream));
        if (version > 4) {
            SetBrushStyle(platform::TBrushStyle(ReadEnumByte(stream, 8, 0, "BrushStyle")));
            SetTag(RMReadInt32(stream));
            SetTagStr(RMReadString(stream));
            TRMView::SetUrl(RMReadString(stream));
            SetFlowTo(RMReadString(stream));
            SetStyle(RMReadString(stream));
        }
        if (version > 5) {
            SetCursor(RMReadInt32(stream));
            SetExpressionDelimiters(RMReadString(stream));
        }
        if (version > 8)
            SetTabOrder(RMReadInt32(stream));
    } else {
        // A prepared page's text is the object's output; it is both what the
        // object shows and what it writes again.
        if (version >= 11)
            RMReadMemo(stream, *Memo());
        else
            ReadOldText(stream, *Memo());
        Memo1()->Assign(Memo());
        if (version > 4)
            SetBrushStyle(platform::TBrushStyle(ReadEnumByte(stream, 8, 0, "BrushStyle")));
        if (version > 5) {
            SetCursor(RMReadInt32(stream));
            BindIfNamed(*this, "OnPreviewClick", RMReadString(stream));
        }
        if (version > 6)
            TRMView::SetUrl(RMReadString(stream));
        if (version > 7)
            BindIfNamed(*this, "OnPreviewClickUrl", RMReadString(stream));
        if (version > 11)
            ReadFormat(stream, formatFlag_, version >= 15);
    }
    if (version <= 3)
        SetStretchedMax(true);
}

void TRMReportView::SaveToStream(TStream& stream)
{
    RMWriteWord(stream, ViewRecordVersion);
    RMWriteString(stream, Name());
    RMWriteInt32(stream, nmLeft());
    RMWriteInt32(stream, nmTop());
    RMWriteInt32(stream, nmWidth());
    RMWriteInt32(stream, nmHeight());
    RMWriteInt32(stream, mmGapLeft());
    RMWriteInt32(stream, mmGapTop());
    RMWriteLongWord(stream, Flags());
    RMWriteLongWord(stream, NewFlags());
    RMWriteInt32(stream, FillColor());
    RMWriteByte(stream, quint8(BandAlign()));
    RMWriteByte(stream, Restrictions());
    WriteFrameLine(stream, *LeftFrame());
    WriteFrameLine(stream, *TopFrame());
    WriteFrameLine(stream, *RightFrame());
    WriteFrameLine(stream, *BottomFrame());
    RMWriteWord(stream, LeftRightFrame());
    RMWriteBoolean(stream, Visible());
    RMWriteInt32(stream, ShadowStyle()->nmWidth());
    RMWriteInt32(stream, ShadowStyle()->Color());
    RMWriteBoolean(stream, ShadowStyle()->Visible());

    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        RMWriteWord(stream, quint16(ObjectID));
        RMWriteString(stream, displayFormat_);
        RMWriteMemo(stream, *Memo());
        RMWriteString(stream, ShiftWith());
        RMWriteString(stream, StretchWith());
        WriteFormat(stream, formatFlag_);
        SaveEventPropVars(stream);
        RMWriteBoolean(stream, ParentFont());
        RMWriteByte(stream, quint8(BrushStyle()));
        RMWriteInt32(stream, Tag());
        RMWriteString(stream, TagStr());
        RMWriteString(stream, Url());
        RMWriteString(stream, FlowTo());
        RMWriteString(stream, Style());
        RMWriteInt32(stream, Cursor());
        RMWriteString(stream, ExpressionDelimiters());
        RMWriteInt32(stream, TabOrder());
    } else {
        RMWriteMemo(stream, *Memo1());
        RMWriteByte(stream, quint8(BrushStyle()));
        RMWriteInt32(stream, Cursor());
        RMWriteString(stream, BindingOf(*this, "OnPreviewClick"));
        RMWriteString(stream, Url());
        RMWriteString(stream, BindingOf(*this, "OnPreviewClickUrl"));
        WriteFormat(stream, formatFlag_);
    }
}

} // namespace zivurozuzidev
