// The designer window's files, preview, script runs and closing.
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/code/code_templates.h"
#include "vizadivive/designer/code/debugger_windows.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/compressor_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/script.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStatusBar>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <optional>

namespace vizadivive {

namespace {

// The folder the open and save dialogs start in when none is set: the
// template's own, not the program's.
QString FolderOf(const QString& templateFile)
{
    // A template not saved yet has no name and so yields an empty folder; a name such as
    // /work/list.abc yields /work. LoadFile and SaveFile fall back on this when the designer
    // component sets no OpenDir or SaveDir.
    return templateFile.isEmpty() ? QString() : QFileInfo(templateFile).absolutePath();
}

QString Res(const QString& key)
{
    return frxResources().Get(key);
}

// While a run started from the designer builds or waits at a script line,
// the engine holds the report's objects and the window's events are pumped:
// input that could change the report (its pages, the inspector, the trees,
// the menus and the commands' keys) is dropped until the run ends. The code
// page (its editor, tool bar and watch list), other windows (the preview, a
// dialog page, a message) and the debugger's keys still answer, so a run
// can be stepped, watched and stopped.
class TRunInputGuard : public QObject {
public:
    // Keeps pointers to widgets it does not own, so the three must outlive the guard. A null panel
    // or watch list is harmless to the checks: Blocked compares them with non-null widgets, so a
    // null one just matches nothing.
    TRunInputGuard(QWidget& form, QWidget* codePanel, QWidget* watchList)
        : form_(form), codePanel_(codePanel), watchList_(watchList)
    {
        // Installed on the application, not on the form, because a Qt event filter on a widget
        // does not see the events of its children. The filter lasts as long as the object, which
        // is why Preview holds it in an optional and resets it once the run is over.
        qApp->installEventFilter(this);
    }
    ~TRunInputGuard() override { qApp->removeEventFilter(this); }

protected:
    // Returning true drops the event before the watched object gets it; returning false lets it go
    // on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the input events listed here are judged. Painting, timers, resizing and the rest
        // pass, so the window keeps drawing during a run. A close request passes too and is turned
        // down by FormCloseQuery.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: break;
        default: return false;
        }
        // Qt delivers a menu or tool bar key as a Shortcut event to the action itself, not to a
        // widget, so actions are judged by their object name instead of by their place on the
        // screen.
        if (auto* action = qobject_cast<QAction*>(watched)) {
            static const QStringList kDebuggerKeys = {
                QStringLiteral("RunScriptKey"), QStringLiteral("StepScriptKey"), QStringLiteral("RunToCursorKey"),
                QStringLiteral("BreakPointKey"), QStringLiteral("StopScriptKey"), QStringLiteral("EvaluateKey"),
                QStringLiteral("PreviewCmd")};
            // An action outside the form's object tree belongs to some other window and keeps its
            // key. Within the form just the names listed above pass; PreviewCmd is among them
            // because PreviewCmd() resumes a run that waits at a line.
            return Owned(action) && !kDebuggerKeys.contains(action->objectName());
        }
        // Objects that are neither actions nor widgets, such as a QWindow, pass here; the input is
        // judged again when Qt hands it on to a widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget != nullptr && Blocked(*widget);
    }

private:
    // Follows QObject parents rather than parentWidget(), since an action is not a widget and may
    // sit several objects below the form.
    bool Owned(const QObject* object) const
    {
        for (const QObject* o = object; o != nullptr; o = o->parent())
            if (o == &form_)
                return true;
        return false;
    }

    // Climbs from the widget to its ancestors, and the first match decides. An editor in the code
    // panel meets codePanel_ before it meets the form and stays usable; a button on another tool
    // bar meets the form first and is blocked.
    bool Blocked(QWidget& widget) const
    {
        for (QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
            // This test has to come before the isWindow() test below: the form can itself be a
            // top-level window and would otherwise count as a foreign one and let its input
            // through.
            if (w == &form_)
                return true;
            if (w == codePanel_ || w == watchList_)
                return false;
            // A tool window keeps to the designer when it floats.
            if (w->isWindow() && qobject_cast<QDockWidget*>(w) == nullptr)
                return false;
        }
        return false;
    }

    QWidget& form_;
    QWidget* codePanel_;
    QWidget* watchList_;
};

// Stored in the data of the recent-file items so that UpdateRecentMenu can tell them from the
// fixed entries of the File menu. An action without data reads as 0 and is left alone.
constexpr int kRecentTag = 100;
constexpr int kMaxRecentFiles = 8;

// Any exception as the text to show.
template <typename Work>
bool Guard(Work&& work, QString& message)
{
    // The message is written only on failure, so callers start with an empty string. Exceptions
    // derived from neither of the two types below are not caught and leave through the caller.
    try {
        work();
        return true;
    } catch (const platform::Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    return false;
}

} // namespace

// Compares pointers, not names. The result -1 means that the page is not in the report; Preview
// uses the same value for "no page open" and then returns to the code page.
int TfrxDesignerForm::IndexOfPage(const TfrxComponent* page) const
{
    for (int i = 0; i < report_->PagesCount(); ++i)
        if (report_->Pages(i) == page)
            return i;
    return -1;
}

// --- commands ----------------------------------------------------------------

void TfrxDesignerForm::RunAction(const QString& name)
{
    // LoadFile and SaveFile do not check whether the operation is allowed, so the check is made
    // here, as it is in the recent-file items. NewReport and PreviewCmd make their own. Names not
    // handled here go on to commands_.
    if (name == QLatin1String("OpenCmd")) {
        if (CheckOp(drDontLoadReport))
            LoadFile(QString(), true);
    } else if (name == QLatin1String("SaveCmd") || name == QLatin1String("SaveAsCmd")) {
        Inspector()->FormDeactivate();
        // A save leaves no other trace on the screen: the status bar says it.
        if (CheckOp(drDontSaveReport) && SaveFile(name == QLatin1String("SaveAsCmd"), true) && !Modified())
            statusBar()->showMessage(QStringLiteral("已保存 %1").arg(ReportName()), 5000);
    } else if (name == QLatin1String("NewReportCmd")) {
        NewReport();
    } else if (name == QLatin1String("PreviewCmd")) {
        PreviewCmd();
    } else if (name == QLatin1String("ExitCmd")) {
        close();
    } else {
        commands_->Execute(name);
    }
}

// --- the save question and permission --------------------------------------

int TfrxDesignerForm::AskSaveChanges()
{
    // The built-in text ends with its blank already; one from a language
    // file may not, and the name never follows two.
    QString saveTo = Res(QStringLiteral("dsSaveChangesTo"));
    if (!saveTo.endsWith(QLatin1Char(' ')))
        saveTo += QLatin1Char(' ');
    // A preview designer gets a question without a report name. The callers get mrYes, mrNo or
    // mrCancel back and must do the saving themselves; nothing is saved here.
    const QString text = IsPreviewDesigner() ? Res(QStringLiteral("dsSavePreviewChanges"))
                                             : saveTo + ReportName() + QLatin1Char('?');
    return platform::MessageDlg(text, platform::mtConfirmation,
                                platform::MsgDlgSet({platform::mbYes, platform::mbNo, platform::mbCancel}));
}

// True means the caller may replace the report. An unmodified report passes without a question, No
// passes and gives up the changes, Yes passes if SaveFile returns true, and Cancel does not pass.
bool TfrxDesignerForm::CheckPermission(bool useEvent)
{
    if (!Modified())
        return true;
    const int answer = AskSaveChanges();
    // A save that did not happen (cancelled name, failed write) keeps the report.
    if (answer == platform::mrYes)
        return SaveFile(false, useEvent);
    return answer == platform::mrNo;
}

// --- opening -------------------------------------------------------------------

void TfrxDesignerForm::LoadFile(const QString& fileName, bool useEvent)
{
    // Silent mode is off while the user is being asked and told things. The scope exit puts the
    // old value back on every way out of this method, including the early returns and an
    // exception.
    const bool silent = report_->EngineOptions()->SilentMode();
    report_->EngineOptions()->SetSilentMode(false);
    const platform::TScopeExit restoreSilent([this, silent] { report_->EngineOptions()->SetSilentMode(silent); });
    TfrxDesigner* comp = frxDesignerComp();

    // With no name given, a load handler takes the place of both the dialog and the reading.
    // Whether it returns true or false, the Lock is followed by a reload, so the window shows the
    // report as the handler left it.
    if (fileName.isEmpty() && useEvent && comp != nullptr && comp->OnLoadReport) {
        Lock();
        if (comp->OnLoadReport(report_))
            ReloadReport();
        else
            ReloadPages(-2);
        return;
    }
    QString name = fileName;
    if (name.isEmpty()) {
        platform::TOpenDialog dialog(nullptr);
        dialog.SetFilter(Res(QStringLiteral("2471")));
        // The option constants are bit positions, not masks, hence the shift. ofNoChangeDir is
        // added to the dialog's own options, which are kept.
        dialog.SetOptions(dialog.Options() | (1u << platform::ofNoChangeDir));
        dialog.SetInitialDir(comp != nullptr && !comp->OpenDir.isEmpty() ? comp->OpenDir : FolderOf(report_->FileName()));
        if (!dialog.Execute())
            return;
        name = dialog.FileName();
    }
    // Cancel in the save question leaves the report and its changes alone.
    if (!CheckPermission(useEvent))
        return;
    // Tests fileName, not name: this handler serves a file passed in by the caller, such as a
    // recent-file item. A file just picked in the dialog leaves fileName empty and is read below.
    if (!fileName.isEmpty() && useEvent && comp != nullptr && comp->OnLoadRecentReport) {
        Lock();
        if (comp->OnLoadRecentReport(report_, name))
            ReloadReport();
        else
            ReloadPages(-2);
        return;
    }
    // The file is read into a scratch report first: a file that cannot be
    // read leaves the report being designed as it was, so nothing empty can
    // be saved over the file.
    if (!QFileInfo(name).isFile()) {
        platform::MessageDlg(Res(QStringLiteral("dsCantLoad")) + QLatin1Char('\n') + name, platform::mtError,
                             platform::MsgDlgSet({platform::mbOK}));
        return;
    }
    QString message;
    // Stays false if the load throws as well as if it returns false. A thrown error leaves its own
    // text in message; a plain false has none, so the scratch report's error list is joined into
    // one, a line for each error.
    bool readable = false;
    {
        TfrxReport scratch(nullptr);
        scratch.EngineOptions()->SetSilentMode(true);
        if (Guard([&] { readable = scratch.LoadFromFile(name); }, message) && !readable)
            message = scratch.Errors().join(QLatin1Char('\n'));
    }
    if (!readable) {
        QString text = Res(QStringLiteral("dsCantLoad")) + QLatin1Char('\n') + name;
        if (!message.isEmpty())
            text += QLatin1Char('\n') + message;
        platform::MessageDlg(text, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
        return;
    }
    // From here on the report itself is changed. The file has been read once already, but the
    // second read can still fail, so its message is shown and the window is reloaded in either
    // case to match what the report now holds.
    Lock();
    if (!Guard([&] { report_->LoadFromFile(name); }, message) && !message.isEmpty())
        platform::MessageDlg(message, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
    ReloadReport();
}

// --- saving --------------------------------------------------------------------

bool TfrxDesignerForm::SaveFile(bool saveAs, bool useEvent)
{
    // The editor's text is the current script; the report's copy is brought up to date here,
    // before the handler or the file write sees it.
    platform::TStrings* script = report_->ScriptText();
    script->Assign(&codeWindow_->Text());
    for (int i = 0; i < script->Count(); ++i) {
        QString line = script->Strings(i);
        // Strips trailing blanks only, so tabs and leading blanks stay. A line of three blanks
        // becomes empty but is kept, so line numbers do not shift. The report's copy is trimmed,
        // not the text in the editor.
        while (!line.isEmpty() && line.back() == QLatin1Char(' '))
            line.chop(1);
        script->SetStrings(i, line);
    }
    // Set before the write so that the saved template carries the new time.
    report_->ReportOptions()->SetLastChange(platform::Now());
    TfrxDesigner* comp = frxDesignerComp();
    if (useEvent && comp != nullptr && comp->OnSaveReport) {
        if (comp->OnSaveReport(report_, saveAs)) {
            AddRecentFile(report_->FileName());
            UpdateCaption();
            ModifiedBy = this;
            SetModified(false);
        }
        // True comes back even if the handler returned false. The report is then still marked as
        // modified, which is why RunAction also looks at Modified() before it announces a save.
        return true;
    }
    if (saveAs || report_->FileName().isEmpty()) {
        platform::TSaveDialog dialog(nullptr);
        dialog.SetDefaultExt(templateExt_);
        const bool compressor = frxRegisteredCompressorClass() != nullptr;
        QString filter = Res(QStringLiteral("dsRepFilter"));
        if (compressor)
            filter += QLatin1Char('|') + Res(QStringLiteral("dsComprRepFilter"));
        dialog.SetFilter(filter);
        // Filter indexes start at 1. The second entry exists just when a compressor class is
        // registered, so a compressed report without one opens the dialog on entry 1.
        dialog.SetFilterIndex(report_->ReportOptions()->Compressed() && compressor ? 2 : 1);
        dialog.SetOptions(dialog.Options() | (1u << platform::ofOverwritePrompt) | (1u << platform::ofNoChangeDir));
        dialog.SetInitialDir(comp != nullptr && !comp->SaveDir.isEmpty() ? comp->SaveDir : FolderOf(report_->FileName()));
        if (!report_->FileName().isEmpty())
            dialog.SetFileName(QFileInfo(report_->FileName()).fileName());
        if (!dialog.Execute())
            return false;
        // The chosen filter, not the typed extension, decides about compression. Both this and the
        // name must be set before SaveToFile below, which writes under the report's own name.
        report_->ReportOptions()->SetCompressed(dialog.FilterIndex() == 2);
        report_->SetFileName(dialog.FileName());
    }
    // A failed write is shown and leaves the changes marked as unsaved.
    QString message;
    if (!Guard([&] { report_->SaveToFile(report_->FileName()); }, message)) {
        platform::MessageDlg(message, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
        return false;
    }
    AddRecentFile(report_->FileName());
    UpdateCaption();
    ModifiedBy = this;
    SetModified(false);
    return true;
}

// --- recent files ----------------------------------------------------------------

void TfrxDesignerForm::AddRecentFile(const QString& fileName)
{
    if (!fileName.isEmpty()) {
        // The list runs from oldest to newest. Removing the name first moves a known file to the
        // end instead of listing it twice. With a to h stored, adding c gives a b d e f g h c,
        // while adding i drops a. An empty name changes nothing in the list, but the menu is still
        // rebuilt.
        recentFiles_.removeAll(fileName);
        recentFiles_.append(fileName);
        while (recentFiles_.size() > kMaxRecentFiles)
            recentFiles_.removeFirst();
    }
    UpdateRecentMenu();
}

// Rebuilds the items from recentFiles_ rather than patching them. The old ones are removed before
// the permission check, so they also disappear once recent files may no longer be shown.
void TfrxDesignerForm::UpdateRecentMenu()
{
    sepMI11_->setVisible(!recentFiles_.isEmpty());
    // actions() returns a copy of the list, so deleting an action, which also takes it out of the
    // menu, does not disturb the loop.
    for (QAction* a : fileMenu_->actions())
        if (a->data().toInt() == kRecentTag)
            delete a;
    if (!CheckOp(drDontShowRecentFiles))
        return;
    // Newest first from the top, so the oldest sits right above SepMI4.
    for (qsizetype i = recentFiles_.size() - 1; i >= 0; --i) {
        const QString file = recentFiles_[i];
        auto* item = new QAction(file, fileMenu_);
        item->setData(kRecentTag);
        // The name is captured by value, since recentFiles_ can be reordered or shortened while
        // the item is still in the menu.
        connect(item, &QAction::triggered, this, [this, file] {
            if (CheckOp(drDontLoadReport))
                LoadFile(file, true);
        });
        fileMenu_->insertAction(sepMI4_, item);
    }
}

// --- new report ---------------------------------------------------------------------

void TfrxDesignerForm::NewReport()
{
    if (!CheckOp(drDontCreateReport))
        return;
    // Cancel, or a Yes whose save does not go through, ends here with the old report untouched.
    // Past the Clear below there is no way back.
    if (Modified()) {
        const int answer = AskSaveChanges();
        if (answer == platform::mrCancel)
            return;
        if (answer == platform::mrYes && !SaveFile(false, true))
            return;
    }
    // Band height in pixels, a round number of steps in the designer's unit: 6 * 3.77953 = 22.68
    // for centimetres, 3 * 9.6 = 28.8 for inches. The starting 20 also covers a unit the switch
    // does not name.
    double h = 20;
    switch (Units()) {
    case TfrxDesignerUnits::duCM: h = 6 * 3.77953; break;
    case TfrxDesignerUnits::duInches: h = 3 * 9.6; break;
    case TfrxDesignerUnits::duPixels: h = 20; break;
    case TfrxDesignerUnits::duChars: h = 17; break;
    }
    const double b = workspace_->BandHeader();
    workspace_->SetTool(TfrxDesignTool::dtSelect);
    Lock();
    report_->Clear();
    report_->SetFileName(QString());
    // The data page is created first and so takes index 0; SetReportDefaults relies on the report
    // page being at index 1.
    auto* data = new TfrxDataPage(report_);
    data->SetName(QStringLiteral("Data"));
    auto* page = new TfrxReportPage(report_);
    page->SetName(QStringLiteral("Page1"));
    // Must run before the memo below is placed, because the memo's position is worked out from the
    // paper width and margins set here.
    SetReportDefaults();
    const auto band = [page, h](TfrxComponent* made, const char* name, double top) {
        made->SetName(QString::fromLatin1(name));
        made->SetTop(top);
        made->SetHeight(h);
        Q_UNUSED(page);
    };
    // Tops grow by b + 2h: the band's own height, an equal gap, and b for the next band's header.
    // With b = 20 and h = 20 the bands start at 20, 80 and 140.
    band(new TfrxReportTitle(page), "ReportTitle1", b);
    band(new TfrxMasterData(page), "MasterData1", 2 * b + 2 * h);
    auto* footer = new TfrxPageFooter(page);
    band(footer, "PageFooter1", 3 * b + 4 * h);
    auto* memo = new TfrxMemoView(footer);
    memo->SetName(QStringLiteral("Memo1"));
    // The page measures are turned into pixels at 3.77953 a unit. A paper width of 210 with side
    // margins of 10 gives a left edge of (210 - 10 - 10 - 20) * 3.77953 = 642.5, so the memo sits
    // towards the right end of the footer.
    memo->SetBounds((page->PaperWidth() - page->LeftMargin() - page->RightMargin() - 20) * 3.77953, 0, 2 * fr1cm,
                    0.5 * fr1cm);
    memo->SetHAlign(TfrxHAlign::haRight);
    memo->SetText(QStringLiteral("[Page#]"));
    ReloadPages(-2);
    UpdateCaption();
    ModifiedBy = this;
    // The stored steps belong to the report that was cleared; left in place, an undo could bring
    // it back into the new one.
    undoBuffer_->ClearUndo();
    undoBuffer_->ClearRedo();
    SetModified(false);
}

// Gives the report an empty program in the default language and the first report page its margins
// and paper. Expects the pages to exist already; with fewer than two the page part is skipped.
void TfrxDesignerForm::SetReportDefaults()
{
    TfrxDesigner* comp = frxDesignerComp();
    const QString language = comp != nullptr ? comp->DefaultScriptLanguage : QStringLiteral("PascalScript");
    report_->SetScriptLanguage(language);
    platform::TStringList program;
    frxMakeEmptyProgram(program, language);
    codeWindow_->SetLines(program);
    codeWindow_->SetSyntax(language);
    UpdateLanguageBox();
    // The cast guards against a page of another kind at index 1, which is left as it is.
    if (report_->PagesCount() > 1) {
        if (auto* page = dynamic_cast<TfrxReportPage*>(report_->Pages(1))) {
            if (comp != nullptr) {
                page->SetLeftMargin(comp->DefaultLeftMargin);
                page->SetBottomMargin(comp->DefaultBottomMargin);
                page->SetRightMargin(comp->DefaultRightMargin);
                page->SetTopMargin(comp->DefaultTopMargin);
                page->SetPaperSize(comp->DefaultPaperSize);
                page->SetOrientation(comp->DefaultOrientation);
            } else {
                page->SetDefaults();
            }
        }
    }
    // Done last, so that the report's script equals the new text in the editor.
    report_->SetScriptText(&codeWindow_->Text());
}

// A handler replaces the folder search completely, even if it supplies no names. Otherwise the
// list holds absolute paths of files with the template extension, hidden ones included, from that
// one folder and not from its subfolders.
void TfrxDesignerForm::GetTemplateList(platform::TStrings& list) const
{
    list.Clear();
    TfrxDesigner* comp = frxDesignerComp();
    if (comp != nullptr && comp->OnGetTemplateList) {
        QStringList names;
        comp->OnGetTemplateList(names);
        for (const QString& n : names)
            list.Add(n);
        return;
    }
    QString folder = TemplatePath.trimmed();
    if (folder.isEmpty() || folder == QLatin1String("."))
        folder = TfrxReport::GetApplicationFolder();
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.") + templateExt_}, QDir::Files | QDir::Hidden))
        list.Add(info.absoluteFilePath());
}

// --- preview --------------------------------------------------------------------------

void TfrxDesignerForm::PreviewCmd()
{
    Inspector()->FormDeactivate();
    if (!CheckOp(drDontPreviewReport))
        return;
    // While a run waits at a line, the preview command means "continue": RunScript sees the run in
    // progress and releases the wait instead of starting a second run.
    if (scriptRunning_ && scriptStopped_) {
        RunScript(false, false);
        return;
    }
    Preview();
}

void TfrxDesignerForm::Preview()
{
    // Events are handled while the report is built, so this method can be asked for again before
    // it has returned. The flag turns the second call away.
    if (previewRunning_)
        return;
    StorePagePosition();
    report_->SetScriptText(&codeWindow_->Text());
    if (!report_->PrepareScript()) {
        // The position reads line:column, while SetPos wants the column first. "12:5" becomes
        // SetPos(5, 12). Any other shape leaves the caret where it is, and the error text is still
        // shown.
        const QStringList pos = report_->Script().ErrorPos().split(QLatin1Char(':'));
        SwitchToCodeWindow();
        if (pos.size() == 2)
            codeWindow_->SetPos(pos[1].toInt(), pos[0].toInt());
        codeWindow_->ShowMessage(report_->Script().ErrorMsg());
        return;
    }
    // The index is kept rather than the page pointer, because the report is loaded again after the
    // run and the old page object cannot be counted on.
    const int pageIndex = Page() != nullptr ? IndexOfPage(Page()) : -1;
    const bool modal = report_->PreviewOptions()->Modal;
    const bool mdiChild = report_->PreviewOptions()->MDIChild;
    const bool destroyForms = report_->EngineOptions()->DestroyForms();
    TfrxCustomPreview* attached = report_->Preview();
    const QString fileName = report_->FileName();
    TfrxVariables variables;
    variables.Assign(&report_->Variables());
    // The template as it was before the run; whatever the run changes in it
    // is undone from here, independent of how many undo snapshots are kept.
    platform::TMemoryStream before;
    // Taken before the preview settings are changed below, so the snapshot does not contain the
    // temporary values.
    report_->SaveToStream(before);

    previewRunning_ = true;
    std::optional<TRunInputGuard> inputHeld;
    inputHeld.emplace(*this, codePanel_, ToolWindow(QStringLiteral("frxWatchForm")));
    // The run gets a preview of its own in place of the attached one, and a modal one, so that
    // ShowReport returns after the user is done with it and the restoring below does not start too
    // early.
    report_->SetPreview(nullptr);
    report_->PreviewOptions()->Modal = true;
    report_->EngineOptions()->SetDestroyForms(false);
    report_->PreviewOptions()->MDIChild = false;
    watchList_->SetScriptRunning(true);
    QString message;
    // Guard turns an exception into a message, so the restoring below also runs after a failed
    // build. The message is held back until the template and the window are in order again.
    const bool built = Guard([this] { report_->ShowReport(true); }, message);
    watchList_->SetScriptRunning(false);
    inputHeld.reset();

    // File name, preview, options and variables follow the load, not the other way round, so
    // whatever the stream brings along cannot overwrite the saved values.
    Lock();
    before.SetPosition(0);
    report_->LoadFromStream(before);
    report_->SetFileName(fileName);
    report_->Script().ClearItems(static_cast<TfsOwnerTag>(reinterpret_cast<quintptr>(report_)));
    report_->SetPreview(attached);
    report_->PreviewOptions()->Modal = modal;
    report_->PreviewOptions()->MDIChild = mdiChild;
    report_->EngineOptions()->SetDestroyForms(destroyForms);
    report_->Variables().Assign(&variables);
    previewRunning_ = false;
    if (pageIndex == -1) {
        ReloadPages(-2);
        SwitchToCodeWindow();
    } else {
        ReloadPages(pageIndex);
    }
    // Evaluating watches can add errors of its own. Those past the earlier count are removed, so
    // the list keeps just what the run reported.
    const int errors = report_->Errors().size();
    watchList_->UpdateWatches();
    while (report_->Errors().size() > errors)
        report_->Errors().removeLast();
    if (!built)
        platform::MessageDlg(message, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
}

// --- script files --------------------------------------------------------------------

void TfrxDesignerForm::ScriptFile(bool save)
{
    // Filter index and extension by the report's language.
    static const std::pair<const char*, const char*> kLanguages[] = {{"PascalScript", "pas"},
                                                                     {"C++Script", "cpp"},
                                                                     {"JScript", "js"},
                                                                     {"BasicScript", "vb"}};
    // Index 5 with no default extension stands for a language not in the table. The match ignores
    // case: "jscript" gives index 3 and "js".
    int index = 5;
    QString ext;
    for (int i = 0; i < 4; ++i)
        if (report_->ScriptLanguage().compare(QLatin1String(kLanguages[i].first), Qt::CaseInsensitive) == 0) {
            index = i + 1;
            ext = QString::fromLatin1(kLanguages[i].second);
        }
    std::unique_ptr<platform::TOpenDialog> dialog =
        save ? std::make_unique<platform::TSaveDialog>(nullptr) : std::make_unique<platform::TOpenDialog>(nullptr);
    dialog->SetFilter(Res(save ? QStringLiteral("2473") : QStringLiteral("2472")));
    dialog->SetFilterIndex(index);
    dialog->SetDefaultExt(ext);
    quint32 options = dialog->Options() | (1u << platform::ofNoChangeDir);
    if (save)
        options |= 1u << platform::ofOverwritePrompt;
    dialog->SetOptions(options);
    if (!dialog->Execute())
        return;
    QString message;
    if (save) {
        if (!Guard([&] { codeWindow_->Text().SaveToFile(dialog->FileName()); }, message))
            platform::MessageDlg(message, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
        return;
    }
    // Read into a separate list first, so a file that cannot be read leaves the editor's text
    // alone.
    platform::TStringList lines;
    if (!Guard([&] { lines.LoadFromFile(dialog->FileName()); }, message)) {
        platform::MessageDlg(message, platform::mtError, platform::MsgDlgSet({platform::mbOK}));
        return;
    }
    // Only the editor changes here. The report's copy follows when SaveFile, Preview or
    // FormCloseQuery takes over the text.
    codeWindow_->SetLines(lines);
    SetModified(true);
}

// --- the debugger -----------------------------------------------------------------------

void TfrxDesignerForm::RunScript(bool step, bool toCursor)
{
    // Run to cursor is a breakpoint with a special condition at the caret's line. It is set before
    // the checks below, so the breakpoint list is not empty and the line hook is installed.
    if (toCursor)
        codeWindow_->AddBreakPoint(codeWindow_->GetPos().y(), QString::fromLatin1(TfrxSyntaxMemo::kF4Condition));
    TfsScript& script = report_->Script();
    const auto hook = [this](TfsScript*, const QString& unit, const QString& pos) { RunLineHook(unit, pos); };
    // With a run in progress this call starts nothing. It sets how the run goes on and clears
    // scriptStopped_, which lets the loop in RunLineHook return to the script.
    if (scriptRunning_) {
        if (!toCursor)
            scriptStep_ = step;
        else
            scriptStep_ = false;
        // With no step asked for and no breakpoint left there is nothing to stop at, so the hook
        // is taken off and the rest runs through.
        if (!step && !toCursor && codeWindow_->BreakPoints().empty())
            script.SetOnRunLine(nullptr);
        scriptStopped_ = false;
        return;
    }
    if (step || toCursor || !codeWindow_->BreakPoints().empty())
        script.SetOnRunLine(hook);
    else
        script.SetOnRunLine(nullptr);
    // A new run steps only when Step started it.
    scriptStep_ = step;
    scriptRunning_ = true;
    scriptFirstTime_ = true;
    // A debugged run builds before its preview shows, so the designer, not
    // the preview, has the user's input while the script waits at a line.
    const bool oldStyle = report_->OldStyleProgress();
    const bool progress = report_->ShowProgress();
    report_->SetOldStyleProgress(true);
    report_->SetShowProgress(false);
    // Clears the run state however Preview ends, early returns included. Without it scriptRunning_
    // would stay set, and the next start would be taken for a resume. Leftover run-to-cursor marks
    // and the active line go as well.
    const platform::TScopeExit ended([this, oldStyle, progress] {
        report_->SetOldStyleProgress(oldStyle);
        report_->SetShowProgress(progress);
        scriptRunning_ = false;
        scriptStopped_ = false;
        report_->Script().SetOnRunLine(nullptr);
        codeWindow_->DeleteF4BreakPoints();
        codeWindow_->SetActiveLine(-1);
    });
    Preview();
}

void TfrxDesignerForm::StopScript()
{
    // Taking the hook off keeps later lines from stopping the run again. Clearing scriptStopped_
    // frees the wait in RunLineHook so that the script can notice the termination. scriptRunning_
    // stays set until RunScript itself returns.
    report_->Script().SetOnRunLine(nullptr);
    report_->Script().Terminate();
    report_->SetTerminated(true);
    scriptStopped_ = false;
}

void TfrxDesignerForm::RunLineHook(const QString&, const QString& sourcePos)
{
    const QStringList parts = sourcePos.split(QLatin1Char(':'));
    const int line = parts.value(0).toInt();
    const int column = parts.value(1).toInt();
    // Called for script lines while the hook is set. When not stepping, a line that is not among
    // the existing breakpoints is passed at once.
    if (!scriptStep_ && !codeWindow_->BreakPoints().empty() && !codeWindow_->IsBreakPoint(line))
        return;
    // A run-to-cursor mark serves for one stop and is removed when reached; ordinary breakpoints
    // stay.
    if (codeWindow_->GetBreakPointCondition(line) == QLatin1String(TfrxSyntaxMemo::kF4Condition))
        codeWindow_->DeleteBreakPoint(line);
    // Marks the executable lines once in a run, at its first stop. Script lines count from 1,
    // hence the loop bounds.
    if (scriptFirstTime_) {
        scriptFirstTime_ = false;
        for (int i = 1; i <= codeWindow_->Text().Count(); ++i)
            codeWindow_->SetRunLine(i, report_->Script().IsExecutableLine(i));
    }
    // The window that was active, perhaps a dialog of the running report, gets the focus back once
    // the wait is over.
    QWidget* active = QApplication::activeWindow();
    setEnabled(true);
    activateWindow();
    if (Page() != nullptr)
        SetPage(nullptr);
    codeWindow_->SetActiveLine(line);
    codeWindow_->SetPos(std::max(1, column), std::max(1, line));
    // As after a preview, errors caused by the watches alone are cut off the end of the list.
    const int errors = report_->Errors().size();
    watchList_->UpdateWatches();
    while (report_->Errors().size() > errors)
        report_->Errors().removeLast();
    // The script is held here, inside its own call, while a nested loop handles events. RunScript
    // and StopScript end the wait by clearing the flag, and closing_ ends it too.
    scriptStopped_ = true;
    QEventLoop wait;
    while (scriptStopped_ && !closing_)
        wait.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (active != nullptr && active != this)
        active->activateWindow();
}

// --- closing -----------------------------------------------------------------------------

bool TfrxDesignerForm::FormCloseQuery()
{
    Inspector()->FormDeactivate();
    // Preview or RunScript is still on the call stack and will use the window after the run, so
    // closing is refused until it has returned.
    if (scriptRunning_ || previewRunning_)
        return false;
    report_->SetScriptText(&codeWindow_->Text());
    TfrxDesigner* comp = frxDesignerComp();
    if ((comp != nullptr && !comp->CloseQuery) || !Modified() || !CheckOp(drDontSaveReport))
        return true;
    const int answer = AskSaveChanges();
    // A preview designer saves no file here. Yes keeps the modified flag for the report's owner,
    // No clears it, and Cancel keeps the window open.
    if (IsPreviewDesigner()) {
        if (answer == platform::mrNo)
            TfrxCustomDesigner::SetModified(false);
        return answer != platform::mrCancel;
    }
    // A save that did not go through keeps the window open with its changes.
    if (answer == platform::mrYes) {
        if (!SaveFile(false, true))
            return false;
    }
    if (answer == platform::mrCancel)
        return false;
    // The report's flag tells its owner whether the template changed while
    // it was designed: set after a save on closing, clear after No.
    TfrxCustomDesigner::SetModified(answer != platform::mrNo);
    return true;
}

void TfrxDesignerForm::closeEvent(QCloseEvent* event)
{
    // A further close event after the window has agreed to close is accepted without asking again
    // or running FormClose twice.
    if (closing_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set before FormClose, so a close event raised during the clean-up takes the short way above.
    // The waiting loop is told to quit last, when the clean-up is complete.
    closing_ = true;
    event->accept();
    FormClose();
    if (closedLoop_ != nullptr)
        closedLoop_->quit();
}

void TfrxDesignerForm::FormClose()
{
    StoreLayoutState();
    DetachDialogForm();
    // The preview designer's temporary component is destroyed and the one that was registered
    // before it is put back as the current one.
    if (previewDesignerComp_) {
        previewDesignerComp_.reset();
        frxSetDesignerComp(oldDesignerComp_);
    }
    // The report keeps the window's flag and frees the window itself once
    // its loop has returned; the window never frees itself.
    report_->SetModified(Modified());
    // Closed, a designer in a panel is the report's alone to free.
    if (embedded_) {
        // Taken out of its panel, because a Qt parent deletes its children and the window would
        // otherwise have two owners.
        embedded_ = false;
        hide();
        setParent(nullptr);
    }
    report_->DesignerClosed();
}

} // namespace vizadivive
