#include "platform/widgets/dialogs.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/object_editors/rich_editor.h"
#include "vizadivive/objects/rich_view.h"

#include "band_designer.h"
#include "null_designer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QDialog>
#include <QTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QListWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// The rich text object in the running program: the palette inserts it, a
// double-click opens its RTF editor, the editor is driven by its controls'
// names (toolbar, font boxes, ruler markers, expressions, files), and the
// context menu's commands skip restricted objects.
namespace {

using namespace vizadivive;

const QByteArray kRtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                        "\\pard\\li240\\fi120\\f0\\fs20 plain {\\i italic} text\\par}";

// Answers the save dialog with a file name.
class SavePrompt : public platform::TPromptService {
public:
    explicit SavePrompt(QString file) : file_(std::move(file)) {}
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        dialog.Accept({file_}, 2);
        return true;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        messages << msg;
        return platform::mrYes;
    }
    QStringList messages;

private:
    QString file_;
};

// A designer whose expression dialog answers with the next expression.
class ExpressionDesigner : public testsupport::NullDesigner {
public:
    using NullDesigner::NullDesigner;
    QString InsertExpression(const QString&) override { return answers.isEmpty() ? QString() : answers.takeFirst(); }
    QStringList answers;
};

// The longest run of dark pixels along a row of an area of an image.
int LongestDarkRun(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    int longest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int run = 0;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The longest run of dark pixels along a row in the lower half of the line
// under the characters [from, to) of the editor, and their width.
std::pair<int, int> UnderlineRun(TRxUnicodeRichEdit& edit, int from, int to)
{
    QTextCursor start(edit.document());
    start.setPosition(from);
    QTextCursor end(edit.document());
    end.setPosition(to);
    const QRect first = edit.cursorRect(start);
    const QRect last = edit.cursorRect(end);
    const QImage image = edit.viewport()->grab().toImage();
    const QRect under(QPoint(first.left(), first.center().y()), QPoint(last.left() - 1, first.bottom() + 2));
    return {LongestDarkRun(image, under), last.left() - first.left()};
}

// What the screen shows (not what the editor would paint if asked now) of
// the characters [from, to) of one line, from the line's top to four rows
// below it: the longest run of dark pixels along a row, the characters'
// width, and whether the selection's highlight shows there.
struct ShownText {
    int run = 0;
    int width = 0;
    bool highlighted = false;
};

ShownText OnScreen(TRxUnicodeRichEdit& edit, int from, int to)
{
    QTextCursor start(edit.document());
    start.setPosition(from);
    QTextCursor end(edit.document());
    end.setPosition(to);
    const QRect first = edit.cursorRect(start);
    const QRect area(first.left(), first.top(), edit.cursorRect(end).left() - first.left(), first.height() + 4);
    const QPoint origin = edit.viewport()->mapToGlobal(area.topLeft());
    const QImage image =
        edit.screen()->grabWindow(0, origin.x(), origin.y(), area.width(), area.height()).toImage();
    const QRgb highlight = edit.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    ShownText shown{LongestDarkRun(image, image.rect()), area.width(), false};
    for (int y = 0; y < image.height() && !shown.highlighted; ++y)
        for (int x = 0; x < image.width() && !shown.highlighted; ++x)
            shown.highlighted = (image.pixel(x, y) & 0xFFFFFF) == highlight;
    return shown;
}

// Counts the paints of a widget: a step waits for the paint that shows the
// one before, as a user sees each step before taking the next.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Answers the font dialog with the chosen font struck out.
class StrikeOutPrompt : public platform::TPromptService {
public:
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        dialog.Font()->SetStyle(dialog.Font()->Style() | platform::fsStrikeOut);
        return true;
    }
};

class RichDesigner : public shelltest::BandDesigner {
protected:
    void TearDown() override
    {
        platform::SetPromptService(nullptr);
        BandDesigner::TearDown();
    }
    TfrxRichView* NewRich()
    {
        auto* view = new TfrxRichView(band);
        view->SetName(QStringLiteral("Rich1"));
        view->SetBounds(10, 10, 300, 60);
        view->SetRichEditData(kRtf);
        return view;
    }
    // An editor on view, shown, with a designer of its own.
    std::unique_ptr<TfrxRichEditorForm> Editor(TfrxRichView* view)
    {
        designer = std::make_unique<ExpressionDesigner>(nullptr, report.get());
        auto editor = std::make_unique<TfrxRichEditorForm>(nullptr);
        editor->SetDesigner(designer.get());
        editor->SetRichView(view);
        editor->show();
        return editor;
    }
    static QToolButton* Button(QWidget& form, const char* name)
    {
        auto* button = form.findChild<QToolButton*>(QLatin1String(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }

    std::unique_ptr<ExpressionDesigner> designer;
};

TEST_F(RichDesigner, ThePaletteInsertsItAndADoubleClickOpensTheEditor)
{
    Open();
    form->EditAfterInsert = false;
    auto* entry = form->findChild<QToolButton*>(QStringLiteral("TfrxRichView"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    const QPoint p = At(40, 130);
    QMouseEvent hover(QEvent::MouseMove, QPointF(p), form->Workspace()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::NoButton, {});
    QCoreApplication::sendEvent(form->Workspace(), &hover);
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, p);
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    auto* view = dynamic_cast<TfrxRichView*>(form->SelectedObjects().front());
    ASSERT_NE(view, nullptr);
    const double x = view->AbsLeft() + 5, y = view->AbsTop() + 5;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TfrxRichEditorForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->objectName() == QLatin1String("RichEditorForm");
        QTest::keyClicks(dialog->Editor(), QStringLiteral("Typed [Date]"));
        QTest::mouseClick(Button(*dialog, "OkB"), Qt::LeftButton);
    });
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, At(x, y));
    EXPECT_TRUE(opened);
    EXPECT_EQ(view->RichEdit()->Text(), QStringLiteral("Typed [Date]"));
    EXPECT_TRUE(form->Modified());
}

TEST_F(RichDesigner, CancelLeavesTheTextByteForByte)
{
    TfrxRichView* view = NewRich();
    const QByteArray before = view->RichEditData();
    auto editor = Editor(view);
    QTest::keyClicks(editor->Editor(), QStringLiteral("changed"));
    QTest::mouseClick(Button(*editor, "BoldB"), Qt::LeftButton);
    QTest::mouseClick(Button(*editor, "CancelB"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view->RichEditData(), before);
}

TEST_F(RichDesigner, SavingUnderATextNameWritesRtf)
{
    QTemporaryDir dir;
    TfrxRichView* view = NewRich();
    auto prompt = std::make_unique<SavePrompt>(dir.filePath(QStringLiteral("report.txt")));
    platform::SetPromptService(std::move(prompt));
    auto editor = Editor(view);
    QTest::mouseClick(Button(*editor, "SaveB"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report.txt"))));
    QFile file(dir.filePath(QStringLiteral("report.rtf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("{\\rtf1\\ansi"));
}

TEST_F(RichDesigner, InsertedExpressionsTakeTheObjectsDelimiters)
{
    TfrxRichView* view = NewRich();
    view->SetRichEditData("{\\rtf1 }");
    auto editor = Editor(view);
    designer->answers = {QStringLiteral("<Date>"), QStringLiteral("<a<b>"), QString(), QStringLiteral("Time")};
    TRxRichEdit& edit = *editor->Editor()->RichEdit();
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Button(*editor, "ExprB"), Qt::LeftButton);
        edit.SetSelStart(edit.GetTextLen());
    }
    EXPECT_EQ(edit.Text(), QStringLiteral("[Date][<a<b>]"));
    view->SetExpressionDelimiters(QStringLiteral("<%,%>"));
    QTest::mouseClick(Button(*editor, "ExprB"), Qt::LeftButton);
    EXPECT_EQ(edit.SelText(), QStringLiteral("<%Time%>"));
}

TEST_F(RichDesigner, StyleButtonsSetTheirStylesOnly)
{
    TfrxRichView* view = NewRich();
    auto editor = Editor(view);
    TRxRichEdit& edit = *editor->Editor()->RichEdit();
    edit.SetSelection(6, 12); // "italic"
    EXPECT_TRUE(Button(*editor, "ItalicB")->isChecked());
    QTest::mouseClick(Button(*editor, "BoldB"), Qt::LeftButton);
    EXPECT_EQ(edit.SelAttributes()->Style(), platform::fsBold | platform::fsItalic);
    QTest::mouseClick(Button(*editor, "ItalicB"), Qt::LeftButton);
    EXPECT_EQ(edit.SelAttributes()->Style(), platform::fsBold);
    // A size that is no whole number is refused with the conversion message.
    auto prompt = std::make_unique<SavePrompt>(QString());
    SavePrompt* seen = prompt.get();
    platform::SetPromptService(std::move(prompt));
    auto* size = editor->findChild<QComboBox*>(QStringLiteral("FontSizeCB"));
    size->setCurrentText(QStringLiteral("x"));
    emit size->textActivated(QStringLiteral("x"));
    EXPECT_EQ(seen->messages, QStringList{QStringLiteral("'x' is not a valid integer value")});
    emit size->textActivated(QStringLiteral("16"));
    EXPECT_EQ(edit.SelAttributes()->Size(), 16);
    QTest::mouseClick(Button(*editor, "CenterAlignB"), Qt::LeftButton);
    EXPECT_EQ(edit.Paragraph()->Alignment(), TParaAlignment::paCenter);
    QTest::mouseClick(Button(*editor, "BulletsB"), Qt::LeftButton);
    EXPECT_EQ(edit.Paragraph()->Numbering(), TRxNumbering::nsBullet);
}

// The editing control's own keys Ctrl+B, Ctrl+I and Ctrl+U turn a style of
// the selection on and off as its button does, and the button follows.
TEST_F(RichDesigner, StyleKeysActAsTheButtonsDo)
{
    TfrxRichView* view = NewRich();
    auto editor = Editor(view);
    TRxRichEdit& edit = *editor->Editor()->RichEdit();
    const QString text = edit.Text();
    const struct {
        Qt::Key key;
        quint8 style;
        const char* button;
    } rows[] = {
        {Qt::Key_B, platform::fsBold, "BoldB"},
        {Qt::Key_I, platform::fsItalic, "ItalicB"},
        {Qt::Key_U, platform::fsUnderline, "UnderlineB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        edit.SetSelection(6, 12); // "italic"
        const quint8 before = edit.SelAttributes()->Style();
        for (const quint8 expected : {quint8(before ^ row.style), before}) {
            QTest::keyClick(editor->Editor(), row.key, Qt::ControlModifier);
            EXPECT_EQ(edit.SelAttributes()->Style(), expected);
            EXPECT_EQ(Button(*editor, row.button)->isChecked(), (expected & row.style) != 0);
        }
    }
    EXPECT_EQ(edit.Text(), text) << "the keys type nothing";
}

// Underline set with the U button or Ctrl+U is drawn in the editor: a dark
// line runs under the word from its first letter to its last, and goes when
// the style is turned off again.
TEST_F(RichDesigner, TheEditorDrawsUnderline)
{
    TfrxRichView* view = NewRich();
    auto editor = Editor(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    TRxUnicodeRichEdit* edit = editor->Editor();
    TRxRichEdit& control = *edit->RichEdit();
    // Under "plain" (the first five characters), the caret out of the way.
    const auto underRun = [&] {
        control.SetSelection(control.GetTextLen(), control.GetTextLen());
        return UnderlineRun(*edit, 0, 5);
    };
    const auto [plainRun, width] = underRun();
    ASSERT_GT(width, 10);
    EXPECT_LT(plainRun, width / 2) << "no line before the style is set";
    const struct {
        const char* how;
        std::function<void()> toggle;
    } rows[] = {
        {"the U button", [&] { QTest::mouseClick(Button(*editor, "UnderlineB"), Qt::LeftButton); }},
        {"Ctrl+U", [&] { QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        control.SetSelection(0, 5);
        row.toggle();
        ASSERT_EQ(control.SelAttributes()->Style() & platform::fsUnderline, platform::fsUnderline);
        EXPECT_GE(underRun().first, width * 9 / 10);
        control.SetSelection(0, 5);
        row.toggle();
        ASSERT_EQ(control.SelAttributes()->Style() & platform::fsUnderline, 0);
        EXPECT_LT(underRun().first, width / 2);
    }
}

// Underline turned on with nothing selected holds for what is typed next,
// by keys or by the input method, in a Chinese font; it is drawn there, kept
// by OK and drawn again when the editor opens on the stored text.
TEST_F(RichDesigner, UnderlineTypedAfterCtrlUIsDrawnAndKept)
{
    TfrxRichView* view = NewRich();
    // 宋体, 行数： at 9 points, as the designer's own editor writes it.
    const QByteArray plain = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                             "\\pard\\f0\\fs18 \\'d0\\'d0\\'ca\\'fd\\'a3\\'ba\\par}";
    const struct {
        const char* how;
        std::function<void(TRxUnicodeRichEdit*)> type;
    } rows[] = {
        {"keys", [](TRxUnicodeRichEdit* edit) { QTest::keyClicks(edit, QStringLiteral("Page")); }},
        {"input method",
         [](TRxUnicodeRichEdit* edit) {
             QInputMethodEvent composing(QStringLiteral("yema"), {});
             QCoreApplication::sendEvent(edit, &composing);
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("页码合计"));
             QCoreApplication::sendEvent(edit, &commit);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        view->SetRichEditData(plain);
        int from = 0;
        {
            auto editor = Editor(view);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
            TRxUnicodeRichEdit* edit = editor->Editor();
            TRxRichEdit& control = *edit->RichEdit();
            QTextCursor end(edit->document());
            end.movePosition(QTextCursor::End);
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->cursorRect(end).center());
            from = edit->textCursor().position();
            QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
            row.type(edit);
            control.SetSelection(0, 0);
            const auto [run, width] = UnderlineRun(*edit, from, from + 4);
            ASSERT_GT(width, 10);
            EXPECT_GE(run, width * 9 / 10) << "typed";
            QTest::mouseClick(Button(*editor, "OkB"), Qt::LeftButton);
        }
        auto editor = Editor(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        const auto [run, width] = UnderlineRun(*editor->Editor(), from, from + 4);
        EXPECT_GE(run, width * 9 / 10) << "opened again";
        const auto [plainRun, plainWidth] = UnderlineRun(*editor->Editor(), 0, 3);
        EXPECT_LT(plainRun, plainWidth / 2) << "the text before stays plain";
    }
}

TEST_F(RichDesigner, DraggingTheFirstIndentLeavesTheLeftMarkerWhereItWas)
{
    TfrxRichView* view = NewRich();
    auto editor = Editor(view);
    TRxParaAttributes& paragraph = *editor->Editor()->RichEdit()->Paragraph();
    // \li240\fi120: the first line at 18 points, the following lines 6 points left of it.
    ASSERT_EQ(paragraph.FirstIndent(), 18);
    ASSERT_EQ(paragraph.LeftIndent(), -6);
    auto* first = editor->findChild<QWidget*>(QStringLiteral("FirstInd"));
    auto* left = editor->findChild<QWidget*>(QStringLiteral("LeftInd"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(left, nullptr);
    const int leftBefore = left->x();
    EXPECT_EQ(first->x(), 26); // Trunc(18 × 4/3) + 2
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 4), first->mapToGlobal(QPointF(45, 4)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(first, &move);
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(45, 4));
    // The marker's middle went 40 pixels right: 30 points more.
    EXPECT_EQ(paragraph.FirstIndent(), 48);
    EXPECT_EQ(left->x(), leftBefore);
    EXPECT_EQ(paragraph.FirstIndent() + paragraph.LeftIndent(), 12);
    auto* right = editor->findChild<QWidget*>(QStringLiteral("RightInd"));
    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(5, 6));
    QMouseEvent back(QEvent::MouseMove, QPointF(-35, 6), right->mapToGlobal(QPointF(-35, 6)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(right, &back);
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(-35, 6));
    EXPECT_EQ(paragraph.RightIndent(), 30);
}

TEST_F(RichDesigner, MenuCommandsCheckTheirModesAndSkipRestrictedObjects)
{
    auto* free = NewRich();
    auto* locked = new TfrxRichView(band);
    locked->SetName(QStringLiteral("Locked"));
    locked->SetRestrictions(rfDontModify);
    free->SetStretchMode(TfrxStretchMode::smMaxHeight);
    Open();
    form->SelectedObjects() = {free, locked};
    QMenu menu;
    auto editor = frxComponentEditors().GetComponentEditor(free, form.get(), &menu);
    ASSERT_TRUE(editor);
    editor->GetMenuItems();
    QStringList captions;
    QList<bool> checks;
    for (QAction* a : menu.actions()) {
        captions << a->text();
        checks << a->isChecked();
    }
    ASSERT_GE(captions.size(), 5);
    EXPECT_EQ(captions.mid(0, 5), (QStringList{QStringLiteral("Hyperlink..."), QStringLiteral("-"),
                                               QStringLiteral("允许表达式"), QStringLiteral("伸缩"),
                                               QStringLiteral("伸缩到最大高度")}));
    EXPECT_EQ(checks.mid(2, 3), (QList<bool>{true, false, true}));
    EXPECT_TRUE(editor->Execute(2, true));
    EXPECT_EQ(free->StretchMode(), TfrxStretchMode::smActualHeight);
    EXPECT_TRUE(editor->Execute(1, false));
    EXPECT_FALSE(free->AllowExpressions());
    EXPECT_TRUE(locked->AllowExpressions());
    EXPECT_EQ(locked->StretchMode(), TfrxStretchMode::smDontStretch);
}

} // namespace

namespace {

// "one" in 宋体 and "two" in 黑体, 12 points.
const QByteArray kTwoFaces = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                             "{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}\\f0\\fs24 one {\\f1 two}\\par}";

// Answers the next font dialog: checks what it shows, then lets answer pick.
void AnswerFontDialog(QStringList& shown, const std::function<void(QDialog&)>& answer)
{
    QTimer::singleShot(0, [&shown, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("FontDialog"));
        shown << dialog->findChild<QLineEdit*>(QStringLiteral("FontEdit"))->text()
              << dialog->findChild<QLineEdit*>(QStringLiteral("SizeEdit"))->text();
        auto* styles = dialog->findChild<QListWidget*>(QStringLiteral("StyleList"));
        for (int i = 0; i < styles->count(); ++i)
            shown << styles->item(i)->text();
        answer(*dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
    });
}

} // namespace

// The font dialog opens on the selection's font as the text names it (宋体,
// not the face drawing it), offers every style, and changes only what the
// user picks: a colour for a run of two faces keeps both faces.
TEST_F(RichDesigner, TheFontDialogKeepsTheFaceAndChangesOnlyWhatIsPicked)
{
    TfrxRichView* view = NewRich();
    view->SetRichEditData(kTwoFaces);
    auto editor = Editor(view);
    QTextEdit* text = editor->Editor();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
    QStringList shown;
    AnswerFontDialog(shown, [](QDialog& dialog) {
        auto* styles = dialog.findChild<QListWidget*>(QStringLiteral("StyleList"));
        const QList<QListWidgetItem*> bold = styles->findItems(QStringLiteral("粗体"), Qt::MatchExactly);
        ASSERT_EQ(bold.size(), 1);
        QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, styles->visualItemRect(bold.front()).center());
    });
    QTest::mouseClick(Button(*editor, "TTB"), Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("宋体"), QStringLiteral("12"), QStringLiteral("常规"),
                                  QStringLiteral("倾斜"), QStringLiteral("粗体"), QStringLiteral("粗偏斜体")}));

    // Both words, a colour only.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    shown.clear();
    AnswerFontDialog(shown, [](QDialog& dialog) {
        auto* colors = dialog.findChild<QComboBox*>(QStringLiteral("ColorCB"));
        colors->setFocus();
        colors->setCurrentIndex(colors->findText(QStringLiteral("红色")));
    });
    QTest::mouseClick(Button(*editor, "TTB"), Qt::LeftButton);
    QTest::mouseClick(Button(*editor, "OkB"), Qt::LeftButton);

    TRxRichEdit& kept = *view->RichEdit();
    const struct {
        int start;
        const char* face;
        bool bold;
    } words[] = {{0, "宋体", true}, {4, "黑体", false}};
    for (const auto& word : words) {
        SCOPED_TRACE(word.face);
        kept.SetSelection(word.start, word.start + 3);
        EXPECT_EQ(kept.SelAttributes()->Name(), QString::fromUtf8(word.face));
        EXPECT_EQ(kept.SelAttributes()->Size(), 12);
        EXPECT_EQ(bool(kept.SelAttributes()->Style() & platform::fsBold), word.bold);
        EXPECT_EQ(kept.SelAttributes()->Color(), platform::clRed);
    }
}

// A style set on a selection of a whole line shows on the screen, with the
// selection made by keys, by a mouse drag or by a triple click and the style
// set by the U button, Ctrl+U or the font dialog's strike-out, in the
// editor's own font: 宋体 of 9 points draws its underline below the line's
// box. Each step waits until the screen shows it, as a user sees it before
// the next; 确定 keeps the style.
TEST_F(RichDesigner, AStyleSetOnASelectedLineShowsOnTheScreen)
{
    // "first line text", a break, then "second line text" from 16 to 32.
    const int from = 16;
    const int to = 32;
    const struct {
        const char* how;
        std::function<void(TRxUnicodeRichEdit*)> select;
    } selections[] = {
        {"Home, Shift+End",
         [](TRxUnicodeRichEdit* edit) {
             QTest::keyClick(edit, Qt::Key_Home);
             QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
         }},
        {"a mouse drag",
         [](TRxUnicodeRichEdit* edit) {
             QTextCursor start(edit->document());
             start.setPosition(from);
             const int y = edit->cursorRect(start).center().y();
             QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, QPoint(1, y));
             QTest::mouseMove(edit->viewport(), QPoint(edit->viewport()->width() / 2, y));
             QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, QPoint(edit->viewport()->width() - 4, y));
         }},
        {"a triple click",
         [](TRxUnicodeRichEdit* edit) {
             QTextCursor inside(edit->document());
             inside.setPosition(from + 3);
             const QPoint p = edit->cursorRect(inside).center();
             QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, p);
             QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, p);
         }},
    };
    const struct {
        const char* how;
        const char* button;
        Qt::Key key;
        const char* stored;
    } styles[] = {
        {"the U button", "UnderlineB", Qt::Key_unknown, "\\\\ul(?![a-z0-9])"},
        {"Ctrl+U", nullptr, Qt::Key_U, "\\\\ul(?![a-z0-9])"},
        {"strike-out in the font dialog", "TTB", Qt::Key_unknown, "\\\\strike(?![a-z0-9])"},
    };
    platform::SetPromptService(std::make_unique<StrikeOutPrompt>());
    for (const auto& selection : selections) {
        for (const auto& style : styles) {
            SCOPED_TRACE(std::string(selection.how) + ", " + style.how);
            auto* view = new TfrxRichView(band);
            view->SetBounds(10, 10, 300, 60);
            auto editor = Editor(view);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
            TRxUnicodeRichEdit* edit = editor->Editor();
            const PaintCounter painted(edit->viewport());
            QTest::keyClicks(edit, QStringLiteral("first line text"));
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, QStringLiteral("second line text"));
            ASSERT_EQ(edit->RichEdit()->GetTextLen(), to);
            ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen(*edit, from, to).run > 0; }, 20000))
                << "the typed line shows";
            EXPECT_LT(OnScreen(*edit, from, to).run, OnScreen(*edit, from, to).width / 2) << "no line under it yet";

            selection.select(edit);
            ASSERT_EQ(edit->textCursor().selectionStart(), from);
            ASSERT_EQ(edit->textCursor().selectionEnd(), to);
            ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen(*edit, from, to).highlighted; }, 20000))
                << "the selection shows";
            const int paints = painted.count;
            if (style.button != nullptr)
                QTest::mouseClick(Button(*editor, style.button), Qt::LeftButton);
            else
                QTest::keyClick(edit, style.key, Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return painted.count > paints; }, 20000))
                << "the styled selection is painted";
            // A click in the first line takes the selection away.
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
            const auto decorated = [&] {
                const ShownText shown = OnScreen(*edit, from, to);
                return !shown.highlighted && shown.run >= shown.width * 9 / 10;
            };
            EXPECT_TRUE(QTest::qWaitFor(decorated, 20000))
                << "longest run " << OnScreen(*edit, from, to).run << " of " << OnScreen(*edit, from, to).width;
            QTest::mouseClick(Button(*editor, "OkB"), Qt::LeftButton);
            EXPECT_TRUE(QString::fromLatin1(view->RichEditData()).contains(QRegularExpression(style.stored)))
                << view->RichEditData().toStdString();
        }
    }
}
