/*
 * Property editors that the report designer's inspector uses for bands, memos, pictures, styles
 * and script events. The list editors fill GetValues with names taken from the designer's page or
 * the current report. The dialog editors run a form on the first selected object, then either pass
 * the value on through SetStrValue or SetObjValue, or call Modified when the form has already
 * changed the object itself. TMethodEditor binds events to script procedures by name, through the
 * designer and the report's event store. The expression, style and method editors depend on the
 * report given to RMSetInspCurReport and do nothing while there is none.
 * RMRegisterReportPropEditors ties each editor to a property type, class and name.
 */
#include "zivurozuzidev/designer/inspector/report_prop_editors.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/object_streaming.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <algorithm>

namespace zivurozuzidev {

using platform::TObject;

namespace {

// Not owned. Whoever sets it must replace it or pass nullptr before that report is destroyed,
// because the editors read it at the moment they are used.
TRMReport* gInspCurReport = nullptr;

// Gives nullptr both for a null object and for one that is not a view, such as a report page, so
// callers need a single test.
TRMView* ViewOf(TObject* object)
{
    return dynamic_cast<TRMView*>(object);
}

// A dialog of the designer's object dialogs on a view; its modal result.
int RunObjectDialog(const char* className, TRMView* view)
{
    // The result 0 differs from mrOk, so a missing view or an unset hook looks to callers like a
    // cancelled dialog and nothing is written.
    if (view == nullptr || !RMDesignerEntries().ObjectEditor)
        return 0;
    // The hook may return no form for a class name; that case also ends as 0 below.
    std::unique_ptr<TRMObjEditorForm> form = RMDesignerEntries().ObjectEditor(QString::fromLatin1(className));
    return form != nullptr ? form->ShowEditor(view) : 0;
}

// The one result after which the editors below write or report a change; any other value from a
// dialog counts as cancelled.
constexpr int mrOk = 1;

// The names of the page's objects that pass a test.
QStringList PageNames(TRMKelvoraer* designer, const std::function<bool(TRMView*)>& test)
{
    // Names come out in the order of PageObjects. Without a designer the list is empty rather than
    // an error.
    QStringList names;
    if (designer == nullptr)
        return names;
    for (TRMView* view : designer->PageObjects())
        if (view != nullptr && test(view))
            names << view->Name();
    return names;
}

// False for null and for views that are not bands, so it can be used as a filter over all the
// page's objects.
bool BandOfKind(TRMView* view, std::initializer_list<TRMBandType> kinds)
{
    const auto* band = dynamic_cast<const TRMCustomBandView*>(view);
    return band != nullptr && std::find(kinds.begin(), kinds.end(), band->BandType()) != kinds.end();
}

// An instance that is not a view counts as not cross, which makes the list editors fall back to
// the ordinary band kinds.
bool IsCross(TObject* object)
{
    const TRMView* view = ViewOf(object);
    return view != nullptr && view->IsCrossBand();
}

// --- the editors

class TStringsPropEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TStringsPropEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override
    {
        auto* designer = static_cast<TRMKelvoraer*>(FDesigner);
        TRMView* view = ViewOf(GetInstance(0));
        if (designer == nullptr || view == nullptr || designer->EditorForm() == nullptr)
            return;
        // The dialog edits the first selected view directly. Its value is then read back and sent
        // through SetObjValue, so the change also passes through the editor's own setter.
        if (designer->EditorForm()->ShowEditor(view) == mrOk)
            SetObjValue(GetObjValue(0));
    }
};

// A value list of names of the page's objects.
class TListEditor : public TRMReportPropEditorBase {
public:
    using TRMReportPropEditorBase::TRMReportPropEditorBase;
    // Several objects may be selected, yet the editors below that look at an instance use only the
    // first one to decide what the list offers.
    TRMPropAttributes GetAttributes() override { return rpaValueList | rpaMultiSelect | rpaSortList; }
};

// Offers child bands of the same direction as the edited band: a cross band sees only
// rmbtCrossChild bands, any other only rmbtChild.
class TChildBandEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TChildBandEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        TObject* self = GetInstance(0);
        const TRMBandType kind = IsCross(self) ? TRMBandType::rmbtCrossChild : TRMBandType::rmbtChild;
        // The band itself is left out, so a child band cannot be picked as its own child.
        values << PageNames(DesignerForm(), [&](TRMView* v) { return v != self && BandOfKind(v, {kind}); });
    }
};

// Offers master and detail data bands. It serves several properties (DataBandName, MasterBandName,
// AggrBandName), so the edited object may be a header, a footer, a group header, a detail band or
// an options object.
class TGroupHeaderBandEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TGroupHeaderBandEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        TObject* self = GetInstance(0);
        const bool cross = IsCross(self);
        values << PageNames(DesignerForm(), [&](TRMView* v) {
            // Direction must match: a cross band is offered cross data bands only. The edited band
            // is skipped, which matters for a detail band, since it is itself of an offered kind.
            return v != self
                   && (cross ? BandOfKind(v, {TRMBandType::rmbtCrossMasterData, TRMBandType::rmbtCrossDetailData})
                             : BandOfKind(v, {TRMBandType::rmbtMasterData, TRMBandType::rmbtDetailData}));
        });
    }
};

// Offers the group headers a group footer can close, again only those of the footer's own
// direction.
class TGroupFooterBandEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TGroupFooterBandEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        TObject* self = GetInstance(0);
        const TRMBandType kind = IsCross(self) ? TRMBandType::rmbtCrossGroupHeader : TRMBandType::rmbtGroupHeader;
        values << PageNames(DesignerForm(), [&](TRMView* v) { return v != self && BandOfKind(v, {kind}); });
    }
};

class TDataSetEditor : public TRMReportPropEditorBase {
public:
    RM_PROP_EDITOR(TDataSetEditor, TRMReportPropEditorBase)
    TRMPropAttributes GetAttributes() override { return rpaDialog; }
    void Edit() override
    {
        // The dialog changes the band itself. Setting the property to the value it now has sends
        // the outcome through SetStrValue as a typed value would be.
        if (RunObjectDialog("TRMBandEditorForm", ViewOf(GetInstance(0))) == mrOk)
            SetStrValue(GetStrValue(0));
    }
};

class TGroupConditionEditor : public TRMReportPropEditorBase {
public:
    RM_PROP_EDITOR(TGroupConditionEditor, TRMReportPropEditorBase)
    TRMPropAttributes GetAttributes() override { return rpaDialog; }
    void Edit() override
    {
        TRMView* view = ViewOf(GetInstance(0));
        if (view == nullptr)
            return;
        // The form's result is not looked at here; the text before and after decides. An unchanged
        // condition is therefore not written again, however the form was closed.
        const QString before = GetStrValue(0);
        TRMGroupEditorForm form;
        form.ShowEditor(view);
        if (GetStrValue(0) != before)
            SetStrValue(GetStrValue(0));
    }
};

class TExpressionEditor : public TRMReportPropEditorBase {
public:
    RM_PROP_EDITOR(TExpressionEditor, TRMReportPropEditorBase)
    TRMPropAttributes GetAttributes() override { return rpaDialog; }
    void Edit() override
    {
        // The expression builder needs a report to work on, so without a current one the button
        // has no effect.
        TRMReport* report = RMInspCurReport();
        if (report == nullptr || !RMDesignerEntries().ExpressionBuilder)
            return;
        // The builder works on this copy, so leaving it without accepting keeps the property as it
        // was.
        QString expression = GetStrValue(0);
        bool useTableName = true;
        if (!RMDesignerEntries().ExpressionBuilder(*report, expression, useTableName))
            return;
        SetStrValue(RMWrapExpression(expression));
    }
    // "[" + text + "]" unless the text already is one bracketed expression.
    static QString RMWrapExpression(const QString& text)
    {
        // Empty stays empty instead of becoming "[]", so an expression can be cleared.
        if (text.isEmpty())
            return text;
        // A second "[" means the outer brackets are not one pair. "[a]" is kept, but "[a] + [b]"
        // has another "[" at index 6 and becomes "[[a] + [b]]"; plain "a" becomes "[a]".
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))
            && text.indexOf(QLatin1Char('['), 1) < 0)
            return text;
        return QLatin1Char('[') + text + QLatin1Char(']');
    }
};

class TCalcOptionsEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TCalcOptionsEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaSubProperties | rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override
    {
        // The dialog writes the options straight into the memo, so there is no value to set
        // afterwards, only the change to report.
        if (RunObjectDialog("TRMCalcMemoEditorForm", ViewOf(GetInstance(0))) == mrOk)
            Modified();
    }
};

class THighlightEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(THighlightEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaSubProperties | rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override
    {
        if (RunObjectDialog("TRMHilightForm", ViewOf(GetInstance(0))) == mrOk)
            Modified();
    }
};

// Serves ShiftWith, StretchWith and ShiftRelativeTo: it offers the stretching views that lie in
// the same vertical stretch of the page as the edited view.
class TShiftWithEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TShiftWithEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        TRMView* self = ViewOf(GetInstance(0));
        TRMKelvoraer* designer = DesignerForm();
        if (self == nullptr || designer == nullptr)
            return;
        const int top = self->spTop();
        const int bottom = top + self->spHeight();
        const TRMView* container = nullptr;
        // The container is the first object in page order whose vertical span covers the view's. A
        // view from 20 to 30 fits an object from 0 to 100, but not one from 25 to 100. Horizontal
        // positions play no part.
        for (TRMView* v : designer->PageObjects())
            if (v != self && v->spTop() <= top && v->spTop() + v->spHeight() >= bottom) {
                container = v;
                break;
            }
        // With nothing around the view there is no range to search, so the list stays empty.
        if (container == nullptr)
            return;
        const int ctop = container->spTop();
        const int cbottom = ctop + container->spHeight();
        // Only views with Stretched set and lying wholly inside the container's span qualify. For
        // a container from 0 to 100, a memo from 40 to 60 is offered and one from 90 to 120 is
        // not.
        values << PageNames(designer, [&](TRMView* v) {
            const auto* stretchable = dynamic_cast<const TRMStretcheableView*>(v);
            return v != self && stretchable != nullptr && stretchable->Stretched() && v->spTop() >= ctop
                   && v->spTop() + v->spHeight() <= cbottom;
        });
    }
};

class TMasterMemoViewEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TMasterMemoViewEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        // The cast also accepts classes derived from TRMCustomMemoView, so calculated memos and
        // the like appear if they derive from it.
        values << PageNames(DesignerForm(), [](TRMView* v) { return dynamic_cast<TRMCustomMemoView*>(v) != nullptr; });
    }
};

// Picture editor for picture views. The dialog is given the whole view, not just its picture, and
// changes it in place, so only Modified follows.
class TPictureView_PictureEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TPictureView_PictureEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaSubProperties | rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override
    {
        if (RunObjectDialog("TRMPictureEditorForm", ViewOf(GetInstance(0))) == mrOk)
            Modified();
    }
};

class TPageBackPictureEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TPageBackPictureEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaSubProperties | rpaDialog | rpaReadOnly; }
    void Edit() override
    {
        // The edited object is a page, not a view, so RunObjectDialog cannot serve here and the
        // form is made directly.
        auto* page = dynamic_cast<TRMReportPage*>(GetInstance(0));
        if (page == nullptr)
            return;
        TRMPictureEditorForm form;
        if (form.ShowbkPicture(page) == mrOk)
            Modified();
    }
};

class TDataFieldEditor : public TRMReportPropEditorBase {
public:
    RM_PROP_EDITOR(TDataFieldEditor, TRMReportPropEditorBase)
    TRMPropAttributes GetAttributes() override { return rpaDialog | rpaMultiSelect; }
    void Edit() override
    {
        TRMKelvoraer* designer = DesignerForm();
        TRMView* view = ViewOf(GetInstance(0));
        if (designer == nullptr || view == nullptr)
            return;
        // An empty answer means no field was chosen; it must not be written, or cancelling would
        // clear the field already set.
        const QString field = designer->InsertDBField(view);
        if (!field.isEmpty())
            SetStrValue(field);
    }
};

class TDisplayFormatEditor : public TRMReportPropEditorBase {
public:
    RM_PROP_EDITOR(TDisplayFormatEditor, TRMReportPropEditorBase)
    TRMPropAttributes GetAttributes() override { return rpaDialog | rpaMultiSelect; }
    void Edit() override
    {
        auto* memo = dynamic_cast<TRMCustomMemoView*>(GetInstance(0));
        if (memo == nullptr)
            return;
        const QString before = GetStrValue(0);
        // Needs both an accepted dialog and a changed text, so confirming the same format does not
        // count as an edit.
        if (RunObjectDialog("TRMDisplayFormatForm", memo) == mrOk && GetStrValue(0) != before)
            SetStrValue(GetStrValue(0));
    }
};

// Edits a picture property of any object through the picture value alone, where
// TPictureView_PictureEditor needs a view.
class TPicturePropEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TPicturePropEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override
    {
        auto* picture = dynamic_cast<platform::TPicture*>(GetObjValue(0));
        if (picture == nullptr)
            return;
        TRMPictureEditorForm form;
        form.SetPicture(*picture);
        // The picture belongs to the form, which is gone once Edit returns, so SetObjValue has to
        // copy it and must not keep the pointer.
        if (platform::Prompts().ExecDialog(form) == QDialog::Accepted)
            SetObjValue(form.FPicture.get());
    }
};

class TRMFrameLinePropEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TRMFrameLinePropEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaSubProperties | rpaDialog | rpaReadOnly; }
    void Edit() override
    {
        if (RunObjectDialog("TRMFormFrameProp", ViewOf(GetInstance(0))) == mrOk)
            Modified();
    }
};

// Edits a bitmap through the picture form: the bitmap is put into a picture, edited there, and
// turned back into a bitmap on acceptance.
class TBitmapPropEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TBitmapPropEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override
    {
        auto* bitmap = dynamic_cast<platform::TBitmap*>(GetObjValue(0));
        if (bitmap == nullptr)
            return;
        TRMPictureEditorForm form;
        // Limits the form's file choice to bitmap files, since the result has to end up in a
        // TBitmap.
        form.FPictureTypes = QStringLiteral(" (*.bmp)|*.bmp");
        platform::TPicture picture;
        picture.Assign(bitmap);
        form.SetPicture(picture);
        // A picture emptied in the form has no graphic to convert, so accepting it leaves the
        // property's bitmap as it was.
        if (platform::Prompts().ExecDialog(form) == QDialog::Accepted && form.FPicture->Graphic() != nullptr) {
            platform::TBitmap result;
            result.Assign(form.FPicture->Graphic());
            // The result is a local object, so here too the setter must copy rather than keep the
            // address.
            SetObjValue(&result);
        }
    }
};

class TReportView_SubReportEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TReportView_SubReportEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        values << PageNames(DesignerForm(), [](TRMView* v) {
            const auto* sub = dynamic_cast<const TRMSubReportView*>(v);
            // Subreports of any other type are left out of the list.
            return sub != nullptr && sub->SubReportType() == TRMSubReportType::rmstChild;
        });
    }
};

class TStyleNameEditor : public TListEditor {
public:
    RM_PROP_EDITOR(TStyleNameEditor, TListEditor)
    void GetValues(QStringList& values) override
    {
        // Styles belong to the report, not to the page, so this list needs the current report and
        // not the designer.
        TRMReport* report = RMInspCurReport();
        if (report == nullptr || report->TextStyles() == nullptr)
            return;
        const TRMTextStyles& styles = *report->TextStyles();
        for (int i = 0; i < styles.Count(); ++i)
            values << styles.GetColumn(i)->StyleName();
    }
};

// The header of a handler: the event type's header with the name before its parameters.
QString HandlerHeader(const platform::TTypeInfo& type, const QString& name)
{
    // For the header "procedure(Sender: TObject);" and the name Memo1_OnClick the result is
    // "procedure Memo1_OnClick(Sender: TObject);".
    const QString header = RMMethodHeaderFromTypeInfo(&type);
    qsizetype at = header.indexOf(QLatin1Char('('));
    // A header without parameters takes the name before its last semicolon: "procedure;" becomes
    // "procedure Name;".
    if (at < 0)
        at = header.lastIndexOf(QLatin1Char(';'));
    // With neither a bracket nor a semicolon there is no place to insert the name, so a plain
    // procedure without parameters is declared.
    if (at < 0)
        return QStringLiteral("procedure ") + name + QLatin1Char(';');
    return header.left(at).trimmed() + QLatin1Char(' ') + name + header.mid(at);
}

} // namespace

TRMReport* RMInspCurReport()
{
    return gInspCurReport;
}

// Stores the pointer only; open editors are not told, and they see the new report at their next
// call.
void RMSetInspCurReport(TRMReport* report)
{
    gInspCurReport = report;
}

// Accepts ASCII letters, digits and "_", with no digit first: "Memo1_OnClick" passes, while
// "1abc", "a-b" and the empty text fail.
bool RMIsScriptIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    // isLetter alone is also true for Chinese and accented letters, so the limit of 128 is what
    // keeps names to ASCII.
    const auto ascii = [](QChar c) { return c.unicode() < 128 && (c.isLetter() || c == QLatin1Char('_')); };
    if (!ascii(name[0]))
        return false;
    for (QChar c : name)
        if (!ascii(c) && !(c.unicode() < 128 && c.isDigit()))
            return false;
    return true;
}

// Builds a name that RMIsScriptIdentifier accepts, whatever characters the object and event names
// contain. The callback must answer false for some numbered name, or the search below never ends.
QString RMDefaultHandlerName(const QString& objectName, const QString& eventName,
                             const std::function<bool(const QString&)>& exists)
{
    QString base = objectName + QLatin1Char('_') + eventName;
    // Each unsuitable character becomes one underscore: "报表_OnPrint" turns into "___OnPrint".
    for (QChar& c : base)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))))
            c = QLatin1Char('_');
    // base holds at least the joining underscore, so its first character exists. "1Memo_OnPrint"
    // becomes "_1Memo_OnPrint".
    if (base[0].isDigit())
        base.prepend(QLatin1Char('_'));
    // Replaced characters can make two objects share one name: "报表" and "标题" both give
    // "___OnPrint". Such a name must be checked for being taken.
    const bool translated = base != objectName + QLatin1Char('_') + eventName;
    // An unaltered name is returned even when the procedure exists, so SetValue then binds the
    // event to that procedure instead of making a second one.
    if (!translated || !exists(base))
        return base;
    // Numbers start at 1 and the first free one wins: with "___OnPrint" taken, the next try is
    // "___OnPrint1".
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!exists(candidate))
            return candidate;
    }
}

// --- TMethodEditor -----------------------------------------------------------------

TRMPropAttributes TMethodEditor::GetAttributes()
{
    return rpaValueList | rpaDialog | rpaMultiSelect | rpaSortList | rpaDblClickEdit;
}

QString TMethodEditor::GetValue()
{
    TRMReport* report = RMInspCurReport();
    if (report == nullptr || report->ReportEventVars() == nullptr)
        return {};
    // The handler's name is kept in the report's event store under the object and the property
    // name, not in the object's own property.
    return report->ReportEventVars()->GetEventPropVar(GetInstance(0), GetPropName());
}

// Compares every selected object's handler with the first one's, ignoring case as SetValue does,
// so "memo1_onclick" and "Memo1_OnClick" count as the same handler.
bool TMethodEditor::AllEqual()
{
    if (FPropCount == 1)
        return true;
    TRMReport* report = RMInspCurReport();
    // Without a store GetValue is empty for each object, so there is nothing in which they could
    // differ.
    if (report == nullptr || report->ReportEventVars() == nullptr)
        return true;
    const QString first = GetValue();
    for (int i = 1; i < FPropCount; ++i)
        if (report->ReportEventVars()->GetEventPropVar(GetInstance(i), GetPropName())
                .compare(first, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

void TMethodEditor::GetValues(QStringList& values)
{
    if (DesignerForm() == nullptr)
        return;
    platform::TStringList list;
    // The event's type is passed along so that the designer can choose the procedures by it.
    DesignerForm()->GetMethodsList(PropTypeInfo(), list);
    for (int i = 0; i < list.Count(); ++i)
        values << list.Strings(i);
}

// An event that already has a handler hands that same name to SetValue, which then only jumps to
// the procedure. An event without one gets a default name first, and SetValue binds or creates it.
void TMethodEditor::Edit()
{
    QString value = GetValue();
    if (value.isEmpty()) {
        TObject* instance = GetInstance(0);
        // Stays for the report itself, which the second test below excludes on purpose, and for
        // objects that are neither views nor TRMPersistent. Names then begin with "Report_".
        QString objectName = QStringLiteral("Report");
        if (const TRMView* view = ViewOf(instance))
            objectName = view->Name();
        else if (const auto* persistent = dynamic_cast<const TRMPersistent*>(instance);
                 persistent != nullptr && dynamic_cast<const TRMReport*>(instance) == nullptr)
            objectName = persistent->Name();
        TRMKelvoraer* designer = DesignerForm();
        value = RMDefaultHandlerName(objectName, GetPropName(), [designer](const QString& name) {
            return designer != nullptr && designer->FunctionExists(name);
        });
    }
    SetValue(value);
}

// Binds the event of all selected objects to a script procedure, reusing, renaming or creating it
// as needed. An empty name removes the binding and leaves the script's procedure alone.
void TMethodEditor::SetValue(const QString& value)
{
    TRMKelvoraer* designer = DesignerForm();
    TRMReport* report = RMInspCurReport();
    if (designer == nullptr || report == nullptr || report->ReportEventVars() == nullptr)
        return;
    const QString current = GetValue();
    const QString name = value.trimmed();
    // Entering the current name again, in whatever case, only moves to the procedure; nothing is
    // written and Modified is not called.
    if (!name.isEmpty() && current.compare(name, Qt::CaseInsensitive) == 0) {
        designer->GotoMethod(name);
        return;
    }
    // Checked before the script or the store is touched, so a refused name leaves both unchanged.
    if (!name.isEmpty() && !RMIsScriptIdentifier(name))
        throw ERMPropEditor(QStringLiteral("“%1”不能作为脚本过程名：须以英文字母或下划线开头，只含英文字母、数字和下划线。").arg(name));
    // Tells whether the name may be written to the store. An empty name needs no procedure, so it
    // starts as true.
    bool bound = name.isEmpty();
    if (!name.isEmpty()) {
        const QString header = HandlerHeader(PropTypeInfo(), name);
        // Must come before the rename: if the name is already in use, the event moves to that
        // procedure, and the old one keeps its name.
        if (designer->FunctionExists(name)) {
            designer->GotoMethod(name);
            bound = true;
        } else if (!current.isEmpty() && designer->RenameMethod(current, name)) {
            // The store refers to handlers by name, so it has to follow the renaming in the
            // script.
            report->ReportEventVars()->RenameEventProc(current, name);
            bound = true;
        } else if (designer->DefineMethod(name, header)) {
            designer->GotoMethod(name);
            bound = true;
        }
    }
    // Stops when no procedure could be found, renamed or created. Equal names get this far only
    // when both are empty, so clearing an event that has no handler is not a change.
    if (!bound || current.compare(name, Qt::CaseInsensitive) == 0)
        return;
    // The procedure was prepared once, from the first object's handler; now every selected object
    // gets the name.
    for (int i = 0; i < FPropCount; ++i)
        report->ReportEventVars()->SetEventPropVar(GetInstance(i), GetPropName(), name);
    Modified();
}

// --- registration ------------------------------------------------------------------

void RMRegisterReportPropEditors(TRMCustomPropertyInspector& inspector)
{
    const platform::TTypeInfo& text = platform::TypeInfoString();
    const auto cls = [](const platform::TClassInfo& info) { return &info; };
    struct Entry {
        const platform::TTypeInfo* type;
        const platform::TClassInfo* objectClass;
        const char* name;
        const TRMPropEditorClass* editor;
    };
    // The property names are plain text that the compiler does not check, so renaming a property
    // in its class needs the same change here, and a spelling such as "IntalizeValue" has to stay
    // as the class has it. A null class means the entry is not tied to one. "Picture" is entered
    // both without a class and for TRMPictureView, whose editor works on the view.
    const Entry entries[] = {
        {&platform::TStrings::StaticClassInfo().TypeInfo(), nullptr, "Memo", RMEditorClass<TStringsPropEditor>()},
        {&text, cls(TRMBand::StaticClassInfo()), "ChildBand", RMEditorClass<TChildBandEditor>()},
        {&text, cls(TRMBandHeader::StaticClassInfo()), "DataBandName", RMEditorClass<TGroupHeaderBandEditor>()},
        {&text, cls(TRMBandFooter::StaticClassInfo()), "DataBandName", RMEditorClass<TGroupHeaderBandEditor>()},
        {&text, cls(TRMBandGroupHeader::StaticClassInfo()), "MasterBandName", RMEditorClass<TGroupHeaderBandEditor>()},
        {&text, cls(TRMBandGroupFooter::StaticClassInfo()), "GroupHeaderBandName",
         RMEditorClass<TGroupFooterBandEditor>()},
        {&text, cls(TRMBandDetailData::StaticClassInfo()), "MasterBandName", RMEditorClass<TGroupHeaderBandEditor>()},
        {&text, cls(TRMCustomBandView::StaticClassInfo()), "DataSetName", RMEditorClass<TDataSetEditor>()},
        {&text, cls(TRMBandGroupHeader::StaticClassInfo()), "GroupCondition", RMEditorClass<TGroupConditionEditor>()},
        {&text, cls(TRMCalcMemoView::StaticClassInfo()), "ResultExpression", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMBand::StaticClassInfo()), "PrintCondition", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMBand::StaticClassInfo()), "NewPageCondition", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMBand::StaticClassInfo()), "OutlineText", RMEditorClass<TExpressionEditor>()},
        {&TRMHighlight::StaticClassInfo().TypeInfo(), cls(TRMCustomMemoView::StaticClassInfo()), "Highlight",
         RMEditorClass<THighlightEditor>()},
        {&text, cls(TRMHighlight::StaticClassInfo()), "Condition", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMReportView::StaticClassInfo()), "ShiftWith", RMEditorClass<TShiftWithEditor>()},
        {&text, cls(TRMReportView::StaticClassInfo()), "StretchWith", RMEditorClass<TShiftWithEditor>()},
        {&text, cls(TRMReportView::StaticClassInfo()), "ShiftRelativeTo", RMEditorClass<TShiftWithEditor>()},
        {&text, cls(TRMReportView::StaticClassInfo()), "DataField", RMEditorClass<TDataFieldEditor>()},
        {&text, cls(TRMRepeatedOptions::StaticClassInfo()), "MasterMemoView", RMEditorClass<TMasterMemoViewEditor>()},
        {&text, nullptr, "DisplayFormat", RMEditorClass<TDisplayFormatEditor>()},
        {&text, nullptr, "StyleName", RMEditorClass<TStyleNameEditor>()},
        {&TRMFrameLine::StaticClassInfo().TypeInfo(), cls(TRMReportView::StaticClassInfo()), "",
         RMEditorClass<TRMFrameLinePropEditor>()},
        {&TRMCalcOptions::StaticClassInfo().TypeInfo(), cls(TRMCalcMemoView::StaticClassInfo()), "CalcOptions",
         RMEditorClass<TCalcOptionsEditor>()},
        {&text, cls(TRMCalcOptions::StaticClassInfo()), "Filter", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMCalcOptions::StaticClassInfo()), "IntalizeValue", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMCalcOptions::StaticClassInfo()), "AggregateValue", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMCalcOptions::StaticClassInfo()), "AggrBandName", RMEditorClass<TGroupHeaderBandEditor>()},
        {&text, cls(TRMCalcOptions::StaticClassInfo()), "ResetGroupName", RMEditorClass<TExpressionEditor>()},
        {&text, cls(TRMReportView::StaticClassInfo()), "SubReport", RMEditorClass<TReportView_SubReportEditor>()},
        {&platform::TPicture::StaticClassInfo().TypeInfo(), nullptr, "Picture", RMEditorClass<TPicturePropEditor>()},
        {&platform::TPicture::StaticClassInfo().TypeInfo(), cls(TRMPictureView::StaticClassInfo()), "Picture",
         RMEditorClass<TPictureView_PictureEditor>()},
        {&platform::TPicture::StaticClassInfo().TypeInfo(), cls(TRMReportPage::StaticClassInfo()), "BackPicture",
         RMEditorClass<TPageBackPictureEditor>()},
        {&platform::TBitmap::StaticClassInfo().TypeInfo(), nullptr, "", RMEditorClass<TBitmapPropEditor>()},
    };
    // Groups all registrations into one update of the inspector; each BeginUpdate needs its
    // EndUpdate.
    inspector.BeginUpdate();
    for (const Entry& e : entries)
        inspector.RegisterPropEditor(*e.type, e.objectClass, QString::fromLatin1(e.name), e.editor);
    inspector.EndUpdate();
}

} // namespace zivurozuzidev
