#pragma once

#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// A grid report with one grid page, and small helpers to fill and read a
// grid as text.
namespace gridtest {

using namespace zivurozuzidev;

struct GridReport {
    GridReport() : report(std::make_unique<TRMGridReport>(nullptr))
    {
        report->SetShowErrorMsg(false);
        page = report->AddGridReportPage();
        page->CreateName();
    }
    TRMGridEx& Grid() const { return *page->Grid(); }

    std::unique_ptr<TRMGridReport> report;
    TRMGridReportPage* page = nullptr;
};

// Every client cell's text set to its column letter and row number ("B3").
inline void Letter(TRMGridEx& grid)
{
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 1; col < grid.ColCount(); ++col)
            grid.Cells(col, row)->SetText(QString(QChar(u'A' + col - 1)) + QString::number(row));
}

// The client cells row by row: each row's top-left cells as "text" or, for
// a merged range, "text[c1-c2,r1-r2]", a row's cells joined by blanks and
// rows by " | "; a cell covered by a range shows as "-".
inline QString Layout(const TRMGridEx& grid)
{
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        QStringList cells;
        for (int col = 1; col < grid.ColCount(); ++col) {
            const TRMCellInfo* cell = grid.Cells(col, row);
            if (cell->StartCol() != col || cell->StartRow() != row) {
                cells << QStringLiteral("-");
                continue;
            }
            QString text = cell->Text().isEmpty() ? QStringLiteral(".") : cell->Text();
            if (cell->EndCol() > col || cell->EndRow() > row)
                text += QStringLiteral("[%1-%2,%3-%4]").arg(col).arg(cell->EndCol()).arg(row).arg(cell->EndRow());
            cells << text;
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

inline QByteArray GridBytes(TRMGridEx& grid)
{
    platform::TMemoryStream stream;
    grid.SaveToStream(stream);
    return stream.Bytes();
}

// Message boxes answered with OK and noted, for the lifetime of the scope.
class ScopedBoxes : public platform::TPromptService {
public:
    ScopedBoxes() = default;
    ~ScopedBoxes() override = default;
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return platform::IDOK;
    }
    QStringList shown;
};

struct RecordedBoxes {
    RecordedBoxes()
    {
        auto boxes = std::make_unique<ScopedBoxes>();
        recorder = boxes.get();
        previous = platform::SetPromptService(std::move(boxes));
    }
    ~RecordedBoxes() { platform::SetPromptService(std::move(previous)); }
    QStringList& Shown() const { return recorder->shown; }

    ScopedBoxes* recorder = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
};

inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace gridtest
