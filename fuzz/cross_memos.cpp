// A cross-tab's "Memos" payload from hostile bytes: the first four bytes
// choose its row, column and cell levels and whether cells stand side by
// side, the rest is the payload. Reading may raise the XML layer's or the
// conversion error; whatever was read, the design-time sample lays out and
// the payload is written again.
#include "platform/runtime/exceptions.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/objects/objects_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        vizadivive::fsInitializeScriptLanguages();
        vizadivive::fsInitializeBindingModules();
        vizadivive::frxModelStartup();
        vizadivive::frxEngineStartup();
        vizadivive::frxObjectsStartup();
        return true;
    }();
    (void)started;
    if (size < 4)
        return 0;
    vizadivive::TfrxCrossView cross(nullptr);
    cross.SetRowLevels(data[0] % 4);
    cross.SetColumnLevels(data[1] % 4);
    cross.SetCellLevels(1 + data[2] % 3);
    cross.SetPlainCells((data[3] & 1) != 0);
    try {
        cross.ReadMemos(QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4)));
    } catch (const platform::Exception&) {
    }
    cross.DrawCross(nullptr, 1, 1, 0, 0);
    cross.WriteMemos();
    return 0;
}
