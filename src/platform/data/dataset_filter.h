#pragma once

#include "platform/data/dataset.h"

#include <QString>
#include <memory>
#include <vector>

// A dataset's filter text, compiled once against its field definitions and
// then asked about each fetched record. The text compares fields with
// literals and joins the comparisons:
//
//     City = 'Xi''an' and (Amount >= 10 or not [Paid Flag] = 1)
//
// - operands: a field name (letters, digits and "_", or any text in
//   brackets), a text literal in single quotes (a quote doubled inside), a
//   number, or NULL;
// - comparisons: = <> < > <= >= and "like"; "and", "or" and "not" in any
//   letter case, "not" binding tightest, then "and", then "or"; brackets
//   group;
// - a text literal ending in "*" compared with = or <> matches the texts
//   that start with what comes before the star, unless the options ask for
//   whole-text comparison;
// - "like" is true when the left side's text contains the right side's,
//   taken literally (no wildcard characters), under the case option;
// - a text literal compared with a date or time field is an ISO date, time
//   or both ("2024-01-05", "08:30:00", "2024-01-05 08:30:00") and compares
//   as the field's number; any other text there is refused;
// - a null field equals only NULL; any other comparison with null is false.
// The text is only ever evaluated here: it never reaches a query.
namespace platform {

class TDataSetFilter {
public:
    // Raises EDatabaseError for malformed text (naming what was expected and
    // where), for a field the definitions do not have and for a text that is
    // no date or time compared with such a field.
    TDataSetFilter(const QString& text, const std::vector<TFieldDef>& fields, TFilterOptions options);
    ~TDataSetFilter();
    TDataSetFilter(const TDataSetFilter&) = delete;
    TDataSetFilter& operator=(const TDataSetFilter&) = delete;

    bool Matches(const std::vector<TFieldValue>& record) const;

    struct TNode;

private:
    std::unique_ptr<TNode> root_;
};

} // namespace platform
