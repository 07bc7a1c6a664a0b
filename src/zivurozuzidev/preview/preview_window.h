#pragma once

#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/engine/preview_services.h"

#include <memory>

class QObject;

// The window a report shows its prepared pages in: a maximized form with the
// page view filling it, captioned by the report, placed where it was last
// (under "Form\TRMPreviewForm" of the library's registry key). It belongs to
// the report: closing it ends its modal run or hides it, never frees it. A
// close asked for while the report still builds into it stops the build and
// takes effect once the build has returned.
namespace zivurozuzidev {

class TRMPreview;

class TRMPreviewWindow : public platform::TForm, public TRMPreviewForm {
public:
    KELVORA_CLASS(TRMPreviewWindow)
    TRMPreviewWindow();
    ~TRMPreviewWindow() override;

    TRMCustomPreview* Preview() override;
    void SetCaption(const QString& caption) override;
    // Connects the page view to the report and shows the window: modally
    // when the report's ModalPreview is on and MDIPreview off.
    void Execute(TRMReport* report) override;

    TRMPreview* Viewer() const { return FViewer; }
    TRMReport* Doc() const { return FDoc; }

private:
    class TCloseGuard;
    // The close the user asked for during a build, once the build ended.
    void CloseAfterBuild();

    TRMReport* FDoc = nullptr;
    TRMPreview* FViewer;
    std::unique_ptr<QObject> keyPreview_;
    std::unique_ptr<QObject> closeGuard_;
    bool closePending_ = false;
};

} // namespace zivurozuzidev
