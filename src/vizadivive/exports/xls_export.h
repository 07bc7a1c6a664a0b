#pragma once

#include "platform/runtime/variant.h"
#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/components/pages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The spreadsheet export: every exported page goes onto one export matrix,
// and in Finish the grid becomes one worksheet of a binary spreadsheet file:
// column widths and row heights from the grid's coordinates, a named style
// per matrix style, merged areas for objects that span cells, borders from
// the frames, typed values with number formats, pictures, a manual page
// break where each report page begins, the first page's margins and
// orientation. Two procedures fill the sheet: the standard one cell by cell,
// the fast one (the default) an object's whole area at once, each as the
// walk meets it.
namespace vizadivive {

class TfrxExcel;
class TfrxIEMatrix;
class TfrxIEMObject;
class TfrxIEMStyle;
class TfrxProgress;

class TfrxXLSExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxXLSExport)
    explicit TfrxXLSExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxXLSExport> CreateNoRegister();
    ~TfrxXLSExport() override;

    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    bool ExportStyles = true;
    bool ExportPictures = true;
    bool MergeCells = true;
    bool OpenExcelAfterExport = false;
    bool Wysiwyg = true;
    bool AsText = false;
    bool Background = true;
    bool FastExport = true;
    bool PageBreaks = true;
    bool EmptyLines = true;
    bool ExportEMF = true;
    bool TruncateLongTexts = true;
    bool GridLines = true;

    // The sheet format of a report's numeric format string ("%2.2f" gives
    // "0.00", "%2.2n" "#,##0.00"); empty for one the sheet has no code for.
    static QString ExcelNumberFormat(const QString& formatStr);
    // The number a numeric text stands for once the format's separators are
    // taken out; false when the text is anything but that number.
    static bool ParseNumber(const QString& text, const QString& decimalSeparator, const QString& thousandSeparator,
                            bool currency, double& value);
    // A text object's lines as one cell text: inner line breaks stay LF.
    static QString CleanCellText(const QStringList& lines);

private:
    explicit TfrxXLSExport(Unregistered);
    void SetDefaults();

    void FillSheetStandard();
    void FillSheetFast();
    // Starts a step of the progress window; the result says whether to stop.
    std::function<bool()> ProgressStep(const QString& message, int maxValue);
    // The page-break test of sheet row position i: a break above the row
    // where the next report page begins.
    void PageBreakTest(int i, int& counter);
    void DefineStyle(int index, const TfrxIEMStyle& style, bool fast);
    // Column widths and the named styles, as both procedures set them.
    void ColumnsAndStyles(bool fast);
    // Visits every object once, at its top-left cell (sheet column c, row
    // r), with the columns and rows it spans, cut at the sheet's last column;
    // the matrix frees the object once it is visited.
    void WalkObjects(int width, const std::function<void(TfrxIEMObject*, int c, int r, int dx, int dy)>& visit);
    // The picture of a non-text object, or none.
    bool PastePicture(TfrxIEMObject& obj, int c, int r, int dx, int dy, bool fast);
    QString CellValueText(const TfrxIEMObject& obj);
    // What a text object's cell (sheet column c, row r) holds, in either
    // procedure: texts as texts, numbers of a numeric display format as
    // numbers with that format added to formats ("format=address").
    platform::Variant CellValue(const TfrxIEMObject& obj, int c, int r, QStringList& formats);
    // The same value as the sheet keeps it: a text or a number; quoted when
    // it goes in as text whatever it reads like (the apostrophe in front),
    // hasFormat with the number format when the display format has one.
    platform::Variant CellValue(const TfrxIEMObject& obj, bool& quoted, bool& hasFormat, QString& numberFormat);
    void AddNote(const QString& note);

    std::unique_ptr<TfrxExcel> FExcel;
    bool FFirstPage = true;
    std::unique_ptr<TfrxIEMatrix> FMatrix;
    double FPageBottom = 0;
    double FPageLeft = 0;
    double FPageRight = 0;
    double FPageTop = 0;
    TPrinterOrientation FPageOrientation = poPortrait;
    std::unique_ptr<TfrxProgress> FProgress;
    TfrxExportTarget target_;
    // The sheet format of the format string last asked for.
    QString lastFormatStr_;
    QString lastNumberFormat_;
    int pictureCount_ = 0;
    int longTexts_ = 0;
    bool cancelled_ = false;
};

class TfrxXLSExportDialog : public TfrxExportDialog {
public:
    explicit TfrxXLSExportDialog(TfrxXLSExport& filter);

    QCheckBox* MergeCB;
    QCheckBox* WCB;
    QCheckBox* ContinuousCB;
    QCheckBox* PicturesCB;
    QCheckBox* AsTextCB;
    QCheckBox* BackgrCB;
    QCheckBox* FastExpCB;
    QCheckBox* PageBreaksCB;
    QCheckBox* cbGrid;
    // The base's open box, named and captioned for the spreadsheet.
    QCheckBox* OpenExcelCB;

protected:
    void LoadOptions() override;
    void StoreOptions() override;

private:
    TfrxXLSExport& xls_;
};

} // namespace vizadivive
