#include "vizadivive/script/binding_modules.h"

#include "vizadivive/script/classes_module.h"

namespace vizadivive {

void fsInitializeBindingModules()
{
    fsInitializeClassesModule();
}

} // namespace vizadivive
