#include "platform/graphics/font.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/wizards/templ_form.h"
#include "zivurozuzidev/gridreport/dialogs/report_master_form.h"
#include "zivurozuzidev/objects/qrcode/qr_view.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/exports/graphic_export_forms.h"
#include "zivurozuzidev/preview/exports/html_export_form.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zz_program_designer.h"
#include "text_strokes.h"
#include "zz_walk_steps.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// Faults users met in the second engine's preview, its export and designer
// dialogs and its inspector, walked in the program as it starts: the seed
// opened from the shell's list, every control reached by mouse and keys.
namespace {

using namespace zivurozuzidev;
using shelltest::On;
using shelltest::OnPreview;
using shelltest::TStep;

// File dialogs take the next name of the queue; questions are answered No;
// every message is kept.
class TWalkPrompts : public shelltest::TAnswerNoPrompts {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList files;
};

// A step on a modal form of the platform's (an export's options).
template <class T>
TStep OnForm(const QString& what, std::function<void(T&)> act)
{
    return {what, [act](QWidget& modal) {
                T* form = shelltest::As<T>(&modal);
                if (form == nullptr)
                    return false;
                act(*form);
                return true;
            }};
}

TStep Preview()
{
    return On<TRMDesignerForm>(QStringLiteral("File > Preview"), [](TRMDesignerForm& d) {
        d.findChild<QAction*>(QStringLiteral("padPreview"))->trigger();
    });
}

TStep CloseDesigner()
{
    return On<TRMDesignerForm>(QStringLiteral("close the designer"), [](TRMDesignerForm& d) { d.close(); });
}

// The preview's export menu item whose mask is that of the extension.
TStep ExportAs(const QString& extension)
{
    return OnPreview(QStringLiteral("export as ") + extension, [extension](TRMPreviewWindow& w) {
        for (QAction* item : w.Viewer()->FPopupMenu->actions())
            if (item->text().contains(QStringLiteral("*.") + extension))
                item->trigger();
    });
}

void TypeOver(QWidget* edit, const QString& text)
{
    // Under a real X server a dialog becomes the active window only once the
    // server says so; keys typed before that go to the window that had them.
    EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window())) << edit->objectName().toStdString();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == edit || edit->isAncestorOf(focus)) << edit->objectName().toStdString();
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, text);
}

// The runs of lines that hold ink, from the top: each a [top, bottom).
std::vector<std::pair<int, int>> InkBlocks(const QImage& image)
{
    std::vector<std::pair<int, int>> blocks;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < image.height() && x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = y;
        else if (!ink && start >= 0) {
            blocks.push_back({start, y});
            start = -1;
        }
    }
    return blocks;
}

class ZzPreviewDialogsWalk : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override
    {
        auto walkPrompts = std::make_unique<TWalkPrompts>();
        prompts = walkPrompts.get();
        StartWalk(std::move(walkPrompts));
    }

    // The seed with a report title on its first page, above what it
    // prints, holding a line of Chinese of that size in regular and in bold.
    void AddRegularAndBoldTitles(int points)
    {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        ASSERT_TRUE(report->LoadFromFile(seedPath));
        TRMCustomPage* page = report->Pages().FindPage(QStringLiteral("Page1"));
        ASSERT_NE(page, nullptr);
        shelltest::AddBand(*page, TRMBandType::rmbtReportTitle, QStringLiteral("ReportTitle9"), QRect(0, 0, 600, 130));
        for (const bool bold : {false, true}) {
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->CreateName(report);
            memo->SetspBounds(20, bold ? 70 : 10, 300, 40);
            memo->Font()->SetName(QStringLiteral("宋体"));
            memo->Font()->SetSize(points);
            memo->Font()->SetStyle(bold ? platform::fsBold : 0);
            memo->Memo()->SetText(QStringLiteral("销售月报"));
        }
        ASSERT_TRUE(report->SaveToFile(seedPath));
    }

    // The seed's bold and regular titles of that size, exported as a JPEG
    // picture at three times its size: the horizontal strokes of the bold
    // one thicken as much as the vertical ones, by the whole pixels of a
    // 35th of the em at least, as on paper.
    void ExpectBoldInAJpegAtThreeTimes(int points)
    {
        AddRegularAndBoldTitles(points);
        QListWidget* list = ShowShell();
        const QString target = dir.filePath(QStringLiteral("page.jpg"));
        prompts->files = {target};
        shelltest::WalkFirstTemplate(list, {
                                               Preview(),
                                               ExportAs(QStringLiteral("jpg")),
                                               OnForm<TRMJPEGExportForm>(QStringLiteral("scale 3"),
                                                                         [](TRMJPEGExportForm& f) {
                                                                             TypeOver(f.edScaleX->Widget(), "3");
                                                                             TypeOver(f.edScaleY->Widget(), "3");
                                                                             shelltest::Click(f.btnOK->Widget());
                                                                         }),
                                               OnPreview(QStringLiteral("close"),
                                                         [](TRMPreviewWindow& w) { w.Close(); }),
                                               CloseDesigner(),
                                           });
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
        const QImage page(dir.filePath(QStringLiteral("page0001.jpg")));
        ASSERT_FALSE(page.isNull());
        const std::vector<std::pair<int, int>> blocks = InkBlocks(page);
        ASSERT_GE(blocks.size(), 2u);
        const testsupport::TStrokeWidths regular =
            testsupport::MiddleStrokeWidths(page, blocks[0].first, blocks[0].second);
        const testsupport::TStrokeWidths bold =
            testsupport::MiddleStrokeWidths(page, blocks[1].first, blocks[1].second);
        const int em = int(points * 96.0 / 72 * 3);
        const int thickening = std::max(1, int(std::lround(em / 35.0)));
        EXPECT_GE(bold.Across - regular.Across, thickening) << regular.Across << " " << bold.Across;
        EXPECT_GE(bold.Down - regular.Down, thickening) << regular.Down << " " << bold.Down;
    }

    // The seed with a QR Code of 80 pixels square on its first page.
    QString AddQRCode()
    {
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        EXPECT_TRUE(report->LoadFromFile(seedPath));
        TRMCustomPage* page = report->Pages().FindPage(QStringLiteral("Page1"));
        EXPECT_NE(page, nullptr);
        if (page == nullptr)
            return {};
        auto* code = static_cast<TRMView*>(page->AddObject(std::make_unique<TRMBarcode2DView>()));
        code->CreateName(report);
        code->SetspBounds(300, 420, 80, 80);
        code->Memo()->SetText(QStringLiteral("KV0001"));
        EXPECT_TRUE(report->SaveToFile(seedPath));
        return code->Name();
    }

    TWalkPrompts* prompts = nullptr;
};

} // namespace

// Ctrl+A in the preview's zoom box selects what it holds, so a typed zoom
// replaces it; the caret keys move in the box. The keys go where the focus
// is, as the keyboard sends them.
TEST_F(ZzPreviewDialogsWalk, TheZoomBoxTakesCtrlAAndATypedZoom)
{
    QListWidget* list = ShowShell();
    struct {
        QString selected;
        QString typed;
        int zoom = 0;
    } seen;
    shelltest::WalkFirstTemplate(
        list, {
                  Preview(),
                  OnPreview(QStringLiteral("type 150 over the zoom"),
                            [&seen](TRMPreviewWindow& w) {
                                TRMPreview* view = w.Viewer();
                                QLineEdit* edit = view->cmbZoom->lineEdit();
                                QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                                QWidget* focus = QApplication::focusWidget();
                                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                                seen.selected = edit->selectedText();
                                QTest::keyClicks(focus, QStringLiteral("150"));
                                seen.typed = edit->text();
                                QTest::keyClick(focus, Qt::Key_Return);
                                seen.zoom = qRound(view->Zoom());
                                w.Close();
                            }),
                  CloseDesigner(),
              });
    EXPECT_EQ(seen.selected, QStringLiteral("100%"));
    // The box may complete a typed zoom from its list ("150%").
    EXPECT_TRUE(seen.typed.startsWith(QStringLiteral("150"))) << seen.typed.toStdString();
    EXPECT_EQ(seen.zoom, 150);
}

// A page exported as a JPEG picture at three times its size keeps its bold
// Chinese bold at 16 points and at 10, where a 35th of the em is just over
// a pixel.
TEST_F(ZzPreviewDialogsWalk, BoldChineseStaysBoldInAJpegAtThreeTimes)
{
    ExpectBoldInAJpegAtThreeTimes(16);
}

TEST_F(ZzPreviewDialogsWalk, SmallBoldChineseStaysBoldInAJpegAtThreeTimes)
{
    ExpectBoldInAJpegAtThreeTimes(10);
}

// An HTML export into a folder that does not exist says so in one language.
TEST_F(ZzPreviewDialogsWalk, AnExportIntoAMissingFolderSaysSoInOneLanguage)
{
    QListWidget* list = ShowShell();
    const QString target = dir.filePath(QStringLiteral("no such folder/report.htm"));
    prompts->files = {target};
    shelltest::WalkFirstTemplate(list, {
                                           Preview(),
                                           ExportAs(QStringLiteral("htm")),
                                           OnForm<TRMHTMLExportForm>(QStringLiteral("OK"),
                                                                     [](TRMHTMLExportForm& f) {
                                                                         shelltest::Click(f.btnOK->Widget());
                                                                     }),
                                           OnPreview(QStringLiteral("close"), [](TRMPreviewWindow& w) { w.Close(); }),
                                           CloseDesigner(),
                                       });
    ASSERT_EQ(prompts->messages.size(), 1);
    QString message = prompts->messages.front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法创建文件“%1”：").arg(target))) << message.toStdString();
    message.remove(target);
    EXPECT_FALSE(message.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// File > New lists the blank kinds under their whole names; the grid
// wizard's tree gives each node a row its title fits in, so Chinese titles
// and "???" stand apart, one under the other.
TEST_F(ZzPreviewDialogsWalk, TheNewDialogShowsWholeNamesAndTheGridWizardsTreeItsRowsApart)
{
    QListWidget* list = ShowShell();
    QStringList cut;
    int inkRows = 0;
    int treeRows = 0;
    shelltest::WalkFirstTemplate(
        list,
        {
            On<TRMDesignerForm>(QStringLiteral("File > New"),
                                [](TRMDesignerForm& d) {
                                    d.findChild<QAction*>(QStringLiteral("padFileNew"))->trigger();
                                }),
            On<TRMTemplForm>(QStringLiteral("the names, then the wizard"),
                             [&cut](TRMTemplForm& f) {
                                 for (QListWidget* names : {f.lstTemplates, f.lstWizards}) {
                                     f.PageControl1->setCurrentWidget(names);
                                     const QFontMetrics metrics(names->font());
                                     for (int i = 0; i < names->count(); ++i) {
                                         const QRect cell = names->visualItemRect(names->item(i));
                                         if (cell.width() < metrics.horizontalAdvance(names->item(i)->text()))
                                             cut << names->item(i)->text();
                                     }
                                 }
                                 const QPoint wizard = f.lstWizards->visualItemRect(f.lstWizards->item(0)).center();
                                 QTest::mouseClick(f.lstWizards->viewport(), Qt::LeftButton, {}, wizard);
                                 QTest::mouseDClick(f.lstWizards->viewport(), Qt::LeftButton, {}, wizard);
                             }),
            On<TRMFormReportMaster>(QStringLiteral("three nodes, one titled"),
                                    [&](TRMFormReportMaster& f) {
                                        f.PageControl1->setCurrentIndex(1);
                                        for (int i = 0; i < 3; ++i)
                                            shelltest::Click(f.btnAddItem);
                                        f.edtTitle->setFocus();
                                        f.edtTitle->selectAll();
                                        f.edtTitle->insert(QStringLiteral("销售额gy"));
                                        QTest::keyClick(f.edtTitle, Qt::Key_Return);
                                        // No row selected: every title in black on white.
                                        f.TreeView1->clearSelection();
                                        f.TreeView1->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
                                        QApplication::processEvents();
                                        const QImage shot = f.TreeView1->viewport()->grab().toImage();
                                        const QRect last =
                                            f.TreeView1->visualItemRect(f.TreeView1->topLevelItem(2));
                                        treeRows = f.TreeView1->topLevelItemCount();
                                        inkRows = int(InkBlocks(shot.copy(0, 0, shot.width(), last.bottom() + 1)).size());
                                        QTest::mouseClick(f.btnCancel, Qt::LeftButton);
                                    }),
            CloseDesigner(),
        });
    EXPECT_TRUE(cut.isEmpty()) << cut.join(' ').toStdString();
    EXPECT_EQ(treeRows, 3);
    EXPECT_EQ(inkRows, 3) << "the titles of neighbouring rows run into each other";
}

// The inspector leaves its values room to read: the values of a text
// object's choice rows show whole beside their captions.
TEST_F(ZzPreviewDialogsWalk, TheInspectorsValuesShowWhole)
{
    QListWidget* list = ShowShell();
    QStringList cut;
    DesignSeed(list, [&cut](TRMDesignerForm& d) {
        auto* editor = dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
        ASSERT_NE(editor, nullptr);
        TRMView* memo = nullptr;
        for (TRMView* view : d.Objects())
            if (dynamic_cast<TRMMemoView*>(view) != nullptr && !view->IsBand())
                memo = view;
        ASSERT_NE(memo, nullptr);
        QTest::mouseClick(editor->FWorkSpace, Qt::LeftButton, {},
                          QPoint(memo->spLeft_Designer() + 3, memo->spTop_Designer() + 3));
        QApplication::processEvents();
        TRMPropertyInspector& insp = *d.FInspForm->Insp();
        platform::TCanvas canvas;
        QImage scratch(1, 1, QImage::Format_ARGB32);
        canvas.SetImageDevice(&scratch);
        canvas.Font()->Assign(&insp.GridFont());
        for (const char* name : {"BandAlign", "BrushStyle", "Cursor", "HAlign", "FillColor"}) {
            TRMPropertyInspectorItem* item = insp.FindItem(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            if (insp.CellRect(1, item->Row()).width() < canvas.TextWidth(item->DisplayValue()) + 3)
                cut << QStringLiteral("%1 %2").arg(QString::fromLatin1(name), item->DisplayValue());
        }
        canvas.ReleaseDevice();
    });
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

// A QR Code stays square: a height typed into the inspector gives way to
// the width as the code is drawn, and the Height row then shows the height
// the code has, not the one typed.
TEST_F(ZzPreviewDialogsWalk, TheQRCodesHeightRowShowsTheHeightItKeeps)
{
    const QString name = AddQRCode();
    QListWidget* list = ShowShell();
    QString shown;
    QString width;
    double height = 0;
    DesignSeed(list, [&](TRMDesignerForm& d) {
        auto* editor = dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
        ASSERT_NE(editor, nullptr);
        TRMView* code = nullptr;
        for (TRMView* view : d.Objects())
            if (view->Name() == name)
                code = view;
        ASSERT_NE(code, nullptr);
        QTest::mouseClick(editor->FWorkSpace, Qt::LeftButton, {},
                          QPoint(code->spLeft_Designer() + 10, code->spTop_Designer() + 10));
        QApplication::processEvents();
        TRMPropertyInspector& insp = *d.FInspForm->Insp();
        TRMPropertyInspectorItem* row = insp.FindItem(QStringLiteral("Height"));
        ASSERT_NE(row, nullptr);
        insp.SetTopRow(row->Row());
        QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, insp.CellRect(1, row->Row()).center());
        QLineEdit* edit = insp.InplaceEditor()->Edit();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("150"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The page is drawn and the events it leaves behind are handled.
        editor->FWorkSpace->repaint();
        QApplication::processEvents();
        QApplication::processEvents();
        shown = insp.FindItem(QStringLiteral("Height"))->DisplayValue();
        width = insp.FindItem(QStringLiteral("Width"))->DisplayValue();
        height = static_cast<TRMReportView*>(code)->Height();
    });
    EXPECT_EQ(shown, width);
    EXPECT_EQ(shown, QString::number(height));
}
