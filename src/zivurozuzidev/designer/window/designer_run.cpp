#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/page_tabs.h"

#include <QRegularExpression>

// Preview and Print from the designer window: the window hands its report
// over to a build and takes it back afterwards, whatever the build did.
namespace zivurozuzidev {

namespace {

const QString ScriptErrorHead = QStringLiteral("Script Error:");

// The name the script gives its own unit in its heading ("program Name;" or
// "unit Name;"); empty without one.
QString MainUnitName(const QString& script)
{
    static const QRegularExpression heading(QStringLiteral(R"(^\s*(?:program|unit)\s+([A-Za-z_]\w*)\s*;)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = heading.match(script);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

void TRMDesignerForm::Preview()
{
    if (DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontPreviewReport))
        return;
    RunReport(true);
}

void TRMDesignerForm::Print()
{
    // The list's first two entries are the default and the virtual printer:
    // printing needs an installed destination besides them.
    if (RMPrinters().Count() <= 2)
        return;
    RunReport(false);
}

void TRMDesignerForm::RunReport(bool preview)
{
    TRMReport& report = *Report();
    if (FCurPageEditor) {
        FCurPageEditor->Editor_DisableDraw();
        FCurPageEditor->Editor_BeforeShowReport();
    }
    const bool modalPreview = report.ModalPreview();
    platform::ProcessMessages();
    if (preview)
        report.SetModalPreview(true);
    UnSelectAll();
    RedrawPage();
    Page = nullptr;
    FBusy = true;
    FInspBusy = true;
    const bool modified = Modified();
    report.SetDesigning(false);
    FScriptErrorText.clear();
    FScriptErrorShown = false;
    const std::vector<qint32> ids = RMNoteObjectIds(report);

    {
        const platform::TScopeExit finish([&] {
            report.SetDesigning(true);
            report.SetDocMode(TRMDocMode::rmdmDesigning);
            report.Flag_PrintBackGroundPicture = false;
            if (preview)
                report.SetModalPreview(modalPreview);
            RMGiveObjectIdsBack(report, ids);
            FInspBusy = false;
            FBusy = false;
            if (preview)
                SetModified(modified);
            platform::Screen().SetCursor(platform::crDefault);
            SetCurPage(FCurPage);
            if (FCurPageEditor)
                FCurPageEditor->Editor_SelectionChanged(true);
        });
        report.Script()->SetText(GetEditorScriptText());
        report.SetPreview(nullptr);
        if (preview)
            report.ShowReport();
        else
            report.PrintReport();
    }
    if (preview && report.ErrorFlag() && report.ErrorMsg().left(ScriptErrorHead.size()) == ScriptErrorHead)
        ShowScriptError(report.ErrorMsg());
}

void TRMDesignerForm::ShowScriptError(const QString& message)
{
    FTab1->setCurrentIndex(0);
    FScriptErrorText = message.mid(ScriptErrorHead.size()).trimmed();
    FScriptErrorShown = true;
    const int at = message.indexOf(QStringLiteral("on line "));
    if (at < 0)
        return;
    // "Error in unit 'Name' on line 7 : …": a line of another unit says
    // nothing about the script being edited.
    static const QRegularExpression unitOf(QStringLiteral(R"(in unit '([^']*)' on line )"));
    const QRegularExpressionMatch unit = unitOf.match(message);
    const QString mainUnit = MainUnitName(GetEditorScriptText());
    if (unit.hasMatch() && !mainUnit.isEmpty() && unit.captured(1).compare(mainUnit, Qt::CaseInsensitive) != 0)
        return;
    const int from = at + 8;
    const int end = message.indexOf(QLatin1Char(':'), from);
    bool number = false;
    const int line = message.mid(from, end < 0 ? -1 : end - from).trimmed().toInt(&number);
    if (!number || line < 1)
        return;
    FScriptCaretLine = std::min(line, std::max(1, GetEditorScript()->Count()));
}

} // namespace zivurozuzidev
