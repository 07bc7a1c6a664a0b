// The RTF editor as a user drives it with the mouse and keys: its toolbar
// shows pictures with hints, the font command sets the text's colour,
// protected text refuses what its handler does not allow, undo steps carry
// the name of what made them, a click on a link is reported, and text left
// on the clipboard is asked about when the editor goes.
#include "vizadivive/object_editors/rich_editor.h"
#include "vizadivive/objects/rich_view.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Each test opens its own RTF text and then works on two objects: keys and clicks go to the editor
// widget, while text, selection, undo names and events are read through edit.
class RichEditor : public ::testing::Test {
protected:
    // An editor showing rtf, on a view that takes it back on OK.
    void Open(const QByteArray& rtf)
    {
        // The view must hold the text before the form is given the view, since that is where the
        // form gets its content. A failed wait leaves this helper before edit is set.
        view.SetRichEditData(rtf);
        editor = std::make_unique<TfrxRichEditorForm>(nullptr);
        editor->SetRichView(&view);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        edit = editor->Editor()->RichEdit();
    }
    // A missing button is reported but null is still returned, so a caller that uses the pointer
    // further has to test it.
    QToolButton* Button(const char* name) const
    {
        auto* button = editor->findChild<QToolButton*>(QLatin1String(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // Puts the caret at a position and types there.
    void TypeAt(int position, const QString& text)
    {
        // Equal start and end put the caret there with nothing selected, so typing inserts instead
        // of replacing.
        edit->SetSelection(position, position);
        QTest::keyClicks(editor->Editor(), text);
    }

    // Declared before the editor, so it is destroyed after it; the form keeps working on this view
    // until it goes.
    TfrxRichView view{nullptr};
    std::unique_ptr<TfrxRichEditorForm> editor;
    // Borrowed from the open editor. It dangles once the editor is reset, until the next Open sets
    // it again.
    TRxRichEdit* edit = nullptr;
};

TEST_F(RichEditor, EveryToolbarButtonShowsItsPictureAndHint)
{
    Open("{\\rtf1 x}");
    auto* bar = editor->findChild<QToolBar*>(QStringLiteral("SpeedBar"));
    ASSERT_NE(bar, nullptr);
    QStringList pictures;
    // Only direct children are counted, which leaves out buttons nested inside other widgets on
    // the bar.
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (const char* name : {"OpenB", "SaveB", "UndoB", "TTB", "ExprB", "CancelB", "OkB", "BoldB", "ItalicB",
                             "UnderlineB", "LeftAlignB", "CenterAlignB", "RightAlignB", "BlockAlignB", "BulletsB"}) {
        QToolButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_FALSE(button->toolTip().trimmed().isEmpty()) << name;
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        // A picture of its own: no two buttons look the same.
        const QString key = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()).toHex().left(4096));
        EXPECT_FALSE(pictures.contains(key)) << name;
        pictures << key;
    }
    EXPECT_GE(buttons.size(), 15);
}

TEST_F(RichEditor, TheFontCommandMakesAWordRedAndOkKeepsIt)
{
    Open("{\\rtf1\\ansi\\ansicpg936 one two three\\par}");
    // Positions count from 0 and the end is excluded, so 4 to 7 is the word "two".
    edit->SetSelection(4, 7);
    QTest::mouseClick(Button("BoldB"), Qt::LeftButton);
    bool chosen = false;
    // The font dialog is modal and the click on its button does not return until it closes, so the
    // answer is queued beforehand. ASSERT inside the lambda leaves only the lambda, which is why
    // chosen is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* colors = dialog->findChild<QComboBox*>(QStringLiteral("ColorCB"));
        ASSERT_NE(colors, nullptr);
        colors->setCurrentIndex(colors->findText(QStringLiteral("红色")));
        chosen = true;
        dialog->accept();
    });
    QTest::mouseClick(Button("TTB"), Qt::LeftButton);
    ASSERT_TRUE(chosen);
    QTest::mouseClick(Button("OkB"), Qt::LeftButton);
    TRxRichEdit& kept = *view.RichEdit();
    kept.SetSelection(4, 7);
    EXPECT_EQ(kept.SelAttributes()->Color(), platform::clRed);
    EXPECT_TRUE(kept.SelAttributes()->Style() & platform::fsBold);
    // The words on both sides, "one" at 0 and the start of "three" at 8, must keep the default
    // colour and weight.
    for (int at : {0, 8}) {
        kept.SetSelection(at, at + 3);
        EXPECT_EQ(kept.SelAttributes()->Color(), platform::clWindowText) << at;
        EXPECT_FALSE(kept.SelAttributes()->Style() & platform::fsBold) << at;
    }
}

// "fixed" is protected, " free" is not.
const QByteArray kProtected = "{\\rtf1\\ansi {\\protect fixed} free\\par}";

TEST_F(RichEditor, ProtectedTextRefusesChangesItsHandlerDoesNotAllow)
{
    Open(kProtected);
    QStringList events;
    edit->OnChange = [&](platform::TObject*) { events << QStringLiteral("change"); };
    // Without a handler the change is refused.
    TypeAt(2, QStringLiteral("x"));
    // The caret is still at 2 inside "fixed", so Backspace would remove a protected letter and is
    // refused like the typing before it.
    QTest::keyClick(editor->Editor(), Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("fixed free"));
    EXPECT_TRUE(events.isEmpty());
    // The handler hears of each change first and lets the deletion through only.
    edit->OnProtectChange = [&](platform::TObject*, int, int, bool& allow) {
        // This handler would allow everything, but its entry never appears in the events: when the
        // extended handler is set, that one decides alone.
        events << QStringLiteral("plain");
        allow = true;
    };
    edit->OnProtectChangeEx = [&](platform::TObject*, const TRxChangeMessage& message, int start, int end,
                                  bool& allow) {
        // Records the range, the kind of change and the typed text. Typing y at 2 gives an empty
        // range, 2-2, and deleting the next letter gives 2-3 with no text.
        events << QStringLiteral("protect %1-%2 %3").arg(start).arg(end).arg(int(message.Kind)) + message.Text;
        allow = message.Kind == TUndoName::unDelete;
    };
    TypeAt(2, QStringLiteral("y"));
    QTest::keyClick(editor->Editor(), Qt::Key_Delete);
    // The length is read after the deletion, so z lands at the very end, in unprotected text, and
    // raises no protect event.
    TypeAt(edit->GetTextLen(), QStringLiteral("z"));
    EXPECT_EQ(edit->Text(), QStringLiteral("fied freez"));
    // The refused y leaves only its protect entry. The deletion asks first and then reports a
    // change, and z reports a change alone.
    EXPECT_EQ(events, (QStringList{QStringLiteral("protect 2-2 1y"), QStringLiteral("protect 2-3 2"),
                                   QStringLiteral("change"), QStringLiteral("change")}));
}

TEST_F(RichEditor, UndoTakesBackTheLastStepByItsName)
{
    Open("{\\rtf1\\ansi abc\\par}");
    // Two letters typed in one run form a single undo step, so the last undo below goes from
    // "abcde" straight to "abc".
    TypeAt(3, QStringLiteral("de"));
    EXPECT_EQ(edit->UndoName(), TUndoName::unTyping);
    edit->SetSelection(0, 1);
    QTest::keyClick(editor->Editor(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("bcde"));
    EXPECT_EQ(edit->UndoName(), TUndoName::unCut);
    QTest::mouseClick(Button("UndoB"), Qt::LeftButton);
    EXPECT_EQ(edit->Text(), QStringLiteral("abcde"));
    // The undone cut becomes the step to redo, and the typing before it is the next one to undo.
    EXPECT_EQ(edit->RedoName(), TUndoName::unCut);
    EXPECT_EQ(edit->UndoName(), TUndoName::unTyping);
    QTest::mouseClick(Button("UndoB"), Qt::LeftButton);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
}

TEST_F(RichEditor, AClickOnALinkIsReportedWithItsButton)
{
    Open("{\\rtf1\\ansi see {\\field{\\*\\fldinst{HYPERLINK \"http://example.com\"}}{\\fldrslt{the site}}} now\\par}");
    QList<std::pair<QString, platform::TMouseButton>> clicks;
    edit->OnURLClick = [&](platform::TObject*, const QString& text, platform::TMouseButton button) {
        clicks.append({text, button});
    };
    QTextEdit* widget = editor->Editor();
    QTextCursor at(widget->document());
    // In "see the site now" position 6 is inside the link and position 1 is inside plain text. The
    // caret rectangle's centre is moved 2 pixels right to land on the letter.
    at.setPosition(6);
    const QPoint link = widget->cursorRect(at).center() + QPoint(2, 0);
    at.setPosition(1);
    const QPoint plain = widget->cursorRect(at).center() + QPoint(2, 0);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, link);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, plain);
    // Pressed on the link, let go elsewhere: no click.
    QTest::mousePress(widget->viewport(), Qt::LeftButton, {}, link);
    QTest::mouseRelease(widget->viewport(), Qt::LeftButton, {}, plain);
    ASSERT_EQ(clicks.size(), 1);
    // The handler receives the text shown for the link, not its address.
    EXPECT_EQ(clicks[0].first, QStringLiteral("the site"));
    EXPECT_EQ(clicks[0].second, platform::mbLeft);
}

TEST_F(RichEditor, TextLeftOnTheClipboardIsAskedAboutWhenTheEditorGoes)
{
    // Both answers are tried: saving leaves the copied text on the clipboard, refusing empties it.
    // The second round copies again, so it does not depend on the first.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        Open("{\\rtf1\\ansi copy me\\par}");
        int asked = 0;
        edit->OnSaveClipboard = [&](platform::TObject*, int objects, int characters, bool& save) {
            ++asked;
            EXPECT_EQ(objects, 0);
            EXPECT_EQ(characters, 4);
            save = keep;
        };
        edit->SetSelection(0, 4);
        QTest::keyClick(editor->Editor(), Qt::Key_C, Qt::ControlModifier);
        ASSERT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy"));
        // Destroying the editor is what raises the question, so the handler's captured variables
        // must still be alive here.
        editor.reset();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(QApplication::clipboard()->text(), keep ? QStringLiteral("copy") : QString());
    }
}

TEST_F(RichEditor, GrowingTextRequestsALargerRectangle)
{
    Open("{\\rtf1\\ansi one\\par}");
    QList<platform::TRect> requests;
    edit->OnResizeRequest = [&](platform::TObject*, const platform::TRect& rect) { requests << rect; };
    TypeAt(3, QStringLiteral("x"));
    QTest::keyClick(editor->Editor(), Qt::Key_Return);
    QTest::keyClicks(editor->Editor(), QStringLiteral("two"));
    ASSERT_GE(requests.size(), 2);
    // Only the two bottom edges are compared, so the check holds for any font height. The
    // assertion above makes sure that the first and last requests are different ones.
    EXPECT_GT(requests.last().Bottom, requests.first().Bottom);
}

} // namespace
