/*
 * Drives the barcode object's modal editor as a user would and checks what ends up in the object.
 * The fixture installs a recording designer and prompt service and gives the view the code
 * KV-1001; Edit then opens the dialog and runs a callback from inside the dialog's own event loop.
 * The callbacks find controls by object name, send them mouse and key events and read back what
 * the controls and previews show. Once the dialog has closed, the tests compare the view, the
 * designer's call log and the noted prompts with what OK or Cancel has to leave behind.
 */
#include "barcode_reader.h"
#include "pixel_counts.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zz_null_designer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// The two-dimensional barcode object's editor, driven by its controls'
// names with mouse and keys and a test designer.
namespace {

using namespace zivurozuzidev;
using pixelcounts::DarkPixels;
using pixelcounts::RedPixels;

// Logs the change notifications the editor sends. An entry is built at the moment of the call, so
// the "before" entry holds the old state and the "after" entry the stored one; a store outside the
// pair would show up as a wrong text or type.
class Designer : public testsupport::ZzNullDesigner {
public:
    void BeforeChange() override { calls << QStringLiteral("before ") + Describe(); }
    void AfterChange() override { calls << QStringLiteral("after ") + Describe(); }
    QString InsertExpression(TRMView*, const QString&) override { return expression; }
    // Trimming keeps blanks and line breaks around the memo text out of the comparison. The type
    // follows as its number: a MaxiCode object holding KV-1001 gives "KV-1001 1", a PDF417 one
    // "KV-1001 0".
    QString Describe() const
    {
        return view->Memo()->Text().trimmed() + u' ' + QString::number(int(view->BarCodeType()));
    }
    // Borrowed from the fixture, which sets it before registering the designer, because Describe
    // reads through it on the first notification.
    TRM2DBarCodeView* view = nullptr;
    QString expression;
    QStringList calls;
};

// Message boxes are noted; the save dialog takes the queued name.
class Prompts : public platform::TPromptService {
public:
    // Answers OK at once, so a message raised in the middle of typing does not stop the test at a
    // real window.
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return platform::IDOK;
    }
    // The filter is noted before the name is looked at, so a refused dialog leaves a trace too. An
    // empty name plays the user's cancel.
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        filters << dialog.Filter();
        if (file.isEmpty())
            return false;
        dialog.Accept({file}, 1);
        return true;
    }
    QStringList shown;
    QStringList filters;
    QString file;
};

class Bar2DEditor : public ::testing::Test {
protected:
    Bar2DEditor()
    {
        auto service = std::make_unique<Prompts>();
        // The raw pointer is taken before the move, which leaves the local unique_ptr empty. The
        // tests use it to queue a file name and read the notes while the service is installed.
        prompts = service.get();
        previous = platform::SetPromptService(std::move(service));
        designer.view = &view;
        RMSetCurrentDesigner(&designer);
        view.Memo()->SetText(QStringLiteral("KV-1001"));
    }
    ~Bar2DEditor() override
    {
        // The designer is unregistered here, before the members are destroyed, so no global
        // pointer to it outlives the fixture. The former prompt service goes back for the tests
        // that follow.
        RMSetCurrentDesigner(nullptr);
        platform::SetPromptService(std::move(previous));
    }

    // ShowEditor blocks until the dialog closes, so the work is queued first: the zero timer fires
    // once the dialog's event loop runs, and the active modal widget is then the form.
    void Edit(const std::function<void(QWidget* form)>& act)
    {
        // The assertion inside the timer callback leaves that callback alone, not the test. This
        // flag makes Edit fail as well when the callback never reached a form.
        bool acted = false;
        QTimer::singleShot(0, [&] {
            QWidget* form = QApplication::activeModalWidget();
            ASSERT_NE(form, nullptr);
            acted = true;
            act(form);
            // A failed check above leaves the dialog open: close it.
            if (QApplication::activeModalWidget() == form)
                form->close();
        });
        view.ShowEditor();
        EXPECT_TRUE(acted);
    }

    // A missing control is reported with its name and comes back as null, without ending the test.
    template <class T>
    static T* Find(QWidget* form, const char* name)
    {
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* form, const char* name)
    {
        if (auto* widget = Find<QWidget>(form, name))
            // Near the left edge: a check box takes clicks on its box and caption only.
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(std::min(6, widget->width() / 2), widget->height() / 2));
    }
    // Clicks the tab itself rather than setting the index, so the page changes along the path a
    // user takes.
    static void ChoosePage(QWidget* form, int index)
    {
        QTabBar* tabs = Find<QTabWidget>(form, "PageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // Clears and types by key events, so the field's own input filtering applies: "8a4-0" leaves
    // 840. An empty text leaves the field blank.
    static void Retype(QWidget* form, const char* name, const QString& text)
    {
        auto* edit = Find<QLineEdit>(form, name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static QString Code(QWidget* form) { return Find<QPlainTextEdit>(form, "memCode")->toPlainText(); }
    // Appends: the caret goes to the end first and stays behind the typed text, which is where an
    // expression inserted afterwards lands.
    static void TypeCode(QWidget* form, const QString& text)
    {
        auto* memo = Find<QPlainTextEdit>(form, "memCode");
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }
    static QImage Preview(QWidget* form, const char* name) { return Find<QWidget>(form, name)->grab().toImage(); }

    Prompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    Designer designer;
    TRM2DBarCodeView view;
};

// Starts as MaxiCode and ends as PDF417: the page in front when OK is clicked decides the stored
// type, and that page's settings alone are written.
TEST_F(Bar2DEditor, OpensOnTheTypesPageAndOkStoresThePageShownInsideTheChange)
{
    view.SetBarCodeType(rmbtMAXI);
    view.MaxiCodeBarcode()->SetMode(platform::cmMode2);
    view.MaxiCodeBarcode()->SetCarrierCountryCode(840);
    view.MaxiCodeBarcode()->SetCarrierPostalCode(QStringLiteral("152382802"));
    // Set although the object is a MaxiCode, because the editor fills the PDF417 page's controls
    // too.
    view.PDF417Barcode()->SetCaption(QStringLiteral("old"));
    Edit([&](QWidget* form) {
        EXPECT_EQ(Find<QTabWidget>(form, "PageControl1")->currentIndex(), 1);
        EXPECT_EQ(Code(form), QStringLiteral("KV-1001"));
        EXPECT_EQ(Find<QComboBox>(form, "cmbMode")->currentIndex(), 0);
        EXPECT_EQ(Find<QLineEdit>(form, "edtCountry")->text(), QStringLiteral("840"));
        EXPECT_TRUE(Find<QLineEdit>(form, "edtCountry")->isEnabled());
        EXPECT_TRUE(Find<QCheckBox>(form, "chkPDFShowText")->isChecked());
        EXPECT_EQ(Find<QLineEdit>(form, "edtPDFCaption")->text(), QStringLiteral("old"));
        // Another mode takes no carrier data.
        auto* mode = Find<QComboBox>(form, "cmbMode");
        mode->setFocus();
        // Moves from the first entry, mode 2, to the next. The page is left with this unsaved
        // choice, so the check at the end that the mode is still cmMode2 has something to catch.
        QTest::keyClick(mode, Qt::Key_Down);
        EXPECT_FALSE(Find<QLineEdit>(form, "edtCountry")->isEnabled());

        ChoosePage(form, 0);
        TypeCode(form, QStringLiteral("-X"));
        Click(form, "chkPDFShowText"); // off: no caption
        Click(form, "chkTruncated");
        Click(form, "rdbLeft");
        auto* bar = Find<TRMSpinEdit>(form, "spnBarWidth");
        bar->setFocus();
        // With the old value selected, the typed 3 replaces it instead of being added to its
        // digits.
        bar->selectAll();
        QTest::keyClicks(bar, QStringLiteral("3"));
        auto* level = Find<QComboBox>(form, "cmbECCLevel");
        level->setFocus();
        QTest::keyClick(level, Qt::Key_Down); // automatic → level 0
        QTest::keyClick(level, Qt::Key_Down); // → level 1
        Click(form, "btnOK");
    });
    // One pair for the whole edit: the first entry has the old text and type 1, the second the new
    // text and type 0.
    EXPECT_EQ(designer.calls, (QStringList{QStringLiteral("before KV-1001 1"), QStringLiteral("after KV-1001-X 0")}));
    const platform::TStPDF417Barcode& pdf = *view.PDF417Barcode();
    EXPECT_EQ(pdf.Caption(), QString());
    EXPECT_TRUE(pdf.Truncated());
    EXPECT_EQ(pdf.Alignment(), platform::taLeftJustify);
    EXPECT_EQ(pdf.BarWidth(), 3);
    EXPECT_EQ(pdf.ECCLevel(), platform::ecLevel1);
    // The MaxiCode page was not the one shown: its settings stay.
    EXPECT_EQ(view.MaxiCodeBarcode()->Mode(), platform::cmMode2);
}

TEST_F(Bar2DEditor, OkOnTheMaxiCodePageStoresItsCarrierDataAndCaption)
{
    view.MaxiCodeBarcode()->SetMode(platform::cmMode2);
    Edit([&](QWidget* form) {
        EXPECT_EQ(Find<QTabWidget>(form, "PageControl1")->currentIndex(), 0);
        ChoosePage(form, 1);
        Retype(form, "edtCountry", QStringLiteral("8a4-0")); // digits only
        Retype(form, "edtService", QString());              // empty counts as 0
        // Ten digits are typed and nine are kept, as the stored 123456789 shows.
        Retype(form, "edtPostCode", QStringLiteral("1234567890"));
        EXPECT_FALSE(Find<QLineEdit>(form, "edtMaxiCaption")->isVisible());
        Click(form, "chkMaxiShowText");
        EXPECT_TRUE(Find<QLineEdit>(form, "edtMaxiCaption")->isVisible());
        Retype(form, "edtMaxiCaption", QStringLiteral("TO"));
        auto* position = Find<QComboBox>(form, "cmbMaxiPosition");
        position->setFocus();
        QTest::keyClick(position, Qt::Key_Home); // top
        Click(form, "btnOK");
    });
    // Fatal, because the next line indexes the second entry.
    ASSERT_EQ(designer.calls.size(), 2);
    EXPECT_EQ(designer.calls[1], QStringLiteral("after KV-1001 1"));
    const platform::TStMaxiCodeBarcode& maxi = *view.MaxiCodeBarcode();
    EXPECT_EQ(maxi.CarrierCountryCode(), 840);
    EXPECT_EQ(maxi.CarrierServiceClass(), 0);
    EXPECT_EQ(maxi.CarrierPostalCode(), QStringLiteral("123456789"));
    EXPECT_EQ(maxi.Caption(), QStringLiteral("TO"));
    EXPECT_EQ(maxi.CaptionLayout(), platform::tlTop);
    EXPECT_EQ(view.BarCodeType(), rmbtMAXI);
}

// The MaxiCode page cuts a long code to 80 characters and takes no more
// than 85; Cancel leaves the object as it was.
TEST_F(Bar2DEditor, TheMaxiCodePageCutsALongCodeAndCancelChangesNothing)
{
    const QString ninety(90, QLatin1Char('A'));
    view.Memo()->SetText(ninety);
    Edit([&](QWidget* form) {
        EXPECT_EQ(Code(form), ninety);
        ChoosePage(form, 1);
        EXPECT_EQ(Code(form), QString(80, QLatin1Char('A')));
        // Eight letters are typed onto 80 characters; five fit below the limit of 85 and three are
        // dropped.
        TypeCode(form, QStringLiteral("BBBBBBBB"));
        EXPECT_EQ(Code(form), QString(80, QLatin1Char('A')) + QStringLiteral("BBBBB"));
        Click(form, "btnCancel");
    });
    EXPECT_EQ(view.Memo()->Text().trimmed(), ninety);
    EXPECT_TRUE(designer.calls.isEmpty());
}

// An eighteenth digit in a row is refused with the message; other
// characters go on; an expression goes in at the caret.
TEST_F(Bar2DEditor, ARunOfMoreThanSeventeenDigitsIsRefusedAsItIsTyped)
{
    designer.expression = QStringLiteral("[A.\"code\"]");
    // Seventeen digits, the longest run allowed, so the next digit typed is the first one refused.
    view.Memo()->SetText(QStringLiteral("12345678901234567"));
    Edit([&](QWidget* form) {
        TypeCode(form, QStringLiteral("8"));
        EXPECT_EQ(Code(form), QStringLiteral("12345678901234567"));
        ASSERT_EQ(prompts->shown.size(), 1);
        EXPECT_EQ(prompts->shown[0], QStringLiteral("整形溢出错误,连续的数字不可以大于17位.\r请效验数字类型字符"
                                                    "\"123456789012345678\""));
        // The letter ends the run of seventeen, so the 8 after it starts a new run of one and is
        // accepted.
        TypeCode(form, QStringLiteral("A8"));
        EXPECT_EQ(Code(form), QStringLiteral("12345678901234567A8"));
        Click(form, "btnExpression");
        EXPECT_EQ(Code(form), QStringLiteral("12345678901234567A8[A.\"code\"]"));
        Click(form, "btnOK");
    });
    // Still the one message: neither the later typing nor storing on OK raised another.
    EXPECT_EQ(prompts->shown.size(), 1);
    EXPECT_EQ(view.Memo()->Text().trimmed(), QStringLiteral("12345678901234567A8[A.\"code\"]"));
}

// Data the symbol cannot hold shows its message in red, and the preview
// goes on updating once the data fits again.
TEST_F(Bar2DEditor, ThePreviewShowsAnEncodingFailureAndKeepsUpdating)
{
    // More text than the largest PDF417 symbol holds.
    view.Memo()->SetText(QString(3000, QLatin1Char('Z')));
    Edit([&](QWidget* form) {
        EXPECT_GT(RedPixels(Preview(form, "PDF417Preview")), 20);
        auto* memo = Find<QPlainTextEdit>(form, "memCode");
        memo->setFocus();
        // Typing over the selection swaps the 3000 letters for two characters in the same open
        // dialog, so the second picture shows the preview recovering from the failure.
        memo->selectAll();
        QTest::keyClicks(memo, QStringLiteral("KV"));
        const QImage shown = Preview(form, "PDF417Preview");
        EXPECT_EQ(RedPixels(shown), 0);
        EXPECT_GT(DarkPixels(shown), 500);
        Click(form, "btnCancel");
    });
}

// The picture is the PDF417 symbol as a BMP file that scanners read.
TEST_F(Bar2DEditor, SaveToPictureWritesTheSymbolAsABitmapFile)
{
    QTemporaryDir folder;
    // Queued before the dialog opens; with an empty name the save would count as cancelled.
    prompts->file = folder.filePath(QStringLiteral("symbol.bmp"));
    Edit([&](QWidget* form) {
        Click(form, "btnSavePicture");
        // Cancel discards the edit, not the picture: the file was written when the save button was
        // clicked.
        Click(form, "btnCancel");
    });
    ASSERT_EQ(prompts->filters, QStringList{QStringLiteral("BMP图形文件(*.BMP)|*.BMP")});
    const QImage saved(prompts->file, "BMP");
    ASSERT_FALSE(saved.isNull());
    const auto found = testsupport::ReadBarcodes(saved, QStringLiteral("PDF417"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].bytes, QByteArray("KV-1001"));
}

} // namespace
