#include "platform/runtime/streams.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "quiet_shell_prompts.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/designer/dialogs/band_types_form.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/designer/wizards/templ_form.h"
#include "zivurozuzidev/gridreport/dialogs/report_master_form.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_cells.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/objects/cross/cross_form.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/ole/ole_form.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zz_prepared_texts.h"
#include "zz_walk_steps.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <type_traits>
#include <gtest/gtest.h>

// A user's walks through the second engine's designer, opened from the
// shell's list as the program opens it, every dialog run as the program runs
// it and driven through its controls with the mouse and keys. The walks also
// run in a real X server (see tests/CMakeLists.txt).
namespace {

using namespace shell;
using namespace zivurozuzidev;

// Message boxes and questions noted and answered (No to a question unless a
// walk says Yes); a file dialog takes the next of files, or is
// cancelled.
class NotedBoxes : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString& caption, quint32 flags) override
    {
        boxes << caption + u'|' + text;
        if ((flags & 0x0F) == platform::MB_OK)
            return platform::IDOK;
        return yes ? platform::IDYES : platform::IDNO;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        boxes << msg;
        return yes ? platform::mrYes : platform::mrNo;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList boxes;
    QStringList files;
    bool yes = false;
};

using shelltest::As;
using shelltest::Built;
using shelltest::Click;
using shelltest::ClickTab;
using shelltest::ClickToolButton;
using shelltest::WhenShown;

void ClickRow(QListWidget* list, const QString& text)
{
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

void ClickNode(QTreeWidget* tree, const QString& caption)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
}

// Types over an edit's text; Chinese arrives from the input method as one
// committed text.
void Retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }
}

// The grid's client cells row by row: "text" or, for a merged range,
// "text[c1-c2,r1-r2]"; a covered cell "-", an empty one ".".
QString GridLayout(const TRMGridEx& grid)
{
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        QStringList cells;
        for (int col = 1; col < grid.ColCount(); ++col) {
            const TRMCellInfo* cell = grid.Cells(col, row);
            if (cell->StartCol() != col || cell->StartRow() != row) {
                cells << QStringLiteral("-");
                continue;
            }
            QString text = cell->Text().isEmpty() ? QStringLiteral(".") : cell->Text();
            if (cell->EndCol() > col || cell->EndRow() > row)
                text += QStringLiteral("[%1-%2,%3-%4]").arg(col).arg(cell->EndCol()).arg(row).arg(cell->EndRow());
            cells << text;
        }
        rows << cells.join(u' ');
    }
    return rows.join(QStringLiteral(" | "));
}

TRMGridReportPage* GridPage(TRMReport& report)
{
    for (int i = 0; i < report.Pages().Count(); ++i)
        if (auto* page = dynamic_cast<TRMGridReportPage*>(report.Pages().Pages(i)))
            return page;
    return nullptr;
}

class ZzDesignerWalk : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override
    {
        auto prompts = std::make_unique<NotedBoxes>();
        noted = prompts.get();
        StartWalk(std::move(prompts));
    }

    // Shows the page of that name by a click on its tab.
    static void ShowPage(TRMDesignerForm& designer, const QString& name)
    {
        for (int i = 0; i < designer.FTab1->count(); ++i)
            if (designer.FTab1->tabText(i) == name) {
                ClickTab(designer.FTab1, i);
                return;
            }
        FAIL() << "no tab " << name.toStdString();
    }
    static TRMWorkSpace* Surface(TRMDesignerForm& designer)
    {
        auto* editor = dynamic_cast<TRMReportPageEditor*>(designer.PageEditor());
        return editor != nullptr ? editor->FWorkSpace : nullptr;
    }
    // Arms the palette's tool for objects of the class and clicks at on the
    // page: the object is put there and selected.
    static void Place(TRMDesignerForm& designer, const QString& className, QPoint at)
    {
        auto* editor = dynamic_cast<TRMReportPageEditor*>(designer.PageEditor());
        ASSERT_NE(editor, nullptr);
        TRMToolbarComponent& palette = *editor->FToolbarComponent;
        QToolButton* tool = nullptr;
        for (int i = 0; i < RMAddInObjectCount(); ++i)
            if (const TRMAddInObjectInfo* entry = RMAddInObjectItem(i);
                entry != nullptr && entry->ClassRef != nullptr && entry->ClassRef->ClassName == className)
                tool = palette.findChild<QToolButton*>(QStringLiteral("btnAddIn%1").arg(i));
        ASSERT_NE(tool, nullptr) << className.toStdString();
        for (int i = 0; !tool->isVisible() && palette.BtnDown()->isEnabled() && i < 50; ++i)
            Click(palette.BtnDown());
        PlaceWith(designer, tool, at);
    }
    // Arms a palette tool and clicks at on the page.
    static void PlaceWith(TRMDesignerForm& designer, QToolButton* tool, QPoint at)
    {
        ASSERT_NE(tool, nullptr);
        Click(tool);
        QWidget* surface = Surface(designer);
        // The pointer comes over the page before it presses.
        QMouseEvent hover(QEvent::MouseMove, QPointF(at), surface->mapToGlobal(QPointF(at)), Qt::NoButton,
                          Qt::NoButton, {});
        QApplication::sendEvent(surface, &hover);
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    }
    // The object of class T put on the page last.
    template <class T>
    static T* Newest(TRMDesignerForm& designer)
    {
        T* newest = nullptr;
        for (int i = 0; i < designer.Page->Count(); ++i)
            if (auto* found = dynamic_cast<T*>(designer.Page->Objects(i)))
                newest = found;
        return newest;
    }
    // The centre of an object on the design surface.
    static QPoint Centre(const TRMView& view)
    {
        return QPoint(view.spLeft() + view.spWidth() / 2, view.spTop() + view.spHeight() / 2);
    }

    // A point on a cross-tab beside its sample picture: the picture is made
    // of the cross-tab's own templates, which take the clicks over them.
    static QPoint Beside(const TRMView& cross) { return QPoint(cross.spLeft() + 10, cross.spTop() + 10); }

    NotedBoxes* noted = nullptr;
};

} // namespace

// File > New runs the "Simple GridReport" wizard on dataset "A": a parent
// title over two fields and one field beside it become a grid report whose
// titles are merged over their fields, whose preview shows the sample rows
// under the titles and which is saved and opened again as made. On the
// script page a full stop after "Report" lists the report's members.
TEST_F(ZzDesignerWalk, TheSimpleGridReportWizardMakesAGridThatIsPreviewedSavedAndReopened)
{
    QListWidget* list = ShowShell();
    QString made;
    QStringList previewed;
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        WhenShown<TRMTemplForm>([&](TRMTemplForm& form) {
            ClickTab(form.PageControl1->tabBar(), 1);
            ClickRow(form.lstWizards, QStringLiteral("Simple GridReport"));
            WhenShown<TRMFormReportMaster>([&](TRMFormReportMaster& master) {
                QStringList datasets;
                for (int i = 0; i < master.lstDataSets->count(); ++i)
                    datasets << master.lstDataSets->item(i)->text();
                ASSERT_TRUE(datasets.contains(QStringLiteral("A"))) << datasets.join(u' ').toStdString();
                ClickRow(master.lstDataSets, QStringLiteral("A"));
                ClickTab(master.PageControl1->tabBar(), 1);
                const auto node = [&](QPushButton* button, const QString& title, const QString& field) {
                    Click(button);
                    Retype(master.edtTitle, title);
                    if (!field.isEmpty())
                        Retype(master.cmbField->lineEdit(), field);
                };
                node(master.btnAddItem, QStringLiteral("商品"), QString());
                node(master.btnAddSubItem, QStringLiteral("名称"), QStringLiteral("name"));
                node(master.btnAddItem, QStringLiteral("数量"), QStringLiteral("qty"));
                ClickNode(master.TreeView1, QStringLiteral("商品"));
                node(master.btnAddItem, QStringLiteral("单价"), QStringLiteral("price"));
                Click(master.btnOK);
            });
            Click(form.btnOK);
        });
        QTest::keyClick(&designer, Qt::Key_N, Qt::ControlModifier);
        TRMGridReportPage* page = GridPage(*designer.Report());
        ASSERT_NE(page, nullptr);
        made = GridLayout(*page->Grid());

        bool shown = false;
        int rightmost = 0;
        int pageWidth = 0;
        WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                shown = true;
                previewed = shelltest::PreparedTexts(*designer.Report());
                // Every cell lies on the printed page.
                TRMEndPage* first = designer.Report()->EndPages()->Pages(0);
                first->StreamToObjects(designer.Report(), false);
                for (int k = 0; k < first->Page()->Count(); ++k) {
                    const auto* cell = static_cast<const TRMView*>(first->Page()->Objects(k));
                    rightmost = std::max(rightmost, cell->spLeft() + cell->spWidth());
                }
                pageWidth = first->PrinterInfo.ScreenPageWidth;
                first->RemoveCachePage();
                if (!qEnvironmentVariableIsEmpty("KELVORA_WALK_SHOTS"))
                    preview.Widget()->grab().save(qEnvironmentVariable("KELVORA_WALK_SHOTS") + "/wizard_preview.png");
                preview.Close();
            },
            Built);
        ClickToolButton(designer.ToolbarStandard->btnPreview);
        EXPECT_TRUE(shown);
        EXPECT_GT(rightmost, 0);
        EXPECT_LE(rightmost, pageWidth);
        // The new report has no file yet: Save asks for one, and the seed's
        // is chosen and replaced.
        noted->files << seedPath;
        noted->yes = true;
        ClickToolButton(designer.ToolbarStandard->btnFileSave);
        noted->yes = false;
        EXPECT_FALSE(designer.Modified()) << noted->boxes.join(u'\n').toStdString();
    });
    EXPECT_EQ(made, QStringLiteral("商品[1-2,1-1] - 单价[3-3,1-2] | 名称 数量 - | [ARMDBDataSet.\"name\"] [ARMDBDataSet.\"qty\"] [ARMDBDataSet.\"price\"]"));
    // Saving over the seed asked before replacing it, and nothing else was said.
    EXPECT_EQ(noted->boxes.size(), 1) << noted->boxes.join(u'\n').toStdString();
    noted->boxes.clear();
    // Each sample row under the titles, in the order of the fields.
    const auto at = [&](const char* text) { return previewed.indexOf(QString::fromUtf8(text)); };
    for (const char* text : {"商品", "名称", "数量", "单价", "示例", "sample"})
        EXPECT_GE(at(text), 0) << text << '\n' << previewed.join(u'\n').toStdString();
    EXPECT_LT(at("名称"), at("示例"));
    EXPECT_LT(at("示例"), at("sample"));

    QString reopened;
    QStringList offered;
    QString typed;
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        if (TRMGridReportPage* page = GridPage(*designer.Report()))
            reopened = GridLayout(*page->Grid());
        ClickTab(designer.FTab1, 0);
        TRMSynEditor& editor = *designer.FCodeMemo;
        editor.SetText(QStringLiteral("begin\n  Report\nend."));
        editor.setCursorPosition(1, 8);
        editor.setFocus();
        auto* completion = editor.findChild<TRMCompletionList*>(QStringLiteral("CodeCompletion"));
        ASSERT_NE(completion, nullptr);
        QTest::keyClick(editor.viewport(), Qt::Key_Period, {}, '.');
        QTRY_VERIFY(completion->isVisible());
        offered = completion->Shown().Inserts;
        completion->setCurrentRow(int(offered.indexOf(QStringLiteral("ModalPreview"))));
        QTest::keyClick(editor.viewport(), Qt::Key_Return);
        typed = editor.Text();
    });
    EXPECT_EQ(reopened, made);
    EXPECT_TRUE(offered.contains(QStringLiteral("ModalPreview"))) << offered.join(u' ').toStdString();
    EXPECT_EQ(typed, QStringLiteral("begin\n  Report.ModalPreview\nend."));
}

// An OLE object put from the palette into the data band and double-clicked
// opens its editor; a picture file inserted there and taken with OK is in
// the template saved and opened again.
TEST_F(ZzDesignerWalk, AnOleObjectDoubleClickedEmbedsAPictureThatIsSaved)
{
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(image.save(png));
    QListWidget* list = ShowShell();
    QString editorTitle;
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        ShowPage(designer, QStringLiteral("Page1"));
        const auto* band = dynamic_cast<TRMView*>(designer.Report()->FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        Place(designer, QStringLiteral("TRMOLEView"), QPoint(band->spLeft() + 400, band->spTop() + 4));
        TRMOLEView* ole = Newest<TRMOLEView>(designer);
        ASSERT_NE(ole, nullptr);
        WhenShown<TRMOleForm>([&](TRMOleForm& form) {
            editorTitle = form.Widget()->windowTitle();
            noted->files << png;
            Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnInsert")));
            Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnOk")));
        });
        QTest::mouseDClick(Surface(designer), Qt::LeftButton, {}, Centre(*ole));
        EXPECT_EQ(ole->OleContainer()->FileName(), QStringLiteral("pic.png"));
        EXPECT_TRUE(designer.Modified());
        ClickToolButton(designer.ToolbarStandard->btnFileSave);
    });
    EXPECT_EQ(editorTitle, QStringLiteral("OLE 对象"));
    EXPECT_TRUE(noted->boxes.isEmpty()) << noted->boxes.join(u'\n').toStdString();

    QString reopened;
    qsizetype bytes = 0;
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        for (int p = 0; p < designer.Report()->Pages().Count(); ++p)
            for (int i = 0; i < designer.Report()->Pages().Pages(p)->Count(); ++i)
                if (auto* ole = dynamic_cast<TRMOLEView*>(designer.Report()->Pages().Pages(p)->Objects(i))) {
                    reopened = ole->OleContainer()->FileName();
                    bytes = ole->OleContainer()->Data().size();
                }
    });
    EXPECT_EQ(reopened, QStringLiteral("pic.png"));
    EXPECT_GT(bytes, QFileInfo(png).size());
}

// A picture put from the palette on Page1 and an OLE object beside it, each
// double-clicked and given the same PNG file in its editor (装入 and 插入):
// the preview's prepared page holds both with their pictures, and the
// preview window shows them.
TEST_F(ZzDesignerWalk, PicturesLoadedInTheirEditorsShowInThePreview)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 0, 0));
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(image.save(png));
    QListWidget* list = ShowShell();
    bool pictureHeld = false, oleHeld = false;
    int redShown = 0;
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        ShowPage(designer, QStringLiteral("Page1"));
        auto* editor = dynamic_cast<TRMReportPageEditor*>(designer.PageEditor());
        ASSERT_NE(editor, nullptr);
        const auto* footer = dynamic_cast<TRMView*>(designer.Report()->FindObject(QStringLiteral("PageFooter1")));
        ASSERT_NE(footer, nullptr);
        const QPoint at(footer->spLeft() + 300, footer->spTop() + 120);
        PlaceWith(designer, editor->FToolbarComponent->findChild<QToolButton*>(QStringLiteral("btnPicture")), at);
        TRMPictureView* picture = Newest<TRMPictureView>(designer);
        ASSERT_NE(picture, nullptr);
        WhenShown<TRMPictureEditorForm>([&](TRMPictureEditorForm& form) {
            noted->files << png;
            Click(form.btnLoadImage);
            Click(form.findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        QTest::mouseDClick(Surface(designer), Qt::LeftButton, {}, Centre(*picture));
        ASSERT_NE(picture->Picture()->Graphic(), nullptr);

        Place(designer, QStringLiteral("TRMOLEView"), QPoint(footer->spLeft() + 300, footer->spTop() + 300));
        TRMOLEView* ole = Newest<TRMOLEView>(designer);
        ASSERT_NE(ole, nullptr);
        WhenShown<TRMOleForm>([&](TRMOleForm& form) {
            noted->files << png;
            Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnInsert")));
            Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnOk")));
        });
        QTest::mouseDClick(Surface(designer), Qt::LeftButton, {}, Centre(*ole));

        WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                TRMReport* report = designer.Report();
                TRMEndPage* first = report->EndPages()->Pages(0);
                first->StreamToObjects(report, false);
                for (int k = 0; k < first->Page()->Count(); ++k) {
                    const auto* view = first->Page()->Objects(k);
                    if (const auto* shown = dynamic_cast<const TRMPictureView*>(view))
                        pictureHeld = shown->Picture()->Graphic() != nullptr && shown->Picture()->Width() == 40;
                    if (const auto* shown = dynamic_cast<const TRMOLEView*>(view))
                        oleHeld = shown->OleContainer()->Presentation() != nullptr;
                }
                first->RemoveCachePage();
                // The preview opens maximized; where no window manager
                // maximizes windows (a bare X server), it is given the
                // screen's working area as one would.
                QWidget* window = preview.Widget();
                if (QScreen* screen = window->screen(); screen != nullptr && window->size() != screen->availableSize()) {
                    window->setGeometry(screen->availableGeometry());
                    QTest::qWait(100);
                }
                const QImage seen = window->grab().toImage();
                for (int y = 0; y < seen.height(); ++y)
                    for (int x = 0; x < seen.width(); ++x) {
                        const QColor c = seen.pixelColor(x, y);
                        redShown += c.red() > 150 && c.green() < 60 && c.blue() < 60;
                    }
                if (!qEnvironmentVariableIsEmpty("KELVORA_WALK_SHOTS"))
                    seen.save(qEnvironmentVariable("KELVORA_WALK_SHOTS") + "/pictures_preview.png");
                preview.Close();
            },
            Built);
        ClickToolButton(designer.ToolbarStandard->btnPreview);
        designer.SetModified(false);
    });
    EXPECT_TRUE(pictureHeld) << "the picture object's picture is in the prepared page";
    EXPECT_TRUE(oleHeld) << "the OLE object's document is in the prepared page";
    // Both boxes: the picture fitted into the new object's 96 × 24 pixels
    // keeping its ratio, the document at its own size cut there.
    EXPECT_GT(redShown, 1500);
    EXPECT_TRUE(noted->boxes.isEmpty()) << noted->boxes.join(u'\n').toStdString();
}

namespace {

QListWidget* CrossList(TRMCrossForm& form, const char* name)
{
    return form.Widget()->findChild<QListWidget*>(QString::fromLatin1(name));
}

// Presses on a field of the cross-tab editor's list, moves over the other
// list and lets go below its last entry.
void DragField(TRMCrossForm& form, const char* from, const QString& field, const char* to)
{
    QListWidget* source = CrossList(form, from);
    QListWidget* target = CrossList(form, to);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const QList<QListWidgetItem*> found = source->findItems(field, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << field.toStdString();
    QWidget* pressed = source->viewport();
    const QPoint start = source->visualItemRect(found.first()).center();
    const QPoint over =
        pressed->mapFromGlobal(target->viewport()->mapToGlobal(QPoint(10, target->viewport()->height() - 4)));
    QTest::mousePress(pressed, Qt::LeftButton, {}, start);
    QTest::mouseMove(pressed, start + QPoint(0, 12));
    QTest::mouseMove(pressed, over);
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, over);
}

QStringList Entries(TRMCrossForm& form, const char* name)
{
    QStringList entries;
    QListWidget* list = CrossList(form, name);
    for (int i = 0; list != nullptr && i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// The names of the page's objects that start with the cross-tab's name
// (its templates).
QStringList TemplateNames(TRMCustomPage& page, const TRMCrossView& cross)
{
    QStringList names;
    for (int i = 0; i < page.Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(page.Objects(i));
            view != nullptr && view != &cross && view->Name().startsWith(cross.Name()))
            names << view->Name();
    return names;
}

// The template as Save would write it.
QByteArray TemplateBytes(TRMReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

// A database cross-tab put from the palette into a report title band the
// user adds, double-clicked: its editor takes the fields dragged into rows,
// columns and cells, OK builds it into the preview; opened again and
// cancelled after a drag, the page keeps its objects, the cross-tab its
// definition and its templates' names, and the template its bytes.
TEST_F(ZzDesignerWalk, ACrossTabIsDefinedByDraggingFieldsAndCancelKeepsItsDefinition)
{
    QListWidget* list = ShowShell();
    QStringList rows;
    QStringList previewed;
    bool cancelled = false;
    DesignSeed(list, [&](TRMDesignerForm& designer) {
        ShowPage(designer, QStringLiteral("Page1"));
        auto* editor = dynamic_cast<TRMReportPageEditor*>(designer.PageEditor());
        ASSERT_NE(editor, nullptr);
        WhenShown<TRMBandTypesForm>([&](TRMBandTypesForm& chooser) {
            Click(chooser.findChild<QRadioButton*>(QStringLiteral("Band0")));
            Click(chooser.findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        Click(editor->FToolbarComponent->ObjectBand());
        QWidget* surface = Surface(designer);
        QMouseEvent hover(QEvent::MouseMove, QPointF(300, 500), surface->mapToGlobal(QPointF(300, 500)),
                          Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(surface, &hover);
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(300, 500));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(300, 500));
        TRMView* title = nullptr;
        for (int i = 0; i < designer.Page->Count(); ++i)
            if (auto* band = dynamic_cast<TRMView*>(designer.Page->Objects(i));
                band != nullptr && band->IsBand() && band->ClassName() == QStringLiteral("TRMBandReportTitle"))
                title = band;
        ASSERT_NE(title, nullptr);
        Place(designer, QStringLiteral("TRMDBCrossView"), QPoint(title->spLeft() + 20, title->spTop() + 4));
        TRMCrossView* cross = nullptr;
        for (int i = 0; i < designer.Page->Count(); ++i)
            if (auto* found = dynamic_cast<TRMCrossView*>(designer.Page->Objects(i)))
                cross = found;
        ASSERT_NE(cross, nullptr);

        WhenShown<TRMCrossForm>([&](TRMCrossForm& form) {
            DragField(form, "lstFields", QStringLiteral("name"), "lstRows");
            DragField(form, "lstFields", QStringLiteral("qty"), "lstColumns");
            DragField(form, "lstFields", QStringLiteral("price"), "lstCells");
            rows = Entries(form, "lstRows") + Entries(form, "lstColumns") + Entries(form, "lstCells");
            Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        QTest::mouseDClick(surface, Qt::LeftButton, {}, Centre(*cross));

        WhenShown<TRMPreviewWindow>(
            [&](TRMPreviewWindow& preview) {
                previewed = shelltest::PreparedTexts(*designer.Report());
                if (!qEnvironmentVariableIsEmpty("KELVORA_WALK_SHOTS"))
                    preview.Widget()->grab().save(qEnvironmentVariable("KELVORA_WALK_SHOTS") + "/cross_preview.png");
                preview.Close();
            },
            Built);
        ClickToolButton(designer.ToolbarStandard->btnPreview);
        // The build reloaded the report: the cross-tab is found again.
        cross = nullptr;
        for (int i = 0; i < designer.Page->Count(); ++i)
            if (auto* found = dynamic_cast<TRMCrossView*>(designer.Page->Objects(i)))
                cross = found;
        ASSERT_NE(cross, nullptr);

        WhenShown<TRMCrossForm>([&](TRMCrossForm& form) {
            DragField(form, "lstFields", QStringLiteral("price"), "lstRows");
            Click(form.Widget()->findChild<QPushButton*>(QStringLiteral("btnCancel")));
            cancelled = true;
        });
        // The build unselected it: a click selects it again.
        QMouseEvent over(QEvent::MouseMove, QPointF(Beside(*cross)), surface->mapToGlobal(QPointF(Beside(*cross))),
                         Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(surface, &over);
        QTest::mouseClick(surface, Qt::LeftButton, {}, Beside(*cross));
        const int objects = designer.Page->Count();
        const std::tuple levels{cross->RowLevel(), cross->ColumnLevel(), cross->CellLevel()};
        const QStringList names = TemplateNames(*designer.Page, *cross);
        const QByteArray before = TemplateBytes(*designer.Report());
        QTest::mouseDClick(surface, Qt::LeftButton, {}, Beside(*cross));
        // The page paints the cross-tab again before the bytes are taken.
        QApplication::processEvents();
        const QByteArray after = TemplateBytes(*designer.Report());
        EXPECT_EQ(after, before);
        EXPECT_EQ(designer.Page->Count(), objects);
        EXPECT_EQ(std::tuple(cross->RowLevel(), cross->ColumnLevel(), cross->CellLevel()), levels);
        // The templates carry the cross-tab's name, before and after.
        EXPECT_EQ(names.size(), 14) << names.join(u' ').toStdString();
        EXPECT_EQ(TemplateNames(*designer.Page, *cross), names);
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("price")}));
    // The rows by name, the columns by quantity, the prices in the cells.
    for (const char* text : {"示例", "sample", "2", "3", "1.5"})
        EXPECT_TRUE(previewed.contains(QString::fromUtf8(text))) << text << '\n' << previewed.join(u'\n').toStdString();
    // Only the question whether to keep the changes when the designer closed.
    EXPECT_EQ(noted->boxes.size(), 1) << noted->boxes.join(u'\n').toStdString();
}
