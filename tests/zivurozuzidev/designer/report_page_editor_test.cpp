#include "designer_fixture.h"
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/preview/controls/designer_ruler.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;

// A band page of 800 × 1000 pixels with margins 40, 30, 20 and 10, shown in
// the designer.
struct TPageWindow : TDesignerFixture {
    TPageWindow()
    {
        AddPages({"P1"});
        page = static_cast<TRMReportPage*>(report->Pages().Pages(1));
        page->PrinterInfo.ScreenPageWidth = 800;
        page->PrinterInfo.ScreenPageHeight = 1000;
        page->SetspMargin(pmLeft, 40);
        page->SetspMargin(pmTop, 30);
        page->SetspMargin(pmRight, 20);
        page->SetspMargin(pmBottom, 10);
        memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName("Memo1");
        memo->SetspBounds(10, 10, 60, 30);
        memo->SetFillColor(platform::clRed);
        Show();
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    TRMReportPageEditor* Editor() const { return dynamic_cast<TRMReportPageEditor*>(window->PageEditor()); }
    QImage Surface() const { return Editor()->FWorkSpace->grab().toImage(); }

    TRMReportPage* page = nullptr;
    TRMMemoView* memo = nullptr;
};

void MovePointer(QWidget* surface, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), surface->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
}


// The surface covers the printable area at the zoom, on paper of the page's
// size at the zoom.
TEST(ReportPageEditor, TheSurfaceCoversThePrintableAreaAtTheZoom)
{
    const struct {
        int factor;
        QRect surface;
        QSize paper;
    } cases[] = {
        {100, QRect(40, 30, 740, 960), QSize(800, 1000)},
        {150, QRect(60, 45, 1110, 1440), QSize(1200, 1500)},
    };
    for (const auto& c : cases) {
        TPageWindow w;
        ASSERT_NE(w.Editor(), nullptr);
        w.window->SetFactor(c.factor);
        EXPECT_EQ(w.Editor()->FWorkSpace->geometry(), c.surface) << c.factor;
        EXPECT_EQ(w.Editor()->FWorkSpace->PaperSize(), c.paper) << c.factor;
    }
}

// The frame of the printable area, the objects as they draw themselves,
// and selection points that invert what lies under them and leave the
// page as it was once cleared.
TEST(ReportPageEditor, ThePagePaintsItsFrameObjectsAndSelection)
{
    TPageWindow w;
    w.window->GridOptions.ShowGrid = false;
    w.window->RedrawPage();
    const QImage plain = w.Surface();
    EXPECT_EQ(plain.pixelColor(0, 100), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(plain.pixelColor(40, 25), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(200, 200), QColor(Qt::white));

    w.memo->Selected = true;
    w.window->SelNum = 1;
    w.window->RedrawPage();
    const QImage selected = w.Surface();
    // The bottom right point just outside the object over the white page,
    // and the middle point of the top edge over the red fill: inverted.
    EXPECT_EQ(selected.pixelColor(72, 42), QColor(Qt::black));
    EXPECT_EQ(selected.pixelColor(40, 11), QColor(Qt::cyan));

    w.memo->Selected = false;
    w.window->SelNum = 0;
    w.window->RedrawPage();
    EXPECT_EQ(w.Surface(), plain);
}

// Under the objects: white with the grid hidden or on the data page, else
// the work-space colour with a dot grid (pixels; none at steps of 2 pixels
// or less) or light-grey lines one centimetre of paper apart at the zoom.
TEST(ReportPageEditor, TheGridUnderThePage)
{
    const QColor yellow(Qt::yellow), white(Qt::white), dot(Qt::gray), line(0xD3, 0xD3, 0xD3);
    const struct {
        bool show;
        TRMUnitType unit;
        int gridPixels, factor;
        QPoint at;
        QColor expected;
    } cases[] = {
        {false, TRMUnitType::rmutScreenPixels, 8, 100, QPoint(16, 200), white},
        {true, TRMUnitType::rmutScreenPixels, 8, 100, QPoint(16, 200), dot},
        {true, TRMUnitType::rmutScreenPixels, 8, 100, QPoint(20, 200), yellow},
        {true, TRMUnitType::rmutScreenPixels, 8, 150, QPoint(24, 204), dot},
        {true, TRMUnitType::rmutScreenPixels, 2, 100, QPoint(2, 200), yellow},
        {true, TRMUnitType::rmutScreenPixels, 3, 100, QPoint(3, 201), dot},
        {true, TRMUnitType::rmutCentimeters, 8, 100, QPoint(38, 500), line},
        {true, TRMUnitType::rmutCentimeters, 8, 100, QPoint(76, 500), line},
        {true, TRMUnitType::rmutCentimeters, 8, 200, QPoint(38, 500), yellow},
        {true, TRMUnitType::rmutCentimeters, 8, 200, QPoint(76, 500), line},
        {true, TRMUnitType::rmutInches, 8, 100, QPoint(96, 500), line},
    };
    for (const auto& c : cases) {
        TPageWindow w;
        w.report->SetUnitType(c.unit);
        w.window->GridOptions.ShowGrid = c.show;
        w.window->GridOptions.GridSizePT = c.gridPixels;
        w.window->FWorkSpaceColor = platform::clYellow;
        w.window->SetFactor(c.factor);
        w.window->RedrawPage();
        EXPECT_EQ(w.Surface().pixelColor(c.at), c.expected)
            << c.show << " unit " << int(c.unit) << " step " << c.gridPixels << " at " << c.factor << "% ("
            << c.at.x() << ", " << c.at.y() << ")";
        // The window keeps its colour in the settings for the next one.
        w.window->FWorkSpaceColor = platform::clWhite;
    }
    TPageWindow w;
    w.window->GridOptions.ShowGrid = true;
    w.window->FWorkSpaceColor = platform::clYellow;
    w.window->SetCurPage(0);
    EXPECT_EQ(w.Surface().pixelColor(16, 16), white) << "the data page";
    w.window->FWorkSpaceColor = platform::clWhite;
}

// The page as the designer paints it, against reviewed pictures: two
// columns, a band with its Chinese title, a Chinese text selected in it, a
// red text above it outlined as no band holds it, the dot grid, at 100 %
// and 110 %; and a dialog page in its own colour.
TEST(ReportPageEditor, PaintingGoldens)
{
    for (const int factor : {100, 110}) {
        TPageWindow w;
        // As the program's designer runs: objects draw at the zoom.
        w.report->SetDesigning(true);
        w.page->SetColumnCount(2);
        w.page->SetspMargin(pmColumnGap, 20);
        auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
        band->SetName("MasterData1");
        band->SetspBounds(0, 120, 360, 40);
        auto* text = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
        text->SetName("Memo2");
        text->SetspBounds(10, 125, 150, 24);
        text->Memo()->SetText(QString::fromUtf8("合计：金额 [A.\"qty\"]"));
        w.window->GridOptions.ShowGrid = true;
        w.window->GridOptions.GridSizePT = 8;
        w.window->FWorkSpaceColor = platform::clWhite;
        w.window->SetFactor(factor);
        text->Selected = true;
        w.window->SelNum = 1;
        w.window->RedrawPage();
        const QImage surface = w.Surface().copy(0, 0, 420, 200);
        EXPECT_TRUE(testsupport::MatchesGolden(surface, QStringLiteral("designer/zz_page_%1").arg(factor)));
    }
    TDesignerFixture f;
    f.AddPages({"P1"});
    auto* dialog = static_cast<TRMDialogPage*>(f.report->AddDialogPage());
    dialog->SetName("Dialog1");
    dialog->Color = platform::clBtnFace;
    f.report->SetDesigning(true);
    f.Show();
    f.window->resize(1000, 700);
    f.window->show();
    f.window->GridOptions.ShowGrid = true;
    f.window->GridOptions.GridSizeDialogForm = 8;
    f.window->SetCurPage(2);
    QApplication::processEvents();
    auto* editor = dynamic_cast<TRMReportPageEditor*>(f.window->PageEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(testsupport::MatchesGolden(editor->FWorkSpace->grab().toImage().copy(0, 0, 200, 120),
                                           QStringLiteral("designer/zz_dialog_page")));
}

// The marks over objects and the page's background picture: a text whose
// event runs a procedure shows the script mark at its top left, one with a
// highlight condition the highlight mark beside it, a plain text neither;
// the picture lies under the objects, stretched to its size at the zoom.
TEST(ReportPageEditor, PaintingGoldenOfMarksAndTheBackgroundPicture)
{
    QImage quarters(40, 20, QImage::Format_RGB32);
    quarters.fill(QColor(0x40, 0x90, 0xFF));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            quarters.setPixelColor(x, y, QColor(0xFF, 0xC0, 0x40));
    platform::TBitmap bitmap;
    bitmap.SetImage(quarters);
    platform::TPicture picture;
    picture.SetGraphic(&bitmap);
    for (const int factor : {100, 110}) {
        TPageWindow w;
        w.report->SetDesigning(true);
        w.page->SetBackPicture(picture);
        w.page->bkPictureWidth = 160;
        w.page->bkPictureHeight = 80;
        w.memo->SetFillColor(platform::clNone);
        w.memo->EventPropVars()->SetVariable("OnBeforePrint", platform::Variant(QStringLiteral("Memo1OnBeforePrint")));
        auto* marked = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
        marked->SetName("Memo2");
        marked->SetspBounds(90, 40, 80, 24);
        marked->EventPropVars()->SetVariable("OnBeforePrint", platform::Variant(QStringLiteral("Memo2OnBeforePrint")));
        marked->Highlight()->SetCondition("Value > 100");
        auto* plain = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
        plain->SetName("Memo3");
        plain->SetspBounds(20, 100, 80, 24);
        plain->Memo()->SetText(QString::fromUtf8("无标记"));
        w.window->GridOptions.ShowGrid = false;
        w.window->SetFactor(factor);
        w.window->RedrawPage();
        EXPECT_TRUE(testsupport::MatchesGolden(w.Surface().copy(0, 0, 220, 150),
                                               QStringLiteral("designer/zz_page_marks_%1").arg(factor)));
    }
}

// A dialog page is designed on its own form: a child of the editor at the
// page's stored place and size, the surface filling it, at 100 % with no
// rulers and no paper; moving or sizing the form goes into the page; the
// position display counts pixels there; the band page after it gets its
// zoom back.
TEST(ReportPageEditor, DialogPagesAreDesignedOnTheirForm)
{
    TPageWindow w;
    w.report->SetUnitType(TRMUnitType::rmutCentimeters);
    auto* dialog = static_cast<TRMDialogPage*>(w.report->AddDialogPage());
    dialog->SetName("Dialog1");
    dialog->Left = 30;
    dialog->Top = 20;
    dialog->Width = 300;
    dialog->Height = 200;
    dialog->Caption = QString::fromUtf8("查询条件");
    w.window->SetFactor(150);
    w.window->SetCurPage(2);
    QApplication::processEvents();
    TRMReportPageEditor* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    TRMDialogHost* form = editor->DialogForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(w.window->isAncestorOf(form));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), QRect(30, 20, 300, 200));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("查询条件"));
    EXPECT_EQ(editor->FWorkSpace->parentWidget(), form);
    EXPECT_EQ(editor->FWorkSpace->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(w.window->Factor(), 100);
    EXPECT_FALSE(editor->FHRuler->isVisible());
    EXPECT_FALSE(editor->FVRuler->isVisible());
    EXPECT_EQ(w.window->findChild<QWidget*>("pnlWorkSpace")->size(), QSize(0, 0));

    MovePointer(editor->FWorkSpace, QPoint(30, 20));
    EXPECT_EQ(editor->PBox1->TextAt(20), "30;20");

    w.window->SetModified(false);
    form->setGeometry(40, 25, 320, 210);
    EXPECT_EQ(QRect(dialog->Left, dialog->Top, dialog->Width, dialog->Height), QRect(40, 25, 320, 210));
    EXPECT_TRUE(w.window->Modified());
    EXPECT_EQ(editor->FWorkSpace->size(), QSize(320, 210));

    w.window->SetCurPage(1);
    QApplication::processEvents();
    EXPECT_EQ(editor->DialogForm(), nullptr);
    EXPECT_EQ(w.window->Factor(), 150);
    EXPECT_EQ(editor->FWorkSpace->parentWidget()->objectName(), "pnlWorkSpace");
    EXPECT_EQ(editor->FWorkSpace->geometry(), QRect(60, 45, 1110, 1440));
    EXPECT_TRUE(editor->FHRuler->isVisible());
}

// A text chosen by the mouse shows its font and alignments on the text
// toolbar, so Ctrl+B on a bold text takes the bold away; a second text
// selected with Shift blanks the name and size and releases the styles.
TEST(ReportPageEditor, TheTextToolbarShowsTheSelectedText)
{
    TPageWindow w;
    TRMFontComboBox* names = w.Editor()->FToolbarEdit->FcmbFont;
    ASSERT_GT(names->count(), 0);
    const QString family = names->itemText(names->count() - 1);
    w.memo->Font()->SetName(family.toLower());
    w.memo->Font()->SetStyle(platform::fsBold | platform::fsItalic);
    w.memo->SetHAlign(TRMHAlign::rmhRight);
    auto* other = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
    other->SetName("Memo2");
    other->SetspBounds(100, 10, 60, 30);
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(w.memo->Selected);
    TRMToolbarEdit& edit = *w.Editor()->FToolbarEdit;
    EXPECT_EQ(names->currentText(), family);
    EXPECT_TRUE(edit.btnFontBold->Down());
    EXPECT_TRUE(edit.btnFontItalic->Down());
    EXPECT_FALSE(edit.btnFontUnderline->Down());
    EXPECT_TRUE(edit.btnHRight->Down());
    quint16 key = 'B';
    w.Editor()->Editor_KeyDown(w.window.get(), key, platform::ssCtrl);
    EXPECT_FALSE(w.memo->Font()->Style() & platform::fsBold);
    EXPECT_TRUE(w.memo->Font()->Style() & platform::fsItalic);

    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 20));
    ASSERT_EQ(w.window->SelNum, 2);
    EXPECT_EQ(edit.FcmbFontSize->currentText(), "");
    EXPECT_FALSE(edit.btnFontItalic->Down());
}

// The surface paints only the area asked for; that area must look exactly
// as in a paint of the whole page, also where an object from outside it
// reaches in: a band's title above the band, text running past its box, a
// picture that clips itself, a thick frame, the selection points.
TEST(ReportPageEditor, APartialPaintMatchesTheWholePage)
{
    TPageWindow w;
    w.report->SetDesigning(true);
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetName("MasterData1");
    band->SetspBounds(0, 120, 360, 60);
    auto* runs = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
    runs->SetName("Memo2");
    runs->SetspBounds(10, 130, 40, 20);
    runs->SetWordWrap(false);
    runs->Memo()->SetText(QString::fromUtf8("这一行文字比它的框长得多 and runs on"));
    auto* framed = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
    framed->SetName("Memo3");
    framed->SetspBounds(200, 40, 80, 40);
    framed->LeftFrame()->SetVisible(true);
    framed->LeftFrame()->SetspWidth(6);
    framed->Selected = true;
    w.window->SelNum = 1;
    auto* picture = static_cast<TRMPictureView*>(w.page->AddObject(std::make_unique<TRMPictureView>()));
    picture->SetName("Picture1");
    picture->SetspBounds(120, 60, 50, 50);
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(Qt::darkGreen);
    platform::TBitmap bitmap;
    bitmap.SetImage(square);
    picture->Picture()->SetGraphic(&bitmap);
    w.window->GridOptions.ShowGrid = true;
    w.window->SetFactor(110);
    w.window->RedrawPage();
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    const QImage whole = surface->grab().toImage();
    for (const QRect part : {QRect(60, 128, 80, 40), QRect(0, 100, 30, 50), QRect(150, 30, 70, 100),
                             QRect(125, 70, 20, 20), QRect(195, 35, 10, 60),
                             // The band's title strip alone, and its bottom edge.
                             QRect(250, 108, 60, 14), QRect(300, 192, 40, 12),
                             // Inside the band's checker from an odd pixel:
                             // the checker stays anchored at the surface.
                             QRect(231, 148, 33, 21)})
        EXPECT_EQ(surface->grab(part).toImage(), whole.copy(part))
            << part.x() << ", " << part.y() << " " << part.width() << " × " << part.height();
}

// Memos whose boxes lie outside an area but whose paint reaches into it
// (lines above, below and beside the box, turned text, thick frames, a
// shadow) look in a paint of that area alone as in a paint of the page,
// where none is left out.
TEST(ReportPageEditor, MemosReachingIntoAPartialPaintAreDrawn)
{
    TPageWindow w;
    w.report->SetDesigning(true);
    const QString sixLines = QString::fromUtf8("第一行\r\n第二行\r\n第三行\r\n第四行\r\n第五行\r\n第六行");
    struct Case {
        const char* name;
        QRect box;
        QString text;
        std::function<void(TRMMemoView&)> setup;
    };
    const Case cases[] = {
        {"Above", {20, 300, 120, 20}, sixLines,
         [](TRMMemoView& m) {
             m.SetWordWrap(false);
             m.SetVAlign(TRMVAlign::rmvBottom);
         }},
        {"Below", {20, 420, 30, 16}, QString::fromUtf8("这一行文字很长会折成很多行在框下"), [](TRMMemoView&) {}},
        {"Beside", {20, 600, 40, 16}, QString::fromUtf8("这一行文字比它的框长得多 and runs on"),
         [](TRMMemoView& m) { m.SetWordWrap(false); }},
        {"Centred", {600, 700, 60, 10}, sixLines,
         [](TRMMemoView& m) {
             m.SetWordWrap(false);
             m.SetVAlign(TRMVAlign::rmvCenter);
         }},
        {"Spaced", {600, 420, 60, 16}, sixLines,
         [](TRMMemoView& m) {
             m.SetWordWrap(false);
             m.SetLineSpacing(12);
             m.Font()->SetSize(16);
         }},
        {"Framed", {400, 300, 80, 30}, "[A.\"field\"]",
         [](TRMMemoView& m) {
             for (TRMFrameLine* line : {m.LeftFrame(), m.TopFrame(), m.RightFrame(), m.BottomFrame()}) {
                 line->SetVisible(true);
                 line->SetspWidth(10);
             }
         }},
        {"Shadow", {400, 400, 80, 30}, "Shadow",
         [](TRMMemoView& m) {
             m.ShadowStyle()->SetVisible(true);
             m.ShadowStyle()->SetspWidth(8);
             m.SetFillColor(platform::clAqua);
         }},
        {"Turned", {400, 560, 20, 40}, QString::fromUtf8("竖排的文字比框长很多很多"),
         [](TRMMemoView& m) {
             m.SetWordWrap(false);
             m.SetRotationType(TRMRotationType::rmrt90);
         }},
    };
    for (const Case& c : cases) {
        auto* memo = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(QString::fromLatin1(c.name));
        memo->SetspBounds(c.box.x(), c.box.y(), c.box.width(), c.box.height());
        memo->Memo()->SetText(c.text);
        c.setup(*memo);
    }
    w.window->SetFactor(110);
    w.window->RedrawPage();
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    const QImage whole = surface->grab().toImage();
    // Each area misses the box of the memo named but not its paint.
    const struct {
        const char* name;
        QRect part;
    } areas[] = {
        {"Above", {0, 240, 300, 70}},   {"Below", {0, 500, 300, 80}},   {"Beside", {80, 650, 300, 30}},
        {"Centred", {640, 695, 120, 60}}, {"Centred", {640, 792, 120, 60}}, {"Spaced", {640, 480, 120, 120}},
        {"Framed", {380, 318, 150, 10}},  {"Framed", {380, 368, 150, 10}}, {"Shadow", {380, 474, 150, 20}},
        {"Turned", {380, 420, 100, 190}},
    };
    for (const auto& a : areas)
        EXPECT_EQ(surface->grab(a.part).toImage(), whole.copy(a.part)) << a.name;
}

// The editing keys in the real window, on a band page and on a dialog
// page alike: select all, delete, undo and redo, F11 for the inspector;
// copy and paste of texts on the band page.
TEST(ReportPageEditor, EditingKeysOnBandAndDialogPages)
{
    // The dialog page's objects, as the dialog controls register theirs.
    RMRegisterControl(RMViewClass<TRMDialogComponent>(), "RM_DialogComponent", -1);
    const platform::TScopeExit unregister([] { RMUnregisterClass("TRMDialogComponent"); });
    for (const int pageIndex : {1, 2}) {
        TPageWindow w;
        auto* dialog = static_cast<TRMDialogPage*>(w.report->AddDialogPage());
        dialog->SetName("Dialog1");
        TRMCustomPage* page = w.report->Pages().Pages(pageIndex);
        // Two objects side by side on the page shown: the band page's text
        // moved aside and another text, or two components on the dialog.
        if (pageIndex == 1) {
            w.memo->SetspLeft(100);
            auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
            memo->SetName("Memo2");
            memo->SetspBounds(10, 10, 60, 30);
        } else {
            for (const int left : {10, 100}) {
                auto* component =
                    static_cast<TRMView*>(page->AddObject(std::make_unique<TRMDialogComponent>()));
                component->SetName(QStringLiteral("Component%1").arg(left));
                component->SetspBounds(left, 10, 28, 28);
            }
        }
        w.window->SetCurPage(pageIndex);
        // As a loaded report's: every object numbered.
        w.Editor()->Editor_SetObjectsID();
        qApp->installEventFilter(w.window.get());
        w.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        TRMWorkSpace* surface = w.Editor()->FWorkSpace;
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        const std::string kind = pageIndex == 1 ? "band page" : "dialog page";
        ASSERT_EQ(w.window->SelNum, 1) << kind;
        struct TStep {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int objects, selected;
        };
        std::vector<TStep> steps = {
            {Qt::Key_A, Qt::ControlModifier, 2, 2},
            {Qt::Key_Delete, Qt::ControlModifier, 0, 0},
            {Qt::Key_Z, Qt::ControlModifier, 2, -1},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0, -1},
            {Qt::Key_Z, Qt::ControlModifier, 2, -1},
        };
        if (pageIndex == 1)
            steps.insert(steps.end(), {{Qt::Key_A, Qt::ControlModifier, 2, 2},
                                       {Qt::Key_C, Qt::ControlModifier, 2, 2},
                                       {Qt::Key_V, Qt::ControlModifier, 4, 2}});
        for (size_t n = 0; n < steps.size(); ++n) {
            QTest::keyClick(surface, steps[n].key, steps[n].modifiers);
            EXPECT_EQ(page->Count(), steps[n].objects) << kind << " step " << n;
            if (steps[n].selected >= 0) {
                EXPECT_EQ(w.window->SelNum, steps[n].selected) << kind << " step " << n;
            }
        }
        ASSERT_NE(w.window->FInspForm, nullptr);
        const bool shown = w.window->FInspForm->Visible();
        QTest::keyClick(surface, Qt::Key_F11);
        EXPECT_NE(w.window->FInspForm->Visible(), shown) << kind;
        QTest::keyClick(surface, Qt::Key_F11);
        EXPECT_EQ(w.window->FInspForm->Visible(), shown) << kind;
        qApp->removeEventFilter(w.window.get());
    }
}

// Band, data and dialog pages share the editor; the identifiers run over
// every page's objects.
TEST(ReportPageEditor, DataPagesShareTheEditorAndIdentifiersRunOverThePages)
{
    TPageWindow w;
    TRMCustomPageEditor* editor = w.window->PageEditor();
    w.window->SetCurPage(0);
    EXPECT_EQ(w.window->PageEditor(), editor);
    EXPECT_EQ(w.Editor()->FWorkSpace->geometry(), QRect(0, 0, 1000, 1000));
    w.window->SetObjectsID();
    EXPECT_EQ(w.memo->ObjectID, 0);
    EXPECT_EQ(w.window->ObjID, 1);
}

} // namespace

namespace {

// A diagonal line from (100, 100) to (200, 150), a horizontal line on row
// 300 from x 100 to 200, and a memo at (20, 200) 60 × 30 (plus the fixture's
// memo at (10, 10) 60 × 30).
TEST(WorkSpaceHitTest, PointsOnLinesAndObjects)
{
    TPageWindow w;
    auto* diagonal = static_cast<TRMLineView*>(w.page->AddObject(std::make_unique<TRMLineView>()));
    diagonal->SetspBounds(100, 100, 100, 50);
    auto* straight = static_cast<TRMLineView*>(w.page->AddObject(std::make_unique<TRMLineView>()));
    straight->SetspBounds(100, 300, 100, 0);
    const struct {
        TRMView* view;
        int x, y;
        bool hit;
    } cases[] = {
        {diagonal, 150, 125, true}, {diagonal, 150, 129, true},   {diagonal, 150, 132, false},
        {diagonal, 96, 98, true},   {diagonal, 190, 110, false},  {diagonal, 206, 153, false},
        {straight, 150, 300, true}, {straight, 150, 301, false},  {straight, 99, 300, false},
        {w.memo, 10, 10, true},     {w.memo, 69, 39, true},       {w.memo, 71, 41, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RMPointOnView(*c.view, c.x, c.y, RMDesignerFactor()), c.hit) << c.x << "," << c.y;
    // A band touching the diagonal's box but lying wholly on one side of it.
    EXPECT_FALSE(RMBandTouchesView(*diagonal, QRect(QPoint(180, 100), QPoint(200, 110))));
    EXPECT_TRUE(RMBandTouchesView(*diagonal, QRect(QPoint(140, 100), QPoint(160, 140))));
    EXPECT_TRUE(RMBandTouchesView(*w.memo, QRect(QPoint(70, 40), QPoint(90, 90))));
}

// Clicks, Shift-clicks and rubber bands by mouse on the surface.
TEST(WorkSpaceSelection, ClicksAndRubberBands)
{
    TPageWindow w;
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    auto* over = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
    over->SetName("Memo2");
    over->SetspBounds(40, 20, 60, 30);
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetspBounds(0, 150, 700, 100);
    auto* inBand = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
    inBand->SetName("Memo3");
    inBand->SetspBounds(10, 160, 60, 30);
    const auto selected = [&] {
        QStringList names;
        for (TRMView* view : w.window->Objects())
            if (view->Selected)
                names << (view == band ? QString("Band") : view->Name());
        return names;
    };

    // Overlapping objects: the later one wins.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(selected(), QStringList{"Memo2"});
    EXPECT_EQ(w.window->SelNum, 1);
    EXPECT_EQ(w.window->FirstSelected, over);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 15));
    EXPECT_EQ(selected(), (QStringList{"Memo1", "Memo2"}));
    // A click on a selected object keeps the selection.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(w.window->SelNum, 2);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 15));
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 25));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(w.window->SelNum, 0);
    EXPECT_EQ(w.window->FirstSelected, nullptr);

    // A rubber band from empty paper over the band's memo selects the memo,
    // never the band; Ctrl starts one on an object too.
    const auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers keys) {
        QTest::mousePress(surface, Qt::LeftButton, keys, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), surface->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, keys);
        QApplication::sendEvent(surface, &move);
        EXPECT_FALSE(surface->RubberBand().isNull());
        QTest::mouseRelease(surface, Qt::LeftButton, keys, to);
    };
    drag(QPoint(300, 500), QPoint(5, 140), {});
    EXPECT_EQ(selected(), QStringList{"Memo3"});
    drag(QPoint(20, 15), QPoint(45, 25), Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"Memo1", "Memo2"}));
    EXPECT_TRUE(surface->RubberBand().isNull());

    // Select all within a selected band takes the objects inside it only.
    for (TRMView* view : w.window->Objects())
        view->Selected = false;
    band->Selected = true;
    w.window->SelNum = 1;
    surface->SelectAll();
    EXPECT_EQ(selected(), (QStringList{"Band", "Memo3"}));
    for (TRMView* view : w.window->Objects())
        view->Selected = false;
    w.window->SelNum = 0;
    surface->SelectAll();
    EXPECT_EQ(w.window->SelNum, 4);
}

} // namespace

namespace {

// The pointer over a handle of the one selected object shows the cursor of
// that handle, tested in the handles' order with a tolerance of -2 to +3.
TEST(WorkSpaceSelection, HandlesShowTheirCursors)
{
    TPageWindow w;
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    auto* diagonal = static_cast<TRMLineView*>(w.page->AddObject(std::make_unique<TRMLineView>()));
    diagonal->SetspBounds(100, 100, 100, 50);
    auto* straight = static_cast<TRMLineView*>(w.page->AddObject(std::make_unique<TRMLineView>()));
    straight->SetspBounds(100, 300, 100, 0);
    const struct {
        TRMView* selected;
        int x, y, cursor;
    } cases[] = {
        {w.memo, 10, 10, -8},   {w.memo, 70, 40, -8},    {w.memo, 70, 10, -6},   {w.memo, 10, 40, -6},
        {w.memo, 40, 10, -7},   {w.memo, 40, 40, -7},    {w.memo, 10, 25, -9},   {w.memo, 70, 25, -9},
        {w.memo, 8, 8, -8},     {w.memo, 13, 13, -8},    {w.memo, 14, 14, 0},    {w.memo, 30, 30, 0},
        {straight, 100, 300, -9}, {straight, 150, 300, 0}, {diagonal, 100, 100, 12}, {diagonal, 150, 100, -7},
    };
    for (const auto& c : cases) {
        for (TRMView* view : w.window->Objects())
            view->Selected = view == c.selected;
        w.window->SelNum = 1;
        QTest::mouseMove(surface, QPoint(c.x, c.y));
        QMouseEvent hover(QEvent::MouseMove, QPointF(c.x, c.y), surface->mapToGlobal(QPointF(c.x, c.y)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &hover);
        EXPECT_EQ(surface->CursorNumber(), c.cursor) << c.selected->Name().toStdString() << " " << c.x << "," << c.y;
    }
}

} // namespace

namespace {

TEST(ReportPageEditor, SelectionStatusContentAndTheInspectorsLists)
{
    TPageWindow w;
    TRMReportPageEditor* editor = w.Editor();
    w.memo->Memo()->SetText("合计\n第二行");
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetName("MasterData1");
    auto* line = static_cast<TRMLineView*>(w.page->AddObject(std::make_unique<TRMLineView>()));
    line->SetName("Line1");
    const struct {
        std::vector<TRMView*> selected;
        TRMSelectionStatus status;
        QString content;
    } cases[] = {
        {{}, 0, ""},
        {{w.memo}, rmssMemo, "Memo1: 合计"},
        {{band}, rmssBand, "MasterData1: 主项数据"},
        {{line}, rmssOther, "Line1"},
        {{w.memo, line}, rmssMultiple, ""},
    };
    for (const auto& c : cases) {
        for (TRMView* view : w.window->Objects())
            view->Selected = std::find(c.selected.begin(), c.selected.end(), view) != c.selected.end();
        w.window->SelNum = int(c.selected.size());
        EXPECT_EQ(editor->SelStatus(), c.status) << c.content.toStdString();
        editor->Editor_SelectionChanged(false);
        EXPECT_EQ(w.window->StatusText(1), c.content);
    }

    platform::TStringList names;
    w.window->InspGetObjects(&names);
    EXPECT_EQ(names.Text().split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts),
              (QStringList{"Memo1        TRMMemoView", "MasterData1  TRMBandMasterData", "Line1        TRMLineView",
                           "Data         TRMDataPage", "P1           TRMReportPage"}));

    w.window->InspSelectionChanged("Line1");
    EXPECT_EQ(w.window->SelNum, 1);
    EXPECT_TRUE(line->Selected);
    EXPECT_FALSE(w.memo->Selected);
    w.window->InspSelectionChanged("data");
    EXPECT_EQ(w.window->FCurPage, 0);
    w.window->InspSelectionChanged("NoSuchName");
    EXPECT_EQ(w.window->SelNum, 0);
}

} // namespace

namespace {

// A memo in a master data band over a dataset shows the field drop-down
// button under the pointer; the chooser lists the dataset's fields with the
// memo's field selected, and a click binds the memo to the chosen field.
TEST(WorkSpaceFieldChooser, ChoosesTheFieldOfADataBoundMemo)
{
    TPageWindow w;
    auto* dataset = new TRMUserDataset(w.owner.get());
    dataset->SetName("OrdersDS");
    dataset->SetAliasName("Orders");
    dataset->FieldList().Add("qty");
    dataset->FieldList().Add("price");
    auto* band = static_cast<TRMBandMasterData*>(w.page->AddObject(std::make_unique<TRMBandMasterData>()));
    band->SetName("MasterData1");
    band->SetspBounds(0, 100, 700, 40);
    band->SetDataSetName("Orders");
    auto* memo = static_cast<TRMMemoView*>(w.page->AddObject(std::make_unique<TRMMemoView>()));
    memo->SetName("Memo2");
    memo->SetspBounds(100, 105, 120, 25);
    memo->Memo()->SetText(R"([Orders."qty"])");
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    const auto hover = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), surface->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    };
    hover(QPoint(300, 300));
    EXPECT_EQ(surface->CurrentView(), nullptr);
    hover(QPoint(150, 115));
    EXPECT_EQ(surface->CurrentView(), memo);
    // The fixture's memo stands in no band: no button.
    hover(QPoint(20, 20));
    EXPECT_EQ(surface->CurrentView(), nullptr);

    hover(QPoint(212, 110));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(212, 110));
    QListWidget* chooser = surface->FieldListBox();
    ASSERT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->geometry(), QRect(100, 123, 140, 200));
    ASSERT_EQ(chooser->count(), 2);
    ASSERT_NE(chooser->currentItem(), nullptr);
    EXPECT_EQ(chooser->currentItem()->text(), "qty");
    QListWidgetItem* price = chooser->findItems("price", Qt::MatchExactly).first();
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, chooser->visualItemRect(price).center());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(memo->Memo()->Text().trimmed(), R"([Orders."price"])");
    EXPECT_TRUE(w.window->DBFieldOnly);
    EXPECT_TRUE(w.window->Modified());

    // A field whose name could not be read back from the reference is
    // refused with a message and binds nothing.
    dataset->FieldList().Add(R"(na"me)");
    zzdesigner::TPromptScope prompts;
    hover(QPoint(212, 110));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(212, 110));
    ASSERT_TRUE(chooser->isVisible());
    QListWidgetItem* quoted = chooser->findItems(R"(na"me)", Qt::MatchExactly).value(0);
    ASSERT_NE(quoted, nullptr);
    QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, chooser->visualItemRect(quoted).center());
    EXPECT_EQ(prompts->boxes.size(), 1);
    EXPECT_EQ(memo->Memo()->Text().trimmed(), R"([Orders."price"])");
}

} // namespace

namespace {

// The rulers' zero stands at the printable area's top left at every zoom
// and after scrolling.
TEST(ReportPageEditor, TheRulersZeroIsTheMargin)
{
    for (const int factor : {100, 150}) {
        TPageWindow w;
        w.window->SetFactor(factor);
        QApplication::processEvents();
        TRMReportPageEditor* editor = w.Editor();
        const auto expectAligned = [&](const char* when) {
            const QPoint surface = editor->FWorkSpace->mapToGlobal(QPoint(0, 0));
            EXPECT_EQ(editor->FHRuler->mapToGlobal(QPoint(0, 0)).x(), surface.x()) << factor << " " << when;
            EXPECT_EQ(editor->FVRuler->mapToGlobal(QPoint(0, 0)).y(), surface.y()) << factor << " " << when;
            EXPECT_DOUBLE_EQ(editor->FHRuler->Scale(), factor / 100.0);
        };
        editor->PlaceRulers();
        expectAligned("shown");
        editor->FScrollBox->verticalScrollBar()->setValue(120);
        editor->FScrollBox->horizontalScrollBar()->setValue(30);
        expectAligned("scrolled");
    }
}

} // namespace

namespace {

// The position display in the status bar: the one selected object's place
// and size in the report's unit; nothing selected, the pointer's place on
// the page, 0 on the margin whatever the unit and zoom; with a tool armed,
// the place and the size of what it would insert. The rulers' guides
// follow the pointer.
TEST(ReportPageEditor, PositionDisplayAndGuides)
{
    const struct {
        TRMUnitType unit;
        QString place, size;
    } selected[] = {
        {TRMUnitType::rmutScreenPixels, "10;10", "60;30"},
        {TRMUnitType::rmutCentimeters, "0.26;0.26", "1.59;0.79"},
    };
    for (const auto& c : selected) {
        TPageWindow w;
        w.report->SetUnitType(c.unit);
        w.memo->Selected = true;
        w.window->SelNum = 1;
        w.window->ShowPosition();
        TRMPositionBox* box = w.Editor()->PBox1;
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->TextAt(20), c.place);
        EXPECT_EQ(box->TextAt(110), c.size);
    }
    const struct {
        TRMUnitType unit;
        int factor;
        bool tool;
        QPoint at;
        QString place, size;
    } pointer[] = {
        {TRMUnitType::rmutScreenPixels, 100, false, {0, 0}, "0;0", ""},
        {TRMUnitType::rmutCentimeters, 100, false, {0, 0}, "0;0", ""},
        {TRMUnitType::rmutInches, 150, false, {0, 0}, "0;0", ""},
        {TRMUnitType::rmutMMThousandths, 150, false, {0, 0}, "0;0", ""},
        {TRMUnitType::rmutScreenPixels, 150, false, {144, 72}, "96;48", ""},
        {TRMUnitType::rmutInches, 150, false, {144, 72}, "1;0.5", ""},
        {TRMUnitType::rmutCentimeters, 100, false, {96, 48}, "2.54;1.27", ""},
        {TRMUnitType::rmutMMThousandths, 100, false, {96, 48}, "25400;12700", ""},
        {TRMUnitType::rmutInches, 100, true, {0, 0}, "0;0", "1;0.25"},
        {TRMUnitType::rmutScreenPixels, 150, true, {0, 0}, "0;0", "96;24"},
    };
    for (const auto& c : pointer) {
        TPageWindow w;
        w.report->SetUnitType(c.unit);
        w.window->SetFactor(c.factor);
        TRMWorkSpace* surface = w.Editor()->FWorkSpace;
        surface->FSelectedObjIndex = c.tool ? 0 : -1;
        MovePointer(surface, QPoint(5, 7));
        MovePointer(surface, c.at);
        const std::string where = std::to_string(int(c.unit)) + " at " + std::to_string(c.factor) + "%";
        EXPECT_EQ(w.Editor()->PBox1->TextAt(20), c.place) << where;
        EXPECT_EQ(w.Editor()->PBox1->TextAt(110), c.size) << where;
    }
    TPageWindow w;
    TRMWorkSpace* surface = w.Editor()->FWorkSpace;
    MovePointer(surface, QPoint(120, 80));
    EXPECT_EQ(w.Editor()->FHRuler->Guide(), 120);
    EXPECT_EQ(w.Editor()->FVRuler->Guide(), 80);
}

} // namespace
