/*
 * Draws a two-state mark for a report and publishes it as a component, a script class and a
 * designer object. GetData settles the checked state from a data field or an expression, and Draw
 * later paints that state in the style chosen for it. The style enumerations appear by name in the
 * type info and again in the script module, so the lists have to agree with the enum declarations.
 * Start-up raises a shared flag before enrolling the script module; shut-down lowers it and
 * withdraws the object from the registry.
 */
#include "vizadivive/objects/check_box_view.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/report_base.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script.h"

namespace vizadivive {

using platform::TPropBuilder;

// The names carry no numbers, so their order is what ties them to the enum: position 1 is csCheck
// here and in TfrxCheckStyle. The static is built on the first call and shared by later ones.
const platform::TTypeInfo& TypeInfoTfrxCheckStyle()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxCheckStyle"), {QStringLiteral("csCross"), QStringLiteral("csCheck"),
                                           QStringLiteral("csLineCross"), QStringLiteral("csPlus")});
    return info;
}

const platform::TTypeInfo& TypeInfoTfrxUncheckStyle()
{
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxUncheckStyle"), {QStringLiteral("usEmpty"), QStringLiteral("usCross"),
                                             QStringLiteral("usLineCross"), QStringLiteral("usMinus")});
    return info;
}

const platform::TClassInfo& TfrxCheckBoxView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxCheckBoxView>;
    using T = TfrxCheckBoxView;
    // The default of true declared for Checked equals the initial value of checked_ in the class;
    // a change to one needs the same change to the other.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxCheckBoxView>(
        QStringLiteral("TfrxCheckBoxView"), TfrxView::StaticClassInfo(),
        {
            P::Enum("BrushStyle", platform::TypeInfoTBrushStyle(), &T::BrushStyle, &T::SetBrushStyle).NotStored(),
            P::Ordinal("CheckColor", platform::TypeInfoTColor(), &T::CheckColor, &T::SetCheckColor),
            P::Bool("Checked", &T::Checked, &T::SetChecked).Default(true),
            P::Enum("CheckStyle", TypeInfoTfrxCheckStyle(), &T::CheckStyle, &T::SetCheckStyle),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).NotStored(),
            P::Integer("Cursor", &T::Cursor, &T::SetCursor).Default(0),
            P::String("DataField", &T::DataField, &T::SetDataField),
            P::Object("DataSet", &T::DataSet, &T::SetDataSet),
            P::String("DataSetName", &T::DataSetName, &T::SetDataSetName),
            P::String("Expression", &T::Expression, &T::SetExpression),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::String("TagStr", &T::TagStr, &T::SetTagStr),
            P::Enum("UncheckStyle", TypeInfoTfrxUncheckStyle(), &T::UncheckStyle, &T::SetUncheckStyle),
            P::String("URL", &T::URL, &T::SetURL).NotStored(),
        });
    return info;
}

const platform::TClassInfo& TfrxCheckBoxObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxCheckBoxObject>(
        QStringLiteral("TfrxCheckBoxObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCheckBoxView::TfrxCheckBoxView(platform::TComponent* owner) : TfrxView(owner)
{
    SetWidth(5 * fr01cm);
    SetHeight(5 * fr01cm);
}

QString TfrxCheckBoxView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obChBox"));
}

void TfrxCheckBoxView::GetData()
{
    TfrxView::GetData();
    platform::Variant value;
    // With neither source set the method returns early and checked_ keeps the state given through
    // SetChecked, which is how a literal state survives.
    if (IsDataField())
        value = DataSet()->GetValue(DataField());
    else if (TfrxReportBase* report = ReportBase(); report != nullptr && !expression_.isEmpty())
        value = report->Calc(expression_);
    else
        return;
    // The Null test comes first and stops the evaluation, so AsBoolean isn't asked to convert a
    // Null.
    checked_ = !value.IsNull() && value.AsBoolean();
}

void TfrxCheckBoxView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // DrawCheck takes no arguments and works from the view's Canvas and pixel box, so BeginDraw
    // has to run first. The frame goes on last, over the ends of the mark.
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    DrawBackground();
    DrawCheck();
    DrawFrame();
}

void TfrxCheckBoxView::DrawCheck()
{
    platform::TCanvas& c = *Canvas;
    const auto glyph = [&](char16_t code) {
        platform::TFont saved;
        saved.Assign(c.Font());
        // saved is declared before the guard and so outlives it; the caller's font comes back
        // however the lambda ends.
        const platform::TScopeExit restore([&] { c.SetFont(&saved); });
        platform::TFont* font = c.Font();
        font->SetName(QStringLiteral("Wingdings"));
        font->SetColor(checkColor_);
        font->SetStyle(0);
        // A negative height asks for a character height and not a cell height, as in Windows
        // fonts: a box from 100 to 119 gives -19.
        font->SetHeight(-(Y1 - Y));
        font->SetCharset(platform::SYMBOL_CHARSET);
        c.SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
        const QString text(QChar{code});
        const platform::TRect box{X, Y, X1, Y1};
        // Centred across the box: from 10 to 30 with a glyph 14 wide it starts at 13. A glyph 24
        // wide would start at 8 and lose its overhang to the clipping box.
        c.ExtTextOut(X + (X1 - X - c.TextWidth(text)) / 2, Y, platform::ETO_CLIPPED, &box, text);
    };
    const auto pen = [&] {
        c.Pen()->SetStyle(platform::TPenStyle::psSolid);
        c.Pen()->SetWidth(1);
        c.Pen()->SetColor(checkColor_);
    };
    const auto lineCross = [&] {
        pen();
        frxDrawThickLine(c, X, Y, X1, Y1, FrameWidth);
        frxDrawThickLine(c, X, Y1, X1, Y, FrameWidth);
    };
    const int cx = X + (X1 - X) / 2, cy = Y + (Y1 - Y) / 2;
    const auto minus = [&] {
        pen();
        // Kept off the edges: in a box from 10 to 30 the bar runs from 13 to 28.
        frxDrawThickLine(c, X + 3, cy, X1 - 2, cy, FrameWidth);
    };
    if (checked_) {
        switch (checkStyle_) {
        case TfrxCheckStyle::csCross: glyph(0xFB); break;
        case TfrxCheckStyle::csCheck: glyph(0xFC); break;
        case TfrxCheckStyle::csLineCross: lineCross(); break;
        case TfrxCheckStyle::csPlus:
            // The plus is the minus with an upright added, and the upright relies on minus having
            // set the pen.
            minus();
            frxDrawThickLine(c, cx, Y + 3, cx, Y1 - 2, FrameWidth);
            break;
        }
        return;
    }
    switch (uncheckStyle_) {
    case TfrxUncheckStyle::usEmpty: break;
    case TfrxUncheckStyle::usCross: glyph(0xFB); break;
    case TfrxUncheckStyle::usLineCross: lineCross(); break;
    case TfrxUncheckStyle::usMinus: minus(); break;
    }
}

// --- script binding and start-up ---------------------------------------------------------

namespace {

class TfrxCheckBoxModule : public TfsRTTIModule {
public:
    explicit TfrxCheckBoxModule(TfsScript* script) : TfsRTTIModule(script)
    {
        script->AddEnum(QStringLiteral("TfrxCheckStyle"), QStringLiteral("csCross, csCheck, csLineCross, csPlus"));
        script->AddEnum(QStringLiteral("TfrxUncheckStyle"), QStringLiteral("usEmpty, usCross, usLineCross, usMinus"));
        script->AddClass(TfrxCheckBoxView::StaticClassInfo(), QStringLiteral("TfrxView"));
    }
};

bool& Enrolled()
{
    static bool enrolled = false;
    return enrolled;
}

} // namespace

void frxCheckBoxStartup()
{
    Enrolled() = true;
    fsEnrollObjectModule<TfrxCheckBoxModule>(Enrolled());
    platform::RegisterClass(TfrxCheckBoxObject::StaticClassInfo());
    frxObjectCollection().RegisterObject1(&TfrxCheckBoxView::StaticClassInfo(), nullptr, QString(), QString(), 0, 24, 0);
}

void frxCheckBoxShutdown()
{
    Enrolled() = false;
    // StaticClassInfo returns one static, so this address equals the one that start-up registered.
    frxObjectCollection().Unregister(&TfrxCheckBoxView::StaticClassInfo());
}

} // namespace vizadivive
