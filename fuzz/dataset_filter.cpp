#include "platform/data/dataset_filter.h"
#include "platform/runtime/exceptions.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Arbitrary bytes as a filter text (UTF-8; the first byte picks the
// options) over a three-record dataset with a text, a number, a boolean and
// a date field: the text either filters the records or raises
// EDatabaseError.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static platform::TDataSet* ds = [] {
        auto* made = new platform::TDataSet;
        made->FieldDefs() = {{QStringLiteral("Name"), platform::ftString, 20},
                             {QStringLiteral("Amount"), platform::ftFloat, 0},
                             {QStringLiteral("Paid Flag"), platform::ftBoolean, 0},
                             {QStringLiteral("Day"), platform::ftDateTime, 0}};
        made->Open();
        for (int i = 0; i < 3; ++i) {
            made->Append();
            if (i != 1)
                made->Fields(0).SetAsString(QStringLiteral("name%1").arg(i));
            made->Fields(1).SetAsFloat(i * 2.5);
            made->Fields(2).SetAsBoolean(i % 2 == 0);
            made->Fields(3).SetAsFloat(45000 + i + 0.25);
            made->Post();
        }
        return made;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        ds->SetFiltered(false);
        ds->SetFilterOptions(platform::TFilterOptions(data[0] & 3));
        ds->SetFilter(text);
        ds->SetFiltered(true);
        for (ds->First(); !ds->Eof(); ds->Next())
            ds->Fields(0).AsString();
    } catch (const platform::Exception&) {
    }
    return 0;
}
