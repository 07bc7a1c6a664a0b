/*
 * Paints a report rectangle with a two-colour gradient and makes that object known to the rest of
 * the program. The class information ties property names to getters and setters, and the script
 * module and the object collection both take the class from it. Drawing passes through the base
 * class's set-up, then the fill, then the frame. Start-up and shut-down share one enrolment flag:
 * the first sets it and adds the collection entry, the second clears it and withdraws that entry.
 */
#include "vizadivive/objects/gradient_view.h"

#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script.h"

namespace vizadivive {

using platform::TPropBuilder;

const platform::TClassInfo& TfrxGradientView::StaticClassInfo()
{
    using P = TPropBuilder<TfrxGradientView>;
    using T = TfrxGradientView;
    // The two defaults repeat the field initialisers, white and gray; change them together, or the
    // declared default no longer describes a new object. Color is read through GradientColor, so
    // its value follows the begin and end colours.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxGradientView>(
        QStringLiteral("TfrxGradientView"), TfrxView::StaticClassInfo(),
        {
            P::Ordinal("BeginColor", platform::TypeInfoTColor(), &T::BeginColor, &T::SetBeginColor)
                .Default(platform::clWhite),
            P::Ordinal("EndColor", platform::TypeInfoTColor(), &T::EndColor, &T::SetEndColor)
                .Default(platform::clGray),
            P::Enum("Style", TypeInfoTfrxGradientStyle(), &T::Style, &T::SetStyle),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::GradientColor, &T::SetColor),
        });
    return info;
}

const platform::TClassInfo& TfrxGradientObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TfrxGradientObject>(
        QStringLiteral("TfrxGradientObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxGradientView::TfrxGradientView(platform::TComponent* owner) : TfrxView(owner) {}

QString TfrxGradientView::GetDescription() const
{
    return frxResources().Get(QStringLiteral("obGrad"));
}

platform::TColor TfrxGradientView::GradientColor() const
{
    return frxGradientMiddle(beginColor_, endColor_);
}

void TfrxGradientView::Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    // Only BeginDraw receives the scale and offsets, so it has to run before X, Y, X1 and Y1 are
    // used. The frame comes last because the fill would cover it.
    BeginDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    frxDrawGradient(*canvas, style_, beginColor_, endColor_, X, Y, X1, Y1);
    DrawFrame();
}

// --- script binding and start-up ---------------------------------------------------------

namespace {

class TfrxGradientModule : public TfsRTTIModule {
public:
    explicit TfrxGradientModule(TfsScript* script) : TfsRTTIModule(script)
    {
        // The enum is added before the class, whose Style property has this type.
        script->AddEnum(QStringLiteral("TfrxGradientStyle"),
                        QStringLiteral("gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter"));
        script->AddClass(TfrxGradientView::StaticClassInfo(), QStringLiteral("TfrxView"));
    }
};

bool& Enrolled()
{
    // A local static is ready from the first call on, however early that comes, and the reference
    // lets start-up and shut-down change the same variable.
    static bool enrolled = false;
    return enrolled;
}

} // namespace

void frxGradientStartup()
{
    Enrolled() = true;
    fsEnrollObjectModule<TfrxGradientModule>(Enrolled());
    platform::RegisterClass(TfrxGradientObject::StaticClassInfo());
    // StaticClassInfo returns the same static object each time, so shut-down can withdraw this
    // entry by the same address.
    frxObjectCollection().RegisterObject1(&TfrxGradientView::StaticClassInfo(), nullptr, QString(), QString(), 0, 50, 0);
}

void frxGradientShutdown()
{
    Enrolled() = false;
    frxObjectCollection().Unregister(&TfrxGradientView::StaticClassInfo());
}

} // namespace vizadivive
