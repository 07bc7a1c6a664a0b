// The rich text object for report scripts and its start-up: the control's
// class with its published properties, the object's class with its
// read-only RichEdit, and the palette entry.
#include "platform/runtime/typeinfo.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/objects/rich_view.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

namespace {

class TfrxRichModule : public TfsRTTIModule {
public:
    explicit TfrxRichModule(TfsScript* script) : TfsRTTIModule(script)
    {
        script->AddClass(TRxRichEdit::StaticClassInfo(), QStringLiteral("TWinControl"));
        // AddClass may return null, in which case the property is left out.
        if (TfsClassVariable* c = script->AddClass(TfrxRichView::StaticClassInfo(), QStringLiteral("TfrxView")))
            c->AddProperty(QStringLiteral("RichEdit"), QStringLiteral("TrxRichEdit"),
                           [](platform::TObject* instance, const platform::TClassInfo* classType, const QString& name) {
                               auto* view = dynamic_cast<TfrxRichView*>(instance);
                               if (view != nullptr && classType != nullptr
                                   && classType->InheritsFrom(TfrxRichView::StaticClassInfo())
                                   && name.toUpper() == QLatin1String("RICHEDIT"))
                                   return fsObjectValue(view->RichEdit());
                               return platform::Variant(0);
                           });
    }
};

// A static within a function is set up on first use, so start-up and shutdown share one flag
// whatever the order of static initialisation.
bool& Enrolled()
{
    static bool enrolled = false;
    return enrolled;
}

} // namespace

void frxRichStartup()
{
    // Set before the module is enrolled, since the flag is passed along in that call.
    Enrolled() = true;
    fsEnrollObjectModule<TfrxRichModule>(Enrolled());
    platform::RegisterClass(TfrxRichObject::StaticClassInfo());
    frxObjectCollection().RegisterObject1(&TfrxRichView::StaticClassInfo(), nullptr, QString(), QString(), 0, 26, 0);
}

// Clears the flag and takes the view out of the object collection; the class registered with
// RegisterClass stays registered.
void frxRichShutdown()
{
    Enrolled() = false;
    frxObjectCollection().Unregister(&TfrxRichView::StaticClassInfo());
}

} // namespace vizadivive
