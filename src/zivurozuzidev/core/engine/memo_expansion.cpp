// How a memo's output lines come from its template while a report is built:
// the handlers in their order, the blank-row rule, a bound data field, and
// every bracketed expression replaced by its formatted value.
#include "platform/runtime/down_cast.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/engine/memo_text_limit.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"

#include <QScopedValueRollback>
#include <optional>

using platform::Variant;

namespace zivurozuzidev {

namespace {

void Fire(const platform::TMethod& handler, TRMView* sender)
{
    if (!handler.Assigned())
        return;
    std::vector<Variant> args{Variant::FromObject(sender)};
    handler.Invoke(args);
}

// Appends text to the lines as to their text, so that its line breaks
// start new lines.
void AppendText(platform::TStrings& lines, const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        lines.Add(text);
        return;
    }
    platform::TStringList pieces;
    pieces.SetText(text);
    for (int i = 0; i < pieces.Count(); ++i)
        lines.Add(pieces.Strings(i));
}

bool OnDataBand(const TRMView& view)
{
    const TRMBand* parent = view.ParentBand;
    return parent != nullptr
        && (parent->BandType() == TRMBandType::rmbtMasterData || parent->BandType() == TRMBandType::rmbtDetailData);
}

} // namespace

void TRMCustomMemoView::PrepareContent()
{
    // A text already past the limit (a script may have set it) is refused
    // before it is copied, bound to fields and measured, which cost minutes
    // for a text of a hundred million characters.
    RMRefuseLongText(*Memo(), Name());
    if (OutputOnly()) {
        ExpandMemo();
        RMRefuseLongText(*Memo1(), Name());
        return;
    }
    if (DrawMode != TRMDrawMode::rmdmAll)
        return;
    Fire(OnBeforeCalc(), this);
    bool expand = true;
    platform::TStringList* output = Memo1();
    if (OnBeforePrint().Assigned()) {
        const QString saved = Memo()->Text();
        Fire(OnBeforePrint(), this);
        const QString changed = Memo()->Text();
        if (changed != saved) {
            output->SetText(changed);
            Memo()->SetText(saved);
            expand = false;
        }
    }
    TRMReport* report = ParentReport();
    if (report != nullptr && report->OnBeforePrint) {
        // A text the object's handler made goes to the report's handler in
        // place of the template, so that neither handler's work is lost.
        if (expand)
            output->Assign(Memo());
        const QString before = output->Text();
        report->DoBeforePrint(output, this);
        if (output->Text() != before)
            expand = false;
    }
    if (expand)
        ExpandMemo();
    Fire(OnAfterCalc(), this);
    RMRefuseLongText(*Memo1(), Name());
}

void TRMCustomMemoView::ExpandMemo()
{
    platform::TStringList* output = Memo1();
    output->Clear();
    TRMReport* report = ParentReport();
    std::optional<QScopedValueRollback<bool>> blankRows;
    if (!OutputOnly() && report != nullptr && report->Flag_TableEmpty && OnDataBand(*this)) {
        if (!ShowAtAppendBlank())
            return;
        blankRows.emplace(report->Flag_TableEmpty, false);
    }
    if (DBFieldOnly() && DataSet() != nullptr && !DataFieldName().isEmpty() && !OutputOnly()) {
        QString text;
        if (report != nullptr)
            report->GetFormattedFieldValue(this, DataSet(), text, DataFieldName());
        AppendText(*output, text);
    } else {
        const platform::TStringList* lines = Memo();
        for (int i = 0; i < lines->Count(); ++i) {
            QString line = lines->Strings(i);
            if (!line.isEmpty() && !TextOnly())
                ExpandExpressions(line);
            if (line.isEmpty())
                output->Add(QString());
            else
                AppendText(*output, line);
        }
    }
}

} // namespace zivurozuzidev
