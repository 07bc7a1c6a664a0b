#pragma once

// What the report-object tests share: the start-ups the objects need (script
// languages, model, engine, report objects) once per program, templates
// saved and loaded, and the cross-tab's matrix written out as text, one line
// per row.

#include "platform/runtime/streams.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/objects/objects_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace crosstest {

using platform::Variant;
using namespace vizadivive;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        fsInitializeScriptLanguages();
        fsInitializeBindingModules();
        frxModelStartup();
        frxEngineStartup();
        frxObjectsStartup();
    }
    void TearDown() override
    {
        frxObjectsShutdown();
        frxEngineShutdown();
        frxModelShutdown();
    }
};

// A report as template bytes, and a new report read from them.
inline QByteArray Save(TfrxReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

inline std::unique_ptr<TfrxReport> Load(const QByteArray& bytes)
{
    auto report = std::make_unique<TfrxReport>(nullptr);
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    report->LoadFromStream(stream);
    return report;
}

// A value as the dumps show it: "." for Null, "~" for a Null key level,
// line breaks inside a cell as "+".
inline QString ValueText(const Variant& value, const QString& null = QStringLiteral("."))
{
    if (value.IsNull())
        return null;
    return platform::VarToStr(value).replace(QStringLiteral("\r\n"), QStringLiteral("+"));
}

// A key: its levels joined by "/", a total marked with "*" in front.
inline QString KeyText(const Variant& key, bool total)
{
    QStringList parts;
    for (int i = platform::VarArrayLowBound(key, 1); i <= platform::VarArrayHighBound(key, 1); ++i)
        parts << ValueText(platform::VarArrayGet(key, {i}), QStringLiteral("~"));
    return (total ? QStringLiteral("*") : QString()) + parts.join(u'/');
}

// "| column keys" then "row key| cells", cell levels of one cell joined by ";".
inline QString Dump(TfrxCustomCrossView& cross)
{
    QStringList lines;
    QStringList columns;
    for (int c = 0; c < cross.ColCount(); ++c)
        columns << KeyText(cross.GetColumnIndexes(c), cross.IsTotalColumn(c));
    lines << (QStringLiteral("| ") + columns.join(u' ')).trimmed();
    for (int r = 0; r < cross.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cross.ColCount(); ++c) {
            QStringList levels;
            for (int l = 0; l < cross.CellLevels(); ++l)
                levels << ValueText(cross.GetValue(r, c, l));
            cells << levels.join(u';');
        }
        lines << KeyText(cross.GetRowIndexes(r), cross.IsTotalRow(r)) + QStringLiteral("| ") + cells.join(u' ');
    }
    return lines.join(u'\n');
}

// One AddValue call's arrays.
struct Values {
    std::vector<Variant> rows;
    std::vector<Variant> columns;
    std::vector<Variant> cells;
};

inline void Fill(TfrxCustomCrossView& cross, const std::vector<Values>& values)
{
    cross.BeginMatrix();
    for (const Values& v : values)
        cross.AddValue(v.rows, v.columns, v.cells);
    cross.EndMatrix();
}

} // namespace crosstest
