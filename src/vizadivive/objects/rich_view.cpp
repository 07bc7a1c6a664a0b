/*
 * Puts formatted text on a report: the text lives in a rich edit control owned by the object, and
 * RTF is the form in which it is stored, saved and split. In a print run BeforePrint keeps the
 * design text, GetData loads the field and replaces the expressions, CalcHeight measures, and
 * AfterPrint puts the design text back. To spread text over pages, InitPart copies it to
 * partBuffer_; each DrawPart then leaves what fits in the control and the rest in the buffer.
 * Measuring, splitting and drawing share the control's FormatRange, which works in twips, while
 * the object's own sizes are in pixels.
 */
#include "vizadivive/objects/rich_view.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/objects/rich_rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <algorithm>
#include <cmath>

namespace vizadivive {

using platform::TPropBuilder;
using O = platform::TObject;

namespace {

// Infinities and NaN give 0, and the clamp keeps the value within the range of int, where the cast
// would otherwise be undefined. Halves go to the even neighbour: 2.5 becomes 2.
int Round(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(value, -2e9, 2e9)));
}

// The characters of Text before control position: breaks are two there.
int ControlPosition(const QString& text, int textPosition)
{
    // textPosition counts from 1 and the result from 0. In "ab\r\ncd" the c is at 5: two break
    // characters lie before it, so the result is 5 - 1 - 1 = 3, as the control counts the break
    // once.
    int breaks = 0;
    const int end = std::min(textPosition, int(text.size()));
    for (int k = 0; k < end - 1; ++k)
        if (text.at(k) == u'\r' || text.at(k) == u'\n')
            ++breaks;
    return textPosition - 1 - breaks / 2;
}

} // namespace

int frxPixelsToTwips(double pixels)
{
    return Round(pixels * 15);
}

// Rounds to whole pixels although it returns a double: 20 twips are 1.33 pixels and give 1.
double frxTwipsToPixels(double twips)
{
    return Round(twips / 15);
}

const platform::TClassInfo& TfrxRichView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxRichView>;
    using T = TfrxRichView;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxRichView>(
        QStringLiteral("TfrxRichView"), TfrxStretcheable::StaticClassInfo(),
        {
            P::Bool("AllowExpressions", &T::AllowExpressions, &T::SetAllowExpressions).Default(true),
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &T::BrushStyle, &T::SetBrushStyle).NotStored(),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).NotStored(),
            P::Integer("Cursor", &T::Cursor, &T::SetCursor).Default(0),
            P::String("DataField", &T::DataField, &T::SetDataField),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::String("ExpressionDelimiters", &T::ExpressionDelimiters, &T::SetExpressionDelimiters)
                .Stored([](const O& o) { return static_cast<const T&>(o).ExpressionDelimiters() != u"[,]"; }),
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
            P::Object("FlowTo", &T::FlowTo, &T::SetFlowTo),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Float("GapX", &T::GapX, &T::SetGapX).Stored([](const O& o) {
                // The gaps are written to the stream only when they differ from 2 across and 1
                // down.
                return static_cast<const T&>(o).GapX() != 2;
            }),
            P::Float("GapY", &T::GapY, &T::SetGapY).Stored([](const O& o) {
                return static_cast<const T&>(o).GapY() != 1;
            }),
            P::String("TagStr", &T::TagStr, &T::SetTagStr),
            P::String("URL", &T::URL, &T::SetURL).NotStored(),
            P::Bool("Wysiwyg", &T::Wysiwyg, &T::SetWysiwyg).Default(true),
        });
    return info;
}

const platform::TClassInfo& TfrxRichObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxRichObject>(
        QStringLiteral("TfrxRichObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxRichView::TfrxRichView(platform::TComponent* owner)
    : TfrxStretcheable(owner), richEdit_(std::make_unique<TRxRichEdit>(nullptr))
{
    richEdit_->SetAutoURLDetect(false);
    richEdit_->SetUndoLimit(0);
}

TfrxRichView::~TfrxRichView()
{
    // Goes through the setter so that the follower drops its notification entry for this object
    // before it is gone.
    SetFlowTo(nullptr);
}

QString TfrxRichView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obRich"));
}

// The object does not own its follower. It asks to be told when the follower is removed, and takes
// back that request for the old one before switching.
void TfrxRichView::SetFlowTo(TfrxRichView* value)
{
    if (flowTo_ == value)
        return;
    if (flowTo_ != nullptr)
        flowTo_->RemoveFreeNotification(this);
    flowTo_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

void TfrxRichView::Notification(platform::TComponent* component, platform::TOperation operation)
{
    TfrxStretcheable::Notification(component, operation);
    // Clears the link when the follower goes away, so GetData does not write into a destroyed
    // object.
    if (operation == platform::TOperation::opRemove && component == flowTo_)
        flowTo_ = nullptr;
}

QByteArray TfrxRichView::RichEditData() const
{
    return richEdit_->RtfText();
}

void TfrxRichView::SetRichEditData(const QByteArray& rtf)
{
    platform::TMemoryStream stream(rtf);
    richEdit_->Lines()->LoadFromStream(stream);
}

void TfrxRichView::DefineProperties(platform::TFiler& filer)
{
    TfrxStretcheable::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("RichEdit"), [this](const QByteArray& bytes) { SetRichEditData(bytes); },
        [this]() { return RichEditData(); }, true);
}

// The room between the left and right gaps, in twips. It can be zero or negative for a narrow
// object, which CalcHeight and DrawPart each handle in their own way.
int TfrxRichView::TextWidth() const
{
    return Round((Width() - 2 * gapX_) * 15);
}

// --- printing ------------------------------------------------------------------------------

void TfrxRichView::BeforePrint()
{
    TfrxStretcheable::BeforePrint();
    // GetData overwrites the control with data and results, so the design text is put aside here
    // for AfterPrint. Without it the next record would find no expressions left to replace.
    printBuffer_ = richEdit_->RtfText();
}

void TfrxRichView::AfterPrint()
{
    if (!printBuffer_.isEmpty())
        richEdit_->LoadRtf(printBuffer_, false);
    TfrxStretcheable::AfterPrint();
}

void TfrxRichView::LoadData()
{
    TfrxDataSet* dataSet = DataSet();
    if (dataSet->IsBlobField(DataField())) {
        platform::TMemoryStream stream;
        dataSet->AssignBlobTo(DataField(), &stream);
        // Filling the stream leaves its position at the end, so it is rewound before reading.
        stream.SetPosition(0);
        richEdit_->Lines()->LoadFromStream(stream, true);
        return;
    }
    // Text that is not RTF is taken as the text it is, not through the
    // 8-bit code page, so no character is lost.
    const QString value = platform::VarToStr(dataSet->GetValue(DataField()));
    if (frxIsRtf(value)) {
        platform::TMemoryStream stream(platform::UnicodeToAnsi(value));
        richEdit_->Lines()->LoadFromStream(stream, true);
    } else {
        richEdit_->LoadPlainText(value);
    }
}

// The order matters: expressions are replaced after loading, so those inside the field's data
// count too, and the text is split last, when its final length is known.
void TfrxRichView::GetData()
{
    TfrxStretcheable::GetData();
    if (IsDataField())
        LoadData();
    if (allowExpressions_)
        ExpandExpressions();
    if (flowTo_ != nullptr && flowTo_ != this) {
        // DrawPart keeps in this object what fits its height and leaves the remainder in
        // partBuffer_, which becomes the follower's text. An empty buffer means that everything
        // fitted.
        InitPart();
        const double left = DrawPart();
        TRxRichEdit* follower = flowTo_->RichEdit();
        if (partBuffer_.isEmpty())
            follower->Clear();
        else
            follower->LoadRtf(partBuffer_, false);
        // The text passed on has been through the expressions already. A second pass would
        // calculate brackets that came in as plain data.
        flowTo_->SetAllowExpressions(false);
        // Not even the first line fitted: the follower has the whole text,
        // and the leader shows none of it twice.
        if (std::abs(left - Height()) < 0.0001 && !partBuffer_.isEmpty())
            richEdit_->Clear();
    }
}

void TfrxRichView::ExpandExpressions()
{
    // The delimiters are a pair split at the comma: "[,]" gives "[" and "]". Without a comma, or
    // with nothing before it, no expression can be found and the text stays as it is.
    const int comma = int(expressionDelimiters_.indexOf(u','));
    const QString open = comma < 0 ? QString() : expressionDelimiters_.left(comma);
    const QString close = comma < 0 ? QString() : expressionDelimiters_.mid(comma + 1).left(255);
    if (open.isEmpty())
        return;
    TfrxReportBase* report = frxReportOf(this);
    if (report == nullptr)
        return;
    TRichEditStrings& lines = *richEdit_->Lines();
    const platform::TUpdateGuard<TRichEditStrings> update(lines);
    QString text = richEdit_->Text();
    // Positions in the text count from 1 in this loop, so 0 means that no further bracket was
    // found.
    int i = int(text.indexOf(open)) + 1;
    while (i > 0) {
        // A sentinel after the text: a bracket that never closes takes all
        // of the rest, its last character too.
        QString expression;
        int j = 0;
        frxExtractBracketedText(text + QChar(0), open, close, expression, j, i);
        j = std::min(j, int(text.size()));
        const int start = ControlPosition(text, i);
        // The selection covers the bracket in the control's own count, also
        // where it spans a paragraph break.
        const int end = ControlPosition(text, j + 1);
        richEdit_->SetSelection(start, std::max(start, end));
        const QString value = platform::VarToStr(report->Calc(expression));
        // The number of characters outside the bracket, taken before the replacement. Afterwards
        // the difference to the new length is the length of the value as the control holds it,
        // whatever form its line breaks took.
        const int outside = int(text.size()) - (j - i + 1);
        richEdit_->ReplaceSelection(value, true);
        text = richEdit_->Text();
        // For "a[x]b" with i = 2 and j = 4, outside is 2. If the value is "123" the new text has 5
        // characters, so from is 2 + 3 = 5, the b. The search goes on behind the value, so
        // brackets within a result are not calculated again and the loop cannot feed itself.
        const int from = i + (int(text.size()) - outside);
        const int next = from - 1 < int(text.size()) ? int(text.indexOf(open, std::max(0, from - 1))) : -1;
        i = next + 1;
    }
}

// --- height and parts --------------------------------------------------------------------------

double TfrxRichView::CalcHeight()
{
    const int length = richEdit_->GetTextLen();
    if (length == 0)
        return 0;
    const int width = TextWidth();
    // Without room across, no pass gets anywhere.
    if (width <= 0)
        return 2 * gapY_ + 2;
    TRxFormatRange range;
    // A height of 15000000 twips is a million pixels, so normal text is measured in one pass.
    // Longer text takes more, each starting where the last one stopped.
    range.Rect = {0, 0, width, 15000000};
    qint64 total = 0;
    int position = 0;
    while (position < length) {
        range.From = position;
        int used = 0;
        const int next = richEdit_->FormatRange(range, used);
        total += used;
        // A pass that moves no further would repeat for ever.
        if (next <= position)
            break;
        position = next;
    }
    // With 300 twips of text and a vertical gap of 1 the height is 20 + 2 + 2 = 24 pixels.
    return frxTwipsToPixels(double(total)) + 2 * gapY_ + 2;
}

// Starts a split and must come before the first DrawPart, which reads its text from the buffer and
// not from the control.
void TfrxRichView::InitPart()
{
    partBuffer_ = richEdit_->RtfText();
    paraBreak_ = false;
    hasNextDataPart_ = true;
}

// Fills the control with the next part and returns the height left unused. The return value equals
// the whole height when nothing fitted, and is 0 when the text came to its end.
double TfrxRichView::DrawPart()
{
    // No room between the gaps: the text and the buffer stay untouched for a later call.
    if (Round(Height() - 2 * gapY_) <= 0) {
        hasNextDataPart_ = true;
        return Height();
    }
    if (partBuffer_.isEmpty())
        richEdit_->Clear();
    else
        richEdit_->LoadRtf(partBuffer_, false);
    TRxDocument& document = *richEdit_->Document();
    if (paraBreak_) {
        // The paragraph the last part ended in goes on where its following
        // lines start.
        QTextCursor cursor(&document);
        QTextBlockFormat format = cursor.blockFormat();
        format.setProperty(rtf::FirstIndent, 0);
        document.ApplyBlockLayout(format, cursor.block().textList() != nullptr);
        cursor.setBlockFormat(format);
    }
    const int height = Round((Height() - 2 * gapY_) * 15);
    TRxFormatRange range;
    range.Rect = {0, 0, std::max(1, TextWidth()), height};
    richEdit_->SetSelection(0, 0);
    // The layout takes whole lines (a table's whole rows) while they fit, so
    // the part is never taller than the room unless its first line is.
    int used = 0;
    const int r = richEdit_->FormatRange(range, used);
    // Negative when the first line is taller than the room by more than the gaps and the 2 extra
    // pixels. With Height 20 and a gap of 1 the room is 270 twips; a line of 360 gives -6 + 4 = -2
    // and does not fit, while one of 315 gives -3 + 4 = 1 and is still taken.
    double result = frxTwipsToPixels(double(height - used)) + 2 * gapY_ + 2;
    if (result < 0) {
        // Not even the first line fits: the whole height is left over, and
        // a second call without progress ends the split.
        result = Height();
        if (lastChar_ == r)
            hasNextDataPart_ = false;
        lastChar_ = r;
        return result;
    }
    lastChar_ = r;
    const int length = richEdit_->GetTextLen();
    if (r > 1) {
        // The character before the cut tells whether a paragraph or a table part ended there. If
        // not, the next part begins in the middle of a paragraph and must not repeat its
        // first-line indent.
        const QChar before = document.characterAt(r - 1);
        paraBreak_ = before != QChar::ParagraphSeparator && before != QChar(0xFDD0) && before != QChar(0xFDD1);
    }
    if (r < length) {
        hasNextDataPart_ = true;
        // The rest has to be copied out before TruncateAt removes it from the control.
        partBuffer_ = richEdit_->RtfText(r, -1);
    } else {
        result = 0;
        hasNextDataPart_ = false;
        partBuffer_.clear();
    }
    richEdit_->TruncateAt(r);
    // The kept part's last paragraph adds no space below itself.
    QTextCursor last(&document);
    last.movePosition(QTextCursor::End);
    QTextBlockFormat format = last.blockFormat();
    // The format is a copy, so nothing changes until setBlockFormat puts it back. ApplyBlockLayout
    // comes between the two, as it works from the changed properties.
    format.setProperty(rtf::SpaceAfter, 0);
    format.setProperty(rtf::SpaceBefore, 0);
    document.ApplyBlockLayout(format, last.block().textList() != nullptr);
    last.setBlockFormat(format);
    richEdit_->SetSelection(0, 0);
    return result;
}

// While a split has text left there is another part, provided the object may stretch at all.
// Otherwise the base class decides, and its answer counts only for an object stretched to the
// maximum height whose buffer is empty.
bool TfrxRichView::HasNextDataPart(double freeSpace)
{
    if (hasNextDataPart_ && StretchMode() != TfrxStretchMode::smDontStretch)
        return true;
    return TfrxStretcheable::HasNextDataPart(freeSpace) && StretchMode() == TfrxStretchMode::smMaxHeight
        && partBuffer_.isEmpty();
}

// --- drawing and export text ---------------------------------------------------------------------

void TfrxRichView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    if (Height() < 0)
        SetHeight(-Height());
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    TRxFormatRange range;
    // The gaps are rounded to twips once, and the device origin is derived from the rounded
    // values, so the layout and its place on the canvas agree: a gap of 2 is 30 twips and moves
    // the text by 2 * scaleX.
    const int left = Round(gapX_ * 15);
    const int top = Round(gapY_ * 15);
    range.Rect = {left, top, Round((Width() - gapX_) * 15), Round((Height() - gapY_) * 15)};
    range.Canvas = canvas;
    range.DeviceX = X + left / 15.0 * scaleX;
    range.DeviceY = Y + top / 15.0 * scaleY;
    range.PixelsPerTwipX = scaleX / 15;
    range.PixelsPerTwipY = scaleY / 15;
    if (range.Rect.Width() > 0 && range.Rect.Height() > 0 && richEdit_->GetTextLen() > 0) {
        // Text below the object is not drawn.
        const QRegion saved = canvas->ClipRegion();
        // Kept apart from the region, because a canvas without a clip has to be reset and not
        // given an empty region, which would hide everything drawn later.
        const bool clipped = canvas->HasClip();
        canvas->IntersectClipRect({X, Y, X1, Y1});
        // Runs at the end of this block, also when the drawing throws, so the frame drawn below is
        // not cut by the text's clip.
        const platform::TScopeExit restore([canvas, saved, clipped] {
            if (clipped)
                canvas->SetClipRegion(saved);
            else
                canvas->ResetClip();
        });
        int used = 0;
        richEdit_->FormatRange(range, used);
    }
    DrawFrame();
}

// Returns false and leaves both arguments as they were when expressions are switched off.
bool TfrxRichView::ExpressionSource(QString& text, QString& delimiters) const
{
    if (!allowExpressions_)
        return false;
    text = richEdit_->Text();
    delimiters = expressionDelimiters_;
    return true;
}

// Gives the bare text where plain text is asked for, and otherwise the RTF source itself as a
// string.
QString TfrxRichView::GetComponentText() const
{
    if (PlainText())
        return richEdit_->Text();
    return platform::AnsiToUnicode(richEdit_->RtfText());
}

} // namespace vizadivive
