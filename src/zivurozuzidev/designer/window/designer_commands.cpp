/*
 * Runs the designer window's commands that replace the report, read or write its dictionary, add
 * and set up pages, and edit the report's data and texts. The commands share one shape: a
 * restriction or missing dialog ends them early, a dialog collects the answer, and only a
 * confirmed answer marks the report as modified. New and Open both ask about unsaved changes, load
 * inside KeepingPreviewedReport and finish in ShowReplacedReport, which resets what belonged to
 * the old report. Page commands work through Page and FCurPage, which must name the same page
 * before PageSetup is called.
 */
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/designer/wizards/report_data_form.h"
#include "zivurozuzidev/designer/wizards/templ_form.h"
#include "zivurozuzidev/designer/wizards/wizard_registry.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/dialogs/page_setup_dialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <cmath>

// The window's commands of the File, Report and Help menus that run
// beside the file routines: Open and the recent files, the dictionary,
// page setup and added pages, the report's datasets, variables, styles and
// information, help and about.
namespace zivurozuzidev {

namespace {

// The set holds one bit for each restriction, and RMDesignerRestrictionBit turns the enumerator
// into its mask, so the enumerator itself must not be tested against the set.
bool Restricted(TRMDesignerRestrictions restrictions, TRMDesignerRestriction r)
{
    return (restrictions & RMDesignerRestrictionBit(r)) != 0;
}

// A filter is a caption and a pattern joined by "|". Reading and exporting a dictionary share this
// one.
QString DictionaryFilter()
{
    return RMLoadStr(47215) + QStringLiteral(" (*.rmd)|*.rmd");
}

// Millimetres as the page's thousandths, halves to the even neighbour.
qint32 Thousandths(double millimetres)
{
    // nearbyint follows the current rounding mode, which by default takes halves to the even
    // neighbour: 2.5 thousandths become 2 and 3.5 become 4, while 12.7 mm become 12700. A plain
    // cast would cut off instead, losing a thousandth whenever the product falls just below a
    // whole number.
    return qint32(std::nearbyint(millimetres * 1000));
}

} // namespace

// --- Open and the recent files ------------------------------------------------

void TRMDesignerForm::ShowReplacedReport(const QString& docName)
{
    // The report must already be loaded when this runs, because the script text and the pages are
    // read from it here.
    SetCurDocName(docName);
    ClearScriptError();
    // The old index counted pages of the report that went, so it is dropped before a page of the
    // new one is chosen.
    FCurPage = -1;
    SetCurPage(1);
    SetEditorScriptText(Report()->Script()->Text());
    SetObjectsID();
    ClearUndoBuffer();
    ClearRedoBuffer();
    // Cells copied before name pages of the report that went.
    CopiedPages.Clear();
    if (FFieldForm->Visible())
        FFieldForm->RefreshData();
    // This comes last so that nothing set off by the steps above leaves the new report marked as
    // changed. A caller that wants it marked has to do so afterwards, as FileNew does for a
    // wizard's report.
    SetModified(false);
}

// Offers a blank report, a template or a wizard. The blank report takes a short way of its own
// through CreateNewReport; the other two load into the present report and end in
// ShowReplacedReport.
void TRMDesignerForm::FileNew()
{
    // There may be no active component; then no restriction is checked here and no template folder
    // is taken over.
    TRMDesigner* component = RMActiveDesignerComponent();
    if (component != nullptr && Restricted(component->DesignerRestrictions(), rmdrDontCreateReport))
        return;
    if (component != nullptr && !component->TemplateDir().isEmpty())
        RMDesignerGlobals().TemplateDir = component->TemplateDir();
    TRMTemplForm form;
    form.FReport = Report();
    form.FFileExt = QStringLiteral("*.rmt");
    // An accepted form with atype 0 means nothing was chosen and counts as a cancel.
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted || form.atype == 0)
        return;
    // Every choice replaces the report: the changes are saved or given up
    // first, and Cancel keeps everything.
    if (Modified()) {
        // Answering no goes on without saving. Answering yes goes on only when SaveReport
        // succeeds, so a failed or abandoned save keeps the old report open.
        const int answer = AskSaveChanges();
        if (answer == platform::IDCANCEL || (answer == platform::IDYES && !SaveReport()))
            return;
    }
    ClearUndoBuffer();
    ClearRedoBuffer();
    CopiedPages.Clear();
    if (FCurPageEditor)
        FCurPageEditor->Editor_DisableDraw();
    // An atype of 1 without a template name is the blank report.
    if (form.atype == 1 && form.TemplName.isEmpty()) {
        const QString previous = component != nullptr ? component->DefaultPageClassName() : QString();
        // The page class chosen in the form is the component's default only while CreateNewReport
        // runs. The guard puts the previous one back on leaving this block, also when an exception
        // passes through; it holds its own copy of the name.
        const platform::TScopeExit restore([component, previous] {
            if (component != nullptr)
                component->SetDefaultPageClassName(previous);
        });
        if (component != nullptr && !form.DefaultPageClassName.isEmpty())
            component->SetDefaultPageClassName(form.DefaultPageClassName);
        SetModified(false);
        CreateNewReport();
        return;
    }
    // A template or wizard that fails leaves the report as it was.
    platform::TMemoryStream before;
    // The whole report is kept in memory, since the template path clears it before it is known
    // whether the template can be read.
    Report()->SaveToStream(before);
    bool made = false;
    try {
        // The lambda's result tells whether a new report is in place. An exception counts as
        // false, after its message has been shown.
        made = KeepingPreviewedReport([&] {
            if (form.atype == 1) {
                // A template brings pages, dictionary and styles only: the
                // rest of the old report must not ride along.
                Report()->NewReport();
                return Report()->LoadTemplate(form.TemplName, nullptr, nullptr);
            }
            if (form.WizardClass == nullptr)
                return false;
            // The wizard and its stream live only inside the lambda; the report takes over the
            // wizard's work by loading that stream.
            std::unique_ptr<TRMCustomReportWizard> wizard = form.WizardClass->Create();
            if (!wizard->DoCreateReport())
                return false;
            platform::TMemoryStream stream;
            wizard->GetReportStream(stream);
            // Loading starts at the stream's position, which stands at the end after writing, so
            // it is moved back to the start.
            stream.SetPosition(0);
            return Report()->LoadFromStream(stream);
        });
    } catch (const std::exception& failure) {
        made = false;
        ShowError(QString::fromUtf8(failure.what()));
    }
    if (!made) {
        // NewReport has already emptied the report when a template fails, so the old contents are
        // loaded back from the copy, again from position 0.
        if (form.atype == 1) {
            before.SetPosition(0);
            Report()->LoadFromStream(before);
        }
        // Drawing was disabled above, so the page that was current is selected again.
        SetCurPage(FCurPage);
        return;
    }
    CheckReportPages();
    ShowReplacedReport(RMLoadStr(47209));
    // What a wizard built from the user's answers exists nowhere else:
    // closing must ask for it and Save must offer to keep it.
    if (form.atype != 1)
        SetModified(true);
}

// Looks for the report in three places in turn: the component's OnLoadReport handler, the given
// file name, and, when no name was given, an open dialog.
void TRMDesignerForm::Open(const QString& fileName)
{
    if (Restricted(DesignerRestrictions(), rmdrDontLoadReport))
        return;
    if (Modified()) {
        const int answer = AskSaveChanges();
        if (answer == platform::IDCANCEL || (answer == platform::IDYES && !SaveReport()))
            return;
    }
    if (FCurPageEditor) {
        FCurPageEditor->Editor_DisableDraw();
        FCurPageEditor->Editor_BeforeShowReport();
    }
    // The flag stays up for the whole load. Failures are caught below rather than leaving the
    // method, so the one line that lowers it serves success and failure alike.
    FInspBusy = true;
    bool opened = false;
    QString name = fileName;
    TRMDesigner* component = RMActiveDesignerComponent();
    try {
        opened = KeepingPreviewedReport([&] {
            bool loaded = false;
            // The handler reports through loaded whether it has filled the report. If it leaves
            // that false, the file name or the dialog is tried next.
            if (component != nullptr && component->OnLoadReport)
                component->OnLoadReport(Report(), name, loaded);
            if (!loaded && !name.isEmpty()) {
                loaded = Report()->LoadFromFile(name);
            } else if (!loaded) {
                platform::TOpenDialog dialog(nullptr);
                dialog.SetFilter(RMLoadStr(47213) + QStringLiteral("|*.rls"));
                if (component != nullptr && !component->OpenDir().isEmpty())
                    dialog.SetInitialDir(component->OpenDir());
                // A cancelled dialog, or a name for which no file exists, leaves loaded false, and
                // Open then returns to the current page.
                if (dialog.Execute()) {
                    name = dialog.FileName();
                    // Only a name without any extension is completed: "Sales" becomes "Sales.rls",
                    // while "Sales.old" is tried as it stands.
                    if (QFileInfo(name).suffix().isEmpty())
                        name += QStringLiteral(".rls");
                    if (QFileInfo::exists(name))
                        loaded = Report()->LoadFromFile(name);
                }
            }
            return loaded;
        });
    } catch (const std::exception& failure) {
        opened = false;
        ShowError(QString::fromUtf8(failure.what()));
    }
    FInspBusy = false;
    if (!opened) {
        SetCurPage(FCurPage);
        return;
    }
    // The handler for a loaded report runs before ShowReplacedReport, so the editor shows the
    // script as the handler left it, and its changes do not leave the report marked as modified.
    CheckReportPages();
    if (component != nullptr && component->OnAfterLoadReport)
        component->OnAfterLoadReport(Report());
    LoadReportUnits();
    AddRecentFile(name);
    ShowReplacedReport(name);
}

// The tag counts from 1, as the menu captions do: tag 3 opens the entry at index 2. A tag outside
// the list, or a file that no longer exists, does nothing.
void TRMDesignerForm::OpenRecentFile(int tag)
{
    if (tag < 1 || tag > FOpenFiles.size())
        return;
    const QString name = FOpenFiles.at(tag - 1);
    if (QFileInfo::exists(name))
        Open(name);
}

// Brings the nine fixed menu items and the Open button's drop-down in line with FOpenFiles. With
// six files and an OpenFileCount of 4, items 0 to 3 are shown, the other five are hidden, and the
// drop-down gets four entries.
void TRMDesignerForm::UpdateRecentFiles()
{
    // The drop-down owns the actions added below, so clearing it deletes them together with their
    // connections; repeated calls do not pile up entries.
    FRecentPopup->clear();
    int shown = int(FOpenFiles.size());
    if (const TRMDesigner* component = RMActiveDesignerComponent())
        shown = std::min(shown, component->OpenFileCount());
    // Below the test on shown, i is less than the list's size, which keeps at(i) in range.
    for (int i = 0; i < 9; ++i) {
        menus::TRMMenuItem* item = itmFileFile[i];
        item->setVisible(i < shown);
        if (i >= shown)
            continue;
        // The digit after "&" is the item's access key: index 0 gives "&1 " before the shortened
        // file name.
        item->SetCaption(QStringLiteral("&%1 ").arg(i + 1) +
                         RMShortenFileName(FOpenFiles.at(i), fontMetrics(), 400));
        QAction* copy = FRecentPopup->addAction(item->text());
        copy->setObjectName(item->objectName() + QStringLiteral("Copy"));
        // The tag is captured by value and counts from 1, as OpenRecentFile expects. The entry
        // therefore opens whatever stands at that place in the list when it is clicked, so this
        // method has to run again after the list changes.
        QObject::connect(copy, &QAction::triggered, this, [this, tag = i + 1] { OpenRecentFile(tag); });
    }
    // Without recent files the button gets no menu at all, and the N1 item is hidden as well.
    ToolbarStandard->btnFileOpen->SetDropdownMenu(shown > 0 ? FRecentPopup : nullptr);
    N1->setVisible(shown > 0);
}

// --- the dictionary -------------------------------------------------------------

void TRMDesignerForm::EditDictionary()
{
    RunDictionaryDialog(TRMDictionaryPage::Dictionary);
}

// Serves the dictionary, variables and styles commands, which differ only in the page they open.
// The dialog is a registered entry that may be empty, so it is tested before the call; when it
// answers false, nothing is marked as changed.
void TRMDesignerForm::RunDictionaryDialog(TRMDictionaryPage page)
{
    if (Restricted(DesignerRestrictions(), rmdrDontEditVariables) || !RMDesignerEntries().DictionaryDialog)
        return;
    if (!RMDesignerEntries().DictionaryDialog(*Report(), page))
        return;
    SetModified(true);
    AfterChange();
    if (FFieldForm->Visible())
        FFieldForm->RefreshData();
}

void TRMDesignerForm::ImportDictionary()
{
    ReadDictionaryFile(false);
}

void TRMDesignerForm::MergeDictionary()
{
    ReadDictionaryFile(true);
}

// Loading and merging differ only in the dictionary method called; the dialog, the error message
// and the refresh are shared.
void TRMDesignerForm::ReadDictionaryFile(bool merge)
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(DictionaryFilter());
    if (const TRMDesigner* component = RMActiveDesignerComponent(); component != nullptr && !component->OpenDir().isEmpty())
        dialog.SetInitialDir(component->OpenDir());
    if (!dialog.Execute())
        return;
    try {
        if (merge)
            Report()->Dictionary()->MergeFromFile(dialog.FileName());
        else
            Report()->Dictionary()->LoadFromFile(dialog.FileName());
    } catch (const std::exception& failure) {
        ShowError(QString::fromUtf8(failure.what()));
        return;
    }
    // The report's dictionary is part of the report: closing offers to
    // save what was read.
    SetModified(true);
    if (FFieldForm->Visible())
        FFieldForm->RefreshData();
}

// Suggests the report's own document name and always writes a file ending in ".rmd", whatever
// extension was chosen.
void TRMDesignerForm::ExportDictionary()
{
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(DictionaryFilter());
    dialog.SetDefaultExt(QStringLiteral("rmd"));
    dialog.SetFileName(FCurDocName);
    if (const TRMDesigner* component = RMActiveDesignerComponent(); component != nullptr && !component->SaveDir().isEmpty())
        dialog.SetInitialDir(component->SaveDir());
    if (!dialog.Execute())
        return;
    // The extension is replaced before the overwrite question, so the
    // question names the file that is written.
    const QFileInfo chosen(dialog.FileName());
    // completeBaseName cuts off only the last extension: "sales.north.rls" becomes
    // "sales.north.rmd" in the same folder.
    const QString fileName = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".rmd"));
    // The question is asked only when the file exists, and any answer but yes leaves it untouched.
    if (QFileInfo::exists(fileName) &&
        platform::MessageBox(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(fileName), RMLoadStr(47006),
                             platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    try {
        Report()->Dictionary()->SaveToFile(fileName);
    } catch (const std::exception& failure) {
        ShowError(QString::fromUtf8(failure.what()));
    }
}

// --- pages ------------------------------------------------------------------------

void TRMDesignerForm::SelectAll()
{
    // The cast gives null when no editor is open or the current one is of another kind, and the
    // command then does nothing.
    if (auto* editor = dynamic_cast<TRMReportPageEditor*>(FCurPageEditor.get()))
        editor->SelectAll();
}

// Adds the page first and asks for its setup afterwards, because PageSetup needs a real page to
// read from and write to. A page that is not confirmed is taken out again.
void TRMDesignerForm::AddPageByTool(int index)
{
    const TRMToolsInfo* tool = RMPageToolItem(index);
    if (tool == nullptr || Restricted(DesignerRestrictions(), rmdrDontCreatePage))
        return;
    if (!tool->IsReportPage) {
        AddDialogPage();
        return;
    }
    ResetSelection();
    const int before = FCurPage;
    TRMCustomPage* page = Report()->AddReportPage(tool->PageClassName);
    page->CreateName();
    const int index0 = Report()->Pages().IndexOf(page);
    // Both are set directly because PageSetup reads them; SetCurPage waits until the page is known
    // to stay.
    Page = page;
    FCurPage = index0;
    // No repaint is asked for, since SetCurPage follows below once the page is confirmed.
    if (PageSetup(false)) {
        // No step can be undone or redone while the setup is open.
        PageIndexesAdded(index0);
        SetModified(true);
        SetCurPage(index0);
        return;
    }
    // A page whose setup was not confirmed was never added.
    Report()->Pages().Delete(index0);
    // The pointer is cleared before the earlier page is selected, so that it does not go on naming
    // the page just deleted.
    Page = nullptr;
    SetCurPage(before);
}

void TRMDesignerForm::AddDialogPage()
{
    if (Restricted(DesignerRestrictions(), rmdrDontCreatePage))
        return;
    // A dialog page has no setup to confirm, so it is added for good at once.
    TRMCustomPage* page = Report()->AddDialogPage();
    page->CreateName();
    const int index = Report()->Pages().IndexOf(page);
    PageIndexesAdded(index);
    Page = page;
    SetModified(true);
    SetCurPage(index);
}

void TRMDesignerForm::PageSetupCommand()
{
    if (!Restricted(DesignerRestrictions(), rmdrDontEditPage))
        PageSetup(true);
}

// Copies the report's and the page's settings into the form, runs it, and writes them back only
// when it is confirmed. Returns false when the page cannot be set up or the form is cancelled;
// AddPageByTool relies on that to remove its new page.
bool TRMDesignerForm::PageSetup(bool repaint)
{
    auto* page = dynamic_cast<TRMReportPage*>(Page);
    // Dialog pages have no paper, and a sub-report's page takes its paper from its holder, so
    // neither can be set up here.
    if (page == nullptr || IsSubreport(FCurPage) != nullptr)
        return false;
    if (FCurPageEditor)
        FCurPageEditor->Editor_InitToolbarComponent();
    TRMReport& report = *Report();
    TRMPrinter* printer = report.ReportPrinter();
    // The form works on this same printer object, so the index is noted beforehand to tell later
    // whether another printer was chosen.
    const int oldIndex = printer->PrinterIndex();
    TRMPageSetupForm form(&report, printer, this);
    TRMPageSetting& setting = form.PageSetting();
    setting.SetPrinterName(report.PrinterName());
    setting.SetTitle(report.Title);
    setting.SetDoublePass(report.DoublePass());
    setting.SetPrintBackGroundPicture(report.PrintbackgroundPicture());
    setting.SetColorPrint(report.ColorPrint());
    setting.SetNewPageAfterPrint(report.AutoSetPageLength());
    setting.SetPrintToPrevPage(page->PrintToPrevPage());
    setting.SetDuplex(page->Duplex());
    setting.SetUnlimitedHeight(FUnlimitedHeight);
    // The page keeps thousandths of a millimetre and the form shows millimetres: 12700 becomes
    // 12.7 here, and Thousandths turns it back into 12700 afterwards.
    setting.SetMarginLeft(page->mmMarginLeft() / 1000.0);
    setting.SetMarginTop(page->mmMarginTop() / 1000.0);
    setting.SetMarginRight(page->mmMarginRight() / 1000.0);
    setting.SetMarginBottom(page->mmMarginBottom() / 1000.0);
    setting.SetColGap(page->mmColumnGap() / 1000.0);
    // The orientation first: its writer swaps the sides set before it.
    setting.SetPageOr(page->PageOrientation());
    setting.SetPageSize(page->PageSize());
    setting.SetPageWidth(page->PageWidth());
    setting.SetPageHeight(page->PageHeight());
    setting.SetPageBin(page->PageBin());
    setting.SetColCount(page->ColumnCount());
    if (!form.Execute())
        return false;
    // The report is told of the new printer before the paper is set further down.
    if (printer->PrinterIndex() != oldIndex)
        report.ChangePrinter(oldIndex, printer->PrinterIndex());
    page->SetmmColumnGap(Thousandths(setting.ColGap()));
    page->SetMargins(Thousandths(setting.MarginLeft()), Thousandths(setting.MarginTop()),
                     Thousandths(setting.MarginRight()), Thousandths(setting.MarginBottom()));
    page->SetColumnCount(setting.ColCount());
    report.Title = setting.Title();
    report.SetDoublePass(setting.DoublePass());
    report.SetPrintbackgroundPicture(setting.PrintBackGroundPicture());
    report.SetColorPrint(setting.ColorPrint());
    report.SetAutoSetPageLength(setting.NewPageAfterPrint());
    page->SetPrintToPrevPage(setting.PrintToPrevPage());
    page->SetDuplex(setting.Duplex());
    FUnlimitedHeight = setting.UnlimitedHeight();
    page->ChangePaper(setting.PageSize(), setting.PageWidth(), setting.PageHeight(), setting.PageBin(),
                      setting.PageOr());
    SetModified(true);
    if (repaint)
        SetCurPage(FCurPage);
    // Sub-report pages follow their holder's paper: its paper width and
    // height, which also hold a paper of the user's own size.
    for (int i = 0; i < page->Count(); ++i) {
        auto* sub = dynamic_cast<TRMSubReportView*>(page->Objects(i));
        // PageAt may answer a page that is no report page, which the cast turns into null. Such a
        // page is skipped, and so is a sub-report that names the very page it stands on.
        auto* shown = sub != nullptr ? dynamic_cast<TRMReportPage*>(report.Pages().PageAt(sub->SubPage)) : nullptr;
        if (shown == nullptr || shown == page)
            continue;
        shown->ChangePaper(page->PageSize(), page->PageWidth(), page->PageHeight(), page->PageBin(),
                           page->PageOrientation());
        // These margins are already in thousandths, so they are copied without conversion.
        shown->SetMargins(page->mmMarginLeft(), page->mmMarginTop(), page->mmMarginRight(), page->mmMarginBottom());
    }
    return true;
}

// --- the Report menu ------------------------------------------------------------------

void TRMDesignerForm::EditReportData()
{
    if (!TRMEditorReportDataForm::Edit(*Report()))
        return;
    SetModified(true);
    AfterChange();
    if (FFieldForm->Visible())
        FFieldForm->RefreshData();
}

void TRMDesignerForm::EditReportVariables()
{
    RunDictionaryDialog(TRMDictionaryPage::Variables);
}

// This goes through the shared dictionary dialog, so the restriction on editing variables closes
// the styles command too.
void TRMDesignerForm::EditReportStyles()
{
    RunDictionaryDialog(TRMDictionaryPage::Styles);
}

// The dialog edits a copy of the five texts, and the report is written only after it is confirmed,
// so cancelling needs no undoing.
void TRMDesignerForm::EditReportInfo()
{
    if (!RMDesignerEntries().ReportInfoDialog)
        return;
    TRMReport& report = *Report();
    // The braces fill the fields by position, so this order must match the order in which
    // TRMReportInfoTexts declares them.
    TRMReportInfoTexts info{report.Title, report.Author, report.Company, report.Copyright, report.Comment};
    if (!RMDesignerEntries().ReportInfoDialog(info))
        return;
    report.Title = info.Title;
    report.Author = info.Author;
    report.Company = info.Company;
    report.Copyright = info.Copyright;
    report.Comment = info.Comment;
    SetModified(true);
}

// --- help ------------------------------------------------------------------------------

static QString RMDesignerHelpFile()
{
    // The path is built from the program's own folder, not the working directory, so it does not
    // depend on where the program was started.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/zz_designer.html"));
}

void TRMDesignerForm::ShowHelp()
{
    const QString file = RMDesignerHelpFile();
    if (!QFileInfo::exists(file)) {
        platform::MessageBox(QStringLiteral("没有安装设计器的帮助文件（%1）。").arg(QDir::toNativeSeparators(file)),
                             RMLoadStr(47006), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // fromLocalFile makes a file URL out of the path, which the desktop opens with its default
    // program for HTML.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// A component's own OnShowAboutForm handler replaces the built-in box entirely.
void TRMDesignerForm::ShowAbout()
{
    if (TRMDesigner* component = RMActiveDesignerComponent(); component != nullptr && component->OnShowAboutForm) {
        component->OnShowAboutForm(this);
        return;
    }
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("—");
    // The title is made from a menu text by removing its access key. The "&" has to go first:
    // "About(&A)" becomes "About(A)", and only then does "(A)" match and leave "About".
    platform::MessageBox(QStringLiteral("Kelvora 报表设计器\n版本：%1\n许可证：GPL-3.0-or-later").arg(version),
                         RMLoadStr(45187).remove(QLatin1Char('&')).remove(QStringLiteral("(A)")),
                         platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace zivurozuzidev
