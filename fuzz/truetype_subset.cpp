#include "platform/runtime/exceptions.h"
#include "vizadivive/exports/truetype_collection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The font reader and subsetter over arbitrary bytes: each face is parsed,
// checked whole and cut to a few glyphs; a face that passes the check must
// pack, and whatever subset comes out must parse again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vizadivive::TrueTypeCollection collection;
    try {
        collection.Initialize(bytes);
    } catch (const platform::Exception&) {
        return 0;
    }
    for (int i = 0; i < int(collection.FontCollection().size()) && i < 4; ++i) {
        QByteArray subset;
        bool checked = false;
        try {
            vizadivive::TrueTypeFont* face = collection.LoadFace(i);
            if (!face)
                continue;
            face->GetGlyphIndex('A');
            face->FullName();
            try {
                face->CheckOutlines();
                checked = true;
            } catch (const platform::Exception&) {
            }
            subset = collection.PackFont(*face, {0, 1, 2, 3, 4, 5, 40});
        } catch (const platform::Exception&) {
            // A face the whole-face check passed must pack.
            if (checked)
                std::abort();
            continue;
        }
        vizadivive::TrueTypeCollection again;
        again.Initialize(subset);
        if (!again.LoadFace(0))
            std::abort();
    }
    return 0;
}
