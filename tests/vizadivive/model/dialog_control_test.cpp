/*
 * Exercises dialog components, which pair a report object with a platform control, from stored
 * position and drawing to event calls into the report's script. Thin subclasses attach a real
 * edit, group box or label; the tests then change the component and look at the platform control,
 * or send Qt input to the widget and look at the calls TReportDouble recorded. Controls sit on the
 * shared host form unless a group box holds them. Palette tests cover the registrations that give
 * a component its category and image. Objects made with new belong to the owner passed in.
 */
#include "expect_raises.h"
#include "platform/runtime/component_stream.h"
#include "platform/graphics/metafile.h"
#include "platform/widgets/std_controls.h"
#include "report_double.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/interfaces/object_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace vizadivive;
using platform::Variant;
using testdouble::TReportDouble;

// The concrete controls of the engine are this thin: they make their
// platform control and hand it over.
class TTestEdit : public TfrxDialogControl {
public:
    explicit TTestEdit(platform::TComponent* owner) : TfrxDialogControl(owner)
    {
        // The unique_ptr hands the platform control to the dialog control, which keeps it from
        // here on. Control() and Line() are of use only after this call.
        AttachControl(std::make_unique<platform::TEdit>(nullptr));
    }
    // The cast is unchecked. It holds because the constructor attaches a TEdit, whose widget is a
    // QLineEdit.
    QLineEdit* Line() const { return static_cast<QLineEdit*>(Control()->Widget()); }
};

class TTestGroupBox : public TfrxDialogControl {
public:
    explicit TTestGroupBox(platform::TComponent* owner) : TfrxDialogControl(owner)
    {
        AttachControl(std::make_unique<platform::TGroupBox>(nullptr));
    }
};

class TTestLabel : public TfrxDialogControl {
public:
    explicit TTestLabel(platform::TComponent* owner) : TfrxDialogControl(owner)
    {
        AttachControl(std::make_unique<platform::TLabel>(nullptr));
    }
};

// The defined properties an object writes, and the object they are read into.
QByteArray DefinedProperties(platform::TPersistent& object)
{
    // The writer runs on this one object with no surrounding stream, so an object that has nothing
    // to write yields an empty array.
    platform::TWriter writer;
    writer.WriteProperties(object);
    return writer.Bytes();
}

// The same class is tried with and without a report. Alone it writes nothing even with Left set to
// 7; inside a report it writes bytes that a second object reads back as whole numbers, 10.5 as 10
// and 21.4 as 21.
TEST(DialogComponent, PositionIsStoredAsRoundedIntegersOnlyInsideAReport)
{
    TReportDouble report;
    auto* inReport = new TfrxUserDataSet(&report);
    inReport->SetBounds(10.5, 21.4, 100, 100);
    TfrxUserDataSet alone(nullptr);
    alone.SetLeft(7);
    EXPECT_TRUE(DefinedProperties(alone).isEmpty());
    const QByteArray bytes = DefinedProperties(*inReport);
    ASSERT_FALSE(bytes.isEmpty());

    auto* back = new TfrxUserDataSet(&report);
    platform::TReader reader(bytes);
    reader.ReadProperties(*back);
    EXPECT_EQ(back->Left(), 10); // ties to even
    EXPECT_EQ(back->Top(), 21);
}

TEST(DialogComponent, DrawsItsIconAndNameAtItsOwnPlace)
{
    // The last argument, category 0, leaves the choice to the collection, which files a data set
    // under ctData. The 3 before it is the image index.
    frxObjectCollection().RegisterObject1(&TfrxUserDataSet::StaticClassInfo(), nullptr, QString(), QString(), 0, 3, 0);
    EXPECT_EQ(frxObjectCollection().FindClassItem(TfrxUserDataSet::StaticClassInfo())->Category, ctData);
    TfrxUserDataSet ds(nullptr);
    ds.SetName(QStringLiteral("UserData1"));
    ds.SetBounds(10, 20, 90, 90);
    platform::TMetafile picture;
    {
        // The inner scope ends the canvas before the picture is read, so that the recording is
        // complete. If scale 2 and offset 50 were applied, the box would start at 70, 90 instead
        // of 10, 20.
        platform::TMetafileCanvas canvas(&picture, 0);
        ds.Draw(&canvas, 2, 2, 50, 50); // scale and offset do not apply
    }
    // The collection is shared by the whole process, so the entry is taken out again before other
    // tests can see it.
    frxObjectCollection().Unregister(&TfrxUserDataSet::StaticClassInfo());
    // Drawing replaces the width of 90 set above with a fixed 28.
    EXPECT_EQ(ds.Width(), 28);
    const platform::TDrawing& drawing = picture.Drawing();
    bool box = false, icon = false;
    for (const platform::TDrawRecord& r : drawing.records) {
        // The flag is assigned for each fill that starts at this corner, so the last such fill
        // decides. The icon's corner lies 6 further in on both axes, at 10 + 6 and 20 + 6.
        if (r.kind == platform::TRecordKind::FillRect && r.rect.topLeft() == QPoint(10, 20))
            box = r.rect.width() == 28 && r.rect.height() == 28;
        if (r.kind == platform::TRecordKind::Image && r.rect.topLeft() == QPoint(16, 26))
            icon = true;
    }
    EXPECT_TRUE(box);
    EXPECT_TRUE(icon);
    const auto runs = drawing.TextRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, QStringLiteral("UserData1"));
    // Half of 28 added to 10 gives the centre, 24. The + 1 makes up for a right edge that is the
    // last pixel inside. The text origin at 52 lies 4 below the lower edge of the box, 20 + 28.
    EXPECT_NEAR((runs[0].bounds.left() + runs[0].bounds.right() + 1) / 2.0, 24, 1); // centred under the box
    EXPECT_EQ(drawing.records[std::size_t(runs[0].record)].origin.y(), 52);
}

TEST(DialogControl, BoundsAndPropertiesReachThePlatformControl)
{
    TReportDouble report;
    auto* edit = new TTestEdit(&report);
    edit->SetLeft(10.6);
    edit->SetTop(3.2);
    edit->SetWidth(120.5);
    // The control gets whole pixels, with halves going to the even number: 10.6 gives 11, 3.2
    // gives 3, and 120.5 gives 120 and not 121.
    EXPECT_EQ(edit->Control()->Left(), 11);
    EXPECT_EQ(edit->Control()->Top(), 3);
    EXPECT_EQ(edit->Control()->Width(), 120);
    edit->SetCaption(QStringLiteral("typed"));
    EXPECT_EQ(edit->Line()->text(), QStringLiteral("typed"));
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Line()->isEnabled());
    // The control receives the hint whole, bar included; the long part is picked out when the hint
    // is shown.
    edit->SetHint(QStringLiteral("short|long"));
    EXPECT_EQ(edit->Control()->Hint(), QStringLiteral("short|long"));
    edit->SetTabStop(false);
    EXPECT_FALSE(edit->TabStop());
    edit->SetVisible(false);
    EXPECT_FALSE(edit->Control()->Visible());
    edit->Font()->SetSize(14);
    EXPECT_EQ(edit->Control()->Font()->Size(), 14);

    auto* label = new TTestLabel(&report);
    EXPECT_TRUE(label->TabStop());
    // A label does not take this setting: TabStop reads true before and after.
    label->SetTabStop(false);
    EXPECT_TRUE(label->TabStop());
}

// The caption is compared with the old name at each rename. Edit1 equals Edit1, so the caption
// moves on to Edit2; mine differs and stays. In the last step the two are equal again, but the
// loading flag holds the caption at Edit3.
TEST(DialogControl, CaptionFollowsARenameOnlyWhileItEqualsTheName)
{
    TReportDouble report;
    auto* edit = new TTestEdit(&report);
    edit->SetName(QStringLiteral("Edit1"));
    edit->SetCaption(QStringLiteral("Edit1"));
    edit->SetName(QStringLiteral("Edit2"));
    EXPECT_EQ(edit->Caption(), QStringLiteral("Edit2"));
    edit->SetCaption(QStringLiteral("mine"));
    edit->SetName(QStringLiteral("Edit3"));
    EXPECT_EQ(edit->Caption(), QStringLiteral("mine"));
    edit->SetCaption(QStringLiteral("Edit3"));
    edit->SetIsLoading(true);
    edit->SetName(QStringLiteral("Edit4"));
    EXPECT_EQ(edit->Caption(), QStringLiteral("Edit3"));
}

TEST(DialogControl, ControlsSitInTheirGroupBoxOrOnTheHostForm)
{
    TReportDouble report;
    auto* group = new TTestGroupBox(&report);
    auto* inside = new TTestEdit(group);
    auto* outside = new TTestEdit(&report);
    // The platform tree mirrors the component tree: a child of a group box has the group's control
    // as parent, and one directly under the report has the host form. SetParent has to move the
    // platform control too, or it would stay in the old box.
    EXPECT_EQ(inside->Control()->Parent(), group->Control());
    EXPECT_EQ(outside->Control()->Parent(), &frxDialogHostForm());
    EXPECT_EQ(group->Control()->Parent(), &frxDialogHostForm());
    inside->SetParent(&report);
    EXPECT_EQ(inside->Control()->Parent(), &frxDialogHostForm());

    TParentForm& host = frxDialogHostForm();
    // The host makes and drops the control's window on request, and the control object itself
    // outlives both steps.
    host.CreateControlWindow(*outside->Control());
    EXPECT_TRUE(outside->Control()->HandleAllocated());
    host.DestroyControlWindow(*outside->Control());
    EXPECT_FALSE(outside->Control()->HandleAllocated());

    // Detaching has to clear both sides of the link, the host's list of controls and the Parent of
    // each control.
    frxDetachParentFormControls();
    EXPECT_EQ(host.ControlCount(), 0);
    EXPECT_EQ(outside->Control()->Parent(), nullptr);
}

// Common setup for the event tests: one edit with a procedure name in each handler they use. The
// handlers are plain names, and the report double records the calls made through them, so a test
// looks up the name and checks its parameters. The edit belongs to report and goes with it.
class DialogBridges : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = new TTestEdit(&report);
        edit->SetName(QStringLiteral("Edit1"));
        // The caption is the text of the line edit. Clearing it after SetName lets the typed text
        // be compared whole.
        edit->SetCaption(QString());
        edit->SetBounds(0, 0, 120, 24);
        edit->OnClick = QStringLiteral("EditClick");
        edit->OnKeyDown = QStringLiteral("EditKeyDown");
        edit->OnKeyPress = QStringLiteral("EditKeyPress");
        edit->OnMouseDown = QStringLiteral("EditMouseDown");
        edit->OnMouseMove = QStringLiteral("EditMouseMove");
        // The form has to be shown before setFocus, as a hidden widget cannot hold the keyboard
        // focus.
        frxDialogHostForm().Show();
        edit->Line()->setFocus();
    }
    // This runs before the report member is destroyed, so the form is hidden while its edit still
    // exists.
    void TearDown() override { frxDialogHostForm().Hide(); }

    // Returns copies in call order, filtered by procedure name, so that other events in between do
    // not shift the indexes a test uses.
    std::vector<testdouble::ScriptCall> CallsOf(const QString& procName) const
    {
        std::vector<testdouble::ScriptCall> found;
        for (const auto& c : report.calls)
            if (c.procName == procName)
                found.push_back(c);
        return found;
    }

    TReportDouble report;
    TTestEdit* edit = nullptr;
};

TEST_F(DialogBridges, ClickAndMouseButtonsCallTheirProcedures)
{
    // The parameters of a button event are sender, button, shift state, X and Y. The right click
    // gives button 1 and state 1 | 16 = 17, the left click gives button 0. Only the left one
    // raises OnClick, hence two downs and one click.
    QTest::mouseClick(edit->Line(), Qt::RightButton, Qt::ShiftModifier, QPoint(7, 5));
    QTest::mouseClick(edit->Line(), Qt::LeftButton, Qt::NoModifier, QPoint(9, 6));
    const auto downs = CallsOf(QStringLiteral("EditMouseDown"));
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].params[0].AsObjectHandle(), edit->Handle());
    EXPECT_EQ(downs[0].params[1].AsInteger(), 1); // right
    EXPECT_EQ(downs[0].params[2].AsInteger(), 1 | 16); // shift, right
    EXPECT_EQ(downs[0].params[3].AsInteger(), 7);
    EXPECT_EQ(downs[0].params[4].AsInteger(), 5);
    EXPECT_EQ(downs[1].params[1].AsInteger(), 0);
    EXPECT_TRUE(downs[1].runAlways);
    const auto clicks = CallsOf(QStringLiteral("EditClick"));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].sender, edit);
}

TEST_F(DialogBridges, KeyDownMayChangeTheKeyAndAnEmptiedKeyPressSwallowsIt)
{
    // The script changes its own parameters, and the value at index 1 must be carried back into
    // the event. A becomes B before it is typed, x is replaced by an empty string and dropped, and
    // C goes through untouched, so the edit ends up holding bc.
    report.script = [](const QString& procName, Variant& params) {
        if (procName == QLatin1String("EditKeyDown") && platform::VarArrayGet(params, {1}).AsInteger() == 'A')
            platform::VarArrayPut(params, Variant(int('B')), {1});
        if (procName == QLatin1String("EditKeyPress") && platform::VarToStr(platform::VarArrayGet(params, {1})) == "x")
            platform::VarArrayPut(params, Variant(QString()), {1});
    };
    QTest::keyClick(edit->Line(), Qt::Key_A);
    QTest::keyClick(edit->Line(), Qt::Key_X);
    QTest::keyClick(edit->Line(), Qt::Key_C);
    EXPECT_EQ(edit->Line()->text(), QStringLiteral("bc"));
    const auto downs = CallsOf(QStringLiteral("EditKeyDown"));
    ASSERT_GE(downs.size(), 3u);
    // The recorded call still shows A, so the double keeps the parameters as they came in, before
    // the script altered them. A key down passes a key code as a word, while a key press passes
    // the character as a string.
    EXPECT_EQ(downs[0].params[1].AsInteger(), 'A');
    EXPECT_EQ(downs[0].params[1].VarType(), platform::varWord);
    const auto presses = CallsOf(QStringLiteral("EditKeyPress"));
    ASSERT_FALSE(presses.empty());
    EXPECT_EQ(presses.back().params[1].AsString(), QStringLiteral("c"));
}

TEST_F(DialogBridges, MouseMoveShowsTheLongHintFirst)
{
    // The bar splits the hint into a short and a long part, and the part after it is the one
    // expected in the progress list.
    edit->SetHint(QStringLiteral("Name|Type the customer's name"));
    edit->SetShowHint(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 8), edit->Line()->mapToGlobal(QPointF(12, 8)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the hint and the recorded call can be
    // checked at once without running an event loop.
    QApplication::sendEvent(edit->Line(), &move);
    ASSERT_FALSE(report.progress.isEmpty());
    EXPECT_EQ(report.progress.back(), QStringLiteral("hint:Type the customer's name"));
    const auto moves = CallsOf(QStringLiteral("EditMouseMove"));
    ASSERT_FALSE(moves.empty());
    // A move has no button parameter, which leaves sender, shift state, X and Y, so X is at index
    // 2 and not 3 as in a button event.
    EXPECT_EQ(moves.back().params.size(), 4u);
    EXPECT_EQ(moves.back().params[2].AsInteger(), 12);
}

TEST(DialogControlOutsideReport, EventsWithoutAReportCallNothing)
{
    TTestEdit edit(nullptr);
    edit.OnKeyPress = QStringLiteral("Press");
    QChar key = QLatin1Char('q');
    auto* windowed = dynamic_cast<platform::TWinControl*>(edit.Control());
    ASSERT_NE(windowed, nullptr);
    // The platform event is called directly, so neither a shown form nor focus is needed. A script
    // may change the key, which is why q is compared afterwards: without a report it has to stay
    // as it was.
    windowed->OnKeyPress(windowed, key);
    EXPECT_EQ(key, QLatin1Char('q'));
}

} // namespace

namespace {

// Registrations merge only if class and flags both agree. The second call has flags 0 like the
// first, so neither its image 5 nor ctReport gets in; the third has flags 2 and becomes an entry
// of its own. Categories do not merge, so Draw is listed twice.
TEST(ObjectPalette, EntriesMergeByClassAndFlagsAndTakeDefaultPages)
{
    TfrxObjectCollection palette;
    const platform::TClassInfo& user = TfrxUserDataSet::StaticClassInfo();
    const platform::TClassInfo& control = TfrxDialogControl::StaticClassInfo();
    const platform::TClassInfo& view = TfrxReportComponent::StaticClassInfo();
    palette.RegisterObject(&user, nullptr);
    palette.RegisterObject1(&user, nullptr, QStringLiteral("hint"), QString(), 0, 5, ctReport); // same class, flags
    palette.RegisterObject1(&user, nullptr, QString(), QString(), 2, 5, 0);
    palette.RegisterCategory(QStringLiteral("Draw"), nullptr, QStringLiteral("obCatDraw"), 6);
    palette.RegisterCategory(QStringLiteral("Draw"), nullptr, QStringLiteral("obCatDraw"), 6);
    palette.RegisterObject(&control, nullptr, QStringLiteral("Draw"));
    // An explicit category is kept as given. Where it is 0 or left out it comes from the class:
    // ctData for the data set, ctDialog for the control.
    palette.RegisterObject1(&view, nullptr, QString(), QString(), 0, 1, ctReport | ctDMP);

    const struct {
        const platform::TClassInfo* cls;
        int flags;
        int image;
        quint8 category;
    } expected[] = {
        {&user, 0, -1, ctData}, {&user, 2, 5, ctData},       {nullptr, 0, 6, 0},
        {nullptr, 0, 6, 0},     {&control, 0, -1, ctDialog}, {&view, 0, 1, ctReport | ctDMP},
    };
    ASSERT_EQ(palette.Count(), int(std::size(expected)));
    for (int i = 0; i < palette.Count(); ++i) {
        SCOPED_TRACE(i);
        const TfrxObjectItem& item = palette.GetObjectItem(i);
        EXPECT_EQ(item.ClassRef, expected[i].cls);
        EXPECT_EQ(item.Flags, expected[i].flags);
        EXPECT_EQ(item.ButtonImageIndex, expected[i].image);
        EXPECT_EQ(item.Category, expected[i].category);
    }
    EXPECT_EQ(platform::GetClass(QStringLiteral("TfrxUserDataSet")), &user);
    // This removes both entries of the class, the one with flags 0 and the one with flags 2, so 6
    // become 4 and index 4 is the first invalid one.
    palette.Unregister(&user);
    EXPECT_EQ(palette.Count(), 4);
    EXPECT_EQ(palette.FindClassItem(user), nullptr);
    testsupport::ExpectRaises<platform::EListError>([&] { palette.GetObjectItem(4); },
                                                    QStringLiteral("List index out of bounds (4)"));
    // Registering in the palette also entered the classes in the platform's class registry, as
    // GetClass shows. That registry outlives the local palette, so the test takes them out itself.
    platform::UnRegisterClass(user);
    platform::UnRegisterClass(control);
    platform::UnRegisterClass(view);
}

TEST(DialogControl, DrawsTheControlAtItsPageOffsetWithoutScale)
{
    TReportDouble report;
    auto* group = new TTestGroupBox(&report);
    group->SetBounds(40, 30, 200, 100);
    auto* edit = new TTestEdit(group);
    // The group's origin is added to the edit's own place: 40 + 10.4 comes out as 50 and 30 + 20.6
    // as 51. The scale of 3 and offset of 100 passed to Draw must leave no trace in the result.
    edit->SetBounds(10.4, 20.6, 80, 22);
    platform::TMetafile picture;
    {
        platform::TMetafileCanvas canvas(&picture, 0);
        edit->Draw(&canvas, 3, 3, 100, 100);
    }
    const auto& records = picture.Drawing().records;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, platform::TRecordKind::Image);
    EXPECT_EQ(records[0].rect, QRect(50, 51, 80, 22));
}

TEST(HostForm, RequestsFromAnotherThreadRunOnTheGuiThread)
{
    TTestEdit edit(nullptr);
    std::atomic<bool> done = false;
    // Widgets may be made only on the GUI thread, so the host has to pass this request on. The
    // flag is set after the call returns and is atomic because both threads use it.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        frxDialogHostForm().CreateControlWindow(*edit.Control());
        done = true;
    }));
    worker->start();
    // Events must be processed while waiting. A plain wait would block the very thread the request
    // needs, and neither side could go on.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A QThread must have finished before it is destroyed, and its lambda refers to edit and done
    // on this stack.
    worker->wait();
    EXPECT_TRUE(edit.Control()->HandleAllocated());
}

} // namespace

namespace {

TEST(DialogControl, FreeingAGroupBoxLeavesItsChildrenUsable)
{
    TReportDouble report;
    auto* group = new TTestGroupBox(&report);
    auto* inside = new TTestEdit(group);
    auto* outside = new TTestEdit(&report);
    // This edit leaves the group before the group is freed and so must not be freed with it. The
    // edit made next stays inside, so the deletion also has a child of its own to deal with.
    inside->SetParent(outside->Parent());
    new TTestEdit(group);
    delete group;
    // Setting the caption reaches through to the platform control, which would fail if that had
    // gone with the group's control.
    inside->SetCaption(QStringLiteral("still here"));
    EXPECT_EQ(inside->Caption(), QStringLiteral("still here"));
}

} // namespace
