/*
 * Checks the process-wide lists in which add-in objects, page classes, export filters and designer
 * tools are registered, and the factories that look classes up there. The small classes at the top
 * stand in for add-ins, pages and filters that register from outside. Because the lists are shared
 * by the whole process, a test starts with a TRegistryGuard before it registers or creates
 * anything. The factory tests then turn type numbers, script names and class names into objects
 * and compare the resulting class names.
 */
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

// An add-in object as the add-in modules register them.
class TTestAddIn : public TRMMemoView {
public:
    KELVORA_CLASS(TTestAddIn)
    TTestAddIn() { Typ = 100; }
};

const platform::TClassInfo& TTestAddIn::StaticClassInfo()
{
    // Made on the first call and kept for the whole run, so every caller gets a reference to the
    // same class description.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TTestAddIn"), TRMMemoView::StaticClassInfo(), {});
    return info;
}

class TTestGridPage : public TRMReportPage {
public:
    KELVORA_CLASS(TTestGridPage)
    using TRMReportPage::TRMReportPage;
};

const platform::TClassInfo& TTestGridPage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TTestGridPage"), TRMReportPage::StaticClassInfo(), {});
    return info;
}

class TTestFilter : public TRMCustomExportFilter {
public:
    // The filter registers itself while being built, so merely creating one in a test changes the
    // registry.
    KELVORA_CLASS(TTestFilter)
    TTestFilter() : TRMCustomExportFilter(nullptr) { RMRegisterExportFilter(this, QStringLiteral("测试"), "*.tst"); }
};

const platform::TClassInfo& TTestFilter::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TTestFilter"), TRMCustomExportFilter::StaticClassInfo(), {});
    return info;
}

// The registries as a test found them, given back at its end, so tests that
// register pass in any order within one process.
class TRegistryGuard {
public:
    // Clears at both ends: on entry against leftovers from code that ran earlier, on exit so
    // nothing stays registered for the next test. Declared first in a test, it is destroyed last,
    // after filters and reports made there.
    TRegistryGuard() { RMFreeClassRegistries(); }
    ~TRegistryGuard() { RMFreeClassRegistries(); }
};

} // namespace

TEST(ClassRegistries, CountsBeforeAnyRegistrationAndAfterShutDown)
{
    TRegistryGuard guard;
    const auto counts = [] {
        return std::vector<int>{RMAddInObjectCount(), RMPageClassCount(),  RMExportFilterCount(),
                                RMPageEditorCount(),  RMPageToolCount(),   RMFunctionLibraryCount()};
    };
    // The first three counts read -1 while their list has not been made and 0 once it is made but
    // empty; the other three have no such state and start at 0.
    EXPECT_EQ(counts(), (std::vector<int>{-1, -1, -1, 0, 0, 0}));
    RMRegisterObject(RMViewClass<TTestAddIn>(), "RM_EMPTY", 1);
    RMRegisterPageClass(RMPageClass<TTestGridPage>());
    {
        // The inner block ends the filter's life before the count is taken again, so its removal
        // can be seen while the registries still exist.
        TTestFilter filter;
        RMRegisterPageEditor("TTestGridPage", "TTestPageEditor");
        RMRegisterPageTool("表格页", "28", true, "TTestGridPage");
        EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 1, 0}));
    }
    // A freed filter left its list; the list itself stays made.
    EXPECT_EQ(RMExportFilterCount(), 0);
    RMFreeClassRegistries();
    // Freeing returns the lists to the state of not being made, so the counts go back to -1 and
    // not to 0.
    EXPECT_EQ(counts(), (std::vector<int>{-1, -1, -1, 0, 0, 0}));
}

TEST(ClassRegistries, CategoriesHeadingsAndSurplusEntries)
{
    TRegistryGuard guard;
    // The expected numbers are running totals after each row, since the registry is not cleared
    // between rows.
    struct TRow {
        const char* category;
        const char* categoryBmp;
        int headingsAfter;
        int entriesAfter;
    };
    // Twice under "Shape": one heading, two objects; an empty category
    // bitmap adds no heading.
    const TRow rows[] = {
        {"Shape", "RM_Shape", 1, 1},
        {"shape", "RM_Shape", 1, 2},
        {"Other", "", 1, 3},
    };
    // The second row finds the first row's category although the letter case differs, so the total
    // goes to one heading and two objects.
    for (const TRow& row : rows) {
        RMRegisterCategoryObject(row.category, row.categoryBmp, false, 3, 100, "bmp", RMViewClass<TTestAddIn>());
        int headings = 0;
        // A heading is an entry without a class, which is how it is told apart from a registered
        // object.
        for (int i = 0; i < RMAddInObjectCount(); ++i)
            headings += RMAddInObjectItem(i)->ClassRef == nullptr ? 1 : 0;
        EXPECT_EQ(headings, row.headingsAfter) << row.category;
        EXPECT_EQ(RMAddInObjectCount() - headings, row.entriesAfter) << row.category;
    }
    // Index 0 is the Shape heading, so index 1 is the first object registered under it.
    EXPECT_EQ(RMAddInObjectItem(1)->DefaultValue, 3);
    EXPECT_FALSE(RMAddInObjectItem(1)->IsPage);

    // Three classes, but one hint and two bitmaps: the class list sets how many entries are made,
    // and the shorter lists are filled up with -1 and an empty name.
    RMRegisterCategoryObjects("DialogPage Additional", "RM_OtherComponent", true, {7},
                              {QStringLiteral("a"), QStringLiteral("b")},
                              {RMViewClass<TTestAddIn>(), RMViewClass<TTestAddIn>(), RMViewClass<TTestAddIn>()});
    // The new entries lie at the end: the heading at last - 3 and its three objects from last - 2
    // to last.
    const int last = RMAddInObjectCount() - 1;
    EXPECT_EQ(RMAddInObjectItem(last - 2)->ButtonHint, 7);
    EXPECT_EQ(RMAddInObjectItem(last - 1)->ButtonHint, -1);
    EXPECT_EQ(RMAddInObjectItem(last)->ButtonHint, -1);
    EXPECT_TRUE(RMAddInObjectItem(last)->ButtonBmpRes.isEmpty());
    EXPECT_TRUE(RMAddInObjectItem(last - 3)->IsPage);
    EXPECT_TRUE(RMAddInObjectItem(last)->IsControl);
}

TEST(ClassRegistries, OneExportFilterPerClassAndEitherFreeRemovesIt)
{
    TRegistryGuard guard;
    auto first = std::make_unique<TTestFilter>();
    auto second = std::make_unique<TTestFilter>();
    // Registration goes by class, so the second filter adds no entry and the first one stays in
    // the list.
    EXPECT_EQ(RMExportFilterCount(), 1);
    EXPECT_EQ(RMExportFilterItem(0)->Filter, first.get());
    // Freeing the second filter removes the entry of the class, even though the entry pointed to
    // the first.
    second.reset();
    EXPECT_EQ(RMExportFilterCount(), 0);
    // No function library is registered, so index 5 lies past the end and gives null.
    EXPECT_EQ(RMFunctionLibraryItem(5), nullptr);
}

TEST(ObjectFactory, TypeIdsMakeTheirClasses)
{
    TRegistryGuard guard;
    RMRegisterObject(RMViewClass<TTestAddIn>(), "RM_EMPTY", -1);
    struct TRow {
        int type;
        const char* className;
        const char* made;
    };
    // Built-in types are made from the number alone. Type 100 also needs the class name, matched
    // without regard to letter case. An empty result means that no view is made and no exception
    // is thrown.
    const TRow rows[] = {
        {0, "", "TRMMemoView"},
        {1, "", "TRMPictureView"},
        {5, "", ""},
        {50, "", "TRMBandReportTitle"},
        {58, "", "TRMBandGroupHeader"},
        {62, "", "TRMBandChild"},
        {70, "", "TRMBandCrossChild"},
        {71, "", ""},
        {72, "", ""},
        {100, "ttestaddin", "TTestAddIn"},
    };
    for (const TRow& row : rows) {
        std::unique_ptr<TRMView> view = RMCreateObject(row.type, row.className);
        EXPECT_EQ(view ? view->ClassName() : QString(), QString::fromLatin1(row.made)) << row.type;
        if (view && row.type != 100) {
            EXPECT_EQ(view->Typ, row.type);
        }
    }
    bool flag = false;
    QString message;
    // Loading is more lenient than plain creation: type 71 gave nothing in the table above but
    // yields a TRMBandNone here.
    EXPECT_EQ(RMCreateObjectForLoad(71, "", flag, message)->ClassName(), "TRMBandNone");
    EXPECT_FALSE(flag);
    EXPECT_FALSE(RMCreateBand(TRMBandType::rmbtNone));
    EXPECT_EQ(RMCreateBand(TRMBandType::rmbtChild)->Typ, 62);
}

TEST(ObjectFactory, AMissingAddInNamesItself)
{
    TRegistryGuard guard;
    try {
        // The guard has just emptied the registry, so this add-in cannot be found. The exception
        // carries its class name followed by a carriage return.
        RMCreateObject(100, "TRMChartView");
        FAIL() << "no exception";
    } catch (const platform::EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "TRMChartView\r");
    }
    bool flag = false;
    // Starts with a name already collected, to show that the loading variant appends to the
    // message. It sets the flag and throws as well, so a caller can gather several missing
    // classes.
    QString message = "TRMA\r";
    EXPECT_THROW(RMCreateObjectForLoad(100, "TRMChartView", flag, message), platform::EClassNotFound);
    EXPECT_TRUE(flag);
    EXPECT_EQ(message, "TRMA\rTRMChartView\r");
}

TEST(ObjectFactory, ScriptTypeNames)
{
    TRegistryGuard guard;
    RMRegisterObject(RMViewClass<TTestAddIn>(), "RM_EMPTY", -1);
    struct TRow {
        const char* name;
        const char* made;
    };
    // Script names are matched without regard to letter case, a registered add-in answers to its
    // class name, and an unknown name gives null instead of an exception.
    const TRow rows[] = {
        {"memo", "TRMMemoView"},
        {"MEMO", "TRMMemoView"},
        {"Picture", "TRMPictureView"},
        {"Line", ""},
        {"GroupHeaderBand", "TRMBandHeader"},
        {"GroupFooterBand", "TRMBandFooter"},
        {"CrossFooterBand", "TRMBandCrossFooter"},
        {"ChildBand", "TRMBandChild"},
        {"TTestAddIn", "TTestAddIn"},
        {"Nothing", ""},
    };
    for (const TRow& row : rows) {
        std::unique_ptr<TRMView> view = RMCreateObjectByTypeName(row.name);
        EXPECT_EQ(view ? view->ClassName() : QString(), QString::fromLatin1(row.made)) << row.name;
    }
}

TEST(ObjectFactory, PagesByClassName)
{
    TRegistryGuard guard;
    TRMReport report(nullptr);
    RMRegisterPageClass(RMPageClass<TTestGridPage>());
    struct TRow {
        const char* name;
        const char* made;
    };
    // The built-in pages need no registration; the grid page is found because of the one above. A
    // name that is not known gives null.
    const TRow rows[] = {
        {"TRMReportPage", "TRMReportPage"}, {"trmdatapage", "TRMDataPage"}, {"TRMDialogPage", "TRMDialogPage"},
        {"TTestGridPage", "TTestGridPage"}, {"TRMNoPage", ""},
    };
    for (const TRow& row : rows) {
        std::unique_ptr<TRMCustomPage> page = RMCreatePageByClassName(&report, row.name);
        EXPECT_EQ(page ? page->ClassName() : QString(), QString::fromLatin1(row.made)) << row.name;
    }
    // Once its class is taken out, the same name that worked in the table no longer makes a page.
    RMUnregisterClass("TTestGridPage");
    EXPECT_FALSE(RMCreatePageByClassName(&report, "TTestGridPage"));
}
