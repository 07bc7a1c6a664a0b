#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/script/interpreter_parser.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {
class TTypeInfo;
}

// The designer as the report and its objects reach it. The model never
// knows the designer's window: it declares TRMKelvoraer, an abstract
// component whose operations it calls (change notifications, editors, the
// current page and its objects, zoom, restrictions, the script editor), and
// TRMObjEditorForm, the abstract editor dialog. The designer's window derives
// from QMainWindow and TRMKelvoraer; its editor dialogs from a dialog class
// and TRMObjEditorForm.
//
// While a report is designed its designer is RMCurrentDesigner(); objects
// read the zoom, the restrictions and the page's objects through it, and
// find none outside design.
namespace zivurozuzidev {

class TRMCustomPage;
class TRMReport;
class TRMView;
class TRMObjEditorForm;

// What the designer forbids, bit k for member k.
enum TRMDesignerRestriction : quint8 {
    rmdrDontEditObj,
    rmdrDontModifyObj,
    rmdrDontSizeObj,
    rmdrDontMoveObj,
    rmdrDontDeleteObj,
    rmdrDontCreateObj,
    rmdrDontDeletePage,
    rmdrDontCreatePage,
    rmdrDontEditPage,
    rmdrDontCreateReport,
    rmdrDontLoadReport,
    rmdrDontSaveReport,
    rmdrDontPreviewReport,
    rmdrDontEditVariables,
    rmdrDontChangeReportOptions,
    rmdtDontEditScript,
};
using TRMDesignerRestrictions = quint32;
constexpr TRMDesignerRestrictions RMDesignerRestrictionBit(TRMDesignerRestriction r)
{
    return TRMDesignerRestrictions(1) << r;
}

// One entry of an object's popup menu in the designer; the designer turns
// the list into its menu. A separator has no text id. A check item toggles
// the boolean property it names on every selected object; the others run
// their editor. OnClick does what a click does.
struct TRMMenuItem {
    int TextId = 0;
    QString Caption;
    bool Checked = false;
    bool Enabled = true;
    bool CheckItem = false;
    QString PropertyName;
    std::function<void()> OnClick;

    bool IsSeparator() const { return TextId == 0 && Caption == QLatin1String("-"); }
};
using TRMPopupMenu = std::vector<TRMMenuItem>;

class TRMKelvoraer : public platform::TComponent {
public:
    KELVORA_CLASS(TRMKelvoraer)
    explicit TRMKelvoraer(platform::TComponent* owner);
    ~TRMKelvoraer() override;

    TRMReport* Report() const { return report_; }
    void SetReport(TRMReport* report) { report_ = report; }

    virtual bool Modified() const = 0;
    virtual void SetModified(bool value) = 0;
    // The zoom in percent.
    int Factor() const { return factor_; }
    virtual void SetFactor(int value) = 0;
    virtual TRMDesignerRestrictions DesignerRestrictions() const = 0;
    virtual void SetDesignerRestrictions(TRMDesignerRestrictions value) = 0;
    // Around a change of the selected objects.
    virtual void BeforeChange() = 0;
    virtual void AfterChange() = 0;
    // A data field and an expression the user picks; empty after Cancel.
    virtual QString InsertDBField(TRMView* view) = 0;
    virtual QString InsertExpression(TRMView* view, const QString& defaultExpression) = 0;
    virtual void RMMemoViewEditor(TRMView* view) = 0;
    virtual void RMFontEditor(platform::TObject* sender) = 0;
    virtual void RMDisplayFormatEditor(platform::TObject* sender) = 0;
    virtual void RMPictureViewEditor(TRMView* view) = 0;
    virtual void RMCalcMemoEditor(platform::TObject* sender) = 0;
    virtual TRMObjEditorForm* EditorForm() = 0;
    // The objects of the current page, in page order.
    virtual const std::vector<TRMView*>& PageObjects() = 0;
    virtual void Editor_SetFocus() = 0;
    virtual void SetFormDockInfo1(QWidget* form) = 0;
    virtual int GetEditorScriptPos() = 0;
    virtual void SetEditorScriptPos(int value) = 0;
    virtual platform::TStrings* GetEditorScript() = 0;
    virtual void SetEditorScript(platform::TStrings* value) = 0;
    virtual QString GetEditorScriptText() = 0;
    virtual void SetEditorScriptText(const QString& value) = 0;
    virtual bool FunctionExists(const QString& functionName) = 0;
    virtual bool DefineMethod(const QString& functionName, const QString& functionDefine) = 0;
    virtual bool GotoMethod(const QString& functionName) = 0;
    virtual bool RenameMethod(const QString& currentName, const QString& newName) = 0;
    // The script procedures that fit an event type.
    virtual void GetMethodsList(const platform::TTypeInfo& eventType, platform::TStrings& values) = 0;
    // Shows the designer window modally for its report; the modal result.
    // A designer without a window closes at once.
    virtual int ShowModal();

    // Whether the script compiles: at once when nothing changed since the
    // last compilation; otherwise the editor's text becomes the report's
    // Script and is compiled. False on a compile error, whose message stays
    // in the program's LastError (report_scripting.cpp).
    virtual bool PreCompile();

    bool UseTableName() const { return useTableName_; }
    void SetUseTableName(bool value) { useTableName_ = value; }

    bool ErrorFlag = false;
    bool IsPreviewDesign = false;
    bool ShowModifyToolbar = false;
    bool IsPreviewDesignReport = false;
    bool AutoSave = false;
    // The prepared page being edited.
    int EndPageNo = 0;
    // The page shown.
    TRMCustomPage* Page = nullptr;
    bool DBFieldOnly = false;
    bool UseDefaultSave = false;
    bool ScriptCompiled = false;
    // The script page's tokenizer, made by the designer when it needs one.
    std::unique_ptr<TZsInterpreterParser> ScriptParser;

protected:
    int factor_ = 100;

private:
    bool useTableName_ = false;
    TRMReport* report_ = nullptr;
};

// The editor dialogs of the designer (display formats, memo text, bands,
// calc memos, highlights, pictures, frames).
class TRMObjEditorForm : public platform::TComponent {
public:
    KELVORA_CLASS(TRMObjEditorForm)
    explicit TRMObjEditorForm(platform::TComponent* owner) : platform::TComponent(owner) {}
    // The modal result.
    virtual int ShowEditor(TRMView* view) = 0;
};

// The designer while a report is designed, else none.
TRMKelvoraer* RMCurrentDesigner();
void RMSetCurrentDesigner(TRMKelvoraer* designer);

// The designer window's class: makes the window for a report. Set by the
// designer module at start-up; empty while no designer is in the program,
// when TRMReport::DesignReport answers false at once.
using TRMDesignerClass = std::function<std::unique_ptr<TRMKelvoraer>(TRMReport& report)>;
const TRMDesignerClass& RMDesignerClass();
void RMSetDesignerClass(TRMDesignerClass designerClass);

// The dataset last chosen for inserting a field: the field dialog, the
// expression builder, the band data-source dialog and the cross-tab editor
// open on it. It lives for the whole run; only the user-interface thread
// touches it.
QString& RMLastDataSetName();

// Bands show a title strip above them in the designer (a designer setting).
bool RMShowBandTitles();
void RMSetShowBandTitles(bool value);

} // namespace zivurozuzidev
