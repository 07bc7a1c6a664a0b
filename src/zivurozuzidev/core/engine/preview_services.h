#pragma once

#include "platform/runtime/components.h"

#include <QString>
#include <functional>
#include <memory>

// The windows a report opens (print dialog, preview window, data filter
// dialog) and the preview control it shows its pages in, as the report sees
// them. The preview library implements them and registers its factories at
// start-up, so the report core needs no window; tests register fakes.
namespace zivurozuzidev {

class TRMReport;
class TRMDBDataSet;

// A preview control a report can show its pages in. The preview widget
// derives from a widget class and from this interface: its parent widget
// owns it, and the report asks to be told when it goes away.
class TRMCustomPreview : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCustomPreview)
    TRMCustomPreview();

    virtual void BuildProgress(TRMReport* report, int pageNo, bool threadPrepare) = 0;
    virtual void BuildBegin(TRMReport* report, bool threadPrepare) = 0;
    virtual void BuildEnd(TRMReport* report, bool threadPrepare) = 0;
    virtual void AfterReportClose() {}
    virtual void ShowReport(TRMReport* report) = 0;
    // Shows (or, with none, stops showing) a report.
    virtual void Connect(TRMReport* report) = 0;
    virtual void Print() = 0;
    // Called by a report being freed on the control attached to it: the
    // report information saved when the control connected goes back to the
    // report, and the control forgets it.
    virtual void DisconnectReport() = 0;
    // The report shown, or none; with a report the page count follows its
    // prepared pages.
    virtual void AssignReport(TRMReport* report) = 0;

    // Set by the report when it changed a page the control shows.
    bool NeedRepaint = false;
};

// The print dialog: the report goes on only when Execute answers true.
class TRMPrintDialogForm {
public:
    virtual ~TRMPrintDialogForm() = default;
    virtual bool Execute() = 0;
    // Refreshes the printer information labels; selects nothing.
    virtual void ChangeVirtualPrinter() = 0;
    // Size -1 (width and height unchanged) when the dialog does not scale.
    virtual void GetPageInfo(int& paperWidth, int& paperHeight, int& paperSize) = 0;
    // Percent, 1 at least; 100 for text that is no number.
    virtual int GetScaleFactor() = 0;
    virtual int GetCopies() = 0;
    virtual void SetCopies(int value) = 0;

    int CurrentPrinter = 0;
    bool CurrentPageEnabled = true;
    bool Collate = true;
    bool Overprint = false;
    bool ColorPrint = true;
    qint32 PrintOffsetLeft = 0; // thousandths of a millimetre
    qint32 PrintOffsetTop = 0;
    bool AllPages = true;
    QString PageNumbers;
    int OddEven = 0; // 0 all pages, 1 odd, 2 even
    // The page shown by the caller, printed when the user picks the current
    // page (PageNumbers then holds its number).
    int CurrentPageNo = 1;
    // Two-sided printing in TRMDuplex order; 0 keeps each page's own mode.
    int Duplex = 0;
    // The user changed the printer's properties: pages laid out for it
    // before may need building again.
    bool NeedRebuild = false;
};

// The preview window.
class TRMPreviewForm {
public:
    virtual ~TRMPreviewForm() = default;
    // The window's preview control, which becomes the report's current
    // preview before the window shows.
    virtual TRMCustomPreview* Preview() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Connects the window's preview to the report and shows it: modeless
    // when the report's ModalPreview is off or MDIPreview on, else modally.
    virtual void Execute(TRMReport* report) = 0;
};

// The run-time data filter dialog of a master-data band.
class TRMDBFilterDlg {
public:
    virtual ~TRMDBFilterDlg() = default;
    // True when confirmed; Filter then holds the platform dataset's filter
    // text composed from the user's conditions.
    virtual bool Execute() = 0;

    TRMReport* FReport = nullptr;
    TRMDBDataSet* FDataSet = nullptr;
    QString FFilter;
};

using TRMPrintDialogFactory = std::function<std::unique_ptr<TRMPrintDialogForm>(TRMReport* report)>;
using TRMPreviewFormFactory = std::function<std::unique_ptr<TRMPreviewForm>(TRMReport* report)>;
using TRMDBFilterDlgFactory = std::function<std::unique_ptr<TRMDBFilterDlg>()>;

// Each set gives back the factory it replaced; none clears it.
TRMPrintDialogFactory RMSetPrintDialogFactory(TRMPrintDialogFactory factory);
TRMPreviewFormFactory RMSetPreviewFormFactory(TRMPreviewFormFactory factory);
TRMDBFilterDlgFactory RMSetDBFilterDlgFactory(TRMDBFilterDlgFactory factory);
// A new window, or none while no factory is registered.
std::unique_ptr<TRMPrintDialogForm> RMCreatePrintDialog(TRMReport* report);
std::unique_ptr<TRMPreviewForm> RMCreatePreviewForm(TRMReport* report);
std::unique_ptr<TRMDBFilterDlg> RMCreateDBFilterDlg();

} // namespace zivurozuzidev
