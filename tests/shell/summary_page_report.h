#pragma once

#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/barcode_2d.h"
#include "vizadivive/objects/barcode_view.h"
#include "vizadivive/objects/chart_view.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/objects/rich_view.h"

#include <QByteArray>
#include <QString>

// A report as users build them: a title that shows the first order's code,
// forty orders of the letter dataset "A" in a data band, the page number in
// the page footer, and a summary page of add-in objects: the total, a
// caption with a cross-tab under it, rich text, a chart and five barcodes.
namespace shelltest {

// Forty orders over four cities and three years, codes KV-0001 … KV-0040.
inline QByteArray SummarySample()
{
    const char* const cities[] = {"北京", "上海", "广州", "深圳"};
    QByteArray rows;
    for (int i = 1; i <= 40; ++i) {
        if (!rows.isEmpty())
            rows += ',';
        rows += QStringLiteral(R"({"code":"KV-%1","city":"%2","year":%3,"amount":%4})")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(QString::fromUtf8(cities[i % 4]))
                    .arg(2022 + i % 3)
                    .arg(i * 10.5)
                    .toUtf8();
    }
    // UTF-8 with its byte order mark, as the shell keeps sample texts.
    return "\xEF\xBB\xBF" R"({"AField":[{"type":"ftString","name":"code"},{"type":"ftString","name":"city"},)"
           R"({"type":"ftInteger","name":"year"},{"type":"ftFloat","name":"amount"}],"AData":[)"
        + rows + "]}";
}

namespace summary {

template <class T>
T* Make(vizadivive::TfrxComponent* parent, const char* name, double left, double top, double width, double height)
{
    auto* object = new T(parent);
    object->SetName(QLatin1String(name));
    object->SetBounds(left, top, width, height);
    return object;
}

inline vizadivive::TfrxMemoView* Text(vizadivive::TfrxComponent* parent, const char* name, double left, double top,
                                      double width, double height, const QString& text)
{
    auto* memo = Make<vizadivive::TfrxMemoView>(parent, name, left, top, width, height);
    memo->SetText(text);
    return memo;
}

} // namespace summary

// The objects the tests look for by name: TitleCode, RowCode, RowSymbol,
// PageNumber, Total, CrossCaption, Cross1, Rich1, Chart1, Code128 (a code box
// that is an expression the build cannot evaluate), PDF417, DataMatrix,
// QRCode, EAN13.
inline void BuildSummaryReport(vizadivive::TfrxReport& report)
{
    using namespace vizadivive;
    using summary::Make;
    using summary::Text;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();

    auto* title = Make<TfrxReportTitle>(page, "ReportTitle1", 0, 0, 718, 40);
    Text(title, "TitleCode", 0, 8, 300, 24, QStringLiteral("[A.\"code\"]"));

    auto* data = Make<TfrxMasterData>(page, "MasterData1", 0, 60, 718, 64);
    data->SetDataSetName(QStringLiteral("A"));
    Text(data, "RowCode", 0, 4, 150, 22, QStringLiteral("[A.\"code\"]"));
    Text(data, "RowCity", 160, 4, 150, 22, QStringLiteral("[A.\"city\"]"));
    Text(data, "RowAmount", 320, 4, 150, 22, QStringLiteral("[A.\"amount\"]"));
    // Each order's code as a small Data Matrix, its caption wider than the symbol.
    auto* rowSymbol = Make<TfrxBarcode2DView>(data, "RowSymbol", 520, 4, 0, 0);
    rowSymbol->ApplyDesignFlags(quint16(TfrxBarcode2DType::bcCodeDataMatrix));
    rowSymbol->SetExpression(QStringLiteral("A.\"code\""));

    auto* footer = Make<TfrxPageFooter>(page, "PageFooter1", 0, 1040, 718, 26);
    Text(footer, "PageNumber", 600, 2, 110, 22, QStringLiteral("第 [Page#] 页"));

    auto* summary = Make<TfrxReportSummary>(page, "ReportSummary1", 0, 150, 718, 900);
    summary->SetStartNewPage(true);
    Text(summary, "Total", 0, 4, 300, 22, QStringLiteral("合计 [SUM(<A.\"amount\">,MasterData1)]"));
    Text(summary, "CrossCaption", 0, 36, 300, 22, QStringLiteral("各城市每年的金额"));
    // Two centimetres down in the band, under the caption.
    auto* cross = Make<TfrxDBCrossView>(summary, "Cross1", 0, 75.59, 200, 60);
    cross->SetDataSetName(QStringLiteral("A"));
    platform::TStringList rows, columns, cells;
    rows.SetText(QStringLiteral("city"));
    columns.SetText(QStringLiteral("year"));
    cells.SetText(QStringLiteral("amount"));
    cross->SetRowFields(&rows);
    cross->SetColumnFields(&columns);
    cross->SetCellFields(&cells);

    auto* rich = Make<TfrxRichView>(summary, "Rich1", 400, 36, 300, 60);
    rich->SetRichEditData(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\pard\f0\fs20 Rich {\b text} summary\par})");

    auto* chart = Make<TfrxChartView>(summary, "Chart1", 400, 120, 300, 200);
    chart->AddSeries(TfrxChartSeries::csBar);
    TfrxSeriesItem* series = chart->SeriesData()->Series(0);
    series->SetDataType(TfrxSeriesDataType::dtFixedData);
    series->SetSource(1, QStringLiteral("北京;上海;广州;深圳"));
    series->SetSource(2, QStringLiteral("4;7;5;9"));

    auto* code128 = Make<TfrxBarCodeView>(summary, "Code128", 420, 340, 200, 60);
    code128->SetBarType(TfrxBarcodeType::bcCode128);
    code128->SetExpression(QStringLiteral("KV2025-0042"));
    auto* ean = Make<TfrxBarCodeView>(summary, "EAN13", 420, 420, 120, 60);
    ean->SetBarType(TfrxBarcodeType::bcCodeEAN13);
    ean->SetText(QStringLiteral("4006381333931"));
    const struct {
        const char* name;
        TfrxBarcode2DType type;
        double left;
        const char* text;
    } symbols[] = {
        {"PDF417", TfrxBarcode2DType::bcCodePDF417, 0, "PDF-2025-0042"},
        {"DataMatrix", TfrxBarcode2DType::bcCodeDataMatrix, 330, "DM-2025-0042"},
        {"QRCode", TfrxBarcode2DType::bcCodeQR, 500, "QR-2025-0042"},
    };
    for (const auto& s : symbols) {
        auto* view = Make<TfrxBarcode2DView>(summary, s.name, s.left, 520, 0, 0);
        // As the palette puts it on a page: a PDF417 half as high as wide.
        view->ApplyDesignFlags(quint16(s.type));
        view->SetText(QString::fromLatin1(s.text));
    }
}

} // namespace shelltest
