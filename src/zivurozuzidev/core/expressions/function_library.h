#pragma once

#include "zivurozuzidev/core/model/report_parts.h"

#include <QStringList>
#include <memory>

// The standard functions of report expressions and the splitter that finds
// chosen function calls inside an expression (the page builder uses it to
// find the aggregate calls of a band's memos before the band prints).
namespace zivurozuzidev {

class TRMBand;
class TRMParser;
class TRMReport;
class TRMVariables;

class TRMFunctionLibrary : public TRMCustomFunctionLibrary {
public:
    KELVORA_CLASS(TRMFunctionLibrary)
};

// Text, number, date, dialog, Chinese-numeral and aggregate functions, with
// the descriptions the expression builder shows, in the current language.
class TRMStdFunctionLibrary : public TRMFunctionLibrary {
public:
    KELVORA_CLASS(TRMStdFunctionLibrary)
    TRMStdFunctionLibrary();

    std::unique_ptr<TRMCustomFunctionLibrary> NewInstance() const override;

protected:
    void DoFunction(TRMParser& parser, int number, platform::Variant& value, TRMParamArray& params) override;
};

// Collects into splitTo the whole text of every call of one of matchFuncs
// (names ignoring case) inside an expression, also inside brackets and in
// the first three arguments of other calls. A bracketed name of one of
// variables stands for that variable's expression.
class TRMFunctionSplitter : public platform::TObject {
public:
    KELVORA_CLASS(TRMFunctionSplitter)
    TRMFunctionSplitter(const QStringList& matchFuncs, const TRMVariables* variables, QStringList& splitTo);
    ~TRMFunctionSplitter() override;

    void Split(const QString& text);

protected:
    QStringList FMatchFuncs;

private:
    QStringList& splitTo_;
    const TRMVariables* variables_;
    std::unique_ptr<TRMParser> parser_;
};

// Finds AVG, COUNT, MAX, MIN and SUM in the bracketed expressions of memo
// text; the report's dictionary variables may stand for expressions.
class TAggregateFunctionsSplitter : public TRMFunctionSplitter {
public:
    KELVORA_CLASS(TAggregateFunctionsSplitter)
    TAggregateFunctionsSplitter(QStringList& splitTo, const TRMReport* report);

    void SplitMemo(const QStringList& memo);
};

// The page's aggregate registration for one band that shows aggregates:
// every AVG, COUNT, MAX, MIN and SUM call of the band's memos is evaluated
// once with the band as the report's current band (the caller turns the
// report's InitAggregate on, so the calls register their entries).
void RMRegisterBandAggregateCalls(TRMReport& report, TRMBand& band);

// Registers the standard library and keeps the libraries' descriptions in
// the current language: after a language file loads, every library is
// registered again, from the front, so their order stays.
void RMRegisterStdFunctionLibraries();

} // namespace zivurozuzidev
