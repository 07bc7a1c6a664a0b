/*
 * Tests the barcode object by its pictures, its stored record and its editor. The picture tests
 * build a view with Bar, export it with GetExportGraphic, and pass the image to a barcode reader
 * or count its dark and red pixels. The editor tests share a fixture that registers a recording
 * designer and a recording prompt service globally and takes both out again afterwards. Their
 * steps run while the dialog is open: Edit queues them first, because ShowEditor comes back only
 * when the dialog has closed.
 */
#include "barcode_reader.h"
#include "pixel_counts.h"
#include "platform/graphics/barcode_symbologies.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/barcode/st_barcode_form.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zz_null_designer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The barcode object over the one-dimensional component: every kind read
// back by a scanner at each right angle, what the memo line gives each kind,
// the red message of a refused code, its record, and its editor driven as a
// user does.
namespace {

using namespace zivurozuzidev;
using pixelcounts::DarkPixels;
using pixelcounts::RedPixels;
using platform::TStBarCodeType;



// The default square gives the bars the same room at every right angle; a test that does not
// rotate can pass a flatter size.
std::unique_ptr<TRMBarCodeView> Bar(TStBarCodeType type, const QString& line, int width = 360, int height = 360)
{
    auto view = std::make_unique<TRMBarCodeView>();
    view->SetspBounds(0, 0, width, height);
    view->BarCodeInfo()->SetBarCodeType(type);
    view->Memo()->SetText(line);
    // No frame lines in the picture the scanner gets.
    view->LeftFrame()->SetVisible(false);
    view->TopFrame()->SetVisible(false);
    view->RightFrame()->SetVisible(false);
    view->BottomFrame()->SetVisible(false);
    return view;
}

TEST(BarCodeObject, EveryKindReadsAsItsCodeAtEachRightAngle)
{
    struct Case {
        TStBarCodeType type;
        const char* line;
        const char* format;
        // For UPC-A 03600029145 the digits in odd places add up to 14 and the others to 16; 3·14 +
        // 16 = 58, so the check digit is 2. The seven digits of the ITF row become eight with
        // their check digit 0, an even count, which that code needs because it stores digits in
        // pairs. Codabar is read without its start and stop letters A and B.
        const char* read; // with the check characters the component adds
        // Subset A has no small letters, B has them, and C stores pairs of digits, hence the three
        // different Code 128 lines.
        platform::TStCode128CodeSubset subset = platform::csCodeB;
        // Off for the Code 39 row, so that its expected text is the memo line with no character
        // added.
        bool check = true;
    } const cases[] = {
        {platform::bcUPC_A, "03600029145", "UPC-A", "036000291452"},
        {platform::bcUPC_E, "0425261", "UPC-E", "04252614"},
        {platform::bcEAN_8, "9638507", "EAN-8", "96385074"},
        {platform::bcEAN_13, "590123412345", "EAN-13", "5901234123457"},
        {platform::bcInterleaved2of5, "1234567", "ITF", "12345670"},
        {platform::bcCodabar, "A40156B", "Codabar", "40156"},
        {platform::bcCode39, "KV-1001", "Code39", "KV-1001", platform::csCodeB, false},
        // Code 93 takes only numbers from the memo, as the numeric kinds do.
        {platform::bcCode93, "2026121", "Code93", "2026121"},
        {platform::bcCode128, "ABC-12", "Code128", "ABC-12", platform::csCodeA},
        {platform::bcCode128, "Kv-1001", "Code128", "Kv-1001", platform::csCodeB},
        {platform::bcCode128, "123456", "Code128", "123456", platform::csCodeC},
    };
    std::vector<QImage> pictures;
    std::vector<std::string> names;
    for (const Case& c : cases)
        for (const auto angle : {rmatNone, rmat90, rmat180, rmat270}) {
            auto view = Bar(c.type, QString::fromLatin1(c.line));
            view->BarCodeInfo()->SetCode128Subset(c.subset);
            view->BarCodeInfo()->SetAddCheckChar(c.check);
            view->BarCodeInfo()->SetRotationType(angle);
            pictures.push_back(view->GetExportGraphic(false));
            // The label is right as long as the four angles are numbered 0 to 3 in this order.
            names.push_back(std::string(c.line) + " at " + std::to_string(int(angle) * 90));
        }
    const auto found = testsupport::ReadBarcodesOfImages(pictures);
    // Results are matched to pictures by position, so the counts have to agree before names and
    // cases are indexed.
    ASSERT_EQ(found.size(), pictures.size());
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Each case added four pictures, one for each angle: picture 13 belongs to case 13 / 4 =
        // 3, the EAN-13 row, and is its second angle, 90 degrees.
        const Case& c = cases[i / 4];
        ASSERT_EQ(found[i].size(), 1u);
        EXPECT_EQ(found[i][0].format, QString::fromLatin1(c.format));
        EXPECT_EQ(found[i][0].text, QString::fromLatin1(c.read));
    }
}

TEST(BarCodeObject, Code11AndTheSupplementalCodeHaveTheirPatterns)
{
    // "1-2" with its C check (1·2 + 2·10 + 3·1 = 25, 25 mod 11 = 3): start,
    // 1, -, 2, 3, stop, each but the stop followed by a narrow gap.
    platform::TStBarCode code(nullptr);
    code.SetBarCodeType(platform::bcCode11);
    code.SetCode(QStringLiteral("1-2"));
    const platform::TStBarSymbol symbol = code.Encode();
    // Each literal is one character of the symbol, with bars and spaces taking turns. In 605060,
    // the character 1, the wide bars 6 stand first and last among narrow elements, and the final 0
    // is the gap.
    EXPECT_EQ(symbol.elements, QByteArray("506150" "605060" "506050" "515060" "615050" "50615"));
    EXPECT_TRUE(symbol.twoWidth);
    // The check character appears in the text although no setting asked for it: the component adds
    // it by default.
    EXPECT_EQ(symbol.text, QStringLiteral("1-23"));

    // EAN-13 with a two-digit add-on: the main symbol reads alone, the add-on
    // follows nine modules of space.
    code.SetBarCodeType(platform::bcEAN_13);
    code.SetSupplementalCode(QStringLiteral("12"));
    code.SetCode(QStringLiteral("590123412345"));
    const platform::TStBarSymbol ean = code.Encode();
    EXPECT_TRUE(ean.elements.startsWith(platform::BarcodeEan13Bars("5901234123457")));
    EXPECT_TRUE(ean.elements.endsWith(QByteArray("30303") + platform::BarcodeAddOn2Bars("12")));
    EXPECT_EQ(ean.text, QStringLiteral("5901234123457 12"));
    // EAN add-ons have two or five digits. Three are refused by the setter itself, and the earlier
    // value 12 stays in place.
    EXPECT_THROW(code.SetSupplementalCode(QStringLiteral("123")), platform::EStBarCodeError);
    EXPECT_EQ(code.SupplementalCode(), QStringLiteral("12"));
}

// Two kinds of failure are told apart. A line from which the kind takes nothing, such as ABC for
// EAN-13, gives an empty code and a picture with neither bars nor message. A line that is taken
// but cannot be encoded, such as small letters in Code 39, gives the message.
TEST(BarCodeObject, TheMemoLineGivesEachKindItsCodeAndARefusedCodeItsRedMessage)
{
    struct Case {
        TStBarCodeType type;
        const char* line;
        // Blanks and tabs around the digits are dropped, as the fourth row shows.
        const char* code;   // what the line gives the component
        bool bars;          // a symbol is drawn
        // A thirteenth EAN digit is compared with the computed one. For 590123412345 the sum is 17
        // + 3·22 = 83, which needs 7 to reach 90, so the line ending in 0 is refused.
        bool refused;       // the red message instead
    } const cases[] = {
        {platform::bcEAN_13, "ABC", "", false, false},
        {platform::bcCode39, "ABC", "ABC", true, false},
        {platform::bcCode93, "ABC", "", false, false},
        {platform::bcEAN_13, "  590123412345\t", "590123412345", true, false},
        {platform::bcEAN_13, "", "", false, false},
        {platform::bcCode39, "abc", "abc", false, true},
        {platform::bcUPC_A, "123", "123", false, true},
        {platform::bcEAN_13, "5901234123450", "5901234123450", false, true}, // wrong check digit
        {platform::bcCode128, "订单", "订单", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto view = Bar(c.type, QString::fromUtf8(c.line), 300, 100);
        EXPECT_EQ(view->CodeOfLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.code));
        const QImage image = view->GetExportGraphic(false);
        // Comparing with the flag checks both directions: when refused is false, a picture with
        // more than 20 red pixels fails too. The dark pixels work the same way with a limit of
        // 200.
        EXPECT_EQ(RedPixels(image) > 20, c.refused);
        EXPECT_EQ(DarkPixels(image) > 200, c.bars);
    }
}

TEST(BarCodeObject, TheRecordKeepsEverySettingAndTheRatiosInThousandths)
{
    TRMBarCodeView view;
    TRMBarCodeInfo& info = *view.BarCodeInfo();
    info.SetRotationType(rmat270);
    info.BarTextFont()->SetName(QStringLiteral("宋体"));
    info.SetAddCheckChar(false);
    info.SetBarCodeType(platform::bcEAN_8);
    info.SetBarColor(0x123456);
    info.SetBarToSpaceRatio(2.5);
    info.SetBarNarrowToWideRatio(3);
    // In thousandths this is 2000.4, which is kept as 2000, so the width comes back as exactly
    // 2.0. The ratios 2.5 and 3 fit without loss.
    info.SetBarWidth(2.0004);
    info.SetBearerBars(true);
    info.SetCode128Subset(platform::csCodeC);
    info.SetExtendedSyntax(true);
    info.SetShowCode(false);
    info.SetShowGuardChars(true);
    info.SetSupplementalCode(QStringLiteral("54321"));
    info.SetTallGuardBars(true);
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    stream.SetPosition(0);
    TRMBarCodeView back;
    back.LoadFromStream(stream);
    const TRMBarCodeInfo& b = *back.BarCodeInfo();
    EXPECT_EQ(b.RotationType(), rmat270);
    EXPECT_EQ(b.BarTextFont()->Name(), QStringLiteral("宋体"));
    EXPECT_FALSE(b.AddCheckChar());
    EXPECT_EQ(b.BarCodeType(), platform::bcEAN_8);
    EXPECT_EQ(b.BarColor(), 0x123456);
    EXPECT_EQ(b.BarToSpaceRatio(), 2.5);
    EXPECT_EQ(b.BarNarrowToWideRatio(), 3);
    EXPECT_EQ(b.BarWidth(), 2.0);
    EXPECT_TRUE(b.BearerBars());
    EXPECT_EQ(b.Code128Subset(), platform::csCodeC);
    EXPECT_TRUE(b.ExtendedSyntax());
    EXPECT_FALSE(b.ShowCode());
    EXPECT_TRUE(b.ShowGuardChars());
    EXPECT_EQ(b.SupplementalCode(), QStringLiteral("54321"));
    EXPECT_TRUE(b.TallGuardBars());
    // Comparing the whole records also covers stored values that the checks above do not name.
    platform::TMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), stream.Bytes());
}

TEST(BarCodeObject, RotationTurnsCounterClockwiseAboutTheCentre)
{
    // A bar at the left edge of a square picture ends at its bottom after a
    // quarter turn counter-clockwise.
    platform::TMetafile source;
    source.SetWidth(100);
    source.SetHeight(100);
    {
        // The canvas has to be gone before source is used, since a metafile receives its drawing
        // when its canvas is destroyed; the block sees to that.
        platform::TMetafileCanvas recorder(&source, 0);
        recorder.Brush()->SetColor(platform::clBlack);
        recorder.FillRect({0, 0, 10, 100});
    }
    platform::TMetafile turned;
    RMRotateMetafile(source, turned, 90);
    const QImage image = turned.ToImage();
    ASSERT_EQ(image.size(), QSize(100, 100));
    // After the turn the bar covers the rows from 90 down. The other two probes are its old place
    // at the left and the top edge, where a clockwise turn would have put it.
    EXPECT_EQ(qGray(image.pixel(50, 95)), 0);
    EXPECT_EQ(qGray(image.pixel(5, 50)), 255);
    EXPECT_EQ(qGray(image.pixel(50, 5)), 255);
}

// Notes the object's memo and kind at each change notification and answers
// the expression builder.
class Designer : public testsupport::ZzNullDesigner {
public:
    // Describe reads the view at the moment of the call, so the two notes differ only if the
    // editor writes to the object between them.
    void BeforeChange() override { calls << QStringLiteral("before ") + Describe(); }
    void AfterChange() override { calls << QStringLiteral("after ") + Describe(); }
    QString InsertExpression(TRMView*, const QString&) override { return expression; }
    QString Describe() const
    {
        // The kind is noted by its enum number: KV-1001 as Code 39 gives "KV-1001 7".
        return view->Memo()->Text().trimmed() + u' ' + QString::number(int(view->BarCodeInfo()->BarCodeType()));
    }
    // Has to be set before the designer is registered, because Describe reads through it directly.
    TRMBarCodeView* view = nullptr;
    QString expression;
    QStringList calls;
};

// Takes the place of message boxes: it keeps the text and returns at once, so no message waits for
// a click.
class Prompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return 1;
    }
    QStringList shown;
};

class BarCodeEditor : public ::testing::Test {
protected:
    BarCodeEditor()
    {
        auto service = std::make_unique<Prompts>();
        // The service is about to be moved away, so its address is taken first; the tests read
        // shown through it until the destructor puts the previous service back.
        prompts = service.get();
        previous = platform::SetPromptService(std::move(service));
        designer.view = &view;
        RMSetCurrentDesigner(&designer);
        view.Memo()->SetText(QStringLiteral("KV-1001"));
        view.BarCodeInfo()->SetBarCodeType(platform::bcCode39);
        view.BarCodeInfo()->SetBarToSpaceRatio(2);
    }
    ~BarCodeEditor() override
    {
        // The designer is a member and is destroyed after this body; taking it out here keeps the
        // global pointer from outliving it.
        RMSetCurrentDesigner(nullptr);
        platform::SetPromptService(std::move(previous));
    }

    // ShowEditor stays in the dialog's event loop until the form closes. The zero timer, queued
    // beforehand, fires inside that loop and finds the form as the active modal widget. The steps
    // in act have to end by closing the dialog, or ShowEditor does not return.
    void Edit(const std::function<void(QWidget* form)>& act)
    {
        // A failed ASSERT in the timer's lambda leaves only the lambda, so this flag tells the
        // test itself whether the steps were reached.
        bool acted = false;
        QTimer::singleShot(0, [&] {
            QWidget* form = QApplication::activeModalWidget();
            ASSERT_NE(form, nullptr);
            acted = true;
            act(form);
        });
        view.ShowEditor();
        EXPECT_TRUE(acted);
    }

    // A widget that is missing or of another type is recorded as a failure and returned as null.
    // Click and Retype then do nothing, while a test that uses the result directly needs the
    // widget to exist.
    template <class T>
    static T* Find(QWidget* form, const char* name)
    {
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void Click(QWidget* form, const char* name)
    {
        // Looking for a plain QWidget matches by name alone, so the same helper serves buttons and
        // check boxes.
        if (auto* widget = Find<QWidget>(form, name))
            // Near the left edge: a check box takes clicks on its box and caption only.
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(std::min(6, widget->width() / 2), widget->height() / 2));
    }

    static void Retype(QWidget* form, const char* name, const QString& text)
    {
        auto* edit = Find<QLineEdit>(form, name);
        if (edit == nullptr)
            return;
        // The text is replaced by key events rather than setText, so the field handles it as it
        // would a user's typing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    Prompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    Designer designer;
    TRMBarCodeView view;
};

TEST_F(BarCodeEditor, OpensFilledFromTheObjectAndOkStoresItsChoicesInsideTheChange)
{
    Edit([&](QWidget* form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("条码编辑器"));
        EXPECT_EQ(Find<QLineEdit>(form, "edtCode")->text(), QStringLiteral("KV-1001"));
        EXPECT_EQ(Find<QComboBox>(form, "cmbBarType")->currentIndex(), int(platform::bcCode39));
        EXPECT_EQ(Find<QLineEdit>(form, "edtZoom")->text(), QStringLiteral("2"));
        EXPECT_EQ(Find<QCheckBox>(form, "chkTallGuardBars")->text(), QStringLiteral("Show TallGuardBars"));
        Retype(form, "edtCode", QStringLiteral("5901234123457"));
        auto* type = Find<QComboBox>(form, "cmbBarType");
        type->setFocus();
        QTest::keyClick(type, Qt::Key_Down); // Code39 → Code93
        // A click turns a box over from the state it opened with: the check character and the text
        // were on and go off, the tall guard bars go on.
        Click(form, "chkCheckSum");
        Click(form, "chkViewText");
        Click(form, "chkTallGuardBars");
        Click(form, "btnZoomUp");
        Click(form, "btnOK");
    });
    // There is a single pair of notices for the whole visit. The first still shows the old text
    // with kind 7 and the second the new text with kind 8, so both were stored between the two
    // calls.
    EXPECT_EQ(designer.calls, (QStringList{QStringLiteral("before KV-1001 7"), QStringLiteral("after 5901234123457 8")}));
    const TRMBarCodeInfo& info = *view.BarCodeInfo();
    EXPECT_FALSE(info.AddCheckChar());
    EXPECT_FALSE(info.ShowCode());
    EXPECT_TRUE(info.TallGuardBars());
    // The zoom field holds this ratio: the fixture set 2 and one click on the up button made it 3.
    EXPECT_EQ(info.BarToSpaceRatio(), 3);
}

TEST_F(BarCodeEditor, CancelAndAZoomThatIsNoNumberChangeNothing)
{
    Edit([&](QWidget* form) {
        Retype(form, "edtCode", QStringLiteral("other"));
        Retype(form, "edtZoom", QStringLiteral("abc"));
        // abc cannot be read as a number, so OK shows a message quoting it, keeps the dialog open
        // and stores nothing, not even the new code, which was typed correctly.
        Click(form, "btnOK");
        EXPECT_EQ(QApplication::activeModalWidget(), form) << "the dialog stays open";
        Click(form, "btnZoomUp"); // no whole number: ignored
        EXPECT_EQ(Find<QLineEdit>(form, "edtZoom")->text(), QStringLiteral("abc"));
        Click(form, "btnCancel");
    });
    // The one message comes from OK; the up button met the same text and stayed silent.
    ASSERT_EQ(prompts->shown.size(), 1);
    EXPECT_TRUE(prompts->shown[0].contains(QStringLiteral("abc"))) << prompts->shown[0].toStdString();
    EXPECT_EQ(view.Memo()->Text().trimmed(), QStringLiteral("KV-1001"));
    EXPECT_TRUE(designer.calls.isEmpty());
}

TEST_F(BarCodeEditor, DownStopsAtOneAndTheExpressionButtonTakesTheDesignersAnswer)
{
    designer.expression = QStringLiteral("[A.\"code\"]");
    Edit([&](QWidget* form) {
        Retype(form, "edtZoom", QStringLiteral("2"));
        // The first click goes from 2 to 1, and the second leaves it at 1, the lowest value the
        // button gives.
        Click(form, "btnZoomDown");
        Click(form, "btnZoomDown");
        EXPECT_EQ(Find<QLineEdit>(form, "edtZoom")->text(), QStringLiteral("1"));
        // The designer's answer replaces the whole text of the code field, and OK then stores it
        // in the memo as it stands.
        Click(form, "btnExpression");
        EXPECT_EQ(Find<QLineEdit>(form, "edtCode")->text(), QStringLiteral("[A.\"code\"]"));
        Click(form, "btnOK");
    });
    EXPECT_EQ(view.Memo()->Text().trimmed(), QStringLiteral("[A.\"code\"]"));
    EXPECT_EQ(view.BarCodeInfo()->BarToSpaceRatio(), 1);
}

} // namespace
