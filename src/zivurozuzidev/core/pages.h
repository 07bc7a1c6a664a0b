#pragma once

#include "platform/colors.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/graphic.h"
#include "zivurozuzidev/core/printers.h"
#include "zivurozuzidev/core/report_parts.h"

#include <QString>
#include <memory>
#include <vector>

// The page classes of a report definition: the report page (paper, margins,
// page columns, background picture), the dialog page (a form of dialog
// controls the report shows before it builds) and the data page (a surface
// for data components), each with its record in report streams.
namespace platform {
class TForm;
}

namespace zivurozuzidev {

class TRMReport;
class TRMView;

// Margins and offsets of a report page by index, in screen pixels.
enum TRMPageMarginIndex { pmLeft, pmTop, pmRight, pmBottom, pmBackGroundLeft, pmBackGroundTop, pmColumnGap };

class TRMReportPage : public TRMCustomPage {
public:
    KELVORA_CLASS(TRMReportPage)
    // A page on the given paper (tenths of a millimetre; bin 0xFFFF the
    // printer's default) with 15 mm margins and one column.
    TRMReportPage(TRMReport* report, int size, int width, int height, int bin, TRMPrinterOrientation orientation);
    ~TRMReportPage() override;

    bool IsReportPage() const override { return true; }
    bool HasBackgroundPicture() const override { return true; }
    void ApplyPaperToPrinter() override;

    // Asks the page's printer for the paper; a printer that refuses it gets
    // a custom paper of the same size in its default bin instead. The page
    // then reads back what the printer took.
    void ChangePaper(int size, int width, int height, int bin, TRMPrinterOrientation orientation);

    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }
    int PageSize() const { return pageSize_; }
    TRMPrinterOrientation PageOrientation() const { return orientation_; }
    int PageBin() const { return pageBin_; }
    void SetPageBin(int value) { pageBin_ = value; }
    TRMDuplex Duplex() const { return duplex_; }
    void SetDuplex(TRMDuplex value) { duplex_ = value; }
    bool PrintToPrevPage() const { return printToPrevPage_; }
    void SetPrintToPrevPage(bool value) { printToPrevPage_ = value; }
    bool ResetPageNo() const { return resetPageNo_; }
    void SetResetPageNo(bool value) { resetPageNo_ = value; }
    bool NewPrintJob() const { return newPrintJob_; }
    void SetNewPrintJob(bool value) { newPrintJob_ = value; }
    bool AutoHCenter() const { return autoHCenter_; }
    void SetAutoHCenter(bool value) { autoHCenter_ = value; }
    bool AutoVCenter() const { return autoVCenter_; }
    void SetAutoVCenter(bool value) { autoVCenter_ = value; }
    bool ShowBackPicture() const { return showBackPicture_; }
    void SetShowBackPicture(bool value) { showBackPicture_ = value; }
    quint16 Flags() const { return flags_; }
    void SetFlags(quint16 value) { flags_ = value; }
    int ColumnCount() const { return columnCount_; }
    // Values below 1 are ignored.
    void SetColumnCount(int value);
    qint32 mmColumnGap() const { return mmColumnGap_; }
    void SetmmColumnGap(qint32 value) { mmColumnGap_ = value; }
    qint32 mmbkPictureLeft() const { return mmbkPictureLeft_; }
    qint32 mmbkPictureTop() const { return mmbkPictureTop_; }
    const QString& OutlineText() const { return outlineText_; }
    void SetOutlineText(const QString& value) { outlineText_ = value.trimmed(); }
    platform::TPicture& BackPicture() const { return *bkPicture_; }
    void SetBackPicture(const platform::TPicture& value);
    // In the report's unit.
    double BackPictureLeft() const;
    void SetBackPictureLeft(double value);
    double BackPictureTop() const;
    void SetBackPictureTop(double value);
    double ColumnGap() const;
    void SetColumnGap(double value);

    // Screen pixels, read and written through the thousandths.
    int spMargin(TRMPageMarginIndex index) const;
    void SetspMargin(TRMPageMarginIndex index, int value);

    TRMPageInfo PrinterInfo;
    // The background picture's natural size at 96 dpi; -1 not measured.
    int bkPictureWidth = -1;
    int bkPictureHeight = -1;

    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value) override;

    // Build-time start of this page among the prepared pages.
    int StartPageNo = 0;
    // Set while the page is printed by a sub-report object: the page and
    // object that print it, the chain of pages it prints inside (the
    // outermost last), and the object's place for a fixed sub-report.
    bool IsSubReportPage = false;
    TRMReportPage* ParentReportPage = nullptr;
    TRMView* SubReportView = nullptr;
    std::vector<TRMReportPage*> ParentPages;
    qint32 SubReport_MMLeft = 0;
    qint32 SubReport_MMTop = 0;
    int CurPageColumn = 0;
    // Master records printed on the page so far, from 1.
    int CurrentPos = 1;

private:
    TRMPrinter* PagePrinter() const;
    qint32& IndexedField(TRMPageMarginIndex index);
    qint32 IndexedValue(TRMPageMarginIndex index) const;

    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int pageSize_ = 0;
    TRMPrinterOrientation orientation_ = rmpoPortrait;
    int pageBin_ = RMDefaultBin;
    TRMDuplex duplex_ = rmdpDefault;
    bool printToPrevPage_ = false;
    bool resetPageNo_ = false;
    bool newPrintJob_ = false;
    bool autoHCenter_ = false;
    bool autoVCenter_ = false;
    bool showBackPicture_ = true;
    quint16 flags_ = 0;
    int columnCount_ = 1;
    qint32 mmColumnGap_ = 0;
    qint32 mmbkPictureLeft_ = 0;
    qint32 mmbkPictureTop_ = 0;
    QString outlineText_;
    std::unique_ptr<platform::TPicture> bkPicture_;
};

class TRMDialogPage : public TRMCustomPage {
public:
    KELVORA_CLASS(TRMDialogPage)
    explicit TRMDialogPage(TRMReport* report);
    ~TRMDialogPage() override;

    bool IsNonReportPage() const override { return true; }
    void AfterLoad() override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    // Makes the run-time form from the page and its controls and shows it
    // modally; a result other than OK tells the report not to go on.
    void PreparePage() override;
    // Takes the controls out of the form and frees the form; the page's
    // objects stay, so the page runs again without a reload.
    void UnpreparePage() override;
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;

    platform::TBorderStyle BorderStyle = platform::bsDialog;
    QString Caption = QStringLiteral("Form");
    platform::TColor Color = platform::clBtnFace;
    int Left = 220;
    int Top = 180;
    int Width = 380;
    int Height = 300;
    // A platform form position; poScreenCenter.
    int Position = 4;
    // The form shown while the report builds; none otherwise.
    platform::TForm* Form() const { return form_.get(); }

private:
    std::unique_ptr<platform::TForm> form_;
};

} // namespace zivurozuzidev
