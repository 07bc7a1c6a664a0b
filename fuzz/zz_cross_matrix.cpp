// The cross-tab's matrix from hostile value sets: the first bytes choose
// the row, column and cell levels, each level's sort order, each cell
// level's function and the subtotal flags; the rest is a sequence of
// AddValue calls whose values are numbers, texts, Nulls and dates. Adding
// either takes the set or raises the platform's error; the matrix is then
// ended. Afterwards the header terminals and the rows and columns stand one
// to one, in the same order. Beside it, a collection in the rows' orders
// takes every row key, and its look-up finds and places each key where the
// scan over every held key does.
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace zivurozuzidev;
using platform::Variant;

// One value from two bytes: its kind and its content.
Variant ValueOf(quint8 kind, quint8 content)
{
    switch (kind % 5) {
    case 0: return Variant::Null();
    case 1: return Variant(int(content % 7));
    case 2: return Variant(QString(QChar(u'a' + content % 5)));
    case 3: return Variant(QString::number(content % 7));
    default: return Variant::FromDateTime(45000 + content % 4);
    }
}

// Terminals that are not cell headers, against the collection's items.
bool OneToOne(TRMCrossHeader* root, const TRMCrossCollection& items)
{
    if (root == nullptr)
        return true;
    int count = 0;
    for (TRMCrossHeader* node : root->TerminalItems()) {
        TRMCrossHeader* item = node->IsCellHeader ? node->Parent() : node;
        if (node->IsCellHeader && node->CellIndex != 0)
            continue;
        if (count >= items.Count() || item->IsTotal != items.Items(count).IsTotal)
            return false;
        ++count;
    }
    return count == items.Count();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    TRMReport report(nullptr);
    TRMCustomPage* page =
        report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait));
    auto* cross = static_cast<TRMCrossView*>(page->AddObject(std::make_unique<TRMCrossView>()));
    cross->SetRowLevel(data[0] % 4);
    cross->SetColumnLevel(data[1] % 4);
    cross->SetCellLevel(data[2] % 3 + 1);
    for (int i = 0; i < 3; ++i) {
        cross->SetRowSort(i, TRMCrossSortOrder((data[3] >> (2 * i)) & 3));
        cross->SetColumnSort(i, TRMCrossSortOrder((data[4] >> (2 * i)) & 3));
        cross->SetCellFunctions(i, TRMCrossCellFunction(((data[5] >> (2 * i)) & 7) % 6));
        cross->SetRowTotal(i, (data[6] >> i) & 1);
        cross->SetColumnTotal(i, (data[6] >> (i + 3)) & 1);
    }
    cross->SetPlainCells(data[7] & 1);
    cross->SetAutoSize(data[7] & 2);
    cross->BeginMatrix();
    const int r = cross->RowLevel(), c = cross->ColumnLevel(), k = cross->CellLevel();
    TRMArraySortOrder rowSort{};
    for (int i = 0; i <= RMCrossMaxLevel; ++i)
        rowSort[size_t(i)] = cross->GetRowSort(i);
    TRMCrossRows probe(std::max(r, 1), rowSort, 1);
    const size_t perSet = size_t(2 * (r + c + k));
    for (size_t at = 8; at + perSet <= size && at < 8 + 200 * perSet; at += perSet) {
        TRMArrayVariant rows, columns, cells;
        size_t i = at;
        for (int l = 0; l < r; ++l, i += 2)
            rows.push_back(ValueOf(data[i], data[i + 1]));
        for (int l = 0; l < c; ++l, i += 2)
            columns.push_back(ValueOf(data[i], data[i + 1]));
        for (int l = 0; l < k; ++l, i += 2)
            cells.push_back(ValueOf(data[i], data[i + 1]));
        // Values the platform cannot compare ("a" and a date) make the scan
        // raise; such a key is left out of the comparison.
        int index = 0;
        bool held = false;
        bool comparable = !rows.empty();
        try {
            held = comparable && probe.FindItem(rows, index);
        } catch (const platform::Exception&) {
            comparable = false;
        }
        if (comparable) {
            const TRMCrossItem* scanned = held ? &probe.Items(index) : nullptr;
            const int before = probe.Count();
            const TRMCrossItem& found = probe.GetByValue(rows);
            if (held ? &found != scanned || probe.Count() != before
                     : probe.Count() != before + 1 || &probe.Items(std::min(index, before)) != &found)
                std::abort();
        }
        try {
            cross->AddValue(rows, columns, cells);
        } catch (const platform::Exception&) {
        }
    }
    if (cross->RowCount() == 0 || cross->ColumnCount() == 0)
        return 0;
    try {
        cross->EndMatrix();
    } catch (const platform::Exception&) {
        return 0;
    }
    if (!OneToOne(cross->RowHeader(), *cross->Rows()) || !OneToOne(cross->ColumnHeader(), *cross->Columns()))
        std::abort();
    return 0;
}
