#include "shell/user_texts.h"
#include "barcode_reader.h"
#include "file_dialog_answers.h"
#include "spreadsheet_reader.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_cells.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cells/money_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/objects/labels/angled_label_view.h"
#include "zivurozuzidev/objects/labels/check_box_view.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zivurozuzidev/preview/exports/html_export_form.h"
#include "zivurozuzidev/preview/exports/xls_export_form.h"
#include "zz_walk_steps.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <deque>

// The second engine's files, exports and objects in the program as it
// starts: the OLE object's component on the main window; an HTML export the
// user turns into an MHT file in the preview asks before it replaces one; a
// template whose first grid record holds more than its object reads opens
// whole, and one whose grid is past the limit is refused naming it; a PDF417
// symbol of Chinese text exported to PDF scans as that text. The walks also
// run in a real X server (see tests/CMakeLists.txt).
namespace {

using namespace zivurozuzidev;

// Questions answered from a queue (No once it is empty), other messages
// noted, file dialogs answered with one name.
class TFilePrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons buttons, int) override
    {
        if (buttons == platform::MsgDlgSet({platform::mbOK})) {
            messages << msg;
            return platform::mrOk;
        }
        questions << msg;
        return Next() == platform::IDYES ? platform::mrYes : platform::mrNo;
    }
    int MessageBox(const QString& text, const QString&, quint32 flags) override
    {
        const quint32 kind = flags & 0xF;
        if (kind == platform::MB_YESNO || kind == platform::MB_YESNOCANCEL) {
            questions << text;
            return Next();
        }
        messages << text;
        return platform::IDOK;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (realFileDialog)
            return TPromptService::ExecuteFileDialog(dialog);
        if (fileName.isEmpty())
            return false;
        dialog.Accept({fileName}, 1);
        return true;
    }
    int Next()
    {
        if (answers.empty())
            return platform::IDNO;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList questions;
    QStringList messages;
    std::deque<int> answers;
    QString fileName;
    // The program's own file dialog, answered by the walk.
    bool realFileDialog = false;
};

// Opens no document: what an export would show after writing it is noted.
class TNotingLauncher : public TRMShellLauncher {
public:
    explicit TNotingLauncher(QStringList& opened) : opened_(opened) {}
    bool OpenUrl(const QString& url) override
    {
        opened_ << url;
        return true;
    }
    bool StartDetached(const QString&, const QStringList&, const QString&) override { return false; }

private:
    QStringList& opened_;
};

// A memo whose record holds fields its reader does not know, as a newer
// version of an object writes them.
class TRMNewerRecordView : public TRMMemoView {
public:
    KELVORA_CLASS(TRMNewerRecordView)
    TRMNewerRecordView() { Typ = 100; }
    void SaveToStream(platform::TStream& stream) override
    {
        TRMMemoView::SaveToStream(stream);
        stream.WriteBuffer(QByteArrayLiteral("fields of a newer version"));
    }
};

const platform::TClassInfo& TRMNewerRecordView::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMNewerRecordView"), TRMMemoView::StaticClassInfo(), {});
    return info;
}

TRMGridReportPage* GridPage(TRMReport& report)
{
    for (int i = 0; i < report.Pages().Count(); ++i)
        if (auto* page = dynamic_cast<TRMGridReportPage*>(report.Pages().Pages(i)))
            return page;
    return nullptr;
}

// The client cells' texts row by row, "-" for a cell another range covers.
QString Texts(const TRMGridEx& grid)
{
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        QStringList cells;
        for (int col = 1; col < grid.ColCount(); ++col) {
            const TRMCellInfo* cell = grid.Cells(col, row);
            cells << (cell->StartCol() == col && cell->StartRow() == row ? cell->Text() : QStringLiteral("-"));
        }
        rows << cells.join(u' ');
    }
    return rows.join(QStringLiteral(" | "));
}

class ZzFilesWalk : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override
    {
        auto own = std::make_unique<TFilePrompts>();
        prompts = own.get();
        StartWalk(std::move(own));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
    }

    // Opens the preview from the designer and there, as the user does, the
    // save button's drop-down menu and its export item whose caption ends
    // with the mask; during the export, whileExporting acts on what it
    // opens. The preview is closed afterwards.
    static void ExportFromPreview(TRMDesignerForm& designer, const QString& mask)
    {
        bool exported = false;
        shelltest::WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                TRMPreview& view = *preview.Viewer();
                shelltest::WhenShown<QMenu>([&](QMenu& menu) {
                    for (QAction* action : menu.actions())
                        if (action->text().endsWith(mask)) {
                            exported = true;
                            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
                            return;
                        }
                    menu.close();
                });
                QWidget* save = view.btnSave->Widget();
                // The arrow part at the button's right edge opens the menu.
                QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(save->width() - 4, save->height() / 2));
                preview.Close();
            },
            shelltest::Built);
        shelltest::ClickToolButton(designer.ToolbarStandard->btnPreview);
        EXPECT_TRUE(exported) << mask.toStdString();
    }

    // Writes the template the walk opens in place of the seed.
    void LayTemplate(const std::function<void(TRMReport&)>& make, bool grid)
    {
        platform::TComponent owner(nullptr);
        TRMReport* report = grid ? new TRMGridReport(&owner) : new TRMReport(&owner);
        make(*report);
        ASSERT_TRUE(report->SaveToFile(seedPath));
    }

    TFilePrompts* prompts = nullptr;
};

// Each object unit's component stands on the main window under its name,
// and the program's start-up has put each object in the designer's palette.
TEST_F(ZzFilesWalk, TheMainWindowHoldsEachObjectsComponent)
{
    ShowShell();
    shell::TfrmMain& main = *shellWindow;
    const struct {
        platform::TComponent* component;
        const char* name;
        const char* className;
        const char* view;
    } rows[] = {
        {main.RMAngledLabelObject1.get(), "RMAngledLabelObject1", "TRMAngledLabelObject", "TRMAngledLabelView"},
        {main.RMCheckBoxObject1.get(), "RMCheckBoxObject1", "TRMCheckBoxObject", "TRMCheckBoxView"},
        {main.RMOLEObject1.get(), "RMOLEObject1", "TRMOLEObject", "TRMOLEView"},
        {main.RMChineseMoneyObject1.get(), "RMChineseMoneyObject1", "TRMChineseMoneyObject", "TRMMoneyView"},
        {main.RMDiagonalObject1.get(), "RMDiagonalObject1", "TRMDiagonalObject", "TRMDiagonalView"},
        {main.RMCrossObject1.get(), "RMCrossObject1", "TRMCrossObject", "TRMCrossView"},
        {main.RMBarCodeObject1.get(), "RMBarCodeObject1", "TRMBarCodeObject", "TRMBarCodeView"},
        {main.RMDialogControls1.get(), "RMDialogControls1", "TRMDialogControls", "TRMLabelControl"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.component, nullptr);
        EXPECT_EQ(row.component->Name(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.component->ClassName(), QString::fromLatin1(row.className));
        EXPECT_NE(RMFindAddInClass(QString::fromLatin1(row.view)), nullptr);
    }
}

// The user exports the seed's pages from the preview as HTML and ticks
// "导出成mht文件" in the options: the file becomes rep.mht, and an rep.mht
// already there is replaced only after the question that names it.
TEST_F(ZzFilesWalk, AnHtmlExportTurnedIntoAnMhtFileAsksBeforeReplacingIt)
{
    QListWidget* list = ShowShell();
    const QString mht = dir.filePath(QStringLiteral("out/rep.mht"));
    const QByteArray old("an MHT file the user keeps");
    const struct {
        const char* name;
        int answer;
        bool replaced;
    } rows[] = {{"the answer no", platform::IDNO, false}, {"the answer yes", platform::IDYES, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(testsupport::WriteFileBytes(mht, old));
        prompts->questions.clear();
        prompts->answers = {row.answer};
        prompts->fileName = dir.filePath(QStringLiteral("out/rep"));
        bool ticked = false;
        shelltest::WhenShown<TRMHTMLExportForm>([&](TRMHTMLExportForm& form) {
            auto* box = form.Widget()->findChild<QCheckBox*>(QStringLiteral("chkCreateMHTFile"));
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ticked = box->isChecked();
            shelltest::Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        DesignSeed(list, [&](TRMDesignerForm& designer) { ExportFromPreview(designer, QStringLiteral("(*.htm)")); });
        EXPECT_TRUE(ticked);
        EXPECT_EQ(prompts->questions, QStringList{QStringLiteral("“%1”已存在，要替换它吗？").arg(mht)});
        const QByteArray after = testsupport::ReadFileBytes(mht);
        if (row.replaced) {
            EXPECT_TRUE(after.startsWith("Content-Type: multipart/related;\r\n")) << after.left(80).toStdString();
            EXPECT_TRUE(after.contains("</HTML>"));
        } else {
            EXPECT_EQ(after, old);
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out/rep.htm")))) << "only the MHT file is written";
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'\n').toStdString();
    }
}

// A template opened from the shell's list: a grid whose first cell record
// holds more than its object reads opens whole in the designer, as it does
// when the longer record is a later one; a grid past the limit is refused
// with a message that names the limit.
TEST_F(ZzFilesWalk, AGridTemplateOpensWholeOrIsRefusedNamingTheLimit)
{
    RMRegisterObject(RMViewClass<TRMNewerRecordView>(), QString(), 0);
    const platform::TScopeExit unregister([] { RMUnregisterClass(QStringLiteral("TRMNewerRecordView")); });
    const auto letters = [](TRMGridEx& grid) {
        grid.SetColCount(4);
        grid.SetRowCount(3);
        for (int row = 1; row < grid.RowCount(); ++row)
            for (int col = 1; col < grid.ColCount(); ++col)
                grid.Cells(col, row)->SetText(QString(QChar(u'A' + col - 1)) + QString::number(row));
        grid.MergeCell(2, 2, 3, 2);
    };
    const auto newer = [](TRMGridEx& grid, int col, int row) {
        const QString text = grid.Cells(col, row)->Text();
        grid.Cells(col, row)->ReCreateView(100, QStringLiteral("TRMNewerRecordView"));
        grid.Cells(col, row)->SetText(text);
    };
    const QString limit = QStringLiteral("表格最多 100000 个单元格，行数和列数各最多 65536。");
    const struct {
        const char* name;
        std::function<void(TRMGridEx&)> make;
        // Gives the file's grid 65,537 columns.
        bool pastTheLimit;
        QString opened;
        QStringList messages;
    } rows[] = {
        {"the first record longer",
         [&](TRMGridEx& grid) {
             letters(grid);
             newer(grid, 1, 1);
         },
         false, QStringLiteral("A1 B1 C1 | A2 B2 -"), {}},
        {"a later record longer",
         [&](TRMGridEx& grid) {
             letters(grid);
             newer(grid, 3, 1);
         },
         false, QStringLiteral("A1 B1 C1 | A2 B2 -"), {}},
        {"a grid past the limit", letters, true, QString(), {shell::TemplateNotReadText(seedPath, {limit})}},
    };
    QListWidget* list = ShowShell();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prompts->messages.clear();
        shellPrompts->messages.clear();
        QByteArray gridBytes;
        LayTemplate(
            [&](TRMReport& report) {
                TRMGridEx& grid = *static_cast<TRMGridReport&>(report).AddGridReportPage()->Grid();
                row.make(grid);
                platform::TMemoryStream stream;
                grid.SaveToStream(stream);
                gridBytes = stream.Bytes();
            },
            true);
        if (row.pastTheLimit) {
            QByteArray bytes = testsupport::ReadFileBytes(seedPath);
            const qsizetype at = bytes.indexOf(gridBytes.left(30));
            ASSERT_GE(at, 0);
            bytes.replace(at + 2, 4, QByteArray::fromHex("01000100"));
            ASSERT_TRUE(testsupport::WriteFileBytes(seedPath, bytes));
        }
        QString opened;
        bool designed = false;
        if (!row.opened.isEmpty()) {
            DesignSeed(list, [&](TRMDesignerForm& designer) {
                designed = true;
                if (TRMGridReportPage* page = GridPage(*designer.Report()))
                    opened = Texts(*page->Grid());
            });
        } else {
            // A designer that opens all the same is noted and closed.
            QTimer watch;
            watch.setInterval(30);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* designer = dynamic_cast<TRMDesignerForm*>(widget); designer && designer->isVisible()) {
                        designed = true;
                        designer->close();
                    }
            });
            watch.start();
            const QPoint item = list->visualItemRect(list->item(0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
            watch.stop();
        }
        EXPECT_EQ(designed, !row.opened.isEmpty());
        EXPECT_EQ(opened, row.opened);
        EXPECT_EQ(prompts->messages + shellPrompts->messages, row.messages);
    }
}

// A PDF417 symbol of Chinese text, exported from the preview to PDF (whose
// pages are pictures), scans as that text: the symbol says in which code
// page its bytes are.
TEST_F(ZzFilesWalk, APdf417OfChineseTextScansAsThatTextFromTheExportedPdf)
{
    LayTemplate(
        [](TRMReport& report) {
            auto* page = static_cast<TRMReportPage*>(report.Pages().Add(
                std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
            page->SetName(QStringLiteral("Page1"));
            auto* title = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
            title->SetName(QStringLiteral("ReportTitle1"));
            title->SetspBounds(0, 20, 700, 300);
            auto* symbol = static_cast<TRM2DBarCodeView*>(page->AddObject(std::make_unique<TRM2DBarCodeView>()));
            symbol->SetName(QStringLiteral("BarCode2D1"));
            symbol->SetspBounds(40, 40, 360, 200);
            symbol->SetBarCodeType(rmbtPDF417);
            symbol->PDF417Barcode()->SetBarWidth(3);
            symbol->Memo()->SetText(QStringLiteral("测试"));
        },
        false);
    QListWidget* list = ShowShell();
    const QString pdf = dir.filePath(QStringLiteral("out/rep.pdf"));
    prompts->fileName = dir.filePath(QStringLiteral("out/rep"));
    DesignSeed(list, [&](TRMDesignerForm& designer) { ExportFromPreview(designer, QStringLiteral("(*.pdf)")); });
    ASSERT_TRUE(QFileInfo::exists(pdf));
    int code = -1;
    testsupport::RunTool(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-f"),
                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                          dir.filePath(QStringLiteral("out/page"))},
                         &code);
    ASSERT_EQ(code, 0);
    QDir out(dir.filePath(QStringLiteral("out")));
    const QStringList pictures = out.entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pictures.size(), 1);
    const auto found = testsupport::ReadBarcodes(QImage(out.filePath(pictures[0])), QStringLiteral("PDF417"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, QStringLiteral("测试"));
    EXPECT_TRUE(found[0].hasEci);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'\n').toStdString();
}

// The user saves the previewed pages with the preview's 保存 button (not its
// arrow), picks the kind in the file dialog's type box and types a name: the
// kind picked is what is written, a PDF that qpdf accepts, a spreadsheet
// that ssconvert reads, a prepared report that opens again; a name typed
// with the kind's extension keeps it.
TEST_F(ZzFilesWalk, ThePreviewsSaveWritesTheKindPickedInTheFileDialog)
{
    QStringList opened;
    auto previousLauncher = RMSetShellLauncher(std::make_unique<TNotingLauncher>(opened));
    const platform::TScopeExit restore([&] { RMSetShellLauncher(std::move(previousLauncher)); });
    prompts->realFileDialog = true;
    const QString out = dir.filePath(QStringLiteral("out"));
    const struct {
        const char* kind; // the start of its text in the type box
        const char* typed;
        const char* written;
    } rows[] = {
        {"Adobe Acrobat Document", "f1", "f1.pdf"},
        {"Excel 文件 (*.xls)", "f2", "f2.xls"},
        {"Report 文件", "f3", "f3.rmp"},
        {"Adobe Acrobat Document", "report.pdf", "report.pdf"},
    };
    QListWidget* list = ShowShell();
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed);
            QString shownKinds;
            bool answered = false;
            shelltest::WhenShown<TRMPreviewWindow>(
                [&](TRMPreviewWindow& preview) {
                    shelltest::WhenShown<QFileDialog>([&](QFileDialog& box) {
                        answered = true;
                        auto* kinds = box.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                        ASSERT_NE(kinds, nullptr);
                        int kind = 0;
                        for (int i = 0; i < kinds->count() && kind == 0; ++i)
                            if (kinds->itemText(i).startsWith(QString::fromUtf8(row.kind)))
                                kind = i + 1;
                        for (int i = 0; i < kinds->count(); ++i)
                            shownKinds += kinds->itemText(i) + u'|';
                        if (kind == 0) {
                            box.reject();
                            return;
                        }
                        testsupport::PickFileKind(box, kind);
                        testsupport::TypeFileName(box, out, QString::fromUtf8(row.typed));
                    });
                    shelltest::WhenShown<TRMXLSExportForm>([](TRMXLSExportForm& form) {
                        shelltest::Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnOK")));
                    });
                    QWidget* save = preview.Viewer()->btnSave->Widget();
                    QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(4, save->height() / 2));
                    preview.Close();
                },
                shelltest::Built);
            shelltest::ClickToolButton(designer.ToolbarStandard->btnPreview);
            EXPECT_TRUE(answered);
            EXPECT_TRUE(QFileInfo::exists(out + u'/' + QString::fromUtf8(row.written)))
                << "kinds offered: " << shownKinds.toStdString() << " files: "
                << QDir(out).entryList(QDir::Files).join(u' ').toStdString();
        }
    });
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"f1.pdf", "f2.xls", "f3.rmp", "report.pdf"}));
    // The prepared report opens again with its pages; each PDF holds as many
    // pages (the export draws each page as a picture, so it holds no text).
    platform::TComponent owner(nullptr);
    auto* again = new TRMReport(&owner);
    again->LoadPreparedReport(out + QStringLiteral("/f3.rmp"));
    ASSERT_NE(again->EndPages(), nullptr);
    ASSERT_GT(again->EndPages()->Count(), 0);
    for (const char* pdf : {"f1.pdf", "report.pdf"}) {
        SCOPED_TRACE(pdf);
        int code = -1;
        const QString said = testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out + u'/' + pdf}, &code);
        EXPECT_EQ(code, 0) << said.toStdString();
        const QString info = testsupport::RunTool(QStringLiteral("pdfinfo"), {out + u'/' + pdf}, &code);
        EXPECT_EQ(code, 0) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(again->EndPages()->Count()))))
            << info.toStdString();
    }
    // The spreadsheet holds the report's texts, Chinese and Latin.
    const testsupport::SsconvertRun sheets = testsupport::SsconvertSheetsToCsv(out + QStringLiteral("/f2.xls"));
    EXPECT_TRUE(sheets.ok) << sheets.messages.toStdString();
    const QString cells = sheets.outputs.join(u'\n');
    for (const char* text : {"示例", "sample"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(text))) << text << " not in " << cells.toStdString();
    // The spreadsheet export shows what it wrote, as its form offers.
    ASSERT_EQ(opened.size(), 1) << opened.join(u' ').toStdString();
    EXPECT_TRUE(opened.front().endsWith(QStringLiteral("/out/f2.xls"))) << opened.front().toStdString();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'\n').toStdString();
}

} // namespace
