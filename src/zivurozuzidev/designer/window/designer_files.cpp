/*
 * Carries out the window's file work: giving a report its pages, starting a new one, saving, and
 * keeping the recent-file list. Saving is offered first to the active TRMDesigner's handler and
 * otherwise goes to a file, asking for a name when there is none. A report opened from a preview
 * is copied to a stream before its first replacement, and closing the window loads that copy back.
 * A successful save clears the modified mark and both undo buffers.
 */
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"

#include <QDir>
#include <QFileInfo>

// The file commands the window's showing and closing run: the page check,
// a new empty report, Save and Save as, and the recent-file list.
namespace zivurozuzidev {

namespace {

// As many names as the File menu has itmFileFile entries, so the two counts must change together.
constexpr int kMaxRecentFiles = 9;

bool Restricted(TRMDesignerRestrictions restrictions, TRMDesignerRestriction r)
{
    return (restrictions & RMDesignerRestrictionBit(r)) != 0;
}

} // namespace

// Leaves the data page at index 0 and at least one more page behind it. A report that already has
// two or more pages gets neither a new page nor the default dictionary.
void TRMDesignerForm::CheckReportPages()
{
    TRMReport& report = *Report();
    TRMPages& pages = report.Pages();
    TRMCustomPage* data = report.DataPage();
    if (data->Name().isEmpty())
        data->CreateName();
    const int at = pages.IndexOf(data);
    if (at > 0) {
        // The references move with their pages, as after a tab drag.
        RenumberSubReports(at, 0);
        pages.Move(at, 0);
        PageIndexesMoved(at, 0);
    }
    if (pages.Count() > 1)
        return;
    // The component's page class wins; without a component, or with an empty name there, the
    // report's own default decides.
    TRMDesigner* component = RMActiveDesignerComponent();
    QString pageClass = component != nullptr ? component->DefaultPageClassName() : QString();
    if (pageClass.isEmpty())
        pageClass = report.DefaultPageClassName();
    TRMCustomPage* page = report.AddReportPage(pageClass);
    page->CreateName();
    if (component == nullptr)
        return;
    // The dictionary travels through a stream, so the report gets its own contents and later edits
    // to it do not reach the component's dictionary.
    platform::TMemoryStream copy;
    component->Dictionary()->SaveToStream(copy);
    // Writing left the position at the end; reading has to start at the beginning.
    copy.SetPosition(0);
    report.Dictionary()->LoadFromStream(copy);
    if (!component->DefaultDictionaryFile().isEmpty() && QFileInfo::exists(component->DefaultDictionaryFile()))
        report.Dictionary()->LoadFromFile(component->DefaultDictionaryFile());
}

void TRMDesignerForm::CreateNewReport()
{
    if (Restricted(DesignerRestrictions(), rmdrDontCreateReport))
        return;
    if (Modified()) {
        const int answer = platform::MessageBox(RMLoadStr(47306) + QLatin1Char(' ') + RMLoadStr(47336) +
                                                    QLatin1Char(' ') + QFileInfo(FCurDocName).fileName() +
                                                    QLatin1Char('?'),
                                                RMLoadStr(47006), platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        // Cancel stops here, and so does Yes when the save did not succeed. Only No or a completed
        // save lets the old report go.
        if (answer == platform::IDCANCEL || (answer == platform::IDYES && !SaveReport()))
            return;
    }
    if (PageEditor() != nullptr) {
        PageEditor()->Editor_DisableDraw();
        PageEditor()->Editor_BeforeShowReport();
    }
    ClearScriptError();
    // The callback reports true, so in a design opened from a preview the copy of the old report
    // is kept.
    KeepingPreviewedReport([this] {
        Report()->NewReport();
        return true;
    });
    CheckReportPages();
    TRMDesigner* component = RMActiveDesignerComponent();
    if (component != nullptr && !component->DefaultDictionaryFile().isEmpty() &&
        QFileInfo::exists(component->DefaultDictionaryFile()))
        Report()->Dictionary()->LoadFromFile(component->DefaultDictionaryFile());
    if (component != nullptr && component->OnNewReport) {
        QString name;
        component->OnNewReport(Report(), name);
    }
    ShowReplacedReport(RMLoadStr(47209));
}

bool TRMDesignerForm::SaveReport()
{
    if (Restricted(DesignerRestrictions(), rmdrDontSaveReport))
        return false;
    // The file keeps the grid and unit the report was designed in.
    TRMReport::TRMDesignerGrid& own = Report()->DesignerGrid;
    own.UnitsPresent = true;
    own.GridAlign = GridOptions.GridAlign;
    own.ShowGrid = GridOptions.ShowGrid;
    own.GridSizeCm = GridOptions.GridSizeCM;
    own.GridSizeInch = GridOptions.GridSizeIN;
    own.GridSizePoints = GridOptions.GridSizePT;
    own.GridSizeDialog = GridOptions.GridSizeDialogForm;
    Report()->SetUnitType(GridOptions.UnitType);
    StoreEditorScript();
    // Set again for each save. A handler that does not save can clear it to stop the built-in save
    // below as well.
    UseDefaultSave = true;
    bool result = false;
    TRMDesigner* component = RMActiveDesignerComponent();
    if (component != nullptr && component->OnSaveReport) {
        QString name = FCurDocName;
        bool saved = true;
        component->OnSaveReport(Report(), name, false, saved);
        if (saved) {
            SetModified(false);
            SetCurDocName(name);
            result = true;
        }
    }
    if (!result && UseDefaultSave) {
        // The text given to a report without a file name stands for no name here, compared without
        // regard to case. Such a report goes to Save as instead of a file called by that text.
        if (QString::localeAwareCompare(FCurDocName.toLower(), RMLoadStr(47209).toLower()) != 0) {
            // A save the report declined or that raised is not a save: the
            // changes stay marked.
            try {
                result = Report()->SaveToFile(FCurDocName);
            } catch (const std::exception& failure) {
                ShowError(QString::fromUtf8(failure.what()));
                return false;
            }
            if (result) {
                SetModified(false);
                AddRecentFile(FCurDocName);
            }
        } else {
            result = SaveReportAs();
        }
    }
    if (result) {
        ClearUndoBuffer();
        ClearRedoBuffer();
    }
    return result;
}

bool TRMDesignerForm::SaveReportAs()
{
    StoreEditorScript();
    if (TRMDesigner* component = RMActiveDesignerComponent(); component != nullptr && component->OnSaveReport) {
        QString name = FCurDocName;
        bool saved = true;
        component->OnSaveReport(Report(), name, true, saved);
        if (saved) {
            SetModified(false);
            SetCurDocName(name);
            ClearUndoBuffer();
            ClearRedoBuffer();
            return true;
        }
    }
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(RMLoadStr(47213) + QStringLiteral(" (*.rls)|*.rls|"));
    dialog.SetDefaultExt(QStringLiteral("rls"));
    dialog.SetFileName(FCurDocName);
    if (!dialog.Execute())
        return false;
    // The name gets its extension before the overwrite question, so the
    // question names the file that is written.
    const QFileInfo chosen(dialog.FileName());
    // Only the part after the last dot is replaced: "sales.north.txt" becomes "sales.north.rls",
    // and plain "sales" becomes "sales.rls".
    const QString fileName = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".rls"));
    if (QFileInfo::exists(fileName) &&
        platform::MessageBox(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(fileName), RMLoadStr(47006),
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return false;
    bool saved = false;
    try {
        saved = Report()->SaveToFile(fileName);
    } catch (const std::exception& failure) {
        ShowError(QString::fromUtf8(failure.what()));
        return false;
    }
    if (!saved)
        return false;
    SetCurDocName(fileName);
    AddRecentFile(fileName);
    SetModified(false);
    ClearUndoBuffer();
    ClearRedoBuffer();
    return true;
}

// Runs replace and returns its answer. Only the first successful replacement keeps a copy; once
// FOldReportStream is set, later ones run without copying, so closing brings back the report that
// was previewed and not one loaded in between.
bool TRMDesignerForm::KeepingPreviewedReport(const std::function<bool()>& replace)
{
    if (!IsPreviewDesignReport || FOldReportStream)
        return replace();
    // Taken before, kept only when the report was replaced: a refused file
    // leaves the report as it was, and the edits made to it afterwards must
    // not be undone by closing.
    auto copy = std::make_unique<platform::TMemoryStream>();
    Report()->SaveToStream(*copy);
    const QString fileName = Report()->FileName();
    if (!replace())
        return false;
    FOldReportStream = std::move(copy);
    FOldReportFileName = fileName;
    return true;
}

void TRMDesignerForm::RestorePreviewedReport()
{
    if (!FOldReportStream)
        return;
    // Nothing of the window may hold the objects that are about to go.
    if (FInspForm != nullptr)
        FInspForm->AssignObjects({});
    if (FCurPageEditor) {
        FCurPageEditor->Editor_DisableDraw();
        FCurPageEditor->Editor_BeforeShowReport();
    }
    // Both stay set on return; FormShow clears them when the window is shown again.
    FBusy = true;
    FInspBusy = true;
    Page = nullptr;
    SelNum = 0;
    FirstSelected = nullptr;
    // Read before loading and put back afterwards, so the restored report still tells whether the
    // session changed anything.
    const bool modified = Modified();
    FOldReportStream->SetPosition(0);
    Report()->LoadFromStream(*FOldReportStream);
    Report()->SetFileName(FOldReportFileName);
    Report()->SetModified(modified);
    FOldReportStream.reset();
}

// Puts the name at the front, removing an earlier entry that differs at most in case. The newest
// spelling therefore stays, and an empty name only refreshes the menu.
void TRMDesignerForm::AddRecentFile(const QString& fileName)
{
    if (fileName.isEmpty()) {
        UpdateRecentFiles();
        return;
    }
    for (qsizetype i = 0; i < FOpenFiles.size(); ++i)
        if (FOpenFiles[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            FOpenFiles.removeAt(i);
            break;
        }
    FOpenFiles.prepend(fileName);
    while (FOpenFiles.size() > kMaxRecentFiles)
        FOpenFiles.removeLast();
    UpdateRecentFiles();
}

} // namespace zivurozuzidev
