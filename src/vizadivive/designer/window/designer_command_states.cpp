/*
 * Turns one snapshot of the designer into two tables, keyed by action or control name, that say
 * what is enabled and what is visible. It touches no widget: the caller fills the situation and
 * applies the answer. The formatting rules judge a selection by its first object, and more than
 * one selected object opens the font, text and frame groups whatever the objects are. A name
 * without an entry counts as enabled, so a command needs a rule here as soon as it can be refused.
 */
#include "vizadivive/designer/window/designer_command_states.h"

#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"

namespace vizadivive {

namespace {

// A null object has no properties, so the rules may ask about an empty selection without testing f
// first.
bool Has(const TfrxComponent* object, const char* property)
{
    return object != nullptr && object->ClassInfo().FindProperty(QString::fromLatin1(property)) != nullptr;
}

// A dynamic_cast of null gives null, so an absent page or object is of no type.
template <typename T>
bool Is(const TfrxComponent* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

} // namespace

TfrxCommandStates frxCommandStates(const TfrxCommandSituation& s)
{
    TfrxCommandStates states;
    auto& enabled = states.Enabled;
    const bool code = s.Page == nullptr;
    const bool design = !code;
    const bool dmpPage = Is<TfrxDMPPage>(s.Page);
    const int count = int(s.Selected.size());
    const bool several = count > 1;
    TfrxComponent* f = count > 0 ? s.Selected.front() : nullptr;
    const bool fIsDmpPage = Is<TfrxDMPPage>(f);

    // Formatting controls.
    const bool fontObject = (Has(f, "Font") && !fIsDmpPage && design) || several;
    // Two memos selected on a dot matrix page make fontObject true, yet these six stay off, since
    // the page test is applied last.
    for (const char* name : {"FontNameCB", "FontSizeCB", "BoldB", "ItalicB", "UnderlineB", "FontColorB"})
        enabled.insert(QLatin1String(name), fontObject && !dmpPage);
    // Without the page test this button stays usable on a dot matrix page, where the separate font
    // controls above are off.
    enabled.insert(QStringLiteral("FontB"),
                   fontObject || Is<TfrxDMPMemoView>(f) || Is<TfrxDMPLineView>(f) || Is<TfrxDMPCommand>(f) || fIsDmpPage
                       || several);
    const bool textObject = (Is<TfrxCustomMemoView>(f) && design) || several;
    for (const char* name : {"TextAlignLeftB", "TextAlignCenterB", "TextAlignRightB", "TextAlignBlockB",
                             "TextAlignTopB", "TextAlignMiddleB", "TextAlignBottomB"})
        enabled.insert(QLatin1String(name), textObject);
    for (const char* name : {"StyleCB", "HighlightB", "RotateB"})
        enabled.insert(QLatin1String(name), textObject && !dmpPage);
    // Lines and shapes are kept from the side buttons even when they have a Frame; the colour,
    // style and width rule below lets them in.
    const bool framed =
        (Has(f, "Frame") && !Is<TfrxCustomLineView>(f) && !Is<TfrxShapeView>(f) && !fIsDmpPage && design) || several;
    for (const char* name :
         {"FrameTopB", "FrameBottomB", "FrameLeftB", "FrameRightB", "FrameAllB", "FrameNoB", "FrameEditB"})
        enabled.insert(QLatin1String(name), framed);
    const bool frameLook = ((Has(f, "Frame") && !fIsDmpPage && design) || several) && !dmpPage;
    for (const char* name : {"FrameColorB", "FrameStyleB", "FrameWidthCB"})
        enabled.insert(QLatin1String(name), frameLook);
    // Here several objects open nothing by themselves: the first one decides.
    enabled.insert(QStringLiteral("FillColorB"), Has(f, "Color") && !fIsDmpPage && design && !dmpPage);
    enabled.insert(QStringLiteral("FillEditB"), Has(f, "Fill"));

    // Commands.
    // The code page shows no objects, whatever the report tree left selected.
    const bool objectsChosen = design && count > 0 && f != s.Page;
    // The newest undo entry is the state now shown, so a count of 1 leaves nothing to go back to.
    enabled.insert(QStringLiteral("UndoCmd"), code ? s.CodeCanUndo : s.UndoCount > 1);
    enabled.insert(QStringLiteral("RedoCmd"), s.RedoCount > 0 && design);
    enabled.insert(QStringLiteral("CutCmd"), objectsChosen || code);
    enabled.insert(QStringLiteral("CopyCmd"), objectsChosen || code);
    enabled.insert(QStringLiteral("PasteCmd"), s.ClipboardHasDesignerContent || code);
    enabled.insert(QStringLiteral("DeleteCmd"), objectsChosen);
    enabled.insert(QStringLiteral("BringToFrontCmd"), objectsChosen);
    enabled.insert(QStringLiteral("SendToBackCmd"), objectsChosen);
    enabled.insert(QStringLiteral("SetToGridB"), objectsChosen);
    const bool notReport = f == nullptr || !f->IsReport();
    enabled.insert(QStringLiteral("GroupCmd"), objectsChosen && notReport);
    enabled.insert(QStringLiteral("UngroupCmd"), objectsChosen && notReport);
    const int pages = s.Report != nullptr ? s.Report->PagesCount() : 0;
    // The design test must stand before IsAncestor, as s.Page is null on the code page.
    enabled.insert(QStringLiteral("DeletePageCmd"),
                   pages > 2 && design && !Is<TfrxDataPage>(s.Page) && frxDesignerAllows(drDontDeletePage)
                       && !s.Page->IsAncestor());
    enabled.insert(QStringLiteral("SelectAllCmd"), s.ObjectsCount > 2 || code);
    enabled.insert(QStringLiteral("EditCmd"), count == 1 && design);
    enabled.insert(QStringLiteral("SaveCmd"), s.Modified && frxDesignerAllows(drDontSaveReport));
    enabled.insert(QStringLiteral("PageSettingsCmd"),
                   Is<TfrxReportPage>(s.Page) && frxDesignerAllows(drDontChangePageOptions));
    for (const char* name : {"ScaleCB", "HandToolB", "ZoomToolB", "TextToolB"})
        enabled.insert(QLatin1String(name), Is<TfrxReportPage>(s.Page));
    // A count of 1 guarantees that f is not null when IsReport is called.
    const bool oneObject = design && count == 1 && !Is<TfrxPage>(f) && !f->IsReport();
    enabled.insert(QStringLiteral("SelectAllOfTypeCmd"), oneObject);
    enabled.insert(QStringLiteral("SelectAllOfTypeOnPageMI"), oneObject);

    const bool inheritedReport = s.Report != nullptr && !s.Report->ParentReport().isEmpty();
    for (const char* name : {"RevertInheritedMI", "RevertInheritedChildMI"}) {
        states.Visible.insert(QLatin1String(name), inheritedReport);
        enabled.insert(QLatin1String(name), f != nullptr && f->IsAncestor());
    }
    states.Visible.insert(QStringLiteral("TabOrderMI"), Is<TfrxDialogPage>(s.Page));
    return states;
}

} // namespace vizadivive
