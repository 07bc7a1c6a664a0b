/*
 * Keeps one replaceable factory per window and sends both setters and creators through the same
 * slots. A setter swaps its factory in and hands the old one back, so a caller can restore it
 * later. A creator calls whatever factory is in the slot at that moment and answers null when the
 * slot is empty. No lock guards the slots.
 */
#include "zivurozuzidev/core/engine/preview_services.h"

#include "platform/runtime/typeinfo.h"

#include <utility>

namespace zivurozuzidev {

namespace {

struct TFactories {
    TRMPrintDialogFactory printDialog;
    TRMPreviewFormFactory previewForm;
    TRMDBFilterDlgFactory filterDialog;
};

TFactories& Factories()
{
    // Built on first use, so a factory can be registered from another file's static initialiser,
    // whatever order those run in.
    static TFactories factories;
    return factories;
}

} // namespace

const platform::TClassInfo& TRMCustomPreview::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomPreview"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMCustomPreview::TRMCustomPreview() : platform::TComponent(nullptr) {}

TRMPrintDialogFactory RMSetPrintDialogFactory(TRMPrintDialogFactory factory)
{
    return std::exchange(Factories().printDialog, std::move(factory));
}

TRMPreviewFormFactory RMSetPreviewFormFactory(TRMPreviewFormFactory factory)
{
    return std::exchange(Factories().previewForm, std::move(factory));
}

TRMDBFilterDlgFactory RMSetDBFilterDlgFactory(TRMDBFilterDlgFactory factory)
{
    return std::exchange(Factories().filterDialog, std::move(factory));
}

std::unique_ptr<TRMPrintDialogForm> RMCreatePrintDialog(TRMReport* report)
{
    return Factories().printDialog ? Factories().printDialog(report) : nullptr;
}

std::unique_ptr<TRMPreviewForm> RMCreatePreviewForm(TRMReport* report)
{
    return Factories().previewForm ? Factories().previewForm(report) : nullptr;
}

std::unique_ptr<TRMDBFilterDlg> RMCreateDBFilterDlg()
{
    return Factories().filterDialog ? Factories().filterDialog() : nullptr;
}

} // namespace zivurozuzidev
