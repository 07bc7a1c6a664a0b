#pragma once

#include "platform/runtime/components.h"
#include "vizadivive/model/interfaces/engine_base.h"

#include <QPoint>
#include <QString>
#include <memory>

class QWidget;

// The preview control as the report sees it: an interface that the preview
// widget implements above the model, so the model needs no widgets.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomPreviewPages;

// Screen cursors of the designer and the preview, by their numbers in the
// cursor table.
constexpr int crHand = 150;
constexpr int crZoom = 151;
constexpr int crFormat = 152;

// A preview control that a report can show its pages in. The preview widget
// derives from QWidget and from this interface: its parent widget owns it, so
// as a component it has no owner, and the report can still ask to be told
// when it goes away.
class TfrxCustomPreview : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomPreview)
    TfrxCustomPreview();

    virtual bool Init(TfrxComponent* report, TfrxCustomPreviewPages* previewPages) = 0;
    virtual void UnInit(TfrxCustomPreviewPages* previewPages) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void RefreshReport() = 0;
    virtual void InternalOnProgressStart(TfrxComponent* sender, TfrxProgressType progressType, int progress) = 0;
    virtual void InternalOnProgress(TfrxComponent* sender, TfrxProgressType progressType, int progress) = 0;
    virtual void InternalOnProgressStop(TfrxComponent* sender, TfrxProgressType progressType, int progress) = 0;

    // What the mouse over a page asks of the preview. The preview widget
    // overrides them; here they do nothing.
    // Shows a view's hint in a hint window at a point of the client area.
    virtual void ShowReportHint(const QString& hint, const QPoint& clientPos);
    // Switches the hint display off.
    virtual void HideReportHint() {}
    virtual bool HasVisibleTabs() const { return false; }
    virtual bool HasTab(const QString& name) const;
    virtual void SwitchToTab(const QString& name);
    // A new tab showing report (which the preview then owns) under name.
    virtual void AddPreviewTab(std::unique_ptr<TfrxComponent> report, const QString& name, const QString& caption);
    // A new tab showing one page of report, built into pages. The preview
    // takes pages (leaving it empty) when it adds the tab.
    virtual void AddDetailPageTab(TfrxComponent* report, std::unique_ptr<TfrxCustomPreviewPages>& pages,
                                  const QString& name, const QString& caption, const QString& detailPage);
    // Gives a report that was detached while it built its place back, with
    // the store of the tab that shows it, without the preview starting over.
    virtual void Reattach(TfrxComponent* report);
    // Scrolls to page pageN (1-based) at top pixels down it.
    virtual void SetPosition(int pageN, int top);
    virtual void SetPageNo(int pageN);
    // Repaints the pages (after a modified page or a handler's request).
    virtual void InvalidatePages() {}

    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    void SetPreviewPages(TfrxCustomPreviewPages* value) { previewPages_ = value; }
    TfrxComponent* Report() const { return report_; }
    void SetReport(TfrxComponent* value) { report_ = value; }
    bool UseReportHints() const { return useReportHints_; }
    void SetUseReportHints(bool value) { useReportHints_ = value; }
    QWidget* PreviewForm() const { return previewForm_; }
    void SetPreviewForm(QWidget* value) { previewForm_ = value; }
    // Whether the report builds into the preview, its script included; the
    // report sets it around its PrepareReport. The script runs before the
    // engine reports any progress, so only this tells that a build has begun.
    bool Preparing() const { return preparing_; }
    void SetPreparing(bool value)
    {
        if (preparing_ == value)
            return;
        preparing_ = value;
        PreparingChanged();
    }

protected:
    virtual void PreparingChanged() {}

private:
    TfrxCustomPreviewPages* previewPages_ = nullptr;
    TfrxComponent* report_ = nullptr;
    bool useReportHints_ = false;
    QWidget* previewForm_ = nullptr;
    bool preparing_ = false;
};

} // namespace vizadivive
