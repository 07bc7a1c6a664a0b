#pragma once

// Shared by the view, text object and band tests: a canvas without a device
// that logs the drawing calls as text, and a report whose expressions are
// evaluated by a real script in a chosen language.

#include "platform/graphics/canvas.h"
#include "platform/graphics/pen_brush.h"
#include "report_double.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QMap>
#include <QStringList>
#include <span>

namespace testdouble {

class TCallLog : public platform::TCanvas {
public:
    void MoveTo(int x, int y) override { SetPenPos({x, y}); }
    void LineTo(int x, int y) override
    {
        calls
            << QStringLiteral("line %1,%2-%3,%4 w%5").arg(PenPos().X).arg(PenPos().Y).arg(x).arg(y).arg(Pen()->Width());
        SetPenPos({x, y});
    }
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        calls << QStringLiteral("rect %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) override
    {
        calls << QStringLiteral("roundrect %1,%2,%3,%4 c%5,%6").arg(x1).arg(y1).arg(x2).arg(y2).arg(x3).arg(y3);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override
    {
        calls << QStringLiteral("ellipse %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void Polygon(std::span<const platform::TPoint> points) override
    {
        calls << Points(QStringLiteral("polygon"), points);
    }
    void Polyline(std::span<const platform::TPoint> points) override
    {
        calls << Points(QStringLiteral("polyline"), points);
    }
    void FillRect(const platform::TRect& r) override
    {
        calls << QStringLiteral("fill %1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    }

    QStringList calls;

private:
    static QString Points(const QString& name, std::span<const platform::TPoint> points)
    {
        QString s = name;
        for (const platform::TPoint& p : points)
            s += QStringLiteral(" %1,%2").arg(p.X).arg(p.Y);
        return s;
    }
};

// A report whose Calc answers from a table first and otherwise runs the
// expression through the script engine in its language.
class TScriptReport : public TReportDouble {
public:
    explicit TScriptReport(const QString& language = QStringLiteral("PascalScript")) : language_(language)
    {
        vizadivive::fsInitializeScriptLanguages();
        script_.SetSyntaxType(language);
    }
    QString ScriptLanguage() const override { return language_; }
    platform::Variant Calc(const QString& expression) override
    {
        evaluated << expression;
        if (values.contains(expression))
            return values.value(expression);
        return script_.Evaluate(expression);
    }

    QMap<QString, platform::Variant> values;
    QStringList evaluated;

private:
    QString language_;
    vizadivive::TfsScript script_{nullptr};
};

} // namespace testdouble
