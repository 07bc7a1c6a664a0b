/*
 * Saves reports to bytes and loads them back through streams, database fields, hex text,
 * templates, component streams and files. Sameness is judged by saving again and comparing bytes,
 * so a sample report is filled with many kinds of content. Bad input must end in one of two ways:
 * refused, with the report left as it was, or loaded, with the losses listed in LoadErrors.
 * Damaged input comes from patching or cutting fixtures, at offsets found by walking the layout
 * with the program's own readers. Most tests install a prompt recorder first, because the number
 * and text of message boxes are part of what is checked.
 */
#include "platform/data/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "expect_raises.h"
#include "zz_report_fixture.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/object_streaming.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/styles.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zivurozuzidev;
using testsupport::ExpectRaises;

namespace {

// A file that will not open is reported with EXPECT, since ASSERT cannot be used in a function
// that returns a value; the caller then goes on with an empty array.
QByteArray ReadFixture(const QString& name)
{
    QFile file(QStringLiteral(KELVORA_TEST_DATA "/zivurozuzidev/files/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray Saved(TRMReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// False means the bytes were refused. A file read with losses still gives true, so callers look at
// LoadErrors as well.
bool Load(TRMReport& report, const QByteArray& bytes)
{
    platform::TMemoryStream stream(bytes);
    return report.LoadFromStream(stream);
}

// The page owns the object once it is added, and the returned pointer is valid only as long as the
// page keeps it. NeedCreateName is cleared before adding and the name set after, the same order
// FillReport uses for its bands.
template <class T>
T* Put(TRMCustomPage* page, const QString& name)
{
    auto view = std::make_unique<T>();
    view->NeedCreateName = false;
    T* placed = view.get();
    page->AddObject(std::move(view));
    placed->SetName(name);
    return placed;
}

// A report with every page kind, every band kind, the built-in objects, a
// dialog component, a dictionary variable, a text style and a script.
void FillReport(TRMReport& report)
{
    report.Title = QStringLiteral("销售");
    report.Author = QStringLiteral("作者");
    report.Script()->SetText(QStringLiteral("begin\r\n  Memo1.Visible := True;\r\nend."));
    report.SetDoublePass(true);
    report.SetReportFlags(2);
    // The cast is unchecked and holds only because the class name asked for is that of
    // TRMReportPage.
    auto* page = static_cast<TRMReportPage*>(report.Pages().Add(RMCreatePageByClassName(&report, "TRMReportPage")));
    page->SetName("Page1");
    page->SetColumnCount(2);
    page->SetOutlineText("大纲");
    int top = 0;
    for (int kind = 0; kind < RMBandTypeCount; ++kind) {
        // rmbtNone is a value of the enum but no band that could be created.
        if (TRMBandType(kind) == TRMBandType::rmbtNone)
            continue;
        std::unique_ptr<TRMBand> band = RMNewBand(TRMBandType(kind));
        band->NeedCreateName = false;
        // Steps of 10000 with a height of 8000 keep the bands apart: the first runs from 10000 to
        // 18000, the next starts at 20000.
        band->SetnmTop(top += 10000);
        band->SetnmHeight(8000);
        TRMBand* placed = band.get();
        page->AddObject(std::move(band));
        // Named after the enum value, not the running count, so skipping rmbtNone leaves a gap in
        // the numbers.
        placed->SetName(QStringLiteral("Band%1").arg(kind));
    }
    auto* memo = Put<TRMMemoView>(page, "Memo1");
    // The quotes inside the brackets have to survive the round trip as well.
    memo->Memo()->SetText(QStringLiteral("[A.\"name\"]"));
    memo->SetnmWidth(50000);
    Put<TRMPictureView>(page, "Picture1");

    auto* dialog = static_cast<TRMDialogPage*>(report.Pages().Add(std::make_unique<TRMDialogPage>(&report)));
    dialog->SetName("DialogPage1");
    Put<TRMDialogComponent>(dialog, "Component1")->SetParentControl("Panel1");
    report.Pages().Add(std::make_unique<TRMDataPage>(&report))->SetName("Data");

    report.Dictionary()->Variables()->SetVariable("Tax", platform::Variant(QStringLiteral("0.17")));
    report.TextStyles()->Add()->SetStyleName("标题");
}

// Keeps the dialog component's class registered for one scope. The round-trip tests hold one while
// they load the filled report, and the destructor removes the registration so that it does not
// reach later tests.
class TRegisteredComponent {
public:
    TRegisteredComponent() { RMRegisterControl(RMViewClass<TRMDialogComponent>(), "RM_DialogComponent", -1); }
    ~TRegisteredComponent() { RMUnregisterClass("TRMDialogComponent"); }
};

} // namespace

TEST(ReportFiles, SaveLoadSaveGivesTheSameBytes)
{
    zztest::TScopedPrompts prompts;
    TRegisteredComponent registered;
    TRMReport report(nullptr);
    FillReport(report);
    // The reference for everything below; loading it and saving again must not change a byte.
    const QByteArray first = Saved(report);

    TRMReport loaded(nullptr);
    ASSERT_TRUE(Load(loaded, first));
    EXPECT_TRUE(loaded.LoadErrors().isEmpty()) << loaded.LoadErrors().join('\n').toStdString();
    EXPECT_EQ(Saved(loaded), first);
    ASSERT_EQ(loaded.Pages().Count(), 3);
    // 21 bands, the memo and the picture.
    EXPECT_EQ(loaded.Pages().Pages(0)->Count(), 23);
    EXPECT_EQ(loaded.Pages().Pages(1)->ClassName(), "TRMDialogPage");
    EXPECT_EQ(loaded.Pages().Pages(2)->ClassName(), "TRMDataPage");
    EXPECT_NE(loaded.FindObject("Memo1"), nullptr);
    EXPECT_NE(loaded.FindObject("Band20"), nullptr);
    EXPECT_EQ(loaded.Title, "销售");
    // Two line breaks and an unterminated last line make three lines.
    EXPECT_EQ(loaded.Script()->Count(), 3);
    EXPECT_TRUE(loaded.DoublePass());
    EXPECT_TRUE(loaded.AutoSetPageLength());
    EXPECT_TRUE(prompts.recorder->boxes.isEmpty());

    // The header end and the pages stream's end are absolute positions.
    platform::TMemoryStream stream(first);
    // The signature is a string with its own length, so the header end is reached by reading past
    // it and two words, not at a fixed offset.
    RMReadString(stream);
    RMReadWord(stream);
    RMReadWord(stream);
    const qint32 headerEnd = RMReadInt32(stream);
    stream.SetPosition(headerEnd);
    // The report was saved from position 0, so the absolute end of the pages stream equals the
    // size of the whole image.
    EXPECT_EQ(RMReadInt32(stream), first.size());
}

TEST(ReportFiles, TheFileImageTravelsThroughFieldsAndEightBitText)
{
    zztest::TScopedPrompts prompts;
    TRegisteredComponent registered;
    TRMReport report(nullptr);
    FillReport(report);
    const QByteArray image = Saved(report);
    // Two upper-case hex digits for each byte and a closing '#': a byte 0x4F is written as "4F".
    const QByteArray text = image.toHex().toUpper() + '#';

    platform::TDataSet table(nullptr);
    table.FieldDefs() = {{QStringLiteral("Image"), platform::ftBlob},
                         {QStringLiteral("Text"), platform::ftMemo},
                         {QStringLiteral("Number"), platform::ftInteger}};
    table.Open();
    table.Append();
    report.SaveToBlobField(table.FieldByName(QStringLiteral("Image")));
    report.SaveToMemoField(table.FieldByName(QStringLiteral("Text")));
    // The row is posted before the fields are read back, so the checks see stored values.
    table.Post();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Image")).AsBytes(), image);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Text")).AsString().toLatin1(), text);
    EXPECT_EQ(report.SaveToAnsiString(), text);

    // Each loader fills a fresh report, so no way of loading can lean on what another left behind.
    const struct {
        const char* what;
        std::function<bool(TRMReport&)> load;
    } loads[] = {
        {"blob field", [&](TRMReport& r) { return r.LoadFromBlobField(table.FieldByName(QStringLiteral("Image"))); }},
        {"memo field", [&](TRMReport& r) { return r.LoadFromMemoField(table.FieldByName(QStringLiteral("Text"))); }},
        {"8-bit text", [&](TRMReport& r) { return r.LoadFromAnsiString(text); }},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.what);
        TRMReport loaded(nullptr);
        ASSERT_TRUE(load.load(loaded));
        EXPECT_EQ(Saved(loaded), image);
    }

    // What cannot hold or be a report file leaves the report as it was.
    TRMReport kept(nullptr);
    // One loaded report goes through all the bad inputs below, and only at the end is it compared
    // with the image.
    ASSERT_TRUE(Load(kept, image));
    // A field of the wrong type and text that is not hex are the caller's mistakes, so they raise
    // an exception and show no box.
    ExpectRaises<platform::EReadError>(
        [&] { kept.LoadFromBlobField(table.FieldByName(QStringLiteral("Text"))); },
        QStringLiteral("字段 Text 不是二进制大对象字段，不能存放报表"));
    ExpectRaises<platform::EReadError>(
        [&] { kept.LoadFromMemoField(table.FieldByName(QStringLiteral("Number"))); },
        QStringLiteral("字段 Number 不是备注字段，不能存放报表"));
    ExpectRaises<platform::EReadError>([&] { kept.LoadFromAnsiString("4G"); },
                                       QStringLiteral("报表文本不是十六进制数字"));
    // Valid hex that decodes to twelve bytes, but not to a report. This is refused through the
    // return value, the error flag and one box, not by an exception.
    EXPECT_FALSE(kept.LoadFromAnsiString(QByteArray("00112233445566778899AABB#")));
    EXPECT_TRUE(kept.ErrorFlag());
    EXPECT_EQ(Saved(kept), image);
    EXPECT_EQ(prompts.recorder->boxes.size(), 1) << "the refused image is said once";
}

TEST(ReportFiles, OlderVersionsAndOtherForms)
{
    zztest::TScopedPrompts prompts;
    struct TRow {
        const char* file;
        int version;
        int objects;
        quint32 flags;
        TRMCompositeMode mode;
        bool convertNulls;
        // The class name the single load error has to mention; empty when the file must load
        // without loss.
        const char* error;
    };
    // Before 52 no unit block, no header end and no flags; before 64 the
    // composite mode is reset; up to 64 the script is 8-bit text; up to 65
    // the pages stream runs to the end of the file.
    const TRow rows[] = {
        {"v70.rls", 70, 2, 2, TRMCompositeMode::rmPagePerPage, true, ""},
        {"v51.rls", 51, 1, 0, TRMCompositeMode::rmReportPerReport, false, ""},
        {"v64.rls", 64, 1, 2, TRMCompositeMode::rmPagePerPage, true, ""},
        {"v65.rls", 65, 1, 2, TRMCompositeMode::rmPagePerPage, true, ""},
        {"grid_signature.rls", 70, 1, 2, TRMCompositeMode::rmPagePerPage, true, ""},
        {"v69_crossview.rls", 69, 1, 2, TRMCompositeMode::rmPagePerPage, true, "TRMDBCrossView"},
    };
    for (const TRow& row : rows) {
        TRMReport report(nullptr);
        ASSERT_TRUE(Load(report, ReadFixture(row.file))) << row.file;
        EXPECT_EQ(report.FileVersion, row.version) << row.file;
        ASSERT_EQ(report.Pages().Count(), 1) << row.file;
        // Only objects that could be created are counted. The cross view is lost from its page,
        // which leaves the memo as the one object.
        EXPECT_EQ(report.Pages().Pages(0)->Count(), row.objects) << row.file;
        EXPECT_EQ(report.ReportFlags(), row.flags) << row.file;
        EXPECT_EQ(report.PageCompositeMode(), row.mode) << row.file;
        EXPECT_EQ(report.ConvertNulls(), row.convertNulls) << row.file;
        // One expected text serves all versions, including those that store the script as 8-bit
        // text.
        EXPECT_EQ(report.Script()->Text(), "begin\r\nend.\r\n") << row.file;
        EXPECT_EQ(report.Title, "销售") << row.file;
        EXPECT_EQ(report.nmPrintOffsetLeft(), 2000) << row.file;
        EXPECT_NE(report.FindObject("Memo1"), nullptr) << row.file;
        EXPECT_NE(report.Dictionary()->Variables()->Count(), 0) << row.file;
        if (*row.error == 0) {
            EXPECT_TRUE(report.LoadErrors().isEmpty()) << row.file;
        } else {
            // The load succeeded, yet the error flag is set: it marks losses as well as refusals.
            EXPECT_TRUE(report.ErrorFlag());
            ASSERT_EQ(report.LoadErrors().size(), 1);
            EXPECT_TRUE(report.LoadErrors()[0].contains(row.error)) << report.LoadErrors()[0].toStdString();
            EXPECT_TRUE(report.LoadErrors()[0].startsWith(
                "Opened report contains the following non-plugged components:"));
        }
    }
    // The missing add-in was shown, once.
    EXPECT_EQ(prompts.recorder->boxes.size(), 1);

    TRMReport empty(nullptr);
    ASSERT_TRUE(Load(empty, ReadFixture("no_pages.rls")));
    EXPECT_EQ(empty.Pages().Count(), 0);
    // A report without pages is also written back byte for byte.
    EXPECT_EQ(Saved(empty), ReadFixture("no_pages.rls"));
}

TEST(ReportFiles, TemplatesKeepTheReportHeader)
{
    zztest::TScopedPrompts prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rmt");
    // Works on a copy, and the name passed below has no extension: LoadTemplate has to add ".rmt"
    // itself.
    QFile::copy(QStringLiteral(KELVORA_TEST_DATA "/zivurozuzidev/files/empty_bitmap.rmt"), path);

    TRMReport report(nullptr);
    report.Title = "保留";
    platform::TStringList description;
    platform::TBitmap bitmap;
    ASSERT_TRUE(report.LoadTemplate(dir.filePath("t"), &description, &bitmap));
    EXPECT_EQ(description.Text(), "订单模板\r\n第二行\r\n");
    EXPECT_TRUE(bitmap.Empty());
    // The template brings pages but must not touch the title that was set before loading.
    EXPECT_EQ(report.Title, "保留");
    EXPECT_NE(report.FindObject("Memo1"), nullptr);

    const QString again = dir.filePath("again");
    report.SaveTemplate(again, &description, &bitmap);
    QFile saved(again + ".rmt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Saving adds the extension too and reproduces the original template exactly.
    EXPECT_EQ(saved.readAll(), ReadFixture("empty_bitmap.rmt"));

    // A proper report file under a template's extension: the content decides, so it is refused
    // with a message.
    QFile::copy(QStringLiteral(KELVORA_TEST_DATA "/zivurozuzidev/files/v70.rls"), dir.filePath("r.rmt"));
    EXPECT_FALSE(report.LoadTemplate(dir.filePath("r.rmt"), nullptr, nullptr));
    ASSERT_EQ(prompts.recorder->boxes.size(), 1);
    EXPECT_TRUE(prompts.recorder->boxes[0].contains(RMLoadStr(47502)));
    // A missing template throws, whereas LoadFromFile answers false for a missing report.
    EXPECT_THROW(report.LoadTemplate(dir.filePath("missing"), nullptr, nullptr), platform::EFOpenError);
}

TEST(ReportFiles, ADamagedTemplateShowsWhatItLost)
{
    // The last byte cut off: the description reads, the pages stream's end
    // lies past the file.
    const QByteArray cut = ReadFixture("empty_bitmap.rmt").chopped(1);
    zztest::TScopedPrompts prompts;
    TRMReport report(nullptr);
    platform::TStringList description;
    platform::TMemoryStream stream(cut);
    // True despite the damage, because the template could be read in part; the loss appears in
    // LoadErrors and in one box.
    ASSERT_TRUE(report.LoadTemplateFromStream(stream, &description, nullptr));
    EXPECT_EQ(description.Text(), "订单模板\r\n第二行\r\n");
    ASSERT_FALSE(report.LoadErrors().isEmpty());
    EXPECT_TRUE(report.LoadErrors().join('\n').contains("页面流结尾"));
    ASSERT_EQ(prompts.recorder->boxes.size(), 1);
    EXPECT_TRUE(prompts.recorder->boxes[0].contains("页面流结尾"));
}

namespace {

// The v70 fixture with one change at a byte found from its layout.
QByteArray Damaged(const std::function<void(QByteArray&, int pagesStart)>& change)
{
    // Each call starts from a fresh copy of the fixture, so changes never add up.
    QByteArray bytes = ReadFixture("v70.rls");
    platform::TMemoryStream stream(bytes);
    RMReadString(stream);
    RMReadWord(stream);
    RMReadWord(stream);
    // The header end is also where the pages stream starts. It is read from the file, so no offset
    // has to be written down here.
    const int pagesStart = RMReadInt32(stream);
    change(bytes, pagesStart);
    return bytes;
}

// Position of the first object record's type byte: after the stream end and
// the first page.
int FirstObject(const QByteArray& bytes, int pagesStart)
{
    TRMReport scratch(nullptr);
    platform::TMemoryStream stream(bytes);
    // Skips the 4-byte stream end and one more byte, which leads to the first page's class name.
    stream.SetPosition(pagesStart + 4 + 1);
    RMReadString(stream);
    // The page is there only to read its own record, which leaves the stream at the first object.
    // This works only while the fixture's first page is a TRMReportPage.
    TRMReportPage page(&scratch, 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
    page.LoadFromStream(stream);
    return int(stream.Position());
}

void PutInt32(QByteArray& bytes, int at, qint32 value)
{
    // Low byte first, as the file stores it: 1 << 30 becomes 00 00 00 40. Four existing bytes are
    // overwritten, so the size and all later offsets stay the same.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

TEST(ReportFiles, RefusedAndDamagedFiles)
{
    struct TRow {
        const char* what;
        QByteArray bytes;
        // Refused rows check that the report is unchanged, so their page and object counts are not
        // used.
        bool refused;
        int pages;
        int objects;
        const char* error;
    };
    // Strings in the file are a count word, another word and then 16-bit characters, with the
    // count two higher than the number of characters. So the signature's second character is at
    // byte 6, and the page class patch hits the fourth character of the name.
    const TRow rows[] = {
        {"empty", QByteArray(), true, 0, 0, ""},
        {"9 bytes", ReadFixture("v70.rls").left(9), true, 0, 0, ""},
        {"wrong signature", Damaged([](QByteArray& b, int) { b[6] = 'X'; }), true, 0, 0, "不是ZivuroZuzidev报表文件"},
        {"version 71", Damaged([](QByteArray& b, int) { b[64] = 71; }), true, 0, 0, "不支持的rmf格式"},
        {"marker 101", Damaged([](QByteArray& b, int start) { b[FirstObject(b, start)] = char(101); }), false, 1, 0,
         "101"},
        {"page index 7 of 1",
         Damaged([](QByteArray& b, int start) {
             const int at = FirstObject(b, start);
             // The object's name string follows its type byte. With a count of 13 it takes 2 + 2 +
             // 2 * 11 = 26 bytes, so the end offset is at at + 27 and the page index 4 bytes
             // later, at at + 31. The message counts pages from one, hence page 8 for index 7.
             const int nameUnits = quint8(b[at + 1]) | (quint8(b[at + 2]) << 8);
             b[at + 1 + 2 + 2 * (nameUnits - 2) + 2 + 4] = 7;
         }),
         false, 1, 1, "第 8 页"},
        {"end offset past the end",
         Damaged([](QByteArray& b, int start) {
             const int at = FirstObject(b, start);
             const int nameUnits = quint8(b[at + 1]) | (quint8(b[at + 2]) << 8);
             // The same walk, stopping at the end offset, which is made to point 100 bytes past
             // the end of the file.
             PutInt32(b, at + 1 + 2 + 2 * (nameUnits - 2) + 2, b.size() + 100);
         }),
         false, 1, 0, "页面流"},
        {"unknown page class",
         Damaged([](QByteArray& b, int start) { b[start + 4 + 1 + 2 + 2 + 2 * 3] = 'X'; }), false, 0, 0,
         "未知的页面类"},
        {"stream end past the file", Damaged([](QByteArray& b, int start) { PutInt32(b, start, 1 << 30); }), false, 0,
         0, "页面流结尾"},
    };
    for (const TRow& row : rows) {
        // A new recorder for each row, so the box count belongs to that row alone.
        zztest::TScopedPrompts prompts;
        TRMReport report(nullptr);
        report.Title = "原来的";
        // The title and this page show whether a refusal leaves the report alone. In a damaged but
        // accepted file the page must go, even when no page could be read in its place.
        report.Pages().Add(RMCreatePageByClassName(&report, "TRMReportPage"));
        EXPECT_EQ(Load(report, row.bytes), !row.refused) << row.what;
        if (row.refused) {
            EXPECT_EQ(report.Title, "原来的") << row.what;
            EXPECT_EQ(report.Pages().Count(), 1) << row.what;
            EXPECT_TRUE(report.ErrorFlag()) << row.what;
            // Rows without an expected text leave the message box unchecked.
            if (*row.error != 0) {
                ASSERT_EQ(prompts.recorder->boxes.size(), 1) << row.what;
                EXPECT_TRUE(prompts.recorder->boxes[0].contains(QString::fromUtf8(row.error))) << row.what;
            }
            continue;
        }
        EXPECT_EQ(report.Pages().Count(), row.pages) << row.what;
        if (row.pages > 0) {
            EXPECT_EQ(report.Pages().Pages(0)->Count(), row.objects) << row.what;
        }
        ASSERT_FALSE(report.LoadErrors().isEmpty()) << row.what;
        EXPECT_TRUE(report.LoadErrors().join('\n').contains(QString::fromUtf8(row.error)))
            << row.what << ": " << report.LoadErrors().join('\n').toStdString();
        ASSERT_EQ(prompts.recorder->boxes.size(), 1) << row.what;
    }
}

TEST(ReportFiles, EveryCutOfAFileIsRefusedOrListed)
{
    zztest::TScopedPrompts prompts;
    const QByteArray whole = ReadFixture("v70.rls");
    // Covers each proper prefix from the empty one up to one byte short; the complete file is left
    // out because it loads without errors.
    for (int size = 0; size < whole.size(); ++size) {
        TRMReport report(nullptr);
        const bool loaded = Load(report, whole.left(size));
        // A cut may be accepted only if it is reported: loading with an empty error list is the
        // one outcome that fails.
        if (loaded) {
            EXPECT_FALSE(report.LoadErrors().isEmpty()) << size;
        } else {
            EXPECT_TRUE(report.ErrorFlag()) << size;
        }
        // Whatever was read saves and reads back.
        TRMReport again(nullptr);
        if (loaded) {
            EXPECT_TRUE(Load(again, Saved(report))) << size;
        }
    }
}

TEST(ReportFiles, ARefusedOrDamagedFileIsNotSavedOver)
{
    zztest::TScopedPrompts prompts;
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.rls");
    {
        // The inner scope closes the file, so its bytes are on disk before the report reads it.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a report at all");
    }
    TRMReport report(nullptr);
    EXPECT_FALSE(report.LoadFromFile(bad));
    // The report does not take on the refused file's name, so a later save cannot be aimed at that
    // file.
    EXPECT_TRUE(report.FileName().isEmpty());
    EXPECT_FALSE(report.LoadFromFile(dir.filePath("missing")));

    // A file read with losses: saving onto it asks, and No keeps it.
    const QString damaged = dir.filePath("damaged.rls");
    const QByteArray bytes = Damaged([](QByteArray& b, int start) { b[FirstObject(b, start)] = char(101); });
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(report.LoadFromFile(dir.filePath("damaged")));
    // Loaded without an extension, yet the name kept has ".rls", so the save below is recognised
    // as going onto the same file.
    EXPECT_EQ(report.FileName(), damaged);
    prompts.recorder->boxes.clear();
    // Records the question like its base, then answers No in the user's place.
    struct TNo : zztest::TRecordingPrompts {
        int MessageBox(const QString& text, const QString& caption, quint32 flags) override
        {
            TRecordingPrompts::MessageBox(text, caption, flags);
            return platform::IDNO;
        }
    };
    auto previous = platform::SetPromptService(std::make_unique<TNo>());
    EXPECT_FALSE(report.SaveToFile(damaged));
    // The cast holds because a TNo was installed just above; the pointer is used only until the
    // previous service is put back.
    auto* asked = static_cast<TNo*>(&platform::Prompts());
    ASSERT_EQ(asked->boxes.size(), 1);
    // A recorded box ends with its flags as a number. MB_DEFBUTTON2 makes No the default, so
    // pressing Enter does not overwrite the file.
    EXPECT_TRUE(asked->boxes[0].endsWith(QString::number(platform::MB_YESNO | platform::MB_ICONWARNING |
                                                         platform::MB_DEFBUTTON2)));
    platform::SetPromptService(std::move(previous));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After No, the damaged original still has to be there byte for byte.
    EXPECT_EQ(file.readAll(), bytes);
    // Elsewhere it saves without asking.
    EXPECT_TRUE(report.SaveToFile(dir.filePath("copy")));
    EXPECT_TRUE(QFile::exists(dir.filePath("copy.rls")));
}

// An object record whose flags claim the object is owned by another (as a
// cross-tab's memos are, which their owner writes itself) still is the
// page's: it stays, saves, and a second save gives the first one's bytes.
TEST(ReportFiles, AnObjectRecordFlaggedAsOwnedStaysThePages)
{
    zztest::TScopedPrompts prompts;
    constexpr quint32 marked = 0x0A5A5A01; // a flag word found once in the file
    QByteArray bytes;
    {
        TRMReport report(nullptr);
        auto* page = report.Pages().Add(RMCreatePageByClassName(&report, "TRMReportPage"));
        Put<TRMMemoView>(page, "Band1Memo")->SetFlags(marked);
        bytes = Saved(report);
    }
    QByteArray word(4, '\0');
    // Built with the same low-byte-first order as the file, so the search compares like with like.
    PutInt32(word, 0, qint32(marked));
    const qsizetype at = bytes.indexOf(word);
    ASSERT_GE(at, 0);
    // A second match would leave it open which one is the flag word, and the patch could hit other
    // data.
    ASSERT_EQ(bytes.indexOf(word, at + 1), -1);
    PutInt32(bytes, int(at), qint32(marked | rmflags::SubObject));

    TRMReport loaded(nullptr);
    ASSERT_TRUE(Load(loaded, bytes));
    auto* memo = dynamic_cast<TRMView*>(loaded.FindObject("Band1Memo"));
    ASSERT_NE(memo, nullptr);
    // Loading clears the mark, since an object counted as another's would be left for that owner
    // to write.
    EXPECT_FALSE(memo->IsSubObject());
    const QByteArray first = Saved(loaded);
    TRMReport again(nullptr);
    ASSERT_TRUE(Load(again, first));
    EXPECT_NE(again.FindObject("Band1Memo"), nullptr);
    EXPECT_EQ(Saved(again), first);
}

TEST(ReportFiles, ObjectsPastThe256thPageAreRefusedBeforeWriting)
{
    TRMReport report(nullptr);
    // The last of the 257 pages has index 256, one more than a single byte can hold.
    for (int i = 0; i < 257; ++i)
        report.Pages().Add(std::make_unique<TRMDataPage>(&report));
    platform::TMemoryStream fine;
    // The number of pages alone is no obstacle: empty pages save, and only an object on the last
    // one makes the save fail.
    report.SaveToStream(fine);
    Put<TRMMemoView>(report.Pages().Pages(256), "Memo1");
    platform::TMemoryStream stream;
    EXPECT_THROW(report.SaveToStream(stream), platform::EWriteError);
    // The check comes before the first write, so a refused save leaves no partial output.
    EXPECT_EQ(stream.Size(), 0);
}

TEST(ReportFiles, AComponentStreamCarriesTheReportOnlyWhenAsked)
{
    zztest::TScopedPrompts prompts;
    for (const bool store : {true, false}) {
        TRMReport report(nullptr);
        report.SetName("RMReport1");
        FillReport(report);
        report.SetStoreInDFM(store);
        platform::TMemoryStream stream;
        RMWriteObjectToStream(stream, &report);
        // Writing leaves the position at the end, so the stream is rewound before reading.
        stream.SetPosition(0);
        TRMReport read(nullptr);
        RMReadObjectFromStream(stream, &read);
        // With storing off the component itself still reads back, but with no pages and an empty
        // title.
        EXPECT_EQ(read.Pages().Count(), store ? 3 : 0) << store;
        EXPECT_EQ(read.Title, store ? "销售" : "") << store;
    }
}

TEST(ReportFiles, AResourceTheProgramLacksLoadsNothing)
{
    zztest::TScopedPrompts prompts;
    TRMReport report(nullptr);
    report.Title = "原来的";
    EXPECT_FALSE(report.LoadFromResourceName("NoSuchReport"));
    EXPECT_FALSE(report.LoadFromResourceID(12));
    EXPECT_EQ(report.Title, "原来的");
    // A missing resource is reported only by the return value, without the box a refused image
    // brings up.
    EXPECT_TRUE(prompts.recorder->boxes.isEmpty());
}
