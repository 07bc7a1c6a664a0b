/*
 * Checks script code completion from the raw line of text to the painted list. Plain tests feed
 * tables of text to the two string functions, which need no report. The fixture builds a small
 * report with a page, a recording memo and a dataset, then asks for members by expression, both
 * directly and through RMFillCompletion. The memo's adapter members log their names in one
 * process-wide list, which must be cleared before each measurement so that it shows only what that
 * expression ran. The last test paints hand-made rows and compares them with a stored image.
 */
#include "golden_image.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/script_values.h"

#include <gtest/gtest.h>

// Code completion: the expression before the caret, the members listed for
// the object it names (walked without running any member but property
// readers), the insert texts and the list's painting; the list on the
// script page's editor is tested with the script page.
namespace {

using namespace zivurozuzidev;

TEST(CompletionExpression, TakesTheNamesBeforeTheCaretAndSkipsArguments)
{
    struct Case {
        const char* line;
        const char* expression;
    };
    // The character before the caret is dropped whatever it is, so "Report" gives "Repor". The
    // scan then runs backwards: bracketed arguments are left out, even with a lone parenthesis
    // inside quotes, and it stops at an unclosed parenthesis, an operator or a non-Latin letter.
    // Spaces are kept, hence " b c" after the equals sign.
    const Case cases[] = {
        {"  x := Report.", " Report"},
        {"Report.", "Report"},
        {"Page1.FindObject('M1').", "Page1.FindObject"},
        {"Page1.FindObject(\"a(b\").", "Page1.FindObject"},
        {"s := Page1.FindObject('it''s').", " Page1.FindObject"},
        {"a := b[i + 1].", " b"},
        {"ShowMessage(Report.", "Report"},
        {"if a = b c.", " b c"},
        {"名称.", ""},
        {"x := 名称M.", "M"},
        {"Report", "Repor"},
        {".", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(RMCompletionExpression(line, int(line.size())), QString::fromUtf8(c.expression)) << c.line;
    }
    // Only the text before the caret counts.
    EXPECT_EQ(RMCompletionExpression(QStringLiteral("Page1.Name := 1"), 6), QStringLiteral("Page1"));
}

TEST(CompletionInsertText, IsTheMembersNameAlone)
{
    struct Case {
        const char* entry;
        const char* insert;
    };
    // The name ends at the first colon, parenthesis or semicolon, so "Create: TFont;" is cut at
    // the colon and "Next;" at the semicolon.
    const Case cases[] = {
        {"CurrPageNo: Integer", "CurrPageNo"},
        {"FindObject(aObjectName: string): TRMView;", "FindObject"},
        {"LoadFromFile(aFileName: String);", "LoadFromFile"},
        {"Assign(Source: TPersistent);", "Assign"},
        {"Create: TFont;", "Create"},
        {"Font: TFont", "Font"},
        {"Next;", "Next"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RMCompletionInsertText(QString::fromUtf8(c.entry)), QString::fromUtf8(c.insert)) << c.entry;
}

// A memo whose script members note every call.
class RecordingView : public TRMMemoView {
public:
    KELVORA_CLASS(RecordingView)
    static QStringList& Calls()
    {
        // One list for all instances, because the adapter callbacks have no fixture to write to.
        static QStringList calls;
        return calls;
    }
    RecordingView* Next() const { return next_; }
    void SetNext(RecordingView* value) { next_ = value; }

private:
    RecordingView* next_ = nullptr;
};

const platform::TClassInfo& RecordingView::StaticClassInfo()
{
    using P = platform::TPropBuilder<RecordingView>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("RecordingView"), TRMMemoView::StaticClassInfo(),
        {P::Object("Next", &RecordingView::Next, &RecordingView::SetNext)});
    return info;
}

void RegisterRecordingMembers()
{
    // The adapter is global and outlives each fixture, so the static initialiser makes the
    // registration happen once per process, however many tests construct the fixture.
    static const bool done = [] {
        TZsInterpreterAdapter& a = ZsGlobalAdapter();
        const platform::TClassInfo& c = RecordingView::StaticClassInfo();
        a.AddClass(QStringLiteral("Test"), c, QStringLiteral("RecordingView"));
        const auto record = [](const char* name) {
            // Captures only the pointer, which stays valid because the names passed in are string
            // literals. Returning the object itself lets a walk go on past the member, so a
            // wrongly run reader would show both in the log and in the listing.
            return [name](Variant& result, TZsInterpreterArgs& args) {
                RecordingView::Calls() << QString::fromLatin1(name);
                result = ZsObjectToVariant(args.Object());
            };
        };
        const auto write = [](const Variant&, TZsInterpreterArgs&) { RecordingView::Calls() << QStringLiteral("set"); };
        // The members cover the ways a kind is chosen. Without a setter, a zero result type lists
        // as a procedure (RecProc) and a nonzero one as a function (RecFunc, RecReadOnly). With a
        // setter the member is a variable, shown with a type for RecSelf and without one for
        // RecPlain.
        a.AddGet(c, QStringLiteral("RecProc"), record("RecProc"), 0, {}, 0);
        a.AddGet(c, QStringLiteral("RecFunc"), record("RecFunc"), 1, {0}, 3);
        a.AddGet(c, QStringLiteral("RecReadOnly"), record("RecReadOnly"), 0, {}, ZsObjectVarType());
        a.AddGet(c, QStringLiteral("RecSelf"), record("RecSelf"), 0, {}, ZsObjectVarType());
        a.AddSet(c, QStringLiteral("RecSelf"), write, 0, {});
        a.AddGet(c, QStringLiteral("RecPlain"), record("RecPlain"), 0, {}, 0);
        a.AddSet(c, QStringLiteral("RecPlain"), write, 0, {});
        // Published too: listed once, as the property.
        a.AddGet(c, QStringLiteral("Next"), record("Next"), 0, {}, ZsObjectVarType());
        a.SortLists();
        return true;
    }();
    (void)done;
}

class Completion : public ::testing::Test {
protected:
    Completion()
    {
        RegisterRecordingMembers();
        RecordingView::Calls().clear();
        report.SetShowErrorMsg(false);
        page = report.AddReportPage();
        page->SetName(QStringLiteral("Page1"));
        auto view = std::make_unique<RecordingView>();
        // Set before AddObject; the name that the expressions look up is given by SetName below.
        view->NeedCreateName = false;
        memo = static_cast<RecordingView*>(page->AddObject(std::move(view)));
        memo->SetName(QStringLiteral("M1"));
        // The memo points to itself, so M1.Next.Next resolves to an object at each step without a
        // second view.
        memo->SetNext(memo);
        dataset.SetName(QStringLiteral("Orders"));
    }

    // The entries as "kind text", kind p, r, f or v.
    QStringList Listed(const QString& expression)
    {
        QStringList listed;
        for (const TRMMemberEntry& entry : RMGetMemberList(report, expression))
            listed << QStringLiteral("%1 %2").arg(QLatin1Char("prfv"[entry.Kind])).arg(entry.Text);
        return listed;
    }

    // Declared first because report and dataset take its address; members are destroyed in reverse
    // order, so it also outlives them.
    platform::TComponent owner{nullptr};
    TRMReport report{&owner};
    TRMUserDataset dataset{&owner};
    TRMCustomPage* page = nullptr;
    RecordingView* memo = nullptr;
};

TEST_F(Completion, MembersComeFromTheAdapterAndThePublishedProperties)
{
    const QStringList listed = Listed(QStringLiteral("M1"));
    // Adapter members of the view's own class, each once.
    for (const char* expected : {"r RecProc;", "f RecFunc;", "f RecReadOnly;", "v RecSelf: TObject", "v RecPlain;",
                                 "p Next: RecordingView", "p Name: TComponentName", "p Font: TFont"}) {
        EXPECT_EQ(listed.count(QString::fromLatin1(expected)), 1) << expected << "\n"
                                                                   << listed.join(u'\n').toStdString();
    }
    // The leading space ties the match to the start of the name, after the kind letter. A second
    // entry from the other source would make this 2.
    EXPECT_EQ(listed.filter(QStringLiteral(" Next")).size(), 1);
    // A property first taken from the adapter keeps the adapter's place.
    EXPECT_LT(listed.indexOf(QStringLiteral("p Next: RecordingView")), listed.indexOf(QStringLiteral("p Name: TComponentName")));
    EXPECT_TRUE(RecordingView::Calls().isEmpty());

    const QStringList pageMembers = Listed(QStringLiteral("Page1"));
    for (const char* expected : {"f FindObject(aObjectName: string): TRMView;",
                                 "f CreateObject(aClassName: string): string;",
                                 "r ChangePaper(aSize, aWidth, aHeight, aBin: Integer; aOr: TRMPrinterOrientation);",
                                 "v CurrPageNo: Integer", "v TotalPages: Integer"})
        EXPECT_EQ(pageMembers.count(QString::fromLatin1(expected)), 1) << expected;
    EXPECT_FALSE(Listed(QStringLiteral(" Report")).isEmpty());
    EXPECT_FALSE(Listed(QStringLiteral("Orders")).isEmpty());
    EXPECT_EQ(Listed(QStringLiteral("Orders")).count(QStringLiteral("f FieldValue(aFieldName: String): Variant;")), 1);
}

TEST_F(Completion, TheWalkReadsPropertiesAndCallsNothingElse)
{
    struct Case {
        const char* expression;
        bool lists;
        const char* calls;
    };
    // M1.Next logs nothing although the adapter also has a reader for it: the published property
    // is read instead. RecSelf has a setter, so it counts as a variable and its reader runs once.
    // RecReadOnly would return an object too, but without a setter it counts as a function and
    // ends the walk. M1.Name lists nothing, as its value is not an object, while leading words
    // such as "if not" do not prevent a match.
    const Case cases[] = {
        {"M1.Next", true, ""},
        {"M1.Next.Next", true, ""},
        {"M1.Font", true, ""},
        {"M1.RecSelf", true, "RecSelf"},
        {"Page1.M1", false, ""},
        {"M1.RecProc", false, ""},
        {"M1.RecFunc", false, ""},
        {"M1.RecReadOnly", false, ""},
        {"M1.RecProc.Next", false, ""},
        {"M1.Name", false, ""},
        {"Report.ShowReport", false, ""},
        {"Report.PrepareReport", false, ""},
        {"Application.Terminate", false, ""},
        {"MyProcedure", false, ""},
        {"M1..Next", false, ""},
        {"1.5", false, ""},
        {"M1 x", false, ""},
        {"if M1", true, ""},
        {"if not M1 . Next", true, ""},
        {"Nobody", false, ""},
    };
    for (const Case& c : cases) {
        RecordingView::Calls().clear();
        const bool lists = !Listed(QString::fromLatin1(c.expression)).isEmpty();
        EXPECT_EQ(lists, c.lists) << c.expression;
        EXPECT_EQ(RecordingView::Calls().join(u' '), QString::fromLatin1(c.calls)) << c.expression;
    }
    // Names that cannot be resolved must also leave the report's error state untouched.
    EXPECT_FALSE(report.ErrorFlag());
}

TEST_F(Completion, FillingGivesLabelledItemsAndInsertTexts)
{
    TRMCompletionItems items;
    items.Items << QStringLiteral("kept");
    // With no expression before the caret the call returns false and leaves the items as they
    // were. An expression that names nothing, as "Nobody." below, also returns false but empties
    // them.
    EXPECT_FALSE(RMFillCompletion(report, QStringLiteral("x := "), 5, items));
    EXPECT_EQ(items.Items, QStringList({"kept"}));
    ASSERT_TRUE(RMFillCompletion(report, QStringLiteral("  Page1."), 8, items));
    // Labels are padded to twelve characters so that the names line up: "var" takes nine spaces
    // and "function" four. Items, Inserts and Kinds are parallel, so one row number serves all
    // three.
    const qsizetype row = items.Items.indexOf(QStringLiteral("var         CurrPageNo: Integer"));
    // Must be an ASSERT, since a missing entry gives -1, which would then be used as an index.
    ASSERT_GE(row, 0);
    EXPECT_EQ(items.Inserts[row], QStringLiteral("CurrPageNo"));
    EXPECT_EQ(items.Kinds[size_t(row)], rmmkVar);
    const qsizetype find = items.Items.indexOf(QStringLiteral("function    FindObject(aObjectName: string): TRMView;"));
    ASSERT_GE(find, 0);
    EXPECT_EQ(items.Inserts[find], QStringLiteral("FindObject"));
    EXPECT_FALSE(RMFillCompletion(report, QStringLiteral("Nobody."), 7, items));
    EXPECT_TRUE(items.Items.isEmpty());
}

TEST(CompletionPainting, LabelsInTheirColoursAndNamesInBold)
{
    QListWidget list;
    list.setFont(QFont(QStringLiteral("Courier New"), 10));
    // A view does not take ownership of its delegate, so the list is passed as parent to have it
    // deleted.
    list.setItemDelegate(new TRMCompletionItemDelegate(&list));
    list.resize(450, 90);
    const std::pair<TRMMemberKind, const char*> rows[] = {
        {rmmkProperty, "Name: String"},
        {rmmkProcedure, "ChangePaper(aSize: Integer);"},
        {rmmkFunction, "FindObject(aObjectName: string): TRMView;"},
        {rmmkVar, "CurrPageNo: Integer"},
    };
    for (const auto& [kind, text] : rows) {
        // Constructing the item with the list as parent appends it and hands over ownership. The
        // kind is stored beside the text as an int.
        auto* item = new QListWidgetItem(RMCompletionKindLabel(kind) + QString::fromLatin1(text), &list);
        item->setData(Qt::UserRole, int(kind));
    }
    // Rows count from 0, so the function row is the current one and the image covers a selected
    // row as well as plain ones.
    list.setCurrentRow(2);
    // Converted to one fixed pixel format, since the format of a grabbed pixmap can differ between
    // platforms.
    const QImage image = list.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(testsupport::MatchesGolden(image, QStringLiteral("zivurozuzidev/code_completion_list"), 8));
}

} // namespace
