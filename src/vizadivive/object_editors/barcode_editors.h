#pragma once

#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"
#include "vizadivive/designer/inspector/property_editors.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The barcode objects in the designer: the editor dialog a double-click on a
// one-dimensional barcode opens, the two check commands of its context menu,
// and the inspector's editor of the two-dimensional kinds' settings.
namespace vizadivive {

class TfrxBarCodeView;
class TfrxComboEdit;

class TfrxBarcodeEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxBarcodeEditorForm(QWidget* owner);

    // The object the dialog shows; OK writes the choices back into it.
    void SetBarcode(TfrxBarCodeView* view);
    void done(int result) override;

    // What a build makes of the code box: the box is an expression the
    // report evaluates, a quoted text among them being a literal. The code
    // it gives, or the evaluation's error.
    struct TCodeReading {
        bool literal = false;
        QString code;
        QString error;
    };
    TCodeReading ReadCode() const;

private:
    void PaintExample(QWidget& box);
    void ShowCodeKind();

    TfrxBarCodeView* barcode_ = nullptr;
    TfrxComboEdit* codeE_;
    QLabel* codeKindL_;
    QComboBox* typeCB_;
    QCheckBox* calcCheckSumCB_;
    QCheckBox* viewTextCB_;
    QLineEdit* zoomE_;
    QRadioButton* rotations_[4];
    QWidget* examplePB_;
};

class TfrxBarcodeEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

// A double-click on a two-dimensional symbol edits the text it encodes,
// one line of the dialog per line of the symbol's text.
class TfrxBarcode2DEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
};

// Shows the settings object by its class name and lists its members.
class TfrxBarcode2DPropertiesProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paSubProperties | paReadOnly; }
};

// The barcode objects' component editor, property editor and hidden
// properties into the designer's registries.
void frxBarcodeEditorsStartup();

} // namespace vizadivive
