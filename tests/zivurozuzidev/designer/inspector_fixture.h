/*
 * Gives tests a live inspector window over a known component and drives it with synthetic mouse
 * and key events. TShownInspector finds a row by property name, clicks it and types into the
 * in-place editor. The properties it can show come from the class info of TInspected, which ties
 * each property name to a getter and, where there is one, a setter. A TPromptsScope must be alive
 * before an action that may prompt, because it swaps the prompt service for a recorder and puts
 * the former one back at its end.
 */
#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/components.h"
#include "platform/runtime/typeinfo.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/shortcuts.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <memory>

// What the inspector's tests share: a component publishing one property of
// each kind the editors handle, a setter that can be told to fail, and a
// prompt service that records the messages the inspector shows.
namespace zzinspector {

enum TSide { sLeft, sTop, sRight, sBottom };

inline const platform::TTypeInfo& TypeInfoTSide()
{
    // The names stand in the order of the TSide enumerators, so ordinal 0 is sLeft and 3 is
    // sBottom; a new side has to go into both lists at the same place.
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
        QStringLiteral("TSide"), {QStringLiteral("sLeft"), QStringLiteral("sTop"), QStringLiteral("sRight"),
                                  QStringLiteral("sBottom")});
    return t;
}
inline const platform::TTypeInfo& TypeInfoTSides()
{
    // Calling TypeInfoTSide() here finishes the element type first, so that static is also
    // destroyed after this one.
    static const platform::TTypeInfo t = platform::TTypeInfo::Set(QStringLiteral("TSides"), TypeInfoTSide());
    return t;
}

class TInspected : public platform::TComponent {
public:
    KELVORA_CLASS(TInspected)
    explicit TInspected(platform::TComponent* owner = nullptr)
        : platform::TComponent(owner), font_(std::make_unique<platform::TFont>())
    {
    }

    int Count() const { return count_; }
    void SetCount(int v) { count_ = v; }
    qint64 Big() const { return big_; }
    void SetBig(qint64 v) { big_ = v; }
    int Letter() const { return letter_; }
    void SetLetter(int v) { letter_ = v; }
    double Ratio() const { return ratio_; }
    void SetRatio(double v) { ratio_ = v; }
    QString Title() const { return title_; }
    void SetTitle(const QString& v) { title_ = v; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v) { caption_ = v; }
    int Sides() const { return sides_; }
    void SetSides(int v) { sides_ = v; }
    TSide Side() const { return side_; }
    void SetSide(TSide v) { side_ = v; }
    platform::Variant Value() const { return value_; }
    void SetValue(const platform::Variant& v) { value_ = v; }
    qint32 Color() const { return color_; }
    void SetColor(qint32 v) { color_ = v; }
    int Result() const { return result_; }
    void SetResult(int v) { result_ = v; }
    int Keys() const { return keys_; }
    void SetKeys(int v) { keys_ = v; }
    platform::TFont* Font() const { return font_.get(); }
    // Assigns into the font the component already owns instead of taking the pointer, so v stays
    // with the caller and a pointer got from Font() remains valid.
    void SetFont(platform::TFont* v) { font_->Assign(v); }
    // Published with a getter alone, which gives the tests a property without a setter.
    int Fixed() const { return 7; }
    // Refuses the value FailOn.
    int Fails() const { return fails_; }
    void SetFails(int v)
    {
        // Throws before the assignment, so a refused value leaves the old one in place: with
        // FailOn at 5 and 3 stored, SetFails(5) throws and Fails() still gives 3.
        if (v == FailOn)
            throw platform::EPropertyError(QStringLiteral("refused"));
        fails_ = v;
    }
    // Tests change this directly; until they do, -1 is the refused value.
    int FailOn = -1;
    platform::TMethod OnClick() const { return onClick_; }
    void SetOnClick(const platform::TMethod& v) { onClick_ = v; }

private:
    int count_ = 0;
    qint64 big_ = 0;
    int letter_ = 0;
    double ratio_ = 0;
    QString title_;
    QString caption_;
    int sides_ = 0;
    TSide side_ = sLeft;
    platform::Variant value_;
    qint32 color_ = 0;
    int result_ = 0;
    int keys_ = 0;
    std::unique_ptr<platform::TFont> font_;
    int fails_ = 0;
    platform::TMethod onClick_;
};

inline const platform::TClassInfo& TInspected::StaticClassInfo()
{
    using P = platform::TPropBuilder<TInspected>;
    // Built once, on the first call, and shared by all instances, since it holds member pointers
    // and not values. Letter, Color, Result and Keys are all plain integers in the component and
    // differ only in the type info given here, as Title and Caption do among the strings.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TInspected>(
        QStringLiteral("TInspected"), platform::TComponent::StaticClassInfo(),
        {
            P::Integer("Count", &TInspected::Count, &TInspected::SetCount),
            P::Int64("Big", &TInspected::Big, &TInspected::SetBig),
            P::Ordinal("Letter", platform::TypeInfoChar(), &TInspected::Letter, &TInspected::SetLetter),
            P::Float("Ratio", &TInspected::Ratio, &TInspected::SetRatio),
            P::String("Title", &TInspected::Title, &TInspected::SetTitle),
            P::String("Caption", &TInspected::Caption, &TInspected::SetCaption, platform::TypeInfoTCaption()),
            P::Set("Sides", TypeInfoTSides(), &TInspected::Sides, &TInspected::SetSides),
            P::Enum("Side", TypeInfoTSide(), &TInspected::Side, &TInspected::SetSide),
            P::Variant("Value", &TInspected::Value, &TInspected::SetValue),
            P::Ordinal("Color", platform::TypeInfoTColor(), &TInspected::Color, &TInspected::SetColor),
            P::Ordinal("Result", platform::TypeInfoTModalResult(), &TInspected::Result, &TInspected::SetResult),
            P::Ordinal("Keys", platform::TypeInfoTShortCut(), &TInspected::Keys, &TInspected::SetKeys),
            P::Object("Font", &TInspected::Font, &TInspected::SetFont),
            P::Integer("Fixed", &TInspected::Fixed),
            P::Integer("Fails", &TInspected::Fails, &TInspected::SetFails),
            P::Method("OnClick", platform::TypeInfoTNotifyEvent(), &TInspected::OnClick, &TInspected::SetOnClick),
        });
    return info;
}

// Records the messages shown; every message box is answered OK.
class TRecordingPrompts : public platform::TPromptService {
public:
    // Returns at once without opening a window, so a test never waits for a modal dialog. The
    // buttons asked for are ignored.
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        messages << msg;
        return platform::mrOk;
    }
    // Adds to the same list as MessageDlg, so messages of both kinds stay in call order; the box's
    // caption is dropped.
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        messages << text;
        return platform::IDOK;
    }
    bool ExecuteColorDialog(platform::TColorDialog& dialog) override
    {
        // A negative color plays the user cancelling and leaves the dialog untouched, while 0
        // still counts as a choice.
        if (color < 0)
            return false;
        dialog.SetColor(color);
        return true;
    }
    QStringList messages;
    qint32 color = -1;
};

// Owns the service that was active before it, so nested scopes must end in reverse order, as local
// variables do.
class TPromptsScope {
public:
    TPromptsScope()
    {
        auto prompts = std::make_unique<TRecordingPrompts>();
        // Taken before the move below, which leaves the local pointer empty.
        prompts_ = prompts.get();
        previous_ = platform::SetPromptService(std::move(prompts));
    }
    // The recorder comes back as the discarded return value and is destroyed here, so its messages
    // must be read while the scope lives.
    ~TPromptsScope() { platform::SetPromptService(std::move(previous_)); }
    TRecordingPrompts* operator->() const { return prompts_; }

private:
    TRecordingPrompts* prompts_;
    std::unique_ptr<platform::TPromptService> previous_;
};

// An inspector on screen over some objects.
struct TShownInspector {
    zivurozuzidev::TRMPropertyInspector insp;
    explicit TShownInspector(const std::vector<platform::TObject*>& objects, int width = 260, int height = 420)
    {
        insp.resize(width, height);
        insp.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&insp));
        insp.AssignObjects(objects);
    }
    // The row of a top-level property, selected by a click on its caption.
    int Select(const QString& propName)
    {
        zivurozuzidev::TRMPropertyInspectorItem* item = insp.FindItem(propName);
        EXPECT_NE(item, nullptr) << propName.toStdString();
        // EXPECT_NE records the failure but lets the test run on, so the null item has to be
        // caught here.
        if (item == nullptr)
            return -1;
        const QRect cell = insp.CellRect(0, item->Row());
        // Scrolls only when the row lies above the first visible one or its cell ends below the
        // viewport: a bottom of 410 in a height of 400 makes it the top row.
        if (item->Row() < insp.TopRow() || cell.bottom() > insp.viewport()->height())
            insp.SetTopRow(item->Row());
        // The rectangle is asked for again because scrolling may have moved the row since cell was
        // read.
        QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, insp.CellRect(0, item->Row()).center());
        return item->Row();
    }
    // Selects the row, types the text over its value and presses Enter.
    void Type(const QString& propName, const QString& text)
    {
        Select(propName);
        QLineEdit* edit = insp.InplaceEditor()->Edit();
        edit->setFocus();
        // With everything selected the first key replaces the old value; typing 5 over 12 gives 5
        // and does not add a digit to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Unlike Select, it records no failure for a missing row but returns a marker text, so a test
    // can also compare against it to check that a property is absent.
    QString Shown(const QString& propName)
    {
        zivurozuzidev::TRMPropertyInspectorItem* item = insp.FindItem(propName);
        return item != nullptr ? item->DisplayValue() : QStringLiteral("<no row>");
    }
};

} // namespace zzinspector
