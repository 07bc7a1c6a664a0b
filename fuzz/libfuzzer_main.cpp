#include "fuzz_application.h"

// Linked into every libFuzzer program, before the fuzzing starts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}
