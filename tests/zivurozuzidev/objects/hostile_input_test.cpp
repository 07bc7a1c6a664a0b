#include "child_peak.h"
#include "hostile_jpeg.h"
#include "photo_png.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "zz_report_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

// Templates and prepared reports of this engine that reviews found hostile,
// as the files came: each row runs in a child process of the test program,
// which opens the file as the program does, builds it (a dialog page is
// answered with Escape), draws its pages as the preview does and exports
// them. The parent checks that the child ended by itself, that its peak
// memory stays near an ordinary report's, and what the user was told.
namespace {

using namespace zivurozuzidev;

const char* const kCaseVariable = "KELVORA_ZZ_HOSTILE_CASE";
const char* const kDirVariable = "KELVORA_ZZ_HOSTILE_DIR";

struct HostileFile {
    // Under tests/data/zivurozuzidev/hostile/; nullptr: an ordinary report
    // built in code, the measure of the others; the row's name when it has
    // a JPEG file (jpeg).
    const char* file;
    // Records of the dataset "A" the template reads, every key distinct.
    int records = 3;
    // What the user is told: a line of the load errors, the build's error
    // or a message box.
    const char* message = nullptr;
    // The peak this row may take above an ordinary report's.
    double allowanceMiB = 0;
    // A photograph of this many pixels, "photo.png" beside the outputs,
    // which the template names; none when 0.
    int photoWidth = 0;
    int photoHeight = 0;
    // The largest file an export or the template saved again may be; any
    // size when 0.
    double mostOutputMiB = 0;
    // A picture file under the same folder that becomes "photo.png" in place
    // of the photograph.
    const char* photoFile = nullptr;
    // A row about the build of many records: its pages are built and the
    // first drawn, not exported.
    bool buildOnly = false;
    // Also exported as a spreadsheet with its pictures at high quality.
    bool spreadsheet = false;
    // In place of file: the ordinary report with a picture object that holds
    // this JPEG file, or names it ("picture.jpg" beside the outputs), saved
    // and opened as a template.
    QByteArray (*jpeg)() = nullptr;
    bool jpegByName = false;
};

using testsupport::HostileCmykJpeg;
using testsupport::HostileManyScansJpeg;
using testsupport::ProgressivePhotoJpeg;

const HostileFile kFiles[] = {
    {nullptr},
    {"dialog_bounds_size_100k.rls", 3,
     "对话框页“DialogPage1”的位置和大小 (220, 180) 100000 × 100000 超出了屏幕能显示的范围，已按 (220, 180) 4096 × "
     "4096 读入",
     // The window and its backing image at the largest side.
     128},
    {"dialog_bounds_size_20k.rls", 3, "已按 (220, 180) 4096 × 4096 读入", 128},
    {"dialog_bounds_huge_size.rls", 3, "2147483647 × 2147483647 超出了屏幕能显示的范围，已按 (220, 180) 4096 × 4096 读入", 128},
    {"dialog_bounds_zero_size.rls", 3, "(220, 180) 0 × 0 超出了屏幕能显示的范围，已按 (220, 180) 64 × 64 读入"},
    {"dialog_nested_500.rls", 3, "对话框页“DialogPage1”的控件“Panel65”嵌套超过了 64 层"},
    {"barcode_itf_50000.rls"},
    {"cross_both_key.rls", 20'000, "交叉表 DBCross1 有 1001 行 1001 列，超过交叉表最多 1000000 个单元格"},
    {"test_cut8of16.rmp", 0, "预览页，第 5 页："},
    {"page_int_max.rls", 3, "out.wmf: 第 1 页的纸张 214748364.7 × 214748364.7 毫米超过了每边 100000 毫米的上限，不能导出"},
    {"page_negative.rls", 3, "out.pdf: 第 1 页的纸张大小 -210 × -297 毫米无效，不能导出"},
    // A picture object naming a PNG whose pixels take 529 MB: decoded at the
    // size of its box, and saved as the PNG's own bytes. Before its mend the
    // row took 4 GB and two minutes, and wrote EMF and WMF files of 529 MB.
    {"picture_named_11500.rls", 3, nullptr, 64, 11500, 11500, 16},
    // A photograph in a band over 20 records: every copy holds the PNG's
    // bytes and draws from one decode. Before its mend: 2.6 GB, eight
    // minutes, and EMF and WMF files of 240 MB a page.
    {"picture_photo_band.rls", 20, nullptr, 128, 4000, 3000, 16},
    {"dialog_side_4097.rls", 3, "(100, 100) 4097 × 4097 超出了屏幕能显示的范围，已按 (100, 100) 4096 × 4096 读入",
     128},
    {"gradient_picture.rls"},
    {"memo_html_sub.rls"},
    {"paper_w_limit.rls", 3, "页面图片 377952 × 151 像素过大，不能导出为 PDF"},
    {"paper_w_limit_plus1.rls", 3, "out.csv: 第 1 页的纸张 100000.1 × 39.9 毫米超过了每边 100000 毫米的上限，不能导出"},
    {"rmp_objects_fail_when_drawn.rmp", 0, "预览页，第 1 页：位置 "},
    // A 151 KB picture of noise named for each of 20,000 records: the pages
    // hold its file once. Before its mend every printed copy held it (3 GB).
    {"picture_photo_band.rls", 20'000, nullptr, 64, 0, 0, 0, "noise_224.png", true},
    // A 4,000 × 3,000 RGBA picture named for each of 1,000 records: checked
    // once, not decoded whole for every record (140 s before its mend).
    {"picture_photo_band.rls", 1'000, nullptr, 64, 0, 0, 0, "photo_alpha_4000x3000.png", true},
    // Rotated text with a character spacing near the limit: laid out
    // without a sum leaving the int range. Their pages' objects are read as
    // the pages are drawn, so opening them says nothing.
    {"memo_rotated_spacing_270.rmp", 0, nullptr},
    {"memo_rotated_spacing_360.rmp", 0, nullptr},
    // A 1-bit PNG of 11,585 pixels square drawn at its own size into a box
    // of 250: decoded as far as the box shows. Before its mend every paint,
    // page and export decoded 134 MB of it, the EMF held 100 MB and the
    // spreadsheet's capture took 1,116 MiB.
    {"large_1bit_unstretched.rls", 3, nullptr, 64, 0, 0, 5, nullptr, false, true},
    // Damaged pictures are named for what is wrong with them, in the
    // program's language.
    {"png_bad_crc.rls", 3, "PNG 图片无效：数据校验错误"},
    {"bitmap5_holding_jpeg.rls", 3, "位图无效：压缩方式为 PNG，数据却是 JPEG 图片"},
    {"png_100000_square_declared.rls", 3, "100000 × 100000 像素的图片过大"},
    // The photograph above with a wrong checksum of its compressed rows
    // (its chunks' own are right): loaded without inflating them; the pages
    // and exports show the reason in the picture's place, decoded once, in
    // the memory a sound photograph of its size takes.
    {"picture_photo_band.rls", 3, nullptr, 128, 0, 0, 0, "photo_alpha_wrong_stream_checksum.png"},
    // Progressive JPEGs that cost far more to decode than their bytes: a
    // decoder holds every block's coefficients (1 GB for the CMYK file of
    // 1 MB, 257 MB for the grey one of 96 KB that took 8–11 s to open), or
    // walks every block again for each of many scans of a few bytes.
    {"jpeg_scans_500.rls", 3,
     "对象“Picture1”（TRMPictureView），第 1 页，位置 624：11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 257 MB "
     "内存，93 KB 的文件最多只能用 192 MB"},
    {"embedded CMYK JPEG", 3,
     "对象“Picture1”（TRMPictureView），第 1 页，位置 866：11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 "
     "1026 MB 内存，1026 KB 的文件最多只能用 192 MB",
     0, 0, 0, 0, nullptr, false, false, HostileCmykJpeg},
    {"CMYK JPEG by name", 3,
     "对象: Picture1\r\r图片文件“picture.jpg”（1049934 字节）无法读取：11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 1026 MB 内存，1026 KB 的文件最多只能用 "
     "192 MB",
     0, 0, 0, 0, nullptr, false, false, HostileCmykJpeg, true},
    // Its coefficients (32 MiB) are held while its scans are walked.
    {"embedded JPEG of many scans", 3,
     "对象“Picture1”（TRMPictureView），第 1 页，位置 866：4096 × 4096 像素的 JPEG 图片扫描超过 10 遍，21 KB 的文件解码过于费时", 32,
     0, 0, 0, nullptr, false, false, HostileManyScansJpeg},
    {"JPEG of many scans by name", 3, "对象: Picture1\r\r图片文件“picture.jpg”（21126 字节）无法读取：4096 × 4096 像素的 JPEG 图片扫描超过 10 遍，21 KB 的文件解码过于费时", 32,
     0, 0, 0, nullptr, false, false, HostileManyScansJpeg, true},
    {"embedded progressive photograph", 3, nullptr, 0, 0, 0, 0, nullptr, false, false, ProgressivePhotoJpeg},
};

// The row's name: its file, and the picture file it brings.
QString RowName(const HostileFile& c)
{
    if (c.file == nullptr)
        return QStringLiteral("ordinary");
    if (c.jpeg != nullptr)
        return QString::fromUtf8(c.file);
    QString name = QString::fromLatin1(c.file);
    if (c.photoFile != nullptr)
        name += QLatin1Char('+') + QString::fromLatin1(c.photoFile);
    return name;
}

void PrintTo(const HostileFile& c, std::ostream* os)
{
    *os << RowName(c).toStdString();
}

// The dataset "A" the hostile templates name, with the fields they read.
void AddDatasetA(platform::TComponent* owner, int records)
{
    auto* dataset = new TRMUserDataset(owner);
    dataset->SetName(QStringLiteral("DatasetA"));
    dataset->SetAliasName(QStringLiteral("A"));
    for (const char* field : {"key", "qty", "amount", "secret"})
        dataset->FieldList().Add(QString::fromLatin1(field));
    dataset->OnCheckEOF = [records](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= records; };
    dataset->OnGetFieldValue = [](TRMDataset& sender, const QString& field, platform::Variant& value) {
        const int no = sender.RecordNo();
        if (field.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("k%1").arg(no);
        else
            value = no + 1;
    };
    dataset->OnGetFieldDisplayText = [](TRMDataset& sender, const QString&, QString& text) {
        text = QString::number(sender.RecordNo() + 1);
    };
}

// A page with a title band and one text.
void BuildOrdinary(TRMReport& report)
{
    auto* page = static_cast<TRMReportPage*>(
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->SetName(QStringLiteral("Page1"));
    auto* title = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
    title->SetName(QStringLiteral("ReportTitle1"));
    title->SetspBounds(0, 20, 600, 40);
    auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetspBounds(10, 25, 200, 20);
    memo->Memo()->SetText(QStringLiteral("原文"));
}

// The template of a row with a JPEG file: the ordinary report with a
// picture object on its title band that holds the file or names it.
QString JpegTemplate(const HostileFile& c, const QDir& dir, platform::TComponent* window)
{
    const QByteArray file = c.jpeg();
    auto* made = new TRMReport(window);
    BuildOrdinary(*made);
    TRMCustomPage* page = made->Pages().Pages(0);
    auto* view = static_cast<TRMPictureView*>(page->AddObject(std::make_unique<TRMPictureView>()));
    view->SetName(QStringLiteral("Picture1"));
    view->SetspBounds(300, 22, 48, 36);
    if (c.jpegByName) {
        QFile picture(dir.filePath(QStringLiteral("picture.jpg")));
        EXPECT_TRUE(picture.open(QIODevice::WriteOnly) && picture.write(file) == file.size());
        view->SetPictureSource(TRMPictureSource::rmpsFileName);
        view->Memo()->SetText(QStringLiteral("picture.jpg"));
    } else {
        view->Picture()->SetGraphic(testsupport::UncheckedJpeg(file));
    }
    const QString path = dir.filePath(QStringLiteral("picture.rls"));
    EXPECT_TRUE(made->SaveToFile(path));
    delete made;
    return path;
}

// Runs a row in this process: its exports, what the user was told
// ("messages") and its peak memory go into dir.
void RunFile(const HostileFile& c, const QDir& dir)
{
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    RMObjectsStartup();
    const platform::TScopeExit shutdown([] {
        RMObjectsShutdown();
        zsLibraryAdaptersShutdown();
    });
    zztest::TScopedPrompts prompts;
    testsupport::FileWritingPrinterSystem printers;
    printers.AddA4Printer(QStringLiteral("Office"), 300);
    RMSetPrinterSystem(&printers);
    const platform::TScopeExit noPrinters([] { RMSetPrinterSystem(nullptr); });

    auto window = std::make_unique<platform::TComponent>(nullptr);
    AddDatasetA(window.get(), c.records);
    auto* report = new TRMReport(window.get());
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    // A dialog page is answered with Escape as soon as it shows.
    QTimer escape;
    escape.setInterval(20);
    QObject::connect(&escape, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    escape.start();

    // The pictures the templates name lie beside the outputs.
    QDir::setCurrent(dir.path());
    QStringList messages;
    const QString path = c.jpeg != nullptr   ? JpegTemplate(c, dir, window.get())
                         : c.file != nullptr ? testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/") +
                                                                     QString::fromLatin1(c.file))
                                             : QString();
    // A prepared report is read from a copy, which a save at the end goes
    // over: what its pages lost is told by then at the latest.
    const QString preparedCopy = dir.filePath(QStringLiteral("read.rmp"));
    const bool prepared = path.endsWith(QLatin1String(".rmp"));
    if (prepared) {
        BuildOrdinary(*report);
        EXPECT_TRUE(QFile::copy(path, preparedCopy));
        report->LoadPreparedReport(preparedCopy);
    } else {
        if (path.isEmpty())
            BuildOrdinary(*report);
        else
            EXPECT_TRUE(report->LoadFromFile(path));
        messages << report->LoadErrors();
        if (!report->PrepareReport())
            messages << report->ErrorMsg();
    }
    TRMEndPages& pages = *report->EndPages();
    // Each page drawn twice, as a window paints it again: what fails when
    // drawn is told, as the window's guard tells it, the first time only.
    for (int i = 0; i < std::min(pages.Count(), 2); ++i)
        for (int paint = 0; paint < 2; ++paint) {
            platform::TBitmap screen;
            screen.SetSize(800, 1130);
            try {
                pages.Pages(i)->Draw(report, screen.Canvas(), platform::TRect{0, 0, 800, 1130});
            } catch (const platform::Exception& e) {
                messages << QStringLiteral("page %1, paint %2: ").arg(i + 1).arg(paint + 1) + e.Message();
            }
        }
    if (pages.Count() > 0 && !c.buildOnly) {
        TRMCSVExport csv(nullptr);
        TRMJPEGExport jpeg(nullptr);
        TRMBMPExport bmp(nullptr);
        TRMTiffExport tiff(nullptr);
        TRMEMFExport emf(nullptr);
        TRMWMFExport wmf(nullptr);
        TRMllPDFExport pdf(nullptr);
        TRMXLSExport xls(nullptr);
        xls.SetExportHighQualityPicture(true);
        xls.SetShowAfterExport(false);
        std::vector<std::pair<TRMExportFilter*, const char*>> filters = {
            {&csv, "out.csv"}, {&jpeg, "out.jpg"}, {&bmp, "out.bmp"}, {&tiff, "out.tif"},
            {&emf, "out.emf"}, {&wmf, "out.wmf"},  {&pdf, "out.pdf"}};
        if (c.spreadsheet)
            filters.emplace_back(&xls, "out.xls");
        for (const auto& [filter, file] : filters) {
            filter->SetShowDialog(false);
            try {
                report->ExportTo(filter, dir.filePath(QLatin1String(file)));
            } catch (const platform::Exception& e) {
                messages << QLatin1String(file) + QStringLiteral(": ") + e.Message();
            }
        }
    }
    if (prepared)
        report->SavePreparedReport(preparedCopy);
    // The photograph put into each picture object, as a user loads it in the
    // designer, and the template saved again.
    if (c.photoWidth > 0) {
        for (int i = 0; i < report->Pages().Count(); ++i)
            for (int j = 0; j < report->Pages().Pages(i)->Count(); ++j)
                if (auto* picture = dynamic_cast<TRMPictureView*>(report->Pages().Pages(i)->Objects(j)))
                    picture->Picture()->LoadFromFile(QStringLiteral("photo.png"));
        EXPECT_TRUE(report->SaveToFile(dir.filePath(QStringLiteral("out.rls"))));
    }
    messages << prompts.recorder->boxes;
    QFile out(dir.filePath(QStringLiteral("messages")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(messages.join(QLatin1Char('\n')).toUtf8());
    out.close();
    escape.stop();
    window.reset();
    testsupport::WritePeakMemory(dir);
}

const HostileFile* FindFile(const QString& name)
{
    for (const HostileFile& c : kFiles)
        if (name == RowName(c))
            return &c;
    return nullptr;
}

// Run by RunInChild only.
TEST(ZzHostileInputChild, DISABLED_Run)
{
    const HostileFile* c = FindFile(qEnvironmentVariable(kCaseVariable));
    ASSERT_NE(c, nullptr);
    RunFile(*c, QDir(qEnvironmentVariable(kDirVariable)));
}

testsupport::ChildResult RunInChild(const HostileFile& c, const QDir& dir)
{
    QProcessEnvironment env;
    env.insert(QLatin1String(kCaseVariable), RowName(c));
    env.insert(QLatin1String(kDirVariable), dir.path());
    if (c.photoFile != nullptr) {
        EXPECT_TRUE(QFile::copy(testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/") +
                                                      QString::fromLatin1(c.photoFile)),
                                dir.filePath(QStringLiteral("photo.png"))));
    }
    if (c.photoWidth > 0) {
        EXPECT_TRUE(testsupport::WritePhotoPng(dir.filePath(QStringLiteral("photo.png")), c.photoWidth, c.photoHeight));
    }
    // Each file ends within seconds of processor time; before its mend, one
    // never ended and others took minutes.
    return testsupport::RunTestInChild(QStringLiteral("ZzHostileInputChild.DISABLED_Run"), env, dir, 60);
}

class ZzHostileInput : public ::testing::TestWithParam<HostileFile> {
protected:
    // An ordinary report's peak, measured the same way once per program.
    static double OrdinaryMiB()
    {
        static const double peak = [] {
            QTemporaryDir dir;
            const testsupport::ChildResult result = RunInChild(kFiles[0], QDir(dir.path()));
            EXPECT_TRUE(result.finished) << result.output.right(3000).toStdString();
            return result.peakMiB;
        }();
        return peak;
    }
};

TEST_P(ZzHostileInput, EndsInBoundedMemoryAndSaysWhatItRefused)
{
    constexpr double kSlackMiB = 24;
    const HostileFile& c = GetParam();
    QTemporaryDir dir;
    const testsupport::ChildResult result = RunInChild(c, QDir(dir.path()));
    ASSERT_TRUE(result.finished) << result.output.right(3000).toStdString();
    EXPECT_LT(result.peakMiB, OrdinaryMiB() + testsupport::ChildBoundMiB(c.allowanceMiB, kSlackMiB))
        << "an ordinary report's peak is " << OrdinaryMiB() << " MiB";
    std::cout << "[ peak     ] " << RowName(c).toStdString() << ": " << result.peakMiB
              << " MiB, an ordinary report's " << OrdinaryMiB() << " MiB\n";
    QFile messages(QDir(dir.path()).filePath(QStringLiteral("messages")));
    ASSERT_TRUE(messages.open(QIODevice::ReadOnly));
    const QString told = QString::fromUtf8(messages.readAll());
    if (c.message != nullptr)
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.message))) << told.left(2000).toStdString();
    else
        EXPECT_TRUE(told.isEmpty()) << told.left(2000).toStdString();
    // A page that failed to draw is not told again when painted again.
    EXPECT_FALSE(told.contains(QStringLiteral(", paint 2: "))) << told.left(2000).toStdString();
    // However much the file holds, what the user reads stays a few lines.
    EXPECT_LT(told.size(), 4096) << told.left(2000).toStdString();
    // Every picture, metafile and PDF an export wrote holds a page; the CSV
    // of pages without text is empty.
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList({QStringLiteral("out*")}, QDir::Files)) {
        if (file.suffix() != u"csv") {
            EXPECT_GT(file.size(), 0) << file.fileName().toStdString();
        }
        if (c.mostOutputMiB > 0) {
            EXPECT_LT(file.size() / 1048576.0, c.mostOutputMiB) << file.fileName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ZzHostileInput, ::testing::ValuesIn(std::begin(kFiles) + 1, std::end(kFiles)),
                         [](const ::testing::TestParamInfo<HostileFile>& info) {
                             QString name = RowName(info.param);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

} // namespace
