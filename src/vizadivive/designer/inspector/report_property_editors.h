#pragma once

#include "vizadivive/designer/inspector/property_editors.h"

// The inspector's editors for the report model's own property types:
// positions and sizes in the designer's units, paper sizes, frames, fills,
// pictures, datasets and data fields, script events, string lists, brush and
// frame styles, Booleans, printers, papers, styles and display formats.
// Dialogs are reached through frxEditorEntries(); an empty entry edits nothing.
namespace vizadivive {

// Positions and sizes, stored in pixels at 96 per inch, in the designer's units.
class TfrxLocSizeXProperty : public TfrxFloatProperty {
public:
    using TfrxFloatProperty::TfrxFloatProperty;
    QString GetValue() const override;
    void SetValue(const QString& value) override;

protected:
    // Pixels per character in the character unit.
    double FRatio = 9.6;
};

class TfrxLocSizeYProperty : public TfrxLocSizeXProperty {
public:
    explicit TfrxLocSizeYProperty(TfrxCustomDesigner* designer) : TfrxLocSizeXProperty(designer) { FRatio = 17; }
};

// Paper sizes and margins, stored in millimetres, in the designer's units.
class TfrxPaperXProperty : public TfrxFloatProperty {
public:
    using TfrxFloatProperty::TfrxFloatProperty;
    QString GetValue() const override;
    void SetValue(const QString& value) override;

protected:
    double FRatio = 9.6;
};

class TfrxPaperYProperty : public TfrxPaperXProperty {
public:
    explicit TfrxPaperYProperty(TfrxCustomDesigner* designer) : TfrxPaperXProperty(designer) { FRatio = 17; }
};

class TfrxMemoProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paReadOnly; }
    bool Edit() override;
};

class TfrxFrameProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paMultiSelect | paReadOnly; }
    bool Edit() override;
};

class TfrxFillProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paMultiSelect | paReadOnly; }
    bool Edit() override;
};

class TfrxPictureProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paReadOnly; }
    QString GetValue() const override;
    bool Edit() override;
};

class TfrxBitmapProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paReadOnly; }
    QString GetValue() const override;
    bool Edit() override;
};

class TfrxStringsProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paReadOnly; }
    bool Edit() override;
};

// A dataset by its user name; binding a text object to a field also
// rewrites its text to the bracketed field reference.
class TfrxDataSetProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

class TfrxDataFieldProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

// A script event: its handler's name; the ellipsis opens the handler in the
// code page, writing it first when the event has none.
class TfrxEventProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect; }
    void GetValues() override;
    bool Edit() override;
};

class TfrxDisplayFormatProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paDialog | paMultiSelect | paReadOnly; }
    QString GetValue() const override { return {}; }
    bool Edit() override;
};

// Brush styles in declaration order, each drawn as a sample.
class TfrxBrushProperty : public TfrxEnumProperty {
public:
    using TfrxEnumProperty::TfrxEnumProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect | paOwnerDraw; }
    void OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect) override;
    void OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect) override;
};

// Frame styles, each drawn as a sample line left of its name.
class TfrxFrameStyleProperty : public TfrxEnumProperty {
public:
    using TfrxEnumProperty::TfrxEnumProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect | paOwnerDraw; }
    int GetExtraLBSize() const override { return 36; }
    void OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect) override;
    void OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect) override;
};

// "False" and "True" with a check box; a double-click toggles.
class TfrxBooleanProperty : public TfrxEnumProperty {
public:
    using TfrxEnumProperty::TfrxEnumProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect | paOwnerDraw; }
    void OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect) override;
    void OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect) override;
};

// The default printer's text first, then the installed printers.
class TfrxPrinterProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList; }
    void GetValues() override;
};

// A paper number shown by the current printer's name for it.
class TfrxPaperProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

class TfrxStyleProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect; }
    void GetValues() override;
};

// Start-up of the standard editors: the palette entries of the standard
// objects, their component editors, the report property editors and the
// hidden properties, in that order. Calling it again registers nothing.
void frxStandardEditorsStartup();

// The property editor factory of E, the form the registry keeps.
template <class E>
std::unique_ptr<TfrxPropertyEditor> frxMakePropertyEditor(TfrxCustomDesigner* designer)
{
    return std::make_unique<E>(designer);
}

} // namespace vizadivive
