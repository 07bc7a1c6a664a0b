/*
 * Implements the designer interface with fixed replies, so code that expects a designer can run
 * with no editor behind it. Setters discard their argument, apart from SetFactor, and requests to
 * open an editor return at once.
 */
#pragma once

#include "zivurozuzidev/core/model/designer_base.h"

#include <QString>
#include <vector>

namespace testsupport {

// A second-engine designer without a window: every question gets the plain
// answer and nothing is edited. Tests derive from it to record what they
// look at while the report is designed.
class ZzNullDesigner : public zivurozuzidev::TRMKelvoraer {
public:
    ZzNullDesigner() : TRMKelvoraer(nullptr) {}

    bool Modified() const override { return false; }
    // The flag is dropped: Modified() stays false even after SetModified(true).
    void SetModified(bool) override {}
    void SetFactor(int value) override { factor_ = value; }
    zivurozuzidev::TRMDesignerRestrictions DesignerRestrictions() const override { return 0; }
    void SetDesignerRestrictions(zivurozuzidev::TRMDesignerRestrictions) override {}
    void BeforeChange() override {}
    void AfterChange() override {}
    QString InsertDBField(zivurozuzidev::TRMView*) override { return {}; }
    // Hands the expression back unchanged, as if the user had accepted it, whereas InsertDBField
    // gives an empty string.
    QString InsertExpression(zivurozuzidev::TRMView*, const QString& text) override { return text; }
    void RMMemoViewEditor(zivurozuzidev::TRMView*) override {}
    void RMFontEditor(platform::TObject*) override {}
    void RMDisplayFormatEditor(platform::TObject*) override {}
    void RMPictureViewEditor(zivurozuzidev::TRMView*) override {}
    void RMCalcMemoEditor(platform::TObject*) override {}
    zivurozuzidev::TRMObjEditorForm* EditorForm() override { return nullptr; }
    // Returns a reference, so the list has to be a member that outlives the call; nothing in this
    // class fills it, so it stays empty.
    const std::vector<zivurozuzidev::TRMView*>& PageObjects() override { return objects_; }
    void Editor_SetFocus() override {}
    void SetFormDockInfo1(QWidget*) override {}
    int GetEditorScriptPos() override { return 0; }
    void SetEditorScriptPos(int) override {}
    // Null rather than an empty list, so a caller must test it before use; GetEditorScriptText
    // gives an empty string instead.
    platform::TStrings* GetEditorScript() override { return nullptr; }
    void SetEditorScript(platform::TStrings*) override {}
    QString GetEditorScriptText() override { return {}; }
    void SetEditorScriptText(const QString&) override {}
    bool FunctionExists(const QString&) override { return false; }
    bool DefineMethod(const QString&, const QString&) override { return false; }
    bool GotoMethod(const QString&) override { return false; }
    bool RenameMethod(const QString&, const QString&) override { return false; }
    void GetMethodsList(const platform::TTypeInfo&, platform::TStrings&) override {}

private:
    std::vector<zivurozuzidev::TRMView*> objects_;
};

} // namespace testsupport
