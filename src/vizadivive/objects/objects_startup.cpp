#include "vizadivive/objects/objects_startup.h"

namespace vizadivive {

// Each report object adds its registrations here as it joins the program.
void frxObjectsStartup() {}

void frxObjectsShutdown() {}

} // namespace vizadivive
