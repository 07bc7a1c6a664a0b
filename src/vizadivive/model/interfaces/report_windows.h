#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The windows a report opens to show its work: the preview window of
// ShowReport and the progress window of long runs, prints and exports, and
// the printer choice. They live above the model, so the report reaches them
// through factories the program registers at start-up; without a factory
// there is no window.
namespace vizadivive {

class TfrxCustomPreview;
class TfrxReport;

class TfrxPreviewWindow {
public:
    virtual ~TfrxPreviewWindow() = default;
    // The window's preview control, which the report attaches itself to.
    virtual TfrxCustomPreview* PreviewControl() = 0;
    virtual QWidget* Widget() = 0;
    // Called once the control knows the report and its prepared pages.
    virtual void Init() = 0;
    // A maximized preview opens where it was designed to.
    virtual void UseDesignedPosition() = 0;
    // Shows the window and returns when it is closed; the report frees it.
    virtual void ShowModal() = 0;
    // Shows the window and returns at once; the window then owns itself and
    // frees itself when closed. ownTaskbarButton: a window of its own rather
    // than a child of the program's main window.
    virtual void ShowModeless(bool ownTaskbarButton) = 0;
    // The status line; a hint shows only while the mouse rests.
    virtual void ShowStatus(const QString& text, bool isHint) = 0;
};

class TfrxProgressWindow {
public:
    virtual ~TfrxProgressWindow() = default;
    // Starts showing: a bar up to maxValue when progress, a Cancel button
    // when canceled.
    virtual void Execute(int maxValue, const QString& message, bool canceled, bool progress) = 0;
    virtual void SetMessage(const QString& message) = 0;
    // Cancel was pressed.
    virtual bool Terminated() const = 0;
};

// Makes the named printer (letter case ignored) the current one when the
// printer list has it; nothing otherwise. The printer layer registers it.
using TfrxPrinterSelector = std::function<void(const QString& printerName)>;
void frxSetPrinterSelector(TfrxPrinterSelector selector);

using TfrxPreviewWindowFactory = std::function<std::unique_ptr<TfrxPreviewWindow>(TfrxReport* report)>;
using TfrxProgressWindowFactory = std::function<std::unique_ptr<TfrxProgressWindow>()>;
void frxSetPreviewWindowFactory(TfrxPreviewWindowFactory factory);
void frxSetProgressWindowFactory(TfrxProgressWindowFactory factory);

} // namespace vizadivive
