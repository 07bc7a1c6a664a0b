/*
 * Gives tests a live workspace inside a scroll box and lets them work it with synthetic mouse and
 * key events. The workspace shares the designer's object and selection lists, and its callbacks
 * insert components, count modifications and take undo snapshots. ShowPage fills those lists and
 * must run before any gesture; Undo and Redo return through it because restoring replaces the
 * components. Loaded sets the first snapshot that later undo steps rest on.
 */
#pragma once

#include "null_designer.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/designer/workspace/clipboard.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/workspace/undo_buffer.h"
#include "vizadivive/designer/workspace/workspace.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

// The window the designer's tests edit a page in: a scroll box holding the
// paper and the workspace, the designer's lists, its undo buffer and
// clipboard, wired as the designer window wires them.
namespace designertest {

using namespace vizadivive;

inline QString Fixture(const char* name)
{
    return testsupport::DataPath(QStringLiteral("vizadivive/designer/") + QString::fromLatin1(name));
}

inline QByteArray Saved(TfrxComponent& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// Records the messages the designer would show.
class QuietPrompts : public TfrxDesignerPrompts {
public:
    // Messages are collected in order instead of being displayed, so a test can compare them
    // afterwards.
    void ErrorMessage(const QString& text) override { shown << text; }
    QStringList shown;
};

class TTestDesigner : public testsupport::NullDesigner {
public:
    explicit TTestDesigner(TfrxReport* report) : NullDesigner(nullptr, report) {}
};

// The classes templates name, registered while a test lives.
inline std::vector<const platform::TClassInfo*> DesignerClasses()
{
    return frxStreamedClasses();
}

class TestWindow {
public:
    explicit TestWindow(TfrxReport& r) : report(r), designer(&r), clipboard(&designer)
    {
        content = new QWidget;
        content->resize(900, 1200);
        box.setWidget(content);
        box.resize(880, 700);
        workspace = new TfrxDesignerWorkspace(content);
        // The workspace gets the addresses of the designer's own lists, so ShowPage and Insert
        // change the contents of those lists and need not hand them over again.
        workspace->SetObjects(&designer.Objects());
        workspace->SetSelectedObjects(&designer.SelectedObjects());
        // Undo buffer and clipboard share one picture cache, which therefore is declared before
        // both.
        undo.PictureCache = &pictures;
        clipboard.PictureCache = &pictures;
        workspace->OnModify = [this](TfrxDesignerWorkspace*) {
            ++modifications;
            // The snapshot is of the report after the change. A new edit also drops the redo
            // states, which no longer follow from the present one.
            undo.AddUndo(&report);
            undo.ClearRedo();
        };
        workspace->OnInsert = [this](TfrxDesignerWorkspace* ws) { Insert(ws->Insertion()); };
        workspace->OnNotifyPosition = [this](const TfrxRect& r) { position = r; };
        frxSetDesignerPrompts(&prompts);
    }
    // The prompts object is a member, so the registered pointer is reset before that member is
    // destroyed.
    ~TestWindow() { frxSetDesignerPrompts(nullptr); }

    // Shows the report page as the window does when its tab is chosen.
    void ShowPage(TfrxComponent* page)
    {
        designer.SetPage(page);
        designer.Objects() = page->AllObjects();
        // The page itself becomes the whole selection, replacing whatever was selected before.
        designer.SelectedObjects().assign(1, page);
        workspace->SetPage(page);
        workspace->SetOrigin(QPoint(10, 10));
        // Margins are multiplied by fr01cm before rounding, while width and height are only
        // rounded. A page of another kind gets zero margins.
        if (auto* rp = dynamic_cast<TfrxReportPage*>(page))
            workspace->SetPageDimensions(frxRound(rp->Width()), frxRound(rp->Height()),
                                         platform::Rect(frxRound(rp->LeftMargin() * fr01cm),
                                                        frxRound(rp->TopMargin() * fr01cm),
                                                        frxRound(rp->RightMargin() * fr01cm),
                                                        frxRound(rp->BottomMargin() * fr01cm)));
        else
            workspace->SetPageDimensions(frxRound(page->Width()), frxRound(page->Height()), platform::Rect(0, 0, 0, 0));
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    // The loaded state is the first undo snapshot, as a loaded report's is.
    void Loaded()
    {
        undo.ClearUndo();
        undo.ClearRedo();
        undo.AddUndo(&report);
    }

    void Undo()
    {
        // The name is copied first because the restore replaces the page object, and Reload needs
        // it to find the new one.
        const QString page = designer.Page()->Name();
        // The current state goes to the redo side before GetUndo overwrites the report.
        undo.AddRedo(&report);
        undo.GetUndo(&report);
        Reload(page);
    }
    void Redo()
    {
        const QString page = designer.Page()->Name();
        // Here the restore comes first, so the snapshot added is of the redone state. With A
        // loaded and edited to B, Undo stores B for redo; Redo loads B and adds it to the undo
        // snapshots again.
        undo.GetRedo(&report);
        undo.AddUndo(&report);
        Reload(page);
    }
    // After a restore the page and every object are new: the lists are filled again.
    void Reload(const QString& pageName) { ShowPage(report.FindObject(pageName)); }

    void Insert(const TfrxInsertion& ins)
    {
        TfrxComponent* page = designer.Page();
        // The class pointer is dereferenced, so an insertion must be pending when this runs.
        TfrxComponent* made = TfrxComponent::DesignCreate(*ins.ComponentClass, page, ins.Flags);
        made->SetBounds(ins.Left, ins.Top, ins.Width, ins.Height);
        made->CreateUniqueName();
        // The list is otherwise filled only by ShowPage, so the new component has to be added by
        // hand.
        designer.Objects().push_back(made);
        designer.SelectedObjects().assign(1, made);
        // Ends the pending insertion. ins may refer to the workspace's own record, so its values
        // are used before this call.
        workspace->SetInsertion(nullptr, 0, 0, 0);
        workspace->SetModifyFlag();
    }

    TfrxComponent* Find(const char* name) const { return report.FindObject(QString::fromLatin1(name)); }

    // --- mouse and keys as a user gives them ---
    void Press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(workspace, button, mods, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(workspace, button, mods, p);
    }
    // A move with modifiers held, which QTest's own move cannot carry.
    void Move(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // A move event names no button of its own; buttons tells which are held, and that is what
        // makes it a drag. sendEvent delivers at once, so the handler has run when Move returns.
        QMouseEvent event(QEvent::MouseMove, QPointF(p), workspace->mapToGlobal(QPointF(p)), Qt::NoButton, buttons,
                          mods);
        QCoreApplication::sendEvent(workspace, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        // The pointer first arrives with no button held, then jumps to the target in a single move
        // with the left button down, without points in between.
        Move(from, mods);
        Press(from, mods);
        Move(to, mods, Qt::LeftButton);
        Release(to, mods);
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        Move(p, mods);
        Press(p, mods);
        Release(p, mods);
    }
    // Keys go to the scroll box, not to the workspace that gets the mouse events.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&box, key, mods); }
    // A page point as a workspace pixel.
    QPoint At(double x, double y) const
    {
        // Only the scale is applied: at a scale of 1.5 the point (10, 20) becomes pixel (15, 30).
        return QPoint(frxRound(x * workspace->Scale()), frxRound(y * workspace->Scale()));
    }

    // Held by reference, so the report must outlive the window. The order of the members matters
    // too: the designer comes before the clipboard, which is built with its address.
    TfrxReport& report;
    TTestDesigner designer;
    TfrxScrollBox box;
    QWidget* content = nullptr;
    TfrxDesignerWorkspace* workspace = nullptr;
    TfrxPictureCache pictures;
    TfrxUndoBuffer undo;
    TfrxClipboard clipboard;
    QuietPrompts prompts;
    // Counts OnModify calls and is never reset here.
    int modifications = 0;
    TfrxRect position{};
};

} // namespace designertest
