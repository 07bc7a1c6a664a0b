#include "zivurozuzidev/designer/window/standard_toolbar.h"

#include "platform/runtime/typeinfo.h"
#include "platform/widgets/image_list.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/controls/button_strips.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QToolBar>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitZzDesignerResources()
{
    Q_INIT_RESOURCE(zz_designer_resources);
}

namespace zivurozuzidev {

bool RMLoadStandardButtons(platform::TImageList& list)
{
    static const bool registered = [] {
        InitZzDesignerResources();
        return true;
    }();
    (void)registered;
    return RMLoadButtonStrip(RMStandardButtonsResource, list);
}

const platform::TClassInfo& TRMToolbarStandard::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMToolbarStandard"), TRMDockableToolbar::StaticClassInfo(), {});
    return info;
}

TRMToolbarStandard::TRMToolbarStandard(TRMDesignerForm& form) : TRMDockableToolbar(&form), FDesignerForm(&form)
{
    SetName(QStringLiteral("ToolbarStandard"));
    SetBounds(0, 0, 2000, 10);
    // In its place first: a toolbar shown at the end of its update before
    // it has a parent would show as a window of its own.
    QToolBar* bar = FDesignerForm->AddToolbar(this);
    bar->setMovable(false);
    BeginUpdate();
    const auto makeButton = [this](const QString& name, int image, std::function<void()> action) {
        auto* button = new TRMToolbarButton(this);
        button->SetName(name);
        button->SetImages(FDesignerForm->ImageListStand);
        button->SetImageIndex(image);
        button->OnClick = [action = std::move(action)](platform::TObject*) { action(); };
        AddControl(button);
        return button;
    };
    btnPrint = makeButton(QStringLiteral("btnPrint"), 3, [this] { FDesignerForm->Print(); });
    btnPreview = makeButton(QStringLiteral("btnPreview"), 4, [this] { FDesignerForm->Preview(); });
    EndUpdate();
    SetHeight(btnPreview->Height());
    Localize();
    bar->setWindowTitle(Caption());
}

void TRMToolbarStandard::Localize()
{
    SetCaption(RMLoadStr(45081));
    const auto hint = [](TRMToolbarButton* button, int id) {
        const QString text = RMLoadStr(id);
        if (!text.isEmpty())
            button->SetHint(text);
    };
    hint(btnPrint, 45937);
    hint(btnPreview, 45090);
}

} // namespace zivurozuzidev
