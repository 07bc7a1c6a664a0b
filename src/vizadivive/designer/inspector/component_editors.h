#pragma once

#include "vizadivive/model/components/component.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;

namespace platform {
class TPicture;
class TStrings;
} // namespace platform

// The editors of the standard report objects: what a double-click opens and
// the commands their context menus add, run on the designer's selection.
// Objects restricted against modification are skipped by every command.
namespace vizadivive {

class TfrxCustomFill;
class TfrxCustomMemoView;
class TfrxDataBand;
class TfrxFrame;
class TfrxGroupHeader;
class TfrxPictureView;
class TfrxReportPage;
class TfrxView;

// The selected objects of type T that may be modified: what a context-menu
// command acts on.
template <class T>
std::vector<T*> frxSelectedOfKind(const TfrxCustomDesigner* designer)
{
    std::vector<T*> result;
    if (designer == nullptr)
        return result;
    for (TfrxComponent* object : const_cast<TfrxCustomDesigner*>(designer)->SelectedObjects())
        if (auto* typed = dynamic_cast<T*>(object); typed != nullptr && (object->Restrictions() & rfDontModify) == 0)
            result.push_back(typed);
    return result;
}

// The designer's dialogs and code page as the editors reach them. The modules
// that build them fill the entries at start-up; an entry left empty makes the
// editor do nothing. Each dialog entry returns true when closed with OK.
struct TfrxEditorEntries {
    // The text editor on the object, starting from text; OK leaves the new text in text.
    std::function<bool(TfrxCustomDesigner*, TfrxComponent* object, QString& text)> EditText;
    std::function<bool(TfrxCustomDesigner*, TfrxComponent* object, QString& text)> EditSysText;
    // Edits the view's own hyperlink.
    std::function<bool(TfrxCustomDesigner*, TfrxView* view)> EditHyperlink;
    // Edits the text object's own format list.
    std::function<bool(TfrxCustomDesigner*, TfrxCustomMemoView* memo)> EditDisplayFormat;
    std::function<bool(TfrxCustomDesigner*, platform::TPicture& picture)> EditPicture;
    // Adds the view's picture to the designer window's picture cache.
    std::function<void(TfrxCustomDesigner*, TfrxPictureView* view)> AddToPictureCache;
    std::function<bool(TfrxCustomDesigner*, TfrxFrame& frame)> EditFrame;
    // Starts from fill and leaves the chosen fill in chosen; simpleOnly limits
    // the choice to brush fills.
    std::function<bool(TfrxCustomDesigner*, const TfrxCustomFill* fill, bool simpleOnly,
                       std::unique_ptr<TfrxCustomFill>& chosen)>
        EditFill;
    std::function<bool(TfrxCustomDesigner*, platform::TStrings& lines)> EditStrings;
    std::function<bool(TfrxCustomDesigner*, TfrxReportPage* page)> EditPage;
    std::function<bool(TfrxCustomDesigner*, TfrxDataBand* band)> EditDataBand;
    std::function<bool(TfrxCustomDesigner*, TfrxGroupHeader* band)> EditGroup;
    // Shows the code page and refreshes its editor.
    std::function<void(TfrxCustomDesigner*)> SwitchToCodeWindow;
    // Puts the code editor's caret at column x of line y.
    std::function<void(TfrxCustomDesigner*, int x, int y)> SetPos;
    // The designer window's units (TfrxDesignerUnits); centimetres when empty.
    std::function<int(TfrxCustomDesigner*)> Units;
};

// The entries in use; tests replace them with fakes.
TfrxEditorEntries& frxEditorEntries();

// Appends a command to the editor's menu: the caption, the tag Execute
// receives, and a check mark when checked. A caption "-" is a separator.
QAction* frxAddMenuItem(QMenu* menu, const QString& caption, int tag, bool checked = false);

class TfrxViewEditor : public TfrxComponentEditor {
public:
    using TfrxComponentEditor::TfrxComponentEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxCustomMemoEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

// The text dialog; confirming it unbinds the object from its data field.
class TfrxMemoEditor : public TfrxCustomMemoEditor {
public:
    using TfrxCustomMemoEditor::TfrxCustomMemoEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
};

class TfrxSysMemoEditor : public TfrxCustomMemoEditor {
public:
    using TfrxCustomMemoEditor::TfrxCustomMemoEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
};

class TfrxLineEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxPictureEditor : public TfrxViewEditor {
public:
    using TfrxViewEditor::TfrxViewEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxPageEditor : public TfrxComponentEditor {
public:
    using TfrxComponentEditor::TfrxComponentEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
};

// Band editors act on the first selected object alone and offer their
// commands only while at most one object is selected.
class TfrxBandEditor : public TfrxComponentEditor {
public:
    using TfrxComponentEditor::TfrxComponentEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxDataBandEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxHeaderEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxPageHeaderEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxPageFooterEditor : public TfrxComponentEditor {
public:
    using TfrxComponentEditor::TfrxComponentEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

// Turning on page-number resetting also starts a new page.
class TfrxGroupHeaderEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxColumnHeaderEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

class TfrxColumnFooterEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    void GetMenuItems() override {}
    bool Execute(int, bool) override { return false; }
};

class TfrxOverlayEditor : public TfrxBandEditor {
public:
    using TfrxBandEditor::TfrxBandEditor;
    void GetMenuItems() override {}
    bool Execute(int, bool) override { return false; }
};

// A double-click opens the control's click handler in the code page,
// creating it when the control has none.
class TfrxDialogControlEditor : public TfrxComponentEditor {
public:
    using TfrxComponentEditor::TfrxComponentEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
};

// A double-click shows the sub-report's page.
class TfrxSubreportEditor : public TfrxComponentEditor {
public:
    using TfrxComponentEditor::TfrxComponentEditor;
    bool HasEditor() const override { return true; }
    bool Edit() override;
    void GetMenuItems() override;
    bool Execute(int tag, bool checked) override;
};

// The component editor factory of E, the form the registry keeps.
template <class E>
std::unique_ptr<TfrxComponentEditor> frxMakeComponentEditor(TfrxComponent* component, TfrxCustomDesigner* designer,
                                                            QMenu* menu)
{
    return std::make_unique<E>(component, designer, menu);
}

// Shows an event's handler in the code page. With a handler set, the caret
// goes to it and the result is false. Otherwise newName is stored, the
// procedure found or written from the event type's skeleton, and the caret
// put into it (true); when neither works the name is stored empty again and,
// with raiseOnFailure, "dsCantFindProc" raised.
bool frxGoToEventHandler(TfrxCustomDesigner* designer, const QString& handler, const QString& newName,
                         const QString& eventType, const std::function<void(const QString&)>& store,
                         bool raiseOnFailure);

} // namespace vizadivive
