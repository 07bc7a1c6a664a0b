// A rich text object as a report prints it: the totals of its footer inside
// its text, its bold first line and coloured second line kept from the
// template through the prepared page, the preview drawing and the RTF
// export, which LibreOffice Writer reads with its Chinese text and its pages.
#include "vizadivive/exports/rtf_export.h"

#include "export_harness.h"
#include "golden_image.h"
#include "office_reader.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/variant.h"
#include "test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/objects/objects_startup.h"
#include "vizadivive/objects/rich_view.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

const double kQuantities[] = {100, 200.5, 2};

class RichTextReport : public testing::EngineSuite<> {
protected:
    static void SetUpTestSuite()
    {
        EngineSuite::SetUpTestSuite();
        frxObjectsStartup();
    }
    static void TearDownTestSuite()
    {
        frxObjectsShutdown();
        EngineSuite::TearDownTestSuite();
    }

    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        report->SetShowProgress(false);
        report->EngineOptions()->SetSilentMode(true);
        // The report's own components go when it loads a template.
        data = new TfrxUserDataSet(&owner);
        data->SetName(QStringLiteral("Quantities"));
        data->SetUserName(QStringLiteral("A"));
        data->Fields()->Add(QStringLiteral("qty"));
        data->SetRangeEnd(reCount);
        data->SetRangeEndCount(int(std::size(kQuantities)));
        data->OnGetValue = [this](const QString&, platform::Variant& value) {
            value = kQuantities[std::clamp(data->RecNo, 0, int(std::size(kQuantities)) - 1)];
        };
        ASSERT_TRUE(report->LoadFromFile(testsupport::DataPath(QStringLiteral("vizadivive/objects/rich_totals.fr3"))));
        report->DataSets().Add(data);
        static_cast<TfrxDataBand*>(report->FindObject(QStringLiteral("MasterData1")))->SetDataSet(data);
        ASSERT_TRUE(report->PrepareReport()) << report->Errors().join(u'\n').toStdString();
        ASSERT_EQ(report->PreviewPages()->Count(), 1);
    }

    template <class T>
    T* Printed(const QString& name)
    {
        for (TfrxComponent* c : report->PreviewPages()->GetPage(0)->AllObjects())
            if (auto* object = dynamic_cast<T*>(c); object != nullptr && object->Name() == name)
                return object;
        return nullptr;
    }

    // Which characters of each line are bold: "1" for bold, "0" for not.
    static QStringList BoldMap(TRxRichEdit& edit)
    {
        QStringList lines;
        for (QTextBlock block = edit.Document()->begin(); block.isValid(); block = block.next()) {
            QString line;
            for (int i = block.position(); i < block.position() + block.length() - 1; ++i)
                line += edit.FormatAt(i).fontWeight() >= QFont::DemiBold ? u'1' : u'0';
            lines << line;
        }
        return lines;
    }

    // The object drawn alone at scale 1, as the designer and the preview draw it.
    static QImage Drawn(TfrxRichView& view)
    {
        platform::TBitmap bitmap;
        bitmap.SetSize(int(view.Width()) + 2, int(view.Height()) + 2);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        view.Draw(bitmap.Canvas(), 1, 1, 1 - view.AbsLeft(), 1 - view.AbsTop());
        return bitmap.ToImage();
    }

    platform::TComponent owner{nullptr};
    std::unique_ptr<TfrxReport> report;
    TfrxUserDataSet* data = nullptr;
};

TEST_F(RichTextReport, TotalsOfTheFooterPrintInsideTheRichText)
{
    ASSERT_NE(Printed<TfrxMemoView>(QStringLiteral("Total")), nullptr);
    EXPECT_EQ(Printed<TfrxMemoView>(QStringLiteral("Total"))->Text().trimmed(), QStringLiteral("302.5"));
    TfrxRichView* rich = Printed<TfrxRichView>(QStringLiteral("Rich1"));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->RichEdit()->Text(), QStringLiteral("中文富文本：302.5\r\n共 3 行\r\n第三行"));
    // The template keeps its expressions.
    auto* design = static_cast<TfrxRichView*>(report->FindObject(QStringLiteral("Rich1")));
    EXPECT_TRUE(design->RichEdit()->Text().startsWith(QStringLiteral("中文富文本：[SUM(<A.\"qty\">,MasterData1)]")));
}

TEST_F(RichTextReport, OnlyTheFirstLineIsBoldInTheTemplateThePageAndTheirDrawings)
{
    auto* design = static_cast<TfrxRichView*>(report->FindObject(QStringLiteral("Rich1")));
    TfrxRichView* printed = Printed<TfrxRichView>(QStringLiteral("Rich1"));
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(BoldMap(*design->RichEdit()),
              (QStringList{QString(34, u'1'), QString(24, u'0'), QString(3, u'0')}));
    EXPECT_EQ(BoldMap(*printed->RichEdit()), (QStringList{QString(11, u'1'), QString(5, u'0'), QString(3, u'0')}));
    // What the template's RTF says survives being written and read again.
    TRxRichEdit again(nullptr);
    again.LoadRtf(design->RichEditData(), false);
    EXPECT_EQ(BoldMap(again), BoldMap(*design->RichEdit()));
    EXPECT_TRUE(testsupport::MatchesGolden(Drawn(*design), QStringLiteral("vd_rich/totals_design")));
    EXPECT_TRUE(testsupport::MatchesGolden(Drawn(*printed), QStringLiteral("vd_rich/totals_preview")));
}

// The RTF export as Writer reads it: the Chinese line with its total, bold
// only where the object is bold, on one page.
TEST_F(RichTextReport, WriterReadsTheRtfExportAsThePageShowsIt)
{
    if (testsupport::Soffice().isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh)";
    QTemporaryDir dir;
    auto rtf = TfrxRTFExport::CreateNoRegister();
    rtf->ShowDialog = false;
    rtf->ShowProgress = false;
    rtf->FileName = dir.filePath(QStringLiteral("totals.rtf"));
    ASSERT_TRUE(report->PreviewPages()->Export(rtf.get()));
    for (const char* format : {"pdf", "fodt"})
        ASSERT_TRUE(testsupport::OfficeConvert(dir.filePath(QStringLiteral("profile")), QLatin1String(format),
                                               dir.path(), {rtf->FileName})
                        .finished);
    const QString pdf = dir.filePath(QStringLiteral("totals.pdf"));
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    const QString text = testsupport::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("中文富文本：302.5"))) << text.toStdString();
    // Writer sets the blanks between Chinese and digits as spacing only.
    EXPECT_TRUE(QString(text).remove(u' ').contains(QStringLiteral("共3行"))) << text.toStdString();
    const QList<testsupport::OdfRun> runs =
        testsupport::OdfRuns(QString::fromUtf8(testsupport::ReadFileBytes(dir.filePath(QStringLiteral("totals.fodt")))));
    QString bold;
    QString plain;
    for (const testsupport::OdfRun& run : runs)
        (run.Bold ? bold : plain) += run.Text;
    EXPECT_TRUE(bold.contains(QStringLiteral("中文富文本：302.5"))) << bold.toStdString();
    EXPECT_FALSE(bold.contains(QStringLiteral("共"))) << bold.toStdString();
    EXPECT_FALSE(bold.contains(QStringLiteral("第三行"))) << bold.toStdString();
}

} // namespace
} // namespace vizadivive
