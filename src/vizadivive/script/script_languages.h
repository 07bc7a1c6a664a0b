#pragma once

#include "platform/runtime/components.h"

// Start-up of the script languages: makes the grammar-driven compiler the
// one every TfsScript compiles with, puts the system function library first
// in the list of binding modules, and lets designators whose members are
// only known at run time be built again from their XML form. Called once at
// start-up, before the first script compiles; calling it again is harmless.
namespace vizadivive {

void fsInitializeScriptLanguages();

// The language components: a designer places one on a form to offer its
// language; they carry nothing of their own. fsInitializeScriptLanguages
// registers their classes by name.
class TfsPascal : public platform::TComponent {
public:
    KELVORA_CLASS(TfsPascal)
    using TComponent::TComponent;
};

class TfsCPP : public platform::TComponent {
public:
    KELVORA_CLASS(TfsCPP)
    using TComponent::TComponent;
};

class TfsBasic : public platform::TComponent {
public:
    KELVORA_CLASS(TfsBasic)
    using TComponent::TComponent;
};

class TfsJScript : public platform::TComponent {
public:
    KELVORA_CLASS(TfsJScript)
    using TComponent::TComponent;
};

} // namespace vizadivive
