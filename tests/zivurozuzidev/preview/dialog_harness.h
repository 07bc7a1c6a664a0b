#pragma once

#include "platform/widgets/dialogs.h"
#include "printer_system_fake.h"
#include "zivurozuzidev/core/engine/printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// What the dialog tests share: a user acting on the next modal dialog,
// message boxes and file dialogs answered in place of a user, and a spooler
// in memory behind the shared printer list.
namespace zztest {

// Runs user on the modal dialog once it shows; a dialog the user left
// open is cancelled, so a failing check cannot hang the test.
inline void WhenShown(std::function<void(QDialog&)> user)
{
    QTimer::singleShot(0, [user = std::move(user)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        user(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

template <typename T>
T* Find(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

inline void Click(QWidget& parent, const char* name)
{
    if (auto* button = Find<QAbstractButton>(parent, name))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Message boxes recorded and answered; the file dialog answered with a
// name (cancelled when empty), its settings kept.
class AnsweringPrompts : public platform::TPromptService {
public:
    struct Box {
        QString text, caption;
        quint32 flags;
    };
    QList<Box> boxes;
    int answer = platform::IDOK;
    QString fileName;
    int fileDialogs = 0;
    QString defaultExt;
    bool overwritePrompt = false;

    int MessageBox(const QString& text, const QString& caption, quint32 flags) override
    {
        boxes.append({text, caption, flags});
        return answer;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        ++fileDialogs;
        defaultExt = dialog.DefaultExt();
        overwritePrompt = dialog.HasOption(platform::ofOverwritePrompt);
        if (fileName.isEmpty())
            return false;
        dialog.Accept({fileName}, 1);
        return true;
    }
};

// Installs prompts for the object's lifetime.
class ScopedPrompts {
public:
    ScopedPrompts() : prompts(new AnsweringPrompts)
    {
        previous_ = platform::SetPromptService(std::unique_ptr<platform::TPromptService>(prompts));
    }
    ~ScopedPrompts() { platform::SetPromptService(std::move(previous_)); }
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;
    AnsweringPrompts* operator->() const { return prompts; }
    AnsweringPrompts* prompts;

private:
    std::unique_ptr<platform::TPromptService> previous_;
};

// A spooler in memory behind RMPrinters() for the object's lifetime: three
// printers, "Office" (the default: A4, A5 and Letter, two trays), "Plotter"
// (A3 and A4) and "Broken" (which cannot be asked).
class ScopedPrinters {
public:
    ScopedPrinters()
    {
        platform::PrinterCapabilities office;
        office.papers = {{"A4", QPageSize(QPageSize::A4)},
                         {"A5", QPageSize(QPageSize::A5)},
                         {"Letter", QPageSize(QPageSize::Letter)}};
        office.inputSlots = {{"Upper", "Upper tray"}, {"Lower", "Lower tray"}};
        office.dpiX = office.dpiY = 96;
        office.defaultPaper = QPageSize(QPageSize::A4);
        platform::PrinterCapabilities plotter = office;
        plotter.papers = {{"A3", QPageSize(QPageSize::A3)}, {"A4", QPageSize(QPageSize::A4)}};
        plotter.inputSlots.clear();
        spooler.destinations = {"Office", "Plotter", "Broken"};
        spooler.defaultDestination = "Office";
        spooler.capabilities["Office"] = office;
        spooler.capabilities["Plotter"] = plotter;
        platform::PrinterCapabilities broken = office;
        broken.dpiX = broken.dpiY = 0;
        spooler.capabilities["Broken"] = broken;
        zivurozuzidev::RMSetPrinterSystem(&spooler);
    }
    ~ScopedPrinters() { zivurozuzidev::RMSetPrinterSystem(nullptr); }
    ScopedPrinters(const ScopedPrinters&) = delete;
    ScopedPrinters& operator=(const ScopedPrinters&) = delete;

    testsupport::FakePrinterSystem spooler;
};

} // namespace zztest
