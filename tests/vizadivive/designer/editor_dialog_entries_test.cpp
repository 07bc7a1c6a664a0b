/*
 * Opens each dialog through the table of editor entries, as the designer would, and checks what
 * comes back. One table of cases holds the call, the steps on the dialog, the name of its OK
 * button and the expected result. A single loop runs each case twice, cancelled first and
 * confirmed second. All cases share one report, so a change confirmed by one case is still there
 * for the next.
 */
#include "editor_dialog_fixture.h"
#include "printer_system_fake.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/views.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>

namespace {

using namespace editortest;

// Adds to the small report what the entries need: a fake printer, the started engine, the
// registered dialogs, a group header and a picture. These starts touch global state, so the
// destructor undoes them in the opposite order of the constructor.
class EditorDialogEntries : public ReportFixture {
protected:
    // The entry table is copied before the dialogs' startup below can change it, so the destructor
    // can put back exactly what was there.
    EditorDialogEntries() : previous(frxEditorEntries())
    {
        // The capabilities further down are looked up by destination name, so the name has to be
        // the same in all three places.
        system.destinations = {QStringLiteral("Office")};
        system.defaultDestination = QStringLiteral("Office");
        platform::PrinterCapabilities caps;
        caps.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)}};
        caps.defaultPaper = QPageSize(QPageSize::A4);
        caps.dpiX = caps.dpiY = 300;
        system.capabilities[QStringLiteral("Office")] = caps;
        // Only the address is handed over. The fake is a member and outlives its registration,
        // because the destructor body clears the pointer before members are destroyed.
        frxSetPrinterSystem(&system);
        frxEngineStartup();
        frxEditorDialogsStartup();
        // The base fixture's constructor has already run, so `page` and `master` exist here.
        group = new TfrxGroupHeader(page);
        group->SetName(QStringLiteral("GroupHeader1"));
        picture = new TfrxPictureView(master);
        picture->SetName(QStringLiteral("Picture1"));
    }
    ~EditorDialogEntries() override
    {
        frxEditorEntries() = previous;
        frxEngineShutdown();
        frxSetPrinterSystem(nullptr);
    }

    TfrxEditorEntries previous;
    testsupport::FakePrinterSystem system;
    TfrxGroupHeader* group = nullptr;
    TfrxPictureView* picture = nullptr;
};

// Clicks the middle of a row. The item rectangle is in viewport coordinates and the viewport
// receives the mouse events, so the click goes there and not to the list widget itself.
void ClickRow(QWidget& dialog, const char* list, int row)
{
    auto* box = Child<QListWidget>(dialog, list);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
}

} // namespace

TEST_F(EditorDialogEntries, EveryEntryOpensItsDialogAndReportsOk)
{
    struct Case {
        const char* what;
        std::function<bool()> open; // calls the entry
        std::function<void(QWidget&)> steps; // on the dialog, before closing it
        // The object name of the confirming button, which is "OKB" in some dialogs and "OkB" in
        // others.
        const char* ok;
        std::function<void()> expect; // after OK
    };
    // The caret starts in front of this text, so typing ">" is expected to give ">Hello".
    QString text = QStringLiteral("Hello");
    QString sysText = QStringLiteral("[DATE]\r\n");
    TfrxFrame frame;
    std::unique_ptr<TfrxCustomFill> chosen;
    platform::TStringList lines;
    platform::TPicture pictureCopy;
    TfrxEditorEntries& e = frxEditorEntries();
    // The lambdas capture the locals above by reference, so an entry writes into the same variable
    // that the check reads after OK.
    const Case cases[] = {
        {"text", [&] { return e.EditText(&designer, memo, text); },
         [](QWidget& d) { QTest::keyClicks(Child<QPlainTextEdit>(d, "Memo"), QStringLiteral(">")); }, "OKB",
         [&] { EXPECT_EQ(text, QStringLiteral(">Hello")); }},
        {"system text", [&] { return e.EditSysText(&designer, memo, sysText); },
         [](QWidget& d) {
             Click(d, "TextRB");
             Type(d, "TextE", QStringLiteral("Total:"));
         },
         "OKB", [&] { EXPECT_EQ(sysText, QStringLiteral("Total:")); }},
        {"hyperlink", [&] { return e.EditHyperlink(&designer, memo); },
         [](QWidget& d) { Type(d, "UrlE", QStringLiteral("http://a")); }, "OKB",
         [&] { EXPECT_EQ(memo->Hyperlink()->Value(), QStringLiteral("http://a")); }},
        {"display format", [&] { return e.EditDisplayFormat(&designer, memo); },
         [](QWidget& d) { ClickRow(d, "CategoryLB", 3); }, "OKB",
         [&] { EXPECT_EQ(memo->Formats()->Items(0)->Kind(), TfrxFormatKind::fkBoolean); }},
        {"picture", [&] { return e.EditPicture(&designer, pictureCopy); },
         [](QWidget& d) {
             // The width of 5 is what the check looks for, to tell that the pasted image arrived
             // in `pictureCopy`.
             QImage image(5, 3, QImage::Format_RGB32);
             image.fill(Qt::green);
             QApplication::clipboard()->setImage(image);
             Click(d, "PasteB");
         },
         "OkB", [&] { EXPECT_EQ(pictureCopy.Width(), 5); }},
        {"frame", [&] { return e.EditFrame(&designer, frame); }, [](QWidget& d) { Click(d, "FrameAllB"); }, "OKB",
         [&] { EXPECT_EQ(frame.Typ(), ftLeft | ftRight | ftTop | ftBottom); }},
        {"fill", [&] { return e.EditFill(&designer, memo->Fill(), false, chosen); },
         [](QWidget& d) {
             // Tabs count from zero, so this is the third one. The entry leaves the memo's own
             // fill alone and hands the new one back in `chosen`, whose class is then checked.
             auto* tabs = Child<QTabWidget>(d, "PageControl1");
             QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
         },
         "OKB", [&] { EXPECT_NE(dynamic_cast<TfrxGlassFill*>(chosen.get()), nullptr); }},
        {"lines", [&] { return e.EditStrings(&designer, lines); },
         [](QWidget& d) { QTest::keyClicks(Child<QPlainTextEdit>(d, "Memo"), QStringLiteral("one")); }, "OkB",
         [&] { EXPECT_EQ(lines.Text(), QStringLiteral("one\r\n")); }},
        {"page", [&] { return e.EditPage(&designer, page); }, [](QWidget& d) { Click(d, "LandscapeRB"); }, "OKB",
         [&] { EXPECT_EQ(page->Orientation(), poLandscape); }},
        {"data band", [&] { return e.EditDataBand(&designer, master); },
         [](QWidget& d) { Type(d, "FilterE", QStringLiteral("1 = 1")); }, "OKB",
         [&] { EXPECT_EQ(master->Filter(), QStringLiteral("1 = 1")); }},
        {"group", [&] { return e.EditGroup(&designer, group); },
         [](QWidget& d) {
             Click(d, "ExpressionRB");
             Type(d, "ExpressionE", QStringLiteral("[Line]"));
         },
         "OKB", [&] { EXPECT_EQ(group->Condition(), QStringLiteral("[Line]")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cancel comes first, so the OK run also shows whether a cancelled edit leaked into a
        // value outside the report: had Cancel kept ">Hello", OK would end with ">>Hello".
        for (const char* close : {"CancelB", c.ok}) {
            const QByteArray before = Saved(report);
            // Queued before the entry is called, because `open` does not return until the dialog
            // closes. `close` is copied, while `c` refers to the table, which outlives the call.
            QTimer::singleShot(0, [&c, close] {
                QWidget* dialog = QApplication::activeModalWidget();
                ASSERT_NE(dialog, nullptr);
                c.steps(*dialog);
                Click(*dialog, close);
            });
            const bool confirmed = c.open();
            EXPECT_EQ(confirmed, QLatin1String(close) != QLatin1String("CancelB"));
            if (!confirmed) {
                EXPECT_EQ(Saved(report), before) << "Cancel leaves the report as it was";
            }
        }
        // Runs once per case, after the OK pass, since the cancelled pass leaves nothing new to
        // look for.
        c.expect();
    }
}
