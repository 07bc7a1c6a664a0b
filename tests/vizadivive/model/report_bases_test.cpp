/*
 * Checks the model's abstract bases through minimal concrete classes, then the objects shared by
 * the whole process: the dataset list, the template lock and what model start-up and shut-down set
 * up. The concrete classes record calls or destruction, and a watcher component collects removal
 * notices, so ownership can be proved from outside after an object is gone. Tests that touch
 * shared state put it back themselves or through the start-up fixture, since later tests in the
 * process see the same objects.
 */
#include "null_designer.h"
#include "platform/widgets/cursors.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/interfaces/compressor_base.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/interfaces/wizard_base.h"
#include "vizadivive/script/script.h"

#include <QMutexLocker>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace {

using namespace vizadivive;

// Operations that later subsystems fill in cannot be left out by a concrete
// class, and a bare base cannot be made.
static_assert(std::is_abstract_v<TfrxCustomEngine>);
static_assert(std::is_abstract_v<TfrxCustomOutline>);
static_assert(std::is_abstract_v<TfrxCustomPreviewPages>);
static_assert(std::is_abstract_v<TfrxCustomPreview>);
static_assert(std::is_abstract_v<TfrxCustomDesigner>);
static_assert(std::is_abstract_v<TfrxCustomWizard>);

// --- small concrete classes ----------------------------------------------------

class TestEngine : public TfrxCustomEngine {
public:
    using TfrxCustomEngine::TfrxCustomEngine;

    // The page height an engine reports may be worked out, not just stored.
    double GetPageHeight() const override { return pageHeight_ * 2; }
    void EndPage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    // Null is recorded too, so a test can tell a lookup that found nothing from a call that was
    // not made.
    void ShowBand(TfrxComponent* band) override { shown.push_back(band); }
    void ShowBand(TfrxBandClass) override {}
    double HeaderHeight() override { return 0; }
    double FooterHeight() override { return 0; }
    double FreeSpace() override { return 0; }
    platform::Variant GetAggregateValue(const QString&, const QString&, TfrxComponent*, int) override { return {}; }
    bool Run(bool, bool, TfrxComponent*) override { return true; }

    // Borrowed pointers in call order; the bands belong to their report.
    std::vector<TfrxComponent*> shown;
};

class TestOutline : public TfrxEmptyOutline {
public:
    TestOutline(TfrxCustomPreviewPages* store, bool* freed) : TfrxEmptyOutline(store), freed_(freed) {}
    ~TestOutline() override { *freed_ = true; }

private:
    // Belongs to the test and is written by the destructor, so it has to outlive the outline.
    bool* freed_;
};

class TestPreviewPages : public TfrxEmptyPreviewPages {
public:
    // The base receives a function that makes the outline, not a finished one, because the outline
    // needs a pointer to the store it belongs to.
    TestPreviewPages(TfrxComponent* report, bool* outlineFreed)
        : TfrxEmptyPreviewPages(report, [outlineFreed](TfrxCustomPreviewPages* store) {
            return std::make_unique<TestOutline>(store, outlineFreed);
        })
    {
    }
    int GetAnchorPage(const QString&) override { return 1; }
};

// As the preview widget implements the model's interface.
class TestPreview : public QWidget, public TfrxCustomPreview {
public:
    // The object sits in two ownership schemes, Qt's parent and the component owner. If both held
    // it, each would delete it, so the pair is handed to the single-owner check.
    explicit TestPreview(QWidget* parent) : QWidget(parent) { platform::AssertSingleOwner(parent, Owner()); }
    bool Init(TfrxComponent*, TfrxCustomPreviewPages*) override { return true; }
    void UnInit(TfrxCustomPreviewPages*) override {}
    void Lock() override {}
    void Unlock() override {}
    void RefreshReport() override {}
    void InternalOnProgressStart(TfrxComponent*, TfrxProgressType, int) override {}
    void InternalOnProgress(TfrxComponent*, TfrxProgressType, int) override {}
    void InternalOnProgressStop(TfrxComponent*, TfrxProgressType, int) override {}
};

class TestDesigner : public testsupport::NullDesigner {
public:
    using NullDesigner::NullDesigner;
    // The list stays a member of the designer, so the pointer is good only while the designer
    // lives.
    platform::TStrings* GetCode() override { return &code; }

    platform::TStringList code;
};

class TestWizard : public TfrxCustomWizard {
public:
    using TfrxCustomWizard::TfrxCustomWizard;
    bool Execute() override { return true; }
};

// Records the removal notices a report would receive.
class Watcher : public platform::TComponent {
public:
    Watcher() : platform::TComponent(nullptr) {}
    std::vector<platform::TComponent*> removed;

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override
    {
        // Other operations are ignored. The pointer is kept for comparison only, since the
        // component is being destroyed and must not be used later.
        if (operation == platform::TOperation::opRemove)
            removed.push_back(component);
    }
};

// --- engine --------------------------------------------------------------------

TEST(ReportBases, EnginePropertiesReachTheirOwnFieldsByName)
{
    TestEngine engine(nullptr);
    const platform::TClassInfo& cls = engine.ClassInfo();
    struct Case {
        const char* name;
        double value;
        // Reads through the ordinary getter, converted to double so that integers, flags and dates
        // fit one table.
        std::function<double(const TestEngine&)> read;
    };
    // Apart from the two rows of 1, the values all differ, so a property wired to a neighbouring
    // field would read back the wrong number.
    const Case cases[] = {
        {"CurColumn", 2, [](const TestEngine& e) { return e.CurColumn(); }},
        {"CurVColumn", 3, [](const TestEngine& e) { return e.CurVColumn(); }},
        {"CurX", 4.5, [](const TestEngine& e) { return e.CurX(); }},
        {"CurY", 5.5, [](const TestEngine& e) { return e.CurY(); }},
        {"FinalPass", 1, [](const TestEngine& e) { return e.FinalPass(); }},
        {"PageWidth", 794, [](const TestEngine& e) { return e.PageWidth(); }},
        {"StartDate", 46000, [](const TestEngine& e) { return e.StartDate(); }},
        {"StartTime", 46000.25, [](const TestEngine& e) { return e.StartTime(); }},
        {"TotalPages", 9, [](const TestEngine& e) { return e.TotalPages(); }},
        {"SecondScriptCall", 1, [](const TestEngine& e) { return e.SecondScriptCall(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts pass member names in upper case.
        const platform::TPropInfo* prop = cls.FindProperty(QString::fromLatin1(c.name).toUpper());
        // Stops the test here, as the lines below would go through a null pointer.
        ASSERT_NE(prop, nullptr);
        // The property's kind picks the setter. An ordinal such as CurColumn takes the value as an
        // integer, while CurX has to go in as a float, because a cast would cut 4.5 to 4.
        if (platform::IsOrdinalKind(prop->Kind()))
            prop->SetOrd(engine, qint64(c.value));
        else
            prop->SetFloat(engine, c.value);
        EXPECT_EQ(c.read(engine), c.value);
    }
    // The value is a plain number such as 46000.25, so only the property's type says that it is a
    // date and time.
    EXPECT_EQ(cls.FindProperty("StartTime")->PropType().Name(), QStringLiteral("TDateTime"));

    // PageHeight is written to the field and read through the engine's getter.
    const platform::TPropInfo* height = cls.FindProperty("PageHeight");
    // The test engine doubles the stored height, so 500 must read as 1000 by either route; a read
    // straight from the field would give 500.
    height->SetFloat(engine, 500);
    EXPECT_EQ(height->GetFloat(engine), 1000);
    EXPECT_EQ(engine.PageHeight(), 1000);
}

TEST(ReportBases, ShowBandByNameHandsOverTheReportsObjectOrNone)
{
    TfrxComponent report(nullptr);
    // The report owns the band and frees it, so there is no delete here.
    auto* band = new TfrxComponent(&report);
    band->SetName("MasterData1");
    TestEngine engine(&report);
    // The different case still finds the band. An unknown name is not skipped: ShowBand is called
    // with null.
    engine.ShowBandByName("masterdata1");
    engine.ShowBandByName("Nothing");
    // Without a report there is nothing to search, so even a name that exists elsewhere ends as
    // null.
    TestEngine orphan(nullptr);
    orphan.ShowBandByName("MasterData1");
    EXPECT_EQ(engine.shown, (std::vector<TfrxComponent*>{band, nullptr}));
    EXPECT_EQ(orphan.shown, (std::vector<TfrxComponent*>{nullptr}));
}

// --- prepared pages, outline, preview, designer, wizard ------------------------

TEST(ReportBases, PreparedPagesOwnTheirOutline)
{
    // Declared outside the block because the outline writes to it while the block is being left.
    bool outlineFreed = false;
    {
        TfrxComponent report(nullptr);
        TestEngine engine(&report);
        // Declared last and so destroyed first, while the report and engine it points to still
        // exist.
        TestPreviewPages store(&report, &outlineFreed);
        // Only the store is given the engine; the outline must answer the same one through its
        // store.
        store.SetEngine(&engine);
        ASSERT_NE(store.Outline(), nullptr);
        EXPECT_EQ(store.Outline()->PreviewPages(), &store);
        EXPECT_EQ(store.Outline()->Engine(), &engine);
        EXPECT_EQ(store.Report(), &report);
        EXPECT_EQ(store.AddPageAction(), apWriteOver);
        EXPECT_FALSE(outlineFreed);
    }
    EXPECT_TRUE(outlineFreed);
}

TEST(ReportBases, PreviewFreedWithItsParentWidgetTellsTheReport)
{
    Watcher report;
    auto parent = std::make_unique<QWidget>();
    // The parent widget deletes the preview, so it is held by a plain pointer.
    auto* preview = new TestPreview(parent.get());
    preview->FreeNotification(&report);
    // Both base pointers are taken while the preview is alive, since converting a pointer to a
    // deleted object is not allowed.
    platform::TComponent* asComponent = preview;
    platform::TObject* asObject = preview;
    EXPECT_EQ(dynamic_cast<TfrxCustomPreview*>(asObject), preview);
    // The test class adds no class name of its own, so the interface's name is reported.
    EXPECT_EQ(asObject->ClassName(), QStringLiteral("TfrxCustomPreview"));
    parent.reset();
    ASSERT_EQ(report.removed.size(), 1u);
    EXPECT_EQ(report.removed[0], asComponent);
}

TEST(ReportBases, WizardWorksOnItsDesignersReport)
{
    TfrxComponent report(nullptr);
    auto designer = std::make_unique<TestDesigner>(nullptr, &report, true);
    EXPECT_TRUE(designer->IsPreviewDesigner());
    designer->code.Add("begin");
    EXPECT_EQ(designer->Code()->Count(), 1);

    // The designer owns the wizard. The pointer dangles after the reset below, so from then on
    // only the watcher is asked.
    auto* wizard = new TestWizard(designer.get());
    EXPECT_EQ(wizard->Designer(), designer.get());
    EXPECT_EQ(wizard->Report(), &report);
    EXPECT_EQ(wizard->Owner(), static_cast<platform::TComponent*>(designer.get()));
    EXPECT_TRUE(wizard->GetDescription().isEmpty());

    Watcher watcher;
    wizard->FreeNotification(&watcher);
    designer.reset(); // the designer frees its wizards
    EXPECT_EQ(watcher.removed.size(), 1u);

    // A wizard without a designer must answer null for its report and not reach through the
    // missing designer.
    TestWizard loose(nullptr);
    EXPECT_EQ(loose.Report(), nullptr);
}

// --- process-wide objects ------------------------------------------------------

TfrxDataSet* FakeDataSet(int& slot)
{
    // Only the address counts: the list never looks inside a dataset.
    return reinterpret_cast<TfrxDataSet*>(&slot);
}

TEST(GlobalDataSets, KeepsOrderAndRemovesOnlyWhatIsListed)
{
    TfrxGlobalDataSetList list;
    int a = 0, b = 0, c = 0;
    list.Add(FakeDataSet(a));
    list.Add(FakeDataSet(b));
    list.Add(FakeDataSet(c));
    list.Remove(FakeDataSet(b));
    list.Remove(FakeDataSet(b)); // already gone: nothing happens
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), FakeDataSet(a));
    EXPECT_EQ(list.Items(1), FakeDataSet(c));
    EXPECT_EQ(list.IndexOf(FakeDataSet(b)), -1);
    // With two items the valid indexes are 0 and 1, so these are the nearest values outside each
    // end.
    for (int bad : {-1, 2}) {
        try {
            list.Items(bad);
            // Reached only when no exception came, which is itself the failure.
            ADD_FAILURE() << bad;
        } catch (const platform::EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
}

TEST(GlobalDataSets, LockKeepsOtherThreadsOutAndLetsItsOwnThreadIn)
{
    TfrxGlobalDataSetList& list = frxSharedDataSets();
    // The list is shared by the process and may already hold entries, so the counts below are
    // relative.
    const int before = list.Count();
    int slot = 0;
    std::atomic<bool> added{false};

    list.Lock();
    list.Lock(); // a walk that calls into code taking the lock again
    list.Add(FakeDataSet(slot));
    std::unique_ptr<QThread> other(QThread::create([&] {
        list.Add(FakeDataSet(slot));
        added = true;
    }));
    other->start();
    // However long we wait, the other thread cannot add while we hold the lock.
    QThread::msleep(50);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.Count(), before + 1);
    // The lock was taken twice, so it takes both calls to let the other thread in.
    list.Unlock();
    list.Unlock();
    other->wait();
    EXPECT_TRUE(added);
    // The same address was added by both threads and counts twice, so the list does not merge
    // duplicates.
    EXPECT_EQ(list.Count(), before + 2);
    // Each call removes one of the two entries. The address of a local must not stay in a shared
    // list.
    list.Remove(FakeDataSet(slot));
    list.Remove(FakeDataSet(slot));
    EXPECT_EQ(list.Count(), before);
}

TEST(TemplateLock, NestedReadsOnOneThreadDoNotBlock)
{
    // Reading a template may load its parent template while the lock is held.
    QMutexLocker outer(&frxTemplateLock());
    QMutexLocker inner(&frxTemplateLock());
    std::atomic<bool> entered{false};
    std::unique_ptr<QThread> other(QThread::create([&] {
        QMutexLocker hold(&frxTemplateLock());
        entered = true;
    }));
    other->start();
    // The pause can only help to expose a broken lock. A thread that starts late leaves the flag
    // false, so a slow machine does not fail the test.
    QThread::msleep(50);
    EXPECT_FALSE(entered);
    // Both are released by hand: they would otherwise hold the lock until the end of the scope,
    // and the wait below would never return.
    inner.unlock();
    outer.unlock();
    other->wait();
    EXPECT_TRUE(entered);
}

// --- start-up and shut-down ----------------------------------------------------

class ModelStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before anything else, because start-up overwrites this table. The shut-down then
        // gives each test a stopped model, whatever ran earlier.
        savedMessages = fsMessages();
        frxModelShutdown();
    }
    void TearDown() override
    {
        // Shut-down comes first so that the messages are put back with the model already stopped.
        // It may be the second one in a row, as the tests shut the model down themselves.
        frxModelShutdown();
        fsMessages() = savedMessages;
    }
    TfsMessages savedMessages;
};

TEST_F(ModelStartup, StartsOnceAndShutDownFreesTheSharedObjects)
{
    frxModelStartup();
    // The address is kept to show that a second start does not replace the object. It is not used
    // after the shut-down, which frees it.
    TfrxVariables* variables = &frxSharedVariables();
    variables->SetVariable("Company", platform::Variant(QStringLiteral("Kelvora")));
    frxModelStartup(); // already started: the shared objects stay
    EXPECT_EQ(&frxSharedVariables(), variables);
    EXPECT_EQ(frxSharedVariables().Count(), 1);

    // Start-up registers every streamed class by name, and each name must lead back to that very
    // class; after shut-down the same names find nothing.
    for (const platform::TClassInfo* cls : frxStreamedClasses())
        EXPECT_EQ(platform::GetClass(cls->ClassName()), cls);
    // The designer's and preview's own cursors answer their numbers.
    for (int cursor : {crHand, crZoom, crFormat})
        EXPECT_EQ(platform::CursorOf(cursor).shape(), Qt::BitmapCursor) << cursor;

    frxModelShutdown();
    for (const platform::TClassInfo* cls : frxStreamedClasses())
        EXPECT_EQ(platform::GetClass(cls->ClassName()), nullptr);
    // A use after shut-down finds a fresh, empty object.
    EXPECT_EQ(frxSharedVariables().Count(), 0);
    EXPECT_FALSE(frxLegacyEvents().OnLoad);
}

TEST_F(ModelStartup, ScriptMessagesComeFromTheUserTextTable)
{
    // Planted so that the matches below can only come from start-up copying the resource texts
    // over them.
    fsMessages().SLangNotFound = QStringLiteral("stale");
    fsMessages().SEventError = QStringLiteral("stale");
    frxModelStartup();
    EXPECT_EQ(fsMessages().SLangNotFound, frxResources().Get("SLangNotFound"));
    EXPECT_EQ(fsMessages().SEventError, frxResources().Get("SEventError"));

    // Later table loads reach the script engine while the model runs, and
    // no longer once it has shut down.
    const QString original = frxResources().Get("SForError");
    frxResources().AddW("SForError", "loop variable text");
    frxResources().UpdateFSResources();
    EXPECT_EQ(fsMessages().SForError, QStringLiteral("loop variable text"));
    frxModelShutdown();
    frxResources().AddW("SForError", "after shut-down");
    frxResources().UpdateFSResources();
    // Shut-down cuts the link but does not undo it: the last text passed on stays, and the newer
    // one does not arrive.
    EXPECT_EQ(fsMessages().SForError, QStringLiteral("loop variable text"));
    // The fixture restores only the script messages, so the test has to put the resource table's
    // own text back.
    frxResources().AddW("SForError", original);
}

} // namespace
