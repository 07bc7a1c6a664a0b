/*
 * Opens a real preview window over a small report and drives it with simulated clicks, keys and
 * modal dialogs, checking captions, menus, pages and messages. ShowBuilt prepares the fixture's
 * report, shows it and hands back the window a test works on. Designers, prompts, file questions
 * and printers are replaced through global hooks, so a test that installs one puts the hook back
 * before it ends. Code that answers a modal dialog is queued on a timer first, because the click
 * or key that opens the dialog returns only once it has closed.
 */
#include "null_designer.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/scope_guards.h"
#include "print_prompts_fake.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/print_dialog.h"
#include "vizadivive/engine/search_dialog.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace vizadivive {
namespace {

// Stands in for the PDF export, found by its class name.
class TfrxPDFExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxPDFExport)
    TfrxPDFExport() : TfrxCustomExportFilter(nullptr) {}
    QString GetDescription() const override { return QStringLiteral("PDF file"); }
};

// The local static is built at the first call, and building it calls the base's StaticClassInfo,
// so the base's info is there whatever order other statics are initialized in.
const platform::TClassInfo& TfrxPDFExport::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxPDFExport"), TfrxCustomExportFilter::StaticClassInfo(), {});
    return info;
}

// The filter the export menu is expected to leave out. It differs from the PDF one in class name
// and description alone, so one of those has to be what the menu goes by.
class TfrxDotMatrixExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxDotMatrixExport)
    TfrxDotMatrixExport() : TfrxCustomExportFilter(nullptr) {}
    QString GetDescription() const override { return QStringLiteral("Dot-matrix printer"); }
};

const platform::TClassInfo& TfrxDotMatrixExport::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxDotMatrixExport"), TfrxCustomExportFilter::StaticClassInfo(), {});
    return info;
}

class PreviewFormTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The engine starts after the model and is shut down before it,
    // so keep the two orders mirrored when adding a step.
    static void SetUpTestSuite()
    {
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
    }
    static void TearDownTestSuite()
    {
        frxEngineShutdown();
        frxModelShutdown();
    }

    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        report->SetShowProgress(false);
        report->EngineOptions()->SetSilentMode(true);
        // ShowBuilt returns the window while it is still open, so the call that shows it must come
        // back at once; a modal preview would hold the test until the window closed.
        report->PreviewOptions()->Modal = false;
        report->PreviewOptions()->Maximized = false;
        // The page, band and memo are tied together by the parent given to each constructor;
        // TearDown releases nothing but the report.
        auto* page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        data = new TfrxMasterData(page);
        data->SetName(QStringLiteral("Data"));
        // A row 900 high leaves no room for a second one on the page, so the three rows give three
        // pages. Tests that set another row count rely on this to get that many pages.
        data->SetBounds(0, 0, 600, 900);
        auto* memo = new TfrxMemoView(data);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(20, 10, 300, 30);
        memo->SetText(QStringLiteral("apple"));
        data->SetRowCount(3);
    }
    // The window goes before the report, because Form finds it through the report. A test that
    // already deleted its window leaves nothing to delete here.
    void TearDown() override
    {
        if (TfrxPreviewForm* form = Form())
            delete form;
        report.reset();
    }
    // Null when the report has no preview window or one of another class, since a dynamic_cast of
    // null gives null.
    TfrxPreviewForm* Form() const { return dynamic_cast<TfrxPreviewForm*>(report->PreviewForm()); }
    // Builds first, then shows the finished pages.
    TfrxPreviewForm* ShowBuilt()
    {
        report->PrepareReport(true);
        report->ShowPreparedReport();
        return Form();
    }
    // Keeps the event loop turning until done holds, for 20 seconds at most. It reports nothing
    // when the time runs out, so the caller has to check the outcome itself.
    static void WaitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QTest::qWait(10);
    }

    std::unique_ptr<TfrxReport> report;
    TfrxMasterData* data = nullptr;
};

TEST_F(PreviewFormTest, ButtonsOptionDecidesWhatTheToolBarShows)
{
    // The bits of the Buttons option. The last two take something away when set, unlike the
    // others, which show a button or a group.
    enum : quint16 {
        pbPrint = 1 << 0, pbLoad = 1 << 1, pbSave = 1 << 2, pbExport = 1 << 3, pbZoom = 1 << 4, pbFind = 1 << 5,
        pbOutline = 1 << 6, pbPageSetup = 1 << 7, pbEdit = 1 << 9, pbNavigator = 1 << 10, pbNoClose = 1 << 12,
        pbNoFullScreen = 1 << 13,
    };
    // 4095 sets bits 0 to 11, so it holds the showing bits but neither pbNoClose (4096) nor
    // pbNoFullScreen (8192): the full set still has its close and full-screen buttons. PdfB stays
    // hidden there because no PDF filter exists in this test.
    const struct {
        quint16 buttons;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {4095, {"PrintB", "OpenB", "SaveB", "FindB", "ZoomPlusB", "Sep3", "ZoomMinusB", "FullScreenBtn", "OutlineB",
                "ThumbB", "PageSettingsB", "DesignerB", "FirstB", "PriorB", "Sep4", "NextB", "LastB", "CancelB"},
         {"PdfB"}},
        {quint16(4095 & ~pbZoom), {"PrintB"}, {"ZoomPlusB", "Sep3", "ZoomMinusB", "FullScreenBtn"}},
        {quint16(pbZoom | pbNoFullScreen | pbNoClose), {"ZoomPlusB"}, {"FullScreenBtn", "CancelB", "PrintB", "FirstB"}},
        {pbExport, {"SaveB"}, {"OpenB", "OutlineB", "ThumbB"}},
        {quint16(pbNavigator | pbOutline), {"FirstB", "Sep4", "OutlineB", "ThumbB"}, {"SaveB", "DesignerB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        // Set before the window is made. Each case opens a window of its own and deletes it at the
        // end of the turn, so no button state carries over from the case before.
        report->PreviewOptions()->Buttons = c.buttons;
        TfrxPreviewForm* form = ShowBuilt();
        ASSERT_NE(form, nullptr);
        for (const QString& name : c.shown)
            EXPECT_TRUE(form->ShownOnToolBar(form->findChild<QWidget*>(name))) << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(form->ShownOnToolBar(form->findChild<QWidget*>(name))) << name.toStdString();
        // The conversion to bool turns the masked value 16 into true, so it can be compared with
        // isVisible.
        const bool zoom = c.buttons & pbZoom;
        EXPECT_EQ(form->Sep1->isVisible(), zoom) << "the first separator goes with the zoom";
        EXPECT_EQ(form->Sep5->isVisible(), bool(c.buttons & pbNavigator));
        // Either of the two bits is enough to keep this separator; pbExport alone has neither, so
        // it is hidden in that case.
        EXPECT_EQ(form->Sep2->isVisible(), bool(c.buttons & (pbPageSetup | pbEdit)));
        delete form;
    }
}

TEST_F(PreviewFormTest, PageInfoZoomBoxAndPageBox)
{
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("页 1 / 3"));
    EXPECT_EQ(form->OfNL->text(), QStringLiteral("/ 3"));
    QTest::mouseClick(form->NextB, Qt::LeftButton);
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("页 2 / 3"));
    EXPECT_EQ(form->PageE->text(), QStringLiteral("2"));
    QTest::mouseClick(form->LastB, Qt::LeftButton);
    EXPECT_EQ(form->Preview()->PageNo(), 3);

    // With the old number selected, the typed text replaces it. The x is refused by the field and
    // the 1 gets in, so Return goes to page 1 and not to page 31.
    form->PageE->selectAll();
    QTest::keyClicks(form->PageE, QStringLiteral("x1"));
    EXPECT_EQ(form->PageE->text(), QStringLiteral("1")) << "digits only";
    QTest::keyClick(form->PageE, Qt::Key_Return);
    EXPECT_EQ(form->Preview()->PageNo(), 1);

    // A percent sign with a space is accepted, 10 is raised to the smallest zoom of 25 %, and a
    // comma works as the decimal separator. The last entry leaves the zoom at 0.625, from which
    // the next step starts.
    const struct {
        QString typed;
        double zoom;
    } zooms[] = {{"85 %", 0.85}, {"10", 0.25}, {"62,5", 0.625}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.typed.toStdString());
        form->ZoomCB->lineEdit()->selectAll();
        QTest::keyClicks(form->ZoomCB->lineEdit(), z.typed);
        QTest::keyClick(form->ZoomCB->lineEdit(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(form->Preview()->Zoom(), z.zoom);
    }
    // One step adds 0.25: 0.625 becomes 0.875, which the box shows as 88%, and that text applied
    // again makes the zoom 0.88.
    QTest::mouseClick(form->ZoomPlusB, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(form->Preview()->Zoom(), 0.88) << "0.875, then the zoom box's whole percent applied again";
    // The box's text is read after a short turn of the event loop, so an update queued by the
    // click has run.
    QTest::qWait(20);
    EXPECT_EQ(form->ZoomCB->currentText(), QStringLiteral("88%"));
    // Setting the index from code does not emit activated, which Qt sends for a choice by the
    // user, so the test emits it itself.
    form->ZoomCB->setCurrentIndex(6);
    emit form->ZoomCB->activated(6);
    EXPECT_EQ(form->Preview()->ZoomMode(), zmPageWidth);
}

TEST_F(PreviewFormTest, ContextMenuHoldsTheCommandsUpToTheSecondSeparator)
{
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    QStringList items;
    bool pastN1 = false;
    // Entries before N1 are skipped and N1 itself is not noted, so the dash in the expected list
    // is a later separator. Commands are noted by object name, which keeps the check free of their
    // captions.
    for (QAction* action : form->RightMenu->actions()) {
        if (action == form->N1) {
            pastN1 = true;
            continue;
        }
        if (pastN1)
            items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    EXPECT_EQ(items, QStringList({"PrintBMI", "OpenBMI", "SaveBMI", "FindBMI", "-", "ZoomPlusBMI", "ZoomMinusBMI",
                                  "FullScreenBtnMI"}));
    EXPECT_FALSE(form->ExpandMI->isVisible()) << "no drill-down group in the report";
}

TEST_F(PreviewFormTest, ExportMenuListsTheFiltersButTheDotMatrixOne)
{
    // Constructing the filters is enough to make them known; nothing here hands them to the report
    // or the window. They must exist before ShowBuilt makes the window.
    TfrxPDFExport pdf;
    TfrxDotMatrixExport dotMatrix;
    report->PreviewOptions()->Buttons = 4095;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    QStringList items;
    for (QAction* action : form->ExportPopup->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    ASSERT_GE(items.size(), 3);
    // The report's own file format comes first, set apart by a separator. The entries after it are
    // a filter's GetDescription with three dots added.
    EXPECT_EQ(items[0], QStringLiteral("报表文件..."));
    EXPECT_EQ(items[1], QStringLiteral("-"));
    EXPECT_TRUE(items.contains(QStringLiteral("PDF file...")));
    EXPECT_FALSE(items.contains(QStringLiteral("Dot-matrix printer...")));
    EXPECT_TRUE(form->ShownOnToolBar(form->PdfB)) << "quick export shows once a PDF filter is registered";
}

TEST_F(PreviewFormTest, WhileBuildingPageOneShowsAndEscapeCancels)
{
    report->PreviewOptions()->Buttons = 4095;
    // At one page a row the full report would have 400 pages, so a smaller count at the end proves
    // that the build was cut short.
    data->SetRowCount(400);
    // The three results start with values that fail the checks below, so a progress handler that
    // never gets to its probe cannot let the test pass.
    bool firstPageShown = false;
    QString closeCaption;
    bool closedDuringBuild = true;
    // Called from within the build. It acts at progress 5 alone, when the window exists and the
    // first page is finished but most of the report is still to come.
    report->OnProgress = [&](TfrxReport*, TfrxProgressType, int progress) {
        TfrxPreviewForm* form = Form();
        if (form == nullptr || progress != 5)
            return;
        firstPageShown = form->Preview()->PageNo() == 1 && form->Preview()->Workspace()->PageList().Count() > 0;
        closeCaption = form->CancelB->text();
        // close returns false when the window ignores the request. It is tried before Escape,
        // because Escape cancels the build and the refusal has to be seen while the build runs.
        closedDuringBuild = form->close();
        QTest::keyClick(form, Qt::Key_Escape);
    };
    // ShowReport builds with the window already open, unlike ShowBuilt, which shows pages that are
    // finished. The handler needs the window during the build.
    report->ShowReport();
    WaitFor([&] { return Form() != nullptr && !Form()->Preview()->Running() && Form()->Preview()->PageCount() > 0; });
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(firstPageShown);
    EXPECT_EQ(closeCaption, QStringLiteral("取消"));
    EXPECT_FALSE(closedDuringBuild) << "the window refuses to close during a build";
    EXPECT_LT(Form()->Preview()->PageCount(), 400) << "Escape cancelled the build";
    EXPECT_EQ(Form()->CancelB->text(), QStringLiteral("关闭(&X)"));
    EXPECT_TRUE(Form()->PrintB->isEnabled());
}

// A search for a text no page holds goes through every page. Esc or the
// window's close, coming while it runs, stops it where it is, without the
// not-found message, as they stop a build: Esc leaves the window open, the
// close closes it once the search has stopped.
TEST_F(PreviewFormTest, EscapeOrCloseStopsASearchThroughManyPages)
{
    // Takes the place of the global prompts for its lifetime and keeps what would be shown. The
    // destructor sets null and not an earlier handler, so two such objects must not be nested.
    class InfoPrompts : public TfrxModelPrompts {
    public:
        QStringList infos;
        InfoPrompts() { frxSetModelPrompts(this); }
        ~InfoPrompts() override { frxSetModelPrompts(nullptr); }
        void InfoMessage(const QString& text) override { infos << text; }
    };
    const struct {
        const char* name;
        bool close;
    } cases[] = {{"Esc", false}, {"close", true}};
    constexpr int kPages = 200;
    report->PreviewOptions()->Buttons = 4095;
    data->SetRowCount(kPages);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InfoPrompts prompts;
        TfrxPreviewForm* form = ShowBuilt();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->Preview()->PageCount(), kPages);
        // Closing may delete the window, so it is followed through a pointer that Qt clears when
        // the object goes.
        const QPointer<TfrxPreviewForm> shown(form);
        bool interrupted = false;
        // Answers the search dialog; the interruption comes at the first
        // turn of the event loop after the dialog's, which only a search
        // that lets the window answer runs.
        QTimer::singleShot(0, form, [&] {
            // Runs inside the dialog's own event loop, started by the Ctrl+F below. A failed
            // ASSERT leaves this lambda and not the test.
            auto* dialog = dynamic_cast<TfrxSearchDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The pages hold nothing but "apple", so this search finds no match and would go
            // through to the last page if left alone.
            dialog->TextE->setText(QStringLiteral("pear"));
            dialog->TopCB->setChecked(true);
            // Queued before OK is clicked, so it is already waiting when the search begins and
            // fires at the first turn of the event loop the search allows.
            QTimer::singleShot(0, form, [&] {
                interrupted = true;
                if (c.close)
                    shown->close();
                else
                    QTest::keyClick(shown, Qt::Key_Escape);
            });
            QTest::mouseClick(dialog->OkB, Qt::LeftButton);
        });
        // Returns after the dialog has closed and the search has ended, which is why the lambdas
        // may refer to locals and the checks can follow directly.
        QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(interrupted) << "the window answered during the search";
        EXPECT_EQ(prompts.infos, QStringList()) << "a stopped search says nothing";
        EXPECT_FALSE(form->Preview()->FindTextFound());
        // Stopping at once leaves the last page searched well below 100 of the 200; a search that
        // ran to its end would be past that.
        EXPECT_LT(form->Preview()->Workspace()->LastFoundPage(), kPages / 2) << "the search stopped where it was";
        EXPECT_FALSE(form->Preview()->Busy());
        if (c.close) {
            WaitFor([&] { return shown.isNull() || !shown->isVisible(); });
            EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << "the close came after the search";
        } else {
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->CancelB->text(), QStringLiteral("关闭(&X)"));
            EXPECT_TRUE(form->FindB->isEnabled());
        }
        // Does nothing if the close has already deleted the window, since the pointer is null
        // then.
        delete shown.data();
    }
}

// Each page holds the searched text near its top. The search scrolls only
// until the text shows at the bottom of the view, whose top then still lies
// on the page before: the page box, the status and the frame name the page
// the text was found on, after the search and after each F3.
TEST_F(PreviewFormTest, ThePageBoxFollowsTheFoundText)
{
    report->PreviewOptions()->Buttons = 4095;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    // A view this small cannot hold a whole page, so finding a text near the top of the next page
    // makes it scroll just far enough to show that text at the bottom.
    form->resize(700, 500);
    // Lets the resize reach the preview before the search works out its scrolling.
    QTest::qWait(0);
    TfrxPreview* preview = form->Preview();
    ASSERT_TRUE(preview->FindText(QStringLiteral("apple"), true, false));
    EXPECT_EQ(preview->PageNo(), 1);
    for (int page = 2; page <= 3; ++page) {
        SCOPED_TRACE(page);
        QTest::keyClick(form, Qt::Key_F3);
        ASSERT_TRUE(preview->FindTextFound());
        // LastFoundPage counts from 0 and PageNo from 1: when F3 finds the text on page 2, the
        // first gives 1 and the second 2.
        ASSERT_EQ(preview->Workspace()->LastFoundPage(), page - 1);
        EXPECT_LT(preview->Workspace()->VertPosition(), preview->Workspace()->PageBounds(page - 1).Top)
            << "the view's top lies on the page before";
        EXPECT_EQ(preview->PageNo(), page);
        EXPECT_EQ(form->PageE->text(), QString::number(page));
        EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("页 %1 / 3").arg(page));
    }
}

// The designer as the preview opens it: it shows the report it was given to
// Step, which may change the report, mark it modified or fail.
class StepDesigner : public testsupport::NullDesigner {
public:
    using NullDesigner::NullDesigner;
    // Points into the designer itself, so the list is valid no longer than the designer is.
    platform::TStrings* GetCode() override { return &code_; }
    void ShowDesigner(bool) override { Step(*this); }
    // Static because the designer is created by the preview through a factory and the test never
    // holds the object beforehand. It keeps the last function assigned, which refers to locals of
    // its test, so a test must assign its own before it opens the designer.
    inline static std::function<void(StepDesigner&)> Step;

private:
    platform::TStringList code_;
};

// Has the signature the designer registry takes; tests put its address into
// frxRegisteredDesignerClass, and the caller gets the new object.
TfrxCustomDesigner* CreateStepDesigner(platform::TComponent* owner, TfrxComponent* report, bool preview)
{
    return new StepDesigner(owner, report, preview);
}

// Keeps the error messages shown during its lifetime, so a test can tell one message from two.
// Like InfoPrompts it leaves null behind, not an earlier handler.
class ErrorPrompts : public TfrxModelPrompts {
public:
    QStringList errors;
    ErrorPrompts() { frxSetModelPrompts(this); }
    ~ErrorPrompts() override { frxSetModelPrompts(nullptr); }
    void ErrorMessage(const QString& text) override { errors << text; }
};

// The text of the first text object of a prepared page.
QString PreparedText(TfrxPreviewForm& form, int index)
{
    // The index counts from 0. The text is trimmed, so a line break stored after it does not
    // matter, and a page without a text object gives an empty string.
    for (TfrxComponent* c : form.Preview()->PreviewPages()->GetPage(index)->AllObjects())
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
            return memo->Text().trimmed();
    return QString();
}

TEST_F(PreviewFormTest, DesignerButtonEditsTheCurrentPageFlattenedOntoItsOwnPage)
{
    report->PreviewOptions()->AllowEdit = true;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    frxRegisteredDesignerClass() = &CreateStepDesigner;
    // Runs on every way out of the test, also when a failed ASSERT returns early, so no later test
    // finds this designer registered.
    const platform::TScopeExit unregister([] { frxRegisteredDesignerClass() = nullptr; });
    // The memo is changed in each case, but the change is to be stored only if the designer ends
    // normally and is marked modified. The third case can use page 2 again because the first left
    // it as it was; its exception comes before SetModified.
    const struct {
        const char* name;
        bool modify;
        bool fail;
        int pageNo;
        const char* text;
        const char* error;
    } cases[] = {
        {"left as it was", false, false, 2, "apple", nullptr},
        {"changed", true, false, 3, "edited", nullptr},
        {"failing designer", true, true, 2, "apple", "designer broke"},
    };
    for (const auto& c : cases) {
        form->Preview()->SetPageNo(c.pageNo);
        TfrxComponent* prepared = form->Preview()->PreviewPages()->GetPage(c.pageNo - 1);
        // Read before the designer opens, because a stored edit changes the page.
        const double bandTop = prepared->Objects().front()->Top();
        QString seen;
        StepDesigner::Step = [&](StepDesigner& designer) {
            EXPECT_TRUE(designer.IsPreviewDesigner());
            TfrxComponent* page = designer.Report()->Objects().front();
            // Goes over the direct children of the page, so a band still there would show up in
            // seen next to the memo.
            for (TfrxComponent* object : page->Objects()) {
                seen += QStringLiteral("%1@%2 ").arg(object->Name()).arg(object->Top());
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(object))
                    memo->SetText(QStringLiteral("edited"));
            }
            if (c.fail)
                throw platform::EInvalidOperation(QStringLiteral("designer broke"));
            designer.SetModified(c.modify);
        };
        ErrorPrompts prompts;
        QTest::mouseClick(form->DesignerB, Qt::LeftButton);
        // The memo lies 10 below its band's top, so lifted out of the band it has to stand at
        // bandTop + 10 on the page to stay in the same place.
        EXPECT_EQ(seen, QStringLiteral("Memo1@%1 ").arg(bandTop + 10)) << c.name << ": the band is gone";
        EXPECT_EQ(PreparedText(*form, c.pageNo - 1), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(PreparedText(*form, 0), QStringLiteral("apple")) << c.name;
        EXPECT_EQ(prompts.errors, c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList()) << c.name;
    }
}

// The rows of a page share their objects' names: the edited copy keeps
// every one of them, and the edit stores them all.
TEST_F(PreviewFormTest, EditingAPageKeepsEveryRowOfIt)
{
    report->PreviewOptions()->AllowEdit = true;
    // Rows 40 high instead of 900 let all eleven fit on one page, which the page count below
    // confirms.
    data->SetBounds(0, 0, 600, 40);
    data->SetRowCount(11);
    // The band's single object is Memo1. The expression in brackets is replaced by the row's
    // number, which gives the rows texts that can be told apart while their names are the same.
    static_cast<TfrxMemoView*>(data->Objects().front())->SetText(QStringLiteral("row [Line]"));
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Preview()->PreviewPages()->Count(), 1);
    frxRegisteredDesignerClass() = &CreateStepDesigner;
    const platform::TScopeExit unregister([] { frxRegisteredDesignerClass() = nullptr; });
    // Gives text and left edge of each memo in page order, for example "row 5@20", so a lost,
    // doubled or reordered row shows in the comparison.
    const auto rows = [](TfrxComponent* page) {
        QStringList texts;
        for (TfrxComponent* c : page->AllObjects()) {
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                texts << QStringLiteral("%1@%2").arg(memo->Text().trimmed()).arg(memo->Left());
        }
        return texts;
    };
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("row %1@20").arg(i);
    QStringList seen;
    StepDesigner::Step = [&](StepDesigner& designer) {
        TfrxComponent* page = designer.Report()->Objects().front();
        seen = rows(page);
        // Index 4 is the fifth row because the copy has the memos directly on the page. Moving one
        // of several objects with the same name shows whether the edit lands on the right one.
        page->Objects().at(4)->SetLeft(100);
        designer.SetModified(true);
    };
    ErrorPrompts prompts;
    QTest::mouseClick(form->DesignerB, Qt::LeftButton);
    EXPECT_EQ(seen, expected);
    expected[4] = QStringLiteral("row 5@100");
    EXPECT_EQ(rows(form->Preview()->PreviewPages()->GetPage(0)), expected);
    EXPECT_EQ(prompts.errors, QStringList());
}

// Runs step on the next modal window of the given kind once it is shown and
// is the active window: until the window system activates it, focus given to
// one of its controls is only recorded, and the control never sees FocusIn.
// One that never gets there within the deadline fails the test.
template <class Window>
void WhenModal(std::function<void(Window*)> step, QDeadlineTimer deadline = QDeadlineTimer(20000))
{
    // The lambda is mutable because it moves step on to the next try. The deadline is handed along
    // as it is, so the 20 seconds cover the tries together and do not start anew with each.
    QTimer::singleShot(10, [step = std::move(step), deadline]() mutable {
        // Null when no modal window is open or when it is of another kind; both count as not yet
        // there.
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible() && window->isActiveWindow()) {
            step(window);
            return;
        }
        if (!deadline.hasExpired())
            WhenModal<Window>(std::move(step), deadline);
        else
            ADD_FAILURE() << "the dialog was never shown and made active";
    });
}

// Opening a damaged prepared report and saving into a folder that is a
// plain file, from the buttons and the keys: each says what failed once and
// the window stays with its pages.
TEST_F(PreviewFormTest, FileCommandsThatFailLeaveTheWindowWithItsPages)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.fp3"));
    // The text breaks off in the middle of a tag, so reading it must fail after the file itself
    // was opened without trouble.
    testsupport::WriteFileBytes(damaged, "<?xml version=\"1.0\"?><preparedreport><previewpages><page0><TfrxMemo");
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    testsupport::WriteFileBytes(notAFolder, "a file");
    auto owned = std::make_unique<FileAnswer>();
    // The service takes over the object below, and this pointer is used to change its answer
    // between cases. It is valid until restore puts the previous service back.
    FileAnswer* files = owned.get();
    auto previous = platform::SetPromptService(std::move(owned));
    // Declared after previous, so it runs while previous still exists.
    const platform::TScopeExit restore([&previous] { platform::SetPromptService(std::move(previous)); });
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    const int pages = form->Preview()->PreviewPages()->Count();
    const struct {
        const char* command;
        QString answer;
    } cases[] = {
        {"OpenB", damaged},
        {"Ctrl+O", damaged},
        {"Ctrl+S", notAFolder + QStringLiteral("/report.fp3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ErrorPrompts prompts;
        files->fileName = c.answer;
        files->asked = 0;
        // The names of the keys have their letter at index 5: in "Ctrl+O" that is the O, and any
        // other letter means saving.
        if (QLatin1String(c.command) == QLatin1String("OpenB"))
            QTest::mouseClick(form->OpenB, Qt::LeftButton);
        else
            QTest::keyClick(form->Preview(), c.command[5] == 'O' ? Qt::Key_O : Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(files->asked, 1);
        EXPECT_EQ(prompts.errors.size(), 1) << prompts.errors.join(u'\n').toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Preview()->PreviewPages()->Count(), pages);
    }
}

// A page range that cannot be read, typed into the print dialog: OK says so
// once and the dialog stays open; nothing is printed and the window stays.
TEST_F(PreviewFormTest, ThePrintDialogRefusesAPageRangeItCannotRead)
{
    // Declared before scoped, so the fake printers outlive the time they are installed.
    testsupport::FakePrinterSystem printers;
    printers.destinations = {QStringLiteral("Office")};
    printers.defaultDestination = QStringLiteral("Office");
    platform::PrinterCapabilities office;
    office.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)}};
    office.dpiX = office.dpiY = 300;
    office.defaultPaper = QPageSize(QPageSize::A4);
    printers.capabilities[QStringLiteral("Office")] = office;
    const ScopedPrinterSystem scoped(printers);
    report->PrintOptions()->ShowDialog = true;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    ErrorPrompts prompts;
    QStringList stayedOpen;
    // Armed before the click on the print button, which does not return while the dialog is open.
    WhenModal<TfrxPrintDialog>([&](TfrxPrintDialog* dialog) {
        // An empty entry between commas, a dash with no number on either side and a lone comma.
        for (const char* range : {"1,,3", "-", ","}) {
            QTest::mouseClick(dialog->PageNumbersE, Qt::LeftButton, {}, QPoint(4, 4));
            dialog->PageNumbersE->selectAll();
            QTest::keyClicks(dialog->PageNumbersE, QString::fromLatin1(range));
            QTest::mouseClick(dialog->OkB, Qt::LeftButton);
            // A range that is accepted closes the dialog and is then missing from stayedOpen.
            if (dialog->isVisible())
                stayedOpen << QString::fromLatin1(range);
        }
        // Ends the dialog, without which the click on the print button would never return.
        QTest::mouseClick(dialog->CancelB, Qt::LeftButton);
    });
    QTest::mouseClick(form->PrintB, Qt::LeftButton);
    EXPECT_EQ(stayedOpen, (QStringList{QStringLiteral("1,,3"), QStringLiteral("-"), QStringLiteral(",")}));
    EXPECT_EQ(prompts.errors.size(), 3) << prompts.errors.join(u'\n').toStdString();
    EXPECT_TRUE(printers.jobs.isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Preview()->PreviewPages()->Count(), 3);
}

TEST_F(PreviewFormTest, ShowTemplateLendsTheSourcePagesToTheDesigner)
{
    report->PreviewOptions()->AllowEdit = true;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    frxRegisteredDesignerClass() = &CreateStepDesigner;
    const platform::TScopeExit unregister([] { frxRegisteredDesignerClass() = nullptr; });
    auto* store = dynamic_cast<TfrxPreviewPages*>(form->Preview()->PreviewPages());
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->SourcePageCount(), 1);
    // The failing turn comes second, so it also needs the pages the first turn lent out to be back
    // in the store.
    for (const bool fail : {false, true}) {
        QStringList seen;
        StepDesigner::Step = [&](StepDesigner& designer) {
            EXPECT_FALSE(designer.IsPreviewDesigner());
            for (TfrxComponent* page : designer.Report()->Objects())
                seen << page->Name() + u'/' + page->Objects().front()->Name();
            if (fail)
                throw platform::EInvalidOperation(QStringLiteral("designer broke"));
        };
        ErrorPrompts prompts;
        // The hidden menu opens when the right button is released, so no press is sent.
        QTest::mouseRelease(form->DesignerB, Qt::RightButton);
        ASSERT_TRUE(form->HiddenMenu->isVisible()) << fail;
        form->Showtemplate1->trigger();
        // Triggering the action from code does not close the menu as a user's click would.
        form->HiddenMenu->hide();
        EXPECT_EQ(seen, QStringList{QStringLiteral("Page1/Data")}) << fail;
        ASSERT_EQ(store->SourcePageCount(), 1) << fail;
        // Lending gives the page to the designer's report; afterwards it must have no parent again
        // and still hold its band, whether the designer failed or not.
        EXPECT_EQ(store->SourcePage(0)->Parent(), nullptr) << fail;
        EXPECT_EQ(store->SourcePage(0)->Objects().size(), 1u) << fail;
        EXPECT_EQ(prompts.errors.size(), fail ? 1 : 0) << fail;
    }
}

TEST_F(PreviewFormTest, PagesRebuiltAfterTheTemplateIsEditedFromThePreviewShowTheEdit)
{
    // Rebuilt pages take their settings from the source page: an edit made
    // to it in the designer counts for every page rebuilt after it, also
    // when pages were rebuilt before.
    report->PreviewOptions()->AllowEdit = true;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    frxRegisteredDesignerClass() = &CreateStepDesigner;
    const platform::TScopeExit unregister([] { frxRegisteredDesignerClass() = nullptr; });
    auto* store = dynamic_cast<TfrxPreviewPages*>(form->Preview()->PreviewPages());
    ASSERT_NE(store, nullptr);
    // Emptying the cache makes GetPage build the page anew from the store. The result -1 stands
    // for a page of the wrong class, which no margin used here equals.
    const auto rebuiltMargin = [&] {
        store->ClearPageCache();
        auto* page = dynamic_cast<TfrxReportPage*>(store->GetPage(0));
        return page != nullptr ? page->LeftMargin() : -1;
    };
    const double before = rebuiltMargin();
    // The second rebuild makes sure pages were already built from the source page before the edit,
    // so settings remembered from then would show up as a stale margin.
    ASSERT_EQ(rebuiltMargin(), before);
    StepDesigner::Step = [&](StepDesigner& designer) {
        auto* page = dynamic_cast<TfrxReportPage*>(designer.Report()->Objects().front());
        ASSERT_NE(page, nullptr);
        page->SetLeftMargin(before + 7);
    };
    QTest::mouseRelease(form->DesignerB, Qt::RightButton);
    ASSERT_TRUE(form->HiddenMenu->isVisible());
    form->Showtemplate1->trigger();
    form->HiddenMenu->hide();
    EXPECT_EQ(rebuiltMargin(), before + 7);
}

TEST_F(PreviewFormTest, ToolBarButtonsAndOutlineItemsShowTheirPictures)
{
    report->PreviewOptions()->Buttons = 4095;
    TfrxPreviewForm* form = ShowBuilt();
    ASSERT_NE(form, nullptr);
    for (const char* name : {"PrintB", "OpenB", "SaveB", "FindB", "ZoomPlusB", "ZoomMinusB", "FullScreenBtn",
                             "OutlineB", "ThumbB", "PageSettingsB", "DesignerB", "FirstB", "PriorB", "NextB", "LastB"}) {
        // Null both when no child has this name and when it is not a tool button.
        auto* button = form->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
    EXPECT_FALSE(form->CollapseMI->icon().isNull());
    EXPECT_FALSE(form->ExpandMI->icon().isNull());
    // Pictures that look alike would tell the user nothing.
    const QImage next = form->NextB->icon().pixmap(16, 16).toImage();
    EXPECT_NE(next, form->PriorB->icon().pixmap(16, 16).toImage());
    EXPECT_NE(next, form->LastB->icon().pixmap(16, 16).toImage());
}

} // namespace
} // namespace vizadivive
