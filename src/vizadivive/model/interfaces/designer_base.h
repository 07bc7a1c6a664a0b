#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/string_list.h"

#include <QString>
#include <vector>

class QWidget;

// The designer window as the report, its objects and the wizards reach it:
// an interface that the designer's window implements above the model.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;

// Makes the designer window that TfrxReport.DesignReport shows. The window is
// owned by owner when one is given, else it frees itself when it closes.
using TfrxDesignerClass = TfrxCustomDesigner* (*)(platform::TComponent* owner, TfrxComponent* report,
                                                  bool previewDesigner);
// Set by the designer's start-up; none means the report has no designer.
TfrxDesignerClass& frxRegisteredDesignerClass();

// The designer window as the report, its objects and the wizards reach it.
// The window derives from QMainWindow (a top-level window, no Qt parent) and
// from this interface; owner, when given, frees it.
class TfrxCustomDesigner : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomDesigner)
    TfrxCustomDesigner(platform::TComponent* owner, TfrxComponent* report, bool previewDesigner = false);

    // The script text being edited.
    virtual platform::TStrings* GetCode() = 0;
    virtual QString InsertExpression(const QString& expr) = 0;
    virtual void Lock() = 0;
    virtual void ReloadPages(int index) = 0;
    virtual void ReloadReport() = 0;
    virtual void UpdateDataTree() = 0;
    virtual void UpdatePage() = 0;
    virtual void UpdateInspector() = 0;
    virtual void DisableInspectorUpdate() = 0;
    virtual void EnableInspectorUpdate() = 0;

    // The designer's defaults for a new report: the script language with its
    // empty program, the first report page's margins and paper.
    virtual void SetReportDefaults() {}
    // The template files a new report can start from.
    virtual void GetTemplateList(platform::TStrings& /*list*/) const {}
    // Whether the report may be replaced now: a modified report is saved,
    // or given up, after the user's answer. False leaves everything as it is.
    virtual bool CheckPermission(bool /*useEvent*/) { return true; }

    // Shows the window; modal returns once the user has closed it. Closing
    // never frees the window: its report does. The base has no window.
    virtual void ShowDesigner(bool /*modal*/) {}
    // Shows the window's controls inside panel instead of a window of its own.
    virtual void ShowInPanel(QWidget* /*panel*/) {}

    bool Modified() const { return modified_; }
    virtual void SetModified(bool value) { modified_ = value; }
    TfrxComponent* Page() const { return page_; }
    virtual void SetPage(TfrxComponent* value) { page_ = value; }
    platform::TStrings* Code() { return GetCode(); }

    bool IsPreviewDesigner() const { return isPreviewDesigner_; }
    TfrxComponent* Report() const { return report_; }
    // The objects of the current page, and those selected among them.
    std::vector<TfrxComponent*>& Objects() { return objects_; }
    std::vector<TfrxComponent*>& SelectedObjects() { return selectedObjects_; }
    bool UseObjectFont() const { return useObjectFont_; }
    void SetUseObjectFont(bool value) { useObjectFont_ = value; }
    const QString& MemoFontName() const { return memoFontName_; }
    void SetMemoFontName(const QString& value) { memoFontName_ = value; }
    int MemoFontSize() const { return memoFontSize_; }
    void SetMemoFontSize(int value) { memoFontSize_ = value; }
    QWidget* ParentForm() const { return parentForm_; }
    void SetParentForm(QWidget* value) { parentForm_ = value; }
    bool InspectorLock() const { return inspectorLock_; }
    void SetInspectorLock(bool value) { inspectorLock_ = value; }

private:
    TfrxComponent* report_;
    bool isPreviewDesigner_;
    QString memoFontName_;
    int memoFontSize_ = 0;
    bool useObjectFont_ = false;
    QWidget* parentForm_ = nullptr;
    bool modified_ = false;
    bool inspectorLock_ = false;
    std::vector<TfrxComponent*> objects_;
    std::vector<TfrxComponent*> selectedObjects_;
    TfrxComponent* page_ = nullptr;
};

} // namespace vizadivive
