#include "vizadivive/engine/dialog_form.h"

#include "vizadivive/model/components/pages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace vizadivive {

const platform::TClassInfo& TfrxDialogForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxDialogForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TfrxDialogForm::TfrxDialogForm(platform::TComponent* owner)
    : platform::TForm(nullptr), threadSafe_(owner != nullptr && owner->Tag() == frxThreadSafeFormTag)
{
    if (!threadSafe_) {
        SetCaption(QStringLiteral(" "));
        SetBounds(200, 108, Width(), Height());
        SetClientWidth(115);
        SetClientHeight(59);
        SetColor(platform::clBtnFace);
        Font()->SetName(QStringLiteral("Tahoma"));
        Font()->SetHeight(-11);
        SetKeyPreview(true);
        SetAutoScroll(false);
    }
    // Closing is refused until the page puts its own close query in place,
    // so a window that has not been set up never closes under its page.
    OnCloseQuery = [](platform::TObject*, bool& canClose) { canClose = false; };
    OnExitSizeMove = [this](platform::TObject*) {
        if (OnModify)
            OnModify(this);
    };
}

namespace {

// Windows belong to the GUI thread: a page made on another thread waits
// there until its window exists.
std::unique_ptr<platform::TForm> CreateDialogForm(platform::TComponent* owner)
{
    std::unique_ptr<platform::TForm> form;
    const auto make = [&form, owner] { form = std::make_unique<TfrxDialogForm>(owner); };
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        make();
    else
        QMetaObject::invokeMethod(app, make, Qt::BlockingQueuedConnection);
    return form;
}

} // namespace

void frxInstallDialogFormFactory()
{
    frxSetDialogFormFactory({
        CreateDialogForm,
        [](platform::TForm& form, platform::TNotifyEvent onModify) {
            if (auto* dialog = dynamic_cast<TfrxDialogForm*>(&form))
                dialog->OnModify = std::move(onModify);
        },
    });
}

void frxRemoveDialogFormFactory()
{
    frxSetDialogFormFactory({});
}

} // namespace vizadivive
