#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <functional>
#include <vector>

// The report-building engine as the report and its objects see it, and the
// enumerations shared by the engine, the prepared pages and the preview.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomPreviewPages;

enum TfrxProgressType { ptRunning, ptExporting, ptPrinting };
enum TfrxAddPageAction { apWriteOver, apAdd };
enum TfrxMouseIntEvents { meClick, meDbClick, meMouseMove, meMouseUp, meMouseDown };

using TfrxBandClass = const platform::TClassInfo*;

// The report-building engine as the report and its objects see it; the
// building itself is the concrete engine's.
class TfrxCustomEngine : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCustomEngine)
    explicit TfrxCustomEngine(TfrxComponent* report);
    ~TfrxCustomEngine() override;

    virtual double GetPageHeight() const { return pageHeight_; }
    virtual void EndPage() = 0;
    // Ends a run of bands kept together; the base has nothing to end.
    virtual void BreakAllKeep() {}
    virtual void NewColumn() = 0;
    virtual void NewPage() = 0;
    virtual void ShowBand(TfrxComponent* band) = 0;
    virtual void ShowBand(TfrxBandClass band) = 0;
    virtual double HeaderHeight() = 0;
    virtual double FooterHeight() = 0;
    virtual double FreeSpace() = 0;
    virtual platform::Variant GetAggregateValue(const QString& name, const QString& expression, TfrxComponent* band,
                                                int flags) = 0;
    virtual bool Run(bool runDialogs, bool clearLast, TfrxComponent* page) = 0;

    // Shows the report's object of that name as a band; none when the report
    // has no such object.
    void ShowBandByName(const QString& bandName);

    int CurColumn() const { return curColumn_; }
    void SetCurColumn(int value) { curColumn_ = value; }
    int CurVColumn() const { return curVColumn_; }
    void SetCurVColumn(int value) { curVColumn_ = value; }
    double CurX() const { return curX_; }
    void SetCurX(double value) { curX_ = value; }
    double CurY() const { return curY_; }
    void SetCurY(double value) { curY_ = value; }
    // The report's EngineOptions.DoublePass, read only.
    bool DoublePass() const;
    bool FinalPass() const { return finalPass_; }
    void SetFinalPass(bool value) { finalPass_ = value; }
    // Read through GetPageHeight, written to the field.
    double PageHeight() const { return GetPageHeight(); }
    void SetPageHeight(double value) { pageHeight_ = value; }
    double PageWidth() const { return pageWidth_; }
    void SetPageWidth(double value) { pageWidth_ = value; }
    double StartDate() const { return startDate_; }
    void SetStartDate(double value) { startDate_ = value; }
    double StartTime() const { return startTime_; }
    void SetStartTime(double value) { startTime_ = value; }
    int TotalPages() const { return totalPages_; }
    void SetTotalPages(int value) { totalPages_ = value; }
    bool SecondScriptCall() const { return secondScriptCall_; }
    void SetSecondScriptCall(bool value) { secondScriptCall_ = value; }

    int CurLine() const { return curLine_; }
    void SetCurLine(int value) { curLine_ = value; }
    int CurLineThrough() const { return curLineThrough_; }
    void SetCurLineThrough(int value) { curLineThrough_ = value; }
    // Objects told about the build's progress (their OnNotify), each once,
    // in the order they joined. The list keeps their handles, not the
    // objects: one freed while listed (the template reloaded after a run,
    // an object deleted while a run waits at a script line) is passed over.
    void AddToNotifyList(TfrxComponent* object);
    void ClearNotifyList() { notifyList_.clear(); }
    int NotifyCount() const { return int(notifyList_.size()); }
    // The listed object at index; nullptr once it is freed.
    TfrxComponent* NotifyItem(int index) const;
    // The listed objects that are still alive.
    std::vector<TfrxComponent*> NotifyList() const;
    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    void SetPreviewPages(TfrxCustomPreviewPages* value) { previewPages_ = value; }
    TfrxComponent* Report() const { return report_; }
    bool Running() const { return running_; }
    void SetRunning(bool value) { running_ = value; }

    std::function<void(TfrxComponent* page)> OnRunDialog;

protected:
    double pageHeight_ = 0;
    double pageWidth_ = 0;

private:
    int curColumn_ = 0;
    int curVColumn_ = 0;
    int curLine_ = 0;
    int curLineThrough_ = 0;
    bool finalPass_ = false;
    std::vector<quint64> notifyList_;
    TfrxCustomPreviewPages* previewPages_ = nullptr;
    TfrxComponent* report_;
    bool running_ = false;
    double startDate_ = 0;
    double startTime_ = 0;
    int totalPages_ = 0;
    bool secondScriptCall_ = false;
    double curX_ = 0;
    double curY_ = 0;
};

} // namespace vizadivive
