// The barcode editor as a user fills it in: its sample shows the code being
// typed, and a scanner reads that code from it.
#include "barcode_reader.h"
#include "vizadivive/object_editors/barcode_editors.h"
#include "vizadivive/objects/barcode_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

TEST(BarcodeEditor, TheSampleShowsTheTypedCode)
{
    struct Row {
        const char* typed;
        TfrxBarcodeType type;
        const char* format;
        const char* read;
    };
    const Row rows[] = {
        // Digits are a code only in quotes: bare, the build reads a number.
        {"'036000291452'", TfrxBarcodeType::bcCodeUPC_A, "UPC-A", "036000291452"},
        {"'ABC-42'", TfrxBarcodeType::bcCode128, "Code128", "ABC-42"},
        // An expression has no code of its own: the sample keeps its digits.
        {"<A.\"code\">", TfrxBarcodeType::bcCode128, "Code128", "12345678"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        TfrxBarCodeView view(nullptr);
        TfrxBarcodeEditorForm form(nullptr);
        form.SetBarcode(&view);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* types = form.findChild<QComboBox*>(QStringLiteral("TypeCB"));
        auto* code = form.findChild<QLineEdit*>(QStringLiteral("CodeE"));
        auto* sample = form.findChild<QWidget*>(QStringLiteral("ExamplePB"));
        ASSERT_TRUE(types != nullptr && code != nullptr && sample != nullptr);
        types->setCurrentIndex(int(row.type));
        code->selectAll();
        QTest::keyClicks(code, QString::fromUtf8(row.typed));
        const auto found =
            testsupport::ReadBarcodes(sample->grab().toImage(), QString::fromLatin1(row.format));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, QString::fromLatin1(row.read));
    }
}

} // namespace
