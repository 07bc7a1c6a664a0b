#include "zivurozuzidev/preview/preview_window.h"

#include "platform/graphics/font.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/preview/controls/toolbars.h"
#include "zivurozuzidev/preview/preview_panel.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// The window's page view: the end of a build is where a close the user asked
// for meanwhile goes ahead, and where a build that failed before its first
// page closes the window, which has nothing to show.
class TRMWindowViewer : public TRMPreview {
public:
    using TRMPreview::TRMPreview;
    std::function<void()> OnBuildDone;
    std::function<void()> OnBuildFailed;

    void UpdateControls(TRMReport* report) override
    {
        TRMPreview::UpdateControls(report);
        if (!PrepareReportFlag() && !Searching() && OnBuildDone)
            OnBuildDone();
    }
    void BuildEnd(TRMReport* report, bool threadPrepare) override
    {
        TRMPreview::BuildEnd(report, threadPrepare);
        if (threadPrepare && report != nullptr && report->ErrorFlag() && report->EndPages()->Count() == 0 &&
            OnBuildFailed)
            OnBuildFailed();
    }
    // A dialog page was cancelled: the build shows nothing, so its window
    // goes as a failed one does.
    void AfterReportClose() override
    {
        TRMPreview::AfterReportClose();
        if (OnBuildFailed)
            OnBuildFailed();
    }
};

// Every key pressed in the window reaches the preview's key commands first.
// In its edit boxes typing, moving the caret and the editing keys (Ctrl+A,
// the clipboard, undo) stay theirs; only the preview's own commands pass.
class TKeyPreview : public QObject {
    static bool PreviewCommandKey(const QKeyEvent& key)
    {
        switch (key.key()) {
        case Qt::Key_Escape:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_F3: return true;
        case Qt::Key_P:
        case Qt::Key_O:
        case Qt::Key_S:
        case Qt::Key_F:
        case Qt::Key_D: return (key.modifiers() & Qt::ControlModifier) != 0;
        default: return false;
        }
    }

    // A box the user types into. An editable combo box or a spin box has
    // the focus itself and hands the keys to its line edit, so the keys
    // arrive here addressed to the box, not to the line edit.
    static bool TakesTyping(QWidget* widget)
    {
        if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr)
            return true;
        const auto* combo = qobject_cast<QComboBox*>(widget);
        return combo != nullptr && combo->isEditable();
    }

public:
    TKeyPreview(QWidget& window, TRMPreview& viewer) : window_(window), viewer_(viewer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != &window_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TakesTyping(widget) && !PreviewCommandKey(*key))
            return false;
        return viewer_.DoKeyDownEvent(key->key(), key->modifiers());
    }

private:
    QWidget& window_;
    TRMPreview& viewer_;
};

} // namespace

// Holds back a close of the window while the report builds into it or a
// search goes through its pages: the work is told to stop, and the window
// closes once it has.
class TRMPreviewWindow::TCloseGuard : public QObject {
public:
    explicit TCloseGuard(TRMPreviewWindow& window) : window_(window) {}

    // True when the close waits for the build or a search.
    bool Hold()
    {
        if (window_.FViewer->Searching()) {
            window_.closePending_ = true;
            window_.FViewer->StopSearch();
            return true;
        }
        if (!window_.FViewer->Building())
            return false;
        window_.closePending_ = true;
        if (TRMReport* report = window_.FViewer->Report()) {
            report->SetTerminated(true);
            report->MasterReport()->SetTerminated(true);
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && Hold()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TRMPreviewWindow& window_;
};

const platform::TClassInfo& TRMPreviewWindow::StaticClassInfo()
{
    // Saved placements are kept under the window's documented class name.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMPreviewForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMPreviewWindow::TRMPreviewWindow() : platform::TForm(nullptr)
{
    SetName(QStringLiteral("RMPreviewForm"));
    Widget()->setObjectName(QStringLiteral("RMPreviewForm"));
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(9);
    Font()->SetCharset(RMLoadStr(47337).toInt());
    SetKeyPreview(true);
    SetShowHint(true);
    SetWindowState(platform::wsMaximized);

    QWidget* client = ClientWidget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* viewer = new TRMWindowViewer(client);
    viewer->setFrameStyle(QFrame::NoFrame);
    viewer->SetParentForm(Widget());
    viewer->OnBuildDone = [this] { CloseAfterBuild(); };
    viewer->OnBuildFailed = [this] {
        closePending_ = true;
        CloseAfterBuild();
    };
    layout->addWidget(viewer);
    viewer->IsStanderPreview = true;
    FViewer = viewer;
    keyPreview_ = std::make_unique<TKeyPreview>(*Widget(), *viewer);
    qApp->installEventFilter(keyPreview_.get());

    auto guard = std::make_unique<TCloseGuard>(*this);
    Widget()->installEventFilter(guard.get());
    TCloseGuard* held = guard.get();
    closeGuard_ = std::move(guard);
    OnCloseQuery = [held](platform::TObject*, bool& canClose) { canClose = !held->Hold(); };
    OnShow = [this](platform::TObject*) {
        if (FormStyle() != platform::fsMDIChild)
            RMRestoreFormPosition(QString(), *this);
    };
    OnClose = [this](platform::TObject*, platform::TCloseAction&) {
        if (FormStyle() != platform::fsMDIChild)
            RMSaveFormPosition(QString(), *this);
    };
}

TRMPreviewWindow::~TRMPreviewWindow()
{
    qApp->removeEventFilter(keyPreview_.get());
    if (QWidget* widget = Widget())
        widget->removeEventFilter(closeGuard_.get());
}

TRMCustomPreview* TRMPreviewWindow::Preview()
{
    return FViewer;
}

void TRMPreviewWindow::SetCaption(const QString& caption)
{
    platform::TForm::SetCaption(caption);
}

void TRMPreviewWindow::CloseAfterBuild()
{
    if (!closePending_)
        return;
    closePending_ = false;
    // After the build has returned to the loop that serves this window.
    QMetaObject::invokeMethod(
        Widget(), [this] { Close(); }, Qt::QueuedConnection);
}

void TRMPreviewWindow::Execute(TRMReport* report)
{
    FDoc = report;
    FViewer->FOnSaveReportEvent = report->OnPreviewSaveEvent;
    FViewer->SetShowToolbar(true);
    FViewer->ShowReport(report);
    FViewer->ToolbarStand->SetShowHint(report->ShowPreviewHint());
    TRMPreview::LastOpenDir() = FViewer->InitialDir();
    TRMPreview::LastSaveDir() = FViewer->InitialDir();
    if (report->ModalPreview() && !report->MDIPreview())
        ShowModal();
    else
        Show();
}

} // namespace zivurozuzidev
