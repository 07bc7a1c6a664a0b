/*
 * Implements the text memo: its property tables, its link to a named text style, its stored record
 * and its preparation for a build. PrepareObject compiles the highlight condition and looks up the
 * master memo; a TRMHighlightSwap later evaluates the compiled text and lends the memo the
 * highlight's font and, if asked, its fill. Highlight, repeat options and two string lists are
 * created on first request, so code that should not create them tests the pointer or reads a
 * shared default. Setters that change the look drop the style name while the report is being
 * designed, and code that must keep the name writes past them.
 */
#include "zivurozuzidev/core/model/memo_view.h"

#include "platform/widgets/controls.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/names.h"
#include "platform/runtime/messages.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

using platform::Variant;

namespace zivurozuzidev {

// Highlight, repeat options and the string lists are held by pointer, which keeps their contents
// out of this size. A new member that takes the class to the limit stops the build.
static_assert(sizeof(TRMMemoView) < RMMemoViewMaxBytes, "a memo must stay a small allocation");

const platform::TTypeInfo& TypeInfoTRMRotationType()
{
    // The record stores this type as a byte that LoadFromStream casts back, so the order of the
    // values is part of the file format and a new one belongs at the end.
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMRotationType"), {"rmrtNone", "rmrt90", "rmrt180", "rmrt270", "rmrt360"});
    return t;
}

const platform::TTypeInfo& TypeInfoTRMScaleFontType()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMScaleFontType"), {"rmstNone", "rmstByWidth", "rmstByHeight"});
    return t;
}

// --- TRMRepeatedOptions ----------------------------------------------------------

const platform::TClassInfo& TRMRepeatedOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMRepeatedOptions>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMRepeatedOptions"), platform::TPersistent::StaticClassInfo(),
        {
            P::String("MasterMemoView", &TRMRepeatedOptions::MasterMemoView, &TRMRepeatedOptions::SetMasterMemoView),
            P::Bool("SuppressRepeated", &TRMRepeatedOptions::SuppressRepeated,
                    &TRMRepeatedOptions::SetSuppressRepeated),
            P::Bool("MergeRepeated", &TRMRepeatedOptions::MergeRepeated, &TRMRepeatedOptions::SetMergeRepeated),
            P::Bool("MergeStretchedHeight", &TRMRepeatedOptions::MergeStretchedHeight,
                    &TRMRepeatedOptions::SetMergeStretchedHeight),
        });
    return info;
}

void TRMRepeatedOptions::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMRepeatedOptions>(source)) {
        masterMemoView_ = other->masterMemoView_;
        suppressRepeated_ = other->suppressRepeated_;
        mergeRepeated_ = other->mergeRepeated_;
        mergeStretchedHeight_ = other->mergeStretchedHeight_;
        return;
    }
    platform::TPersistent::Assign(source);
}

// --- TRMCustomMemoView -------------------------------------------------------------

struct TRMCustomMemoView::THighlightState {
    TRMHighlight Highlight;
    // The condition in reverse-Polish form, made when a build starts.
    QString Compiled;
};

namespace {

// What a memo's highlight is before anyone sets it: a black bold font.
void MakeDefaultHighlight(TRMHighlight& highlight)
{
    highlight.Font()->SetColor(platform::clBlack);
    highlight.Font()->SetStyle(platform::fsBold);
}

// Made once and never freed, so the reference stays valid until the process ends. Loading compares
// against it, and saving writes it for a memo without a highlight of its own.
const TRMHighlight& DefaultHighlight()
{
    static const TRMHighlight* const highlight = [] {
        auto* h = new TRMHighlight;
        MakeDefaultHighlight(*h);
        return h;
    }();
    return *highlight;
}

// LoadFromStream uses this to tell a stored default from a highlight that was set. A highlight
// property left out here would be lost on loading whenever it is the only difference.
bool SameHighlight(const TRMHighlight& a, const TRMHighlight& b)
{
    return a.Color() == b.Color() && a.Condition() == b.Condition() && a.Font()->SameAs(*b.Font());
}

// Read while saving in place of options the memo does not have, so that saving creates none.
const TRMRepeatedOptions& DefaultRepeated()
{
    static const TRMRepeatedOptions options;
    return options;
}

} // namespace

const platform::TClassInfo& TRMCustomMemoView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomMemoView>;
    using M = TRMCustomMemoView;
    // Writes through these properties run the listed setters with their side effects: Font,
    // HAlign, VAlign, FillColor and DisplayFormat clear the style name in the designer, and
    // StyleName applies the style it names.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomMemoView"), TRMStretcheableView::StaticClassInfo(),
        {
            P::Object("Highlight", &M::Highlight, &M::SetHighlight),
            P::Object("Font", &M::Font, &M::SetFont),
            P::Integer("LineSpacing", &M::LineSpacing, &M::SetLineSpacing).Default(2),
            P::Integer("CharacterSpacing", &M::CharacterSpacing, &M::SetCharacterSpacing),
            P::Bool("HideZeros", &M::HideZeros, &M::SetHideZeros),
            P::Enum("HAlign", TypeInfoTRMHAlign(), &M::HAlign, &M::SetHAlign),
            P::Enum("VAlign", TypeInfoTRMVAlign(), &M::VAlign, &M::SetVAlign),
            P::Bool("AutoAddBlank", &M::AutoAddBlank, &M::SetAutoAddBlank),
            P::Bool("AllowHtmlTag", &M::AllowHtmlTag, &M::SetAllowHtmlTag),
            P::Bool("DBFieldOnly", &M::DBFieldOnly, &M::SetDBFieldOnly),
            P::Bool("Underlines", &M::Underlines, &M::SetUnderlines),
            P::Integer("DisplayBeginLine", &M::DisplayBeginLine, &M::SetDisplayBeginLine).Default(-1),
            P::Integer("DisplayEndLine", &M::DisplayEndLine, &M::SetDisplayEndLine).Default(-1),
            P::String("StyleName", &M::StyleName, &M::SetStyleName),
            P::Bool("PrintFrame", &M::PrintFrame, &M::SetPrintFrame).Default(true),
            P::Bool("Printable", &M::Printable, &M::SetPrintable).Default(true),
            P::Enum("BandAlign", TypeInfoTRMBandAlign(), &M::BandAlign, &M::SetBandAlign),
            P::Float("GapLeft", &M::GapLeft, &M::SetGapLeft),
            P::Float("GapTop", &M::GapTop, &M::SetGapTop),
            P::Object("LeftFrame", &M::LeftFrame, &M::SetLeftFrame),
            P::Object("TopFrame", &M::TopFrame, &M::SetTopFrame),
            P::Object("RightFrame", &M::RightFrame, &M::SetRightFrame),
            P::Object("BottomFrame", &M::BottomFrame, &M::SetBottomFrame),
            P::Object("ShadowStyle", &M::ShadowStyle, &M::SetShadowStyle),
            P::Object("Memo", &M::MemoLines, &M::SetMemo),
            P::String("ShiftWith", &M::ShiftWith, &M::SetShiftWith),
            P::String("StretchWith", &M::StretchWith, &M::SetStretchWith),
            P::String("DisplayFormat", &M::DisplayFormat, &M::SetDisplayFormat),
            P::Bool("TextOnly", &M::TextOnly, &M::SetTextOnly),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &M::FillColor, &M::SetFillColor)
                .Default(platform::clNone),
            P::Bool("ParentHeight", &M::ParentHeight, &M::SetParentHeight),
            P::Bool("ParentWidth", &M::ParentWidth, &M::SetParentWidth),
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &M::BrushStyle, &M::SetBrushStyle),
            P::Ordinal("Cursor", platform::TypeInfoTCursor(), &M::Cursor, &M::SetCursor),
            P::String("Url", &M::Url, &M::SetUrl),
            P::Bool("ReprintOnOverFlow", &M::ReprintOnOverFlow, &M::SetReprintOnOverFlow),
            P::Bool("ShowAtNewColumn", &M::ShowAtNewColumn, &M::SetShowAtNewColumn).Default(true),
            P::Integer("TabOrder", &M::TabOrder, &M::SetTabOrder).Default(-1),
            P::Method("OnBeforeCalc", platform::TypeInfoTNotifyEvent(), &M::OnBeforeCalc, &M::SetOnBeforeCalc),
            P::Method("OnAfterCalc", platform::TypeInfoTNotifyEvent(), &M::OnAfterCalc, &M::SetOnAfterCalc),
            P::Method("OnPreviewClick", TypeInfoTRMPreviewClickEvent(), &M::OnPreviewClick, &M::SetOnPreviewClick),
            P::Method("OnPreviewClickUrl", TypeInfoTRMPreviewClickUrlEvent(), &M::OnPreviewClickUrl,
                      &M::SetOnPreviewClickUrl),
        });
    return info;
}

TRMCustomMemoView::TRMCustomMemoView()
{
    Typ = 0;
    BaseName = QStringLiteral("Memo");
    font_.SetName(RMDefaultFontName());
    font_.SetCharset(RMSharedTexts().DefaultCharset);
    font_.SetSize(10);
    font_.SetColor(platform::clBlack);
    SetStretched(false);
    SetHideZeros(true);
    SetWordWrap(false);
    SetAutoAddBlank(true);
    SetDBFieldOnly(true);
}

TRMCustomMemoView::~TRMCustomMemoView() = default;

// Creates the state on the first call, even for a caller that only reads, and the memo keeps
// ownership of what it returns. Where an untouched memo should stay without one, test highlight_
// or use CompiledHighlight.
TRMHighlight* TRMCustomMemoView::Highlight() const
{
    if (!highlight_) {
        highlight_ = std::make_unique<THighlightState>();
        MakeDefaultHighlight(highlight_->Highlight);
    }
    return &highlight_->Highlight;
}

void TRMCustomMemoView::SetHighlight(TRMHighlight* value)
{
    if (value != nullptr)
        Highlight()->Assign(value);
}

// Empty when the memo has no highlight, when its condition is empty, or before PrepareObject has
// compiled it. The static string gives the reference something to bind to without creating the
// state.
const QString& TRMCustomMemoView::CompiledHighlight() const
{
    static const QString none;
    return highlight_ ? highlight_->Compiled : none;
}

TRMRepeatedOptions* TRMCustomMemoView::RepeatedOptions() const
{
    if (!repeated_)
        repeated_ = std::make_unique<TRMRepeatedOptions>();
    return repeated_.get();
}

void TRMCustomMemoView::SetRepeatedOptions(TRMRepeatedOptions* value)
{
    if (value == nullptr)
        return;
    TRMRepeatedOptions* options = RepeatedOptions();
    options->SetMasterMemoView(value->MasterMemoView());
    options->SetSuppressRepeated(value->SuppressRepeated());
    options->SetMergeRepeated(value->MergeRepeated());
}

platform::TStringList* TRMCustomMemoView::SMemo()
{
    if (!sMemo_)
        sMemo_ = std::make_unique<platform::TStringList>();
    return sMemo_.get();
}

platform::TStringList* TRMCustomMemoView::SaveHtmlTagList()
{
    if (!saveHtmlTags_)
        saveHtmlTags_ = std::make_unique<platform::TStringList>();
    return saveHtmlTags_.get();
}

void TRMCustomMemoView::SetAutoAddBlank(bool value)
{
    SetNewFlags(value ? NewFlags() | rmflags::AutoAddBlank : NewFlags() & ~rmflags::AutoAddBlank);
}

// A style name tells that the memo looks like that style. The setters ask this so that an edit in
// the designer drops the name, while the same call without a report or in another mode keeps it.
bool TRMCustomMemoView::EditedInDesigner() const
{
    return ParentReport() != nullptr && ParentReport()->DocMode() == TRMDocMode::rmdmDesigning;
}

void TRMCustomMemoView::SetFont(platform::TFont* value)
{
    // The memo's own font, changed in place and passed back, needs no copying but still counts as
    // an edit, so the style name is cleared below in that case too.
    if (value != nullptr && value != &font_)
        font_.Assign(value);
    if (EditedInDesigner())
        styleName_.clear();
}

void TRMCustomMemoView::SetHAlign(TRMHAlign value)
{
    hAlign_ = value;
    if (EditedInDesigner())
        styleName_.clear();
}

void TRMCustomMemoView::SetVAlign(TRMVAlign value)
{
    vAlign_ = value;
    if (EditedInDesigner())
        styleName_.clear();
}

void TRMCustomMemoView::SetFillColor(platform::TColor value)
{
    TRMStretcheableView::SetFillColor(value);
    if (EditedInDesigner())
        styleName_.clear();
}

void TRMCustomMemoView::SetDisplayFormat(const QString& value)
{
    TRMStretcheableView::SetDisplayFormat(value);
    if (EditedInDesigner())
        styleName_.clear();
}

void TRMCustomMemoView::SetDataField(const QString& value)
{
    TRMStretcheableView::SetDataField(value);
    SetDBFieldOnly(true);
}

void TRMCustomMemoView::SetStyleName(const QString& value)
{
    // The name is stored first and kept unresolved when there is no report or no style list to
    // look in. Once there is a list, IndexOfName yields the style itself, and a name it does not
    // know is cleared again with the look unchanged.
    styleName_ = value;
    if (value.isEmpty() || ParentReport() == nullptr || ParentReport()->TextStyles() == nullptr)
        return;
    if (const TRMTextStyle* style = ParentReport()->TextStyles()->IndexOfName(value))
        ApplyTextStyle(*style);
    else
        styleName_.clear();
}

void TRMCustomMemoView::ApplyTextStyle(const TRMTextStyle& style)
{
    // Writes the fields and calls the base class's SetFillColor, because this class's own setters
    // would clear the style name that SetStyleName has just stored. A format index, width or
    // height of 0 in the style means that the memo keeps its own.
    font_.Assign(style.Font());
    hAlign_ = style.HAlign();
    vAlign_ = style.VAlign();
    TRMStretcheableView::SetFillColor(style.FillColor());
    if (style.DisplayFormat().FormatIndex1 != 0)
        SetFormatFlag(style.DisplayFormat());
    if (style.nmWidth() != 0)
        SetnmWidth(style.nmWidth());
    if (style.nmHeight() != 0)
        SetnmHeight(style.nmHeight());
}

QString TRMCustomMemoView::FormatData(const Variant& value, const TRMFormat& format) const
{
    return RMFormatValue(value, format, QString());
}

// --- script access

namespace {

bool Is(const QString& name, const char* upper)
{
    return platform::SameName(name, QLatin1String(upper));
}

} // namespace

bool TRMCustomMemoView::GetPropValue(platform::TObject* object, const QString& name,
                                     const TRMPropArguments& arguments, Variant& value)
{
    if (Is(name, "LASTVALUE")) {
        // The last two characters are left out, so a stored text of seven characters reads as its
        // first five; a text shorter than two reads as empty.
        value = Variant(LastValue.size() >= 2 ? LastValue.left(LastValue.size() - 2) : QString());
        return true;
    }
    if (Is(name, "VALUECHANGED") || Is(name, "LASTVALUECHANGED")) {
        value = Variant(LastValueChanged);
        return true;
    }
    return TRMStretcheableView::GetPropValue(object, name, arguments, value);
}

bool TRMCustomMemoView::SetPropValue(platform::TObject* object, const QString& name, const Variant& value)
{
    if (Is(name, "LASTVALUE")) {
        LastValue = platform::VarToStr(value);
        return true;
    }
    if (Is(name, "VALUECHANGED") || Is(name, "LASTVALUECHANGED")) {
        LastValueChanged = value.AsBoolean();
        return true;
    }
    struct StyleName {
        const char* name;
        quint8 style;
    };
    // Each name switches one style bit and leaves the others. The bit is set on the font directly,
    // not through SetFont, so a script that makes a memo bold does not cost it its style name.
    static const StyleName styles[] = {{"FONT.BOLD", platform::fsBold},
                                       {"FONT.ITALIC", platform::fsItalic},
                                       {"FONT.UNDERLINE", platform::fsUnderline},
                                       {"FONT.STRIKEOUT", platform::fsStrikeOut}};
    for (const StyleName& entry : styles) {
        if (Is(name, entry.name)) {
            const bool on = value.AsBoolean();
            font_.SetStyle(on ? font_.Style() | entry.style : font_.Style() & ~entry.style);
            return true;
        }
    }
    return TRMStretcheableView::SetPropValue(object, name, value);
}

// --- designer

void TRMCustomMemoView::ShowEditor()
{
    if (TRMKelvoraer* designer = RMCurrentDesigner())
        designer->RMMemoViewEditor(this);
}

void TRMCustomMemoView::DefinePopupMenu(TRMPopupMenu& popup)
{
    popup.push_back(RMMenuSeparator());
    TRMMenuItem font;
    font.TextId = 47334;
    font.Caption = RMLoadStr(47334);
    // The designer is looked up when the item is clicked, and nothing happens if there is none by
    // then. The handler holds a plain pointer to the memo, so the menu must not outlive it.
    font.OnClick = [this] {
        if (TRMKelvoraer* designer = RMCurrentDesigner())
            designer->RMFontEditor(this);
    };
    popup.push_back(font);
    TRMMenuItem format;
    format.TextId = 47191;
    format.Caption = RMLoadStr(47191);
    format.OnClick = [this] {
        if (TRMKelvoraer* designer = RMCurrentDesigner())
            designer->RMDisplayFormatEditor(this);
    };
    popup.push_back(format);
    popup.push_back(RMMenuCheckItem(this, 47192, "WordWrap", WordWrap()));
    popup.push_back(RMMenuCheckItem(this, 47335, "AutoWidth", AutoWidth()));
    popup.push_back(RMMenuCheckItem(this, 47433, "TextOnly", TextOnly()));
    popup.push_back(RMMenuCheckItem(this, 47438, "HideZeros", HideZeros()));
    TRMStretcheableView::DefinePopupMenu(popup);
}

// --- record

namespace {

// LoadFromStream reads the display lines from version 2 on and, in design records, the
// merge-height option from 3 and the style name from 5. A further field needs a higher number here
// and a version test in the reader, or older records would be read out of step.
constexpr quint16 MemoRecordVersion = 5;

} // namespace

void TRMCustomMemoView::LoadFromStream(platform::TStream& stream)
{
    // The base part comes first: it restores the flags from which the repeat settings are taken
    // below.
    TRMStretcheableView::LoadFromStream(stream);
    TRMRecordReader in(stream);
    // A record with a higher version is read as far as the fields known here.
    quint16 version = in.Word();
    if (version > MemoRecordVersion)
        version = MemoRecordVersion;
    in.Font(font_);
    hAlign_ = TRMHAlign(ReadEnumByte(in, 4, 0, "HAlign"));
    vAlign_ = TRMVAlign(ReadEnumByte(in, 3, 0, "VAlign"));
    lineSpacing_ = in.Int32();
    characterSpacing_ = in.Int32();
    const QString master = in.String();
    const bool suppress = Flag(rmflags::SuppressRepeated);
    const bool merge = Flag(rmflags::MergeRepeated);
    // Options are created only when the record holds something other than the defaults. Existing
    // ones are always overwritten, or a memo loaded a second time would keep its earlier settings.
    if (repeated_ || !master.isEmpty() || suppress || merge) {
        RepeatedOptions()->SetMasterMemoView(master);
        repeated_->SetSuppressRepeated(suppress);
        repeated_->SetMergeRepeated(merge);
    }
    rotationType_ = TRMRotationType(ReadEnumByte(in, 5, 0, "RotationType"));
    scaleFontType_ = TRMScaleFontType(ReadEnumByte(in, 3, 0, "ScaleFontType"));
    fontScaleWidth_ = in.Int32();
    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        // Read into a temporary first, so that a record with the default highlight does not make
        // the memo allocate one. A highlight the memo already has is replaced even by the default.
        TRMHighlight read;
        MakeDefaultHighlight(read);
        read.SetColor(in.Int32());
        read.SetCondition(in.String());
        in.Font(*read.Font());
        if (highlight_ || !SameHighlight(read, DefaultHighlight()))
            Highlight()->Assign(&read);
        if (version > 2) {
            const bool mergeHeight = in.Boolean();
            if (repeated_ || mergeHeight)
                RepeatedOptions()->SetMergeStretchedHeight(mergeHeight);
        }
        // Stored without SetStyleName, which would apply the style as it is now over the font,
        // alignment and other settings just read.
        if (version > 4)
            styleName_ = in.String();
    } else if (version == 0) {
        in.Int32();
        const qint32 count = in.Int32();
        // The block to skip is count entries of 4 bytes, so a count of 3 skips 12. The product is
        // taken in 64 bits because a count of 1073741824 would wrap to 0 in 32 and pass the test;
        // a negative count or one beyond the data left raises a read error.
        if (count < 0 || qint64(count) * 4 > in.Remaining())
            platform::RaiseReadError();
        // The reader gives up the stream before it is moved directly and takes it up again
        // afterwards.
        in.Done();
        stream.Seek(qint64(count) * 4, platform::soCurrent);
        in.Resume();
    }
    if (version >= 2) {
        displayBeginLine_ = in.Int32();
        displayEndLine_ = in.Int32();
    } else {
        displayBeginLine_ = -1;
        displayEndLine_ = -1;
    }
    in.Done();
}

void TRMCustomMemoView::SaveToStream(platform::TStream& stream)
{
    const TRMRepeatedOptions& repeated = repeated_ ? *repeated_ : DefaultRepeated();
    // These two options have no field of their own in the memo's part of the record. They travel
    // in the flags, so they must be set before the base class writes its part.
    SetFlag(rmflags::MergeRepeated, repeated.MergeRepeated());
    SetFlag(rmflags::SuppressRepeated, repeated.SuppressRepeated());
    TRMStretcheableView::SaveToStream(stream);
    TRMRecordWriter out(stream);
    // From here on the order and widths must match LoadFromStream step by step, including the part
    // that is written only in design mode.
    out.Word(MemoRecordVersion);
    out.Font(font_);
    out.Byte(quint8(hAlign_));
    out.Byte(quint8(vAlign_));
    out.Int32(lineSpacing_);
    out.Int32(characterSpacing_);
    out.String(repeated.MasterMemoView());
    out.Byte(quint8(rotationType_));
    out.Byte(quint8(scaleFontType_));
    out.Int32(fontScaleWidth_);
    if (StreamMode == TRMStreamMode::rmsmDesigning) {
        const TRMHighlight& highlight = highlight_ ? highlight_->Highlight : DefaultHighlight();
        out.Int32(highlight.Color());
        out.String(highlight.Condition());
        out.Font(*highlight.Font());
        out.Boolean(repeated.MergeStretchedHeight());
        out.String(styleName_);
    }
    out.Int32(displayBeginLine_);
    out.Int32(displayEndLine_);
    out.Flush();
}

// --- drawing and output

void TRMCustomMemoView::ScaleExtra(double factorX)
{
    // The unscaled value is kept because scaling rounds and could not be undone exactly by
    // dividing. A second call before RestoreExtra would save the scaled value in its place.
    nmSave.FontWidth = fontScaleWidth_;
    fontScaleWidth_ = RMRound(fontScaleWidth_ * factorX);
}

void TRMCustomMemoView::RestoreExtra()
{
    fontScaleWidth_ = nmSave.FontWidth;
}

void TRMCustomMemoView::LoadBlobData()
{
    TRMReport* report = ParentReport();
    // A memo without a report still loads; with one, nothing is read while the report marks its
    // table as empty.
    if (!IsBlobField || DataSet() == nullptr || (report != nullptr && report->Flag_TableEmpty))
        return;
    DataSet()->AssignBlobFieldTo(DataFieldName(), Memo1());
}

void TRMCustomMemoView::PrepareExport()
{
    TRMReport* report = ParentReport();
    platform::TCanvas* canvas =
        report != nullptr && report->DrawCanvas() != nullptr ? report->DrawCanvas()->Canvas() : nullptr;
    if (canvas == nullptr)
        return;
    // Draw sees the flag for this one call, and the guard clears it even when drawing throws.
    Exporting = true;
    const platform::TScopeExit done([this] { Exporting = false; });
    Draw(canvas);
}

void TRMCustomMemoView::PrepareObject()
{
    TRMStretcheableView::PrepareObject();
    LastValueChanged = false;
    TRMReport* report = ParentReport();
    // A second pass stops here and goes on with the condition compiled and the master memo found
    // in the first; only the change flag above is reset for both.
    if (report == nullptr || report->InSecondPass())
        return;
    // Compiling here means that a TRMHighlightSwap only has to evaluate. An empty condition stores
    // an empty text, which also removes what an earlier build compiled.
    if (highlight_)
        highlight_->Compiled = highlight_->Highlight.Condition().isEmpty()
            ? QString()
            : report->Parser()->Str2OPZ(highlight_->Highlight.Condition());
    // The memo whose change shows a suppressed value again.
    MasterView = nullptr;
    const TRMRepeatedOptions& repeated = *RepeatedOptions();
    if (repeated.SuppressRepeated() && !repeated.MasterMemoView().isEmpty()) {
        // The named object may be absent, of another kind or this memo itself; in these cases
        // MasterView stays null. The pointer is only borrowed from the report.
        auto* master = dynamic_cast<TRMCustomMemoView*>(report->FindObject(repeated.MasterMemoView()));
        if (master != nullptr && master != this)
            MasterView = master;
    }
}

// --- TRMHighlightSwap

TRMHighlightSwap::TRMHighlightSwap(TRMCustomMemoView& memo, bool withFill) : memo_(memo), withFill_(withFill)
{
    // Each early return leaves applied_ false, which tells the destructor that there is nothing to
    // put back.
    TRMReport* report = memo.ParentReport();
    const QString& compiled = memo.CompiledHighlight();
    if (report == nullptr || report->Flag_TableEmpty || compiled.isEmpty())
        return;
    Variant value;
    try {
        value = report->Parser()->CalcOPZ(compiled);
    } catch (const std::exception& failure) {
        // Nothing in the memo has been changed yet, so a condition that fails to evaluate leaves
        // it with its normal look.
        report->HandleBuildError(failure);
        return;
    }
    // Null and empty values do not hold. A string holds unless it is empty or exactly "0", so
    // "0.0" and "False" both count as true; other values hold when they are not zero, so 0.5 and
    // -1 do.
    bool holds = false;
    if (value.IsNull() || value.IsEmpty())
        holds = false;
    else if (value.IsString())
        holds = !platform::VarToStr(value).isEmpty() && platform::VarToStr(value) != QLatin1String("0");
    else
        holds = value.AsDouble() != 0;
    if (!holds)
        return;
    applied_ = true;
    // The memo's font is saved before it is overwritten. The highlight state surely exists here,
    // since a non-empty compiled text can only come from it.
    font_.Assign(memo.Font());
    memo.Font()->Assign(memo.Highlight()->Font());
    if (withFill) {
        fill_ = memo.FillColor();
        // The base class's setter is used because the memo's own would clear the style name in the
        // designer, although this fill is only temporary.
        memo.TRMStretcheableView::SetFillColor(memo.Highlight()->Color());
    }
}

TRMHighlightSwap::~TRMHighlightSwap()
{
    if (!applied_)
        return;
    // The memo must outlive this object, which holds it by reference. Changes made to its font in
    // the meantime are lost, as are those to the fill when that was swapped too.
    memo_.Font()->Assign(&font_);
    if (withFill_)
        memo_.TRMStretcheableView::SetFillColor(fill_);
}

// --- TRMMemoView ------------------------------------------------------------------

const platform::TClassInfo& TRMMemoView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMMemoView>;
    using M = TRMMemoView;
    // Publishes properties that the table of TRMCustomMemoView leaves out, although accessors such
    // as RepeatedOptions and SetDataField are already implemented there.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMMemoView"), TRMCustomMemoView::StaticClassInfo(),
        {
            P::Enum("RotationType", TypeInfoTRMRotationType(), &M::RotationType, &M::SetRotationType),
            P::Enum("ScaleFontType", TypeInfoTRMScaleFontType(), &M::ScaleFontType, &M::SetScaleFontType),
            P::Integer("FontScaleWidth", &M::FontScaleWidth, &M::SetFontScaleWidth),
            P::Bool("WordWrap", &M::WordWrap, &M::SetWordWrap),
            P::Bool("WordBreak", &M::WordBreak, &M::SetWordBreak),
            P::Bool("CharWrap", &M::CharWrap, &M::SetCharWrap),
            P::Bool("AutoWidth", &M::AutoWidth, &M::SetAutoWidth),
            P::Object("RepeatedOptions", &M::RepeatedOptions, &M::SetRepeatedOptions),
            P::Bool("ShowAtAppendBlank", &M::ShowAtAppendBlank, &M::SetShowAtAppendBlank),
            P::Bool("ExportAsNumber", &M::ExportAsNumber, &M::SetExportAsNumber),
            P::String("DataField", &M::DataField, &M::SetDataField),
        });
    return info;
}

TRMMemoView::TRMMemoView() = default;

} // namespace zivurozuzidev
