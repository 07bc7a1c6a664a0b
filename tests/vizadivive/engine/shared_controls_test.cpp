/*
 * Checks the scrolling window, colour mixing, combo boxes, font list and button edit, mostly
 * through real key presses, mouse clicks and grabbed pixels. Many tests show a window first,
 * because focus, popups and painting need one. The font list tests share a fixture with a
 * temporary settings store, through which the recent fonts pass from one box to another. Expected
 * sizes are worked out from the widget's own measures where they depend on the font.
 */
#include "vizadivive/engine/shared_controls.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Counts calls to the two position hooks, so that a test can tell a real change of position from a
// request that changed nothing.
class TCountingScrollWin : public TfrxScrollWin {
public:
    int horz = 0;
    int vert = 0;

protected:
    void HorzPositionChanged() override { ++horz; }
    void VertPositionChanged() override { ++vert; }
};

TEST(ScrollWin, PositionRulesAndScrollCodes)
{
    struct Case {
        const char* what;
        int range, page, start;
        TfrxScrollCode code;
        int thumb;
        int expected;
        int hooks;
    };
    // The highest position is the range less the page, here 100 - 20 = 80, so a thumb at 95 ends
    // at 80. When the range is smaller than the page the limit is 0, not -10. Paging down from 10
    // gives 20: the step is 10, not the page size of 20.
    const Case cases[] = {
        {"line down", 100, 20, 10, SB_LINEDOWN, 0, 11, 1},
        {"line up at the top stays, no hook", 100, 20, 0, SB_LINEUP, 0, 0, 0},
        {"page down", 100, 20, 10, SB_PAGEDOWN, 0, 20, 1},
        {"page up clamps at 0", 100, 20, 5, SB_PAGEUP, 0, 0, 1},
        {"bottom is range - page", 100, 20, 0, SB_BOTTOM, 0, 80, 1},
        {"top", 100, 20, 50, SB_TOP, 0, 0, 1},
        {"thumb track", 100, 20, 0, SB_THUMBTRACK, 33, 33, 1},
        {"thumb past the end clamps", 100, 20, 0, SB_THUMBPOSITION, 95, 80, 1},
        {"end scroll ignored", 100, 20, 30, SB_ENDSCROLL, 0, 30, 0},
        {"range below page: always 0", 10, 20, 0, SB_BOTTOM, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TCountingScrollWin win;
        win.SetVertRange(c.range);
        win.SetVertPage(c.page);
        // The range and page are set before this, because a position is held within them at the
        // moment it is set.
        win.SetVertPosition(c.start);
        // Setting the start position may itself have called the hook, so the count restarts here
        // and covers the scroll code alone.
        win.vert = 0;
        win.VertScroll(c.code, c.thumb);
        EXPECT_EQ(win.VertPosition(), c.expected) << c.what;
        EXPECT_EQ(win.vert, c.hooks) << c.what;
        EXPECT_EQ(win.horz, 0) << c.what;
    }
}

TEST(ScrollWin, BarFollowsAndDrivesThePosition)
{
    TCountingScrollWin win;
    win.resize(200, 200);
    win.SetHorzRange(10);
    win.SetHorzPage(20);
    EXPECT_EQ(win.horizontalScrollBar()->maximum(), 0) << "range below page leaves nothing to scroll";
    win.SetHorzPosition(5);
    EXPECT_EQ(win.HorzPosition(), 0);

    win.SetVertRange(1000);
    win.SetVertPage(100);
    win.SetSmallChange(7);
    win.SetVertPosition(40);
    EXPECT_EQ(win.verticalScrollBar()->value(), 40);
    // The first SetVertPosition(40) made the one call that is counted. Repeating the value must
    // not add another.
    win.SetVertPosition(40);
    EXPECT_EQ(win.vert, 1) << "the same position again calls no hook";

    // From here the change comes from the other side: the keys go to the scroll bar, and the
    // window's position must follow. One press of Down makes one hook call, and End goes to 1000 -
    // 100 = 900.
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QScrollBar* bar = win.verticalScrollBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_GT(win.VertPosition(), 40);
    EXPECT_EQ(win.vert, 2);
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(win.VertPosition(), 900);
}

TEST(ScrollWin, SingleBorderIsASunkenEdgeInThe3DLook)
{
    // The first case shows that the 3D look alone draws no frame. With the border on, the look
    // decides between the sunken edge of width 2 and the plain line of width 1.
    const struct {
        bool single;
        bool ctl3D;
        int frameStyle;
        int frameWidth;
    } cases[] = {
        {false, true, QFrame::NoFrame, 0},
        {true, true, QFrame::Panel | QFrame::Sunken, 2},
        {true, false, QFrame::Box | QFrame::Plain, 1},
    };
    for (const auto& c : cases) {
        TCountingScrollWin win;
        win.SetCtl3D(c.ctl3D);
        win.SetBorderStyleSingle(c.single);
        EXPECT_EQ(win.BorderStyleSingle(), c.single);
        EXPECT_EQ(win.frameStyle(), c.frameStyle) << c.single << c.ctl3D;
        EXPECT_EQ(win.frameWidth(), c.frameWidth) << c.single << c.ctl3D;
    }
}

TEST(SharedControls, MixColors)
{
    struct Case {
        platform::TColor c1, c2;
        int a;
        platform::TColor expected;
    };
    // The bytes of a colour are mixed separately and rounded to nearest. In the first case the low
    // byte stays 0xFF and the other two become 17900 / 100 = 179, or 0xB3. At 100 the weight
    // counts in thousandths, so the low byte is (255*100 + 500) / 1000 = 26, or 0x1A.
    const Case cases[] = {
        {0x0000FF, 0xFFFFFF, 30, 0xB3B3FF}, // (255*30 + 255*70 + 50) / 100, (0 + 255*70 + 50) / 100
        {0x000000, 0xFFFFFF, 50, 0x808080}, // 12800 / 100 rounds 127.5 up
        {0x102030, 0x102030, 99, 0x102030},
        {0x0000FF, 0x000000, 100, 0x00001A}, // 100 is per mille: a tenth of colour 1
        {0x0000FF, 0x000000, 1000, 0x0000FF},
        {0x0000C8, 0x000000, 500, 0x000064},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixColors(c.c1, c.c2, c.a), c.expected) << std::hex << c.c1 << " " << c.c2 << " " << std::dec << c.a;
}

TEST(ComboBox, ListSizeAndUpwardOpening)
{
    TfrxComboBox combo;
    combo.resize(120, 22);
    // The item height depends on the font in use, so the expected sizes are built from it and not
    // written as fixed numbers.
    const int item = combo.ItemHeight();
    struct Case {
        int items, dropDownCount, listWidth;
        QSize expected;
    };
    // The list is as high as its rows plus 2. The rows are the smaller of the item count and the
    // drop-down count, but at least one, so an empty list and a drop-down count of 0 both give
    // item + 2. A list width of 0 means the width of the box, 120.
    const Case cases[] = {
        {0, 8, 0, {120, item + 2}},
        {3, 8, 0, {120, item * 3 + 2}},
        {20, 8, 0, {120, item * 8 + 2}},
        {20, 0, 200, {200, item + 2}},
    };
    for (const Case& c : cases) {
        combo.clear();
        for (int i = 0; i < c.items; ++i)
            combo.addItem(QString::number(i));
        combo.SetDropDownCount(c.dropDownCount);
        combo.SetListWidth(c.listWidth);
        EXPECT_EQ(combo.ListSize(), c.expected) << c.items << " items, count " << c.dropDownCount;
    }
    // The last case left a list one row high, item + 2. The list starts a font height plus 6 below
    // the top of the box, so at this bottom it just fits. One pixel less and it must open upwards.
    // The bottom is passed in, which keeps the result free of the real screen's size.
    combo.move(0, 0);
    const int bottom = combo.mapToGlobal(QPoint(0, 0)).y() + QFontMetrics(combo.font()).height() + item + 2 + 6;
    EXPECT_FALSE(combo.OpensUpwards(bottom));
    EXPECT_TRUE(combo.OpensUpwards(bottom - 1));
}

TEST(ComboBox, FlatLookFollowsTheHotState)
{
    using platform::ColorToQColor;
    QWidget form;
    // A second widget is needed to take the focus away, since the combo looks hot while it has the
    // focus.
    auto* other = new QPushButton(QStringLiteral("other"), &form);
    auto* combo = new TfrxComboBox(&form);
    combo->setGeometry(10, 40, 100, 22);
    combo->addItems({QStringLiteral("50%"), QStringLiteral("100%")});
    form.resize(200, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The pointer rests on free space: the form may open under a pointer an
    // earlier test left where the combo now stands, which makes the combo hot.
    // A move through the window reaches the widgets' enter and leave; of two
    // moves to two places one is real even where the pointer already rests.
    QTest::mouseMove(form.windowHandle(), QPoint(150, 90));
    QTest::mouseMove(form.windowHandle(), QPoint(160, 90));
    ASSERT_FALSE(combo->underMouse());
    other->setFocus();
    // The button takes 11 of the 100 pixels and the margins take 8, which leaves an edit field 81
    // wide and 16 high.
    EXPECT_EQ(combo->lineEdit()->geometry(), QRect(3, 3, 100 - 11 - 8, 22 - 6));

    // grab paints the widget into an image on the spot, so the pixel shows the present state
    // without waiting for a repaint on screen.
    const auto pixel = [combo](int x, int y) { return combo->grab().toImage().pixelColor(x, y).rgb(); };
    const auto color = [](platform::TColor c) { return ColorToQColor(c).rgb(); };
    // This point lies inside the button but above the arrow, so it shows the fill colour.
    const QPoint buttonFill(100 - 4, 3);
    struct Look {
        const char* what;
        std::function<void()> make;
        platform::TColor outer, inner, button;
    };
    // The looks run in order, and each step starts from the state the last one left. Focus alone
    // must make the box hot, since the pointer stays away from it. The hot button is 30 percent
    // highlight and 70 percent window colour.
    const Look looks[] = {
        {"normal", [] {}, platform::clBtnFace, platform::clWindow, platform::clBtnFace},
        {"hot while focused", [combo] { combo->setFocus(); }, platform::clHighlight, platform::clWindow,
         MixColors(platform::clHighlight, platform::clWindow, 30)},
        {"normal again", [other] { other->setFocus(); }, platform::clBtnFace, platform::clWindow, platform::clBtnFace},
        {"disabled", [combo] { combo->setEnabled(false); }, platform::clBtnShadow, platform::clBtnFace,
         platform::clBtnFace},
    };
    for (const Look& look : looks) {
        look.make();
        EXPECT_EQ(pixel(0, 0), color(look.outer)) << look.what;
        EXPECT_EQ(pixel(1, 1), color(look.inner)) << look.what;
        EXPECT_EQ(pixel(buttonFill.x(), buttonFill.y()), color(look.button)) << look.what;
    }
    // The disabled look came last, so the box is enabled again before the arrow's normal colour is
    // checked.
    combo->setEnabled(true);
    // The arrow: 5, 3 and 1 pixels wide, centred in the button.
    const int x = 11 / 2 + 100 - 11 - 4;
    // With these numbers x is 5 + 100 - 11 - 4 = 90 and y is 18 / 2 + 1 = 10. The top row of the
    // arrow covers 90 to 94, so 95 is already button face. Two rows down just the tip at 92 is
    // left, and 91 is face again.
    const int y = (22 - 4) / 2 + 1;
    EXPECT_EQ(pixel(x, y), color(platform::clBtnText));
    EXPECT_EQ(pixel(x + 4, y), color(platform::clBtnText));
    EXPECT_EQ(pixel(x + 5, y), color(platform::clBtnFace));
    EXPECT_EQ(pixel(x + 2, y + 2), color(platform::clBtnText));
    EXPECT_EQ(pixel(x + 1, y + 2), color(platform::clBtnFace));
}

TEST(ComboBox, ReadOnlyRefusesTyping)
{
    TfrxComboBox combo;
    combo.addItems({QStringLiteral("50%"), QStringLiteral("100%")});
    combo.show();
    combo.setFocus();
    // Read-only stops the keyboard but not the program: setEditText still changes the text, and
    // the typed "xyz" must then leave it as it is.
    combo.SetReadOnly(true);
    combo.setEditText(QStringLiteral("100%"));
    QTest::keyClicks(&combo, QStringLiteral("xyz"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("100%"));
    combo.SetReadOnly(false);
    // Selecting the text first makes the typed "75" replace it. No item begins with "75", so
    // nothing is completed.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(&combo, QStringLiteral("75"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("75"));
}

TEST(ComboBox, TypingShowsTheWholeMatchingItemAsWritten)
{
    const struct {
        const char* typed;
        const char* text;
        const char* selected;
    } cases[] = {
        {"ar", "Arial", "ial"},
        {"COUR", "Courier", "ier"},
        {"arial", "Arial", ""},
        {"xy", "xy", ""},
    };
    // The part that was filled in stays selected, so the next key typed replaces it. After "ar"
    // the box shows "Arial" with "ial" selected. A match also takes the item's own letter case, as
    // "COUR" becoming "Courier" shows, while text that matches nothing stays as typed.
    for (const auto& c : cases) {
        TfrxComboBox combo;
        combo.addItems({QStringLiteral("Arial"), QStringLiteral("Courier")});
        combo.show();
        combo.setFocus();
        // Adding items to an empty combo box makes the first one current, so its text is cleared
        // before the typing starts.
        combo.setEditText(QString());
        QTest::keyClicks(&combo, QString::fromLatin1(c.typed));
        EXPECT_EQ(combo.lineEdit()->text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(combo.lineEdit()->selectedText(), QString::fromLatin1(c.selected)) << c.typed;
    }
}

class FontComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Makes a new settings object on the same ini path at each call. The caller owns it and may
    // hand it over to a box, while the path keeps the contents shared between them.
    std::unique_ptr<QSettings> Ini() const
    {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("designer.ini")), QSettings::IniFormat);
    }
    // Numused is the index of the last recent entry and not a count, so the loop includes it. With
    // no recent fonts it is -1 and the result is empty.
    QStringList Recent(const TfrxFontComboBox& box) const
    {
        QStringList names;
        for (int i = 0; i <= box.Numused(); ++i)
            names << box.itemText(i);
        return names;
    }
    // Chooses as a user does: open the list, move to the item, press Enter.
    static void Choose(TfrxFontComboBox& box, const QString& name)
    {
        const int index = box.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        box.showPopup();
        box.view()->setCurrentIndex(box.model()->index(index, 0));
        QTest::keyClick(box.view(), Qt::Key_Return);
    }
    // The number beside a name is the font type, which the box gives back as item data. Courier
    // has a different one from the rest, so a type attached to the wrong name would be noticed.
    const QList<QPair<QString, int>> fonts{{QStringLiteral("Arial"), 4},   {QStringLiteral("Courier"), 1},
                                           {QStringLiteral("Georgia"), 4}, {QStringLiteral("Helvetica"), 4},
                                           {QStringLiteral("Tahoma"), 4},  {QStringLiteral("Times"), 4},
                                           {QStringLiteral("Verdana"), 4}};
    QTemporaryDir dir;
};

TEST_F(FontComboBoxTest, RecentFontsKeepFiveMostRecentFirst)
{
    TfrxFontComboBox box;
    box.SetIniFile(Ini());
    box.PopulateList(fonts);
    box.show();
    int clicks = 0;
    box.OnClick = [&clicks](QObject*) { ++clicks; };
    EXPECT_EQ(box.Numused(), -1);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Arial"));

    // Arial is already item 0, so there is nothing to move and no recent entry is made, but the
    // click is still reported.
    Choose(box, QStringLiteral("Arial"));
    EXPECT_EQ(box.Numused(), -1) << "item 0 changes nothing";
    EXPECT_EQ(clicks, 1);

    // Each choice goes on top, so the five names come back in reverse order.
    for (const char* name : {"Courier", "Georgia", "Helvetica", "Tahoma", "Times"})
        Choose(box, QString::fromLatin1(name));
    EXPECT_EQ(Recent(box), (QStringList{"Times", "Tahoma", "Helvetica", "Georgia", "Courier"}));
    // The recent fonts are extra entries above the full list. That list keeps its seven names, so
    // the count is 12 and stays there once five are recent.
    EXPECT_EQ(box.count(), 5 + 7);

    Choose(box, QStringLiteral("Verdana"));
    EXPECT_EQ(Recent(box), (QStringList{"Verdana", "Times", "Tahoma", "Helvetica", "Georgia"}))
        << "the sixth drops the oldest";
    EXPECT_EQ(box.count(), 5 + 7);

    // Picked from the alphabetical part, a recent font moves to the top.
    Choose(box, QStringLiteral("Helvetica"));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(Recent(box), (QStringList{"Helvetica", "Verdana", "Times", "Tahoma", "Georgia"}));
    // The font type has to move together with the name when an entry goes to the top.
    EXPECT_EQ(box.itemData(0).toInt(), 4);
    EXPECT_EQ(box.count(), 5 + 7);

    QSettings& ini = *box.IniFile();
    // Font0 holds the newest name and Font4 the oldest, in the same order as the list. The values
    // are read from the box's own settings object.
    EXPECT_EQ(ini.value(QStringLiteral("MRUFont/Font0")).toString(), QStringLiteral("Helvetica"));
    EXPECT_EQ(ini.value(QStringLiteral("MRUFont/Font4")).toString(), QStringLiteral("Georgia"));
    EXPECT_EQ(ini.value(QStringLiteral("MRUFont/FontType0")).toInt(), 4);
}

TEST_F(FontComboBoxTest, ListOpensAtTheTopWithRecentEntriesSetOff)
{
    {
        // The block closes the store before the box opens its own, so the values have been written
        // by then.
        auto ini = Ini();
        ini->setValue(QStringLiteral("MRUFont/Font0"), QStringLiteral("Times"));
        ini->setValue(QStringLiteral("MRUFont/Font1"), QStringLiteral("Arial"));
    }
    TfrxFontComboBox box;
    box.SetIniFile(Ini());
    box.PopulateList(fonts);
    ASSERT_EQ(box.Numused(), 1);
    // Two recent entries fill rows 0 and 1, so the full list begins at row 2 and row 3 is its
    // second font, Courier.
    box.setCurrentIndex(3);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    EXPECT_EQ(box.view()->currentIndex().row(), 0) << "a selection near the top opens the list at its first item";

    const QImage list = box.view()->viewport()->grab().toImage();
    // visualRect is in viewport coordinates, the same as the grabbed image, so the rectangles can
    // be used to pick pixels directly.
    const auto row = [&box](int i) { return box.view()->visualRect(box.model()->index(i, 0)); };
    const QRgb line = platform::ColorToQColor(platform::clBtnShadow).rgb();
    // Samples close to the right edge, away from the font names, so that text is not mistaken for
    // the line.
    const int x = row(0).right() - 2;
    // The separator is made of two lines, one near the bottom of the last recent row and one at
    // the top of the row below. The two checks after them make sure that other rows do not have
    // it.
    EXPECT_EQ(list.pixelColor(x, row(1).bottom() - 1).rgb(), line) << "under the last recent entry";
    EXPECT_EQ(list.pixelColor(x, row(2).top()).rgb(), line) << "over the first entry of the full list";
    EXPECT_NE(list.pixelColor(x, row(2).bottom() - 1).rgb(), line);
    EXPECT_NE(list.pixelColor(x, row(0).bottom() - 1).rgb(), line);
    box.hidePopup();
}

TEST_F(FontComboBoxTest, StoredRecentFontsReloadAndUninstalledOnesDrop)
{
    {
        // "Gone Sans" is missing from the fixture's font list and so stands for a font that is no
        // longer installed. It sits between two that are, to show what becomes of the gap.
        auto ini = Ini();
        ini->setValue(QStringLiteral("MRUFont/Font0"), QStringLiteral("Tahoma"));
        ini->setValue(QStringLiteral("MRUFont/FontType0"), 4);
        ini->setValue(QStringLiteral("MRUFont/Font1"), QStringLiteral("Gone Sans"));
        ini->setValue(QStringLiteral("MRUFont/FontType1"), 4);
        ini->setValue(QStringLiteral("MRUFont/Font2"), QStringLiteral("Courier"));
        ini->setValue(QStringLiteral("MRUFont/FontType2"), 1);
    }
    TfrxFontComboBox box;
    box.SetIniFile(Ini());
    box.PopulateList(fonts);
    // Courier moves up from the third stored place to the second row and keeps its type, 1.
    EXPECT_EQ(Recent(box), (QStringList{"Tahoma", "Courier"}));
    EXPECT_EQ(box.itemData(1).toInt(), 1);
    // The dropped font's place in the store no longer holds a name or a type, and Courier is not
    // moved into it there. Qt gives an empty string and 0 for a missing key, so this holds whether
    // the keys are blanked or removed.
    EXPECT_EQ(box.IniFile()->value(QStringLiteral("MRUFont/Font1")).toString(), QString());
    EXPECT_EQ(box.IniFile()->value(QStringLiteral("MRUFont/FontType1")).toInt(), 0);

    // This box has no settings object. Item 3 of the plain list is Helvetica, which must still go
    // to the top.
    TfrxFontComboBox noStore;
    noStore.PopulateList(fonts);
    noStore.ChooseItem(3);
    EXPECT_EQ(noStore.itemText(0), QStringLiteral("Helvetica")) << "without a store the list still works";
    EXPECT_EQ(noStore.MRURegKey(), QStringLiteral("\\Software\\Dive Vovuvuz\\MRUFont"));
}

TEST(ComboEdit, ButtonAndDialogKeys)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new TfrxComboEdit(&dialog);
    edit->setObjectName(QStringLiteral("FilterE"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int clicks = 0;
    edit->OnButtonClick = [&clicks](QObject*) { ++clicks; };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The focus starts on OK, so that the click on the edit's button can be seen to move it.
    ok->setFocus();

    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->hasFocus()) << "the button focuses the box";
    // The button is a square 4 pixels smaller than the box is high, set 2 pixels in from the top
    // and the right. Its left edge is width - height + 2, which puts its right edge at width - 2.
    const int side = edit->height() - 4;
    EXPECT_EQ(edit->Button()->geometry(), QRect(edit->width() - edit->height() + 2, 2, side, side));

    edit->setEnabled(false);
    EXPECT_FALSE(edit->Button()->isEnabled());
    edit->setEnabled(true);
    // Disabling the box disables its button too, but SetButtonEnabled(false) must leave the box
    // itself usable.
    edit->SetButtonEnabled(false);
    EXPECT_FALSE(edit->Button()->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    edit->SetButtonEnabled(true);

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("x > 1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter reaches the default button";
    EXPECT_EQ(edit->text(), QStringLiteral("x > 1"));

    // Enter closed the dialog above, so it is shown again before Escape is tried.
    dialog.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Escape cancels the dialog";
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(FontComboBox, SampleFollowsTheHighlightBesideTheList)
{
    TfrxFontComboBox box;
    box.PopulateList({{QStringLiteral("Arial"), 4}, {QStringLiteral("Courier"), 1}, {QStringLiteral("Times"), 4}});
    box.move(10, 10);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The sample window exists from the start and is merely hidden, so it can be found by name
    // before the list is first opened.
    TfrxFontPreview* sample = box.findChild<TfrxFontPreview*>(QStringLiteral("frFontViewForm"));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->size(), QSize(200, 50));
    EXPECT_FALSE(sample->isVisible());

    box.showPopup();
    EXPECT_TRUE(sample->isVisible());
    const QPoint corner = box.mapToGlobal(QPoint(box.width(), box.height()));
    // The sample stands one pixel to the right of the box's lower right corner, beside the list
    // and not over it.
    EXPECT_EQ(sample->pos(), corner + QPoint(1, 0));
    // Starts from the first row, so that one press of Down lands on Courier.
    box.view()->setCurrentIndex(box.model()->index(0, 0));
    QTest::keyClick(box.view(), Qt::Key_Down);
    EXPECT_EQ(sample->Panel()->text(), QStringLiteral("Courier"));
    // family() returns the name that was asked for, so this holds even where Courier is not
    // installed.
    EXPECT_EQ(sample->Panel()->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(sample->Panel()->font().pointSize(), 18);
    QTest::keyClick(box.view(), Qt::Key_Escape);
    EXPECT_FALSE(sample->isVisible());

    // Past the screen's right edge the sample goes left of the box.
    const int left = box.mapToGlobal(QPoint(0, 0)).x();
    // The screen's right edge is passed in, so no real screen edge is needed. With 100 pixels to
    // the right of the box the 200-wide sample does not fit, so it goes to left - 1 - 200, again
    // one pixel away from the box.
    EXPECT_EQ(box.PreviewPosition(corner.x() + 100).x(), left - 1 - 200);
}

} // namespace
