/*
 * Checks how Qt input turns into the events, codes and states of the control layer. Tables cover
 * the plain translations of keys, shift bits and cursors; the FormEvents tests send simulated
 * input to a shown form and compare what its handlers recorded. ShowModal blocks, so the modal
 * tests queue their input with a zero timer first and it runs inside the modal loop. The remaining
 * tests cover event properties, errors raised in handlers, and drags. Those that change the
 * application title, the prompt service or the screen cursor put them back, because later tests
 * share them.
 */
#include "platform/widgets/control_events.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QMoveEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(ControlEvents, QtKeysMapToVirtualKeyCodes)
{
    struct Row {
        int qtKey;
        bool keypad;
        quint16 vk;
    };
    // The keypad flag separates keys that share a Qt code: Key_5 is '5' without it and VK_NUMPAD0
    // + 5 with it. Return and Enter both give VK_RETURN, Tab and Backtab both VK_TAB, and an
    // unknown key gives 0.
    const Row rows[] = {
        {Qt::Key_A, false, 'A'},
        {Qt::Key_Z, false, 'Z'},
        {Qt::Key_5, false, '5'},
        {Qt::Key_5, true, VK_NUMPAD0 + 5},
        {Qt::Key_Return, false, VK_RETURN},
        {Qt::Key_Enter, true, VK_RETURN},
        {Qt::Key_Tab, false, VK_TAB},
        {Qt::Key_Backtab, false, VK_TAB},
        {Qt::Key_Escape, false, VK_ESCAPE},
        {Qt::Key_Backspace, false, VK_BACK},
        {Qt::Key_Left, false, VK_LEFT},
        {Qt::Key_Down, false, VK_DOWN},
        {Qt::Key_PageUp, false, VK_PRIOR},
        {Qt::Key_PageDown, false, VK_NEXT},
        {Qt::Key_Delete, false, VK_DELETE},
        {Qt::Key_Insert, false, VK_INSERT},
        {Qt::Key_F1, false, VK_F1},
        {Qt::Key_F12, false, 123},
        {Qt::Key_Shift, false, VK_SHIFT},
        {Qt::Key_Control, false, VK_CONTROL},
        {Qt::Key_Alt, false, VK_MENU},
        {Qt::Key_Asterisk, true, VK_MULTIPLY},
        {Qt::Key_Plus, true, VK_ADD},
        {Qt::Key_Minus, true, VK_SUBTRACT},
        {Qt::Key_Period, true, VK_DECIMAL},
        {Qt::Key_Slash, true, VK_DIVIDE},
        {Qt::Key_NumLock, false, VK_NUMLOCK},
        {Qt::Key_ScrollLock, false, VK_SCROLL},
        {Qt::Key_Menu, false, VK_APPS},
        {Qt::Key_Space, false, VK_SPACE},
        {Qt::Key_Comma, false, 188},
        {Qt::Key_unknown, false, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QtKeyToVK(r.qtKey, r.keypad), r.vk) << std::hex << r.qtKey;
    // For the way back the Qt code alone is not enough, since it is the same for both digits 3;
    // the flag is therefore set for codes in the numpad digit range.
    for (quint16 vk : {quint16('A'), quint16(VK_RETURN), quint16(VK_F1 + 4), quint16(VK_NUMPAD0 + 3), quint16(VK_LEFT)})
        EXPECT_EQ(QtKeyToVK(VKToQtKey(vk), vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9), vk) << vk;
}

TEST(ControlEvents, ShiftStateBits)
{
    struct Row {
        int modifiers;
        int buttons;
        bool dbl;
        TShiftState shift;
    };
    // Each modifier and button has its own bit and they add up: a double click with the left
    // button is 8 + 64 = 72, and Shift and Ctrl with both outer buttons are 1 + 4 + 8 + 16 = 29.
    // The keypad modifier sets no bit.
    const Row rows[] = {
        {Qt::ShiftModifier, 0, false, 1},
        {Qt::AltModifier, 0, false, 2},
        {Qt::ControlModifier, 0, false, 4},
        {0, Qt::LeftButton, false, 8},
        {0, Qt::RightButton, false, 16},
        {0, Qt::MiddleButton, false, 32},
        {0, Qt::LeftButton, true, 8 | 64},
        {Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton | Qt::RightButton, false, 1 | 4 | 8 | 16},
        {Qt::KeypadModifier, 0, false, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ShiftStateFromQt(r.modifiers, r.buttons, r.dbl), r.shift);
    // Only modifiers survive the way back; the ssLeft bit is dropped.
    EXPECT_EQ(ShiftStateToQtModifiers(ssShift | ssCtrl | ssLeft), int(Qt::ShiftModifier | Qt::ControlModifier));
}

// Gives each test a fresh, visible form with an edit that has the focus and a button beside it.
// The form is the owner of both controls and frees them, so they are held as plain pointers.
class FormEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        edit = new TEdit(form.get());
        edit->SetName(QStringLiteral("Edit1"));
        // Emptied after the naming, so that tests can compare the whole text with what they typed.
        edit->SetText(QString());
        edit->SetParent(form.get());
        button = new TButton(form.get());
        button->SetName(QStringLiteral("OkB"));
        button->SetParent(form.get());
        button->SetBounds(10, 40, 75, 25);
        form->Show();
        // Qt gives a widget the keyboard focus only while its window is active, so the window is
        // activated before SetFocus.
        QApplication::setActiveWindow(form->Widget());
        edit->SetFocus();
    }
    std::unique_ptr<TForm> form;
    TEdit* edit = nullptr;
    TButton* button = nullptr;
};

TEST_F(FormEvents, KeysReachTheSlotsWithCodesAndShiftBytes)
{
    std::vector<std::pair<quint16, TShiftState>> downs;
    std::vector<quint16> ups;
    edit->OnKeyDown = [&](TObject* sender, quint16& key, TShiftState shift) {
        EXPECT_EQ(sender, edit);
        downs.emplace_back(key, shift);
    };
    edit->OnKeyUp = [&](TObject*, quint16& key, TShiftState) { ups.push_back(key); };
    // With a modifier, one keyClick makes four events: modifier down, key down, key up, modifier
    // up. That is why VK_SHIFT comes before 'A' in the downs but after it in the ups. The
    // modifier's own down event already carries its shift bit.
    QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(edit->Widget(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(edit->Widget(), Qt::Key_F2);
    // The modifier keys are keys of their own, as on the platform.
    const std::vector<std::pair<quint16, TShiftState>> expected = {{VK_SHIFT, ssShift},
                                                                   {'A', ssShift},
                                                                   {VK_CONTROL, ssCtrl},
                                                                   {VK_LEFT, ssCtrl},
                                                                   {VK_F1 + 1, 0}};
    EXPECT_EQ(downs, expected);
    EXPECT_EQ(ups, (std::vector<quint16>{'A', VK_SHIFT, VK_LEFT, VK_CONTROL, VK_F1 + 1}));
    // The test driver types the key's own text; the slots saw the key.
    EXPECT_EQ(edit->Text(), QStringLiteral("a"));
}

TEST_F(FormEvents, KeyPressCanSwallowOrChangeACharacter)
{
    // The handler changes the character through the reference: a null QChar drops it, another
    // character takes its place. Of "xaxc" both x are dropped, a becomes b and c passes, which
    // leaves "bc".
    edit->OnKeyPress = [](TObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QChar();
        else if (key == QLatin1Char('a'))
            key = QLatin1Char('b');
    };
    QTest::keyClicks(edit->Widget(), QStringLiteral("xaxc"));
    EXPECT_EQ(edit->Text(), QStringLiteral("bc"));
}

TEST_F(FormEvents, KeyDownSetToZeroSwallowsTheKey)
{
    edit->SetText(QStringLiteral("abc"));
    // Behind the last character, where Backspace would delete the c. At position 0 it would delete
    // nothing, and the test would pass even if the key were not swallowed.
    qobject_cast<QLineEdit*>(edit->Widget())->setCursorPosition(3);
    edit->OnKeyDown = [](TObject*, quint16& key, TShiftState) {
        if (key == VK_BACK)
            key = 0;
    };
    QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
}

TEST_F(FormEvents, KeyPreviewLetsTheFormSeeKeysFirst)
{
    QStringList order;
    form->OnKeyDown = [&](TObject*, quint16&, TShiftState) { order << QStringLiteral("form"); };
    edit->OnKeyDown = [&](TObject*, quint16&, TShiftState) { order << QStringLiteral("edit"); };
    QTest::keyClick(edit->Widget(), Qt::Key_B);
    EXPECT_EQ(order, QStringList{QStringLiteral("edit")});
    form->SetKeyPreview(true);
    order.clear();
    // Tab normally moves the focus instead of typing, but it must still reach both slots, the
    // form's first.
    QTest::keyClick(edit->Widget(), Qt::Key_Tab);
    EXPECT_EQ(order, (QStringList{QStringLiteral("form"), QStringLiteral("edit")}));
}

TEST_F(FormEvents, MouseEventsCarryButtonShiftAndPosition)
{
    // Each entry starts with 0 for a press or 1 for a release, followed by the handler's
    // arguments.
    std::vector<std::tuple<int, TMouseButton, TShiftState, int, int>> events;
    int clicks = 0;
    edit->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        events.emplace_back(0, b, s, x, y);
    };
    edit->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        events.emplace_back(1, b, s, x, y);
    };
    edit->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(edit->Widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseClick(edit->Widget(), Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
    ASSERT_EQ(events.size(), 4u);
    // The shift bits show the buttons held after the event: the press has Shift and Left, 1 + 8 =
    // 9, and the release only Shift, 1.
    EXPECT_EQ(events[0], std::make_tuple(0, mbLeft, TShiftState(ssShift | ssLeft), 5, 6));
    EXPECT_EQ(events[1], std::make_tuple(1, mbLeft, TShiftState(ssShift), 5, 6));
    EXPECT_EQ(events[2], std::make_tuple(0, mbRight, TShiftState(ssRight), 7, 8));
    // The right button raised press and release events but no click.
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormEvents, AButtonWithAModalResultEndsAModalForm)
{
    button->SetModalResult(mrOk);
    int clicked = 0;
    button->OnClick = [&](TObject*) { ++clicked; };
    // Queued before ShowModal, which returns only when the form is closed; the click then arrives
    // while the modal loop runs.
    QTimer::singleShot(0, [this] { QTest::mouseClick(button->Widget(), Qt::LeftButton); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(form->Widget()->isVisible());
}

TEST_F(FormEvents, CloseQueryCanKeepAModalFormOpen)
{
    int asked = 0;
    // Refuses the first time (1 > 1 is false) and agrees the second time (2 > 1).
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    QTimer::singleShot(0, [this] {
        // This first request is refused, so the modal loop goes on and the inner timer can fire.
        // Setting the modal result then asks the same query again, which brings the count to two.
        form->Close();
        QTimer::singleShot(0, [this] { form->SetModalResult(mrYes); });
    });
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_EQ(asked, 2);
}

TEST_F(FormEvents, ModalResultOnAFormNotShownModallyIsOnlyStored)
{
    // SetUp opened the form with Show, so there is no modal loop for the result to end and the
    // form stays visible.
    form->SetModalResult(mrCancel);
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_TRUE(form->Widget()->isVisible());
}

TEST_F(FormEvents, CloseRunsTheCloseQueryAndTheCloseAction)
{
    bool allow = false;
    QStringList calls;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        calls << QStringLiteral("query");
        canClose = allow;
    };
    form->OnClose = [&](TObject*, TCloseAction& action) {
        calls << QStringLiteral("close");
        // The action arrives preset to caHide; the handler leaves it so, and OnHide follows.
        EXPECT_EQ(action, caHide);
    };
    form->OnHide = [&](TObject*) { calls << QStringLiteral("hide"); };
    // Closing through the Qt widget must ask the query just as form->Close() does. While allow is
    // false the sequence stops there: no OnClose, and the form stays visible.
    form->Widget()->close();
    EXPECT_TRUE(form->Widget()->isVisible());
    allow = true;
    form->Close();
    EXPECT_FALSE(form->Widget()->isVisible());
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("query"), QStringLiteral("query"), QStringLiteral("close"),
                           QStringLiteral("hide")}));
}

TEST_F(FormEvents, EnterAndEscapeClickTheDefaultAndCancelButtons)
{
    auto* cancel = new TButton(form.get());
    cancel->SetParent(form.get());
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    button->SetDefault(true);
    button->SetModalResult(mrOk);
    // The key goes to the edit, not to a button; the form has to pass it on to the button marked
    // as cancel.
    QTimer::singleShot(0, [this] { QTest::keyClick(edit->Widget(), Qt::Key_Escape); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    QTimer::singleShot(0, [this] {
        // The first modal run ended by hiding the form, so the focus is set again before the key
        // is sent.
        edit->SetFocus();
        QTest::keyClick(edit->Widget(), Qt::Key_Return);
    });
    // The form still held mrCancel from the first run; that old result must not end the second
    // one.
    EXPECT_EQ(form->ShowModal(), mrOk);
}

TEST_F(FormEvents, ExitSizeMoveFiresOnceWhenAUserMoveSettles)
{
    int finished = 0;
    form->OnExitSizeMove = [&](TObject* sender) {
        EXPECT_EQ(sender, form.get());
        ++finished;
    };
    // Moves by code are no user moves.
    form->SetBounds(120, 110, 300, 200);
    // Leaves a delayed event time to arrive; checking at once would pass even if one were still on
    // its way.
    QTest::qWait(400);
    EXPECT_EQ(finished, 0);
    // A drag: several window moves in a row, then stillness.
    QWindow* window = form->Widget()->windowHandle();
    // A widget has a window handle only once its native window exists; the form was shown in
    // SetUp.
    ASSERT_NE(window, nullptr);
    for (int step = 1; step <= 5; ++step) {
        // Moves the native window itself, not the form through SetBounds, so the change reaches
        // the form from outside as a user's drag does. The positions run from 123,111 to 135,115.
        window->setPosition(120 + step * 3, 110 + step);
        // Delivers each move on its own; otherwise the five steps could arrive as one.
        QApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 2000));
    // A second wait, because a late extra event would otherwise go unnoticed.
    QTest::qWait(400);
    EXPECT_EQ(finished, 1);
    // The form's own position must have followed the drag and not stayed at the 120 set by code.
    EXPECT_EQ(form->Left(), form->Widget()->geometry().left());
}

TEST(Cursors, NumbersMapToShapes)
{
    // Several numbers may share one shape, as crHourGlass and crSQLWait do. Numbers without a
    // cursor, here -5 and 149, give the arrow instead of an error.
    const std::pair<TCursor, Qt::CursorShape> rows[] = {
        {crDefault, Qt::ArrowCursor},
        {crArrow, Qt::ArrowCursor},
        {crNone, Qt::BlankCursor},
        {crCross, Qt::CrossCursor},
        {crIBeam, Qt::IBeamCursor},
        {crSizeNESW, Qt::SizeBDiagCursor},
        {crSizeNS, Qt::SizeVerCursor},
        {crSizeNWSE, Qt::SizeFDiagCursor},
        {crSizeWE, Qt::SizeHorCursor},
        {crUpArrow, Qt::UpArrowCursor},
        {crHourGlass, Qt::WaitCursor},
        {crDrag, Qt::DragCopyCursor},
        {crNoDrop, Qt::ForbiddenCursor},
        {crHSplit, Qt::SplitHCursor},
        {crVSplit, Qt::SplitVCursor},
        {crMultiDrag, Qt::DragMoveCursor},
        {crSQLWait, Qt::WaitCursor},
        {crNo, Qt::ForbiddenCursor},
        {crAppStart, Qt::BusyCursor},
        {crHelp, Qt::WhatsThisCursor},
        {crHandPoint, Qt::PointingHandCursor},
        {crSizeAll, Qt::SizeAllCursor},
        {crSize, Qt::SizeAllCursor},
        {-5, Qt::ArrowCursor},
        {149, Qt::ArrowCursor},
    };
    for (const auto& [number, shape] : rows)
        EXPECT_EQ(CursorOf(number).shape(), shape) << number;
}

TEST(Cursors, RegisteredPicturesAnswerTheirNumbers)
{
    // 150 and 151 keep clear of 149, which the table above expects to be unknown, so the two tests
    // do not depend on their order.
    RegisterCursor(150, DrawnCursor(TDrawnCursor::Hand));
    RegisterCursor(151, DrawnCursor(TDrawnCursor::Zoom));
    for (TCursor n : {150, 151}) {
        const QCursor c = CursorOf(n);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << n;
        EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << n;
    }
    TEdit edit(nullptr);
    // A registered number must work on a control just like a built-in one.
    edit.SetCursor(151);
    EXPECT_EQ(edit.Widget()->cursor().shape(), Qt::BitmapCursor);
    SetScreenCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // crDefault removes the override instead of setting an arrow, so controls show their own
    // cursors again. It also leaves no override behind for later tests.
    SetScreenCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Application, IsTheObjectNamedApplication)
{
    EXPECT_EQ(Application().Name(), QStringLiteral("Application"));
    EXPECT_EQ(Application().ExeName(), QCoreApplication::applicationFilePath());
    // Nothing is checked afterwards; the call only has to return.
    Application().ProcessMessages();
}

// An event property holds a method: the slot hands the event's arguments
// over as Variants and takes the var ones back; a slot of the program's own
// reads as no method.
TEST(ControlEvents, EventPropertiesCallMethodsAndTakeVarArgumentsBack)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    auto* list = new TListBox(&form);
    const TPropInfo* keyPress = TEdit::StaticClassInfo().FindProperty(QStringLiteral("OnKeyPress"));
    const TPropInfo* measure = TListBox::StaticClassInfo().FindProperty(QStringLiteral("OnMeasureItem"));
    const TPropInfo* drag = TEdit::StaticClassInfo().FindProperty(QStringLiteral("OnStartDrag"));
    // The pointers are used below without further checks, so a missing property must end the test
    // here.
    ASSERT_TRUE(keyPress && measure && drag);
    EXPECT_EQ(keyPress->PropType().Name(), QStringLiteral("TKeyPressEvent"));
    EXPECT_EQ(measure->PropType().MethodHeader(),
              QStringLiteral("procedure (Control: TWinControl; Index: Integer; var Height: Integer);"));
    std::vector<Variant> seen;
    // One method serves all three events and tells them apart by their arguments: two with a
    // string second is the key press, three is the item measuring, and any other two is the start
    // of a drag. What it leaves in args is what the slot takes back.
    const TMethod method([&seen, &form](std::vector<Variant>& args) {
        seen = args;
        if (args.size() == 2 && args[1].IsString())
            args[1] = Variant(args[1].AsString() == QLatin1String("x") ? QString() : QStringLiteral("yz"));
        else if (args.size() == 3)
            args[2] = Variant(QStringLiteral("30"));
        else if (args.size() == 2)
            args[1] = Variant::FromObject(&form);
        return Variant();
    });
    keyPress->SetMethod(*edit, method);
    measure->SetMethod(*list, method);
    EXPECT_TRUE(keyPress->GetMethod(*edit) == method);
    QChar key = QLatin1Char('a');
    // The slot is called directly, so neither a shown form nor real input is needed. The method
    // answers "yz" for the a, and only the first character fits the QChar, so y comes back.
    edit->OnKeyPress(edit, key);
    EXPECT_EQ(key, QLatin1Char('y'));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].AsObjectHandle(), edit->Handle());
    key = QLatin1Char('x');
    // For x the method answers an empty string, which becomes the null QChar, the value that
    // swallows a key.
    edit->OnKeyPress(edit, key);
    EXPECT_EQ(key, QChar());
    int height = 13;
    // The method returns the string "30"; it must be converted to the parameter's integer type and
    // replace the 13.
    list->OnMeasureItem(list, 2, height);
    EXPECT_EQ(height, 30);
    // A drag object of another class is refused and leaves the var alone.
    drag->SetMethod(*edit, method);
    TDragObject* object = nullptr;
    // The method puts the form in the second argument, and a form is no TDragObject.
    EXPECT_THROW(edit->OnStartDrag(edit, object), EInvalidCast);
    EXPECT_EQ(object, nullptr);
    // A slot of the program's own is no method; setting none clears it.
    edit->OnKeyPress = [](TObject*, QChar&) {};
    EXPECT_FALSE(keyPress->GetMethod(*edit).Assigned());
    keyPress->SetMethod(*edit, TMethod());
    EXPECT_FALSE(bool(edit->OnKeyPress));
}

// Errors raised by event code while the toolkit delivers an event are shown
// to the user, not thrown through the toolkit; an abort passes silently.
class Boxes : public TPromptService {
public:
    // Records the box as caption, text and flags in hexadecimal, and answers IDOK at once, so no
    // real box waits for a user.
    int MessageBox(const QString& text, const QString& caption, quint32 flags) override
    {
        shown << caption + QStringLiteral(": ") + text + QStringLiteral(" ") + QString::number(flags, 16);
        return IDOK;
    }
    QStringList shown;
};

TEST(ControlEvents, ErrorsInEventCodeAreShownNotThrownThroughTheToolkit)
{
    auto boxes = std::make_unique<Boxes>();
    // Taken before the move, because the service owns the object afterwards. It may be used only
    // while that service is installed, so the results are compared before the old one is put back.
    Boxes* shown = boxes.get();
    auto previous = SetPromptService(std::move(boxes));
    Application().SetTitle(QStringLiteral("Kelvora"));
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    form.Show();
    button->OnClick = [](TObject*) { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); };
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    button->OnClick = [](TObject*) { throw EAbort(QStringLiteral("Operation aborted")); };
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EInvalidOperation(QStringLiteral("Stop!"));
    };
    // The right button raises no click, so the only error here comes from OnMouseDown, not from
    // the OnClick handler that is still set.
    QTest::mouseClick(button->Widget(), Qt::RightButton);
    // Three clicks but two boxes: the EAbort leaves none. The first text gains a full stop that
    // the exception's message lacks, while "Stop!" already ends in a mark and stays as it is.
    EXPECT_EQ(shown->shown, (QStringList{QStringLiteral("Kelvora: 'x' is not a valid integer value. 10"),
                                        QStringLiteral("Kelvora: Stop! 10")}));
    Application().SetTitle(QString());
    SetPromptService(std::move(previous));
}

// A drag from a control in dmAutomatic: the controls under the pointer are
// asked in turn, the one that took it gets the drop, the source the end.
TEST(ControlEvents, ADragAsksEachTargetAndDropsOnTheOneThatTookIt)
{
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    auto* source = new TLabel(&form);
    source->SetParent(&form);
    // Otherwise the label could fit its size to its text and not keep the 60 by 20 set next.
    source->SetAutoSize(false);
    source->SetBounds(10, 10, 60, 20);
    source->SetDragMode(dmAutomatic);
    auto* refusing = new TPanel(&form);
    refusing->SetParent(&form);
    refusing->SetBounds(100, 10, 60, 60);
    auto* taking = new TPanel(&form);
    taking->SetParent(&form);
    taking->SetBounds(200, 10, 60, 60);
    form.Show();
    QStringList events;
    // Builds a handler that notes its name, state, position and source class, then answers with
    // accept. name and accept are captured by value, because the handler outlives the call that
    // made it.
    const auto over = [&events](const char* name, bool accept) {
        return [&events, name, accept](TObject*, TObject* src, int x, int y, TDragState state, bool& ok) {
            events << QStringLiteral("%1 %2 %3,%4 %5").arg(QLatin1String(name)).arg(int(state)).arg(x).arg(y).arg(
                          src != nullptr ? src->ClassName() : QStringLiteral("nil"));
            ok = accept;
        };
    };
    refusing->OnDragOver = over("refusing", false);
    taking->OnDragOver = over("taking", true);
    taking->OnDragDrop = [&events](TObject*, TObject*, int x, int y) {
        events << QStringLiteral("drop %1,%2").arg(x).arg(y);
    };
    source->OnEndDrag = [&events](TObject*, TObject* target, int x, int y) {
        events << QStringLiteral("end %1 %2,%3").arg(target != nullptr ? target->ClassName() : QStringLiteral("nil"))
                      .arg(x)
                      .arg(y);
    };
    QWidget* w = source->Widget();
    // The moves are all sent to the source, which holds the mouse during the drag, so a point in
    // another control is converted to the source's coordinates. Point 5,6 in the refusing panel at
    // 100,10 is 95,6 for the label at 10,10.
    const auto at = [w](TControl* c, int x, int y) { return w->mapFromGlobal(c->Widget()->mapToGlobal(QPoint(x, y))); };
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The press alone begins the drag in dmAutomatic, without a first move, and the source takes
    // the capture.
    EXPECT_TRUE(source->Dragging());
    EXPECT_EQ(GetCaptureControl(), source);
    QTest::mouseMove(w, at(refusing, 5, 6));
    QTest::mouseMove(w, at(taking, 7, 8));
    QTest::mouseMove(w, at(taking, 9, 8));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at(taking, 9, 8));
    // State 0 comes on entering a control, 1 on leaving it and 2 on moving within it. The leave is
    // given in the coordinates of the control being left: 200 + 7 - 100 = 107. The old target
    // hears of the leave before the new one is entered, and the drop comes before the source's
    // end.
    EXPECT_EQ(events, (QStringList{QStringLiteral("refusing 0 5,6 TLabel"), QStringLiteral("refusing 1 107,8 TLabel"),
                                   QStringLiteral("taking 0 7,8 TLabel"), QStringLiteral("taking 2 9,8 TLabel"),
                                   QStringLiteral("drop 9,8"), QStringLiteral("end TPanel 9,8")}));
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(GetCaptureControl(), nullptr);

    // Released where nothing takes it: no drop, the end without a target.
    events.clear();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(w, at(refusing, 5, 6));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at(refusing, 5, 6));
    // The end reports nil and 0,0, not the place of the release, because the panel had refused.
    EXPECT_EQ(events, (QStringList{QStringLiteral("refusing 0 5,6 TLabel"), QStringLiteral("end nil 0,0")}));

    // A drag from code, cancelled; the source freed while dragging ends it.
    events.clear();
    // Started by code and cancelled before the mouse moves, so no control is asked and only the
    // end is recorded.
    source->BeginDrag(true);
    CancelDrag();
    EXPECT_EQ(events, QStringList{QStringLiteral("end nil 0,0")});
    source->BeginDrag(true);
    delete source;
    // The drag went with its source, so this call must find nothing to cancel and must not touch
    // the deleted label. From the delete on, neither source nor w, its widget, may be used.
    CancelDrag();
    // Both searches take screen coordinates, so the point inside the panel is converted first;
    // each must answer the panel itself and not the form beneath it.
    EXPECT_EQ(FindDragTarget(taking->ClientToScreen({5, 5}), false), taking);
    EXPECT_EQ(FindVCLWindow(taking->ClientToScreen({5, 5})), taking);
}

} // namespace
