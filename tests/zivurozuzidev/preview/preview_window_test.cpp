#include "platform/runtime/ini_files.h"
#include "platform/widgets/dialogs.h"
#include "dialog_harness.h"
#include "preview_fixture.h"
#include "printer_system_fake.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/controls/toolbars.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"

#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The preview window over prepared pages, driven by its controls and keys.
namespace {

using namespace zivurozuzidev;
using zzpreview::TPreviewFixture;

// File dialogs take the next name of the queue; message boxes are noted.
class TQueuedPrompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        boxes << text;
        return platform::IDOK;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        filters << dialog.Filter();
        if (files.isEmpty())
            return false;
        dialog.Accept({files.takeFirst()}, 1);
        return true;
    }
    QStringList boxes;
    QStringList files;
    QStringList filters;
};

// A window over three A4 pages, shown modeless, with one printer installed
// unless a case removes it.
class PreviewWindow : public ::testing::Test, public TPreviewFixture {
protected:
    void SetUp() override
    {
        auto queued = std::make_unique<TQueuedPrompts>();
        prompts = queued.get();
        previousPrompts = platform::SetPromptService(std::move(queued));
        spooler.destinations = {QStringLiteral("Office")};
        spooler.defaultDestination = QStringLiteral("Office");
        RMSetPrinterSystem(&spooler);
        report->SetModalPreview(false);
        AddA4Pages(3);
    }
    void TearDown() override
    {
        window.reset();
        RMSetPrinterSystem(nullptr);
        platform::SetPromptService(std::move(previousPrompts));
    }
    TRMPreview& Open()
    {
        window = OpenWindow();
        return *window->Viewer();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window->Viewer()->ScrollBox(), Qt::Key(key), modifiers);
    }

    std::unique_ptr<TRMPreviewWindow> window;
    testsupport::FakePrinterSystem spooler;
    TQueuedPrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    QTemporaryDir dir;
};

// The key table: each row pressed on a window freshly at page 2, top.
TEST_F(PreviewWindow, TheKeysNavigateAndScroll)
{
    TRMPreview& view = Open();
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
        int position; // -1: the page's top; -2: below it
    };
    const Row rows[] = {
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 3, -1},
        {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier, 1, -1},
        {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, 3, -1},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1, 0},
        {"Down", Qt::Key_Down, {}, 2, -2},
        {"Page Down", Qt::Key_PageDown, {}, 2, -2},
        {"End alone", Qt::Key_End, {}, 2, -1},
        {"Home alone", Qt::Key_Home, {}, 2, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view.SetCurPage(2);
        const int top = view.VScrollBar()->Position();
        Key(row.key, row.modifiers);
        EXPECT_EQ(view.CurPage(), row.page);
        if (row.position == 0) {
            EXPECT_EQ(view.VScrollBar()->Position(), 0);
        } else if (row.position == -2) {
            EXPECT_GT(view.VScrollBar()->Position(), top);
        }
        EXPECT_EQ(view.StatusText(0), QStringLiteral("页 %1/3").arg(view.CurPage()));
        EXPECT_EQ(view.edtPageNo->text(), QString::number(view.CurPage()));
    }
    // Esc closes the window.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(window->Widget()->isVisible());
}

// A search for a text no page holds goes through every page. Esc or the
// window's close, coming while it runs, stops it where it is: Esc leaves
// the window open, the close closes it once the search has stopped.
TEST_F(PreviewWindow, EscOrCloseStopsASearchThroughManyPages)
{
    constexpr int kPages = 200;
    AddA4Pages(kPages - report->EndPages()->Count());
    const struct {
        const char* name;
        bool close;
    } cases[] = {{"Esc", false}, {"close", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRMPreview& view = Open();
        ASSERT_EQ(view.TotalPages(), kPages);
        const QPointer<QWidget> shown(window->Widget());
        bool interrupted = false;
        // Answers the search dialog; the interruption comes at the first
        // turn of the event loop after the dialog's, which only a search
        // that lets the window answer runs.
        zztest::WhenShown([&](QDialog& d) {
            zztest::Find<QLineEdit>(d, "edtSearchTxt")->setText(QStringLiteral("pear"));
            zztest::Find<QRadioButton>(d, "rdbFromFirst")->setChecked(true);
            QTimer::singleShot(0, shown, [&] {
                interrupted = true;
                if (c.close)
                    shown->close();
                else
                    Key(Qt::Key_Escape);
            });
            zztest::Click(d, "btnOK");
        });
        Key(Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(interrupted) << "the window answered during the search";
        EXPECT_FALSE(view.StrFound);
        EXPECT_LT(view.LastFoundPage, kPages / 2) << "the search stopped where it was";
        EXPECT_FALSE(view.Searching());
        if (c.close) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, 20000));
        } else {
            EXPECT_TRUE(shown->isVisible());
            EXPECT_TRUE(view.btnFind->Enabled());
        }
        window.reset();
    }
}

// Typed zooms: a number with or without "%", anything else 100, and within
// 10 to 1,000.
TEST_F(PreviewWindow, TypedZoomsAreReadAndKeptInRange)
{
    TRMPreview& view = Open();
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"250%", 250}, {"abc", 100}, {"0", 10}, {"99999", 1000},
    };
    for (const auto& [typed, zoom] : cases) {
        SCOPED_TRACE(typed);
        QLineEdit* edit = view.cmbZoom->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(qRound(view.Zoom()), zoom);
    }
    // A chosen item, then the page-number edit.
    view.cmbZoom->setCurrentIndex(4);
    emit view.cmbZoom->activated(4);
    EXPECT_EQ(qRound(view.Zoom()), 50);
    view.cmbZoom->setCurrentIndex(7);
    emit view.cmbZoom->activated(7);
    EXPECT_EQ(view.ZoomMode(), rmmdPageWidth);
    EXPECT_TRUE(view.btnPageWidth->Down());
    view.edtPageNo->setFocus();
    view.edtPageNo->selectAll();
    QTest::keyClicks(view.edtPageNo, QStringLiteral("x"));
    QTest::keyClick(view.edtPageNo, Qt::Key_Return);
    EXPECT_EQ(view.edtPageNo->text(), QStringLiteral("1"));
    view.edtPageNo->selectAll();
    QTest::keyClicks(view.edtPageNo, QStringLiteral("3"));
    QTest::keyClick(view.edtPageNo, Qt::Key_Return);
    EXPECT_EQ(view.CurPage(), 3);
}

// The zoom box keeps the editing keys: Ctrl+A selects its text, Ctrl+X
// cuts it, the arrows move its caret; Esc still closes the window. The box
// is clicked and the keys go where the focus is, as they come from the
// keyboard: to the combo box, which hands them to its line edit.
TEST_F(PreviewWindow, EditingKeysStayInTheZoomBox)
{
    TRMPreview& view = Open();
    QLineEdit* edit = view.cmbZoom->lineEdit();
    edit->setText(QStringLiteral("150%"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_End);
    QTest::keyClick(focus, Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("150%"));
    QTest::keyClick(focus, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(window->Widget()->isVisible());
}

// The report's preview buttons decide which controls there are; the
// toolbar closes up over the missing ones and the keys still navigate.
TEST_F(PreviewWindow, PreviewButtonsWithoutTheNavigator)
{
    report->SetPreviewButtons(report->PreviewButtons() & ~(TRMPreviewButtons(1) << rmpbNavigator));
    TRMPreview& view = Open();
    for (platform::TControl* control : std::initializer_list<platform::TControl*>{
             view.btnTop, view.btnPrev, view.PanelPageNo, view.btnNext, view.btnLast, view.ToolbarSep972})
        EXPECT_FALSE(control->Visible()) << control->Name().toStdString();
    EXPECT_EQ(view.btnFind->Left(), view.ToolbarSep974->Left() + view.ToolbarSep974->Width() + 1);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.CurPage(), 3);
}

// Print needs a printer besides the list's two pseudo entries; while the
// report builds the commands wait and Exit reads "取消".
TEST_F(PreviewWindow, EnablingByPrintersAndWhileBuilding)
{
    spooler.destinations.clear();
    RMSetPrinterSystem(&spooler);
    TRMPreview& view = Open();
    EXPECT_FALSE(view.btnPrint->Enabled());
    EXPECT_FALSE(view.itmPrint->isEnabled());
    EXPECT_FALSE(view.itmPrintCurrentPage->isEnabled());
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(prompts->boxes.isEmpty());

    view.BuildBegin(report, true);
    EXPECT_EQ(view.BtnExit->Caption(), QStringLiteral("取消"));
    for (TRMToolbarButton* button : {view.btnOpen, view.btnSave, view.btnFind, view.btnDesign, view.btnPageSetup})
        EXPECT_FALSE(button->Enabled()) << button->Name().toStdString();
    view.BuildEnd(report, true);
    EXPECT_TRUE(view.BtnExit->Caption().isEmpty());
    EXPECT_EQ(view.BtnExit->ImageIndex(), 14);
    EXPECT_TRUE(view.btnOpen->Enabled());
}

// The context menu: its zoom items are radio items that zoom and are kept
// as the last zoom; without drill-down groups the expand items are hidden.
TEST_F(PreviewWindow, TheContextMenu)
{
    TRMPreview& view = Open();
    emit view.ProcMenu->aboutToShow();
    EXPECT_FALSE(view.ExpandAll->isVisible());
    EXPECT_FALSE(view.ExpandAll1->isVisible());
    EXPECT_TRUE(view.ZoomItems[2]->isChecked());
    view.ZoomItems[4]->trigger();
    EXPECT_EQ(qRound(view.Zoom()), 50);
    EXPECT_TRUE(view.ZoomItems[4]->isChecked());
    EXPECT_FALSE(view.ZoomItems[2]->isChecked());
    EXPECT_EQ(view.cmbZoom->currentIndex(), 4);
    EXPECT_DOUBLE_EQ(TRMPreview::LastScale(), 0.5);
    view.ZoomItems[8]->trigger();
    EXPECT_EQ(view.ZoomMode(), rmmdOnePage);
    EXPECT_EQ(TRMPreview::LastScaleMode(), rmmdOnePage);
    TRMPreview::LastScale() = 1;
    TRMPreview::LastScaleMode() = rmmdNone;
}

// Notes the file each export writes to.
class TRecordingFilter : public TRMExportFilter {
public:
    using TRMExportFilter::TRMExportFilter;
    void OnBeginDoc() override { files << FileName; }
    QStringList files;
};

// The export menu lists the registered filters; an item asks for a file
// with that filter's extension; Save is replaced by the report's own event.
TEST_F(PreviewWindow, ExportMenuAndSaveEvent)
{
    TRecordingFilter filter(nullptr);
    RMRegisterExportFilter(&filter, QStringLiteral("Recording (*.rec)"), QStringLiteral("*.rec"));
    TRMPreview& view = Open();
    QStringList captions;
    int index = -1;
    for (QAction* action : view.FPopupMenu->actions()) {
        captions << action->text();
        if (action->text() == QStringLiteral("Recording (*.rec)"))
            index = static_cast<menus::TRMMenuItem*>(action)->Tag();
    }
    EXPECT_EQ(captions.size(), RMExportFilterCount());
    ASSERT_GE(index, 0);
    EXPECT_EQ(RMExportFilterItem(index)->Filter, &filter);
    prompts->files << dir.filePath(QStringLiteral("out"));
    view.FPopupMenu->actions()[index]->trigger();
    EXPECT_EQ(filter.files, QStringList{dir.filePath(QStringLiteral("out.rec"))});
    RMUnregisterExportFilter(&filter);

    int saved = 0;
    view.FOnSaveReportEvent = [&](TRMReport* r) { saved += r == report; };
    view.btnSave->Click();
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(prompts->filters.size() == 1) << "no save dialog";
}

// The report's save handler and hint setting reach the window it opens:
// the save button calls the handler instead of the dialog, and the toolbar's
// buttons show their hints only when the report asks for them.
TEST_F(PreviewWindow, TheReportsSaveHandlerAndHintSettingReachTheWindow)
{
    for (const bool hints : {true, false}) {
        int saved = 0;
        report->OnPreviewSaveEvent = [&](TRMReport* r) { saved += r == report; };
        report->SetShowPreviewHint(hints);
        TRMPreview& view = Open();
        EXPECT_EQ(view.btnSave->Widget()->toolTip(), hints ? QStringLiteral("保存报表") : QString()) << hints;
        EXPECT_EQ(view.BtnExit->Widget()->toolTip(), hints ? QStringLiteral("关闭预览") : QString()) << hints;
        // Left of the drop-down arrow.
        QTest::mouseClick(view.btnSave->Widget(), Qt::LeftButton, {}, QPoint(4, view.btnSave->Widget()->height() / 2));
        EXPECT_EQ(saved, 1) << hints;
        EXPECT_TRUE(prompts->filters.isEmpty()) << "a save dialog opened";
        window.reset();
    }
}

// Print settings into an INI file the user picks and back; the report's
// settings store is as before afterwards.
TEST_F(PreviewWindow, PrintSettingsGoToAnIniFileAndBack)
{
    TRMPreview& view = Open();
    TRMSaveReportOptions& store = *report->SaveReportOptions();
    store.SetUseRegistry(true);
    store.SetIniFileName(QStringLiteral("own.ini"));
    store.SetAutoLoadSaveSetting(false);
    report->SetDoublePass(true);
    prompts->files << dir.filePath(QStringLiteral("print"));
    view.SaveIni(false);
    const QString file = dir.filePath(QStringLiteral("print.ini"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(store.UseRegistry());
    EXPECT_EQ(store.IniFileName(), QStringLiteral("own.ini"));
    EXPECT_FALSE(store.AutoLoadSaveSetting());

    report->SetDoublePass(false);
    prompts->files << file;
    view.LoadIni(false);
    EXPECT_TRUE(report->DoublePass());
    EXPECT_EQ(store.IniFileName(), QStringLiteral("own.ini"));
}

} // namespace

namespace {

// The toolbar is on screen, not only among the window's children: its row
// has height and its buttons lie inside it.
TEST_F(PreviewWindow, TheToolbarShowsOnScreen)
{
    TRMPreview& view = Open();
    QWidget* bar = view.ToolbarStand->Widget();
    ASSERT_NE(view.Dock971, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(view.Dock971->height(), 10) << view.Dock971->height();
    EXPECT_GT(bar->width(), 100) << bar->width() << " x " << bar->height();
    QWidget* exit = view.BtnExit->Widget();
    EXPECT_TRUE(exit->isVisible());
    const QRect inRow(exit->mapTo(view.Dock971, QPoint(0, 0)), exit->size());
    EXPECT_TRUE(view.Dock971->rect().contains(inRow)) << inRow.x() << "," << inRow.y() << " " << inRow.width()
                                                      << "x" << inRow.height() << " in " << view.Dock971->width()
                                                      << "x" << view.Dock971->height();
}

} // namespace
