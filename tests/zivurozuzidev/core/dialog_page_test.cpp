/*
 * Builds a small dialog page from real platform controls, runs it as a modal form and answers it
 * with simulated keys and clicks, then checks what reached the controls and the report.
 * PreparePage blocks while the form is open, so the answers are queued before it is called, and
 * UnpreparePage drops the form while the page keeps its objects. Further tests cover the stored
 * record versions of dialog components, their sizes, and a progress window whose cancel button
 * terminates the report.
 */
#include "platform/graphics/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

// Dialog controls as the controls module makes them: each owns its platform
// control, which mirrors the object's name.
template <class TPlatform, bool Container>
class TTestControl : public TRMDialogControl {
public:
    TTestControl()
    {
        control_ = std::make_unique<TPlatform>(nullptr);
        SetComponent(control_.get());
    }
    // The base class still points at the platform control here, and control_ is destroyed before
    // the base destructor runs, so the link is cut first.
    ~TTestControl() override { SetComponent(nullptr); }
    bool IsContainerControl() const override { return Container; }
    // The platform name must follow the object's name, because the tests find the form's widgets
    // with findChild by names such as Edit1.
    void AfterNameChange() override { control_->SetName(Name()); }
    TPlatform* Platform() const { return control_.get(); }

private:
    std::unique_ptr<TPlatform> control_;
};

using TTestPanel = TTestControl<platform::TPanel, true>;
using TTestEdit = TTestControl<platform::TEdit, false>;
using TTestButton = TTestControl<platform::TButton, false>;

// Adds a new view to the page and returns a plain pointer to it. Ownership moves to the page, so
// the pointer is taken before the move and is good only as long as the page keeps the object.
template <class T>
T* Put(TRMCustomPage* page, const QString& name, int left, int top, int width, int height)
{
    auto view = std::make_unique<T>();
    // Cleared before AddObject, as the name is given explicitly just after it.
    view->NeedCreateName = false;
    T* placed = view.get();
    page->AddObject(std::move(view));
    placed->SetName(name);
    placed->SetspBounds(left, top, width, height);
    return placed;
}

// A page with an edit inside a panel and two buttons that close the form. The report owns the page
// and the page owns the controls, so the plain pointers below live exactly as long as this
// object's report does.
struct TDialogReport {
    TDialogReport()
    {
        page = static_cast<TRMDialogPage*>(report.Pages().Add(std::make_unique<TRMDialogPage>(&report)));
        page->SetName("DialogPage1");
        page->Caption = "参数";
        panel = Put<TTestPanel>(page, "Panel1", 10, 10, 200, 100);
        edit = Put<TTestEdit>(page, "Edit1", 30, 40, 120, 22);
        // The bounds above stay in page coordinates even though the edit belongs to the panel.
        edit->SetParentControl("Panel1");
        edit->Platform()->SetCaption(QString());
        ok = Put<TTestButton>(page, "OkButton", 20, 150, 75, 25);
        ok->Platform()->SetModalResult(platform::mrOk);
        ok->Platform()->SetCaption("确定");
        cancel = Put<TTestButton>(page, "CancelButton", 110, 150, 75, 25);
        cancel->Platform()->SetModalResult(platform::mrCancel);
        // Lets Escape pressed in the edit close the form as this button would.
        cancel->Platform()->SetCancel(true);
    }
    TRMReport report{nullptr};
    TRMDialogPage* page;
    TTestPanel* panel;
    TTestEdit* edit;
    TTestButton* ok;
    TTestButton* cancel;
};

} // namespace

TEST(DialogPages, TheFormAsksAndTheAnswersReachTheControls)
{
    struct TRow {
        const char* typed;
        bool confirm;
    };
    // Answered twice with the same page: its objects stay between runs.
    const TRow rows[] = {{"1", true}, {"2", false}};
    TDialogReport dialog;
    for (const TRow& row : rows) {
        // The cancelled run sets this flag, so it is reset before each run to make the check below
        // depend on the current answer alone.
        dialog.report.NotShowReport = false;
        QString seenCaption;
        QWidget* seenParent = nullptr;
        // PreparePage returns only after the form is closed, so this runs from inside its modal
        // event loop, when the form is already the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* form = QApplication::activeModalWidget();
            ASSERT_NE(form, nullptr);
            seenCaption = form->windowTitle();
            auto* edit = form->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            ASSERT_NE(edit, nullptr);
            seenParent = edit->parentWidget();
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(row.typed));
            if (row.confirm)
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
            else
                QTest::keyClick(edit, Qt::Key_Escape);
        });
        dialog.page->PreparePage();
        EXPECT_EQ(seenCaption, "参数");
        EXPECT_EQ(seenParent, dialog.panel->Platform()->Widget()) << "the edit sits in its panel";
        // The second run starts with the 1 typed in the first, so typing 2 gives 12. The text
        // reaches the control even though that run is cancelled; only NotShowReport tells the two
        // apart.
        EXPECT_EQ(dialog.edit->Platform()->Text(), QString::fromLatin1(row.typed) == "1" ? "1" : "12");
        EXPECT_EQ(dialog.report.NotShowReport, !row.confirm) << row.typed;
        dialog.page->UnpreparePage();
        EXPECT_EQ(dialog.page->Form(), nullptr);
        EXPECT_EQ(dialog.page->Count(), 4);
        // The edit is at 30 on the page and the panel at 10, which leaves 20.
        EXPECT_EQ(dialog.edit->Platform()->Left(), 20) << "inside the panel at its own place less the panel's";
    }
}

TEST(DialogPages, WithoutControlsOnlyOnActivateRuns)
{
    TRMReport report(nullptr);
    auto* page = static_cast<TRMDialogPage*>(report.Pages().Add(std::make_unique<TRMDialogPage>(&report)));
    int activated = 0;
    page->OnActivate = platform::TMethod([&activated](std::vector<platform::Variant>&) {
        ++activated;
        return platform::Variant();
    });
    // No timer is queued to close a form here, so the call must come back without opening a modal
    // one.
    page->PreparePage();
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(report.NotShowReport);
}

TEST(DialogComponents, RecordsAndTheIconSize)
{
    struct TRow {
        quint16 version;
        bool bindings;
        bool parentControl;
    };
    // Version 1 has the event bindings but no parent font and no parent
    // control; version 2 has both.
    const TRow rows[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const TRow& row : rows) {
        TRMDialogComponent component;
        component.SetName("Query1");
        component.SetParentControl("Panel1");
        component.EventPropVars()->SetVariable("OnClick", platform::Variant(QStringLiteral("Go")));
        platform::TMemoryStream stream;
        component.SaveToStream(stream);
        QByteArray bytes = stream.Bytes();
        // The record starts with its version, and the versions tested here fit in this one byte.
        bytes[0] = char(row.version);
        if (!row.parentControl) {
            // Older records end before the parent font and the parent control.
            bytes.chop(1 + 2 + 2 + 2 * 6);
        }
        if (!row.bindings) {
            // The bindings are saved on their own just to measure how many bytes they take in the
            // record.
            const QByteArray bindings = [&] {
                platform::TMemoryStream b;
                component.SaveEventPropVars(b);
                return b.Bytes();
            }();
            bytes.chop(bindings.size());
        }
        platform::TMemoryStream in(bytes);
        TRMDialogComponent read;
        read.LoadFromStream(in);
        // The loader must stop exactly at the end of each older record, neither reading past it
        // nor leaving bytes for whatever follows in the stream.
        EXPECT_EQ(in.Position(), bytes.size()) << row.version;
        EXPECT_EQ(read.Name(), "Query1");
        EXPECT_EQ(read.ParentControlName(), row.parentControl ? "Panel1" : "") << row.version;
        EXPECT_EQ(read.HasEventPropVars() && read.EventPropVars()->Count() == 1, row.bindings) << row.version;
    }

    TRMDialogComponent component;
    component.SetspBounds(5, 5, 100, 60);
    platform::TBitmap bitmap;
    bitmap.SetSize(200, 200);
    // Drawing changes the component itself: the 100 by 60 set above becomes the fixed 28 by 28.
    component.Draw(bitmap.Canvas());
    EXPECT_EQ(component.spWidth(), 28);
    EXPECT_EQ(component.spHeight(), 28);
}

TEST(DialogComponents, ResizingAControlResizesItsPlatformControl)
{
    TTestEdit edit;
    edit.SetspWidth(140);
    edit.SetspHeight(30);
    EXPECT_EQ(edit.Platform()->Width(), 140);
    EXPECT_EQ(edit.Platform()->Height(), 30);
}

TEST(ProgressWindow, CancelAndEscapeStopTheReport)
{
    struct TRow {
        const char* how;
        bool escape;
    };
    const TRow rows[] = {{"Cancel", false}, {"Escape", true}};
    for (const TRow& row : rows) {
        TRMReport report(nullptr);
        TRMProgressForm form(nullptr);
        EXPECT_EQ(RMActiveProgressForm(), &form);
        // A leftover text, to show that Init clears what an earlier report wrote.
        form.Label2->SetCaption("旧的");
        form.Init(&report, false);
        EXPECT_TRUE(form.Label2->Caption().isEmpty());
        EXPECT_FALSE(form.ProgressBar1->Visible());
        EXPECT_EQ(form.btnCancel->Caption(), RMLoadStr(47001));
        EXPECT_EQ(form.Font()->Name(), RMLoadStr(47444));
        EXPECT_EQ(form.ProgressBar1->Left(), 8);
        EXPECT_EQ(form.ProgressBar1->Width(), 265);
        EXPECT_EQ(form.ClientWidth(), 278);
        // The second argument decides whether the bar is shown, and Init may be called again on
        // the same form to change it.
        form.Init(&report, true);
        EXPECT_TRUE(form.ProgressBar1->Visible());
        form.Show();
        QWidget* window = form.Widget();
        ASSERT_NE(window, nullptr);
        if (row.escape)
            QTest::keyClick(window->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::Key_Escape);
        else
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        // Both ways go through the cancel button and must do two things: mark the report as
        // terminated and hide the window.
        EXPECT_TRUE(report.Terminated()) << row.how;
        EXPECT_FALSE(form.Visible()) << row.how;
    }
    // Each form registers itself when built and withdraws when destroyed at the end of its loop
    // pass, so none is active now.
    EXPECT_EQ(RMActiveProgressForm(), nullptr);
}
