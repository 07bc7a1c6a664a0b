#pragma once

#include "shell/program_startup.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"

#include <QPoint>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

// A suite in the running program around a report of one page whose master
// data band starts 100 pt down; Open() shows the designer on it.
class BandDesigner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        report = std::make_unique<vizadivive::TfrxReport>(nullptr);
        auto* page = new vizadivive::TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        band = new vizadivive::TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 100, 700, 200);
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
    }
    void Open()
    {
        form = std::make_unique<vizadivive::TfrxDesignerForm>(report.get(), false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // A point of the page, in the workspace's pixels.
    QPoint At(double x, double y) const
    {
        const double s = form->Workspace()->Scale();
        return QPoint(qRound(x * s), qRound(y * s));
    }

    std::unique_ptr<vizadivive::TfrxReport> report;
    vizadivive::TfrxBand* band = nullptr;
    std::unique_ptr<vizadivive::TfrxDesignerForm> form;
};

} // namespace shelltest
