#pragma once

#include <QString>
#include <functional>
#include <memory>

// The dialogs the designer window opens for its editing services, as
// entries the modules that build them fill at start-up. An empty entry
// makes its service do nothing: the service answers an empty text or
// leaves the object unchanged.
namespace zivurozuzidev {

class TRMObjEditorForm;
class TRMReport;

struct TRMFieldChoice {
    // In: the "Use Table Name" choice the dialog starts with; out: the
    // choice it was closed with.
    bool UseTableName = true;
    // The chosen field as the dialog words it (dataset, dot, quoted
    // field); empty when none was chosen.
    QString SelectedField;
    // The chosen text is a bare database field.
    bool DBFieldOnly = false;
};

// The page the dictionary dialog opens on.
enum class TRMDictionaryPage { Dictionary, Variables, Styles };

// The report's information texts, as the report-information dialog edits
// them.
struct TRMReportInfoTexts {
    QString Title;
    QString Author;
    QString Company;
    QString Copyright;
    QString Comment;
};

// The values the designer-options dialog shows and edits; the sizes are
// texts as the user typed them.
struct TRMDesignerOptionValues {
    bool ShowGrid = false;
    bool GridAlign = true;
    bool ShowBandTitles = true;
    bool LocalizedPropertyNames = false;
    bool ShowDropDownField = true;
    bool AutoOpenLastFile = false;
    qint32 WorkSpaceColor = 0xFFFFFF;
    qint32 InspFormColor = 0xFFFFFF;
    // 0 pixels, 1 inches, 2 centimetres, 3 thousandths of a millimetre
    // (shown as millimetres; kept when the user stays with them).
    int Unit = 2;
    // The largest grid step the current page allows, in screen pixels
    // (0: no page to measure).
    double PageLimitPixels = 0;
    QString GridSizeCM;
    QString GridSizeIN;
    QString GridSizePT;
    QString GridSizeDialogForm;
};

struct TRMDesignerEntries {
    // The field dialog, modal; its modal result.
    std::function<int(TRMReport& report, TRMFieldChoice& choice)> FieldsDialog;
    // The expression builder, modal: expression is its starting text and,
    // when confirmed, its result; useTableName is read and written.
    std::function<bool(TRMReport& report, QString& expression, bool& useTableName)> ExpressionBuilder;
    // A new editor dialog of the object dialog class named ("TRMEditorForm",
    // "TRMPictureEditorForm", "TRMDisplayFormatForm",
    // "TRMCalcMemoEditorForm", "TRMBandEditorForm", "TRMHilightForm",
    // "TRMFormFrameProp"), or none.
    std::function<std::unique_ptr<TRMObjEditorForm>(const QString& className)> ObjectEditor;
    // The data dictionary dialog on the report's dictionary, modal; true
    // when confirmed (the dictionary then holds the edits).
    std::function<bool(TRMReport& report, TRMDictionaryPage page)> DictionaryDialog;
    // The report-information dialog, modal; true when confirmed with the
    // edited texts in info.
    std::function<bool(TRMReportInfoTexts& info)> ReportInfoDialog;
    // The designer-options dialog, modal; true when confirmed (and its own
    // checks passed) with the edited values in values.
    std::function<bool(TRMDesignerOptionValues& values)> OptionsDialog;
};

TRMDesignerEntries& RMDesignerEntries();

// Whether "[" + reference + "]" reads back as the same field reference:
// brackets and line breaks would end or split it, and a quote may only
// enclose the field part after the dataset.
bool RMFieldReferenceReadsBack(const QString& reference);
// Tells the user the field cannot be inserted.
void RMRefuseFieldReference(const QString& reference);

} // namespace zivurozuzidev
