#include "vizadivive/object_editors/object_editors_startup.h"

namespace vizadivive {

// Each object's editors add their registrations here as the object joins.
void frxObjectEditorsStartup() {}

} // namespace vizadivive
