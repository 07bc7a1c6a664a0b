/*
 * The tests show a style dialog over the fixture's report, work its real widgets with mouse and
 * key events, and then look at what reached the report's styles. Edit ties a run together: it
 * builds the dialog, passes it and its list to the steps of a test, and clicks the closing button,
 * so checks placed after Edit see the report once the dialog is gone. Expected errors are counted
 * in prompts.errors, and file names are supplied in advance through files.prompts. Style positions
 * are zero-based in both the list and the report.
 */
#include "editor_dialog_fixture.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/dialogs/style_editor.h"
#include "vizadivive/model/texts/styles.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

using namespace editortest;

// Keeps the set's own order, so comparing two results checks count and order as well as names.
QStringList Names(const TfrxStyles& styles)
{
    QStringList out;
    for (int i = 0; i < styles.Count(); ++i)
        out << styles.Items(i)->Name();
    return out;
}

// Clears first, because table tests call this again on a report that an earlier case has changed.
void SetStyles(TfrxStyles& styles, const QStringList& names)
{
    styles.Clear();
    for (const QString& name : names)
        styles.Add()->SetName(name);
}

// An item view takes its mouse events on the viewport, and visualItemRect is in the viewport's
// coordinates. The dialog must already be shown and the row must exist.
void SelectRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Each test starts with Title at position 0 and Body at position 1, and the row numbers in the
// steps rely on that order.
class StyleEditor : public ReportFixture {
protected:
    StyleEditor() { SetStyles(report.Styles(), {QStringLiteral("Title"), QStringLiteral("Body")}); }

    // The closing click comes after the steps even when an ASSERT in them fails, since ASSERT
    // returns from the lambda alone. The dialog is destroyed on return, so widget pointers must
    // not leave the steps.
    void Edit(const std::function<void(TfrxStyleEditorForm&, QListWidget*)>& steps, const char* close)
    {
        TfrxStyleEditorForm dialog(nullptr, &report);
        dialog.show();
        steps(dialog, Child<QListWidget>(dialog, "StylesTV"));
        Click(dialog, close);
    }

    ScopedFilePrompts files;
};

} // namespace

// The same steps run twice per case, first closed by Cancel and then by OK. The first run shows
// that edits stay in the dialog, the second that they arrive.
TEST_F(StyleEditor, OkHandsTheStylesToTheReportAndCancelLeavesThemByteIdentical)
{
    struct Case {
        const char* what;
        std::function<void(TfrxStyleEditorForm&, QListWidget*)> steps;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"an added style named by the first free number",
         [](TfrxStyleEditorForm& d, QListWidget* list) {
             // Two styles exist, so the new one lands on row 2. Neither of them holds a number,
             // which makes Style1 the first free name.
             Click(d, "AddB");
             EXPECT_EQ(list->currentRow(), 2);
             // The inline editor of a list row is a child of the viewport, so finding a line edit
             // there means that the name is being edited.
             EXPECT_NE(list->viewport()->findChild<QLineEdit*>(), nullptr) << "its name opens for editing";
         },
         [this] {
             EXPECT_EQ(Names(report.Styles()),
                       (QStringList{QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Style1")}));
         }},
        {"the fill no longer applied",
         [](TfrxStyleEditorForm& d, QListWidget* list) {
             SelectRow(list, 1);
             // Checked before the click as well, so that the disabled state afterwards is known to
             // come from clearing the flag.
             EXPECT_TRUE(Child<QPushButton>(d, "ColorB")->isEnabled());
             Click(d, "ApplyFillCB");
             EXPECT_FALSE(Child<QPushButton>(d, "ColorB")->isEnabled()) << "the flag enables its button";
         },
         [this] { EXPECT_FALSE(report.Styles().Items(1)->ApplyFill()); }},
        {"a frame from the frame dialog",
         [](TfrxStyleEditorForm& d, QListWidget*) {
             // The click on FrameB blocks while the frame dialog runs modally. The work on that
             // dialog is therefore queued beforehand, and its event loop runs the timer.
             QTimer::singleShot(0, [] {
                 auto* frame = dynamic_cast<TfrxFrameEditorForm*>(QApplication::activeModalWidget());
                 ASSERT_NE(frame, nullptr);
                 Click(*frame, "FrameAllB");
                 Click(*frame, "OKB");
             });
             // No row is clicked first: the frame is expected on style 0, the one current when the
             // dialog opens.
             Click(d, "FrameB");
         },
         [this] { EXPECT_EQ(report.Styles().Items(0)->Frame()->Typ(), ftLeft | ftRight | ftTop | ftBottom); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's OK has changed the report, so the starting set is rebuilt.
        SetStyles(report.Styles(), {QStringLiteral("Title"), QStringLiteral("Body")});
        // Taken after the rebuild and over the whole report, so Cancel must not disturb anything
        // that is saved, not just the style names.
        const QByteArray before = Saved(report);
        Edit(c.steps, "CancelB");
        EXPECT_EQ(Saved(report), before) << "Cancel leaves the report as it was";
        Edit(c.steps, "OkB");
        c.expect();
    }
}

TEST_F(StyleEditor, DeletingSelectsTheSamePositionOrTheLast)
{
    struct Case {
        QStringList styles;
        int selected;
        QStringList left;
        int selectedAfter;
    };
    // Deleting row 0 of A, B, C leaves row 0 selected, now B. Deleting row 2 leaves two rows, so
    // the selection falls back to row 1. Deleting the single style leaves no current row, which is
    // -1.
    const Case cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         0,
         {QStringLiteral("B"), QStringLiteral("C")},
         0},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         2,
         {QStringLiteral("A"), QStringLiteral("B")},
         1},
        {{QStringLiteral("A")}, 0, {}, -1},
    };
    for (const Case& c : cases) {
        SetStyles(report.Styles(), c.styles);
        Edit(
            [&c](TfrxStyleEditorForm& d, QListWidget* list) {
                SelectRow(list, c.selected);
                Click(d, "DeleteB");
                EXPECT_EQ(list->currentRow(), c.selectedAfter);
                // With no style left there is nothing to edit, so the three buttons must be
                // disabled too.
                const bool any = c.selectedAfter >= 0;
                for (const char* name : {"ColorB", "FontB", "FrameB"})
                    EXPECT_EQ(Child<QPushButton>(d, name)->isEnabled(), any) << name;
            },
            "OkB");
        EXPECT_EQ(Names(report.Styles()), c.left);
    }
}

// "title" differs from the existing "Title" in case alone, so the refusal shows that names are
// compared without regard to case.
TEST_F(StyleEditor, RenamingToATakenNameIsRefused)
{
    Edit(
        [](TfrxStyleEditorForm&, QListWidget* list) {
            SelectRow(list, 1);
            QTest::keyClick(list, Qt::Key_F2);
            auto* editor = list->viewport()->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            // Typing must replace the old text; appended to it, the name would be "Bodytitle",
            // which is not taken.
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("title"));
            QTest::keyClick(editor, Qt::Key_Return);
            // Lets events queued by the commit run before the row's text is read back.
            QCoreApplication::processEvents();
            EXPECT_EQ(list->item(1)->text(), QStringLiteral("Body"));
        },
        "OkB");
    // One message exactly: closing with OK after the refusal must not report the name again.
    EXPECT_EQ(prompts.errors.size(), 1) << "the duplicate-name message";
    EXPECT_EQ(Names(report.Styles()), (QStringList{QStringLiteral("Title"), QStringLiteral("Body")}));
}

TEST_F(StyleEditor, StyleFilesRoundTripAndBadFilesKeepTheSet)
{
    // Names alone would not show whether settings survive the file, so each style gets one setting
    // to compare later.
    report.Styles().Items(0)->SetApplyFont(false);
    report.Styles().Items(1)->Frame()->SetTyp(ftTop);
    const QString asked = settings.filePath(QStringLiteral("styles.xml"));
    const QString written = settings.filePath(QStringLiteral("styles.fs3"));
    files.prompts->files = {asked};
    // The dialog is cancelled, yet the file must exist: saving to a file does not wait for OK.
    Edit([](TfrxStyleEditorForm& d, QListWidget*) { Click(d, "SaveB"); }, "CancelB");
    EXPECT_FALSE(QFile::exists(asked));
    ASSERT_TRUE(QFile::exists(written)) << "the extension becomes .fs3";
    EXPECT_EQ(files.prompts->filters, QStringList{QStringLiteral("样式 (*.fs3)|*.fs3")});

    const QString wrongRoot = settings.filePath(QStringLiteral("variables.fs3"));
    {
        // The block closes the file, so its content is on disk before the dialog reads it. It is
        // well-formed XML whose root is not that of a style file.
        QFile f(wrongRoot);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><variables/>");
    }
    TfrxStyles original;
    // A separate copy is needed because each case below replaces the report's own styles.
    original.Assign(&report.Styles());
    struct Case {
        QString file;
        int errors;
    };
    const Case cases[] = {{wrongRoot, 1}, {settings.filePath(QStringLiteral("missing.fs3")), 1}, {written, 0}};
    for (const Case& c : cases) {
        prompts.errors.clear();
        // A name that the saved file does not contain, so a kept set and a loaded set cannot be
        // confused.
        SetStyles(report.Styles(), {QStringLiteral("Other")});
        files.prompts->files = {c.file};
        Edit([](TfrxStyleEditorForm& d, QListWidget*) { Click(d, "LoadB"); }, "OkB");
        EXPECT_EQ(prompts.errors.size(), c.errors) << c.file.toStdString();
        if (c.errors == 0) {
            // Stops here on a mismatch, because the loop below indexes both sets by the same
            // position.
            ASSERT_EQ(Names(report.Styles()), Names(original));
            for (int i = 0; i < original.Count(); ++i) {
                EXPECT_EQ(report.Styles().Items(i)->ApplyFont(), original.Items(i)->ApplyFont());
                EXPECT_EQ(report.Styles().Items(i)->Frame()->Typ(), original.Items(i)->Frame()->Typ());
            }
        } else {
            EXPECT_EQ(Names(report.Styles()), QStringList{QStringLiteral("Other")}) << c.file.toStdString();
        }
    }
}

// Loading is barred for the whole report once it has an ancestor, while deleting depends on the
// selected style: the inherited one at row 0 cannot go, the report's own at row 1 can.
TEST_F(StyleEditor, InheritedReportsCannotLoad)
{
    report.SetAncestor(true);
    report.Styles().Items(0)->SetIsInherited(true);
    Edit(
        [](TfrxStyleEditorForm& d, QListWidget* list) {
            EXPECT_FALSE(Child<QToolButton>(d, "LoadB")->isEnabled());
            SelectRow(list, 0);
            EXPECT_FALSE(Child<QToolButton>(d, "DeleteB")->isEnabled());
            SelectRow(list, 1);
            EXPECT_TRUE(Child<QToolButton>(d, "DeleteB")->isEnabled());
        },
        "CancelB");
}
