// How a memo stretches with its text, is cut at the foot of a page with the
// rest carried to the next one, and goes into a prepared page, leaving out or
// joining values that repeat row after row.
#include "zivurozuzidev/core/model/memo_view.h"

#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/memo_tags.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/units.h"

#include <algorithm>
#include <climits>

namespace zivurozuzidev {

namespace {

// A last line equal to this constant is bookkeeping and not text. PlaceOnEndPage adds it to a cut,
// word-wrapped memo, and the height methods delete it or leave it out of their count.
const QString EndMarker = QString(RMJustifyMark);

qint32 PixelsToThousandths(double pixels)
{
    return RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels);
}

bool EndsWithMarker(const platform::TStrings& lines)
{
    return lines.Count() > 0 && lines.Strings(lines.Count() - 1) == EndMarker;
}

// The report's master, whose page counter a build advances.
TRMReport* Master(TRMReport* report)
{
    return report != nullptr && report->MasterReport() != nullptr ? report->MasterReport() : report;
}

} // namespace

// Measures the memo by wrapping its prepared text and leaves the result in CalculatedHeight too.
// An invisible memo gives 0 before anything is scaled. The inner block undoes the highlight before
// MergeTest runs, while the drawing scale stays in force until the method returns.
qint32 TRMCustomMemoView::CalcHeight()
{
    CalculatedHeight = 0;
    if (!Visible())
        return 0;
    ScaleForDraw();
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawMode = TRMDrawMode::rmdmAll;
    PrepareContent();
    DrawMode = TRMDrawMode::rmdmAfterCalcHeight;
    qint32 height = 0;
    {
        const TRMHighlightSwap highlight(*this, false);
        if (Memo1()->Count() > 0) {
            if (EndsWithMarker(*Memo1()))
                Memo1()->Delete(Memo1()->Count() - 1);
            WrapMemo(true);
            // The wrapped lines replace the memo's own, so RemainHeight can later multiply a plain
            // line count by LineHeight.
            Memo1()->Assign(SMemo());
            // Hidden frame lines have no width after ScaleForDraw.
            height = PixelsToThousandths(2.0 * spGapTop() + VHeight + RMToPixels(TopFrame()->nmWidth()) +
                                         RMToPixels(BottomFrame()->nmWidth()));
        }
    }
    // A repeat that will merge into the row above doesn't stretch its row: with a height of 5000
    // and text needing 9000, the answer is 5000.
    if (RepeatedOptions()->MergeRepeated() && nmHeight() < height && MergeTest())
        height = nmHeight();
    CalculatedHeight = height;
    return height;
}

// Gives the height of the text still in Memo1. With tags allowed it is wrapped again and measured;
// otherwise lines are counted, so seven lines ending in the marker give six times LineHeight.
// Empty text gives 0.
qint32 TRMCustomMemoView::RemainHeight()
{
    if (AllowHtmlTag()) {
        if (Memo1()->Count() == 0)
            return 0;
        if (EndsWithMarker(*Memo1()))
            Memo1()->Delete(Memo1()->Count() - 1);
        WrapMemo(true);
        return PixelsToThousandths(VHeight);
    }
    int lines = Memo1()->Count();
    if (EndsWithMarker(*Memo1()))
        --lines;
    return lines <= 0 ? 0 : PixelsToThousandths(double(lines) * LineHeight);
}

// True when this value should join the copy written earlier: both repeat options are on, the page
// is the one LastValue was written on, and the text is equal, or empty with MergeEmpty set.
// LastValueChanged of the MasterView memo comes from that memo's latest placement, so it must be
// placed earlier in the same row.
bool TRMCustomMemoView::MergeTest()
{
    TRMReport* report = ParentReport();
    const TRMRepeatedOptions& repeated = *RepeatedOptions();
    if (report != nullptr && report->Flag_TableEmpty && !ShowAtAppendBlank())
        return false;
    if (!repeated.SuppressRepeated() || !repeated.MergeRepeated())
        return false;
    if (LastValuePage != (Master(report) != nullptr ? Master(report)->PageNo : 0))
        return false;
    const QString text = Memo1()->Text();
    if (text != LastValue && !(MergeEmpty && text.isEmpty()))
        return false;
    auto* master = dynamic_cast<TRMCustomMemoView*>(MasterView);
    return !(master != nullptr && master->LastValueChanged);
}

// Writes the memo at the stream's current position, in the order prepare, evaluate, cut, suppress
// or merge, write. An invisible memo writes nothing.
void TRMCustomMemoView::PlaceOnEndPage(platform::TStream& stream)
{
    FlagPlaceOnEndPage = true;
    const platform::TScopeExit done([this] {
        FlagPlaceOnEndPage = false;
        DrawMode = TRMDrawMode::rmdmAll;
    });
    TRMReport* report = ParentReport();
    // Band alignment comes with BeginDraw.
    BeginDraw(report != nullptr && report->DrawCanvas() != nullptr ? report->DrawCanvas()->Canvas() : Canvas);
    // A hidden memo with a before-print handler is prepared as well, since the handler may show
    // it; that is why Visible() is asked again below.
    if (Visible() || OnBeforePrint().Assigned() || (report != nullptr && report->OnBeforePrint)) {
        if (report != nullptr)
            report->CurrentValue = platform::Variant::Null();
        PrepareContent();
        if (report != nullptr && report->CurrentValue.IsNull())
            report->CurrentValue = Value;
    }
    if (!Visible())
        return;

    // The record gets the evaluated link and tag; the unevaluated texts come back on leaving,
    // ready for the next row.
    const QString url = Url();
    const QString tag = TagStr();
    const TRMHighlightSwap highlight(*this, true);
    const platform::TScopeExit restore([this, url, tag] {
        TRMView::SetUrl(url);
        SetTagStr(tag);
    });
    if (!url.isEmpty())
        EvaluateUrl();
    if (!tag.isEmpty())
        SetTagStr(EvaluateCompiled(tag, false));

    const bool part = DrawMode == TRMDrawMode::rmdmPart;
    if (part) {
        ScaleForDraw();
        const platform::TScopeExit unscale([this] { RestoreAfterDraw(); });
        // Drawn on the measuring canvas in in-page mode, the memo counts the
        // lines that fit in CurStrNo.
        platform::TCanvas* canvas = report != nullptr && report->DrawCanvas() != nullptr
                                        ? report->DrawCanvas()->Canvas()
                                        : nullptr;
        SMemo()->Assign(Memo1());
        CurStrNo = 0;
        if (canvas != nullptr && Memo1()->Count() > 0) {
            Canvas = canvas;
            DrawLines();
        }
        while (Memo1()->Count() > CurStrNo)
            Memo1()->Delete(Memo1()->Count() - 1);
        if (WordWrap() && !EndsWithMarker(*Memo1()))
            Memo1()->Add(EndMarker);
    } else if (ScaleFontType() == TRMScaleFontType::rmstByHeight && Memo1()->Count() > 0) {
        WrapMemo(true);
    }

    const TRMRepeatedOptions& repeated = *RepeatedOptions();
    bool suppressed = false;
    // A value remembered on another page is not a repeat: each page shows it
    // once.
    const int pageNo = Master(report) != nullptr ? Master(report)->PageNo : 0;
    if (repeated.SuppressRepeated() && !repeated.MergeRepeated() && LastValuePage == pageNo &&
        Memo1()->Text() == LastValue) {
        auto* master = dynamic_cast<TRMCustomMemoView*>(MasterView);
        if (master == nullptr || !master->LastValueChanged)
            Memo1()->Clear();
        // Keeps the cleared text from replacing LastValue. For rows A, A, A the third row must
        // still compare with A, not with an empty text.
        suppressed = true;
    }

    if (!part && MergeTest()) {
        // Records carry no length, so the earlier copy is not written again:
        // only its height grows to reach this row's bottom, and it keeps the
        // first row's look.
        LastValueChanged = false;
        // If the first copy's top is 10000 and this row runs from 16000 to 22000, the copy's
        // height becomes 12000.
        const qint64 bottom = qint64(nmTop()) + nmHeight();
        const qint32 height = qint32(std::clamp<qint64>(bottom - mmLastTop, 0, INT32_MAX));
        const qint64 end = stream.Position();
        stream.SetPosition(LastStreamPosition);
        RMWriteInt32(stream, height);
        // Without going back to the end, the next record would overwrite what follows the patched
        // height.
        stream.SetPosition(end);
        if (FMergeEmpty && Memo1()->Text().isEmpty()) {
            // After an empty row has merged, the old text no longer matches, so A, empty, A starts
            // a new record at the second A.
            LastValue = EndMarker;
            LastValueChanged = true;
        }
    } else {
        LastValueChanged = true;
        mmLastTop = nmTop();
        RMWriteByte(stream, Typ);
        if (Typ == 100)
            RMWriteString(stream, StreamClassName());
        const qint64 recordStart = stream.Position();
        SaveToStream(stream);
        // The height follows the version word, the name and three
        // coordinates in every object record.
        platform::TMemoryStream name;
        // The name is written to a scratch stream just to learn its encoded size; if it takes 9
        // bytes, the height stands 23 bytes after recordStart.
        RMWriteString(name, Name());
        LastStreamPosition = int(recordStart + 2 + name.Size() + 12);
        if (repeated.SuppressRepeated() && !suppressed) {
            LastValue = Memo1()->Text();
            LastValue1 = LastValue;
            LastValuePage = pageNo;
        }
    }

    if (part) {
        platform::TStringList rest;
        for (int i = CurStrNo; i < SMemo()->Count(); ++i)
            rest.Add(SMemo()->Strings(i));
        if (SaveHtmlTagList()->Count() > 0 && rest.Count() > 1) {
            QString opened;
            for (int i = 0; i < SaveHtmlTagList()->Count(); ++i)
                opened += SaveHtmlTagList()->Strings(i);
            QString first = rest.Strings(0);
            // The saved tags go in front of the carried text, but behind a leading mark, which has
            // to stay the line's first character.
            const int at = first.startsWith(RMJustifyMark) ? 1 : 0;
            first.insert(at, opened);
            rest.SetStrings(0, first);
        }
        SaveHtmlTagList()->Clear();
        Memo1()->Assign(&rest);
    }
}

} // namespace zivurozuzidev
