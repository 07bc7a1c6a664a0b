#pragma once

#include "platform/data/sqlite_query.h"
#include "shell/engine_ports.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "shell/template_library.h"
#include "shell/user_texts.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vizadivive {
class TfrxBarCodeObject;
class TfrxCSVExport;
class TfrxCheckBoxObject;
class TfrxDotMatrixExport;
class TfrxHTMLExport;
class TfrxJPEGExport;
class TfrxCrossObject;
class TfrxGradientObject;
class TfrxGZipCompressor;
class TfrxPDFExport;
class TfrxRichObject;
class TfrxChartObject;
class TfrxRTFExport;
class TfrxSimpleTextExport;
class TfrxXLSExport;
} // namespace vizadivive

namespace zivurozuzidev {
class TRMAngledLabelObject;
class TRMBarCodeObject;
class TRMBMPExport;
class TRMCheckBoxObject;
class TRMChineseMoneyObject;
class TRMCrossObject;
class TRMDialogControls;
class TRMDiagonalObject;
class TRMOLEObject;
class TRMCSVExport;
class TRMEMFExport;
class TRMJPEGExport;
class TRMTextExport;
class TRMTiffExport;
class TRMWMFExport;
class TRMXLSExport;
class TRMllPDFExport;
class TRMHTMExport;
} // namespace zivurozuzidev

namespace shell {

class TSampleTextBox;

// Where the program runs and what it was started with.
struct ShellEnvironment {
    QString exeFolder; // the executable's folder, ending with "/"
    QStringList arguments; // command-line arguments after the program's name
};

// What the main window reaches outside itself. Missing parts are filled
// with the defaults: NoDesignerReport for the engines, the grid designer
// launcher beside the executable, message boxes, and QCoreApplication::exit.
struct ShellServices {
    std::unique_ptr<VizaDiviveReportPort> frxReport1;
    std::unique_ptr<ReportEnginePort> RMGridReport1;
    std::unique_ptr<ExternalDesignerPort> gridDesigner;
    std::unique_ptr<ShellPrompts> prompts;
    std::function<void(int exitCode)> exitProcess;
};

// The controls of one template tab.
struct TemplateTab {
    TemplateKind kind;
    QWidget* page = nullptr;
    QLabel* hint = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* del = nullptr;
    QPushButton* copy = nullptr;
    QListWidget* list = nullptr;
    std::array<QLabel*, 3> helpLabels{};
    TSampleTextBox* data = nullptr;
    QPushButton* saveData = nullptr;
    QStringList files; // list row → template file name
    // The template whose sample text the box holds; empty when it holds none.
    // Saving writes into this template and no other.
    QString shownPath;
    // The text the store holds for shownPath, as the box gives it back: a
    // box with another text holds an edit that was not saved.
    QString storedText;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(ShellEnvironment environment, ShellServices services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Process-wide values of the shell.
    const QString& SettingsFile() const { return settingsFile_; }
    const QString& ReportPath() const { return reportPath_; }
    const QString& LogPath() const { return logPath_; }
    const QString& ExportPath() const { return exportPath_; }
    const QString& LanguageFile() const { return languageFile_; }
    const TUserTexts& Texts() const { return texts_; }
    const TemplateLibrary& Library() const { return *library_; }
    TemplateTab& Tab(TemplateKind kind);
    // Whether the command line asked for an engine keyword and a path.
    bool CommandLineMode() const { return commandLineMode_; }

    platform::TSQLiteConnection& UniConnection1() { return connection_; }
    platform::TSQLiteQuery& LetterQuery(int letter) { return *letterQueries_[static_cast<std::size_t>(letter)]; }

    // Refills the three lists; each keeps its selected template when it is
    // still there.
    void get_report_list();

    // Handlers; each runs guarded, showing an exception's message.
    void ListClick(TemplateKind kind);
    void ListDblClick(TemplateKind kind);
    void SaveDataClick(TemplateKind kind);
    void AddClick(TemplateKind kind);
    void EditClick(TemplateKind kind);
    void CopyClick(TemplateKind kind);
    void DelClick(TemplateKind kind);
    void Timer_showreportTimer();

    QTimer* Timer_showreport = nullptr;
    // While it lives, the designer and the preview offer to save templates
    // and prepared reports compressed.
    std::unique_ptr<vizadivive::TfrxGZipCompressor> frxGZipCompressor1;
    // The export filters the window owns: they register themselves, so the
    // export menus offer them while the window lives.
    std::unique_ptr<vizadivive::TfrxCSVExport> frxCSVExport1;
    std::unique_ptr<vizadivive::TfrxSimpleTextExport> frxSimpleTextExport1;
    std::unique_ptr<vizadivive::TfrxPDFExport> frxPDFExport1;
    std::unique_ptr<vizadivive::TfrxXLSExport> frxXLSExport1;
    std::unique_ptr<vizadivive::TfrxHTMLExport> frxHTMLExport1;
    std::unique_ptr<vizadivive::TfrxJPEGExport> frxJPEGExport1;
    std::unique_ptr<vizadivive::TfrxRTFExport> frxRTFExport1;
    // Also the route by which dot-matrix reports print.
    std::unique_ptr<vizadivive::TfrxDotMatrixExport> frxDotMatrixExport1;
    // The second engine's export filters.
    std::unique_ptr<zivurozuzidev::TRMTextExport> RMTextExport1;
    std::unique_ptr<zivurozuzidev::TRMCSVExport> RMCSVExport1;
    std::unique_ptr<zivurozuzidev::TRMXLSExport> RMXLSExport1;
    std::unique_ptr<zivurozuzidev::TRMBMPExport> RMBMPExport1;
    std::unique_ptr<zivurozuzidev::TRMEMFExport> RMEMFExport1;
    std::unique_ptr<zivurozuzidev::TRMWMFExport> RMWMFExport1;
    std::unique_ptr<zivurozuzidev::TRMJPEGExport> RMJPEGExport1;
    std::unique_ptr<zivurozuzidev::TRMTiffExport> RMTiffExport1;
    std::unique_ptr<zivurozuzidev::TRMllPDFExport> RMllPDFExport1;
    std::unique_ptr<zivurozuzidev::TRMHTMExport> RMHTMExport1;
    // The report objects' components, which have nothing of their own: they
    // stand for their objects in the program.
    std::unique_ptr<vizadivive::TfrxCrossObject> frxCrossObject1;
    std::unique_ptr<vizadivive::TfrxBarCodeObject> frxBarCodeObject1;
    std::unique_ptr<vizadivive::TfrxRichObject> frxRichObject1;
    std::unique_ptr<vizadivive::TfrxChartObject> frxChartObject1;
    std::unique_ptr<vizadivive::TfrxCheckBoxObject> frxCheckBoxObject1;
    std::unique_ptr<vizadivive::TfrxGradientObject> frxGradientObject1;
    std::unique_ptr<zivurozuzidev::TRMAngledLabelObject> RMAngledLabelObject1;
    std::unique_ptr<zivurozuzidev::TRMBarCodeObject> RMBarCodeObject1;
    std::unique_ptr<zivurozuzidev::TRMCheckBoxObject> RMCheckBoxObject1;
    std::unique_ptr<zivurozuzidev::TRMOLEObject> RMOLEObject1;
    std::unique_ptr<zivurozuzidev::TRMChineseMoneyObject> RMChineseMoneyObject1;
    std::unique_ptr<zivurozuzidev::TRMDiagonalObject> RMDiagonalObject1;
    std::unique_ptr<zivurozuzidev::TRMCrossObject> RMCrossObject1;
    std::unique_ptr<zivurozuzidev::TRMDialogControls> RMDialogControls1;

protected:
    void showEvent(QShowEvent* event) override;
    // Asks about each sample text not saved; the window stays open when
    // the user cancels or a save fails.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void LoadLanguage();
    void BuildTab(TemplateTab& tab, int index);
    // Refills one list and selects fileName in it (none when empty or gone);
    // the text box follows the new selection or is cleared.
    void FillList(TemplateTab& tab, const QString& fileName);
    void ShowSampleText(TemplateKind kind);
    void SetShownTemplate(TemplateTab& tab, const QString& path);
    // Stores the box's text for its template and says so; raises when it
    // could not be stored.
    void SaveSampleText(TemplateTab& tab);
    // Whether the box may let go of its text: it holds no edit that was not
    // saved, or the user saved it or chose to drop it. False when the user
    // cancelled or the save failed (with its message).
    bool SampleTextReleased(TemplateTab& tab);
    // Selects the row of the template whose text the box holds, quietly.
    void SelectShownTemplate(TemplateTab& tab);
    // Loads the selected template, builds its sample tables and shows its
    // designer; false when it stopped before the designer (with its message).
    bool OpenTemplate(TemplateKind kind);
    void OpenGridTemplate();
    // The status line's bar that shows a wait and the sample rows stored.
    QProgressBar* WaitBar();
    void OpenReportInfo(TemplateKind kind, TemplateOperation operation);
    QString SelectedFile(TemplateKind kind) const;
    void RunCommandLine();
    void Guarded(const std::function<void()>& work);

    ShellEnvironment env_;
    ShellServices services_;
    TUserTexts texts_;
    QString settingsFile_;
    QString reportPath_;
    QString logPath_;
    QString exportPath_;
    QString languageFile_;
    bool commandLineMode_ = false;
    std::unique_ptr<TemplateLibrary> library_;

    platform::TSQLiteConnection connection_;
    std::unique_ptr<platform::TSQLiteQuery> textQuery_;
    std::array<std::unique_ptr<platform::TSQLiteQuery>, LetterCount> letterQueries_;
    // What the letters without sample rows are bound to while the designer is open.
    std::array<SampleFaultDataSet, LetterCount> sampleFaults_;
    std::unique_ptr<SampleDataStore> store_;

    QTabWidget* Pg1 = nullptr;
    QLabel* lbl_vizadivive_msg = nullptr;
    std::array<TemplateTab, 3> tabs_;
};

} // namespace shell
