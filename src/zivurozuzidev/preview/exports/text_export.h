#pragma once

#include "zivurozuzidev/core/engine/export_filter.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Plain character files from prepared pages: the text export writes UTF-16
// in which each text stands at a column and line derived from its place on
// the page; the CSV export writes one 8-bit record per line with the texts
// separated by a delimiter. Both collect the lines memos hand over while
// they draw in export mode, and write a page at a time.
namespace zivurozuzidev {

// One captured text and the object it came from (not owned; the object
// lives while its page is exported).
struct TRMExportViewInfo {
    QString FText;
    TRMView* FView = nullptr;
    int FLeft = 0;
};

// One output line: its texts in the order of their objects' left edges.
class TRMExportOneLine {
public:
    int Count() const { return int(list_.size()); }
    void Clear() { list_.clear(); }
    // Before the objects at or right of obj's left edge; after those of obj
    // itself, so one object's texts keep their order.
    void Add(const QString& text, TRMView* obj);
    const TRMExportViewInfo& GetItem(int index) const { return list_[size_t(index)]; }

private:
    std::vector<TRMExportViewInfo> list_;
};

// One page of output lines.
class TRMExportLines {
public:
    int Count() const { return int(list_.size()); }
    void Clear() { list_.clear(); }
    // Files text on line round(top / FScaleY) (halves to even), adding empty
    // lines up to it; top is in page pixels.
    void Add(const QString& text, TRMView* obj, int top);
    const TRMExportOneLine& GetItem(int index) const { return list_[size_t(index)]; }

    // The height of one output line in page pixels.
    double FScaleY = 1;

private:
    std::vector<TRMExportOneLine> list_;
};

class TRMTextExport : public TRMExportFilter {
public:
    KELVORA_CLASS(TRMTextExport)
    // Registers itself as the text export.
    explicit TRMTextExport(platform::TComponent* owner);

    void OnBeginDoc() override;
    void OnBeginPage() override;
    void OnExportPage(TRMEndPage* page) override;
    void OnText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view) override;
    // The options dialog when ShowDialog is set; scales that are not above
    // 0 are refused with a message and answer 0, so nothing is created.
    int ShowModal() override;
    // Writes one collected page.
    virtual void ExportLines(TRMEndPage* page, const TRMExportLines& lines);

    double ScaleX() const { return scaleX_; }
    void SetScaleX(double value) { scaleX_ = value; }
    double ScaleY() const { return scaleY_; }
    void SetScaleY(double value) { scaleY_ = value; }
    bool KillEmptyLines() const { return killEmptyLines_; }
    void SetKillEmptyLines(bool value) { killEmptyLines_ = value; }
    bool ConvertToOEM() const { return convertToOEM_; }
    void SetConvertToOEM(bool value) { convertToOEM_ = value; }
    // Offered in the dialog and stored; the output has no frames.
    bool ExportFrames() const { return exportFrames_; }
    void SetExportFrames(bool value) { exportFrames_ = value; }
    bool UsePseudographic() const { return usePseudographic_; }
    void SetUsePseudographic(bool value) { usePseudographic_ = value; }
    bool PageBreaks() const { return pageBreaks_; }
    void SetPageBreaks(bool value) { pageBreaks_ = value; }

    const TRMExportLines& Lines() const { return lines_; }

protected:
    // For descendants, which register as what they are.
    TRMTextExport(platform::TComponent* owner, bool registerAsText);
    // The options dialog's result.
    virtual int ShowOptionsDialog();
    void Write(const QByteArray& bytes);

private:
    TRMView* curReportView_ = nullptr;
    // Where the current object's first line came out: its later lines are
    // filed by their distance from it, the first at the object's top.
    int firstLineY_ = 0;
    bool firstLineSeen_ = false;
    TRMExportLines lines_;
    double scaleX_ = 1;
    double scaleY_ = 1;
    bool killEmptyLines_ = true;
    bool convertToOEM_ = false;
    bool exportFrames_ = false;
    bool usePseudographic_ = false;
    bool pageBreaks_ = true;
};

class TRMCSVExport : public TRMTextExport {
public:
    KELVORA_CLASS(TRMCSVExport)
    explicit TRMCSVExport(platform::TComponent* owner);

    void OnBeginDoc() override;
    void ExportLines(TRMEndPage* page, const TRMExportLines& lines) override;

    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar value) { delimiter_ = value; }

protected:
    int ShowOptionsDialog() override;

private:
    QChar delimiter_ = QLatin1Char(';');
};

// A text-export line with the drawing control characters replaced: by
// "|", "-" and "+", or with pseudographic by the box-drawing characters.
QString RMTranslateControlChars(const QString& line, bool pseudographic);

} // namespace zivurozuzidev
