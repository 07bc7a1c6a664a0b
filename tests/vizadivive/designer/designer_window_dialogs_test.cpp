/*
 * Drives two editor dialogs through a shown designer window on the sample page. The fixture builds
 * the report first and the window on top of it, and releases the window while the report still
 * exists. The expression dialog runs modally inside the window's own call, so its clicks are
 * queued before that call; the page dialog is shown without a modal loop and its widgets are read
 * directly.
 */
#include "designer_window_fixture.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/dialogs/page_dialogs.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// The editor dialogs as the designer window opens them on a loaded template.
class DesignerWindowDialogs : public ::testing::Test {
protected:
    // The modules stay started for the suites that run after this one in
    // the same program.
    static void SetUpTestSuite() { designertest::StartDesignerWindowModules(); }

    void SetUp() override
    {
        // When the load fails, gtest skips the test body after SetUp, so no test runs with a null
        // `form`.
        ASSERT_TRUE(report.LoadFromFile(testsupport::DataPath(QStringLiteral("vizadivive/designer/page.fr3"))));
        report.SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        form = std::make_unique<TfrxDesignerForm>(&report, false);
        form->show();
    }
    void TearDown() override { form.reset(); }

    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    QTemporaryDir dir;
    TfrxReport report{nullptr};
    std::unique_ptr<TfrxDesignerForm> form;
};

} // namespace

TEST_F(DesignerWindowDialogs, InsertExpressionShowsTheExpressionDialog)
{
    struct Case {
        const char* close;
        QString result;
    };
    const Case cases[] = {{"OKB", QStringLiteral("<Row> + 1")}, {"CancelB", QString()}};
    for (const Case& c : cases) {
        // The timer fires inside the event loop of the modal dialog, while the InsertExpression
        // call below is still waiting. Queued any later, the steps would never run and the dialog
        // would stay open.
        QTimer::singleShot(0, [this, &c] {
            auto* dialog = dynamic_cast<TfrxExprEditorForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->parentWidget(), form.get()) << "owned by the designer window";
            // The typed text lands behind the expression handed in, so OK yields "<Row>" plus " +
            // 1", while Cancel yields an empty string.
            QTest::keyClicks(dialog->ExprMemo(), QStringLiteral(" + 1"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(c.close)), Qt::LeftButton);
        });
        EXPECT_EQ(form->InsertExpression(QStringLiteral("<Row>")), c.result) << c.close;
    }
}

TEST_F(DesignerWindowDialogs, PageDialogShowsLengthsInTheWindowsUnits)
{
    // The units are set before the dialog is built on the window. A left margin of 10 mm then
    // reads 10 / 25.4, about 0.39 inches.
    form->SetUnits(TfrxDesignerUnits::duInches);
    TfrxPageEditorForm dialog(form.get());
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("UnitL1"))->text(), QStringLiteral("in"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("MarginLeftE"))->text(), frxFloatToText(10 / 25.4));
}
