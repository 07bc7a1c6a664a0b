/*
 * Drives the platform's controls and forms through their published properties and direct calls,
 * and checks both the values they report and the Qt widgets behind them. One table of control
 * classes feeds the three ControlsTable tests, which create the controls through their class info
 * with the fixture's form as owner and parent. SetProp and GetProp turn a property name into a
 * typed read or write, so the table can hold its values as variants. The other tests build their
 * own forms or lone controls to follow behaviour such as alignment, tab order and scrolling.
 * Pixels are compared with their alpha bits forced on, so red, green and blue alone decide.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/object_lists.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/control_moves.h"
#include "platform/widgets/forms.h"
#include "platform/graphics/graphic.h"
#include "platform/widgets/std_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QSet>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Writes a published property by name, as the model's forwarding and the
// script engines do.
void SetProp(TObject& object, const char* name, const Variant& value)
{
    const TPropInfo* prop = object.ClassInfo().FindProperty(QLatin1String(name));
    // A fatal assertion leaves this helper but not the test that called it, which goes on with the
    // property unwritten. It also requires the helper to return void.
    ASSERT_NE(prop, nullptr) << object.ClassName().toStdString() << "." << name;
    // Booleans, enumerations and integers share the ordinal setter, so a table value may be
    // Variant(true) or Variant(int(taRightJustify)). A kind that is neither ordinal nor floating
    // point is written as a string.
    if (IsOrdinalKind(prop->Kind()))
        prop->SetOrd(object, value.AsInt64());
    else if (prop->Kind() == TTypeKind::tkFloat)
        prop->SetFloat(object, value.AsDouble());
    else
        prop->SetStr(object, value.AsString());
}

// Reads back what SetProp wrote, choosing the getter by the same kinds. A missing name gives a
// null variant instead of a failure here, leaving the verdict to the caller's comparison.
Variant GetProp(const TObject& object, const char* name)
{
    const TPropInfo* prop = object.ClassInfo().FindProperty(QLatin1String(name));
    if (prop == nullptr)
        return Variant::Null();
    // This test must come before the ordinal one, which would return the number. A boolean read
    // back has to be a boolean variant to match table values such as Variant(true). The type is
    // recognised by the address of its type info, not by its kind.
    if (&prop->PropType() == &TypeInfoBoolean())
        return Variant(prop->GetOrd(object) != 0);
    if (IsOrdinalKind(prop->Kind()))
        return Variant(prop->GetOrd(object));
    if (prop->Kind() == TTypeKind::tkFloat)
        return Variant(prop->GetFloat(object));
    return Variant(prop->GetStr(object));
}

// Gives null when the widget is not a W. LabelText relies on that to try one class after another,
// while the table's checks dereference the result at once and so must name the class the control
// really uses.
template <class W>
W* As(QWidget* w)
{
    return qobject_cast<W*>(w);
}

// One property write and its visible effect. The cases of a control run in order on the same
// instance, so a later case starts from what the earlier ones left: the check box is checked
// before its State is set to grayed.
struct PropCase {
    const char* name;
    // Also the value GetProp must return afterwards, so its variant type has to suit the property:
    // a boolean for boolean properties, an int for enumerations.
    Variant value;
    // What the widget must show once the property is written.
    std::function<bool(QWidget*)> shows;
};

// What is expected of one control class. The class info is held as a function and called by the
// tests, so building the table does not itself ask for it.
struct ControlCase {
    const TClassInfo& (*info)();
    int width, height;
    // Values of a fresh control, read through the ordinal getter. Booleans therefore appear as 0
    // or 1, and string or floating-point properties cannot be listed here.
    std::vector<std::pair<const char*, qint64>> defaults;
    std::vector<PropCase> props;
};

// Finds the visible text whichever widget class carries it. QAbstractButton covers push buttons,
// check boxes, radio buttons and tool buttons alike; a widget of none of the three kinds gives an
// empty string.
QString LabelText(QWidget* w)
{
    if (auto* l = As<QLabel>(w))
        return l->text();
    if (auto* b = As<QAbstractButton>(w))
        return b->text();
    if (auto* g = As<QGroupBox>(w))
        return g->title();
    return {};
}

// Built on the first call and shared by reference afterwards, so the tests must not depend on
// changing it. Where a check simply returns true, the property has no widget state to look at here
// and the read-back comparison is what counts.
const std::vector<ControlCase>& Controls()
{
    // Some expected values are conversions. Date 45000.0 counts days from 30 December 1899 and
    // lands on 15 March 2023. The edit mask "000;1;_" becomes Qt's "999;_", where 9 is a required
    // digit. The static text's "&Name" shows as "Name", its accelerator mark removed. Alignment of
    // a check box and Layout of a bitmap button are seen as a right-to-left layout direction.
    static const std::vector<ControlCase> cases = {
        {&TLabel::StaticClassInfo,
         65,
         17,
         {{"AutoSize", 1}, {"Alignment", taLeftJustify}, {"WordWrap", 0}},
         {{"Caption", Variant(QStringLiteral("Name:")), [](QWidget* w) { return LabelText(w) == "Name:"; }},
          {"Alignment", Variant(int(taRightJustify)),
           [](QWidget* w) { return bool(As<QLabel>(w)->alignment() & Qt::AlignRight); }},
          {"WordWrap", Variant(true), [](QWidget* w) { return As<QLabel>(w)->wordWrap(); }}}},
        {&TEdit::StaticClassInfo,
         121,
         21,
         {{"TabStop", 1}, {"MaxLength", 0}, {"ReadOnly", 0}},
         {{"Text", Variant(QStringLiteral("abc")), [](QWidget* w) { return As<QLineEdit>(w)->text() == "abc"; }},
          {"MaxLength", Variant(5), [](QWidget* w) { return As<QLineEdit>(w)->maxLength() == 5; }},
          {"ReadOnly", Variant(true), [](QWidget* w) { return As<QLineEdit>(w)->isReadOnly(); }},
          {"PasswordChar", Variant(int('*')),
           [](QWidget* w) { return As<QLineEdit>(w)->echoMode() == QLineEdit::Password; }}}},
        {&TMemo::StaticClassInfo,
         185,
         89,
         {{"TabStop", 1}, {"WordWrap", 1}, {"ScrollBars", ssNone}},
         {{"WordWrap", Variant(false),
           [](QWidget* w) { return As<QPlainTextEdit>(w)->lineWrapMode() == QPlainTextEdit::NoWrap; }},
          {"ScrollBars", Variant(int(ssVertical)),
           [](QWidget* w) { return As<QPlainTextEdit>(w)->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }},
          {"ReadOnly", Variant(true), [](QWidget* w) { return As<QPlainTextEdit>(w)->isReadOnly(); }}}},
        {&TButton::StaticClassInfo,
         75,
         25,
         {{"TabStop", 1}, {"ModalResult", 0}, {"Default", 0}, {"Cancel", 0}},
         {{"Caption", Variant(QStringLiteral("OK")), [](QWidget* w) { return LabelText(w) == "OK"; }},
          {"Default", Variant(true), [](QWidget* w) { return As<QPushButton>(w)->isDefault(); }}}},
        {&TCheckBox::StaticClassInfo,
         97,
         17,
         {{"TabStop", 1}, {"Alignment", taRightJustify}, {"Checked", 0}},
         {{"Caption", Variant(QStringLiteral("Show")), [](QWidget* w) { return LabelText(w) == "Show"; }},
          {"Checked", Variant(true), [](QWidget* w) { return As<QCheckBox>(w)->isChecked(); }},
          {"State", Variant(int(cbGrayed)),
           [](QWidget* w) { return As<QCheckBox>(w)->checkState() == Qt::PartiallyChecked; }},
          {"Alignment", Variant(int(taLeftJustify)),
           [](QWidget* w) { return w->layoutDirection() == Qt::RightToLeft; }}}},
        {&TRadioButton::StaticClassInfo,
         113,
         17,
         {{"TabStop", 1}, {"Alignment", taRightJustify}, {"Checked", 0}},
         {{"Caption", Variant(QStringLiteral("One")), [](QWidget* w) { return LabelText(w) == "One"; }},
          {"Checked", Variant(true), [](QWidget* w) { return As<QAbstractButton>(w)->isChecked(); }}}},
        {&TListBox::StaticClassInfo,
         121,
         97,
         {{"TabStop", 1}, {"Sorted", 0}},
         {{"MultiSelect", Variant(true),
           [](QWidget* w) { return As<QListWidget>(w)->selectionMode() == QAbstractItemView::ExtendedSelection; }}}},
        {&TComboBox::StaticClassInfo,
         145,
         21,
         {{"TabStop", 1}, {"Style", csDropDown}, {"ItemIndex", -1}},
         {{"Style", Variant(int(csDropDownList)), [](QWidget* w) { return !As<QComboBox>(w)->isEditable(); }}}},
        {&TPanel::StaticClassInfo,
         185,
         41,
         {{"Alignment", taCenter},
          {"BevelInner", bvNone},
          {"BevelOuter", bvRaised},
          {"BevelWidth", 1},
          {"BorderStyle", bsNone}},
         {{"BevelOuter", Variant(int(bvLowered)), [](QWidget*) { return true; }}}},
        {&TGroupBox::StaticClassInfo,
         185,
         105,
         {},
         {{"Caption", Variant(QStringLiteral("Range")), [](QWidget* w) { return LabelText(w) == "Range"; }}}},
        {&TDateTimePicker::StaticClassInfo,
         145,
         21,
         {{"TabStop", 1}, {"Kind", dtkDate}, {"WeekNumbers", 0}},
         {{"Date", Variant(45000.0), [](QWidget* w) { return As<QDateTimeEdit>(w)->date() == QDate(2023, 3, 15); }},
          {"Kind", Variant(int(dtkTime)),
           [](QWidget* w) { return As<QDateTimeEdit>(w)->displayFormat() == "H:mm:ss"; }}}},
        {&TImage::StaticClassInfo,
         105,
         105,
         {{"AutoSize", 0}, {"Center", 0}, {"Stretch", 0}},
         {{"Stretch", Variant(true), [](QWidget*) { return true; }}}},
        {&TBevel::StaticClassInfo,
         50,
         50,
         {{"Shape", bsBox}, {"Style", bsLowered}},
         {{"Shape", Variant(int(bsTopLine)), [](QWidget*) { return true; }}}},
        {&TBitBtn::StaticClassInfo,
         75,
         25,
         {{"TabStop", 1}, {"Kind", bkCustom}, {"Margin", -1}, {"NumGlyphs", 1}, {"Spacing", 4}},
         {{"Kind", Variant(int(bkCancel)), [](QWidget* w) { return LabelText(w) == "Cancel"; }},
          {"Layout", Variant(int(blGlyphRight)), [](QWidget* w) { return w->layoutDirection() == Qt::RightToLeft; }}}},
        {&TSpeedButton::StaticClassInfo,
         23,
         22,
         {{"Margin", -1}, {"Spacing", 4}, {"NumGlyphs", 1}, {"GroupIndex", 0}, {"Down", 0}},
         {{"Flat", Variant(true), [](QWidget* w) { return As<QToolButton>(w)->autoRaise(); }},
          {"Caption", Variant(QStringLiteral("B")), [](QWidget* w) { return LabelText(w) == "B"; }}}},
        {&TMaskEdit::StaticClassInfo,
         121,
         21,
         {{"TabStop", 1}, {"MaxLength", 0}},
         {{"EditMask", Variant(QStringLiteral("000;1;_")),
           [](QWidget* w) { return As<QLineEdit>(w)->inputMask() == "999;_"; }}}},
        {&TCheckListBox::StaticClassInfo,
         121,
         97,
         {{"TabStop", 1}, {"AllowGrayed", 0}, {"Sorted", 0}},
         {{"AllowGrayed", Variant(true), [](QWidget*) { return true; }}}},
        {&TScrollBox::StaticClassInfo,
         185,
         41,
         {{"BorderStyle", bsSingle}, {"AutoScroll", 1}},
         {{"BorderStyle", Variant(int(bsNone)),
           [](QWidget* w) { return As<QScrollArea>(w)->frameShape() == QFrame::NoFrame; }}}},
        {&TScrollBar::StaticClassInfo,
         121,
         17,
         {{"TabStop", 1}, {"Kind", sbHorizontal}, {"Min", 0}, {"Max", 100}, {"Position", 0}, {"SmallChange", 1}},
         {{"Kind", Variant(int(sbVertical)),
           [](QWidget* w) { return As<QScrollBar>(w)->orientation() == Qt::Vertical; }},
          {"Position", Variant(40), [](QWidget* w) { return As<QScrollBar>(w)->value() == 40; }},
          {"LargeChange", Variant(10), [](QWidget* w) { return As<QScrollBar>(w)->pageStep() == 10; }}}},
        {&TStaticText::StaticClassInfo,
         65,
         17,
         {{"AutoSize", 1}, {"BorderStyle", sbsNone}, {"ShowAccelChar", 1}},
         {{"Caption", Variant(QStringLiteral("&Name")), [](QWidget* w) { return LabelText(w) == "Name"; }},
          {"BorderStyle", Variant(int(sbsSunken)),
           [](QWidget* w) { return As<QLabel>(w)->frameShadow() == QFrame::Sunken; }}}},
    };
    return cases;
}

// Gives each table test a fresh shown form, since the framework builds a new fixture object per
// test. Within one test the controls of earlier table rows stay on the form, which is why the
// tests need distinct names.
class ControlsTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    // The form has no owner, so this pointer owns it. Controls created with it as owner are not
    // deleted by the tests themselves.
    std::unique_ptr<TForm> form;
};

// Size and defaults are checked before the property cases run, because those cases overwrite the
// very values being compared.
TEST_F(ControlsTable, EveryControlPublishesItsPropertiesWithTheirDefaults)
{
    // Guards against a row being lost from the table unnoticed; adding or removing a control class
    // means changing this number too.
    ASSERT_EQ(Controls().size(), 20u);
    for (const ControlCase& c : Controls()) {
        const TClassInfo& info = c.info();
        SCOPED_TRACE(info.ClassName().toStdString());
        TComponent* component = info.CreateComponent(form.get());
        auto* control = dynamic_cast<TControl*>(component);
        ASSERT_NE(control, nullptr);
        // The parent is set before the sizes are read, so the expected sizes are those of a
        // control placed on a form, both in the control and in its widget.
        control->SetParent(form.get());
        EXPECT_EQ(control->Width(), c.width);
        EXPECT_EQ(control->Height(), c.height);
        EXPECT_EQ(control->Widget()->size(), QSize(c.width, c.height));
        for (const auto& [name, value] : c.defaults) {
            const TPropInfo* prop = info.FindProperty(QLatin1String(name));
            ASSERT_NE(prop, nullptr) << name;
            EXPECT_EQ(prop->GetOrd(*control), value) << name;
            // A property may declare no default, and then the live value alone is checked. If it
            // declares one, it must agree with what a fresh control really holds.
            if (prop->HasDefault()) {
                EXPECT_EQ(prop->DefaultValue(), value) << name;
            }
        }
        // Looked up through the class's own info, so a property counts whether it is declared
        // there or reached through a base class.
        for (const char* base : {"Left", "Top", "Width", "Height", "Color", "Enabled", "Font", "ParentFont", "Hint",
                                 "ShowHint", "Visible", "Cursor"})
            EXPECT_NE(info.FindProperty(QLatin1String(base)), nullptr) << base;
        // The comparison works both ways: windowed controls must publish TabStop and TabOrder, and
        // controls outside TWinControl must not.
        const bool windowed = dynamic_cast<TWinControl*>(control) != nullptr;
        EXPECT_EQ(info.FindProperty(QStringLiteral("TabStop")) != nullptr, windowed);
        EXPECT_EQ(info.FindProperty(QStringLiteral("TabOrder")) != nullptr, windowed);
        for (const PropCase& p : c.props) {
            SetProp(*control, p.name, p.value);
            // The value has to survive in the control and also reach the widget. Checking both
            // separates a lost write from one that was stored but not passed on.
            EXPECT_TRUE(GetProp(*control, p.name) == p.value) << p.name;
            EXPECT_TRUE(p.shows(control->Widget())) << p.name;
        }
    }
}

TEST_F(ControlsTable, BasePropertiesReachEveryWidget)
{
    for (const ControlCase& c : Controls()) {
        const TClassInfo& info = c.info();
        SCOPED_TRACE(info.ClassName().toStdString());
        auto* control = dynamic_cast<TControl*>(info.CreateComponent(form.get()));
        ASSERT_NE(control, nullptr);
        control->SetParent(form.get());
        QWidget* w = control->Widget();
        // The class name keeps the object names apart, so findChild cannot return the widget of an
        // earlier row. The name is set before the bounds because a label's caption follows its
        // name and the label sizes itself to its caption, which could alter a width written
        // earlier.
        control->SetName(QStringLiteral("Named") + info.ClassName());
        EXPECT_EQ(form->Widget()->findChild<QWidget*>(QStringLiteral("Named") + info.ClassName()), w);
        SetProp(*control, "Left", Variant(11));
        SetProp(*control, "Top", Variant(7));
        SetProp(*control, "Width", Variant(60));
        SetProp(*control, "Height", Variant(30));
        // Checked after the fourth write, since each of the four moves or sizes the widget by
        // itself and the intermediate rectangles do not matter.
        EXPECT_EQ(w->geometry(), QRect(11, 7, 60, 30));
        // The low byte of a colour is red, so 0x0000FF must come out as Qt::red. Read as an
        // ordinary RGB number it would be blue, and the palette check below would fail.
        SetProp(*control, "Color", Variant(0x0000FF));
        EXPECT_EQ(GetProp(*control, "Color").AsInteger(), 0x0000FF);
        // Edits and lists paint the colour as their base, the others as their window.
        const QPalette& pal = w->palette();
        EXPECT_TRUE(pal.color(QPalette::Base) == Qt::red || pal.color(QPalette::Window) == Qt::red);
        SetProp(*control, "Enabled", Variant(false));
        EXPECT_FALSE(w->isEnabled());
        // The part before the bar is the short hint, the one the tool tip shows. "Long text" must
        // not appear in it.
        SetProp(*control, "Hint", Variant(QStringLiteral("Short|Long text")));
        SetProp(*control, "ShowHint", Variant(true));
        EXPECT_EQ(w->toolTip(), QStringLiteral("Short"));
        SetProp(*control, "Cursor", Variant(int(crHandPoint)));
        EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
        // Changing the control's own font ends its tie to the parent's font, which is why
        // ParentFont reads false afterwards without having been written.
        control->Font()->SetName(QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_FALSE(control->ParentFont());
        SetProp(*control, "Visible", Variant(false));
        // Asks whether the control would show if the form did, so the answer comes from the
        // control's own visibility and not from the state of the window.
        EXPECT_FALSE(w->isVisibleTo(form->Widget()));
        if (dynamic_cast<TWinControl*>(control)) {
            SetProp(*control, "TabStop", Variant(false));
            // Just the Tab bit has to be gone. A widget may still take focus by a click, so the
            // whole policy is not compared with Qt::NoFocus.
            EXPECT_NE(w->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        } else {
            // Controls outside TWinControl take no keyboard focus at all, whatever kind of widget
            // stands behind them.
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        }
    }
}

// The number of distinct colours of an image.
int ColourCount(const QImage& image)
{
    QSet<QRgb> colours;
    // Forcing the alpha bits makes pixels that differ in transparency alone count as one colour.
    // An empty image gives 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    return int(colours.size());
}

// Every control is given something to draw first, then painted into a bitmap whose size PaintTo
// has to set. More than one colour in the result shows that it is not a flat fill.
TEST_F(ControlsTable, EveryControlPaintsItselfIntoABitmapOfItsSize)
{
    for (const ControlCase& c : Controls()) {
        const TClassInfo& info = c.info();
        SCOPED_TRACE(info.ClassName().toStdString());
        auto* control = dynamic_cast<TControl*>(info.CreateComponent(form.get()));
        ASSERT_NE(control, nullptr);
        // Hidden controls paint as well: the designer draws controls that
        // are on no shown window.
        control->SetParent(form.get());
        control->Hide();
        // The component count grows with each row and so gives a new name every time. For controls
        // whose caption follows the name, it also supplies text to paint.
        control->SetName(QStringLiteral("Control") + QString::number(form->ComponentCount()));
        // An image needs a picture to show. The red square from 5 to 30 leaves a border of the 40
        // by 40 bitmap unpainted. The local bitmap is gone by the time PaintTo runs, so the
        // drawing cannot lean on it.
        if (auto* image = dynamic_cast<TImage*>(control)) {
            TBitmap picture;
            picture.SetSize(40, 40);
            picture.Canvas()->Brush()->SetColor(clRed);
            picture.Canvas()->FillRect(TRect{5, 5, 30, 30});
            image->Picture()->SetGraphic(&picture);
        }
        // The cast is to the common base, so lists derived from it get the two items as well; the
        // text is split into items at the line breaks.
        if (auto* list = dynamic_cast<TCustomListBox*>(control))
            list->Items()->SetText(QStringLiteral("first\r\nsecond"));
        TBitmap bitmap;
        control->PaintTo(bitmap);
        // Labels and static texts size themselves to their captions.
        EXPECT_EQ(bitmap.Width(), control->Width());
        EXPECT_EQ(bitmap.Height(), control->Height());
        // The two self-sizing kinds now have the width of their new caption, so the table's width
        // no longer applies to them. For the others it must be unchanged.
        if (!dynamic_cast<TLabel*>(control) && !dynamic_cast<TCustomStaticText*>(control)) {
            EXPECT_EQ(bitmap.Width(), c.width);
        }
        EXPECT_GT(ColourCount(bitmap.ToImage()), 1);
    }
}

TEST(Forms, DrawingOnTheCanvasOutsidePaintingStays)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 120, 80);
    form.Show();
    TCanvas* canvas = form.Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(TRect{10, 10, 30, 30});
    int paints = 0;
    // The handler paints in a different place and colour from the drawing above, so one picture
    // can show that both are present.
    form.OnPaint = [&](TObject*) {
        ++paints;
        form.Canvas()->Brush()->SetColor(clBlue);
        form.Canvas()->FillRect(TRect{50, 10, 60, 20});
    };
    const QImage shot = form.Widget()->grab().toImage();
    // Grabbing renders the widget and so runs the handler. Showing the form may already have
    // painted it, hence a lower limit and not an exact count.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(shot.pixel(15, 15) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(55, 15) | 0xFF000000u, qRgb(0, 0, 255));
    // This point lies outside both rectangles and shows that the red stayed within its own.
    EXPECT_NE(shot.pixel(40, 40) | 0xFF000000u, qRgb(255, 0, 0));
    // The drawing survives a repaint that does not draw it again.
    form.OnPaint = nullptr;
    // With no handler left, red at this point can come just from the drawing the form kept.
    EXPECT_EQ(form.Widget()->grab().toImage().pixel(15, 15) | 0xFF000000u, qRgb(255, 0, 0));
}

TEST(Forms, BorderAndFormStylesShapeTheWindow)
{
    // The flags that must be present for a border and form style, and whether the window is locked
    // to one size.
    struct Row {
        TBorderStyle border;
        TFormStyle style;
        Qt::WindowFlags has;
        bool fixedSize;
    };
    const Row rows[] = {
        {bsSizeable, fsNormal, Qt::WindowMaximizeButtonHint, false},
        {bsSingle, fsNormal, Qt::WindowMinimizeButtonHint, true},
        {bsDialog, fsNormal, Qt::Dialog, true},
        {bsNone, fsNormal, Qt::FramelessWindowHint, false},
        {bsToolWindow, fsNormal, Qt::Tool, true},
        {bsSizeToolWin, fsStayOnTop, Qt::Tool | Qt::WindowStaysOnTopHint, false},
    };
    for (const Row& r : rows) {
        TForm form(nullptr);
        form.SetBounds(0, 0, 200, 100);
        form.SetBorderStyle(r.border);
        form.SetFormStyle(r.style);
        QWidget* w = form.Widget();
        // The whole mask is compared because some values hold several bits. Qt::Dialog includes
        // the Qt::Window bit, for example, so a mere nonzero test would pass for an ordinary
        // window too.
        EXPECT_EQ(w->windowFlags() & r.has, r.has) << r.border;
        // Qt expresses a fixed size as equal minimum and maximum sizes. The size check after it
        // makes sure that choosing the styles did not disturb the bounds set earlier.
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), r.fixedSize) << r.border;
        EXPECT_EQ(w->size(), QSize(200, 100)) << r.border;
    }
    TForm centred(nullptr);
    centred.SetBounds(0, 0, 200, 100);
    centred.SetPosition(poScreenCenter);
    centred.Show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The tolerance of one pixel allows for rounding: QRect's centre of an even width falls on a
    // whole pixel, so a width of 200 starting at 0 has its centre at 99.
    EXPECT_NEAR(centred.Widget()->geometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(centred.Widget()->geometry().center().y(), screen.center().y(), 1);
}

// A glyph bitmap can hold several pictures side by side. Here 32 by 16 pixels with two glyphs give
// an icon of 16 by 16, cut from the left half.
TEST(Controls, GlyphsShowAsTheButtonsIcon)
{
    TSpeedButton button(nullptr);
    TBitmap glyph;
    glyph.SetSize(32, 16);
    glyph.Canvas()->Brush()->SetColor(clOlive);
    glyph.Canvas()->FillRect(TRect{0, 0, 32, 16});
    glyph.Canvas()->Brush()->SetColor(clRed);
    // Lies wholly in the first glyph, so red at 4,4 proves that the icon was cut from the left
    // end.
    glyph.Canvas()->FillRect(TRect{2, 2, 8, 8});
    button.SetGlyph(&glyph);
    button.SetNumGlyphs(2);
    auto* w = qobject_cast<QToolButton*>(button.Widget());
    EXPECT_EQ(w->iconSize(), QSize(16, 16));
    const QImage icon = w->icon().pixmap(16, 16).toImage();
    // The bottom left pixel has the olive background colour, which must have become transparent in
    // the icon.
    EXPECT_EQ(qAlpha(icon.pixel(0, 15)), 0);
    EXPECT_EQ(icon.pixel(4, 4) | 0xFF000000u, qRgb(255, 0, 0));
    // The button's glyph keeps its full width; the division by the number of glyphs affects the
    // icon alone.
    EXPECT_EQ(button.Glyph()->Width(), 32);
}

TEST(Controls, CaptionFollowsTheNameWhileTheyAreEqual)
{
    // For a class that does not follow, naming the control must leave its caption different from
    // the name.
    struct Row {
        const TClassInfo& (*info)();
        bool follows;
    };
    const Row rows[] = {
        {&TLabel::StaticClassInfo, true},       {&TEdit::StaticClassInfo, true},
        {&TButton::StaticClassInfo, true},      {&TCheckBox::StaticClassInfo, true},
        {&TRadioButton::StaticClassInfo, true}, {&TPanel::StaticClassInfo, true},
        {&TGroupBox::StaticClassInfo, true},    {&TMemo::StaticClassInfo, false},
        {&TListBox::StaticClassInfo, false},
    };
    for (const Row& row : rows) {
        // Created without an owner, so the test owns the component and deletes it at the end of
        // each round.
        std::unique_ptr<TComponent> component(row.info().CreateComponent(nullptr));
        auto* control = dynamic_cast<TControl*>(component.get());
        SCOPED_TRACE(control->ClassName().toStdString());
        control->SetName(QStringLiteral("Edit1"));
        EXPECT_EQ(control->Caption() == QStringLiteral("Edit1"), row.follows);
        if (!row.follows)
            continue;
        // Name and caption are equal at this point, so the caption goes along with the rename.
        // Setting a different caption next breaks the link, and the rename to "Other" leaves
        // "Edited" in place.
        control->SetName(QStringLiteral("NameE"));
        EXPECT_EQ(control->Caption(), QStringLiteral("NameE"));
        control->SetCaption(QStringLiteral("Edited"));
        control->SetName(QStringLiteral("Other"));
        EXPECT_EQ(control->Caption(), QStringLiteral("Edited"));
        // Makes caption and name equal again, which would normally restore the link. The caption
        // then stays "Other" on the next rename purely because the control is loading.
        control->SetCaption(QStringLiteral("Other"));
        control->SetLoading(true);
        control->SetName(QStringLiteral("Loaded"));
        EXPECT_EQ(control->Caption(), QStringLiteral("Other"));
    }
}

TEST(Controls, ChildrenFollowTheParentFontUntilTheyHaveTheirOwn)
{
    TForm form(nullptr);
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    // The form owns the label but the group is its parent. Fonts pass down through parents, so the
    // form's font must reach the label by way of the group.
    auto* label = new TLabel(&form);
    label->SetParent(group);
    // A negative height is a size in pixels: -20 arrives in the Qt font as a pixel size of 20.
    form.Font()->SetHeight(-20);
    EXPECT_EQ(label->Font()->Height(), -20);
    EXPECT_EQ(label->Widget()->font().pixelSize(), 20);
    // From here the label has its own font. The form's next change must still reach the group,
    // while the label stays at -9.
    label->Font()->SetHeight(-9);
    form.Font()->SetHeight(-30);
    EXPECT_EQ(group->Font()->Height(), -30);
    EXPECT_EQ(label->Font()->Height(), -9);
    EXPECT_EQ(label->Widget()->parentWidget(), group->Widget());
}

TEST(Controls, ListsAndLinesReachTheirWidgets)
{
    TForm form(nullptr);
    auto* list = new TCheckListBox(&form);
    list->SetParent(&form);
    list->Items()->SetText(QStringLiteral("a\r\nb\r\nc"));
    auto* w = qobject_cast<QListWidget*>(list->Widget());
    ASSERT_EQ(w->count(), 3);
    list->SetChecked(2, true);
    EXPECT_EQ(w->item(2)->checkState(), Qt::Checked);
    // Ticking an item does not select it, so the index is still -1 for no selection.
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    EXPECT_EQ(w->currentRow(), 1);
    // Three items have indexes 0 to 2, so 3 is the first index out of range and must throw.
    EXPECT_THROW(list->Checked(3), EListError);

    // The memo and the combo box below are given an owner but no parent, and their widgets must
    // work all the same. Lines are joined by a single line feed, with none after the last.
    auto* memo = new TMemo(&form);
    memo->Lines()->Add(QStringLiteral("one"));
    memo->Lines()->Add(QStringLiteral("two"));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(memo->Widget())->toPlainText(), QStringLiteral("one\ntwo"));

    auto* combo = new TComboBox(&form);
    combo->Items()->SetText(QStringLiteral("x\r\ny"));
    // Selecting an item copies its text to the caption. The reverse also holds: a caption that
    // matches no item drops the selection to -1.
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Caption(), QStringLiteral("y"));
    combo->SetCaption(QStringLiteral("typed"));
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST(Controls, MaskEditTextFollowsTheMask)
{
    TMaskEdit edit(nullptr);
    // The second field of the mask decides what Text returns. With 0 the brackets, space and dash
    // are left out, giving the bare digits, while EditText shows them in either case.
    edit.SetEditMask(QStringLiteral("!(999) 000-0000;0;_"));
    edit.SetText(QStringLiteral("5551234567"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("(555) 123-4567"));
    EXPECT_EQ(edit.Text(), QStringLiteral("5551234567"));
    // Changing the field to 1 puts the literals into Text. The digits typed under the former mask
    // must survive the change.
    edit.SetEditMask(QStringLiteral("!(999) 000-0000;1;_"));
    EXPECT_EQ(edit.Text(), QStringLiteral("(555) 123-4567"));
}

TEST(Controls, SpeedButtonsOfAGroupGoDownOneAtATime)
{
    TForm form(nullptr);
    auto* a = new TSpeedButton(&form);
    auto* b = new TSpeedButton(&form);
    // Being exclusive takes the same parent and the same nonzero group index; 0 is the default a
    // new button starts with.
    for (TSpeedButton* s : {a, b}) {
        s->SetParent(&form);
        s->SetGroupIndex(1);
    }
    a->SetDown(true);
    b->SetDown(true);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
}

TEST(Controls, CanResizeMayRefuseANewSize)
{
    TPanel panel(nullptr);
    // The handler gets the proposed size by reference, so it can adjust it or turn it down.
    // Integer division rounds 123 down to 120, whereas 500 is refused and leaves the width as it
    // was.
    panel.OnCanResize = [](TObject*, int& w, int&, bool& resize) {
        if (w > 300)
            resize = false;
        else
            w = w / 10 * 10;
    };
    panel.SetWidth(123);
    EXPECT_EQ(panel.Width(), 120);
    panel.SetWidth(500);
    EXPECT_EQ(panel.Width(), 120);
}

// Children aligned to their parent's sides share its client area in the
// order top, bottom, left, right, client, and follow its size.
TEST(Controls, AlignedChildrenShareTheParent)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    const auto panel = [&form](TAlign align, int size) {
        auto* p = new TPanel(&form);
        p->SetParent(&form);
        // Bounds come before the alignment because the docked side takes its thickness from them:
        // the height for top and bottom, the width for left. The position 5,5 is given up once the
        // panel is aligned.
        p->SetBounds(5, 5, size, size);
        p->SetAlign(align);
        return p;
    };
    // Created in a different order from the one in which they are laid out, so the result cannot
    // depend on the order of creation.
    TPanel* top = panel(alTop, 20);
    TPanel* client = panel(alClient, 10);
    TPanel* left = panel(alLeft, 30);
    TPanel* bottom = panel(alBottom, 15);
    // Rectangles are left, top, right, bottom. The top panel takes 0 to 20, the bottom one 200 -
    // 15 = 185 to 200, the left one 30 wide between them, and the client panel what remains.
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 300, 20}));
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 185, 300, 200}));
    EXPECT_EQ(left->BoundsRect(), (TRect{0, 20, 30, 185}));
    EXPECT_EQ(client->BoundsRect(), (TRect{30, 20, 300, 185}));
    form.SetBounds(0, 0, 400, 300);
    // The new height of 300 puts the bottom panel's edge at 300 - 15 = 285, and the client panel
    // grows to meet it.
    EXPECT_EQ(client->BoundsRect(), (TRect{30, 20, 400, 285}));
    // Alignment waits between this call and EnableAlign. Hiding the top panel frees 20 pixels, but
    // the client panel moves up just when alignment is enabled again.
    form.DisableAlign();
    top->SetVisible(false);
    EXPECT_EQ(client->Top(), 20);
    form.EnableAlign();
    EXPECT_EQ(client->Top(), 0);
}

// Scripts find children by point, scale and scroll them, and ask who holds
// whom.
TEST(Controls, ChildrenByPointScaledAndScrolled)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 200, 100);
    auto* label = new TLabel(&form);
    label->SetParent(panel);
    // Without this the label would fit itself to its caption and might not keep the 50 by 20 given
    // next.
    label->SetAutoSize(false);
    label->SetBounds(5, 5, 50, 20);
    auto* edit = new TEdit(&form);
    edit->SetParent(panel);
    edit->SetBounds(60, 5, 50, 20);
    auto* hidden = new TLabel(&form);
    hidden->SetParent(panel);
    hidden->SetBounds(120, 5, 20, 20);
    hidden->SetVisible(false);
    // Points are in the panel's own coordinates. The second argument admits disabled controls and
    // the third windowed ones, so the edit is found solely when the third is true. The hidden
    // label is not found even with both.
    EXPECT_EQ(panel->ControlAtPos({6, 6}, false), label);
    EXPECT_EQ(panel->ControlAtPos({61, 6}, false), nullptr);
    EXPECT_EQ(panel->ControlAtPos({61, 6}, false, true), edit);
    EXPECT_EQ(panel->ControlAtPos({121, 6}, true, true), nullptr);
    label->SetEnabled(false);
    EXPECT_EQ(panel->ControlAtPos({6, 6}, false), nullptr);
    EXPECT_EQ(panel->ControlAtPos({6, 6}, true), label);
    EXPECT_TRUE(form.ContainsControl(edit));
    EXPECT_FALSE(panel->ContainsControl(&form));
    // The panel has three children, hidden one included, so 3 is the first index past the end.
    EXPECT_THROW(panel->Controls(3), EListError);

    edit->Font()->SetHeight(-10);
    // Scales by 3/2. The panel keeps its corner and grows from 200 by 100 to 300 by 150. The
    // edit's left goes from 60 to 90, its top from 5 to 7.5, rounded to 8, and its size from 50 by
    // 20 to 75 by 30. Its font height goes from -10 to -15.
    panel->ScaleBy(3, 2);
    EXPECT_EQ(panel->BoundsRect(), (TRect{10, 10, 310, 160}));
    EXPECT_EQ(edit->BoundsRect(), (TRect{90, 8, 165, 38}));
    EXPECT_EQ(edit->Font()->Height(), -15);
    // Shifts the children by the given distances: left 90 - 10 = 80 and top 8 + 2 = 10, with their
    // sizes unchanged.
    panel->ScrollBy(-10, 2);
    EXPECT_EQ(edit->BoundsRect(), (TRect{80, 10, 155, 40}));

    TList order;
    // The list goes down into nested parents, with a parent ahead of its children. The labels are
    // absent because they are not windowed.
    form.GetTabOrderList(order);
    ASSERT_EQ(order.Count(), 2);
    EXPECT_EQ(order.Items(0), panel);
    EXPECT_EQ(order.Items(1), edit);
    EXPECT_EQ(GetShortHint(QStringLiteral("a|b|c")), QStringLiteral("a"));
    // The long hint is everything after the first bar, further bars included. Without a bar the
    // whole text serves as the long hint.
    EXPECT_EQ(GetLongHint(QStringLiteral("a|b|c")), QStringLiteral("b|c"));
    EXPECT_EQ(GetLongHint(QStringLiteral("abc")), QStringLiteral("abc"));
}

// Tab goes through the windowed controls of each parent in their tab order,
// whatever order they were placed and moved in.
TEST(Controls, TabFollowsTheTabOrderAsControlsArePlacedAndMoved)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    const auto place = [&form](TWinControl* parent, const char* name) {
        auto* edit = new TEdit(&form);
        edit->SetName(QLatin1String(name));
        edit->SetParent(parent);
        return edit;
    };
    // Made before the edits but given its parent after A and B. Its place in the tab order comes
    // from when it joins the form, not from when it was created.
    auto* panel = new TPanel(&form);
    // The edits on parent in the order Tab reaches them from the form.
    const auto tabbed = [&form](const TWinControl* parent) {
        QStringList names;
        QWidget* window = form.Widget()->window();
        // Qt's focus chain is a ring, so the walk ends when it returns to the window. Comparing
        // the edit's widget with the current one counts an edit once even if an inner widget leads
        // back to it.
        for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
            if (auto* edit = dynamic_cast<TEdit*>(TControl::FromWidget(w));
                edit != nullptr && edit->Widget() == w && edit->Parent() == parent)
                names << edit->Name();
        return names.join(QLatin1Char(' '));
    };
    TEdit* a = place(&form, "A");
    TEdit* b = place(&form, "B");
    panel->SetParent(&form);
    place(panel, "P1");
    TEdit* p2 = place(panel, "P2");
    TEdit* c = place(&form, "C");
    EXPECT_EQ(tabbed(&form), "A B C");
    EXPECT_EQ(tabbed(panel), "P1 P2");
    // The steps build on each other. The panel also holds a place in the form's order, though the
    // listing shows edits alone. After C goes to 0 the order is C, A, B, panel; moving B past the
    // end gives C, A, panel, B, so the listed edits look unchanged. A control that joins a parent
    // goes last there.
    const struct {
        const char* what;
        std::function<void()> step;
        const char* form;
        const char* panel;
    } steps[] = {
        {"to the front", [c] { c->SetTabOrder(0); }, "C A B", "P1 P2"},
        {"where it is", [a] { a->SetTabOrder(1); }, "C A B", "P1 P2"},
        {"past the end", [b] { b->SetTabOrder(9); }, "C A B", "P1 P2"},
        {"before another", [b] { b->SetTabOrder(0); }, "B C A", "P1 P2"},
        {"inside the panel", [p2] { p2->SetTabOrder(0); }, "B C A", "P2 P1"},
        {"a new one", [&] { place(&form, "D"); }, "B C A D", "P2 P1"},
        {"into the panel", [a, panel] { a->SetParent(panel); }, "B C D", "P2 P1 A"},
        {"out again", [&form, p2] { p2->SetParent(&form); }, "B C D P2", "P1 A"},
    };
    for (const auto& s : steps) {
        s.step();
        // Both parents are checked after each step, so a move within one that disturbs the other
        // is noticed.
        EXPECT_EQ(tabbed(&form), s.form) << s.what;
        EXPECT_EQ(tabbed(panel), s.panel) << s.what;
    }
}

// Controls moved together from one window to another end as moving each
// alone leaves them: their parents, places, the parents' lists and Tab
// order, a panel moved with them taking its own; what stays keeps its place.
TEST(Controls, ControlsMovedTogetherEndAsMovedOneByOne)
{
    // Plays the same scene on fresh forms with either way of moving and describes the outcome as
    // text. Pointers would differ between two runs; strings can be compared directly.
    const auto run = [](bool together) {
        TForm from(nullptr), to(nullptr);
        from.SetBounds(0, 0, 300, 200);
        to.SetBounds(0, 0, 300, 200);
        auto* panel = new TPanel(&from);
        panel->SetParent(&from);
        panel->SetBounds(100, 0, 100, 100);
        std::vector<TEdit*> edits;
        for (int i = 0; i < 6; ++i) {
            edits.push_back(new TEdit(&from));
            edits.back()->SetName(QStringLiteral("E%1").arg(i));
            edits.back()->SetParent(i == 5 ? static_cast<TWinControl*>(&to) : &from);
            edits.back()->SetBounds(i * 10, i * 20, 40, 15);
        }
        // E4 stays; E5 is on the target already.
        const std::vector<std::pair<TControl*, TWinControl*>> moves = {
            {edits[2], &to}, {panel, &to}, {edits[0], panel}, {edits[3], &to}, {edits[1], panel}, {edits[5], &to}};
        if (together)
            SetParents(moves);
        else
            for (const auto& [control, parent] : moves)
                control->SetParent(parent);
        // Records the parent, the place and the top-level window separately, since a control could
        // have the right parent while its widget stayed in the old window.
        QStringList seen;
        for (TEdit* e : edits)
            seen << QStringLiteral("%1 on %2 at %3,%4 in %5")
                        .arg(e->Name())
                        .arg(e->Parent() == &to ? "to" : e->Parent() == panel ? "panel" : "from")
                        .arg(e->Widget()->x())
                        .arg(e->Widget()->y())
                        .arg(e->Widget()->window() == to.Widget() ? "to" : "from");
        const auto tabs = [](TForm& form) {
            QStringList names;
            QWidget* window = form.Widget();
            // Follows the real Qt focus chain, so it can reveal a difference that the tab order
            // numbers in the parents' lists do not show.
            for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
                if (auto* edit = dynamic_cast<TEdit*>(TControl::FromWidget(w)); edit != nullptr && edit->Widget() == w)
                    names << edit->Name();
            return names.join(QLatin1Char(' '));
        };
        // Each parent's controls in its order, with their places in its
        // tab order.
        const auto listed = [](const TWinControl* parent) {
            QStringList names;
            for (int i = 0; i < parent->ControlCount(); ++i) {
                const TControl* control = parent->Controls(i);
                const auto* win = dynamic_cast<const TWinControl*>(control);
                // The panel was given no name and appears as P. A control that is not windowed
                // would show -1 as its tab place.
                names << (control->Name().isEmpty() ? QStringLiteral("P") : control->Name()) + QLatin1Char('#') +
                             QString::number(win != nullptr ? win->TabOrder() : -1);
            }
            return names.join(QLatin1Char(' '));
        };
        seen << QStringLiteral("counts %1 %2 %3").arg(from.ControlCount()).arg(to.ControlCount()).arg(panel->ControlCount())
             << QStringLiteral("tab to: ") + tabs(to) << QStringLiteral("tab from: ") + tabs(from)
             << QStringLiteral("lists: %1 | %2 | %3").arg(listed(&from), listed(&to), listed(panel));
        return seen;
    };
    const QStringList alone = run(false), together = run(true);
    EXPECT_EQ(together, alone);
    // Agreement of the two runs is not enough, as both could be wrong in the same way, so the
    // one-by-one result is also held against fixed values. E0 keeps its place 0,0 on the panel and
    // reaches the new window with it.
    EXPECT_TRUE(alone.contains(QStringLiteral("E0 on panel at 0,0 in to"))) << alone.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(alone.contains(QStringLiteral("E4 on from at 40,80 in from")));
    EXPECT_TRUE(alone.contains(QStringLiteral("counts 1 4 2")));
    // E5 was on the target first and stays at 0, followed by E2, the panel and E3 in the order of
    // the moves. E4 closes up to 0 on the window the others left, and the panel has E0 and E1.
    EXPECT_TRUE(alone.contains(QStringLiteral("lists: E4#0 | E5#0 E2#1 P#2 E3#3 | E0#0 E1#1")))
        << alone.join(QLatin1Char('\n')).toStdString();
}

// Script forms make the base classes themselves; every control can be
// drawn on over its widget.
TEST(Controls, BaseClassesAreMadeAloneAndDrawnOn)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 100);
    form.Show();
    TControl* controls[] = {new TControl(&form), new TWinControl(&form), new TGraphicControl(&form),
                            new TCustomControl(&form)};
    for (TControl* c : controls) {
        SCOPED_TRACE(c->ClassName().toStdString());
        c->SetParent(&form);
        c->SetBounds(0, 0, 40, 30);
        EXPECT_EQ(c->ClassInfo().ClassName(), c->ClassName());
        // The canvas is used outside a paint event, on controls with no drawing code supplied
        // here. The red must still be there when the widget is grabbed.
        TCanvas* canvas = c->Canvas();
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect({0, 0, 40, 30});
        EXPECT_EQ(c->Widget()->grab().toImage().pixel(20, 15) | 0xFF000000u, qRgb(255, 0, 0));
        // The four controls share the same rectangle, so each is hidden before the next one is
        // shown there.
        c->Hide();
    }
}

// An edit's and a memo's selection, typed over and cut.
TEST(Controls, EditsSelectAndReplaceText)
{
    TForm form(nullptr);
    for (TCustomEdit* edit : {static_cast<TCustomEdit*>(new TEdit(&form)), static_cast<TCustomEdit*>(new TMemo(&form))}) {
        SCOPED_TRACE(edit->ClassName().toStdString());
        edit->SetCaption(QStringLiteral("abcdef"));
        edit->SetSelStart(2);
        // Start and length count characters from 0: two skipped, then three taken from "abcdef"
        // give "cde".
        edit->SetSelLength(3);
        EXPECT_EQ(edit->SelText(), QStringLiteral("cde"));
        EXPECT_EQ(edit->SelStart(), 2);
        edit->SetSelText(QStringLiteral("XY"));
        EXPECT_EQ(edit->Caption(), QStringLiteral("abXYf"));
        // After the replacement the selection starts behind "XY", at 4. One character is left in
        // "abXYf", so a length of 100 is cut to 1, and clearing it removes the "f".
        edit->SetSelLength(100);
        EXPECT_EQ(edit->SelLength(), 1);
        edit->ClearSelection();
        EXPECT_EQ(edit->Caption(), QStringLiteral("abXY"));
        edit->SetModified(false);
        EXPECT_FALSE(edit->Modified());
        edit->Clear();
        EXPECT_EQ(edit->Caption(), QString());
    }
}

// A scroll bar's OnScroll sees the code and proposed place of each scroll
// and may send it elsewhere; SetParams keeps the place within the range.
TEST(Controls, ScrollBarsAskWhereAScrollGoes)
{
    TForm form(nullptr);
    auto* bar = new TScrollBar(&form);
    bar->SetParent(&form);
    bar->SetKind(sbVertical);
    std::vector<std::pair<TScrollCode, int>> scrolls;
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    // The position comes by reference as a proposal, recorded before it is changed. Page down
    // proposes 1 + 20 = 21 and is sent to 50, and End then proposes the maximum of 100.
    bar->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
        scrolls.emplace_back(code, pos);
        if (code == scPageDown)
            pos = 50;
    };
    bar->SetLargeChange(20);
    QTest::keyClick(bar->Widget(), Qt::Key_Down);
    QTest::keyClick(bar->Widget(), Qt::Key_PageDown);
    QTest::keyClick(bar->Widget(), Qt::Key_End);
    const std::vector<std::pair<TScrollCode, int>> expected = {{scLineDown, 1}, {scPageDown, 21}, {scBottom, 100}};
    EXPECT_EQ(scrolls, expected);
    EXPECT_EQ(bar->Position(), 100);
    // One change for each key press: to 1, to 50 and to 100. The redirected scroll counts once,
    // not once for the proposal and again for the final place.
    EXPECT_EQ(changes, 3);
    // The arguments are position, minimum and maximum, so 150 is held to 120.
    bar->SetParams(150, 10, 120);
    EXPECT_EQ(bar->Position(), 120);
    // A page takes up part of the range, so the highest position is 120 - 21 + 1 = 100. The
    // position is pulled back to it while Max itself stays at 120.
    bar->SetPageSize(21);
    EXPECT_EQ(bar->Max(), 120);
    EXPECT_EQ(bar->Position(), 100);
    // A minimum above the maximum leaves no valid range and throws.
    EXPECT_THROW(bar->SetParams(0, 5, 4), EInvalidOperation);
}

// Owner-drawn lists take the heights their OnMeasureItem gives and draw
// their items through OnDrawItem on the item's canvas.
TEST(Controls, OwnerDrawnListsMeasureAndDrawTheirItems)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    list->SetBounds(0, 0, 150, 150);
    list->Items()->SetCommaText(QStringLiteral("a,b,c"));
    form.Show();
    list->SetItemHeight(20);
    // The height arrives holding the list's item height and the handler adds to it, so the items
    // measure 20, 25 and 30.
    list->OnMeasureItem = [](TWinControl*, int index, int& height) { height += index * 5; };
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        EXPECT_EQ(control, list);
        // Keeps just the selected bit, since other state bits, such as focus, are not what this
        // test compares.
        drawn.emplace_back(index, state & odSelected);
        TCanvas* canvas = list->Canvas();
        canvas->Brush()->SetColor(index == 1 ? clLime : clWhite);
        canvas->FillRect(rect);
    };
    // With the fixed style the handler's heights have no effect and the third item is 20 high. The
    // variable style below brings them in.
    list->SetStyle(lbOwnerDrawFixed);
    EXPECT_EQ(list->ItemRect(2).Height(), 20);
    list->SetStyle(lbOwnerDrawVariable);
    EXPECT_EQ(list->ItemRect(2).Height(), 30);
    // The index equal to the item count is allowed and gives the place just after the last item.
    // An index further out gives an empty rectangle.
    EXPECT_EQ(list->ItemRect(3).Top, list->ItemRect(2).Bottom);
    EXPECT_EQ(list->ItemRect(7), TRect());
    list->SetItemIndex(1);
    const QImage image = list->Widget()->grab().toImage();
    // One entry per item, in order, shows that the grab drew each item once and passed the
    // selection for item 1 alone.
    EXPECT_EQ(drawn, (std::vector<std::pair<int, TOwnerDrawState>>{{0, 0}, {1, odSelected}, {2, 0}}));
    const TRect second = list->ItemRect(1);
    EXPECT_EQ(image.pixel(second.Left + 4, second.Top + 4) | 0xFF000000u, qRgb(0, 255, 0));
    EXPECT_EQ(list->ItemAtPos({5, second.Top + 2}, true), 1);
    // The items end at 20 + 25 + 30 = 75, so 149 lies below them. With true, such a point gives
    // -1; with false, it gives the item count, 3.
    EXPECT_EQ(list->ItemAtPos({5, 149}, true), -1);
    EXPECT_EQ(list->ItemAtPos({5, 149}, false), 3);
}

} // namespace
