#pragma once

#include "child_peak.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/script/script_languages.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Pages of views built in code and the walk an export goes through: the
// filter's operations in the order the prepared-pages driver calls them
// (dialog, Start, per page StartPage, every band and its objects, FinishPage,
// then Finish), so the filters are tested before the driver exists; and an
// answer to the save dialog the export dialogs open.
namespace vizadivive::testing {

// A report whose pages are the "prepared" pages of the tests: each page
// holds one band at the top, and the objects sit on that band.
class TestPages {
public:
    TestPages() : report(std::make_unique<TfrxReport>(nullptr)) { frxExportsStartup(); }

    // A page of widthPx × heightPx pixels, no margins.
    TfrxReportPage* AddPage(double widthPx = 794, double heightPx = 1123)
    {
        auto* page = new TfrxReportPage(report.get());
        page->SetLeftMargin(0);
        page->SetTopMargin(0);
        page->SetRightMargin(0);
        page->SetBottomMargin(0);
        page->SetWidth(widthPx);
        page->SetHeight(heightPx);
        auto* band = new TfrxDataBand(page);
        band->SetBounds(0, 0, widthPx, heightPx);
        pages.push_back(page);
        return page;
    }

    static TfrxComponent* Band(TfrxReportPage* page) { return page->Objects().front(); }

    static TfrxMemoView* Memo(TfrxReportPage* page, double l, double t, double w, double h, const QString& text = {},
                              quint8 frameTyp = 0)
    {
        auto* memo = new TfrxMemoView(Band(page));
        memo->SetBounds(l, t, w, h);
        memo->SetText(text);
        memo->Frame()->SetTyp(frameTyp);
        return memo;
    }

    std::unique_ptr<TfrxReport> report;
    std::vector<TfrxReportPage*> pages;
};

// Answers the save dialog: records what it was asked and picks a file, or
// cancels when no file is given.
class SavePrompt : public platform::TPromptService {
public:
    explicit SavePrompt(QString answer) : answer_(std::move(answer)) {}
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        ++asked;
        filter = dialog.Filter();
        proposed = dialog.FileName();
        initialDir = dialog.InitialDir();
        overwritePrompt = dialog.HasOption(platform::ofOverwritePrompt);
        if (answer_.isEmpty())
            return false;
        dialog.Accept({answer_}, 1);
        return true;
    }
    int asked = 0;
    QString filter;
    QString proposed;
    QString initialDir;
    bool overwritePrompt = false;

private:
    QString answer_;
};

// A suite of tests over prepared reports: the script languages, the model,
// the engine and the export texts start before its first test and stop
// after its last.
template <class Base = ::testing::Test>
class EngineSuite : public Base {
public:
    static void SetUpTestSuite()
    {
        fsInitializeScriptLanguages();
        frxModelStartup();
        frxEngineStartup();
        frxExportsStartup();
    }
    static void TearDownTestSuite()
    {
        frxEngineShutdown();
        frxModelShutdown();
    }
};

// The driver's walk over pages; false when the dialog was cancelled or an
// error was reported (its message joins the report's errors).
inline bool RunExport(TfrxCustomExportFilter& filter, TestPages& pages, int currentPage = 1)
{
    auto& report = *pages.report;
    filter.Report = &report;
    if (filter.ShowDialog && filter.ShowModal() != 1)
        return false;
    if (filter.CurPage)
        filter.PageNumbers = QString::number(currentPage);
    report.SetTerminated(false);
    try {
        QStringList selected;
        frxParsePageNumbers(filter.PageNumbers, selected, int(pages.pages.size()));
        if (!filter.Start())
            return true;
        struct FinishStep {
            TfrxCustomExportFilter& filter;
            ~FinishStep() noexcept(false) { filter.Finish(); }
        } finish{filter};
        for (int i = 0; i < int(pages.pages.size()); ++i) {
            if (!selected.isEmpty() && !selected.contains(QString::number(i + 1)))
                continue;
            TfrxReportPage* page = pages.pages[std::size_t(i)];
            filter.StartPage(page, i);
            struct FinishPageStep {
                TfrxCustomExportFilter& filter;
                TfrxReportPage* page;
                int index;
                ~FinishPageStep() noexcept(false) { filter.FinishPage(page, index); }
            } finishPage{filter, page, i};
            for (TfrxComponent* band : page->Objects()) {
                filter.ExportObject(band);
                for (TfrxComponent* obj : band->Objects())
                    filter.ExportObject(obj);
            }
        }
    } catch (const platform::Exception& e) {
        report.Errors().append(e.Message());
        return false;
    }
    return true;
}

// A command-line tool run to its end (a minute at most): its exit code, -1
// when it crashed or did not start, and what it printed.
struct Tool {
    int exitCode = -1;
    QString out;
    QString err;
};

inline Tool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    testsupport::WaitForExit(p, 60);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A PDF file uncompressed, as qpdf rewrites it (content lines end in LF).
inline QByteArray Uncompressed(const QString& file)
{
    QTemporaryDir dir;
    const QString qdf = dir.filePath(QStringLiteral("qdf.pdf"));
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), file, qdf});
    QFile f(qdf);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace vizadivive::testing
