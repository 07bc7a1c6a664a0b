#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "prepared_dump.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "quiet_shell_prompts.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/dialogs/dictionary_form.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/look_dialogs.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"
#include "zivurozuzidev/designer/dialogs/find_replace_form.h"
#include "zivurozuzidev/designer/dialogs/small_dialogs.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/standard_toolbar.h"
#include "zivurozuzidev/objects/barcode/st_barcode_form.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zz_walk_steps.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// Users' walks through the second engine's designer in the program as it
// starts: a double-click on the seed template opens the designer, whose
// toolbars, dialogs and inspector are driven with the mouse and keys; the
// edits are saved, and the template opened again shows them. The walks
// also run in a real X server (see tests/CMakeLists.txt).
namespace {

using namespace zivurozuzidev;
using shelltest::On;
using shelltest::OnPreview;
using shelltest::TStep;

// The questions the designer asks answered from a list (Yes when it runs
// out), the messages it shows recorded, file dialogs answered with a name.
class TWalkPrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons buttons, int) override
    {
        if (buttons == platform::MsgDlgSet({platform::mbOK})) {
            messages << msg;
            return platform::mrOk;
        }
        questions << msg;
        return Next(platform::mrYes);
    }
    int MessageBox(const QString& text, const QString&, quint32 flags) override
    {
        const quint32 kind = flags & 0xF;
        if (kind == platform::MB_YESNO || kind == platform::MB_YESNOCANCEL) {
            questions << text;
            return Next(platform::IDYES);
        }
        messages << text;
        return platform::IDOK;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (fileName.isEmpty())
            return false;
        dialog.Accept({fileName}, 1);
        return true;
    }
    bool ExecuteFontDialog(platform::TFontDialog&) override
    {
        ++fontDialogs;
        return false;
    }
    int Next(int fallback)
    {
        if (answers.empty())
            return fallback;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList questions;
    QStringList messages;
    std::deque<int> answers;
    QString fileName;
    int fontDialogs = 0;
};

TRMReportPageEditor& Editor(TRMDesignerForm& d)
{
    return *dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
}

TRMView* Object(TRMDesignerForm& d, const char* name)
{
    auto* view = dynamic_cast<TRMView*>(d.Report()->FindObject(QString::fromLatin1(name)));
    EXPECT_NE(view, nullptr) << name;
    return view;
}

// A click on the object's middle in the page's surface, with the keys held.
void ClickObject(TRMDesignerForm& d, TRMView* view, Qt::KeyboardModifiers keys = {})
{
    QWidget* surface = Editor(d).FWorkSpace;
    const double f = d.Factor() / 100.0;
    const QPoint at(qRound((view->spLeft() + view->spWidth() / 2.0) * f),
                    qRound((view->spTop() + view->spHeight() / 2.0) * f));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), surface->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     keys);
    QApplication::sendEvent(surface, &move);
    QTest::mouseClick(surface, Qt::LeftButton, keys, at);
    QApplication::processEvents();
}

void Press(TRMSpeedButton* button)
{
    ASSERT_TRUE(button->Widget()->isVisible()) << button->Name().toStdString();
    QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
}

// Adds a dialog page with the standard toolbar's tool; it is shown.
void AddDialogPageByTool(TRMDesignerForm& d)
{
    TRMToolbarButton* dialogTool = nullptr;
    for (TRMToolbarButton* tool : d.ToolbarStandard->FAryButton)
        if (!RMPageToolItem(tool->Tag())->IsReportPage)
            dialogTool = tool;
    ASSERT_NE(dialogTool, nullptr);
    Press(dialogTool);
    ASSERT_NE(dynamic_cast<TRMDialogPage*>(d.Page), nullptr);
}

// The pointer brought over a point of the page's surface through its
// window, as the window system delivers a move: the surface has taken it
// (an armed tool shows where it will put its object) before this returns.
// A test's move without a button instead warps the real pointer, whose
// move the X server sends when it gets to it; on a busy machine the click
// that followed came first and found no tool armed.
void PointAt(TRMDesignerForm& d, QPoint at)
{
    QWidget* surface = Editor(d).FWorkSpace;
    // A move to where the pointer already is is dropped: it comes from a
    // pixel beside.
    QTest::mouseMove(surface->window()->windowHandle(), surface->mapTo(surface->window(), at + QPoint(1, 0)));
    QTest::mouseMove(surface->window()->windowHandle(), surface->mapTo(surface->window(), at));
}

// Puts an edit box on the shown dialog page with the palette's tool, by a
// click at (40, 32); it is the one selected object.
void PlaceEditBox(TRMDesignerForm& d)
{
    QToolButton* editTool = nullptr;
    for (QToolButton* tool : Editor(d).FToolbarComponent->ObjectButtons()) {
        const TRMAddInObjectInfo* entry = RMAddInObjectItem(tool->property("tag").toInt() - 100);
        if (entry != nullptr && entry->ClassRef != nullptr && entry->ClassRef->ClassName == "TRMEditControl")
            editTool = tool;
    }
    ASSERT_NE(editTool, nullptr);
    QTest::mouseClick(editTool, Qt::LeftButton);
    PointAt(d, QPoint(40, 32));
    ASSERT_EQ(Editor(d).FWorkSpace->Mode(), TRMWorkSpace::mdInsert);
    QTest::mouseClick(Editor(d).FWorkSpace, Qt::LeftButton, {}, QPoint(40, 32));
    QApplication::processEvents();
    ASSERT_EQ(d.SelNum, 1);
}

// Chooses an entry of a box as the user does: opens its list and clicks.
void Choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->showPopup();
    QAbstractItemView* list = box->view();
    list->scrollTo(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
    QApplication::processEvents();
}

// Types into a line edit: keys for ASCII, other text as an input method
// gives it.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// The window takes the keyboard, as the user's click on it gives it, so
// its shortcuts answer.
void Activate(QWidget& window)
{
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The script page's editor, as the user meets it.
QWidget* CodeEditor(TRMDesignerForm& d)
{
    auto* code = d.findChild<QWidget*>(QStringLiteral("FCodeMemo"));
    EXPECT_NE(code, nullptr);
    return code;
}

void ShowTab(TRMDesignerForm& d, int tab)
{
    QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(tab).center());
    QApplication::processEvents();
}

// Picks a row of the inspector by a click on its caption.
QLineEdit* PickRow(TRMDesignerForm& d, const QString& prop)
{
    TRMPropertyInspector& insp = *d.FInspForm->Insp();
    TRMPropertyInspectorItem* item = insp.FindItem(prop);
    if (item == nullptr) {
        ADD_FAILURE() << "no row " << prop.toStdString();
        return nullptr;
    }
    insp.SetTopRow(item->Row());
    QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, insp.CellRect(0, item->Row()).center());
    return insp.InplaceEditor()->Edit();
}

void TypeRow(TRMDesignerForm& d, const QString& prop, const QString& text)
{
    QLineEdit* edit = PickRow(d, prop);
    ASSERT_NE(edit, nullptr);
    TypeInto(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QString Shown(TRMDesignerForm& d, const QString& prop)
{
    TRMPropertyInspectorItem* item = d.FInspForm->Insp()->FindItem(prop);
    return item != nullptr ? item->DisplayValue() : QStringLiteral("<no row>");
}

QString MemoText(TRMDesignerForm& d, const char* name)
{
    auto* memo = dynamic_cast<TRMMemoView*>(Object(d, name));
    return memo != nullptr ? memo->Memo()->Text() : QString();
}

// The options dialog of the page editor's Tools menu, set to inches with
// the grid step given; localized: the inspector's captions in Chinese.
std::vector<TStep> OptionsInInches(const QString& step, bool localized)
{
    return {
        On<TRMDesignerForm>("Tools > Options", [](TRMDesignerForm& d) {
            d.findChild<QAction*>(QStringLiteral("padOptions"))->trigger();
        }),
        On<TRMDesOptionsForm>("the options dialog", [step, localized](TRMDesOptionsForm& form) {
            QTest::mouseClick(form.chkIN, Qt::LeftButton);
            TypeInto(form.edtIN, step);
            form.CB7->setChecked(localized);
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        }),
    };
}

class ZzDesignerWalks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        // Keys reach the window the user works in only where windows are
        // activated as on a desktop.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the walks run in a real X server (shell.zz_designer_walks.xcb)";
        walking = true;
        // The designer's options go to a settings store of this test's own.
        previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        auto prompts = std::make_unique<TWalkPrompts>();
        this->prompts = prompts.get();
        previousPrompts = platform::SetPromptService(std::move(prompts));
        seedPath = shelltest::LaySeedFolder(exe);
        shell::ShellServices services;
        services.prompts = std::make_unique<shelltest::QuietShellPrompts>();
        services.exitProcess = [](int) {};
        main = std::make_unique<shell::TfrmMain>(shell::ShellEnvironment{exe, {}}, std::move(services));
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        main->findChild<QTabWidget*>("Pg1")->setCurrentIndex(2);
        list = main->findChild<QListWidget*>("lb_zivurozuzidev");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
    }
    void TearDown() override
    {
        if (!walking)
            return;
        main.reset();
        platform::SetPromptService(std::move(previousPrompts));
        qputenv("XDG_CONFIG_HOME", previousConfig);
    }

    // Opens the seed with a double-click and walks the steps in its
    // designer; the last step closes it.
    void Walk(std::vector<TStep> steps)
    {
        shelltest::WalkFirstTemplate(list, std::move(steps));
        EXPECT_TRUE(list->isEnabled()) << "the designer closed";
    }
    static TStep Close(const QString& what)
    {
        return On<TRMDesignerForm>(what, [](TRMDesignerForm& d) { d.close(); });
    }

    bool walking = false;
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    QString seedPath;
    QByteArray previousConfig;
    TWalkPrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    std::unique_ptr<shell::TfrmMain> main;
    QListWidget* list = nullptr;
};

} // namespace

// Three memos aligned, spaced, widened (and the widening undone and done
// again), made bold in 小四 with frames 1.5 wide; a text replaced in every
// memo and the replacement undone; a variable bound to a field of "A" in
// the dictionary; inches and a grid of 0.2 in the options; saved. Opened
// again, the template and the designer show all of it.
TEST_F(ZzDesignerWalks, ToolbarsFindReplaceDictionaryAndOptionsAreKept)
{
    struct {
        QList<int> tops, lefts, widths;
        QString price;
    } seen;
    const char* memos[] = {"Memo_name", "Memo_qty", "Memo_price"};
    std::vector<TStep> steps = {
        On<TRMDesignerForm>("select three memos", [&](TRMDesignerForm& d) {
            ShowTab(d, 2);
            ASSERT_EQ(d.Page->Name(), "Page1");
            ClickObject(d, Object(d, "Memo_name"));
            ClickObject(d, Object(d, "Memo_qty"), Qt::ShiftModifier);
            ClickObject(d, Object(d, "Memo_price"), Qt::ShiftModifier);
            EXPECT_EQ(d.SelNum, 3);
            seen.price = MemoText(d, "Memo_price");
        }),
        On<TRMDesignerForm>("the palettes", [&](TRMDesignerForm& d) {
            TRMReportPageEditor& e = Editor(d);
            Press(e.FToolbarAlign->btnAlignTop);
            Press(e.FToolbarAlign->btnAlignHSE);
            const auto gap = [&d](const char* left, const char* right) {
                return Object(d, right)->spLeft() - Object(d, left)->spLeft() - Object(d, left)->spWidth();
            };
            // Equal gaps, each object's place snapped to the grid.
            EXPECT_LE(std::abs(gap("Memo_name", "Memo_qty") - gap("Memo_qty", "Memo_price")), 4);
            QList<int> widths;
            for (const char* name : memos)
                widths << Object(d, name)->spWidth();
            Press(e.FToolbarSize->btnSetWidthToMax);
            Activate(d);
            QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
            QList<int> undone;
            for (const char* name : memos)
                undone << Object(d, name)->spWidth();
            EXPECT_EQ(undone, widths) << "Ctrl+Z takes the widening back";
            // Undo gives the page its objects anew: the user selects them again.
            ClickObject(d, Object(d, "Memo_name"));
            ClickObject(d, Object(d, "Memo_qty"), Qt::ShiftModifier);
            ClickObject(d, Object(d, "Memo_price"), Qt::ShiftModifier);
            ASSERT_EQ(d.SelNum, 3);
            Press(e.FToolbarSize->btnSetWidthToMax);
            for (const char* name : memos) {
                seen.tops << Object(d, name)->spTop();
                seen.lefts << Object(d, name)->spLeft();
                seen.widths << Object(d, name)->spWidth();
            }
        }),
        On<TRMDesignerForm>("bold, 小四, frames 1.5", [&](TRMDesignerForm& d) {
            TRMReportPageEditor& e = Editor(d);
            Press(e.FToolbarEdit->btnFontBold);
            Choose(e.FToolbarEdit->FcmbFontSize, QStringLiteral("小四"));
            Press(e.FToolbarBorder->btnSetFrame);
            Choose(e.FToolbarBorder->FCmbFrameWidth, QStringLiteral("1.5"));
        }),
        On<TRMDesignerForm>("replace all, then Ctrl+Z", [&](TRMDesignerForm& d) {
            TRMReportPageEditor& e = Editor(d);
            e.padEditReplace->trigger();
            TRMFindReplaceForm* form = e.FFindReplaceForm;
            ASSERT_NE(form, nullptr);
            TypeInto(form->cmbSearch->lineEdit(), QStringLiteral("price"));
            TypeInto(form->cmbReplace->lineEdit(), QStringLiteral("单价"));
            prompts->answers = {platform::IDYES};
            QTest::mouseClick(form->btnReplaceAll, Qt::LeftButton);
            EXPECT_TRUE(MemoText(d, "Memo_price").contains(QStringLiteral("单价"))) << MemoText(d, "Memo_price").toStdString();
            QTest::mouseClick(form->btnClose, Qt::LeftButton);
            Activate(d);
            QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(MemoText(d, "Memo_price"), seen.price);
        }),
        On<TRMDesignerForm>("Report > Variables", [](TRMDesignerForm& d) {
            d.findChild<QAction*>(QStringLiteral("padReportVar"))->trigger();
        }),
        On<TRMDictionaryForm>("the dictionary", [](TRMDictionaryForm& form) {
            QTest::mouseClick(form.btnNewCategory, Qt::LeftButton);
            QTest::mouseClick(form.btnNewVar, Qt::LeftButton);
            form.cmbDataSets->setCurrentText("A");
            const QList<QListWidgetItem*> qty = form.lstFields->findItems("qty", Qt::MatchExactly);
            ASSERT_FALSE(qty.isEmpty());
            QTest::mouseClick(form.lstFields->viewport(), Qt::LeftButton, {},
                              form.lstFields->visualItemRect(qty.first()).center());
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        }),
    };
    for (TStep& step : OptionsInInches(QStringLiteral("0.2"), false))
        steps.push_back(step);
    steps.push_back(On<TRMDesignerForm>("save", [](TRMDesignerForm& d) {
        EXPECT_EQ(d.GridOptions.UnitType, TRMUnitType::rmutInches);
        Activate(d);
        QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(d.Modified());
    }));
    steps.push_back(Close("close"));
    Walk(steps);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();

    Walk({
        On<TRMDesignerForm>("the template again", [&](TRMDesignerForm& d) {
            QList<int> tops, lefts, widths;
            for (const char* name : memos) {
                SCOPED_TRACE(name);
                auto* memo = dynamic_cast<TRMMemoView*>(Object(d, name));
                ASSERT_NE(memo, nullptr);
                tops << memo->spTop();
                lefts << memo->spLeft();
                widths << memo->spWidth();
                EXPECT_TRUE(memo->Font()->Style() & platform::fsBold);
                EXPECT_EQ(memo->Font()->Size(), 12);
                EXPECT_TRUE(memo->LeftFrame()->Visible() && memo->BottomFrame()->Visible());
                EXPECT_EQ(memo->BottomFrame()->nmWidth(), RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, 1.5));
            }
            EXPECT_EQ(tops, seen.tops);
            EXPECT_EQ(lefts, seen.lefts);
            EXPECT_EQ(widths, seen.widths);
            EXPECT_EQ(tops[0], tops[2]);
            EXPECT_EQ(widths[0], widths[2]);
            EXPECT_EQ(MemoText(d, "Memo_price"), seen.price);
            EXPECT_EQ(platform::VarToStr(d.Report()->Dictionary()->Variables()->GetVariable("Variable1")), "A.\"qty\"");
            EXPECT_EQ(d.GridOptions.UnitType, TRMUnitType::rmutInches);
            EXPECT_DOUBLE_EQ(d.GridOptions.GridSizeIN, 0.2);
            EXPECT_FALSE(d.Modified());
        }),
        Close("close unchanged"),
    });
    EXPECT_EQ(prompts->questions.size(), 1) << "only the replace-all question: " << prompts->questions.join('\n').toStdString();
}

// The inspector: a memo's Left typed in centimetres, read in inches after
// the options changed them, "abc" refused; the Font and Memo editors open;
// a double-click on OnBeforePrint writes its handler and shows it in the
// script page, a line typed there, the preview runs it; the handler renamed
// through its value; Delete typed in the inspector leaves the object; two
// memos share a colour, Ctrl+Z takes it back; saved and opened again, the
// binding and the script are there.
TEST_F(ZzDesignerWalks, TheInspectorEditsBindsAndRenames)
{
    std::vector<TStep> steps = {
        On<TRMDesignerForm>("Left in centimetres", [](TRMDesignerForm& d) {
            ShowTab(d, 2);
            d.Report()->SetUnitType(TRMUnitType::rmutCentimeters);
            ClickObject(d, Object(d, "Memo_name"));
            EXPECT_EQ(Shown(d, "Name"), "Memo_name");
            TypeRow(d, "Left", "2");
            EXPECT_NEAR(Object(d, "Memo_name")->spLeft(), 76, 1);
        }),
    };
    for (TStep& step : OptionsInInches(QStringLiteral("0.1"), true))
        steps.push_back(step);
    std::vector<TStep> more = {
        On<TRMDesignerForm>("inches, abc, Font and Memo", [this](TRMDesignerForm& d) {
            ClickObject(d, Object(d, "Memo_name"));
            const QString left = Shown(d, "Left");
            EXPECT_NEAR(left.toDouble(), Object(d, "Memo_name")->spLeft() / 96.0, 0.01) << left.toStdString();
            TypeRow(d, "Left", "abc");
            EXPECT_EQ(Shown(d, "Left"), left);
            EXPECT_EQ(prompts->messages.size(), 1);
            prompts->messages.clear();
            QLineEdit* font = PickRow(d, "Font");
            ASSERT_NE(font, nullptr);
            QTest::mouseClick(d.FInspForm->Insp()->InplaceEditor()->Button(), Qt::LeftButton);
            EXPECT_EQ(prompts->fontDialogs, 1);
            PickRow(d, "Memo");
            QTimer::singleShot(0, [&d] { QTest::mouseClick(d.FInspForm->Insp()->InplaceEditor()->Button(), Qt::LeftButton); });
        }),
        {"the memo editor",
         [](QWidget& modal) {
             if (dynamic_cast<TRMDesignerForm*>(&modal) != nullptr)
                 return false;
             modal.close();
             return true;
         }},
        On<TRMDesignerForm>("a handler written and shown", [](TRMDesignerForm& d) {
            QTabBar* tabs = d.FInspForm->Tab();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            QLineEdit* edit = PickRow(d, "OnBeforePrint");
            ASSERT_NE(edit, nullptr);
            QTest::mouseDClick(edit, Qt::LeftButton);
            EXPECT_EQ(d.FTab1->currentIndex(), 0) << "the script page shows the handler";
            const QString script = d.GetEditorScriptText();
            EXPECT_TRUE(script.contains("procedure Memo_name_OnBeforePrint(Sender: TObject);")) << script.toStdString();
            const int line = d.FScriptCaretLine;
            EXPECT_EQ(script.split('\n').value(line - 1).trimmed(), "begin") << "the caret stands in the body";
        }),
    };
    for (TStep& step : more)
        steps.push_back(step);
    const std::vector<TStep> rest = {
        On<TRMDesignerForm>("a line in the handler, Preview", [](TRMDesignerForm& d) {
            QWidget* code = CodeEditor(d);
            code->setFocus();
            QTest::keyClicks(code, QStringLiteral("  Memo_name.Visible := True;"));
            EXPECT_TRUE(d.GetEditorScriptText().contains("Memo_name.Visible := True;"));
            QTimer::singleShot(0, &d, [&d] {
                Activate(d);
                QTest::keyClick(&d, Qt::Key_P, Qt::ControlModifier); });
        }),
        {"the preview",
         [](QWidget& modal) {
             if (dynamic_cast<TRMDesignerForm*>(&modal) != nullptr)
                 return false;
             QTest::keyClick(&modal, Qt::Key_Escape);
             modal.close();
             return true;
         }},
        On<TRMDesignerForm>("rename, Delete in the inspector, two memos, Ctrl+Z", [](TRMDesignerForm& d) {
            EXPECT_FALSE(d.FErrorMsgPan->isVisible()) << d.FErrorMsg->text().toStdString();
            ShowTab(d, 2);
            ClickObject(d, Object(d, "Memo_name"));
            TypeRow(d, "OnBeforePrint", "NamePrint");
            EXPECT_TRUE(d.GetEditorScriptText().contains("procedure NamePrint(Sender: TObject);"));
            EXPECT_FALSE(d.GetEditorScriptText().contains("Memo_name_OnBeforePrint"));

            QTabBar* tabs = d.FInspForm->Tab();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            const int objects = d.Page->Count();
            QLineEdit* name = PickRow(d, "Name");
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setCursorPosition(0);
            QTest::keyClick(name, Qt::Key_Delete);
            EXPECT_EQ(d.Page->Count(), objects) << "Delete edits the inspector's text";
            QTest::keyClick(name, Qt::Key_Escape);

            ClickObject(d, Object(d, "Memo_qty"));
            ClickObject(d, Object(d, "Memo_price"), Qt::ShiftModifier);
            EXPECT_EQ(Shown(d, "Name"), "<no row>");
            auto* qty = dynamic_cast<TRMMemoView*>(Object(d, "Memo_qty"));
            auto* price = dynamic_cast<TRMMemoView*>(Object(d, "Memo_price"));
            const platform::TColor before = qty->FillColor();
            TypeRow(d, "FillColor", "clRed");
            EXPECT_EQ(qty->FillColor(), platform::clRed);
            EXPECT_EQ(price->FillColor(), platform::clRed);
            Activate(d);
            QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
            qty = dynamic_cast<TRMMemoView*>(Object(d, "Memo_qty"));
            price = dynamic_cast<TRMMemoView*>(Object(d, "Memo_price"));
            EXPECT_EQ(qty->FillColor(), before);
            EXPECT_EQ(price->FillColor(), before);
            Activate(d);
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(d.Modified());
        }),
        Close("close"),
    };
    for (const TStep& step : rest)
        steps.push_back(step);
    Walk(steps);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();

    Walk({
        On<TRMDesignerForm>("the template again", [](TRMDesignerForm& d) {
            TRMView* memo = Object(d, "Memo_name");
            EXPECT_NEAR(memo->spLeft(), 76, 1);
            EXPECT_EQ(d.Report()->ReportEventVars()->GetEventPropVar(memo, "OnBeforePrint"), "NamePrint");
            const QString script = d.GetEditorScriptText();
            EXPECT_TRUE(script.contains("procedure NamePrint(Sender: TObject);")) << script.toStdString();
            EXPECT_TRUE(script.contains("Memo_name.Visible := True;"));
            EXPECT_EQ(d.GridOptions.UnitType, TRMUnitType::rmutInches);
        }),
        Close("close unchanged"),
    });
}

// A prepared page edited in the designer the preview opens on it. The
// report's script lets its preview edit pages; a double-click on the
// previewed page opens that page in the designer, where a memo's text is
// typed anew in its editor, and closing keeps it. The preview saves the
// pages as a prepared-report file and opens that file again: the pages are
// the edited ones, object for object.
TEST_F(ZzDesignerWalks, APreparedPageIsEditedAndSavedBack)
{
    const QString rmp = dir.filePath(QStringLiteral("edited.rmp"));
    const QString typed = QStringLiteral("改过的文字");
    const QByteArray seedBytes = testsupport::ReadFileBytes(seedPath);
    QString built, edited, reopened;
    bool designed = false;
    std::vector<TStep> steps = {
        On<TRMDesignerForm>("the script lets the preview edit pages; Preview", [](TRMDesignerForm& d) {
            ShowTab(d, 0);
            QWidget* code = CodeEditor(d);
            code->setFocus();
            QTest::keyClick(code, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(code, Qt::Key_End);
            QTest::keyClick(code, Qt::Key_Return);
            QTest::keyClicks(code, QStringLiteral("CurReport.ModifyPrepared := True;"));
            EXPECT_TRUE(d.GetEditorScriptText().contains("CurReport.ModifyPrepared := True;"))
                << d.GetEditorScriptText().toStdString();
            QTimer::singleShot(0, &d, [&d] { Press(d.ToolbarStandard->btnPreview); });
        }),
        OnPreview("double-click the page, save the pages, open the file", [&](TRMPreviewWindow& window) {
            TRMPreview& pages = *window.Viewer();
            TRMReport* report = pages.Report();
            built = zztest::DumpPreparedPages(report);
            QWidget* panel = pages.DrawPanel();
            QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rect().center());
            EXPECT_TRUE(designed) << "the double-click opens the page in the designer";
            EXPECT_FALSE(report->CanRebuild) << "an edited page is not built over";
            edited = zztest::DumpPreparedPages(report);
            prompts->fileName = rmp;
            Press(pages.btnSave);
            EXPECT_TRUE(QFileInfo::exists(rmp));
            Press(pages.btnOpen);
            reopened = zztest::DumpPreparedPages(report);
            window.Close();
        }),
        On<TRMDesignerForm>("the prepared page: a memo's text in its editor", [&](TRMDesignerForm& d) {
            ASSERT_TRUE(d.IsPreviewDesign);
            designed = true;
            TRMMemoView* memo = nullptr;
            for (TRMView* view : d.Objects())
                if (auto* m = dynamic_cast<TRMMemoView*>(view); m != nullptr && !m->Memo()->Text().trimmed().isEmpty()) {
                    memo = m;
                    break;
                }
            ASSERT_NE(memo, nullptr);
            ClickObject(d, memo);
            ASSERT_EQ(d.SelNum, 1);
            QWidget* surface = Editor(d).FWorkSpace;
            const double f = d.Factor() / 100.0;
            QTest::mouseDClick(surface, Qt::LeftButton, {},
                               QPoint(qRound((memo->spLeft() + memo->spWidth() / 2.0) * f),
                                      qRound((memo->spTop() + memo->spHeight() / 2.0) * f)));
            EXPECT_EQ(memo->Memo()->Text().trimmed(), typed);
            EXPECT_TRUE(d.Modified());
        }),
        {"the memo editor",
         [&](QWidget& modal) {
             auto* editor = dynamic_cast<TRMEditorForm*>(&modal);
             if (editor == nullptr)
                 return false;
             editor->FMemo->setFocus();
             editor->FMemo->selectAll();
             QInputMethodEvent commit;
             commit.setCommitString(typed);
             QApplication::sendEvent(editor->FMemo, &commit);
             QTest::mouseClick(editor->btnOK, Qt::LeftButton);
             return true;
         }},
        On<TRMDesignerForm>("close the page, keeping it", [](TRMDesignerForm& d) {
            ASSERT_TRUE(d.IsPreviewDesign);
            d.close();
        }),
        On<TRMDesignerForm>("close the template unsaved", [this](TRMDesignerForm& d) {
            prompts->answers = {platform::IDNO};
            d.close();
        }),
    };
    Walk(steps);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
    ASSERT_FALSE(built.isEmpty());

    // The edit changed the one memo's text and nothing else; the file gave
    // back the edited pages.
    const QStringList before = built.split('\n');
    const QStringList after = edited.split('\n');
    ASSERT_EQ(after.size(), before.size()) << edited.toStdString();
    QStringList changed;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed << after[i];
    ASSERT_EQ(changed.size(), 1) << changed.join('\n').toStdString();
    EXPECT_TRUE(changed.first().endsWith(' ' + typed)) << changed.first().toStdString();
    EXPECT_EQ(reopened, edited);
    EXPECT_EQ(testsupport::ReadFileBytes(seedPath), seedBytes) << "the template is left as it was";
}

namespace {

// The band a view lies in: the first band of the page whose vertical extent
// holds the view's.
TRMCustomBandView* BandOf(TRMDesignerForm& d, const TRMView* view)
{
    for (TRMView* candidate : d.Objects())
        if (auto* band = dynamic_cast<TRMCustomBandView*>(candidate);
            band != nullptr && band->spTop() <= view->spTop() &&
            view->spTop() + view->spHeight() <= band->spTop() + band->spHeight())
            return band;
    return nullptr;
}

// Picks an object in the inspector's list of the page's objects, as the
// user opens the list and clicks its line.
void PickObject(TRMDesignerForm& d, const QString& name)
{
    QComboBox* box = d.FInspForm->CmbObjects();
    box->showPopup();
    QApplication::processEvents();
    int index = -1;
    for (int i = 0; i < box->count() && index < 0; ++i)
        if (box->itemText(i).section(' ', 0, 0) == name)
            index = i;
    ASSERT_GE(index, 0) << name.toStdString();
    QAbstractItemView* list = box->view();
    list->scrollTo(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
    QApplication::processEvents();
}

} // namespace

// The inspector's rows that open the designer's dialogs: on a memo its
// display format, highlight and frame; on its band the data source (the band
// editor) and the print condition (the expression builder); on the page its
// background picture. Each "..." shows its dialog; Esc closes it and nothing
// of the template changes.
TEST_F(ZzDesignerWalks, TheInspectorOpensTheReportDialogs)
{
    enum TOn { memo, band, page };
    struct TRowDialog {
        TOn on;
        const char* row;
        const char* dialog;
        std::function<bool(QWidget&)> is;
    };
    const auto of = [](auto* none) {
        using T = std::remove_pointer_t<decltype(none)>;
        return [](QWidget& w) { return dynamic_cast<T*>(&w) != nullptr; };
    };
    const std::vector<TRowDialog> rows = {
        {memo, "DisplayFormat", "TRMDisplayFormatForm", of(static_cast<TRMDisplayFormatForm*>(nullptr))},
        {memo, "Highlight", "TRMHilightForm", of(static_cast<TRMHilightForm*>(nullptr))},
        {memo, "LeftFrame", "TRMFormFrameProp", of(static_cast<TRMFormFrameProp*>(nullptr))},
        {band, "DataSetName", "TRMBandEditorForm", of(static_cast<TRMBandEditorForm*>(nullptr))},
        {band, "PrintCondition", "TRMFormExpressionBuilder", of(static_cast<TRMFormExpressionBuilder*>(nullptr))},
        {page, "BackPicture", "TRMPictureEditorForm", of(static_cast<TRMPictureEditorForm*>(nullptr))},
    };
    QStringList shown;
    QString bandName;
    std::vector<TStep> steps = {
        On<TRMDesignerForm>("the memo and its band", [&](TRMDesignerForm& d) {
            ShowTab(d, 2);
            TRMCustomBandView* band = BandOf(d, Object(d, "Memo_name"));
            ASSERT_NE(band, nullptr);
            bandName = band->Name();
        }),
    };
    for (const TRowDialog& r : rows) {
        const QString row = QString::fromLatin1(r.row);
        steps.push_back(On<TRMDesignerForm>(row + " ...", [&, r, row](TRMDesignerForm& d) {
            if (r.on == memo)
                ClickObject(d, Object(d, "Memo_name"));
            else
                PickObject(d, r.on == band ? bandName : d.Page->Name());
            ASSERT_NE(PickRow(d, row), nullptr);
            QToolButton* button = d.FInspForm->Insp()->InplaceEditor()->Button();
            ASSERT_TRUE(button->isVisible()) << r.row << " has its \"...\"";
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }));
        steps.push_back({row + "'s dialog", [&shown, r](QWidget& modal) {
                             if (dynamic_cast<TRMDesignerForm*>(&modal) != nullptr)
                                 return false;
                             shown << QString::fromLatin1(r.row) + QLatin1Char(' ') +
                                          QString::fromLatin1(r.is(modal) ? r.dialog : "another window");
                             EXPECT_TRUE(modal.isVisible());
                             QTest::keyClick(&modal, Qt::Key_Escape);
                             if (modal.isVisible())
                                 modal.close();
                             return true;
                         }});
    }
    steps.push_back(On<TRMDesignerForm>("nothing changed", [](TRMDesignerForm& d) {
        EXPECT_FALSE(d.Modified());
        EXPECT_EQ(d.UndoBuffer.Length(), 0);
        d.close();
    }));
    const QByteArray seedBytes = testsupport::ReadFileBytes(seedPath);
    Walk(steps);
    QStringList expected;
    for (const TRowDialog& r : rows)
        expected << QString::fromLatin1(r.row) + QLatin1Char(' ') + QString::fromLatin1(r.dialog);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(prompts->questions.isEmpty()) << prompts->questions.join('\n').toStdString();
    EXPECT_EQ(testsupport::ReadFileBytes(seedPath), seedBytes);
}

// A dialog page added from the toolbar, an edit box put on it from the
// palette: with the designer in inches its geometry rows read and take
// pixels, while the band page's memo goes on in inches.
TEST_F(ZzDesignerWalks, ADialogPagesControlIsPlacedInPixels)
{
    std::vector<TStep> steps = OptionsInInches(QStringLiteral("0.1"), false);
    steps.push_back(On<TRMDesignerForm>("a dialog page and an edit box on it", [](TRMDesignerForm& d) {
        AddDialogPageByTool(d);
        PlaceEditBox(d);
        TRMView* edit = nullptr;
        for (TRMView* view : d.Objects())
            if (view->Selected)
                edit = view;
        ASSERT_NE(edit, nullptr);
        // Placed on the dialog forms' grid, in whole pixels.
        EXPECT_EQ(edit->spLeft() % d.GridOptions.GridSizeDialogForm, 0) << edit->spLeft();
        EXPECT_EQ(Shown(d, "Left"), QString::number(edit->spLeft()));
        EXPECT_EQ(Shown(d, "Width"), QString::number(edit->spWidth()));
        TypeRow(d, "Left", "100");
        TypeRow(d, "Width", "150");
        EXPECT_EQ(edit->spLeft(), 100);
        EXPECT_EQ(edit->spWidth(), 150);
        EXPECT_EQ(Shown(d, "Left"), "100");
        const std::vector<TRMPositionBox::TText>& position = Editor(d).PBox1->Texts();
        ASSERT_FALSE(position.empty());
        EXPECT_EQ(position.front().Text.section(';', 0, 0), "100") << "the position display shows the new place";

        ShowTab(d, 2);
        ClickObject(d, Object(d, "Memo_name"));
        EXPECT_NEAR(Shown(d, "Left").toDouble(), Object(d, "Memo_name")->spLeft() / 96.0, 0.01);
    }));
    steps.push_back(On<TRMDesignerForm>("close unsaved", [this](TRMDesignerForm& d) {
        prompts->answers = {platform::IDNO};
        d.close();
    }));
    Walk(steps);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
}

namespace {

bool HasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF; });
}

// Every button of the palette shows a picture and names its object in
// Chinese, no two alike; so do the entries of its group menus.
void ExpectPaletteNamesEachObject(TRMDesignerForm& d, const QString& group)
{
    TRMToolbarComponent& palette = *Editor(d).FToolbarComponent;
    QStringList hints;
    QToolButton* groupButton = nullptr;
    for (QToolButton* button : palette.ObjectButtons()) {
        EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
        EXPECT_TRUE(HasChinese(button->toolTip())) << button->toolTip().toStdString();
        EXPECT_FALSE(hints.contains(button->toolTip())) << button->toolTip().toStdString();
        hints << button->toolTip();
        const TRMAddInObjectInfo* entry = RMAddInObjectItem(button->property("tag").toInt() - 100);
        if (entry != nullptr && entry->ClassRef == nullptr && entry->Page == group)
            groupButton = button;
    }
    ASSERT_NE(groupButton, nullptr) << group.toStdString();
    while (!groupButton->isVisible() && palette.BtnDown()->isEnabled())
        QTest::mouseClick(palette.BtnDown(), Qt::LeftButton);
    QTest::mouseClick(groupButton, Qt::LeftButton);
    QMenu* menu = palette.GroupMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList entries;
    for (const QAction* item : menu->actions()) {
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
        EXPECT_TRUE(HasChinese(item->text())) << item->text().toStdString();
        EXPECT_FALSE(entries.contains(item->text())) << item->text().toStdString();
        entries << item->text();
    }
    EXPECT_FALSE(entries.isEmpty());
}

} // namespace

// The palettes of a band page and of a dialog page: a picture and a Chinese
// name on every button and group entry, the five barcodes told apart; the
// first barcode, put on the page, opens its editor from Edit > 编辑.
TEST_F(ZzDesignerWalks, ThePaletteShowsEachObjectByPictureAndName)
{
    std::vector<TStep> steps = {
        On<TRMDesignerForm>("the band page's palette, a barcode placed and edited", [](TRMDesignerForm& d) {
            ShowTab(d, 2);
            ExpectPaletteNamesEachObject(d, QStringLiteral("ReportPage Additional"));
            QMenu* menu = Editor(d).FToolbarComponent->GroupMenu();
            QStringList barcodes;
            QAction* barcode = nullptr;
            for (QAction* item : menu->actions()) {
                barcodes << item->text();
                const TRMAddInObjectInfo* entry = RMAddInObjectItem(item->data().toInt() - 100);
                if (entry->ClassRef->ClassName == QLatin1String("TRMBarCodeView"))
                    barcode = item;
            }
            EXPECT_EQ(barcodes.size(), 5);
            for (const QString& text : barcodes)
                EXPECT_TRUE(text.startsWith(QStringLiteral("条码"))) << text.toStdString();
            ASSERT_NE(barcode, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(barcode).center());
            const QPoint at(300, 500);
            PointAt(d, at);
            ASSERT_EQ(Editor(d).FWorkSpace->Mode(), TRMWorkSpace::mdInsert) << "the barcode tool is armed";
            QTest::mouseClick(Editor(d).FWorkSpace, Qt::LeftButton, {}, at);
            QApplication::processEvents();
            ASSERT_EQ(d.SelNum, 1);
            ASSERT_TRUE(Editor(d).padEdit->isEnabled());
            Editor(d).padEdit->trigger();
        }),
        {"the barcode's editor", [](QWidget& modal) {
             auto* form = dynamic_cast<TRMBarCodeForm*>(platform::TControl::FromWidget(&modal));
             if (form == nullptr)
                 return false;
             modal.close();
             return true;
         }},
        On<TRMDesignerForm>("the dialog page's palette", [](TRMDesignerForm& d) {
            AddDialogPageByTool(d);
            ExpectPaletteNamesEachObject(d, QStringLiteral("DialogPage Additional"));
            Editor(d).FToolbarComponent->GroupMenu()->hide();
        }),
    };
    steps.push_back(On<TRMDesignerForm>("close unsaved", [this](TRMDesignerForm& d) {
        prompts->answers = {platform::IDNO};
        d.close();
    }));
    Walk(steps);
}

// A dialog page's caption and size typed in the inspector are what the
// dialog shows when the report runs.
TEST_F(ZzDesignerWalks, ADialogPageShowsItsCaptionAndSize)
{
    std::vector<TStep> steps = {
        On<TRMDesignerForm>("a dialog page with an edit box, its caption and size", [](TRMDesignerForm& d) {
            AddDialogPageByTool(d);
            PlaceEditBox(d);
            QTest::mouseClick(Editor(d).FWorkSpace, Qt::LeftButton, {}, QPoint(200, 150));
            QApplication::processEvents();
            ASSERT_EQ(d.SelNum, 0);
            EXPECT_EQ(Shown(d, "Caption"), "Form");
            TypeRow(d, "Caption", QStringLiteral("请选择"));
            TypeRow(d, "Width", "320");
            TypeRow(d, "Height", "210");
            auto* page = static_cast<TRMDialogPage*>(d.Page);
            EXPECT_EQ(page->Caption, QStringLiteral("请选择"));
            EXPECT_EQ(page->Width, 320);
            QTimer::singleShot(0, &d, [&d] { Press(d.ToolbarStandard->btnPreview); });
        }),
        {"the dialog as the report runs", [](QWidget& modal) {
             auto* form = dynamic_cast<platform::TForm*>(platform::TControl::FromWidget(&modal));
             if (form == nullptr || dynamic_cast<TRMPreviewWindow*>(form) != nullptr)
                 return false;
             EXPECT_EQ(modal.windowTitle(), QStringLiteral("请选择"));
             EXPECT_EQ(form->Width(), 320);
             EXPECT_EQ(form->Height(), 210);
             form->SetModalResult(platform::mrOk);
             return true;
         }},
        OnPreview("close the preview", [](TRMPreviewWindow& window) { window.Close(); }),
    };
    steps.push_back(On<TRMDesignerForm>("close unsaved", [this](TRMDesignerForm& d) {
        prompts->answers = {platform::IDNO};
        d.close();
    }));
    Walk(steps);
}
