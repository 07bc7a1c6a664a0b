#pragma once

#include "zivurozuzidev/core/model/memo_view.h"

#include <QString>
#include <QStringList>
#include <memory>

// The calculating memo: totals an expression over the records of a named
// data band (sum, count, average, maximum, minimum, or a user aggregate of
// two expressions) and prints the result in place of the bracketed parts of
// its first line. In a two-pass build the values the first pass reached are
// kept as text, in order, and the final pass prints them where the first
// pass printed the memo: so headers show totals of what follows them.
namespace zivurozuzidev {

class TRMBand;
class TRMCalcMemoView;
class TRMReportPage;

enum TRMDBCalcType : quint8 { rmdcSum, rmdcCount, rmdcAvg, rmdcMax, rmdcMin, rmdcUser };
const platform::TTypeInfo& TypeInfoTRMDBCalcType();

// Bits of the view's FFlags that belong to the calculating memo.
namespace rmcalcflags {
constexpr quint32 TotalCalc = 1u << 9;
constexpr quint32 OutBigNum = 1u << 13;
constexpr quint32 IsCurrency = 1u << 14;
} // namespace rmcalcflags

// What a calculating memo totals and when it starts again. TotalCalc and
// CalcNoVisible live in the memo's option word.
class TRMCalcOptions : public TRMPersistent {
public:
    KELVORA_CLASS(TRMCalcOptions)
    explicit TRMCalcOptions(TRMCalcMemoView* view);

    TRMDBCalcType CalcType() const { return calcType_; }
    void SetCalcType(TRMDBCalcType value) { calcType_ = value; }
    const QString& AggrBandName() const { return aggrBandName_; }
    void SetAggrBandName(const QString& value) { aggrBandName_ = value; }
    bool ResetAfterPrint() const { return resetAfterPrint_; }
    void SetResetAfterPrint(bool value) { resetAfterPrint_ = value; }
    // Records for which it gives 0 are left out.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& value) { filter_ = value; }
    // A user aggregate: the start value, and the value after each record.
    const QString& IntalizeValue() const { return intalizeValue_; }
    void SetIntalizeValue(const QString& value) { intalizeValue_ = value; }
    const QString& AggregateValue() const { return aggregateValue_; }
    void SetAggregateValue(const QString& value) { aggregateValue_ = value; }
    // A group header whose start restarts the memo.
    const QString& ResetGroupName() const { return resetGroupName_; }
    void SetResetGroupName(const QString& value) { resetGroupName_ = value; }
    // One value for the whole report instead of one per header printed.
    bool TotalCalc() const;
    void SetTotalCalc(bool value);
    // Records of an invisible band count too.
    bool CalcNoVisible() const;
    void SetCalcNoVisible(bool value);
    // The memo's template lines.
    platform::TStringList* Memo() const;
    void SetMemo(platform::TStringList* value);

    TRMCalcMemoView* ParentView() const { return view_; }
    void Assign(const platform::TPersistent* source) override;

private:
    TRMCalcMemoView* view_;
    TRMDBCalcType calcType_ = rmdcSum;
    QString aggrBandName_;
    bool resetAfterPrint_ = true;
    QString filter_;
    QString intalizeValue_;
    QString aggregateValue_;
    QString resetGroupName_;
};

class TRMCalcMemoView : public TRMCustomMemoView {
public:
    KELVORA_CLASS(TRMCalcMemoView)
    TRMCalcMemoView();
    ~TRMCalcMemoView() override;

    // --- published
    TRMCalcOptions* CalcOptions() const { return options_.get(); }
    void SetCalcOptions(TRMCalcOptions* value);
    bool IsCurrency() const { return Flag(rmcalcflags::IsCurrency); }
    void SetIsCurrency(bool value) { SetFlag(rmcalcflags::IsCurrency, value); }
    // The result printed as a money amount in Chinese capital numerals.
    bool OutBigNum() const { return Flag(rmcalcflags::OutBigNum); }
    void SetOutBigNum(bool value) { SetFlag(rmcalcflags::OutBigNum, value); }
    // Printed instead of the plain result when set; it may read the result
    // as Value. Set while a build previews, it is compiled at once.
    const QString& ResultExpression() const { return resultExpression_; }
    void SetResultExpression(const QString& value);

    // --- the aggregate
    // The next record starts a new total; the result stays until then.
    void Reset() { resAssigned_ = false; }
    // Takes in the record of the data band the report aggregates now, when
    // that is the memo's band.
    void Accumulate();
    // Called when the memo's band prints (header true when its rows are
    // complete: a group, page or record ended). In the first pass of a
    // two-pass build the result is kept for the final pass, which steps
    // through the kept values in the same order.
    void StoreValue(bool header);
    // Readies the memo for a pass: outside the final pass it compiles its
    // expressions, finds its reset group and forgets kept values; in the
    // final pass it only goes back to the first kept value.
    void PrepareCalc();
    // The current result: the kept value of the final pass, else the total.
    double CurrentResult() const;
    // The same in ten-thousandths for currency, exact for kept values.
    qint64 CurrentCurrency() const;

    // The first-pass values as kept, and the expression totalled ("[...]").
    const QStringList& Values() const { return values_; }
    const QString& Expression() const { return expression_; }
    TRMView* ResetGroupBand() const { return resetGroupBand_; }

    // --- overrides
    // VALUE, CALCVALUE and ASFLOAT read the value printed last.
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    void PrepareObject() override;
    bool ReservedQuery1() const override { return false; }
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    qint32 CalcHeight() override;
    void PlaceOnEndPage(platform::TStream& stream) override;
    // Outside measuring and writing, the first pass of a two-pass build
    // prepares the memo in place of writing it: the memo then keeps its
    // place among the kept values and restarts, as a written one does.
    void PrepareContent() override;
    // One output line: the first template line with every bracketed part
    // replaced by the result, formatted by that part's format.
    void ExpandMemo() override;

private:
    // The result becomes the memo's value and the report's current value.
    void TakeCurrentValue();
    platform::Variant ShownValue() const;
    void Start();
    // The result restarts after each output, unless a group restarts it.
    bool ResetsAfterPrint() const { return options_->ResetAfterPrint() && resetGroupBand_ == nullptr; }

    std::unique_ptr<TRMCalcOptions> options_;
    QString resultExpression_;
    // Compiled while a build runs.
    QString opzFilter_;
    QString opzResult_;
    QString opzInitialize_;
    QString opzAggregate_;
    QString expression_;
    QStringList values_;
    int valueIndex_ = 0;
    int oldValueIndex_ = 0;
    bool resAssigned_ = false;
    double value_ = 0;
    qint64 currencyValue_ = 0;
    double sum_ = 0;
    int count_ = 0;
    TRMView* resetGroupBand_ = nullptr;
    platform::Variant lastMasterViewValue_;
    double lastAggValue_ = 0;
    // No record counted yet since the build's preparation: the first one
    // counts whatever its value.
    bool haveLastAgg_ = false;
    // Set while the memo is measured or written.
    bool inOutput_ = false;
};

// The page's calculating memos (its AggrList, where each memo enters when
// it is prepared): the data band the report aggregates now printed a
// record; a group header started a group, restarting the memos it resets;
// a band's rows are complete, so its memos keep their values for the
// final pass.
void RMAccumulateCalcMemos(const TRMReportPage& page);
void RMResetCalcMemosOf(const TRMReportPage& page, const TRMBand& groupHeader);
void RMStoreCalcMemoValues(const TRMReportPage& page, const TRMBand& band);

} // namespace zivurozuzidev
