/*
 * Plugs the designer into the report library and takes it out again. RMDesignerStartup fills
 * registries and the RMDesignerEntries table of callbacks, through which the designer window
 * reaches dialogs and reports get their designer form, without knowing the concrete classes. It
 * also sets the defaults for new objects, whose font charset follows the loaded language through a
 * reload subscription. RMDesignerShutdown empties the same registries, callbacks and remembered
 * texts, so whatever is added to one function needs its counterpart in the other.
 */
#include "zivurozuzidev/designer/designer_startup.h"

#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/dialogs/display_format_form.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/look_dialogs.h"
#include "zivurozuzidev/designer/inspector/props_page.h"
#include "zivurozuzidev/designer/dialogs/memo_editor_form.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/dialogs/fields_form.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/dialogs/dictionary_form.h"
#include "zivurozuzidev/designer/dialogs/small_dialogs.h"
#include "zivurozuzidev/designer/wizards/wizard_registry.h"

namespace zivurozuzidev {

namespace {

// The handle of the reload subscription, kept so that shut-down can remove it; 0 means there is
// none.
int charsetSubscription = 0;

// The shapes of the object palette: picture, class, shape kind, hint.
struct TShapeEntry {
    const char* Picture;
    // Chooses the view class: true registers TRMLineView, false TRMShapeView. DefaultValue is
    // therefore counted separately for the two, and 0 occurs under both.
    bool Line;
    int DefaultValue;
    int HintId;
};
// One palette entry per row, registered in this order. The four lines after the first share a
// hint.
constexpr TShapeEntry kShapes[] = {
    {"RM_Shape1", true, 0, 45953},   {"RM_Shape2", true, 1, 45954},   {"RM_Shape3", true, 2, 45954},
    {"RM_Shape4", true, 3, 45954},   {"RM_Shape5", true, 4, 45954},   {"RM_Shape6", false, 0, 45955},
    {"RM_Shape7", false, 1, 45956},  {"RM_Shape8", false, 2, 45957},  {"RM_Shape9", false, 3, 45958},
    {"RM_Shape10", false, 13, 45959},
};

const QString kShapeCategory = QStringLiteral("Shape");

// The object editor dialogs by class name, as the designer window asks
// for them.
std::unique_ptr<TRMObjEditorForm> NewObjectEditor(const QString& className)
{
    // Names are compared exactly, case included. Each call builds a new dialog, which the caller
    // owns.
    if (className == QLatin1String("TRMEditorForm"))
        return std::make_unique<TRMEditorForm>();
    if (className == QLatin1String("TRMDisplayFormatForm"))
        return std::make_unique<TRMDisplayFormatForm>();
    if (className == QLatin1String("TRMPictureEditorForm"))
        return std::make_unique<TRMPictureEditorForm>();
    if (className == QLatin1String("TRMCalcMemoEditorForm"))
        return std::make_unique<TRMCalcMemoEditorForm>();
    if (className == QLatin1String("TRMBandEditorForm"))
        return std::make_unique<TRMBandEditorForm>();
    if (className == QLatin1String("TRMHilightForm"))
        return std::make_unique<TRMHilightForm>();
    if (className == QLatin1String("TRMFormFrameProp"))
        return std::make_unique<TRMFormFrameProp>();
    // An unknown class name gives no dialog, so the caller has to test the result.
    return nullptr;
}

// The charset comes from the language resources as text; a text that is no number gives 0. It runs
// at start-up and again on each reload, so new objects follow a change of language.
void SetNewObjectCharset()
{
    RMNewObjectDefaults().FontCharset = RMLoadStr(47337).toInt();
}

} // namespace

void RMDesignerStartup()
{
    // The report page editor's unit: the clipboard format, the editors of
    // band, data and dialog pages and the add-page tools.
    RMDesignerGlobals().ClipboardFormat = QString::fromLatin1(RMDesignerClipboardMimeType);
    RMRegisterReportPageEditor();
    // The three page classes share one editor class, registered just above. Each is registered by
    // name here and has its own RMUnregisterClass call in RMDesignerShutdown.
    RMRegisterPageEditor(QStringLiteral("TRMReportPage"), QStringLiteral("TRMReportPageEditor"));
    RMRegisterPageEditor(QStringLiteral("TRMDataPage"), QStringLiteral("TRMReportPageEditor"));
    RMRegisterPageTool(QStringLiteral("45099"), QStringLiteral("13"), true, QStringLiteral("TRMReportPage"));
    RMRegisterPageEditor(QStringLiteral("TRMDialogPage"), QStringLiteral("TRMReportPageEditor"));
    RMRegisterPageTool(QStringLiteral("45193"), QStringLiteral("14"), false, QString());

    // The designer's unit.
    charsetSubscription = RMResourceManager().AddReloadSubscriber(SetNewObjectCharset);
    // No designer component is active until one is set, so a start-up does not carry over an
    // earlier one.
    RMSetActiveDesignerComponent(nullptr);
    // The function makes a new form for the report it is given and hands over ownership.
    RMSetDesignerClass([](TRMReport& report) { return std::make_unique<TRMDesignerForm>(report); });
    // The defaults are reset first and the charset is filled in after; the other way round the
    // reset would wipe the charset just loaded.
    RMNewObjectDefaults() = TRMNewObjectDefaults{};
    SetNewObjectCharset();
    RMSetShowBandTitles(true);
    RMDesignerEntries().FieldsDialog = RMShowFieldsForm;
    RMDesignerEntries().ExpressionBuilder = RMRunExpressionBuilder;
    RMDesignerEntries().ObjectEditor = NewObjectEditor;
    // Translates the page asked for into the dictionary form's own enumeration; a page other than
    // Variables or Styles shows all parts.
    RMDesignerEntries().DictionaryDialog = [](TRMReport& report, TRMDictionaryPage page) {
        return RMShowDictionaryForm(report, page == TRMDictionaryPage::Variables ? TRMDictionaryPart::Variables
                                            : page == TRMDictionaryPage::Styles  ? TRMDictionaryPart::Styles
                                                                                 : TRMDictionaryPart::All);
    };
    RMDesignerEntries().ReportInfoDialog = [](TRMReportInfoTexts& info) {
        TRMReportProperty form;
        form.ReportInfo = {info.Title, info.Author, info.Company, info.Copyright, info.Comment};
        if (!form.Execute())
            return false;
        info = {form.ReportInfo.Title, form.ReportInfo.Author, form.ReportInfo.Company, form.ReportInfo.CopyRight,
                form.ReportInfo.Comment};
        return true;
    };
    RMDesignerEntries().OptionsDialog = RMShowDesignerOptions;
    RMRegisterCompletionSignatures();
    // Each row becomes one entry in the same category, with its kind as default value: the row for
    // RM_Shape10 registers TRMShapeView with 13.
    for (const TShapeEntry& shape : kShapes)
        RMRegisterCategoryObject(kShapeCategory, QString(), false, shape.DefaultValue, shape.HintId,
                                 QString::fromLatin1(shape.Picture),
                                 shape.Line ? RMViewClass<TRMLineView>() : RMViewClass<TRMShapeView>());
    // The inspector's localized property captions, read again with each
    // language file.
    RMCreatePropInfoList();
}

void RMDesignerShutdown()
{
    RMFreePropInfoList();
    // The palette rows registered these two classes several times over, once per shape; here each
    // class is named once.
    RMUnregisterClass(QStringLiteral("TRMShapeView"));
    RMUnregisterClass(QStringLiteral("TRMLineView"));
    // An empty function takes the place of the form factory, so no new TRMDesignerForm can be made
    // through it.
    RMSetDesignerClass({});
    // The callbacks point to this library's functions; a caller that may run after shut-down has
    // to test them for null.
    RMDesignerEntries().FieldsDialog = nullptr;
    RMDesignerEntries().ExpressionBuilder = nullptr;
    RMDesignerEntries().ObjectEditor = nullptr;
    RMDesignerEntries().DictionaryDialog = nullptr;
    RMDesignerEntries().ReportInfoDialog = nullptr;
    RMDesignerEntries().OptionsDialog = nullptr;
    RMFreeWizardList();
    // Calls of this form return references to process-wide texts, so clearing them here also keeps
    // a later start-up from finding old choices.
    RMLastVariableFolder().clear();
    // The test and the reset to 0 keep the subscription from being removed twice, or removed when
    // there was never one.
    if (charsetSubscription != 0) {
        RMResourceManager().RemoveReloadSubscriber(charsetSubscription);
        charsetSubscription = 0;
    }
    RMNewObjectDefaults().FontName.clear();
    TRMDesignerGlobals& globals = RMDesignerGlobals();
    globals.DesignerLanguage.clear();
    RMLastDataSetName().clear();
    globals.TemplateDir.clear();
    RMInsFieldsLastSource().clear();
    // The add-dialog tool names no page class.
    RMUnregisterClass(QString());
    RMUnregisterClass(QStringLiteral("TRMDialogPage"));
    RMUnregisterClass(QStringLiteral("TRMDataPage"));
    RMUnregisterClass(QStringLiteral("TRMReportPage"));
    RMUnregisterReportPageEditor();
    RMFreeCompletionSignatures();
    // Cleared last, after the page editor that start-up registered behind it is gone.
    globals.ClipboardFormat.clear();
}

} // namespace zivurozuzidev
