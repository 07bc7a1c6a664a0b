/*
 * Declares the chart types, enumerations and classes to a script and carries out what scripts ask
 * of a chart series. All declarations happen in the constructor. The series methods share one
 * handler that leads to DispatchCall, which picks the action by class and upper-case name, while
 * the Active property has a getter and setter of its own. TChartSeries is the one class given
 * members here; the others are added with just their ancestor.
 */
#include "vizadivive/script/chart_module.h"

#include "platform/graphics/chart.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;


const TClassInfo& TfsChartRTTI::StaticClassInfo()
{
    // Built on the first call and kept until the program ends, so all callers get the same object
    // and can compare it by address.
    static const TClassInfo info = TClassInfo::Component<TfsChartRTTI>(QStringLiteral("TfsChartRTTI"),
                                                                       platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfsChartModule::TfsChartModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // The handler keeps a pointer to this module, so the module must live as long as the script
    // can call the methods registered with it.
    const TfsCallMethodNewEvent call = [this](TObject* i, const TClassInfo* c, const QString& n, TfsMethodHelper* h) {
        return DispatchCall(i, c, n, h);
    };
    // Scripts see TChartValue as another name for the engine's float type.
    s->AddType(QStringLiteral("TChartValue"), fvtFloat);
    // These spellings are what scripts and templates write, so renaming an element breaks those
    // that use it.
    const struct {
        const char* name;
        const char* elements;
    } enums[] = {
        {"TLegendStyle", "lsAuto, lsSeries, lsValues, lsLastValues"},
        {"TLegendAlignment", "laLeft, laRight, laTop, laBottom"},
        {"TLegendTextStyle", "ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent,ltsRightPercent, ltsXValue"},
        {"TChartListOrder", "loNone, loAscending, loDescending"},
        {"TGradientDirection", "gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft"},
        {"TSeriesMarksStyle",
         "smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, "
         "smsPercentTotal, smsLabelPercentTotal, smsXValue"},
        {"TAxisLabelStyle", "talAuto, talNone, talValue, talMark, talText"},
        {"THorizAxis", "aTopAxis, aBottomAxis"},
        {"TVertAxis", "aLeftAxis, aRightAxis"},
        {"TTeeBackImageMode", "pbmStretch, pbmTile, pbmCenter"},
        {"TPanningMode", "pmNone, pmHorizontal, pmVertical, pmBoth"},
        {"TSeriesPointerStyle",
         "psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar, "
         "psDiamond, psSmallDot"},
        {"TMultiArea", "maNone, maStacked, maStacked100"},
        {"TMultiBar", "mbNone, mbSide, mbStacked, mbStacked100"},
        {"TBarStyle", "bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient"},
        {"TPenEndStyle", "esRound, esSquare, esFlat"},
        {"TPenMode",
         "pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
         "pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor"},
        {"TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame"},
    };
    for (const auto& e : enums)
        s->AddEnum(QLatin1String(e.name), QLatin1String(e.elements));

    // An ancestor that is itself in this table stands above its descendants, as TChartSeries,
    // TCustomSeries, TLineSeries do; keep that order when adding a class. TPersistent and
    // TComponent are declared by the classes module, which comes earlier in the module list.
    const struct {
        // A reference, not a copy: the loop below compares the address of this entry with that of
        // the series class info.
        const TClassInfo& info;
        const char* ancestor;
    } classes[] = {
        {platform::TChartValueList::StaticClassInfo(), "TPersistent"},
        {platform::TChartAxisTitle::StaticClassInfo(), "TPersistent"},
        {platform::TChartAxis::StaticClassInfo(), "TPersistent"},
        {platform::TCustomChartLegend::StaticClassInfo(), "TPersistent"},
        {platform::TChartLegend::StaticClassInfo(), "TCustomChartLegend"},
        {platform::TSeriesMarks::StaticClassInfo(), "TPersistent"},
        {platform::TTeeGradient::StaticClassInfo(), "TPersistent"},
        {platform::TChartWall::StaticClassInfo(), "TPersistent"},
        {platform::TTeeBrush::StaticClassInfo(), "TBrush"},
        {platform::TChartTitle::StaticClassInfo(), "TPersistent"},
        {platform::TView3DOptions::StaticClassInfo(), "TPersistent"},
        {platform::TTeePen::StaticClassInfo(), "TComponent"},
        {platform::TChartSeries::StaticClassInfo(), "TComponent"},
        {platform::TSeriesPointer::StaticClassInfo(), "TPersistent"},
        {platform::TCustomSeries::StaticClassInfo(), "TChartSeries"},
        {platform::TLineSeries::StaticClassInfo(), "TCustomSeries"},
        {platform::TPointSeries::StaticClassInfo(), "TCustomSeries"},
        {platform::TAreaSeries::StaticClassInfo(), "TCustomSeries"},
        {platform::TCustomBarSeries::StaticClassInfo(), "TChartSeries"},
        {platform::TBarSeries::StaticClassInfo(), "TCustomBarSeries"},
        {platform::THorizBarSeries::StaticClassInfo(), "TCustomBarSeries"},
        {platform::TCircledSeries::StaticClassInfo(), "TChartSeries"},
        {platform::TPieSeries::StaticClassInfo(), "TCircledSeries"},
        {platform::TFastLineSeries::StaticClassInfo(), "TChartSeries"},
        {platform::TGanttSeries::StaticClassInfo(), "TPointSeries"},
        {platform::TArrowSeries::StaticClassInfo(), "TPointSeries"},
        {platform::TBubbleSeries::StaticClassInfo(), "TPointSeries"},
        {platform::TChartShape::StaticClassInfo(), "TChartSeries"},
        {platform::TCustomChart::StaticClassInfo(), "TWinControl"},
        {platform::TChart::StaticClassInfo(), "TCustomChart"},
    };
    for (const auto& c : classes) {
        TfsClassVariable* item = s->AddClass(c.info, QLatin1String(c.ancestor));
        // AddClass can yield null, in which case there is nothing to add members to. All classes
        // but TChartSeries also stop here.
        if (!item || &c.info != &platform::TChartSeries::StaticClassInfo())
            continue;
        // Declared in mixed case, the methods reach DispatchCall in upper case: Clear arrives as
        // CLEAR. A method added here needs a matching branch there.
        item->AddMethod(QStringLiteral("procedure Clear"), call);
        item->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), call);
        item->AddMethod(QStringLiteral("function Count: Integer"), call);
        item->AddMethod(QStringLiteral("procedure Add(const AValue: Double; const ALabel: String; AColor: TColor)"),
                        call);
        // Reads and writes go straight to the series, so ReadProp and WriteProp handlers are not
        // needed in this module.
        item->AddProperty(
            QStringLiteral("Active"), QStringLiteral("Boolean"),
            [](TObject* i, const TClassInfo*, const QString& n) {
                return Variant(fsSelf<platform::TChartSeries>(i, n).Active());
            },
            [](TObject* i, const TClassInfo*, const QString& n, const Variant& v) {
                fsSelf<platform::TChartSeries>(i, n).SetActive(v.AsBoolean());
            });
    }
}

// Runs a series method called by a script. The instance becomes a TChartSeries reference through
// fsSelf, parameters are read by position from Caller, and the result goes back as a Variant.
Variant TfsChartModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                     TfsMethodHelper* Caller)
{
    // The handler is registered for TChartSeries alone; for another class the answer is 0 and
    // Instance is left untouched.
    if (ClassType != &platform::TChartSeries::StaticClassInfo())
        return Variant(0);
    const QString& m = MethodName;
    auto& self = fsSelf<platform::TChartSeries>(Instance, m);
    // Parameters follow the declared order: Add(12.5, 'May', color) reads 12.5 as the value, May
    // as the label and the integer color, cast to TColor, as the third. Count is the one branch
    // that returns a value of its own.
    if (m == QLatin1String("CLEAR"))
        self.Clear();
    else if (m == QLatin1String("DELETE"))
        self.Delete(Caller->Params(0).AsInteger());
    else if (m == QLatin1String("COUNT"))
        return Variant(self.Count());
    else if (m == QLatin1String("ADD"))
        self.Add(Caller->Params(0).AsDouble(), Caller->Params(1).AsString(),
                 platform::TColor(Caller->Params(2).AsInteger()));
    // Procedures end here, and so does a name without a branch: it gives 0 and raises no error.
    return Variant(0);
}

} // namespace vizadivive
