#pragma once

#include "platform/graphics/canvas.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zz_null_designer.h"

#include <QStringList>
#include <memory>
#include <vector>

// What the tests of printable objects share: a report page, a designer that
// records what objects ask of it, and a canvas that records what is drawn.
namespace zztest {

// A report page of a given printable size (screen pixels, no margins unless
// set) that may show a background picture.
class TTestReportPage : public zivurozuzidev::TRMCustomPage {
public:
    explicit TTestReportPage(zivurozuzidev::TRMReport* report, int width = 794, int height = 1123)
        : TRMCustomPage(report)
    {
        SetScreenPageSize(width, height);
    }
    bool IsReportPage() const override { return true; }
    bool HasBackgroundPicture() const override { return background; }
    bool background = false;
};

// Adds a page to the report and returns it.
inline TTestReportPage* AddPage(zivurozuzidev::TRMReport& report, int width = 794, int height = 1123)
{
    return static_cast<TTestReportPage*>(
        report.Pages().Add(std::make_unique<TTestReportPage>(&report, width, height)));
}

// Puts a new object of class T on the page, named name (or given a
// generated name when name is empty).
template <class T>
T* Place(zivurozuzidev::TRMCustomPage* page, const QString& name = {})
{
    auto* view = new T;
    view->NeedCreateName = name.isEmpty();
    view->SetParentPage(page);
    if (!name.isEmpty())
        view->SetName(name);
    return view;
}

// A designer that answers with what the test set and records the calls
// objects make.
class TFakeDesigner : public testsupport::ZzNullDesigner {
public:
    bool Modified() const override { return modified; }
    void SetModified(bool value) override { modified = value; }
    zivurozuzidev::TRMDesignerRestrictions DesignerRestrictions() const override { return restrictions; }
    void SetDesignerRestrictions(zivurozuzidev::TRMDesignerRestrictions value) override { restrictions = value; }
    void BeforeChange() override { calls << QStringLiteral("BeforeChange"); }
    void AfterChange() override { calls << QStringLiteral("AfterChange"); }
    void RMMemoViewEditor(zivurozuzidev::TRMView* view) override { calls << QStringLiteral("MemoEditor ") + view->Name(); }
    void RMFontEditor(platform::TObject*) override { calls << QStringLiteral("FontEditor"); }
    void RMDisplayFormatEditor(platform::TObject*) override { calls << QStringLiteral("DisplayFormatEditor"); }
    const std::vector<zivurozuzidev::TRMView*>& PageObjects() override { return objects; }

    bool modified = false;
    zivurozuzidev::TRMDesignerRestrictions restrictions = 0;
    std::vector<zivurozuzidev::TRMView*> objects;
    QStringList calls;
};

// Makes designer the current one and the report designed for the scope.
class TScopedDesign {
public:
    TScopedDesign(TFakeDesigner& designer, zivurozuzidev::TRMReport& report) : report_(report)
    {
        designer.SetReport(&report);
        report.Designer = &designer;
        report.SetDesigning(true);
        report.SetDocMode(zivurozuzidev::TRMDocMode::rmdmDesigning);
        zivurozuzidev::RMSetCurrentDesigner(&designer);
    }
    ~TScopedDesign()
    {
        zivurozuzidev::RMSetCurrentDesigner(nullptr);
        report_.Designer = nullptr;
        report_.SetDesigning(false);
        report_.SetDocMode(zivurozuzidev::TRMDocMode::rmdmNone);
    }

private:
    zivurozuzidev::TRMReport& report_;
};

// Records each drawing call with its coordinates and the pen or brush it
// used, one line per call, and draws nothing.
class TRecordingCanvas : public platform::TCanvas {
public:
    TRecordingCanvas() { SetKind(platform::TCanvasKind::ckMetafile); }

    void MoveTo(int x, int y) override { SetPenPos({x, y}); }
    void LineTo(int x, int y) override
    {
        calls << QStringLiteral("line %1,%2-%3,%4 %5").arg(PenPos().X).arg(PenPos().Y).arg(x).arg(y).arg(PenText());
        SetPenPos({x, y});
    }
    void FillRect(const platform::TRect& r) override
    {
        calls << QStringLiteral("fill %1 %2").arg(RectText(r), BrushText());
    }
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        calls << QStringLiteral("rectangle %1 %2 %3").arg(RectText({x1, y1, x2, y2}), PenText(), BrushText());
    }
    void TextRect(const platform::TRect& r, int x, int y, const QString& text) override
    {
        calls << QStringLiteral("text %1 at %2,%3 \"%4\" %5 h%6 e%7")
                     .arg(RectText(r))
                     .arg(x)
                     .arg(y)
                     .arg(text, Font()->Name())
                     .arg(Font()->Height())
                     .arg(Font()->Escapement());
    }
    void StretchBlt(const platform::TRect& dest, const QImage&, const platform::TRect&, platform::TCopyMode rop) override
    {
        calls << QStringLiteral("blit %1 rop %2").arg(RectText(dest)).arg(rop, 0, 16);
    }

    // The calls whose text starts with prefix.
    QStringList Calls(const QString& prefix) const
    {
        QStringList found;
        for (const QString& call : calls)
            if (call.startsWith(prefix))
                found << call;
        return found;
    }

    QStringList calls;

private:
    static QString RectText(const platform::TRect& r)
    {
        return QStringLiteral("(%1,%2,%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    }
    QString PenText() const
    {
        const platform::TPen& pen = *Pen();
        QString text = QStringLiteral("pen w%1 s%2 c%3").arg(pen.Width()).arg(int(pen.Style())).arg(pen.Color(), 6, 16, QLatin1Char('0'));
        if (pen.Geometric()) {
            const char* caps[] = {" round", " square", " flat"};
            text += QLatin1String(caps[int(pen.EndCap())]);
        }
        if (!pen.Dashes().empty()) {
            QStringList dashes;
            for (int dash : pen.Dashes())
                dashes << QString::number(dash);
            text += QStringLiteral(" dashes ") + dashes.join(QLatin1Char(','));
        }
        return text;
    }
    QString BrushText() const
    {
        const platform::TBrush& brush = *Brush();
        if (!brush.Bitmap().isNull())
            return QStringLiteral("brush pattern");
        return QStringLiteral("brush s%1 c%2").arg(int(brush.Style())).arg(brush.Color(), 6, 16, QLatin1Char('0'));
    }
};

} // namespace zztest
