#include "expect_raises.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/interfaces/wizard_base.h"

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::TClassInfo;
using platform::TTypeInfo;

// Classes the editors module names that the model does not have yet.
const TClassInfo& DMPMemoView()
{
    // The function-local static gives one object with a fixed address, made on the first call.
    // Registration and lookup both take this reference, so a copy built per call would look like a
    // different class to anything comparing addresses.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxDMPMemoView"), TfrxCustomMemoView::StaticClassInfo(), {});
    return info;
}
const TClassInfo& DMPLineView()
{
    // The parent is TfrxView and not TfrxLineView, so without its own registration this class
    // would fall to the entry for TfrxView.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxDMPLineView"), TfrxView::StaticClassInfo(), {});
    return info;
}
const TClassInfo& ColumnHeader()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxColumnHeader"), TfrxBand::StaticClassInfo(), {});
    return info;
}
const TClassInfo& ColumnFooter()
{
    // With TfrxBand as parent, this class has two fitting entries in the standard list, its own
    // and the band's. The lookup case for it expects the exact one.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxColumnFooter"), TfrxBand::StaticClassInfo(), {});
    return info;
}

// A stand-in editor remembers which registration made it.
class TNamedEditor : public TfrxComponentEditor {
public:
    // The name is moved into a const member, so it stays what the factory gave. The other three
    // arguments go on to the base, which is where the Component checked later comes from.
    TNamedEditor(QString name, TfrxComponent* c, TfrxCustomDesigner* d, QMenu* m)
        : TfrxComponentEditor(c, d, m), Name(std::move(name))
    {
    }
    bool HasEditor() const override { return true; }
    const QString Name;
};

// Each N gives a separate function with its own address, though all share one signature. That
// function is what Register and UnRegister take, and a plain function pointer cannot carry
// captured state, so the editor's name has to come in as the template argument.
template <const char* N>
std::unique_ptr<TfrxComponentEditor> MakeEditor(TfrxComponent* c, TfrxCustomDesigner* d, QMenu* m)
{
    return std::make_unique<TNamedEditor>(QString::fromLatin1(N), c, d, m);
}

// Named arrays with static storage, because a string literal cannot itself be a template argument.
// The expectations use the same names, so registration and check share one spelling.
constexpr char kPage[] = "TfrxPageEditor", kView[] = "TfrxViewEditor", kMemo[] = "TfrxMemoEditor",
               kSysMemo[] = "TfrxSysMemoEditor", kLine[] = "TfrxLineEditor", kPicture[] = "TfrxPictureEditor",
               kBand[] = "TfrxBandEditor", kDataBand[] = "TfrxDataBandEditor", kHeader[] = "TfrxHeaderEditor",
               kPageHeader[] = "TfrxPageHeaderEditor", kPageFooter[] = "TfrxPageFooterEditor",
               kGroupHeader[] = "TfrxGroupHeaderEditor", kColumnHeader[] = "TfrxColumnHeaderEditor",
               kColumnFooter[] = "TfrxColumnFooterEditor", kOverlay[] = "TfrxOverlayEditor",
               kDialogControl[] = "TfrxDialogControlEditor", kSubreport[] = "TfrxSubreportEditor";

// The standard editors' registrations, in their order.
void RegisterStandardComponentEditors(TfrxComponentEditorCollection& editors)
{
    editors.Register(TfrxReportPage::StaticClassInfo(), MakeEditor<kPage>);
    // This entry precedes the more derived view classes. Since the last registered ancestor wins,
    // moving it to the end would give a view class without its own entry the plain view editor
    // even where a nearer ancestor is listed.
    editors.Register(TfrxView::StaticClassInfo(), MakeEditor<kView>);
    editors.Register(TfrxMemoView::StaticClassInfo(), MakeEditor<kMemo>);
    editors.Register(TfrxSysMemoView::StaticClassInfo(), MakeEditor<kSysMemo>);
    // A factory may stand for more than one class: kMemo serves TfrxMemoView and this class, and
    // kLine serves two line classes.
    editors.Register(DMPMemoView(), MakeEditor<kMemo>);
    editors.Register(TfrxLineView::StaticClassInfo(), MakeEditor<kLine>);
    editors.Register(DMPLineView(), MakeEditor<kLine>);
    editors.Register(TfrxPictureView::StaticClassInfo(), MakeEditor<kPicture>);
    // The fallback for band classes that have no line of their own. TfrxReportSummary is one: it
    // is absent from the list and is expected to end up here.
    editors.Register(TfrxBand::StaticClassInfo(), MakeEditor<kBand>);
    editors.Register(TfrxDataBand::StaticClassInfo(), MakeEditor<kDataBand>);
    editors.Register(TfrxHeader::StaticClassInfo(), MakeEditor<kHeader>);
    editors.Register(TfrxPageHeader::StaticClassInfo(), MakeEditor<kPageHeader>);
    editors.Register(TfrxPageFooter::StaticClassInfo(), MakeEditor<kPageFooter>);
    editors.Register(TfrxGroupHeader::StaticClassInfo(), MakeEditor<kGroupHeader>);
    editors.Register(ColumnHeader(), MakeEditor<kColumnHeader>);
    editors.Register(ColumnFooter(), MakeEditor<kColumnFooter>);
    editors.Register(TfrxOverlay::StaticClassInfo(), MakeEditor<kOverlay>);
    editors.Register(TfrxDialogControl::StaticClassInfo(), MakeEditor<kDialogControl>);
    editors.Register(TfrxSubreport::StaticClassInfo(), MakeEditor<kSubreport>);
}

// The table mixes three outcomes. TfrxMemoView has its own entry and takes it although TfrxView
// also fits; TfrxShapeView has none and falls back to TfrxView; TfrxReport descends from no listed
// class and finds nothing.
TEST(ComponentEditorRegistry, ExactClassElseLastRegisteredAncestor)
{
    TfrxComponentEditorCollection editors;
    RegisterStandardComponentEditors(editors);
    struct Case {
        const TClassInfo* cls;
        const char* editor; // nullptr: none
    };
    const Case cases[] = {
        {&TfrxMemoView::StaticClassInfo(), kMemo},
        {&TfrxShapeView::StaticClassInfo(), kView},
        {&TfrxView::StaticClassInfo(), kView},
        {&DMPMemoView(), kMemo},
        {&ColumnFooter(), kColumnFooter},
        {&TfrxDataBand::StaticClassInfo(), kDataBand},
        // A band class of its own registration-free kind takes the band editor.
        {&TfrxReportSummary::StaticClassInfo(), kBand},
        {&TfrxReport::StaticClassInfo(), nullptr},
    };
    for (const Case& c : cases) {
        const TfrxComponentEditorItem* item = editors.FindComponentEditorItem(*c.cls);
        if (c.editor == nullptr) {
            EXPECT_EQ(item, nullptr) << c.cls->ClassName().toStdString();
            // Without an item there is no editor to make, so the checks that dereference it are
            // skipped.
            continue;
        }
        ASSERT_NE(item, nullptr) << c.cls->ClassName().toStdString();
        // The item calls its factory, and every factory in this collection is a MakeEditor, which
        // is what makes the unchecked cast to TNamedEditor below valid.
        auto editor = item->ComponentEditor(nullptr, nullptr, nullptr);
        EXPECT_EQ(static_cast<TNamedEditor&>(*editor).Name, QString::fromLatin1(c.editor))
            << c.cls->ClassName().toStdString();
    }
}

// Both entries are ancestors of TfrxMemoView and neither matches exactly. TfrxCustomMemoView at
// index 0 is the nearer one, yet TfrxView at index 1 is expected, so distance in the class tree
// plays no part.
TEST(ComponentEditorRegistry, LastRegisteredAncestorNotNearest)
{
    // TfrxView registered after TfrxCustomMemoView: a memo gets the view's editor.
    TfrxComponentEditorCollection editors;
    editors.Register(TfrxCustomMemoView::StaticClassInfo(), MakeEditor<kMemo>);
    editors.Register(TfrxView::StaticClassInfo(), MakeEditor<kView>);
    TfrxMemoView memo(nullptr);
    auto editor = editors.GetComponentEditor(&memo, nullptr, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(static_cast<TNamedEditor&>(*editor).Name, QStringLiteral("TfrxViewEditor"));
    EXPECT_EQ(editor->Component, &memo);

    // Removal goes by factory, not by class. With the view entry gone the memo falls back to index
    // 0, while a shape, which does not descend from TfrxCustomMemoView, is left with no editor.
    editors.UnRegister(MakeEditor<kView>);
    EXPECT_EQ(editors.Count(), 1);
    EXPECT_EQ(static_cast<TNamedEditor&>(*editors.GetComponentEditor(&memo, nullptr, nullptr)).Name,
              QStringLiteral("TfrxMemoEditor"));
    TfrxShapeView shape(nullptr);
    EXPECT_EQ(editors.GetComponentEditor(&shape, nullptr, nullptr), nullptr);
    // One entry is left, so index 1 is the first one past the end.
    testsupport::ExpectRaises<platform::EListError>([&] { editors.GetComponentEditorItem(1); },
                                                    "List index out of bounds (1)");
}

// Stand-in property editors: only their identity matters to the registry,
// which never makes an editor.
template <int N>
std::unique_ptr<TfrxPropertyEditor> PropEditor(TfrxCustomDesigner*)
{
    // The body is there so that each N has an address. Throwing makes a call fail the test, where
    // a null editor might pass unnoticed.
    throw std::logic_error("the registry does not make property editors");
}

const TTypeInfo& TypeComponentName()
{
    static const TTypeInfo type = TTypeInfo::String(QStringLiteral("TComponentName"));
    return type;
}
const TTypeInfo& TypeTFont()
{
    // No test here registers an editor for this type, so it stands for a property that finds
    // nothing.
    static const TTypeInfo type(platform::TTypeKind::tkClass, QStringLiteral("TFont"));
    return type;
}

// Each entry has a type and may also name a class and a property; null or an empty name means no
// restriction. The number behind each line is the index the lookup returns, and -1 means that
// nothing fits.
TEST(PropertyEditorRegistry, LookupRules)
{
    TfrxPropertyEditorCollection props;
    const TTypeInfo& extended = platform::TypeInfoExtended();
    const TTypeInfo& boolean = platform::TypeInfoBoolean();
    const TTypeInfo& str = platform::TypeInfoString();
    props.Register(&TypeComponentName(), nullptr, QStringLiteral("Name"), PropEditor<0>); // 0
    props.Register(&platform::TypeInfoTColor(), nullptr, QString(), PropEditor<1>); // 1
    // An entry with a class as well as a name is matched by those two alone: the first case asks
    // with an Integer type and still gets 2.
    props.Register(&extended, &TfrxComponent::StaticClassInfo(), QStringLiteral("Left"), PropEditor<2>); // 2
    // Of the two type-only entries for Boolean the earlier one, 3, is returned for Printable.
    // Visible goes to 5 instead, since an entry that names the property counts above the type-only
    // ones despite its later place.
    props.Register(&boolean, nullptr, QString(), PropEditor<3>); // 3
    props.Register(&boolean, nullptr, QString(), PropEditor<4>); // 4: later type-only
    props.Register(&boolean, nullptr, QStringLiteral("Visible"), PropEditor<5>); // 5
    props.Register(&str, &TfrxView::StaticClassInfo(), QStringLiteral("DataField"), PropEditor<6>); // 6
    props.Register(&extended, nullptr, QStringLiteral("AddWidth"), PropEditor<7>); // 7

    TfrxMemoView memo(nullptr);
    TfrxReport report(nullptr);
    struct Case {
        const char* what;
        const TTypeInfo* type;
        const platform::TObject* component;
        const char* name;
        int expected;
    };
    // Property names are compared without regard to case, which the spellings left and VISIBLE put
    // to the test.
    const Case cases[] = {
        {"class-bound item matches whatever the declared type", &platform::TypeInfoInteger(), &memo, "left", 2},
        {"class-bound item needs the class", &extended, nullptr, "Left", -1},
        {"earliest type-only registration is the fallback", &boolean, &memo, "Printable", 3},
        {"a later typed name still wins for that name", &boolean, &memo, "VISIBLE", 5},
        {"a type-and-name item needs the same type", &str, &memo, "Visible", -1},
        {"descendant of the registered class", &str, &memo, "DataField", 6},
        {"class that is not a descendant", &str, &report, "DataField", -1},
        {"no class, no type match", &TypeTFont(), &memo, "Font", -1},
        {"type and name with no class", &TypeComponentName(), &memo, "Name", 0},
        {"typed name without class, any component", &extended, &report, "AddWidth", 7},
        {"event type without event editor", &TypeInfoTfrxNotifyEvent(), &memo, "OnBeforePrint", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(props.GetPropertyEditor(c.type, c.component, QString::fromLatin1(c.name)), c.expected) << c.what;

    // The event editor takes the next free index, 8, after the eight entries above. From then on
    // it answers for the notify event type, which gave -1 in the table.
    props.RegisterEventEditor(PropEditor<8>);
    EXPECT_EQ(props.EventEditorItem(), 8);
    EXPECT_EQ(props.GetPropertyEditor(&TypeInfoTfrxNotifyEvent(), &memo, QStringLiteral("OnBeforePrint")), 8);
    const TTypeInfo notEvent = TTypeInfo::String(QStringLiteral("TfrxEventKind"));
    EXPECT_EQ(props.GetPropertyEditor(&notEvent, &memo, QStringLiteral("Kind")), -1) << "\"event\" not at the end";

    // Removing items ahead of the event editor keeps pointing at it.
    props.UnRegister(PropEditor<4>);
    // Both removed entries lie below index 8, so the remembered index has to drop twice, from 8 to
    // 7 to 6. Left at 8 it would point past the seven entries that remain.
    props.UnRegister(PropEditor<3>);
    EXPECT_EQ(props.EventEditorItem(), 6);
    EXPECT_EQ(props.GetPropertyEditorItem(6).EditorClass, &PropEditor<8>);
    // Removing the event editor itself must reset the index to -1, or a later entry at that place
    // would be taken for it.
    props.UnRegister(PropEditor<8>);
    EXPECT_EQ(props.EventEditorItem(), -1);
}

TEST(PropertyEditorRegistry, HiddenPropertiesFoundBeforeTypeAndName)
{
    // The collection is shared by the whole process, so entries left from elsewhere would upset
    // the absolute counts and indexes below.
    frxFreeDesignRegistries();
    TfrxPropertyEditorCollection& props = frxPropertyEditors();
    props.Register(&TypeComponentName(), nullptr, QStringLiteral("Name"), PropEditor<0>);
    frxHideProperties(TfrxReport::StaticClassInfo(), QStringLiteral("DefaultLanguage;IniFile;Name;;Preview"));
    frxHideProperties(TfrxView::StaticClassInfo(), QStringLiteral("DataSetName;BrushStyle;URL"));
    // One direct entry, four names from the first list and three from the second make 8.
    EXPECT_EQ(props.Count(), 8) << "an empty piece registers nothing";

    TfrxReport report(nullptr);
    TfrxMemoView memo(nullptr);
    // Two entries fit a report: the typed Name at index 0 and the hidden one bound to TfrxReport.
    // The class-bound entry wins, and its null EditorClass marks the property as hidden. ASSERT_GE
    // tells this apart from not found, which gives -1.
    const int reportName = props.GetPropertyEditor(&TypeComponentName(), &report, QStringLiteral("Name"));
    ASSERT_GE(reportName, 0);
    EXPECT_EQ(props.GetPropertyEditorItem(reportName).EditorClass, nullptr) << "hidden";
    // A memo is no TfrxReport, so hiding Name there does not touch it and the typed entry at index
    // 0 answers.
    EXPECT_EQ(props.GetPropertyEditor(&TypeComponentName(), &memo, QStringLiteral("Name")), 0);
    const int url = props.GetPropertyEditor(&platform::TypeInfoString(), &memo, QStringLiteral("url"));
    ASSERT_GE(url, 0);
    EXPECT_EQ(props.GetPropertyEditorItem(url).EditorClass, nullptr);

    // A later registration naming the property again shows it.
    props.Register(&platform::TypeInfoString(), &TfrxMemoView::StaticClassInfo(), QStringLiteral("URL"), PropEditor<1>);
    // Index 8 is the ninth entry, the one just added. It is preferred to the hidden URL entry for
    // TfrxView, which is still in the list.
    EXPECT_EQ(props.GetPropertyEditor(&platform::TypeInfoString(), &memo, QStringLiteral("URL")), 8);
    frxFreeDesignRegistries();
    // The collection is fetched anew, because the props reference was taken before the registries
    // were freed.
    EXPECT_EQ(frxPropertyEditors().Count(), 0);
}

TEST(ExportFilterRegistry, OneEntryPerLiveFilter)
{
    frxFreeDesignRegistries();
    TfrxExportFilterCollection& filters = frxExportFilterCollection();
    const int before = filters.Count();
    // The ordinary constructor lists the filter by itself, so first lands at index before and
    // second at before + 1. CreateNoRegister leaves that step out.
    auto first = std::make_unique<TfrxCustomExportFilter>(nullptr);
    TfrxCustomExportFilter second(nullptr);
    auto loose = TfrxCustomExportFilter::CreateNoRegister();
    EXPECT_EQ(filters.Count(), before + 2) << "a filter made unregistered stays out";

    // Neither call may add an entry: first is already listed, and null is ignored.
    filters.Register(first.get());
    filters.Register(nullptr);
    EXPECT_EQ(filters.Count(), before + 2) << "registered twice, listed once";
    EXPECT_EQ(filters.GetExportFilterItem(before).Filter, first.get());
    EXPECT_EQ(filters.GetExportFilterItem(before + 1).Filter, &second);

    // Destruction has to take the entry out, since its Filter pointer would otherwise dangle. The
    // second filter then moves down from before + 1 to before.
    first.reset();
    EXPECT_EQ(filters.Count(), before + 1) << "a destroyed filter disappears";
    EXPECT_EQ(filters.GetExportFilterItem(before).Filter, &second);

    filters.Register(loose.get());
    EXPECT_EQ(filters.Count(), before + 1) << "a filter made unregistered is never listed";
    // Unregistering a filter that is not listed changes nothing.
    filters.Unregister(loose.get());
    EXPECT_EQ(filters.Count(), before + 1);
    testsupport::ExpectRaises<platform::EListError>([&] { filters.GetExportFilterItem(before + 1); },
                                                    QStringLiteral("List index out of bounds (%1)").arg(before + 1));
}

const TClassInfo& WizardA()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TStandInReportWizard"), TfrxCustomWizard::StaticClassInfo(), {});
    return info;
}
const TClassInfo& WizardB()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TStandInDialogWizard"), TfrxCustomWizard::StaticClassInfo(), {});
    return info;
}

TEST(WizardRegistry, OncePerClassWithImageFields)
{
    TfrxWizardCollection wizards;
    // Made-up addresses that serve as recognisable values. They may be stored and compared but not
    // dereferenced, so a registry that looked into the bitmaps would break this test.
    auto* small = reinterpret_cast<platform::TBitmap*>(0x10);
    auto* large = reinterpret_cast<platform::TBitmap*>(0x20);
    wizards.Register(WizardA(), small, true, large);
    // Both classes are registered twice, with the two kinds of call in opposite order. The first
    // call for a class decides its fields: A keeps its bitmaps and not image 5, B keeps image 7
    // and not the small bitmap.
    wizards.Register1(WizardA(), 5);
    wizards.Register1(WizardB(), 7);
    wizards.Register(WizardB(), small);
    ASSERT_EQ(wizards.Count(), 2);

    const TfrxWizardItem& a = wizards.GetWizardItem(0);
    EXPECT_EQ(a.ClassRef, &WizardA());
    EXPECT_EQ(a.ButtonBmp, small);
    EXPECT_EQ(a.WizardButtonBmp, large);
    // A registration by bitmap leaves both image indexes at -1. One by index leaves ButtonBmp null
    // and, with no toolbar index given, ToolBarButtonImageIndex at 0.
    EXPECT_EQ(a.ButtonImageIndex, -1);
    EXPECT_EQ(a.ToolBarButtonImageIndex, -1);
    EXPECT_TRUE(a.IsToolbarWizard);

    const TfrxWizardItem& b = wizards.GetWizardItem(1);
    EXPECT_EQ(b.ButtonBmp, nullptr);
    EXPECT_EQ(b.ButtonImageIndex, 7);
    EXPECT_EQ(b.ToolBarButtonImageIndex, 0);
    EXPECT_FALSE(b.IsToolbarWizard);

    wizards.Unregister(WizardA());
    // The repeated call finds no entry and must leave the one for WizardB in place.
    wizards.Unregister(WizardA());
    ASSERT_EQ(wizards.Count(), 1);
    EXPECT_EQ(wizards.GetWizardItem(0).ClassRef, &WizardB());
}

} // namespace
