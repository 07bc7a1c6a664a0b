#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/limits.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "child_peak.h"
#include "hostile_jpeg.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/exports/export_texts.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/script/script_languages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <stdexcept>

// Templates whose sizes and pictures no report needs, built in code, go the
// whole way a user takes them: saved and loaded again, built, exported as
// text, CSV and PDF, painted as the preview does and printed. Each row runs
// in a child process, which reports its own peak memory: whatever a row
// holds, it finishes, its peak stays near an ordinary page's, and its PDF is
// one that readers accept.
namespace vizadivive {
namespace {

const char* const kCaseVariable = "KELVORA_HOSTILE_CASE";
const char* const kDirVariable = "KELVORA_HOSTILE_DIR";

TfrxMemoView* Memo(TfrxComponent* band, double l, double t, double w, double h, const QString& text)
{
    auto* memo = new TfrxMemoView(band);
    memo->SetBounds(l, t, w, h);
    memo->SetText(text);
    return memo;
}

void GradientMemo(TfrxComponent* band, double w, double h, TfrxGradientStyle style)
{
    TfrxMemoView* memo = Memo(band, 10, 30, w, h, QStringLiteral("gradient"));
    memo->SetFillType(TfrxFillType::ftGradient);
    auto* fill = dynamic_cast<TfrxGradientFill*>(memo->Fill());
    fill->SetGradientStyle(style);
    fill->SetStartColor(platform::clWhite);
    fill->SetEndColor(platform::clNavy);
}

// A JPEG of a few hundred bytes whose header claims side × side pixels: its
// data ends early, which the decoder fills in.
QByteArray ClaimingJpeg(int side)
{
    platform::TJPEGImage jpeg;
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    jpeg.SetImage(small);
    platform::TMemoryStream bytes;
    jpeg.SaveToStream(bytes);
    QByteArray data = bytes.Bytes();
    const qsizetype frame = data.indexOf("\xFF\xC0");
    data[frame + 5] = char(side >> 8);
    data[frame + 6] = char(side);
    data[frame + 7] = char(side >> 8);
    data[frame + 8] = char(side);
    return data;
}

// A word-wrapped text object of so many characters of words.
void LongText(TfrxComponent* band, qint64 chars)
{
    QString text = QStringLiteral("词语 and words ").repeated(chars / 13 + 1);
    text.truncate(chars);
    TfrxMemoView* memo = Memo(band, 10, 30, 600, 150, text);
    memo->SetName(QStringLiteral("Long"));
    memo->SetWordWrap(true);
}

// A 1-bit PNG of 11,585 pixels square (16 KB) in a box of 250, drawn at its
// own size.
void UnstretchedPicture(TfrxComponent* band)
{
    QFile file(testsupport::DataPath(QStringLiteral("vizadivive/hostile/large_1bit_11585.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform::TMemoryStream png(file.readAll());
    auto* picture = new TfrxPictureView(band);
    picture->SetBounds(10, 30, 250, 150);
    picture->SetStretched(false);
    picture->LoadPictureFromStream(png);
}

void Pictures(TfrxComponent* band, int count)
{
    platform::TMemoryStream jpeg(ClaimingJpeg(11585));
    for (int i = 0; i < count; ++i) {
        auto* picture = new TfrxPictureView(band);
        picture->SetBounds(10 + 160 * i, 30, 150, 150);
        jpeg.SetPosition(0);
        // A picture refused at once for what decoding it would cost is as
        // good: the page then builds without it.
        try {
            picture->LoadPictureFromStream(jpeg);
        } catch (const std::exception& refused) {
            EXPECT_TRUE(QString::fromUtf8(refused.what()).contains(QStringLiteral("11585"))) << refused.what();
        }
    }
}

// Raw deflate data, bit by bit: Huffman codes go most significant bit first.
class DeflateBits {
public:
    void Put(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    void Code(quint32 code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    QByteArray Finish()
    {
        if (used_ != 0)
            bytes_.append(char(byte_));
        return bytes_;
    }

private:
    void Bit(quint32 bit)
    {
        byte_ |= bit << used_;
        if (++used_ == 8) {
            bytes_.append(char(byte_));
            byte_ = 0;
            used_ = 0;
        }
    }
    QByteArray bytes_;
    quint32 byte_ = 0;
    int used_ = 0;
};

// A gzip prepared report of a few megabytes whose text expands to 1 GiB of
// blanks: one fixed-code block of a blank and then copies of 258 bytes.
QByteArray ExpandingPreparedReport()
{
    DeflateBits bits;
    bits.Put(1, 1); // the last block
    bits.Put(1, 2); // fixed codes
    bits.Code(0x30 + ' ', 8);
    for (qint64 made = 1; made < (qint64(1) << 30); made += 258) {
        bits.Code(0xC5, 8); // length 258
        bits.Code(0, 5);    // distance 1
    }
    bits.Code(0, 7); // end of block
    QByteArray file("\x1F\x8B\x08\x08\0\0\0\0\0\0" "1.fp3", 15);
    file += '\0';
    file += bits.Finish();
    file += QByteArray(8, '\0');
    return file;
}

struct HostileCase {
    const char* name;
    // Adds the row's objects to the title band, or changes the page.
    void (*build)(TfrxReportPage& page, TfrxBand& band);
    // A prepared report opened in place of building the template.
    QByteArray (*prepared)() = nullptr;
    // The peak this row may take above an ordinary page's, when it may
    // hold more than pictures drawn small.
    double allowanceMiB = 0;
    // The error the build fails with, when it refuses what the row holds.
    const char* error = nullptr;
    // A template file under tests/data/vizadivive/hostile/, opened in place
    // of the template built in code.
    const char* file = nullptr;
    // Also exported as a spreadsheet, and the largest it may be (MiB).
    double spreadsheetMiB = 0;
    // A JPEG file that a picture object on the title band holds, or names
    // (jpegByName; "picture.jpg" beside the outputs), and what the template's
    // load says of it.
    QByteArray (*jpeg)() = nullptr;
    bool jpegByName = false;
    const char* loadError = nullptr;
};

using testsupport::HostileCmykJpeg;
using testsupport::HostileManyScansJpeg;
using testsupport::ProgressivePhotoJpeg;

void NothingBuilt(TfrxReportPage&, TfrxBand&) {}

const HostileCase kCases[] = {
    {"ordinary", [](TfrxReportPage&, TfrxBand&) {}},
    {"text 2e9 px wide", [](TfrxReportPage&, TfrxBand& b) { Memo(&b, 0, 30, 2e9, 20, QStringLiteral("wide")); }},
    {"text 2e9 px square", [](TfrxReportPage&, TfrxBand& b) { Memo(&b, 0, 30, 2e9, 2e9, QStringLiteral("square")); }},
    {"text from -1e308 to 0",
     [](TfrxReportPage&, TfrxBand& b) { Memo(&b, -1e308, 30, 1e308, 20, QStringLiteral("far left")); }},
    {"paper of 1e12 mm",
     [](TfrxReportPage& p, TfrxBand&) {
         p.SetPaperWidth(1e12);
         p.SetPaperHeight(1e12);
     }},
    {"negative paper",
     [](TfrxReportPage& p, TfrxBand&) {
         p.SetPaperWidth(-210);
         p.SetPaperHeight(-297);
     }},
    {"centre gradient 1e8 px high",
     [](TfrxReportPage&, TfrxBand& b) { GradientMemo(&b, 200, 1e8, TfrxGradientStyle::gsVertCenter); }},
    {"elliptic gradient 40000 px square",
     [](TfrxReportPage&, TfrxBand& b) { GradientMemo(&b, 40000, 40000, TfrxGradientStyle::gsElliptic); }},
    {"double frame and shadow 3000 px wide",
     [](TfrxReportPage&, TfrxBand& b) {
         TfrxMemoView* memo = Memo(&b, 10, 30, 200, 40, QStringLiteral("framed"));
         memo->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
         memo->Frame()->SetStyle(TfrxFrameStyle::fsDouble);
         memo->Frame()->SetWidth(3000);
         memo->Frame()->SetDropShadow(true);
         memo->Frame()->SetShadowWidth(3000);
     }},
    {"5000 text objects on one band",
     [](TfrxReportPage&, TfrxBand& b) {
         for (int i = 0; i < 5000; ++i)
             Memo(&b, 14.0 * (i % 50), 30 + 1.5 * (i / 50), 14, 1.5, QStringLiteral("x"))
                 ->SetName(QStringLiteral("Many%1").arg(i));
     },
     nullptr, 64}, // every object is really drawn and written
    // Refused: only its 4 MB of text, in the template and its saved copy.
    {"a text of two million characters", [](TfrxReportPage&, TfrxBand& b) { LongText(&b, 2'000'000); }, nullptr,
     32, "文本对象 Long 的文本有 2000000 个字符，超过了 1048576 个字符的上限"},
    // Laid out in full, at tens of bytes a character.
    {"a text at the length limit",
     [](TfrxReportPage&, TfrxBand& b) { LongText(&b, platform::MaxTextObjectChars); }, nullptr, 128},
    {"a JPEG claiming 11585 px square", [](TfrxReportPage&, TfrxBand& b) { Pictures(&b, 1); }},
    {"four JPEGs claiming 11585 px square", [](TfrxReportPage&, TfrxBand& b) { Pictures(&b, 4); }},
    // Decoded as far as its box shows. Before its mend it took 954 MiB and
    // wrote a spreadsheet of 135 MB.
    {"a 1-bit PNG of 11585 px square not stretched", [](TfrxReportPage&, TfrxBand& b) { UnstretchedPicture(&b); },
     nullptr, 0, nullptr, nullptr, 5},
    {"a prepared report expanding to 1 GiB", [](TfrxReportPage&, TfrxBand&) {}, ExpandingPreparedReport,
     double(platform::MaxPreparedReportBytes >> 20)},
    {"paper_1e12mm.fr3", NothingBuilt, nullptr, 0, nullptr, "paper_1e12mm.fr3"},
    {"gradient_picture.fr3", NothingBuilt, nullptr, 0, nullptr, "gradient_picture.fr3"},
    // Progressive JPEGs that cost far more to decode than their bytes: a
    // decoder holds every block's coefficients (1 GB for the CMYK file of
    // 1 MB), or walks every block again for each of many scans of a few
    // bytes (while holding its 32 MiB of coefficients).
    {"an embedded CMYK JPEG of 1 MB", NothingBuilt, nullptr, 0, nullptr, nullptr, 0, HostileCmykJpeg, false,
     "Picture1.Picture.PropData: 11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 1026 MB 内存，1026 KB 的文件最多只能用 "
     "192 MB"},
    {"a CMYK JPEG of 1 MB by name", NothingBuilt, nullptr, 0,
     "picture.jpg”（1049934 字节）无法读取：11585 × 11585 像素、分多遍扫描的 JPEG 图片解码需要 1026 MB 内存，1026 KB 的文件最多只能用 192 MB",
     nullptr, 0, HostileCmykJpeg, true},
    {"an embedded JPEG of many scans", NothingBuilt, nullptr, 32, nullptr, nullptr, 0, HostileManyScansJpeg, false,
     "Picture1.Picture.PropData: 4096 × 4096 像素的 JPEG 图片扫描超过 10 遍，21 KB 的文件解码过于费时"},
    {"a JPEG of many scans by name", NothingBuilt, nullptr, 32,
     "picture.jpg”（21126 字节）无法读取：4096 × 4096 像素的 JPEG 图片扫描超过 10 遍，21 KB 的文件解码过于费时", nullptr, 0, HostileManyScansJpeg, true},
    // Made, encoded and drawn whole: 12 MB each.
    {"an embedded progressive photograph", NothingBuilt, nullptr, 64, nullptr, nullptr, 0, ProgressivePhotoJpeg},
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

const HostileCase* FindCase(const QString& name)
{
    for (const HostileCase& c : kCases)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Runs a row in this process, writing its files and its peak memory (KiB)
// into dir.
void RunCase(const HostileCase& c, const QDir& dir)
{
    fsInitializeScriptLanguages();
    frxModelStartup();
    frxEngineStartup();
    frxExportsStartup();
    testsupport::FakePrinterSystem printers;
    printers.destinations = {QStringLiteral("Office")};
    printers.defaultDestination = QStringLiteral("Office");
    platform::PrinterCapabilities caps;
    caps.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)}};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    printers.capabilities[QStringLiteral("Office")] = caps;
    frxSetPrinterSystem(&printers);

    platform::TMemoryStream saved;
    {
        TfrxReport built(nullptr);
        auto* page = new TfrxReportPage(&built);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("Title"));
        band->SetBounds(0, 0, 700, 200);
        Memo(band, 10, 5, 200, 20, QStringLiteral("Hello"));
        c.build(*page, *band);
        if (c.jpeg != nullptr) {
            auto* picture = new TfrxPictureView(band);
            picture->SetName(QStringLiteral("Picture1"));
            picture->SetBounds(300, 30, 150, 150);
            const QByteArray file = c.jpeg();
            if (c.jpegByName) {
                const QString path = dir.filePath(QStringLiteral("picture.jpg"));
                QFile named(path);
                ASSERT_TRUE(named.open(QIODevice::WriteOnly) && named.write(file) == file.size());
                picture->SetFileLink(path);
            } else {
                picture->Picture()->SetGraphic(testsupport::UncheckedJpeg(file));
            }
        }
        built.SaveToStream(saved);
    }
    saved.SetPosition(0);
    // The templates of the reviews read three rows of a dataset "A".
    platform::TComponent form(nullptr);
    auto* rows = new TfrxUserDataSet(&form);
    rows->SetName(QStringLiteral("AfrxDBDataset"));
    rows->SetUserName(QStringLiteral("A"));
    for (const char* field : {"name", "qty", "price"})
        rows->Fields()->Add(QLatin1String(field));
    rows->SetRangeEnd(reCount);
    rows->SetRangeEndCount(3);
    rows->OnGetValue = [](const QString&, platform::Variant& value) { value = 1; };
    TfrxReport report(nullptr);
    if (c.file != nullptr) {
        ASSERT_TRUE(report.LoadFromFile(testsupport::DataPath(QStringLiteral("vizadivive/hostile/") +
                                                              QLatin1String(c.file))));
        if (report.DataSets().Find(QStringLiteral("A")) == nullptr)
            report.DataSets().Add(rows);
    } else {
        report.LoadFromStream(saved);
    }
    // What the load could not read, told before the build.
    const QStringList loadErrors = report.Errors();
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.SetShowProgress(false);
    report.PrintOptions()->ShowDialog = false;
    TfrxCustomPreviewPages& pages = *report.PreviewPages();
    if (c.prepared != nullptr) {
        platform::TMemoryStream file(c.prepared());
        pages.LoadFromStream(file, false);
    } else if (c.error != nullptr) {
        // A build that refuses part of the template fails with its error
        // and keeps the pages it made.
        EXPECT_FALSE(report.PrepareReport());
    } else {
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join(QLatin1Char('\n')).toStdString();
    }

    auto text = TfrxSimpleTextExport::CreateNoRegister();
    auto csv = TfrxCSVExport::CreateNoRegister();
    auto pdf = TfrxPDFExport::CreateNoRegister();
    const std::pair<TfrxCustomExportFilter*, const char*> filters[] = {
        {text.get(), "out.txt"}, {csv.get(), "out.csv"}, {pdf.get(), "out.pdf"}};
    for (const auto& [filter, file] : filters) {
        filter->ShowDialog = false;
        filter->FileName = dir.filePath(QLatin1String(file));
        pages.Export(filter);
    }
    if (c.spreadsheetMiB > 0) {
        auto xls = TfrxXLSExport::CreateNoRegister();
        xls->ShowDialog = false;
        xls->FileName = dir.filePath(QStringLiteral("out.xls"));
        pages.Export(xls.get());
    }
    for (int i = 0; i < std::min(pages.Count(), 2); ++i) {
        platform::TBitmap screen;
        screen.SetSize(800, 1100);
        pages.DrawPage(i, screen.Canvas(), 1, 1, 0, 0);
    }
    pages.Print();
    frxSetPrinterSystem(nullptr);

    QFile errors(dir.filePath(QStringLiteral("errors.txt")));
    ASSERT_TRUE(errors.open(QIODevice::WriteOnly));
    errors.write((loadErrors + report.Errors()).join(QLatin1Char('\n')).toUtf8());
    testsupport::WritePeakMemory(dir);
}

// Run by RunInChild only.
TEST(HostileInputChild, DISABLED_Run)
{
    const HostileCase* c = FindCase(qEnvironmentVariable(kCaseVariable));
    ASSERT_NE(c, nullptr);
    RunCase(*c, QDir(qEnvironmentVariable(kDirVariable)));
}

testsupport::ChildResult RunInChild(const HostileCase& c, const QDir& dir)
{
    QProcessEnvironment env;
    env.insert(QLatin1String(kCaseVariable), QLatin1String(c.name));
    env.insert(QLatin1String(kDirVariable), dir.path());
    return testsupport::RunTestInChild(QStringLiteral("HostileInputChild.DISABLED_Run"), env, dir);
}

QString RunTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    testsupport::WaitForExit(process, 60);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

// Numbers of the PDF, its streams unpacked, that are not finite or have
// more integer digits than any page needs.
QStringList OutlandishNumbers(const QString& pdf, const QString& plain)
{
    int exitCode = 0;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, plain},
            &exitCode);
    QFile file(plain);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(qpdf could not unpack the file)")};
    static const QRegularExpression outlandish(QStringLiteral("^[-+]?(inf|nan|\\d{14,}(\\.\\d*)?)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QByteArray& token : file.readAll().simplified().split(' '))
        if (const QString t = QString::fromLatin1(token); outlandish.match(t).hasMatch() && !found.contains(t))
            found << t.left(40);
    return found;
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {
protected:
    // An ordinary page's peak, measured the same way once per test program.
    static double OrdinaryMiB()
    {
        static const double peak = [] {
            QTemporaryDir dir;
            const testsupport::ChildResult result = RunInChild(kCases[0], QDir(dir.path()));
            EXPECT_TRUE(result.finished) << result.output.right(3000).toStdString();
            return result.peakMiB;
        }();
        return peak;
    }
};

TEST_P(HostileInput, FinishesInAnOrdinaryPagesMemoryWithValidFiles)
{
    // Above an ordinary page's peak: room for one reduced picture and the
    // allocator's slack, far below any row's cost before its mend.
    constexpr double kSlackMiB = 24;
    const HostileCase& c = GetParam();
    QTemporaryDir dir;
    const testsupport::ChildResult result = RunInChild(c, QDir(dir.path()));
    ASSERT_TRUE(result.finished) << result.output.right(3000).toStdString();
    EXPECT_LT(result.peakMiB, OrdinaryMiB() + testsupport::ChildBoundMiB(c.allowanceMiB, kSlackMiB))
        << "an ordinary page's peak is " << OrdinaryMiB() << " MiB"
        << (testsupport::kAddressSanitizer ? " (under the address sanitizer)" : "");
    std::cout << "[ peak     ] " << c.name << ": " << result.peakMiB << " MiB, an ordinary page's "
              << OrdinaryMiB() << " MiB\n";
    for (const char* told : {c.error, c.loadError}) {
        if (told == nullptr)
            continue;
        QFile errors(QDir(dir.path()).filePath(QStringLiteral("errors.txt")));
        ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(errors.readAll());
        EXPECT_TRUE(written.contains(QString::fromUtf8(told))) << written.toStdString();
    }
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    int exitCode = 0;
    const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();
    // A report without pages is exported as an empty page tree, which text
    // extraction has nothing to read from.
    if (RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}, &exitCode).trimmed() != u"0") {
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(text.contains(QLatin1String("Syntax Error"))) << text.toStdString();
    }
    for (const QString& number : OutlandishNumbers(pdf, QDir(dir.path()).filePath(QStringLiteral("plain.pdf"))))
        ADD_FAILURE() << "the PDF holds the number " << number.toStdString();
    if (c.spreadsheetMiB > 0) {
        const QFileInfo xls(QDir(dir.path()).filePath(QStringLiteral("out.xls")));
        ASSERT_TRUE(xls.exists());
        EXPECT_LT(xls.size() / 1048576.0, c.spreadsheetMiB);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, ::testing::ValuesIn(std::begin(kCases) + 1, std::end(kCases)),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             QString name = QString::fromUtf8(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

} // namespace
} // namespace vizadivive
