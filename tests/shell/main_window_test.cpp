/*
 * Drives the main window through its named controls, with fakes in place of the report engines,
 * the external designer, the prompts and the process exit. A window case lays out a program folder
 * in a temporary directory, calls Make, and then clicks, types or calls a handler. The fakes
 * append to one shared log, which shows the order of engine calls and messages across them. Saved
 * texts are read back from the stores on disk over a separate connection. Config, language and
 * template files must be in place before Make. The last case checks the program folder's own files
 * instead.
 */
#include "platform/runtime/exceptions.h"
#include "shell/main_window.h"
#include "shell/report_info_dialog.h"
#include "shell/unicode_ini_file.h"
#include "test_support.h"
#include "unchangeable_file.h"
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/dot_matrix_export.h"
#include "vizadivive/exports/html_export.h"
#include "vizadivive/exports/image_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace shell;
using testsupport::WriteFileBytes;

namespace {

// Records what the window asks of a report engine.
class FakeReport : public VizaDiviveReportPort {
public:
    // Holds a reference to the fixture's log, which must outlive the fake. The engines, the
    // launcher and the prompts write to the same list, so their entries interleave in call order.
    explicit FakeReport(QStringList& log) : log_(log) {}
    OperationResult LoadFromFile(const QString& fileName) override
    {
        // Logged before any failure, so a failed load still leaves its "load" entry, followed by
        // the message the window makes of it.
        log_ << QStringLiteral("load ") + QFileInfo(fileName).fileName();
        if (throwOnLoad)
            throw platform::EFOpenError(QStringLiteral("cannot read"));
        if (!loadOk)
            return {{QStringLiteral("bad line 1"), QStringLiteral("bad line 2")}};
        return {};
    }
    void SetFileName(const QString& fileName) override { log_ << QStringLiteral("filename ") + fileName; }
    void BindDataSet(int letter, platform::TDataSet* dataSet) override
    {
        // Keeps just the latest dataset of the letter, while binds gains one character for every
        // call. Clearing the log does not clear binds, so it covers the whole life of the fake.
        bound[static_cast<std::size_t>(letter)] = dataSet;
        // A letter bound to its sample fault in lower case.
        binds += !dataSet                                           ? QChar(u'-')
            : dynamic_cast<SampleFaultDataSet*>(dataSet) != nullptr ? LetterAt(letter).toLower()
                                                                    : LetterAt(letter);
    }
    void DesignReport() override
    {
        QString rows;
        // Only letters whose dataset is open are listed, each with its row count. With two rows in
        // A and nothing else open, the entry is "design A=2"; with nothing open it is "design "
        // with the trailing space.
        for (int i = 0; i < LetterCount; ++i)
            if (bound[static_cast<std::size_t>(i)] && bound[static_cast<std::size_t>(i)]->Active())
                rows +=
                    QStringLiteral("%1=%2 ").arg(LetterAt(i)).arg(bound[static_cast<std::size_t>(i)]->RecordCount());
        // The bindings are logged here in one piece instead of one entry per call, which keeps the
        // expected logs short.
        log_ << QStringLiteral("binds ") + binds;
        log_ << QStringLiteral("design ") + rows.trimmed();
    }
    void SetDataSetEnabled(int letter, bool enabled) override
    {
        // Switching a letter off leaves no trace, so an expected log names just the letters that
        // were enabled.
        if (enabled)
            log_ << QStringLiteral("enable ") + LetterAt(letter);
    }
    void ClearDataSets() override { log_ << QStringLiteral("clear"); }
    void AddDataSet(int letter) override { log_ << QStringLiteral("add ") + LetterAt(letter); }

    bool loadOk = true;
    bool throwOnLoad = false;
    QString binds;
    std::array<platform::TDataSet*, LetterCount> bound{};

private:
    QStringList& log_;
};

class FakeLauncher : public ExternalDesignerPort {
public:
    explicit FakeLauncher(QStringList& log) : log_(log) {}
    OperationResult Start(const QString& templatePath) override
    {
        log_ << QStringLiteral("external ") + templatePath;
        return {};
    }

private:
    QStringList& log_;
};

class RecordingPrompts : public ShellPrompts {
public:
    explicit RecordingPrompts(QStringList& log) : log_(log) {}
    void ShowMessage(const QString& text) override { log_ << QStringLiteral("message ") + text; }
    bool Confirm(const QString& text, const QString& caption) override
    {
        // Logs the question before answering it with the preset value, so both a consent and a
        // refusal start with a "confirm" entry.
        log_ << QStringLiteral("confirm %1 / %2").arg(text, caption);
        return confirm;
    }
    void ExecDialog(QDialog& dialog) override
    {
        // Stands in for the modal loop: the hook plays the user, fills in the dialog and clicks
        // its button, and control then returns to the window. The cast is not checked, so each
        // dialog passed here has to be a Tfrm_reportinfo. Without a hook the call returns at once,
        // as if nothing had been entered.
        if (onDialog)
            onDialog(static_cast<Tfrm_reportinfo&>(dialog));
    }
    bool confirm = true;
    std::function<void(Tfrm_reportinfo&)> onDialog;

private:
    QStringList& log_;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path ends with a slash, because file names are appended to it directly throughout
        // the cases.
        exe = dir.filePath(QStringLiteral("bin/"));
        QDir().mkpath(exe);
    }

    // Replaces the whole file, so settings from an earlier call are gone. The window takes its
    // settings when it is built, which means that this has to come before Make.
    void WriteConfig(const QByteArray& text) { WriteFileBytes(exe + QStringLiteral("config.ini"), text); }

    // A template on disk, with its sample text in an old ".data" file that the
    // first selection moves into the store.
    QString PutTemplate(const char* folder, const char* name, const QByteArray& sample = {})
    {
        const QString path =
            exe + QStringLiteral("report/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFileBytes(path, "template");
        // With no sample the template has neither a ".data" file nor a store, which is the case of
        // a template without any text.
        if (!sample.isEmpty())
            WriteFileBytes(path + QStringLiteral(".data"), sample);
        return path;
    }

    // Without zivuroEngine the window runs as the program does, with no
    // ZivuroZuzidev engine.
    TfrmMain& Make(const QStringList& args = {}, bool zivuroEngine = true)
    {
        // The fakes are moved into the services and belong to the window from then on. The raw
        // pointers taken before the move stay valid until that window is destroyed, and a new Make
        // points them at the new fakes.
        ShellServices services;
        auto frx = std::make_unique<FakeReport>(log);
        auto rm = std::make_unique<FakeReport>(log);
        auto prompts = std::make_unique<RecordingPrompts>(log);
        frxReport = frx.get();
        // Null without the second engine, so cases that pass false must not use rmReport.
        rmReport = zivuroEngine ? rm.get() : nullptr;
        this->prompts = prompts.get();
        services.frxReport1 = std::move(frx);
        if (zivuroEngine)
            services.RMGridReport1 = std::move(rm);
        services.gridDesigner = std::make_unique<FakeLauncher>(log);
        services.prompts = std::move(prompts);
        // Records the exit code instead of ending the process, which would take the test run down
        // with it.
        services.exitProcess = [this](int code) { exitCodes << code; };
        // The new window is built before the assignment destroys the old one, so both exist for a
        // moment. Cases that imitate a restart call window.reset() first, so that the old window
        // is completely gone before the new one starts.
        window = std::make_unique<TfrmMain>(ShellEnvironment{exe, args}, std::move(services));
        return *window;
    }

    template <typename T>
    T* Find(const char* name) const
    {
        // Looks up by object name and gives null when the name or the type does not match.
        return window->findChild<T*>(QLatin1String(name));
    }

    // Shows the window on a tab, active and ready for mouse clicks, and gives
    // that tab's list.
    QListWidget* ShowTab(int index, const char* listName)
    {
        window->show();
        Find<QTabWidget>("Pg1")->setCurrentIndex(index);
        window->activateWindow();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return the list.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return Find<QListWidget>(listName);
    }

    static void ClickRow(QListWidget* list, int row)
    {
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The row has to exist.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // The text in a template's store, read past the window.
    static QString StoredText(const QString& templatePath)
    {
        // Checked first so that a missing store is told apart from a store that holds no row. The
        // two answers are marker texts that no sample uses.
        const QString store = templatePath + QStringLiteral(".sdb");
        if (!QFileInfo::exists(store))
            return QStringLiteral("<no store>");
        // A connection of its own reads what is really in the file, not what the window still
        // holds in memory.
        platform::TSQLiteConnection connection;
        connection.SetDatabase(store);
        platform::TSQLiteQuery query(connection);
        query.SetSQL(QStringLiteral("select reportvalue from report"));
        query.Open();
        return query.IsEmpty() ? QStringLiteral("<no row>")
                               : query.FieldByName(QStringLiteral("reportvalue")).AsString();
    }

    QTemporaryDir dir;
    QString exe;
    QStringList log;
    QList<int> exitCodes;
    FakeReport* frxReport = nullptr;
    FakeReport* rmReport = nullptr;
    RecordingPrompts* prompts = nullptr;
    // Declared last and so destroyed first. The fakes inside it refer to the log, and the exit
    // callback writes to exitCodes, so both have to outlive the window. The temporary folder is
    // removed after it as well.
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, StartsWithDefaultsAndTheNamedControls)
{
    TfrmMain& w = Make();
    w.show();
    // Nothing created these folders beforehand, so start-up itself has to make them under the
    // program folder.
    for (const char* folder : {"log", "report", "export"})
        EXPECT_TRUE(QFileInfo(exe + QLatin1String(folder)).isDir()) << folder;
    auto* pages = Find<QTabWidget>("Pg1");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->currentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pages->isTabVisible(i));
    EXPECT_EQ(pages->widget(1)->objectName(), QStringLiteral("ts_VizaDivive"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kelvora"));
    EXPECT_EQ(w.size(), QSize(1227, 637));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << "fixed size, so no maximize button";
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centred before the window manager adds its frame, so off by at most the frame's width.
    EXPECT_LE((w.geometry().center() - screenCentre).manhattanLength(), 8);
    EXPECT_FALSE(w.CommandLineMode());
    // The timer runs in a normal start too, one second after the window is built. Its handler is
    // what acts on the command line.
    EXPECT_TRUE(w.Timer_showreport->isActive());
    EXPECT_EQ(w.Timer_showreport->interval(), 1000);

    // The cases reach the controls through these object names, so renaming a control in the window
    // breaks them here first.
    for (const char* name : {"ts_gridreport", "ts_zivurozuzidev", "lbl_DoubleClickToOpenTheReportFile",
                             "lbl_DoubleClickToOpenTheReportFile3", "btn_add_gridreport", "btn_copy_zivurozuzidev",
                             "btn_del_vizadivive", "btn_edit_gridreport", "btn_Table_structure_field_type_vizadivive",
                             "btn_Currently_10_tables_are_supported_zivurozuzidev", "mmo_data_vizadivive",
                             "lbl_vizadivive_msg", "Label3", "btn_data_zivurozuzidev"})
        EXPECT_NE(Find<QWidget>(name), nullptr) << name;
    EXPECT_EQ(Find<QPushButton>("btn_add_vizadivive")->text(), QStringLiteral("新增"));
    EXPECT_EQ(Find<QListWidget>("lb_vizadivive")->geometry(), QRect(16, 69, 270, 388));
    EXPECT_EQ(Find<QPushButton>("btn_data_vizadivive")->text(), QStringLiteral("保存表结构"));
}

TEST_F(MainWindowTest, TheWindowsExportFiltersAreListedWhileItLives)
{
    // Counts the entries instead of asking whether there is one, so a filter listed twice is
    // noticed as well. It compares pointer values and never follows them, which is why it can
    // still be called after the window is gone.
    const auto listed = [](const vizadivive::TfrxCustomExportFilter* filter) {
        const auto& filters = vizadivive::frxExportFilters();
        return std::count(filters.begin(), filters.end(), filter);
    };
    TfrmMain& w = Make();
    const vizadivive::TfrxCustomExportFilter* csv = w.frxCSVExport1.get();
    const vizadivive::TfrxCustomExportFilter* text = w.frxSimpleTextExport1.get();
    const vizadivive::TfrxCustomExportFilter* pdfFilter = w.frxPDFExport1.get();
    const vizadivive::TfrxPDFExport& pdf = *w.frxPDFExport1;
    const vizadivive::TfrxCustomExportFilter* xlsFilter = w.frxXLSExport1.get();
    const vizadivive::TfrxXLSExport& xls = *w.frxXLSExport1;
    EXPECT_EQ(listed(xlsFilter), 1);
    // These are the settings the window gives its filters. They are compared one by one because a
    // changed default in a filter class would otherwise slip into the program's exports unseen.
    EXPECT_TRUE(xls.ExportEMF && !xls.AsText && xls.Background && xls.FastExport && xls.PageBreaks && xls.EmptyLines &&
                !xls.SuppressPageHeadersFooters);
    EXPECT_EQ(listed(csv), 1);
    EXPECT_EQ(listed(text), 1);
    EXPECT_EQ(listed(pdfFilter), 1);
    EXPECT_EQ(pdf.Quality, 95);
    EXPECT_TRUE(pdf.HTMLTags);
    EXPECT_EQ(pdf.Author, QStringLiteral("VizaDivive"));
    EXPECT_EQ(pdf.Subject, QStringLiteral("VizaDivive PDF export"));
    EXPECT_EQ(pdf.ProtectionFlags, vizadivive::ePrint | vizadivive::eModify | vizadivive::eCopy | vizadivive::eAnnot);
    EXPECT_FALSE(pdf.PrintOptimized || pdf.Outline || pdf.Background || pdf.Transparency || pdf.PdfA ||
                 pdf.PrintScaling || pdf.HideToolbar || pdf.HideMenubar || pdf.HideWindowUI || pdf.FitWindow ||
                 pdf.CenterWindow);
    // The separator is a comma here, while the CSV filter of the second engine uses a semicolon.
    EXPECT_EQ(w.frxCSVExport1->Separator, QStringLiteral(","));
    EXPECT_TRUE(w.frxCSVExport1->NoSysSymbols);
    EXPECT_FALSE(w.frxCSVExport1->UTF8);
    EXPECT_TRUE(w.frxSimpleTextExport1->DeleteEmptyColumns);
    EXPECT_FALSE(w.frxSimpleTextExport1->Frames);
    EXPECT_TRUE(csv->UseFileCache && csv->ShowProgress && csv->OverwritePrompt && !csv->DataOnly);
    const vizadivive::TfrxCustomExportFilter* htmlFilter = w.frxHTMLExport1.get();
    const vizadivive::TfrxHTMLExport& html = *w.frxHTMLExport1;
    EXPECT_EQ(listed(htmlFilter), 1);
    EXPECT_TRUE(html.FixedWidth && !html.Background && !html.Centered && html.EmptyLines && !html.Print);
    EXPECT_EQ(html.PictureType, vizadivive::gpPNG);
    const vizadivive::TfrxCustomExportFilter* jpegFilter = w.frxJPEGExport1.get();
    EXPECT_EQ(listed(jpegFilter), 1);
    const vizadivive::TfrxCustomExportFilter* rtfFilter = w.frxRTFExport1.get();
    const vizadivive::TfrxRTFExport& rtf = *w.frxRTFExport1;
    EXPECT_EQ(listed(rtfFilter), 1);
    EXPECT_TRUE(rtf.Wysiwyg && !rtf.AutoSize && rtf.HeaderFooterMode == vizadivive::hfText);
    EXPECT_EQ(rtf.PictureType, vizadivive::gpPNG);
    EXPECT_EQ(rtf.Creator, QStringLiteral("VizaDivive"));
    const vizadivive::TfrxDotMatrixExport& dmp = *w.frxDotMatrixExport1;
    // A global accessor gives the window's own filter. It has to return null once the window is
    // destroyed, or printing would use a deleted object.
    EXPECT_EQ(vizadivive::frxDotMatrixExport(), w.frxDotMatrixExport1.get()) << "dot-matrix reports print through it";
    EXPECT_TRUE(dmp.EscModel == 0 && !dmp.GraphicFrames && !dmp.SaveToFile && dmp.UseIniSettings);
    // From here on the references to the filters, such as pdf and html, refer to deleted objects.
    // Just the saved pointers may be used, and those only for comparison.
    window.reset();
    EXPECT_EQ(vizadivive::frxDotMatrixExport(), nullptr);
    EXPECT_EQ(listed(rtfFilter), 0);
    EXPECT_EQ(listed(csv), 0);
    EXPECT_EQ(listed(text), 0);
    EXPECT_EQ(listed(pdfFilter), 0);
    EXPECT_EQ(listed(xlsFilter), 0);
    EXPECT_EQ(listed(htmlFilter), 0);
    EXPECT_EQ(listed(jpegFilter), 0);
}

TEST_F(MainWindowTest, TheSecondEnginesExportFiltersAreListedWhileItLives)
{
    // This engine lists its filters with a description, so the lookup goes by that text, which
    // must match exactly. It gives the first filter with that description, or null when there is
    // none.
    const auto listed = [](const QString& description) {
        for (int i = 0; i < zivurozuzidev::RMExportFilterCount(); ++i)
            if (zivurozuzidev::RMExportFilterItem(i)->FilterDesc == description)
                return zivurozuzidev::RMExportFilterItem(i)->Filter;
        return static_cast<zivurozuzidev::TRMCustomExportFilter*>(nullptr);
    };
    TfrmMain& w = Make();
    EXPECT_EQ(listed(QStringLiteral("ASCII Text 文件 (*.txt)")), w.RMTextExport1.get());
    EXPECT_EQ(listed(QStringLiteral("Excel 文件 (*.csv)")), w.RMCSVExport1.get());
    EXPECT_EQ(w.RMTextExport1->ScaleX(), 1.0);
    EXPECT_EQ(w.RMTextExport1->ScaleY(), 1.0);
    EXPECT_EQ(w.RMCSVExport1->Delimiter(), QLatin1Char(';'));
    EXPECT_EQ(listed(QStringLiteral("Excel 文件 (*.xls)")), w.RMXLSExport1.get());
    EXPECT_TRUE(w.RMXLSExport1->ShowAfterExport());
    EXPECT_EQ(w.RMXLSExport1->PagesOfSheet(), 1);
    EXPECT_EQ(w.RMXLSExport1->ExportPrecision(), 1);
    EXPECT_EQ(listed(QStringLiteral("位图文件(*.bmp)")), w.RMBMPExport1.get());
    EXPECT_EQ(listed(QStringLiteral("Enhanced Metafile (*.emf)")), w.RMEMFExport1.get());
    EXPECT_EQ(listed(QStringLiteral("Windows Metafile (*.wmf)")), w.RMWMFExport1.get());
    EXPECT_EQ(listed(QStringLiteral("JPEG Image File (*.jpg)")), w.RMJPEGExport1.get());
    EXPECT_EQ(w.RMJPEGExport1->ScaleX(), 1.0);
    EXPECT_EQ(listed(QStringLiteral("Tiff Picture (*.tif)")), w.RMTiffExport1.get());
    EXPECT_EQ(listed(QStringLiteral("Adobe Acrobat Document (*.pdf)")), w.RMllPDFExport1.get());
    EXPECT_FALSE(w.RMllPDFExport1->ShowDialog());
    EXPECT_EQ(listed(QStringLiteral("Html 文件 (*.htm)")), w.RMHTMExport1.get());
    EXPECT_EQ(w.RMHTMExport1->LinkFont()->Name(), "Tahoma");
    // 24 pixels at 96 dots per inch are 24 * 72 / 96 = 18 points.
    EXPECT_EQ(w.RMHTMExport1->LinkFont()->Size(), 18) << "24 pixels";
    EXPECT_FALSE(w.RMHTMExport1->CreateMHTFile());
    // The list is global, so each filter must take itself out when the window goes. Looking up by
    // description works without touching the deleted filters.
    window.reset();
    EXPECT_EQ(listed(QStringLiteral("ASCII Text 文件 (*.txt)")), nullptr);
    EXPECT_EQ(listed(QStringLiteral("Excel 文件 (*.csv)")), nullptr);
    EXPECT_EQ(listed(QStringLiteral("Excel 文件 (*.xls)")), nullptr);
    EXPECT_EQ(listed(QStringLiteral("JPEG Image File (*.jpg)")), nullptr);
}

TEST_F(MainWindowTest, TabsFollowConfigAndCaptionsTheLanguageFile)
{
    // Among these values the ones that begin with the digit 0 hide the tab, including "0ff", which
    // is spelled with a zero. Words such as "false" and "no" leave it visible.
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"0", false}, {"false", true}, {"0ff", false}, {"1", true}, {"no", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        WriteConfig(QByteArray("[PageControl]\nvizadivive=") + c.value + "\n");
        // Every pass builds a new window, because the tabs follow the config as it was at
        // start-up.
        Make().show();
        auto* pages = Find<QTabWidget>("Pg1");
        EXPECT_EQ(pages->isTabVisible(1), c.shown);
        EXPECT_TRUE(pages->isTabVisible(0));
        EXPECT_TRUE(pages->isTabVisible(2));
    }

    // The file is written anew, so the vizadivive key from the loop is gone and just the first tab
    // is hidden.
    WriteConfig("[language]\nlanguage=English\n[PageControl]\ngridreport=0\n");
    QDir().mkpath(exe + QStringLiteral("language"));
    // Four texts are given and the rest are left out. The caption of the edit button is among
    // those left out, so it must keep the built-in Chinese text further down.
    WriteFileBytes(exe + QStringLiteral("language/English.ini"),
                   "[LanguageString]\nini_Kelvora=Designer\nini_NewlyAdded=Add\nini_Table_structure_field_type=Types\n"
                   "ini_ReportDoesNotExist=No such template\n");
    TfrmMain& w = Make();
    w.show();
    EXPECT_EQ(w.LanguageFile(), exe + QStringLiteral("language/English.ini"));
    EXPECT_FALSE(Find<QTabWidget>("Pg1")->isTabVisible(0));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Designer"));
    EXPECT_EQ(Find<QPushButton>("btn_add_zivurozuzidev")->text(), QStringLiteral("Add"));
    EXPECT_EQ(Find<QPushButton>("btn_edit_zivurozuzidev")->text(), QStringLiteral("修改"));
    EXPECT_EQ(Find<QLabel>("btn_Table_structure_field_type_zivurozuzidev")->text(), QStringLiteral("Types"));
    EXPECT_EQ(w.Texts().Text(QStringLiteral("ini_ReportDoesNotExist")), QStringLiteral("No such template"));
}

TEST_F(MainWindowTest, AFolderThatCannotBeMadeIsReportedAndStartUpGoesOn)
{
    WriteFileBytes(exe + QStringLiteral("blocker"), "a file, not a folder");
    // A folder cannot be made below a plain file, so creating this path fails on any account, even
    // with full rights.
    const QString wanted = exe + QStringLiteral("blocker/report");
    WriteConfig(("[config]\nreport_path=" + wanted + "\n").toUtf8());
    TfrmMain& w = Make();
    // One message and no more, and it appears while the window is built, before it is shown.
    EXPECT_EQ(log, QStringList{QStringLiteral("message 创建目录 ") + wanted + QStringLiteral("失败,请检查")});
    EXPECT_EQ(w.ReportPath(), wanted);
    EXPECT_EQ(Find<QListWidget>("lb_vizadivive")->count(), 0);
    EXPECT_TRUE(QFileInfo(exe + QStringLiteral("log")).isDir());
}

// A has a field and two rows; C has a field and no rows. C is therefore enabled but never added,
// and it does not count as a letter with data.
const QByteArray kSample = R"({"AField":[{"type":"ftString","name":"n"}],"AData":[{"n":"1"},{"n":"2"}],
                               "CField":[{"type":"ftInteger","name":"k"}]})";

TEST_F(MainWindowTest, DoubleClickOpensTheVizaDiviveDesignerWithTheLettersThatHaveRows)
{
    const QString path = PutTemplate("vizadivive", "t.fr3", kSample);
    TfrmMain& w = Make();
    auto* list = Find<QListWidget>("lb_vizadivive");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("t"));
    list->setCurrentRow(0); // the selection shows (and here first stores) the sample text
    EXPECT_EQ(Find<QPlainTextEdit>("mmo_data_vizadivive")->toPlainText(), QString::fromUtf8(kSample));
    EXPECT_EQ(Find<QLabel>("lbl_vizadivive_msg")->text(), path);
    // The text was moved into the store on selection, so the old file must not stay behind and
    // compete with it.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".data")));

    // Opening the designer must build from the stored text and not from the box. Had the box been
    // used, this text would give a JSON error instead of two rows in A.
    Find<QPlainTextEdit>("mmo_data_vizadivive")->setPlainText(QStringLiteral("unsaved edit"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The first ten capitals are the initial binding of all the letters. Opening then binds A to
    // its query and the other nine to their fault datasets, so C is in lower case although it has
    // a field. Only A is added and has rows, hence "A=2".
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("load t.fr3"), QStringLiteral("filename ") + path, QStringLiteral("clear"),
                           QStringLiteral("enable A"), QStringLiteral("add A"), QStringLiteral("enable C"),
                           QStringLiteral("binds ABCDEFGHIJAbcdefghij"), QStringLiteral("design A=2")}));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(w.LetterQuery(0).RecordCount(), 2);
}

TEST_F(MainWindowTest, MouseClicksShowAndSaveEachTemplatesOwnText)
{
    const QString x = PutTemplate("vizadivive", "x.fr3", R"({"x":1})");
    const QString y = PutTemplate("vizadivive", "y.fr3", R"({"y":2})");
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    auto* box = Find<QPlainTextEdit>("mmo_data_vizadivive");
    auto* label = Find<QLabel>("lbl_vizadivive_msg");
    auto* save = Find<QPushButton>("btn_data_vizadivive");

    // The keyboard selects x, the mouse y.
    list->setFocus();
    // Down and then Up moves the current row away and back, so the list really reports a change
    // and ends on x.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"x":1})"));
    EXPECT_EQ(label->text(), x);
    ClickRow(list, 1);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"y":2})"));
    EXPECT_EQ(label->text(), y);
    EXPECT_EQ(label->toolTip(), y);

    // Only y is changed and saved. The store of x is read as well, because a save that went to the
    // wrong template would show up there.
    box->setPlainText(QStringLiteral(R"({"y":3})"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(StoredText(y), QStringLiteral(R"({"y":3})"));
    EXPECT_EQ(StoredText(x), QStringLiteral(R"({"x":1})"));
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("表结构已保存: y.fr3"));
    // An empty log means that no message box came up; a successful save is told in the status line
    // alone.
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();

    // Selecting another template also clears the status line, so the note about y does not appear
    // to belong to x.
    ClickRow(list, 0);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"x":1})"));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    ClickRow(list, 1);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"y":3})"));

    // After a restart each template still shows its own text.
    window.reset();
    Make();
    list = ShowTab(1, "lb_vizadivive");
    ClickRow(list, 0);
    EXPECT_EQ(Find<QPlainTextEdit>("mmo_data_vizadivive")->toPlainText(), QStringLiteral(R"({"x":1})"));
    ClickRow(list, 1);
    EXPECT_EQ(Find<QPlainTextEdit>("mmo_data_vizadivive")->toPlainText(), QStringLiteral(R"({"y":3})"));
}

TEST_F(MainWindowTest, TheOnlyTemplateOfAListShowsItsTextOnAClick)
{
    const QString path = PutTemplate("zivurozuzidev", "only.rls", kSample);
    // The first pass finds the text in the ".data" file and moves it into the store. The second
    // finds the store alone. A click on the only row has to show the text both times.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start, text in the .data file" : "second start, text in the store");
        Make();
        QListWidget* list = ShowTab(2, "lb_zivurozuzidev");
        list->setFocus(); // makes the only row current without selecting it
        ClickRow(list, 0);
        EXPECT_EQ(Find<QPlainTextEdit>("mmo_data_zivurozuzidev")->toPlainText(), QString::fromUtf8(kSample));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".data")));
        QTest::mouseClick(Find<QPushButton>("btn_data_zivurozuzidev"), Qt::LeftButton);
        EXPECT_EQ(StoredText(path), QString::fromUtf8(kSample));
        window.reset();
    }
}

TEST_F(MainWindowTest, TheListKeepsTheKeyboardFocus)
{
    PutTemplate("vizadivive", "a.fr3", R"({"a":1})");
    PutTemplate("vizadivive", "b.fr3", R"({"b":2})");
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    auto* box = Find<QPlainTextEdit>("mmo_data_vizadivive");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"b":2})"));
    // The key goes to whatever has the focus instead of straight to the list. If showing a text
    // moved the focus into the box, the key would land there and the selection would not change.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"a":1})"));
    // No template starts with these letters, so the list ignores them. In a focused box they would
    // be typed into the sample text and change it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"a":1})"));

    // Opening the designer disables the list while it builds the tables.
    ClickRow(list, 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(log.filter(QStringLiteral("design")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    // Disabling a widget takes its focus away, so the window has to give it back when the list is
    // enabled again.
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(MainWindowTest, AfterLibraryChangesTheBoxFollowsTheListsSelection)
{
    // Adding a template copies this seed, and its ".data" text goes along with it.
    WriteFileBytes(exe + QStringLiteral("test.fr3"), "seed");
    WriteFileBytes(exe + QStringLiteral("test.fr3.data"), R"({"seed":0})");
    const QString folder = exe + QStringLiteral("report/vizadivive/");
    PutTemplate("vizadivive", "x.fr3", R"({"x":1})");
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    auto* box = Find<QPlainTextEdit>("mmo_data_vizadivive");
    auto* label = Find<QLabel>("lbl_vizadivive_msg");
    auto* save = Find<QPushButton>("btn_data_vizadivive");
    const auto dialogWrites = [this](const char* fileName) {
        // Sets the hook for the next dialogs: it enters the file name and confirms. It stays in
        // place until the next call replaces it. The name is captured by value because this
        // function has returned by the time the dialog opens.
        prompts->onDialog = [fileName](Tfrm_reportinfo& d) {
            d.edt_EnName->setText(QLatin1String(fileName));
            d.btn_ok->click();
        };
    };
    const auto selectedFile = [&] {
        // An item can be current without being selected, so both are required. Otherwise the
        // answer is an empty text, which fails the comparison.
        return list->currentItem() && list->currentItem()->isSelected() ? list->currentItem()->text() : QString();
    };
    ClickRow(list, 0);

    // Renamed: the box keeps the text under the new name, and saving reaches the new store.
    dialogWrites("z.fr3");
    QTest::mouseClick(Find<QPushButton>("btn_edit_vizadivive"), Qt::LeftButton);
    EXPECT_EQ(selectedFile(), QStringLiteral("z.fr3"));
    EXPECT_EQ(label->text(), folder + QStringLiteral("z.fr3"));
    box->setPlainText(QStringLiteral(R"({"z":1})"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(StoredText(folder + QStringLiteral("z.fr3")), QStringLiteral(R"({"z":1})"));
    // The store moves with the renamed template, so nothing may be left under the old name.
    EXPECT_EQ(StoredText(folder + QStringLiteral("x.fr3")), QStringLiteral("<no store>"));

    // Copied: the copy is selected and a save reaches only the copy.
    dialogWrites("c.fr3");
    QTest::mouseClick(Find<QPushButton>("btn_copy_vizadivive"), Qt::LeftButton);
    // The copy is listed first and selected, so the original moves down a row. The label must
    // follow the selection and not the row number from before.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(label->text(), folder + QStringLiteral("c.fr3"));
    // The copy starts with the text that was saved for the original, since its store is copied
    // too.
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"z":1})"));
    box->setPlainText(QStringLiteral(R"({"c":1})"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(StoredText(folder + QStringLiteral("c.fr3")), QStringLiteral(R"({"c":1})"));
    EXPECT_EQ(StoredText(folder + QStringLiteral("z.fr3")), QStringLiteral(R"({"z":1})"));

    // Added: the new template shows the seed's text, moved into its own store.
    dialogWrites("a.fr3");
    QTest::mouseClick(Find<QPushButton>("btn_add_vizadivive"), Qt::LeftButton);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(label->text(), folder + QStringLiteral("a.fr3"));
    // The seed's text shows at once, and the check after this one finds it in the new template's
    // store without a save.
    EXPECT_EQ(box->toPlainText(), QStringLiteral(R"({"seed":0})"));
    EXPECT_EQ(StoredText(folder + QStringLiteral("a.fr3")), QStringLiteral(R"({"seed":0})"));

    // Deleted: nothing is shown, and a save says so instead of writing anywhere.
    log.clear();
    QTest::mouseClick(Find<QPushButton>("btn_del_vizadivive"), Qt::LeftButton);
    // Three templates existed: the renamed one, its copy and the added one. The added one was
    // selected, so it is the one deleted and two remain.
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(label->text(), QStringLiteral("注意:json里的字符区分大小写的"));
    // The box can still be typed into with nothing selected. The save must not fall back on the
    // template shown last, so each store is checked for this text below.
    box->setPlainText(QStringLiteral("typed after the delete"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(log.last(), QStringLiteral("message 请在下方列表中,选择要修改的报表文件"));
    for (const char* name : {"a.fr3", "c.fr3", "z.fr3"})
        EXPECT_NE(StoredText(folder + QLatin1String(name)), QStringLiteral("typed after the delete")) << name;
    // Reading the deleted template or trying to save must not bring its store back.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("a.fr3.sdb")));
}

TEST_F(MainWindowTest, AStoreThatCannotBeReadLeavesNothingToSaveInto)
{
    const QString good = PutTemplate("vizadivive", "a.fr3", R"({"a":1})");
    const QString bad = PutTemplate("vizadivive", "b.fr3");
    // 4096 bytes of 'x' lack the header of an SQLite database, so opening this store fails.
    WriteFileBytes(bad + QStringLiteral(".sdb"), QByteArray(4096, 'x'));
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    // The good template is shown first. If the window kept its path when the bad store fails, the
    // save below would write into the good template.
    ClickRow(list, 0);
    ClickRow(list, 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("message 表结构出错:\n"))) << log[0].toStdString();
    EXPECT_TRUE(Find<QPlainTextEdit>("mmo_data_vizadivive")->toPlainText().isEmpty());
    EXPECT_EQ(Find<QLabel>("lbl_vizadivive_msg")->text(), QStringLiteral("注意:json里的字符区分大小写的"));
    QTest::mouseClick(Find<QPushButton>("btn_data_vizadivive"), Qt::LeftButton);
    EXPECT_EQ(log.last(), QStringLiteral("message 请在下方列表中,选择要修改的报表文件"));
    EXPECT_EQ(StoredText(good), QStringLiteral(R"({"a":1})"));
    // The unreadable file stays byte for byte as it was; the window neither repairs nor replaces
    // it.
    EXPECT_EQ(testsupport::ReadFileBytes(bad + QStringLiteral(".sdb")), QByteArray(4096, 'x'));
}

TEST_F(MainWindowTest, AStoreThatCannotBeWrittenStillShowsItsText)
{
    const QString stored = PutTemplate("vizadivive", "a.fr3", R"({"a":1})");
    const QString old = PutTemplate("vizadivive", "b.fr3", R"({"b":2})");
    const QString empty = PutTemplate("vizadivive", "c.fr3");
    Make();
    // Runs while the folder can still be written, so that a has a store while b keeps its text in
    // the ".data" file and c has no text at all.
    ClickRow(ShowTab(1, "lb_vizadivive"), 0); // moves a's text into its store
    window.reset();
    ASSERT_EQ(StoredText(stored), QStringLiteral(R"({"a":1})"));

    // From here no file can be added to or removed from the folder. SQLite puts its journal next
    // to the database, so even a store that already exists cannot take a change.
    testsupport::Unchangeable readOnly(exe + QStringLiteral("report/vizadivive"));
    if (!readOnly.Ok())
        GTEST_SKIP() << "the file system cannot make a folder unchangeable";
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    auto* box = Find<QPlainTextEdit>("mmo_data_vizadivive");
    const struct {
        int row;
        QString path;
        const char* text;
    } cases[] = {{0, stored, R"({"a":1})"}, {1, old, R"({"b":2})"}, {2, empty, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(list, c.row);
        EXPECT_EQ(box->toPlainText(), QString::fromUtf8(c.text));
        EXPECT_EQ(Find<QLabel>("lbl_vizadivive_msg")->toolTip(), c.path);
    }
    // Viewing is not an error, although the move into a store could not happen. The user hears of
    // it only on saving.
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    // The ".data" file is the only copy of b's text as long as no store could be made, so it has
    // to remain.
    EXPECT_TRUE(QFile::exists(old + QStringLiteral(".data")));
    EXPECT_FALSE(QFile::exists(old + QStringLiteral(".sdb")));
    EXPECT_FALSE(QFile::exists(empty + QStringLiteral(".sdb")));

    ClickRow(list, 0);
    box->setPlainText(QStringLiteral(R"({"a":2})"));
    QTest::mouseClick(Find<QPushButton>("btn_data_vizadivive"), Qt::LeftButton);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("message 表结构未能保存:\n")))
        << log[0].toStdString();
    // The status line must not claim a save that failed.
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    window.reset();
    // The window is gone and the folder released before the store is read back, which shows that
    // the failed save left the old text in place.
    readOnly.Release();
    EXPECT_EQ(StoredText(stored), QStringLiteral(R"({"a":1})"));
}

TEST_F(MainWindowTest, WithTheShippedLanguageFileTheAddedMessagesAreChinese)
{
    QDir().mkpath(exe + QStringLiteral("language"));
    // Uses the language file from the source tree, so a text missing there would show up here in
    // another wording.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR "/src/app/seed/language/ChineseSimplified.ini"),
                            exe + QStringLiteral("language/ChineseSimplified.ini")));
    const QString path =
        PutTemplate("vizadivive", "t.fr3", R"({"AField":[{"type":"ftString","name":"n"}],"AData":[1]})");
    Make();
    ClickRow(ShowTab(1, "lb_vizadivive"), 0);
    QTest::mouseDClick(
        Find<QListWidget>("lb_vizadivive")->viewport(), Qt::LeftButton, {},
        Find<QListWidget>("lb_vizadivive")->visualItemRect(Find<QListWidget>("lb_vizadivive")->item(0)).center());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(),
              QStringLiteral("message 表结构出错:\n该行不是 JSON 对象\n表结构 ") + path
                  + QStringLiteral(".sdb,表 A,第 1 行"));

    log.clear();
    Find<QPlainTextEdit>("mmo_data_vizadivive")->setPlainText(QStringLiteral("{\n  oops"));
    QTest::mouseClick(Find<QPushButton>("btn_data_vizadivive"), Qt::LeftButton);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("表结构已保存: t.fr3"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("message 表结构已保存,但这段文本生成不了数据表:\n第 2 行,第 3 列: ")))
        << log[0].toStdString();
}

TEST_F(MainWindowTest, ADeleteThatCannotFinishLeavesTheTemplateAsItWas)
{
    const QString path = PutTemplate("vizadivive", "a.fr3", R"({"a":1})");
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    ClickRow(list, 0); // creates the store
    // Only the store is locked, not the template file. Deleting has to remove both, so a failure
    // on one must leave the other in place as well.
    testsupport::Unchangeable stuck(path + QStringLiteral(".sdb"));
    if (!stuck.Ok())
        GTEST_SKIP() << "the file system cannot make a file unchangeable";
    QTest::mouseClick(Find<QPushButton>("btn_del_vizadivive"), Qt::LeftButton);
    stuck.Release();
    // The first entry is the confirmation and the second the failure message, which starts with
    // the template's path and ends by saying that nothing was changed.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("message ") + path)) << log[1].toStdString();
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("未做任何更改。"))) << log[1].toStdString();
    ASSERT_EQ(list->count(), 1);
    // The list, the box and the label must go on showing the template, as if the delete had never
    // been asked for.
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_EQ(Find<QPlainTextEdit>("mmo_data_vizadivive")->toPlainText(), QStringLiteral(R"({"a":1})"));
    EXPECT_EQ(Find<QLabel>("lbl_vizadivive_msg")->text(), path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(StoredText(path), QStringLiteral(R"({"a":1})"));
}

TEST_F(MainWindowTest, ALongPathIsElidedInTheMiddleOfTheLabel)
{
    const QString deep = exe
        + QStringLiteral("%1/%2/%3")
              .arg(QString(90, QLatin1Char('a')), QString(90, QLatin1Char('b')), QString(90, QLatin1Char('c')));
    WriteConfig(("[config]\nreport_path=" + deep + "\n").toUtf8());
    QDir().mkpath(deep + QStringLiteral("/vizadivive"));
    const QString path = deep + QStringLiteral("/vizadivive/the end.fr3");
    WriteFileBytes(path, "template");
    Make();
    ClickRow(ShowTab(1, "lb_vizadivive"), 0);
    auto* label = Find<QLabel>("lbl_vizadivive_msg");
    // The tool tip always carries the full path, so nothing is lost by shortening the label.
    EXPECT_EQ(label->toolTip(), path);
    // U+2026 is the ellipsis. It has to stand in the middle: both the start of the path and the
    // file name are checked to be still there.
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("the end.fr3")));
    EXPECT_TRUE(label->text().startsWith(exe.left(10)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_GT(label->width(), 1000);
}

TEST_F(MainWindowTest, ATextThatBuildsNoTablesIsSavedWithAWarning)
{
    const QString path = PutTemplate("vizadivive", "t.fr3", R"({"a":1})");
    Make();
    ClickRow(ShowTab(1, "lb_vizadivive"), 0);
    const struct {
        const char* text;
        const char* warning; // empty: none
    } cases[] = {
        {"{\"AField\":\n  [1,", "表结构已保存,但这段文本生成不了数据表:\n第 2 行,第 "},
        {R"([{"AField": []}])", "表结构已保存,但这段文本生成不了数据表:\n文本不是 JSON 对象"},
        {"", "表结构已保存,但这段文本生成不了数据表:\n第 1 行,第 1 列: "},
        {R"({"path": "C:\reports\a.fr3"})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        Find<QPlainTextEdit>("mmo_data_vizadivive")->setPlainText(QString::fromUtf8(c.text));
        QTest::mouseClick(Find<QPushButton>("btn_data_vizadivive"), Qt::LeftButton);
        // The text is stored in each case, whether or not tables can be built from it. The warning
        // comes on top of the save and does not prevent it.
        EXPECT_EQ(StoredText(path), QString::fromUtf8(c.text));
        if (*c.warning == 0) {
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("message ") + QString::fromUtf8(c.warning)))
            << log[0].toStdString();
    }
}

TEST_F(MainWindowTest, ZivuroZuzidevBindsOnlyLettersWithRows)
{
    PutTemplate("zivurozuzidev", "z.rls", kSample);
    Make();
    auto* list = Find<QListWidget>("lb_zivurozuzidev");
    list->setCurrentRow(0);
    // Calls the handler directly, since the point here is the bindings and not the mouse.
    window->ListDblClick(TemplateKind::ZivuroZuzidev);
    // All ten letters are bound at first. Opening then unbinds each of them, giving ten dashes,
    // and binds A alone because it has rows. C has a field but no rows and stays null, where the
    // other engine would get a fault dataset.
    EXPECT_EQ(log.filter(QStringLiteral("binds")), QStringList{QStringLiteral("binds ABCDEFGHIJ----------A")});
    EXPECT_EQ(log.last(), QStringLiteral("design A=2"));
    EXPECT_EQ(rmReport->bound[2], nullptr);
}

// Enter on a list opens its current template as a double-click does; the
// program's own ZivuroZuzidev report says, from its tab and its command
// line, that a file too short to be a report cannot be read.
TEST_F(MainWindowTest, EnterOpensTheTemplateAndAnUnreadableOneIsSaid)
{
    PutTemplate("vizadivive", "t.fr3");
    const QString zivuro = PutTemplate("zivurozuzidev", "z.rls");
    const QString missing = QStringLiteral("message 无法读取报表模板“%1”：报表文件太短").arg(zivuro);
    // Without the fake second engine the window uses the program's own report. The template file
    // holds just the word "template", which is too short to be a report.
    Make({}, false);
    for (const auto& [tab, name, key, expected] :
         {std::tuple{1, "lb_vizadivive", Qt::Key_Return, QStringLiteral("design ")},
          std::tuple{2, "lb_zivurozuzidev", Qt::Key_Enter, missing}}) {
        SCOPED_TRACE(name);
        QListWidget* list = ShowTab(tab, name);
        ClickRow(list, 0);
        log.clear();
        QTest::keyClick(list, key);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), expected);
        EXPECT_TRUE(list->isEnabled());
    }
    log.clear();
    TfrmMain& w = Make({QStringLiteral("zivurozuzidev"), zivuro}, false);
    w.show();
    // Calls the timer's handler directly instead of waiting a second for it.
    w.Timer_showreportTimer();
    EXPECT_EQ(log.filter(QStringLiteral("message")), QStringList{missing});
    // The message alone would not tell a calling program that the opening failed; exit code 1
    // does.
    EXPECT_EQ(exitCodes, QList<int>{1});
}

// Storing many sample rows shows a wait cursor and the rows done in the
// status line and its bar, and all go when the designer opens.
TEST_F(MainWindowTest, ManySampleRowsShowTheWaitCursorAndTheirProgress)
{
    // Builds a valid text with 10000 equal rows, with a comma before each row except the first.
    QByteArray sample = R"({"AField":[{"type":"ftString","name":"n"}],"AData":[)";
    for (int r = 0; r < 10000; ++r)
        sample += (r > 0 ? "," : "") + QByteArray(R"({"n":"row"})");
    sample += "]}";
    PutTemplate("vizadivive", "t.fr3", sample);
    Make();
    QListWidget* list = ShowTab(1, "lb_vizadivive");
    ClickRow(list, 0);
    bool waiting = false;
    QStringList status;
    QStringList bars;
    QTimer probe;
    // A timer with interval 0 fires whenever events are processed. The key press below returns
    // only after the designer has been opened, so the probe sees something only if the window
    // processes events while it stores the rows.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Once seen, the wait cursor stays noted, because it is already gone again when the
        // results are checked.
        waiting = waiting || (QApplication::overrideCursor() != nullptr
                              && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        status << window->statusBar()->currentMessage();
        if (auto* bar = window->findChild<QProgressBar*>(QStringLiteral("pbSampleRows")); bar && !bar->isHidden())
            bars << QStringLiteral("%1/%2").arg(bar->value()).arg(bar->maximum());
    });
    probe.start();
    log.clear();
    QTest::keyClick(list, Qt::Key_Return);
    probe.stop();
    EXPECT_TRUE(waiting);
    // The first progress text names table A with 0 of 10000 rows, so the display must appear
    // before any row is stored.
    EXPECT_TRUE(status.contains(TUserTexts().Text(QStringLiteral("ini_StoringSampleRows")).arg(QStringLiteral("A")).arg(0).arg(10000)))
        << status.join(u'|').toStdString();
    EXPECT_TRUE(bars.contains(QStringLiteral("0/10000"))) << bars.join(u'|').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("design A=10000"));
    // No cursor may remain on the override stack. One left behind would cover the whole
    // application, not just this window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("pbSampleRows"))->isHidden());
}

// The export filters the window owns start in the export folder.
TEST_F(MainWindowTest, ExportsStartInTheExportFolder)
{
    WriteConfig("[config]\r\nexport_path=" + dir.filePath(QStringLiteral("out")).toUtf8() + "\r\n");
    Make();
    EXPECT_EQ(window->ExportPath(), dir.filePath(QStringLiteral("out")));
    // The filters are of different classes, so the list type is written out to bring them to a
    // common base pointer.
    for (const vizadivive::TfrxCustomExportFilter* filter :
         std::initializer_list<const vizadivive::TfrxCustomExportFilter*>{
             window->frxPDFExport1.get(), window->frxXLSExport1.get(), window->frxCSVExport1.get(),
             window->frxSimpleTextExport1.get()})
        EXPECT_EQ(filter->DefaultPath, window->ExportPath()) << filter->Name().toStdString();
}

TEST_F(MainWindowTest, SampleTextThatIsNotJsonIsReportedAndTheDesignerOpensWithoutData)
{
    // On the second line a space and "name" fill columns 1 to 7, and "n" stands in columns 9 to 11
    // where a colon is due. The message gives column 11, the end of the unexpected token.
    const QString path = PutTemplate("vizadivive", "t.fr3", "{\"AField\":[{\"type\":\"ftString\",\n \"name\" \"n\"}]}");
    Make();
    Find<QListWidget>("lb_vizadivive")->setCurrentRow(0);
    window->ListDblClick(TemplateKind::VizaDivive);
    // The first two entries, the load and the file name, are skipped. The JSON error is shown
    // once; then all ten letters are bound to their fault datasets, and the designer opens with
    // nothing to list.
    EXPECT_EQ(log.mid(2),
              (QStringList{QStringLiteral("clear"),
                           QStringLiteral("message \"%1\" 的表结构不是有效的 JSON (第 2 行,第 11 列): "
                                          "此处不应有 \"\"n\"\",此处应为\":\"")
                               .arg(path),
                           QStringLiteral("binds ABCDEFGHIJabcdefghij"), QStringLiteral("design ")}));
}

TEST_F(MainWindowTest, SequencesThatStopShowWhyAndReenableTheList)
{
    // The JSON is valid but the field type is unknown. Unlike a syntax error this stops the
    // opening: the message is the last entry and no "design" follows it.
    const QString path = PutTemplate("vizadivive", "t.fr3", R"({"AField":[{"type":"ftNope","name":"n"}]})");
    Make();
    auto* list = Find<QListWidget>("lb_vizadivive");
    list->setCurrentRow(0);

    window->ListDblClick(TemplateKind::VizaDivive);
    EXPECT_EQ(log.last(),
              QStringLiteral("message A Field_type=ftNope不存在\n表结构 %1.sdb,表 A,字段 \"n\"").arg(path));

    log.clear();
    // A load that reports errors ends the sequence right there, so the log shows neither a file
    // name nor a clearing of datasets.
    frxReport->loadOk = false;
    window->ListDblClick(TemplateKind::VizaDivive);
    EXPECT_EQ(log, (QStringList{QStringLiteral("load t.fr3"), QStringLiteral("message bad line 1\nbad line 2")}));

    log.clear();
    // The fake checks this flag before loadOk, so the exception wins although both are set. The
    // handler must catch it and turn its text into a message.
    frxReport->throwOnLoad = true;
    window->ListDblClick(TemplateKind::VizaDivive);
    EXPECT_EQ(log, (QStringList{QStringLiteral("load t.fr3"), QStringLiteral("message cannot read")}));
    EXPECT_TRUE(list->isEnabled());

    log.clear();
    // The file vanishes while the list still shows it. The check comes before the engine is asked,
    // so there is no "load" entry.
    QFile::remove(path);
    window->ListDblClick(TemplateKind::VizaDivive);
    EXPECT_EQ(log, QStringList{QStringLiteral("message 报表不存在")});
    EXPECT_TRUE(list->isEnabled());
}

// The tab a user picks is the one the next start opens on.
TEST_F(MainWindowTest, ReopensOnTheTabLastUsed)
{
    Make().show();
    auto* pages = Find<QTabWidget>("Pg1");
    ASSERT_NE(pages, nullptr);
    // Clicks the tab itself, as a user would, instead of setting the index in code.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    ASSERT_EQ(pages->currentIndex(), 2);
    // The first window has to be gone before the second starts, so the tab can only come from what
    // was saved.
    window.reset();
    Make().show();
    EXPECT_EQ(Find<QTabWidget>("Pg1")->currentIndex(), 2);
}

TEST_F(MainWindowTest, GridTemplatesGoToTheExternalDesigner)
{
    const QString path = PutTemplate("gridreport", "g.grf");
    Make();
    // With no template selected the handler does nothing at all, not even show a message.
    window->ListDblClick(TemplateKind::GridReport); // nothing selected
    EXPECT_TRUE(log.isEmpty());
    Find<QListWidget>("lb_gridreport")->setCurrentRow(0);
    window->ListDblClick(TemplateKind::GridReport);
    // The launcher receives the full path, and neither report engine is asked to load anything.
    EXPECT_EQ(log, QStringList{QStringLiteral("external ") + path});
}

TEST_F(MainWindowTest, CommandLineKeywordsAndExitCodes)
{
    const QString grid = PutTemplate("gridreport", "g.grf");
    const QString viza = PutTemplate("vizadivive", "t.fr3", kSample);
    const QString zivuro = PutTemplate("zivurozuzidev", "z.rls", kSample);
    // A file of the listed name in a folder outside the library.
    const QString elsewhere = dir.filePath(QStringLiteral("other place/T.FR3"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    WriteFileBytes(elsewhere, "x");
    // Each case gives the arguments, whether they count as a command line, the complete log and
    // the exit codes: 0 after a designer was opened, 1 after a message. File names match without
    // regard to case, so "T.FR3" opens t.fr3. The keyword does not: "VizaDivive" starts the normal
    // window, as does an empty file name, and then nothing is logged and no exit is asked for.
    const struct {
        QStringList args;
        bool commandLine;
        QStringList expectedLog;
        QList<int> exits;
        bool loadThrows = false;
    } cases[] = {
        {{QStringLiteral("gridreport"), grid}, true, {QStringLiteral("external ") + grid}, {0}},
        {{QStringLiteral("gridreport"), exe + QStringLiteral("missing.grf")},
         true,
         {QStringLiteral("message report not exit\n") + exe + QStringLiteral("missing.grf")},
         {1}},
        {{QStringLiteral("vizadivive"), QStringLiteral("T.FR3")},
         true,
         {QStringLiteral("load t.fr3"), QStringLiteral("filename ") + viza, QStringLiteral("clear"),
          QStringLiteral("enable A"), QStringLiteral("add A"), QStringLiteral("enable C"),
          QStringLiteral("binds ABCDEFGHIJAbcdefghij"), QStringLiteral("design A=2")},
         {0}},
        // A path into another folder names that file, not the listed one of its name.
        {{QStringLiteral("vizadivive"), elsewhere},
         true,
         {QStringLiteral("message 报表不在模板库中,未打开:") + elsewhere},
         {1}},
        {{QStringLiteral("zivurozuzidev"), QStringLiteral("Z.rls")},
         true,
         {QStringLiteral("load z.rls"), QStringLiteral("filename ") + zivuro,
          QStringLiteral("binds ABCDEFGHIJ----------A"), QStringLiteral("design A=2")},
         {0}},
        {{QStringLiteral("zivurozuzidev"), viza},
         true,
         {QStringLiteral("message 报表不在模板库中,未打开:") + viza},
         {1}},
        {{QStringLiteral("zivurozuzidev"), QStringLiteral("t.fr3")},
         true,
         {QStringLiteral("message report not exit\nt.fr3")},
         {1}},
        {{QStringLiteral("vizadivive"), QStringLiteral("nope.fr3")},
         true,
         {QStringLiteral("message report not exit\nnope.fr3")},
         {1}},
        {{QStringLiteral("vizadivive"), viza},
         true,
         {QStringLiteral("load t.fr3"), QStringLiteral("message cannot read")},
         {1},
         true},
        {{QStringLiteral("VizaDivive"), viza}, false, {}, {}},
        {{QStringLiteral("gridreport"), QString()}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        log.clear();
        exitCodes.clear();
        TfrmMain& w = Make(c.args);
        // Set after the window is built, which is early enough because the template is loaded only
        // when the timer's handler runs.
        frxReport->throwOnLoad = c.loadThrows;
        EXPECT_EQ(w.CommandLineMode(), c.commandLine);
        // In command-line mode the window has no size, so it does not flash up before the
        // designer.
        EXPECT_EQ(w.size() == QSize(0, 0), c.commandLine);
        w.show();
        w.Timer_showreportTimer();
        EXPECT_EQ(log, c.expectedLog);
        EXPECT_EQ(exitCodes, c.exits);
        if (c.commandLine) {
            // The window was shown just above, so the handler has to hide it again.
            EXPECT_FALSE(w.isVisible());
        }
        // The handler stops the timer in both modes. If it kept running, the template would be
        // opened again every second.
        EXPECT_FALSE(w.Timer_showreport->isActive());
    }
}

TEST_F(MainWindowTest, ButtonsAddAndDeleteTemplates)
{
    WriteFileBytes(exe + QStringLiteral("test.fr3"), "seed");
    Make();
    auto* list = Find<QListWidget>("lb_vizadivive");

    // Nothing is selected yet, so the button must answer with a message and open no dialog.
    Find<QPushButton>("btn_edit_vizadivive")->click();
    EXPECT_EQ(log, QStringList{QStringLiteral("message 请在下方列表中,选择要修改的报表文件")});

    log.clear();
    // The checks run inside the dialog call, while the dialog still exists. Mode 21 is adding,
    // with the seed's name and a title already filled in; mode 22 further down is editing.
    prompts->onDialog = [](Tfrm_reportinfo& d) {
        EXPECT_EQ(d.Mode(), 21);
        EXPECT_EQ(d.edt_EnName->text(), QStringLiteral("test.fr3"));
        EXPECT_EQ(d.edt_CnName->text(), QStringLiteral("测试报表"));
        EXPECT_EQ(d.btn_ok->text(), QStringLiteral("新增 VizaDivive"));
        d.edt_EnName->setText(QStringLiteral("new.fr3"));
        d.btn_ok->click();
    };
    Find<QPushButton>("btn_add_vizadivive")->click();
    ASSERT_EQ(list->count(), 1);
    // The list shows the title from the dialog and not the file name, which was changed to
    // new.fr3.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("测试报表"));

    list->setCurrentRow(0);
    // This hook only looks and does not click OK, so the template keeps its name for the delete
    // below.
    prompts->onDialog = [](Tfrm_reportinfo& d) {
        EXPECT_EQ(d.Mode(), 22);
        EXPECT_EQ(d.old_reportEnName, QStringLiteral("new.fr3"));
        EXPECT_EQ(d.btn_ok->text(), QStringLiteral("修改 vizadivive"));
    };
    Find<QPushButton>("btn_edit_vizadivive")->click();

    log.clear();
    prompts->confirm = false;
    Find<QPushButton>("btn_del_vizadivive")->click();
    // A refusal is answered with a message of its own, and the template stays for the second
    // attempt.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("confirm 是否确认删除吗 / 删除确认"),
                           QStringLiteral("message 您选择了不删除")}));
    prompts->confirm = true;
    Find<QPushButton>("btn_del_vizadivive")->click();
    EXPECT_EQ(list->count(), 0);
    // Both the template and its store have to go. A store left behind would hand its old text to a
    // new template of the same name.
    EXPECT_FALSE(QFile::exists(exe + QStringLiteral("report/vizadivive/new.fr3")));
    EXPECT_FALSE(QFile::exists(exe + QStringLiteral("report/vizadivive/new.fr3.sdb")));
}

} // namespace

namespace {

TEST(ProgramFolder, HoldsTheSeedTemplatesAndTheDefaultLanguage)
{
    // Looks at the built program's folder instead of a temporary one. Without the variable there
    // is no folder to check, so the case is skipped and does not fail.
    const QString bin = qEnvironmentVariable("KELVORA_BIN_DIR");
    if (bin.isEmpty())
        GTEST_SKIP() << "KELVORA_BIN_DIR is set by ctest";
    for (const char* name : {"test.grf", "test.fr3", "test.rls", "language/ChineseSimplified.ini"})
        EXPECT_TRUE(QFileInfo(bin + QLatin1Char('/') + QLatin1String(name)).isFile()) << name;
    // The shipped language file carries every text under its key.
    TUserTexts texts;
    ASSERT_TRUE(texts.LoadFromFile(bin + QStringLiteral("/language/ChineseSimplified.ini")));
    const TUnicodeIniFile ini(bin + QStringLiteral("/language/ChineseSimplified.ini"));
    for (int i = 0; i < UserTextCount(); ++i) {
        const QString key = QLatin1String(UserTextTable()[i].key);
        // The fallback is a marker text, so a missing key fails the comparison instead of passing
        // with the built-in wording.
        EXPECT_EQ(ini.ReadString(QStringLiteral("LanguageString"), key, QStringLiteral("<missing>")),
                  QString::fromUtf8(UserTextTable()[i].defaultText))
            << key.toStdString();
    }
    // The added texts are there too, as the built-in table words them.
    for (int i = 0; i < AddedUserTextCount(); ++i) {
        const QString key = QLatin1String(AddedUserTextTable()[i].key);
        // The fallback is empty here, which lets the next line report a missing key by itself
        // before the wording is compared.
        const QString text = ini.ReadString(QStringLiteral("LanguageString"), key, QString());
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(AddedUserTextTable()[i].defaultText)) << key.toStdString();
        // The lookup through the loaded texts must agree with the raw entry of the file.
        EXPECT_EQ(texts.Text(key), text) << key.toStdString();
    }
}

} // namespace
