#pragma once

#include "platform/widgets/dialogs.h"
#include "vizadivive/engine/printers.h"

#include <QDialog>
#include <QUrl>
#include <functional>

// Answers the printing dialogs in place of a user: each dialog is shown
// without a modal loop and handed to the test's handler, which drives its
// controls as a user would (a click on OK closes it); one the handler left
// open is cancelled. The name of every dialog shown is kept.
namespace vizadivive {

class ScriptedPrintPrompts : public TfrxPrintPrompts {
public:
    std::function<void(QDialog& dialog)> answer = [](QDialog&) {};
    QStringList shown;
    QStringList openedUrls;

    ScriptedPrintPrompts() { frxSetPrintPrompts(this); }
    ~ScriptedPrintPrompts() override { frxSetPrintPrompts(nullptr); }
    ScriptedPrintPrompts(const ScriptedPrintPrompts&) = delete;
    ScriptedPrintPrompts& operator=(const ScriptedPrintPrompts&) = delete;

    int ExecDialog(QDialog& dialog) override
    {
        shown << dialog.objectName();
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        answer(dialog);
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }
    void OpenUrl(const QUrl& url) override { openedUrls << url.toString(); }
};

// The file dialog's answer: the name chosen, or cancelled when empty; the
// dialogs asked are counted.
class FileAnswer : public platform::TPromptService {
public:
    QString fileName;
    int asked = 0;
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        ++asked;
        if (fileName.isEmpty())
            return false;
        dialog.Accept({fileName}, 1);
        return true;
    }
};

// Puts a spooler behind frxPrinters() for the fixture's lifetime.
class ScopedPrinterSystem {
public:
    explicit ScopedPrinterSystem(platform::PrinterSystem& system) { frxSetPrinterSystem(&system); }
    ~ScopedPrinterSystem() { frxSetPrinterSystem(nullptr); }
    ScopedPrinterSystem(const ScopedPrinterSystem&) = delete;
    ScopedPrinterSystem& operator=(const ScopedPrinterSystem&) = delete;
};

} // namespace vizadivive
