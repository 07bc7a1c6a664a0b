/*
 * Drives dialog controls through their published properties and their saved records, and checks
 * how the designer draws them and how they sit on a dialog page. The record tests go one way: a
 * control is placed on a dialog page, its members are set, its record is taken as bytes, and a
 * second control of the same class loads those bytes and is compared with the first. Where a
 * record is meant to be old or damaged, the bytes are written by hand or patched before loading.
 * RMObjectsStartup has to run before the controls are made, so the shared fixture calls it in its
 * constructor and the tests without that fixture call it themselves. Views are held as plain
 * pointers into a page, so they are usable only while their report lives.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QImage>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>

// The seventeen dialog controls as objects: what a new one carries, their
// published members, their records written and read back, and records that
// were damaged or forged.
namespace {

using namespace zivurozuzidev;
using platform::Variant;

// A report with one dialog page, made afresh wherever a test needs clean state. The report member
// is built before the constructor body runs, so the startup call comes after the report exists but
// before the page and its views.
struct TDialogReport {
    TDialogReport()
    {
        RMObjectsStartup();
        page = report.Pages().Add(std::make_unique<TRMDialogPage>(&report));
        page->SetName(QStringLiteral("DialogPage1"));
    }
    // The view moves into the page and the caller gets a borrowed pointer, valid as long as this
    // fixture. NeedCreateName is cleared before AddObject, and tests that need a name set it
    // afterwards.
    TRMView* Add(const TRMViewClass& classRef)
    {
        std::unique_ptr<TRMView> view = classRef.Create();
        view->NeedCreateName = false;
        return static_cast<TRMView*>(page->AddObject(std::move(view)));
    }
    TRMReport report{nullptr};
    TRMCustomPage* page;
};

QByteArray Saved(TRMView& view)
{
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    return stream.Bytes();
}

// A published property's value as text; lists by their text, pictures and
// bitmaps by their size.
QString Shown(const TRMView& view, const QString& name)
{
    // A missing property gives a marker text instead of a failure, so it shows up in the compared
    // strings. The class-typed branch ends with the object's class name, which tells only what
    // kind of object is there, not what it holds.
    const platform::TPropInfo* prop = view.ClassInfo().FindProperty(name);
    if (prop == nullptr)
        return QStringLiteral("<no property>");
    if (prop->Kind() == platform::TTypeKind::tkClass) {
        platform::TObject* object = prop->GetObject(view);
        if (auto* list = platform::DownCast<platform::TStrings>(object))
            return list->Text();
        if (auto* picture = platform::DownCast<platform::TPicture>(object))
            return QStringLiteral("%1x%2").arg(picture->Width()).arg(picture->Height());
        if (auto* bitmap = platform::DownCast<platform::TBitmap>(object))
            return QStringLiteral("%1x%2").arg(bitmap->Width()).arg(bitmap->Height());
        return object != nullptr ? object->ClassName() : QStringLiteral("nil");
    }
    // The const_cast is needed because the getter takes a plain pointer. A failed read is reported
    // but does not stop the helper, which then returns the text of an unset Variant.
    Variant value;
    EXPECT_TRUE(RMGetPublishedPropValue(const_cast<TRMView*>(&view), name, value)) << name.toStdString();
    return platform::VarToStr(value);
}

// A solid red bitmap of the given size. Only the size matters to Shown, which describes pictures
// and bitmaps as width x height.
std::unique_ptr<platform::TBitmap> Bitmap(int width, int height)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(platform::clRed);
    bitmap->Canvas()->FillRect(platform::TRect{0, 0, width, height});
    return bitmap;
}

// Sets one member: objects (lists, pictures, bitmaps) through their
// property, everything else as a script or the inspector would.
void SetMember(TRMView& view, const char* name, const Variant& value)
{
    // The ASSERT checks in here return from this helper only: the failure is recorded, but the
    // calling test goes on with its next member.
    const QString key = QString::fromLatin1(name);
    const platform::TPropInfo* prop = view.ClassInfo().FindProperty(key);
    ASSERT_NE(prop, nullptr) << name;
    if (prop->Kind() != platform::TTypeKind::tkClass) {
        ASSERT_TRUE(RMSetPublishedPropValue(&view, key, value)) << name;
        return;
    }
    const QString text = platform::VarToStr(value);
    // For these two names the given value is ignored, which is why the table holds an empty string
    // for them. Shown then reads the picture as "4x3" and the glyph as "32x16". Other class-typed
    // members are taken to be string lists.
    if (key == QLatin1String("Picture")) {
        platform::TPicture picture;
        picture.Assign(Bitmap(4, 3).get());
        prop->SetObject(view, &picture);
    } else if (key == QLatin1String("Glyph")) {
        prop->SetObject(view, Bitmap(32, 16).get());
    } else {
        platform::TStringList lines;
        lines.SetText(text);
        prop->SetObject(view, &lines);
    }
}

// One published member and the value to give it, passed to SetMember as they stand.
struct TMember {
    const char* name;
    Variant value;
};

// What a new control must look like, and the members to set on it. A null initialText skips the
// caption check, while an empty one demands an empty caption. hasFont covers both the Font and the
// TabOrder property, in the presence check as well as in the setting.
struct TControlRow {
    const TRMViewClass* classRef;
    const char* baseName;
    const char* initialText;
    int width;
    int height;
    bool hasFont;
    std::vector<TMember> own;
};

// The members of a row are set in the order written, and that order matters. Items stands before
// ItemIndex so that the index finds its lines, and the BitBtn row has Kind first, so the caption,
// result and key flags after it have the last word.
std::vector<TControlRow> ControlRows()
{
    const Variant on(true);
    return {
        {RMViewClass<TRMLabelControl>(), "Label", "Label", 65, 17, true,
         {{"Caption", "姓名"}, {"AutoSize", false}, {"Wordwrap", on}, {"Alignment", 2}}},
        {RMViewClass<TRMEditControl>(), "Edit", "Edit", 121, 21, true, {{"Text", "abc"}, {"ReadOnly", on}}},
        {RMViewClass<TRMMaskEditControl>(), "MaskEdit", "MaskEdit", 121, 21, true,
         {{"Text", "0571"}, {"ReadOnly", on}}},
        {RMViewClass<TRMMemoControl>(), "Memo", "Memo", 185, 89, true,
         {{"Lines", "第一行\r\n第二行\r\n"}, {"ReadOnly", on}}},
        {RMViewClass<TRMButtonControl>(), "Button", "Button", 75, 25, true,
         {{"Caption", "确定"}, {"Cancel", on}, {"Default", on}, {"ModalResult", 1}}},
        {RMViewClass<TRMCheckBoxControl>(), "CheckBox", "CheckBox", 97, 17, true,
         {{"Checked", on}, {"Caption", "已付"}, {"Alignment", 0}}},
        {RMViewClass<TRMRadioButtonControl>(), "RadioButton", "RadioButton", 113, 17, true,
         {{"Checked", on}, {"Caption", "男"}, {"Alignment", 0}}},
        {RMViewClass<TRMListBoxControl>(), "ListBox", "", 121, 97, true,
         {{"Items", "甲\r\n乙\r\n丙\r\n"}, {"ItemIndex", 1}}},
        {RMViewClass<TRMComboBoxControl>(), "ComboBox", "", 145, 21, true,
         {{"Items", "Beijing;010\r\nShanghai;021\r\n"}, {"Style", 2}, {"ItemIndex", 1}}},
        {RMViewClass<TRMDateEditControl>(), "DateEdit", nullptr, 186, 21, true,
         {{"Date", 45000.0}, {"Time", 0.5}, {"DateFormat", 1}, {"Kind", 1}}},
        {RMViewClass<TRMCheckListBoxControl>(), "CheckListBox", "", 121, 97, true,
         {{"Items", "一\r\n二\r\n"}, {"ItemIndex", 0}}},
        {RMViewClass<TRMPanelControl>(), "Panel", "", 185, 41, true,
         {{"BevelInner", 1},
          {"BevelOuter", 2},
          {"BevelWidth", 3},
          {"BorderStyle", 1},
          {"BorderWidth", 4},
          {"Caption", "面板"}}},
        {RMViewClass<TRMGroupBoxControl>(), "GroupBox", "", 185, 105, true, {{"Caption", "选项"}}},
        {RMViewClass<TRMImageControl>(), "Image", "", 105, 105, false,
         {{"Picture", ""}, {"AutoSize", false}, {"Center", on}, {"Stretch", on}, {"Transparent", on}}},
        {RMViewClass<TRMBevelControl>(), "Bevel", "", 50, 50, false, {}},
        {RMViewClass<TRMSpeedButtonControl>(), "SpeedButton", "", 23, 22, true, {{"Caption", "…"}}},
        {RMViewClass<TRMBitBtnControl>(), "BitBtn", "Button", 75, 25, true,
         {{"Kind", 1},
          {"Caption", "好"},
          {"ModalResult", 6},
          {"Cancel", on},
          {"Default", false},
          {"Glyph", ""},
          {"Layout", 2},
          {"NumGlyphs", 2},
          {"Spacing", 6}}},
    };
}

} // namespace

// The expected text is read back from the first control with Shown, not taken from the table, so a
// value the control adjusts on setting is compared as adjusted. It is noted straight after each
// member is set; if a later member changed an earlier one, the reread list would differ and the
// test would fail.
TEST(DialogControls, EachClassStartsAsItsTableSaysAndKeepsItsMembers)
{
    TDialogReport dialog;
    for (const TControlRow& row : ControlRows()) {
        SCOPED_TRACE(row.classRef->ClassName.toStdString());
        TRMView* view = dialog.Add(*row.classRef);
        auto* control = static_cast<TRMCustomControl*>(view);
        EXPECT_EQ(view->BaseName, QString::fromLatin1(row.baseName));
        if (row.initialText != nullptr) {
            EXPECT_EQ(control->Control()->Caption(), QString::fromLatin1(row.initialText));
        }
        // The declared default size is checked against the table, and the width also against what
        // the freshly added view really has.
        int width = 0;
        int height = 0;
        view->DefaultSize(width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        EXPECT_EQ(view->spWidth(), row.width);
        // The cast brings both sides to the same pointer type, so the comparison is one of
        // identity.
        EXPECT_EQ(control->Control()->Parent(), static_cast<platform::TWinControl*>(dialog.report.DialogForm())) << "on the page's hidden host form";
        EXPECT_EQ(view->ClassInfo().FindProperty(QStringLiteral("Font")) != nullptr, row.hasFont);
        EXPECT_EQ(view->ClassInfo().FindProperty(QStringLiteral("TabOrder")) != nullptr, row.hasFont);

        view->SetName(QString::fromLatin1(row.baseName) + QStringLiteral("1"));
        // The bounds differ from the defaults, so a Width that was never loaded cannot pass by
        // chance: an edit asks for 126 by 23 where a new one has 121 by 21.
        view->SetspBounds(12, 34, row.width + 5, row.height + 2);
        SetMember(*view, "Hint", "提示");
        SetMember(*view, "ShowHint", true);
        SetMember(*view, "Color", 0x00FFEEDD);
        SetMember(*view, "Enabled", false);
        if (row.hasFont) {
            SetMember(*view, "TabOrder", 3);
            control->Font()->SetName(QStringLiteral("宋体"));
            control->Font()->SetSize(11);
        }
        QStringList expected;
        for (const TMember& member : row.own) {
            SetMember(*view, member.name, member.value);
            expected << QString::fromLatin1(member.name) + QLatin1Char('=')
                    + Shown(*view, QString::fromLatin1(member.name));
        }
        // Taken after the last change, because these bytes are both the input of the second
        // control and the result its own record must match.
        const QByteArray first = Saved(*view);

        // The second control starts with its class's defaults, so what it shows after loading
        // comes from the record. It also takes over the first one's name, since the byte
        // comparison includes it. Hex text is compared rather than raw bytes to keep a failure
        // readable.
        TRMView* again = dialog.Add(*row.classRef);
        platform::TMemoryStream stream(first);
        again->LoadFromStream(stream);
        EXPECT_EQ(stream.Position(), stream.Size()) << "the whole record is read";
        EXPECT_EQ(Saved(*again).toHex().toStdString(), first.toHex().toStdString()) << "written as read";
        QStringList reread;
        for (const TMember& member : row.own)
            reread << QString::fromLatin1(member.name) + QLatin1Char('=')
                    + Shown(*again, QString::fromLatin1(member.name));
        EXPECT_EQ(reread.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        for (const char* common : {"Hint", "ShowHint", "Color", "Enabled", "Left", "Width"})
            EXPECT_EQ(Shown(*again, QString::fromLatin1(common)), Shown(*view, QString::fromLatin1(common))) << common;
        // The font size set above is not asked for here; the byte comparison of the two records
        // covers it.
        if (row.hasFont) {
            EXPECT_EQ(Shown(*again, QStringLiteral("TabOrder")), QStringLiteral("3"));
            EXPECT_EQ(static_cast<TRMCustomControl*>(again)->Font()->Name(), QStringLiteral("宋体"));
        }
    }
}

// Pins down which state does not survive a save: the edit mask, the check marks and the last
// digits of the time. The neighbouring data, such as the text, the items and the date, must come
// back, which shows that the rest of the record is still read correctly.
TEST(DialogControls, WhatTheRecordLeavesOutComesBackEmpty)
{
    TDialogReport dialog;
    auto* mask = static_cast<TRMMaskEditControl*>(dialog.Add(*RMViewClass<TRMMaskEditControl>()));
    // The mask goes in before the text, and the four digits of "0571" fit its four places.
    mask->EditCtl()->SetEditMask(QStringLiteral("9999;1;_"));
    mask->EditCtl()->SetCaption(QStringLiteral("0571"));
    auto* list = static_cast<TRMCheckListBoxControl*>(dialog.Add(*RMViewClass<TRMCheckListBoxControl>()));
    list->CheckListBox()->Items()->SetText(QStringLiteral("一\r\n二\r\n"));
    // The second item is ticked, and the same index is looked at after loading; a count of two
    // shows that the item itself came back.
    list->CheckListBox()->SetChecked(1, true);
    auto* date = static_cast<TRMDateEditControl*>(dialog.Add(*RMViewClass<TRMDateEditControl>()));
    // 2023-03-15 18:00:30: the date is whole, the time of day a float's worth.
    date->DateEditCtl()->SetDate(45000);
    date->DateEditCtl()->SetTime(0.7503472222);

    auto* mask2 = static_cast<TRMMaskEditControl*>(dialog.Add(*RMViewClass<TRMMaskEditControl>()));
    platform::TMemoryStream maskRecord(Saved(*mask));
    mask2->LoadFromStream(maskRecord);
    EXPECT_EQ(mask2->EditCtl()->EditMask(), QString());
    EXPECT_EQ(mask2->EditCtl()->Caption(), QStringLiteral("0571"));

    auto* list2 = static_cast<TRMCheckListBoxControl*>(dialog.Add(*RMViewClass<TRMCheckListBoxControl>()));
    platform::TMemoryStream listRecord(Saved(*list));
    list2->LoadFromStream(listRecord);
    EXPECT_EQ(list2->CheckListBox()->Items()->Count(), 2);
    EXPECT_FALSE(list2->CheckListBox()->Checked(1));

    auto* date2 = static_cast<TRMDateEditControl*>(dialog.Add(*RMViewClass<TRMDateEditControl>()));
    platform::TMemoryStream dateRecord(Saved(*date));
    date2->LoadFromStream(dateRecord);
    EXPECT_EQ(date2->DateEditCtl()->Date(), 45000);
    // The value is 64830 seconds divided by 86400. A float between 0.5 and 1 is rounded by at most
    // about 3e-8 of a day, some 0.003 seconds, so the tolerance of one second is ample for the
    // rounding and still catches a wrong time.
    EXPECT_NEAR(date2->DateEditCtl()->Time(), 0.7503472222, 1.0 / 86400) << "within a second";
}

// The literals join into one hex string with numbers in little-endian order. The word before each
// string is two more than its number of characters: 8 for "Edit11", 7 for "Arial", 5 for "abc".
// Editing a string here therefore means changing its length word too.
TEST(DialogControls, AnOlderCommonRecordHasNoHint)
{
    // An edit written before the hint joined the common record.
    const QByteArray record = QByteArray::fromHex(
        "0200" "0000"                                         // component record version 2, object id
        "e8030000" "d0070000" "007d0000" "b4150000"           // bounds
        "00000000" "00"                                       // flags, restrictions
        "0800ffff450064006900740031003100"                   // "Edit11"
        "01" "0000" "00" "0000"                               // visible, no events, parent font, no container
        "0400" "ffffff00" "01"                                // common record version 4, colour, enabled
        "0700ffff41007200690061006c00" "f4ffffff" "0000" "00000000" "0100" // font Arial
        "02000000"                                            // tab order
        "0000" "0500ffff610062006300" "01");                  // member version, "abc", read-only
    TDialogReport dialog;
    auto* edit = static_cast<TRMEditControl*>(dialog.Add(*RMViewClass<TRMEditControl>()));
    platform::TMemoryStream stream(record);
    edit->LoadFromStream(stream);
    // Reaching the exact end shows that the reader skipped the hint by version. Had it looked for
    // one, it would have eaten into the font bytes and the fields checked below would be shifted.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(edit->Name(), QStringLiteral("Edit11"));
    EXPECT_EQ(edit->EditCtl()->Caption(), QStringLiteral("abc"));
    EXPECT_TRUE(edit->EditCtl()->ReadOnly());
    EXPECT_EQ(edit->TabOrder(), 2);
    EXPECT_EQ(edit->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_FALSE(edit->ShowHint());
    EXPECT_EQ(edit->Hint(), QString());
    EXPECT_EQ(edit->EditCtl()->Name(), QStringLiteral("Edit11")) << "the control carries the object's name";
}

// Two outcomes are covered. A bad value inside a readable record is replaced by a usable one and
// noted as a single load error; an impossible data length makes the load throw.
TEST(DialogControls, DamagedRecordsReadAsDefaultsOrAreRefused)
{
    struct TRow {
        const char* what;
        const TRMViewClass* classRef;
        std::function<void(TRMView&)> prepare;
        // Where the forged bytes go, counted back from the record's end.
        int fromEnd;
        // Written over the record's own bytes, so the record keeps its length and the fields
        // behind stay in place.
        QByteArray bytes;
        // Otherwise a part of the message that the load error must contain. With a null here, read
        // and expected are null as well and must not be used.
        const char* loadError; // nullptr: the record is refused
        std::function<QString(TRMView&)> read;
        const char* expected;
    };
    // The forged numbers are little-endian: f4010000 is 500, 00943577 is 2000000000, ffffff7f is
    // 2147483647, and 0000c07f is a float NaN. Not each bad value falls back to zero: the index
    // becomes -1 and the bevel width is held at 1000. Since places are counted from the end, a
    // label caption of one character and an empty panel caption keep that distance fixed; a new
    // field at the end of a record shifts them.
    const TRow rows[] = {
        {"alignment 9", RMViewClass<TRMLabelControl>(),
         [](TRMView& v) { static_cast<TRMLabelControl&>(v).LabelCtl()->SetCaption(QStringLiteral("L")); }, 9,
         QByteArray::fromHex("09"), "Alignment",
         [](TRMView& v) { return QString::number(static_cast<TRMLabelControl&>(v).LabelCtl()->Alignment()); },
         "0"},
        {"combo style 9", RMViewClass<TRMComboBoxControl>(), [](TRMView&) {}, 5, QByteArray::fromHex("09"), "Style",
         [](TRMView& v) { return QString::number(int(static_cast<TRMComboBoxControl&>(v).Style())); }, "0"},
        {"item index 500", RMViewClass<TRMListBoxControl>(),
         [](TRMView& v) { static_cast<TRMListBoxControl&>(v).ListBoxCtl()->Items()->SetText("a\r\nb\r\n"); }, 4,
         QByteArray::fromHex("f4010000"), "ItemIndex",
         [](TRMView& v) { return QString::number(static_cast<TRMListBoxControl&>(v).ListBoxCtl()->ItemIndex()); },
         "-1"},
        {"bevel width 2e9", RMViewClass<TRMPanelControl>(),
         [](TRMView& v) { static_cast<TRMPanelControl&>(v).Panel()->SetCaption(QString()); }, 11, QByteArray::fromHex("00943577"),
         "BevelWidth",
         [](TRMView& v) { return QString::number(static_cast<TRMPanelControl&>(v).Panel()->BevelWidth()); }, "1000"},
        {"date NaN", RMViewClass<TRMDateEditControl>(), [](TRMView&) {}, 10, QByteArray::fromHex("0000c07f"), "Date",
         [](TRMView& v) { return QString::number(static_cast<TRMDateEditControl&>(v).DateEditCtl()->Date()); },
         "0"},
        {"picture of 2 GB", RMViewClass<TRMImageControl>(), [](TRMView&) {}, 5, QByteArray::fromHex("01ffffff7f"),
         nullptr, nullptr, nullptr},
        {"glyph of 2 GB", RMViewClass<TRMBitBtnControl>(), [](TRMView&) {}, 4, QByteArray::fromHex("ffffff7f"),
         nullptr, nullptr, nullptr},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TDialogReport dialog;
        TRMView* view = dialog.Add(*row.classRef);
        view->SetName(QStringLiteral("Forged1"));
        // Runs after SetName, so a caption set by the row has the last word over anything the
        // naming did.
        row.prepare(*view);
        QByteArray record = Saved(*view);
        record.replace(record.size() - row.fromEnd, row.bytes.size(), row.bytes);
        TRMView* again = dialog.Add(*row.classRef);
        platform::TMemoryStream stream(record);
        // Refused rows must leave the loop here, because calling their empty read function would
        // throw.
        if (row.loadError == nullptr) {
            EXPECT_THROW(again->LoadFromStream(stream), platform::EReadError);
            continue;
        }
        // Cleared right before the load, so the one error counted below belongs to it. The size is
        // asserted before the first entry is used, which keeps the index valid.
        dialog.report.ClearLoadErrors();
        again->LoadFromStream(stream);
        EXPECT_EQ(row.read(*again), QString::fromLatin1(row.expected));
        ASSERT_EQ(dialog.report.LoadErrors().size(), 1);
        EXPECT_TRUE(dialog.report.LoadErrors()[0].contains(QString::fromLatin1(row.loadError)))
            << dialog.report.LoadErrors()[0].toStdString();
    }
}

// Both lists are compared whole, so a missing, extra, doubled or reordered registration fails.
// When the tests share a process, the startup has run many times by now, so repeated calls must
// not add entries again.
TEST(DialogControls, PaletteAndScriptRegistrations)
{
    RMObjectsStartup();
    QStringList dialogPalette;
    QStringList group;
    for (int i = 0; i < RMAddInObjectCount(); ++i) {
        // The registry may hold other add-ins too, so only classes whose names end in "Control"
        // are looked at. An empty Page puts an entry in the main dialog palette; any other must
        // name the additional group.
        const TRMAddInObjectInfo* info = RMAddInObjectItem(i);
        if (info->ClassRef == nullptr || !info->ClassRef->ClassName.endsWith(QLatin1String("Control")))
            continue;
        const QString entry = QStringLiteral("%1 %2 %3").arg(info->ClassRef->ClassName, info->ButtonBmpRes,
                                                             RMLoadStr(info->ButtonHint));
        EXPECT_TRUE(info->IsControl) << entry.toStdString();
        EXPECT_FALSE(RMLoadBitmapResource(info->ButtonBmpRes)->Empty()) << "a palette picture: " << entry.toStdString();
        (info->Page.isEmpty() ? dialogPalette : group) << entry;
        if (!info->Page.isEmpty()) {
            EXPECT_EQ(info->Page, QStringLiteral("DialogPage Additional"));
        }
    }
    EXPECT_EQ(dialogPalette.join(u'\n').toStdString(),
              "TRMLabelControl RM_LABELCONTROL Label\n"
              "TRMEditControl RM_EDITCONTROL Edit\n"
              "TRMMemoControl RM_MEMOCONTROL Memo\n"
              "TRMButtonControl RM_BUTTONCONTROL Button\n"
              "TRMCheckBoxControl RM_CHECKBOXCONTROL CheckBox\n"
              "TRMRadioButtonControl RM_RADIOBUTTONCONTROL RadioButton\n"
              "TRMListBoxControl RM_LISTBOXCONTROL ListBox\n"
              "TRMComboBoxControl RM_COMBOBOXCONTROL ComboBox\n"
              "TRMPanelControl RM_PanelControl Panel\n"
              "TRMGroupBoxControl RM_GroupBoxControl GroupBox");
    EXPECT_EQ(group.join(u'\n').toStdString(),
              "TRMMaskEditControl RM_MASKEDITCONTROL MaskEdit\n"
              "TRMCheckListBoxControl RM_CHECKLISTBOXCONTROL CheckListBox\n"
              "TRMDateEditControl RM_DATEEDITCONTROL DateEdit\n"
              "TRMImageControl RM_IMAGECONTROL Image\n"
              "TRMBevelControl RM_BevelControl Bevel\n"
              "TRMSpeedButtonControl RM_SpeedButtonControl SpeedButton\n"
              "TRMBitBtnControl RM_BitbtnControl BitBtn");
    EXPECT_NE(platform::GetClass(QStringLiteral("TCheckListBox")), nullptr) << "streamed by name";
}

// The same long caption is drawn with and without automatic sizing. The first label must become
// wider than 65 pixels, the second must stay at 65 and keep its text inside.
TEST(DialogControls, TheDesignerPaintsTheRealControl)
{
    struct TRow {
        bool autoSize;
        const char* caption;
        bool grows;
    };
    const TRow rows[] = {
        {true, "一个比六十五像素宽得多的标签文字", true},
        {false, "一个比六十五像素宽得多的标签文字", false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.autoSize ? "auto size" : "fixed size");
        TDialogReport dialog;
        auto* label = static_cast<TRMLabelControl*>(dialog.Add(*RMViewClass<TRMLabelControl>()));
        label->LabelCtl()->SetAutoSize(row.autoSize);
        label->LabelCtl()->SetCaption(QString::fromUtf8(row.caption));
        // Set after the caption, so both labels are asked for the same 65 pixels and any growth
        // has to come from here on. The width is read only after Draw.
        label->SetspBounds(4, 4, 65, 17);
        platform::TBitmap page;
        page.SetSize(400, 60);
        page.Canvas()->Brush()->SetColor(platform::clWhite);
        page.Canvas()->FillRect(platform::TRect{0, 0, 400, 60});
        label->Draw(page.Canvas());
        EXPECT_EQ(label->spWidth() > 65, row.grows) << label->spWidth();
        if (!row.grows) {
            EXPECT_EQ(label->LabelCtl()->Width(), 65) << "the label takes the object's size";
        }
        // The caption's ink lies within the object's box.
        const QImage drawn = page.ToImage();
        // The rightmost dark pixel over the whole page. It stays -1 when nothing is painted, which
        // the first check below catches. For the fixed label the second check allows ink up to 4 +
        // 65 = 69, so a caption running past its box fails.
        int inkRight = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 128)
                    inkRight = std::max(inkRight, x);
        EXPECT_GT(inkRight, 4) << "the caption is painted";
        EXPECT_LE(inkRight, 4 + label->spWidth());
    }
}

// The designer draws a control straight onto its page as the control paints
// itself, at the object's place, and inside the page canvas's clip only.
TEST(DialogControls, TheDesignerDrawsAControlAsItPaintsItselfInsideTheClip)
{
    // Functions rather than class pointers, so each class is asked for inside the loop, after
    // TDialogReport has run the startup.
    const std::function<const TRMViewClass*()> classes[] = {
        [] { return RMViewClass<TRMButtonControl>(); },
        [] { return RMViewClass<TRMPanelControl>(); },
        [] { return RMViewClass<TRMEditControl>(); },
    };
    for (const auto& classOf : classes) {
        TDialogReport dialog;
        auto* view = static_cast<TRMDialogControl*>(dialog.Add(*classOf()));
        SCOPED_TRACE(view->ClassName().toStdString());
        view->SetspBounds(10, 6, 80, 30);
        platform::TBitmap page;
        page.SetSize(120, 50);
        page.Canvas()->Brush()->SetColor(platform::clWhite);
        page.Canvas()->FillRect(platform::TRect{0, 0, 120, 50});
        // Set after the white fill, which must reach the whole page. The object spans x 10 to 90,
        // so the clip at 50 lets through its left 40 columns and cuts off the other 40.
        page.Canvas()->SetClipRect(platform::TRect{0, 0, 50, 50});
        view->Draw(page.Canvas());
        platform::TBitmap own;
        view->Control()->PaintTo(own);
        const QImage drawn = page.ToImage();
        const QImage painted = own.ToImage();
        // An assertion because the loop below reads this image by offset; a smaller one would be
        // read out of range.
        ASSERT_EQ(painted.size(), QSize(80, 30));
        int differing = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 120; ++x) {
                // The whole page is compared, not just the object. At x 49, y 6 the control's own
                // pixel 39, 0 is expected; at x 50 the clip has ended and the page must still be
                // white.
                const bool inside = x >= 10 && x < 90 && y >= 6 && y < 36;
                const QRgb expected = inside && x < 50 ? painted.pixel(x - 10, y - 6) : qRgb(255, 255, 255);
                // The mask drops the alpha byte, so only colour counts. The comparison yields 0 or
                // 1, which adds up to the number of wrong pixels.
                differing += (drawn.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
            }
        EXPECT_EQ(differing, 0);
    }
}

namespace {

// The dialog page's objects: class, name, place and container, one a line.
QString DialogDump(TRMReport& report)
{
    QStringList lines;
    for (int p = 0; p < report.Pages().Count(); ++p) {
        TRMCustomPage* page = report.Pages().Pages(p);
        // The cast in the loop condition skips pages that are not dialog pages. Objects are listed
        // in page order, so two dumps are equal only if the order agrees too.
        for (int i = 0; platform::DownCast<TRMDialogPage>(page) != nullptr && i < page->Count(); ++i) {
            const auto* view = static_cast<const TRMView*>(page->Objects(i));
            lines << QStringLiteral("%1 %2 %3,%4 in '%5'")
                         .arg(view->ClassName(), view->Name())
                         .arg(view->spLeft())
                         .arg(view->spTop())
                         .arg(view->ParentControlName());
        }
    }
    return lines.join(u'\n');
}

} // namespace

// Moving a panel in the designer must carry the controls that name it as container and leave the
// others alone, and a saved template must bring back the same arrangement.
TEST(DialogControls, APanelMovesItsControlsAndTheTemplateKeepsThem)
{
    RMObjectsStartup();
    TRMReport report(nullptr);
    TRMCustomPage* page = report.AddDialogPage();
    page->SetName(QStringLiteral("DialogPage1"));
    // One control from each palette group, and a panel.
    const TRMViewClass* fromPalette = nullptr;
    // The first registered class of each group is taken, so the class names expected below depend
    // on the registration order.
    const TRMViewClass* fromGroup = nullptr;
    for (int i = 0; i < RMAddInObjectCount(); ++i) {
        const TRMAddInObjectInfo* info = RMAddInObjectItem(i);
        if (!info->IsControl || info->ClassRef == nullptr)
            continue;
        if (info->Page.isEmpty() && fromPalette == nullptr)
            fromPalette = info->ClassRef;
        if (info->Page == QLatin1String("DialogPage Additional") && fromGroup == nullptr)
            fromGroup = info->ClassRef;
    }
    // Both pointers are dereferenced further down, so the test has to stop here if a group is
    // empty.
    ASSERT_NE(fromPalette, nullptr);
    ASSERT_NE(fromGroup, nullptr);
    const auto place = [&](const TRMViewClass& classRef, const char* name, int left, int top) {
        std::unique_ptr<TRMView> view = classRef.Create();
        view->NeedCreateName = false;
        auto* placed = static_cast<TRMDialogComponent*>(page->AddObject(std::move(view)));
        placed->SetName(QString::fromLatin1(name));
        placed->SetspLeft(left);
        placed->SetspTop(top);
        return placed;
    };
    TRMDialogComponent* panel = place(*RMViewClass<TRMPanelControl>(), "Panel1", 10, 10);
    // The container is given by name, so the panel is placed and named first.
    place(*fromGroup, "Inside1", 30, 20)->SetParentControl(QStringLiteral("Panel1"));
    place(*fromPalette, "Outside1", 10, 100);

    // The designer's setter is the one that takes the contained controls along. Positions are
    // counted from the page, not from the panel: the panel goes from 10 to 30, the inner control
    // from 30 to 50, and the outer one stays at 10.
    panel->SetspLeft_Designer(panel->spLeft_Designer() + 20);
    const QString moved = DialogDump(report);
    EXPECT_EQ(moved.toStdString(), "TRMPanelControl Panel1 30,10 in ''\n"
                                   "TRMMaskEditControl Inside1 50,20 in 'Panel1'\n"
                                   "TRMLabelControl Outside1 10,100 in ''");

    platform::TMemoryStream file;
    report.SaveToStream(file);
    // Saving leaves the position at the end, so the stream is rewound before it is read.
    file.SetPosition(0);
    TRMReport reopened(nullptr);
    ASSERT_TRUE(reopened.LoadFromStream(file));
    EXPECT_TRUE(reopened.LoadErrors().isEmpty()) << reopened.LoadErrors().join('\n').toStdString();
    EXPECT_EQ(DialogDump(reopened).toStdString(), moved.toStdString());
}
