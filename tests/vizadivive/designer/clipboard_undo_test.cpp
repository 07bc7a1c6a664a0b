/*
 * Exercises the designer's clipboard and its undo buffer, both of which write components out and
 * build them anew. Copying puts the selection behind a marker on the system clipboard, with
 * positions relative to the copied set; pasting reads such text back, and text it cannot read
 * leaves the page untouched and brings up a message. The undo buffer keeps snapshots of the whole
 * report, the newest being the current state, so a step back reloads the one before it. A reload
 * replaces the components, so the tests look them up by name again afterwards.
 */
#include "platform/graphics/bitmap.h"
#include "test_window.h"
#include "vizadivive/model/components/dot_matrix.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using designertest::TestWindow;

class Clipboard : public ::testing::Test {
protected:
    // Leaves the page empty and not yet shown. A test adds its components and then calls ShowPage,
    // which brings them into the designer's object list.
    void SetUp() override
    {
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        window = std::make_unique<TestWindow>(report);
    }
    template <class T>
    T* Add(TfrxComponent* parent, const char* name, double l, double t, double w, double h)
    {
        auto* c = new T(parent);
        c->SetName(QString::fromLatin1(name));
        c->SetBounds(l, t, w, h);
        return c;
    }
    // Hands out the live list, so a test can set the selection by assigning to it, without mouse
    // events.
    std::vector<TfrxComponent*>& Selection() { return window->designer.SelectedObjects(); }
    // Keeps the order of the list, so a comparison checks the order of a selection as well as its
    // members.
    QStringList Names(const std::vector<TfrxComponent*>& list)
    {
        QStringList names;
        for (TfrxComponent* c : list)
            names << c->Name();
        return names;
    }

    // Declared first, so it outlives the report and the window. Pasting creates components from
    // the class names in the text and fails on a name it does not know.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    TfrxReportPage* page = nullptr;
    std::unique_ptr<TestWindow> window;
};

} // namespace

TEST_F(Clipboard, CopiedElementsAreRelativeToTheCopiedSet)
{
    auto* a = Add<TfrxMemoView>(page, "Memo1", 120, 40, 100, 20);
    auto* b = Add<TfrxMemoView>(page, "Memo2", 200, 90, 60, 18);
    a->SetText(QStringLiteral("A & B"));
    window->ShowPage(page);
    // Selected in reverse, yet Memo1 comes first in the text: the order is that of the page, not
    // of the selection.
    Selection() = {b, a};
    const QString text = window->clipboard.Copy();
    // The corner of the set, 120 and 40, becomes its origin. Memo1 then sits at 0, 0 and its Left
    // and Top are left out, while Memo2 gets 200 - 120 = 80 and 90 - 40 = 50. The ampersand is
    // written as a character reference, and an empty Text is written all the same.
    EXPECT_EQ(text,
              QStringLiteral("#FR3 clipboard#\n\r"
                             "<TfrxMemoView Name=\"Memo1\" Width=\"100\" Height=\"20\" "
                             "Text=\"A &#38; B\"/>"
                             "<TfrxMemoView Name=\"Memo2\" Left=\"80\" Top=\"50\" Width=\"60\" Height=\"18\" "
                             "Text=\"\"/>"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_TRUE(window->clipboard.PasteAvailable());
    EXPECT_EQ(a->Left(), 120) << "the originals stay where they are";
    EXPECT_EQ(page->Objects().size(), 2u) << "no temporary copy is left on the page";
}

TEST_F(Clipboard, ABandTravelsWithItsObjectsUnlessSomeAreChosen)
{
    auto* band = Add<TfrxMasterData>(page, "MasterData1", 0, 100, 700, 40);
    auto* one = Add<TfrxMemoView>(band, "Memo1", 10, 5, 50, 20);
    Add<TfrxMemoView>(band, "Memo2", 100, 5, 50, 20);
    window->ShowPage(page);
    // Counts the opening tags of components, those of the band and of its memos alike.
    auto elements = [](const QString& text) { return text.count(QStringLiteral("<Tfrx")); };
    Selection() = {band};
    EXPECT_EQ(elements(window->clipboard.CopyText()), 3);
    // A memo selected beside its band narrows the copy to the chosen ones, so the count drops from
    // 3 to 2.
    Selection() = {band, one};
    const QString chosen = window->clipboard.CopyText();
    EXPECT_EQ(elements(chosen), 2);
    EXPECT_TRUE(chosen.contains(QStringLiteral("Name=\"Memo1\"")));
    EXPECT_FALSE(chosen.contains(QStringLiteral("Name=\"Memo2\"")));
}

TEST_F(Clipboard, PastePlacesRenamesAndDropsSecondHeaders)
{
    Add<TfrxPageHeader>(page, "PageHeader1", 0, 20, 700, 30);
    Add<TfrxMemoView>(page, "Memo1", 300, 300, 50, 20);
    window->ShowPage(page);
    // Each element meets another rule: a second page header, a band, a memo with a taken name and
    // a top inside that band, and a memo that starts above the band.
    const QString text = frxClipboardMarker()
        + QStringLiteral("<TfrxPageHeader Name=\"PageHeader9\" Left=\"0\" Top=\"0\" Width=\"700\" "
                         "Height=\"30\"/>"
                         "<TfrxMasterData Name=\"MasterData1\" Left=\"0\" Top=\"40\" Width=\"700\" "
                         "Height=\"40\"/>"
                         "<TfrxMemoView Name=\"Memo1\" Left=\"10\" Top=\"50\" Width=\"50\" "
                         "Height=\"20\" GroupIndex=\"3\"/>"
                         "<TfrxMemoView Name=\"Other\" Left=\"80\" Top=\"0\" Width=\"50\" "
                         "Height=\"20\"/>");
    QGuiApplication::clipboard()->setText(text);
    ASSERT_TRUE(window->clipboard.Paste());

    EXPECT_EQ(report.FindObject(QStringLiteral("PageHeader9")), nullptr) << "a page has one page header";
    auto* band = dynamic_cast<TfrxBand*>(report.FindObject(QStringLiteral("MasterData1")));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Parent(), page);
    auto* renamed = report.FindObject(QStringLiteral("Memo2"));
    ASSERT_NE(renamed, nullptr) << "Memo1 is taken: the next free name";
    // The pasted band spans 40 to 80 and the memo's top is 50, so it becomes the band's child at
    // 50 - 40 = 10.
    EXPECT_EQ(renamed->Parent(), band) << "inside the pasted band that holds its top";
    EXPECT_EQ(renamed->Top(), 10);
    EXPECT_EQ(renamed->GroupIndex(), 0);
    auto* other = report.FindObject(QStringLiteral("Other"));
    ASSERT_NE(other, nullptr);
    // Its top of 0 is outside the pasted band, so it goes onto the page itself.
    EXPECT_EQ(other->Parent(), page);
    // Only the pasted objects that lie directly on the page are selected; Memo2 goes along with
    // its band.
    EXPECT_EQ(Names(Selection()), (QStringList{QStringLiteral("MasterData1"), QStringLiteral("Other")}));
    // Two objects were there before, and three of the four pasted elements were accepted.
    EXPECT_EQ(window->designer.Objects().size(), 2u + 3u);
}

TEST_F(Clipboard, UnreadableTextPastesNothingAndForeignTextDisablesPaste)
{
    window->ShowPage(page);
    struct Case {
        const char* what;
        QString text;
        // Stands for two expectations: that Paste is offered and that the failed paste brings up
        // one message. PasteAvailable goes by the marker, so text with broken content behind it is
        // still offered.
        bool shown;
        // What the message names, in the user's words; empty: any message.
        QStringList says;
    };
    // Where a good element stands before the bad one, it must not stay on the page either: a paste
    // is all or nothing. A message about a bad value names the object by its Name, or by its class
    // if it has none, as with the width "1e".
    const Case cases[] = {
        {"an unknown class after a good element",
         frxClipboardMarker() + QStringLiteral("<TfrxMemoView Name=\"A\" Left=\"1\"/><TfrxNoSuchView Name=\"B\"/>"),
         true,
         {}},
        {"broken XML after a good element",
         frxClipboardMarker() + QStringLiteral("<TfrxMemoView Name=\"A\" Left=\"1\"/><TfrxMemoView Name=\"B"), true,
         {}},
        {"a bad value", frxClipboardMarker() + QStringLiteral("<TfrxMemoView Name=\"A\" Left=\"x\"/>"), true,
         {QStringLiteral("A"), QStringLiteral("Left"), QStringLiteral("“x”"), QStringLiteral("无效")}},
        {"a number that is none, after a good element",
         frxClipboardMarker()
             + QStringLiteral("<TfrxMemoView Name=\"A\" Left=\"1\"/><TfrxMemoView Name=\"Bad1\" Top=\"nan\"/>"),
         true,
         {QStringLiteral("Bad1"), QStringLiteral("Top"), QStringLiteral("“nan”"), QStringLiteral("无效")}},
        {"a bad value of an object without a name",
         frxClipboardMarker() + QStringLiteral("<TfrxMemoView Width=\"1e\"/>"), true,
         {QStringLiteral("TfrxMemoView"), QStringLiteral("Width"), QStringLiteral("“1e”")}},
        {"a name that is no identifier",
         frxClipboardMarker() + QStringLiteral("<TfrxMemoView Name=\"A\"/><TfrxMemoView Name=\"B c\"/>"), true,
         {QStringLiteral("“B c”"), QStringLiteral("标识符")}},
        {"a name given twice after an object without a name",
         frxClipboardMarker()
             + QStringLiteral("<TfrxMemoView Name=\"A\"/><TfrxMemoView Left=\"1\"/>"
                              "<TfrxMemoView Name=\"Memo1\" Name=\"Memo1\"/>"),
         true,
         {QStringLiteral("Memo1"), QStringLiteral("不止一次")}},
        {"no marker", QStringLiteral("<TfrxMemoView Name=\"A\"/>"), false, {}},
    };
    for (const Case& c : cases) {
        window->prompts.shown.clear();
        QGuiApplication::clipboard()->setText(c.text);
        EXPECT_EQ(window->clipboard.PasteAvailable(), c.shown) << c.what;
        EXPECT_FALSE(window->clipboard.Paste()) << c.what;
        // All cases share one page, which works only because a failed paste adds nothing to it.
        EXPECT_EQ(page->Objects().size(), 0u) << c.what;
        EXPECT_EQ(report.FindObject(QStringLiteral("A")), nullptr) << c.what;
        // A mismatch ends the whole test here, which keeps front() from being called on an empty
        // list below.
        ASSERT_EQ(window->prompts.shown.size(), c.shown ? 1 : 0) << c.what;
        const std::string said = c.shown ? window->prompts.shown.front().toStdString() : std::string();
        for (const QString& part : c.says) {
            EXPECT_TRUE(window->prompts.shown.front().contains(part)) << c.what << ": " << said;
        }
        // The expected words are Chinese, so this English phrase would mean that part of the
        // message was left untranslated.
        if (!c.says.isEmpty()) {
            EXPECT_FALSE(window->prompts.shown.front().contains(QStringLiteral("is not a valid"))) << c.what << ": " << said;
        }
    }
}

TEST_F(Clipboard, CopyInOneWindowPasteIntoAnotherReport)
{
    Add<TfrxMemoView>(page, "Memo1", 120, 40, 100, 20);
    Add<TfrxMemoView>(page, "Memo2", 200, 90, 60, 18);
    window->ShowPage(page);
    Selection() = page->Objects();
    // The system clipboard is the only link between the two windows, so the returned text is not
    // needed.
    window->clipboard.Copy();

    // Declared before its window, so that the window is destroyed first.
    TfrxReport other(nullptr);
    auto* otherPage = new TfrxReportPage(&other);
    otherPage->SetName(QStringLiteral("Page1"));
    otherPage->SetDefaults();
    TestWindow second(other);
    second.ShowPage(otherPage);
    ASSERT_TRUE(second.clipboard.PasteAvailable());
    ASSERT_TRUE(second.clipboard.Paste());
    auto* memo1 = other.FindObject(QStringLiteral("Memo1"));
    auto* memo2 = other.FindObject(QStringLiteral("Memo2"));
    ASSERT_NE(memo1, nullptr) << "a free name is kept";
    ASSERT_NE(memo2, nullptr);
    // The paste puts the corner of the set at 0, 0, and Memo2 keeps its distance of 80 and 50 from
    // it.
    EXPECT_EQ(memo1->Left(), 0);
    EXPECT_EQ(memo1->Top(), 0);
    EXPECT_EQ(memo2->Left(), 80);
    EXPECT_EQ(memo2->Top(), 50);
    EXPECT_EQ(second.designer.SelectedObjects(), (std::vector<TfrxComponent*>{memo1, memo2}));
}

TEST(PastePlaces, ObjectKindsByPageKind)
{
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report(nullptr);
    auto* reportPage = new TfrxReportPage(&report);
    auto* dataPage = new TfrxDataPage(&report);
    auto* dialogPage = new TfrxDialogPage(&report);
    auto* dotMatrixPage = new TfrxDMPPage(&report);
    // These objects have no parent, so the answer can come only from the kind of object and the
    // kind of page.
    TfrxMemoView memo(nullptr);
    TfrxDMPMemoView dotMatrixMemo(nullptr);
    TfrxMasterData band(nullptr);
    TfrxPictureView picture(nullptr);
    struct Case {
        const TfrxComponent* object;
        const TfrxComponent* page;
        bool allowed;
    };
    // The plain memo and the dot matrix memo are each refused on the other's page, while a band
    // fits both. A data page takes the memo but neither the band nor the picture.
    const Case cases[] = {
        {&memo, reportPage, true},
        {&memo, dataPage, true},
        {&memo, dialogPage, false},
        {&band, reportPage, true},
        {&band, dataPage, false},
        {&picture, dataPage, false},
        {&picture, reportPage, true},
        {&memo, dotMatrixPage, false},
        {&band, dotMatrixPage, true},
        {&dotMatrixMemo, dotMatrixPage, true},
        {&dotMatrixMemo, reportPage, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frxCanPasteOnPage(c.object, c.page), c.allowed)
            << c.object->ClassName().toStdString() << " on " << c.page->ClassName().toStdString();
}

// Starts with an empty report and no window: one test loads a file and opens a window, the other
// two build a page by hand and use the buffer directly.
class Undo : public ::testing::Test {
protected:
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
};

TEST_F(Undo, TheFirstChangeUndoesToTheLoadedTemplateByteForByte)
{
    ASSERT_TRUE(report.LoadFromFile(designertest::Fixture("page.fr3")));
    TestWindow window(report);
    window.ShowPage(report.FindObject(QStringLiteral("Page1")));
    // Taken after ShowPage, since the layout may move bands, and before the drag: this is the
    // state that undo has to give back.
    const QByteArray loaded = designertest::Saved(report);
    window.Loaded();

    auto* memo3 = window.Find("Memo3");
    const QPoint inside = window.At(memo3->AbsLeft() + 10, memo3->AbsTop() + 5);
    // The press lands inside the memo, 10 pixels right of its corner and 5 below. 40 pixels make
    // 40 / 3.78 = 10.6 grid steps, and the memo moves by the ten whole ones, from 200 to 237.7953.
    window.Drag(inside, inside + QPoint(40, 0));
    EXPECT_NEAR(window.Find("Memo3")->Left(), 200 + 10 * fr01cm, 1e-8);
    EXPECT_EQ(window.modifications, 1);
    ASSERT_EQ(window.undo.UndoCount(), 2);
    const QByteArray moved = designertest::Saved(report);
    EXPECT_TRUE(moved.contains("<TfrxMemoView Name=\"Memo3\" Left=\"237.7953\" Top=\"5\" Width=\"120\" "
                               "Height=\"18\" Text=\"Data\"/>"))
        << moved.toStdString();

    // Reloads the report, so memo3 must not be used from here on.
    window.Undo();
    EXPECT_EQ(designertest::Saved(report), loaded);
    // The count includes the current state, so 1 means that there is no step back.
    EXPECT_EQ(window.undo.UndoCount(), 1) << "no further undo is offered";
    EXPECT_EQ(window.undo.RedoCount(), 1);
    EXPECT_FALSE(report.Reloading());

    window.Redo();
    EXPECT_EQ(designertest::Saved(report), moved);
    EXPECT_EQ(window.undo.RedoCount(), 0);
    EXPECT_EQ(window.undo.UndoCount(), 2);

    window.Key(Qt::Key_Delete); // nothing selected since the reload: nothing happens
    // Still the 1 from the drag, so undo and redo did not count as modifications either.
    EXPECT_EQ(window.modifications, 1);
}

TEST_F(Undo, PicturesComeBackFromTheCacheByTheirNumber)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* picture = new TfrxPictureView(page);
    picture->SetName(QStringLiteral("Picture1"));
    platform::TBitmap bitmap;
    bitmap.SetSize(4, 3);
    picture->Picture()->SetGraphic(&bitmap);
    TfrxPictureCache cache;
    cache.AddPicture(picture);
    ASSERT_EQ(picture->ImageIndex(), 1);

    TfrxUndoBuffer undo;
    // Set before the first AddUndo, so that this snapshot already writes the picture by its
    // number. The buffer only points at the cache, which is declared earlier and so outlives it.
    undo.PictureCache = &cache;
    undo.AddUndo(&report);
    EXPECT_TRUE(picture->IsPictureStored) << "streaming by number lasts only for the snapshot";
    picture->SetWidth(77);
    // The changed state needs a snapshot too, because GetUndo goes back to the one before the
    // newest.
    undo.AddUndo(&report);
    undo.GetUndo(&report);

    auto* restored = dynamic_cast<TfrxPictureView*>(report.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->Width(), 77);
    ASSERT_NE(restored->Picture()->Graphic(), nullptr);
    // The width of the bitmap set at the start, so the number was enough to bring the picture
    // back.
    EXPECT_EQ(restored->Picture()->Graphic()->Width(), 4);
}

TEST_F(Undo, TheTotalIsBoundedAndTheNewestSnapshotStays)
{
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* memo = new TfrxMemoView(page);
    memo->SetName(QStringLiteral("Memo1"));
    TfrxUndoBuffer undo;
    undo.AddUndo(&report);
    const qint64 one = undo.TotalBytes();
    // Room for two and a half snapshots. Multiplying first keeps the half in integer arithmetic:
    // at 400 bytes each the bound would be 1000, enough for two but not for three. The snapshots
    // differ only in the memo's left edge, so their sizes are close.
    undo.SetMaxBytes(one * 5 / 2);
    // Stores the left edges 0 to 4. The oldest snapshots are dropped along the way, and those with
    // 3 and 4 remain.
    for (int i = 0; i < 5; ++i) {
        memo->SetLeft(i);
        undo.AddUndo(&report);
    }
    EXPECT_EQ(undo.UndoCount(), 2);
    EXPECT_LE(undo.TotalBytes(), undo.MaxBytes());
    // Never stored: GetUndo steps back from the newest snapshot, with 4, to the one with 3, and
    // the 100 is lost.
    memo->SetLeft(100);
    undo.GetUndo(&report);
    EXPECT_EQ(report.FindObject(QStringLiteral("Memo1"))->Left(), 3) << "the oldest went, the newest stayed";

    // Less than a snapshot can take, so going by the bound alone would empty the buffer.
    undo.SetMaxBytes(1);
    EXPECT_EQ(undo.UndoCount(), 1) << "even over the bound the current state is kept";
}
