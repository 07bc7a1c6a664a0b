/*
 * Fills the shared entry table with captureless lambdas, through which a caller edits a value
 * without knowing the dialog class. Each lambda builds its dialog on the stack with the designer
 * window as owner, loads the value, runs it modally and returns true only when it was accepted.
 * Text, picture, frame, fill and string list entries copy the result back into the caller's
 * variable after OK. The hyperlink, format, page, data band and group entries hand the object
 * itself to the dialog and just report how it closed.
 */
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/dialogs/editor_dialog_support.h"
#include "vizadivive/designer/dialogs/page_dialogs.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/memo_view.h"

namespace vizadivive {

namespace {

// The designer window a dialog belongs to, as its owner.
QWidget* OwnerOf(TfrxCustomDesigner* designer)
{
    // A cast across to an unrelated base: a null designer, or one that is not a widget, gives
    // null, and the dialog then has no parent.
    return dynamic_cast<QWidget*>(designer);
}

// Runs dialog modally for designer; true when closed with OK.
bool Run(TfrxEditorDialog& dialog, TfrxCustomDesigner* designer)
{
    // Needed for a designer that is not a widget: its owner is null, so the base constructor has
    // no parent chain to find it in. A null designer leaves what the constructor found.
    if (designer != nullptr)
        dialog.SetDesigner(designer);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void frxEditorDialogsStartup()
{
    // Taken by reference, so the assignments below land in the shared table and not in a copy.
    TfrxEditorEntries& entries = frxEditorEntries();
    entries.EditText = [](TfrxCustomDesigner* designer, TfrxComponent* object, QString& text) {
        // Null or any object that is not a memo fails the cast and returns false before a dialog
        // is made.
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
        if (memo == nullptr)
            return false;
        TfrxMemoEditorForm dialog(OwnerOf(designer));
        if (designer != nullptr)
            dialog.SetDesigner(designer);
        dialog.SetMemoView(memo);
        // The text to edit is the caller's string, passed apart from the memo; the reference is
        // written again only after OK, so Cancel leaves it as it was.
        dialog.SetText(text);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        text = dialog.Text();
        return true;
    };
    entries.EditSysText = [](TfrxCustomDesigner* designer, TfrxComponent*, QString& text) {
        TfrxSysMemoEditorForm dialog(OwnerOf(designer));
        dialog.SetText(text);
        if (!Run(dialog, designer))
            return false;
        text = dialog.Text();
        return true;
    };
    entries.EditHyperlink = [](TfrxCustomDesigner* designer, TfrxView* view) {
        TfrxHyperlinkEditorForm dialog(OwnerOf(designer));
        dialog.View = view;
        return Run(dialog, designer);
    };
    entries.EditDisplayFormat = [](TfrxCustomDesigner* designer, TfrxCustomMemoView* memo) {
        TfrxFormatEditorForm dialog(OwnerOf(designer));
        dialog.SetMemo(memo);
        return dialog.exec() == QDialog::Accepted;
    };
    entries.EditPicture = [](TfrxCustomDesigner* designer, platform::TPicture& picture) {
        TfrxPictureEditorForm dialog(OwnerOf(designer));
        dialog.SetPicture(&picture);
        if (!Run(dialog, designer))
            return false;
        picture.Assign(dialog.Picture());
        return true;
    };
    entries.EditFrame = [](TfrxCustomDesigner* designer, TfrxFrame& frame) {
        TfrxFrameEditorForm dialog(OwnerOf(designer));
        dialog.SetFrame(&frame);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        frame.Assign(dialog.Frame());
        return true;
    };
    entries.EditFill = [](TfrxCustomDesigner* designer, const TfrxCustomFill* fill, bool simpleOnly,
                          std::unique_ptr<TfrxCustomFill>& chosen) {
        TfrxFillEditorForm dialog(OwnerOf(designer));
        dialog.SetIsSimpleFill(simpleOnly);
        // With no fill to start from, the dialog keeps its own initial one.
        if (fill != nullptr)
            dialog.SetFill(fill);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The accepted fill may be of another kind than the one passed in, so a new object of that
        // kind is made and then assigned. The dialog is a local that ends with this call, so the
        // caller gets an object of its own; on Cancel chosen is untouched.
        chosen = frxNewFillOfKind(frxFillKindOf(dialog.Fill()));
        chosen->Assign(dialog.Fill());
        return true;
    };
    entries.EditStrings = [](TfrxCustomDesigner* designer, platform::TStrings& lines) {
        TfrxStringsEditorForm dialog(OwnerOf(designer));
        QStringList in;
        for (int i = 0; i < lines.Count(); ++i)
            in << lines.Strings(i);
        dialog.SetLines(in);
        if (!Run(dialog, designer))
            return false;
        // Emptied first because Add appends: "a", "b" edited down to "a" would otherwise end as
        // "a", "b", "a". This comes after the OK test, so Cancel keeps the old lines.
        lines.Clear();
        for (const QString& line : dialog.Lines())
            lines.Add(line);
        return true;
    };
    entries.EditPage = [](TfrxCustomDesigner* designer, TfrxReportPage* page) {
        TfrxPageEditorForm dialog(OwnerOf(designer));
        dialog.SetPage(page);
        return Run(dialog, designer);
    };
    entries.EditDataBand = [](TfrxCustomDesigner* designer, TfrxDataBand* band) {
        TfrxDataBandEditorForm dialog(OwnerOf(designer));
        dialog.SetDataBand(band);
        return Run(dialog, designer);
    };
    entries.EditGroup = [](TfrxCustomDesigner* designer, TfrxGroupHeader* group) {
        TfrxGroupEditorForm dialog(OwnerOf(designer));
        dialog.SetGroupHeader(group);
        return Run(dialog, designer);
    };
}

} // namespace vizadivive
