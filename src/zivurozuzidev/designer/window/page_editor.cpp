#include "zivurozuzidev/designer/window/page_editor.h"

#include "platform/runtime/typeinfo.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/class_registries.h"

#include <QHash>
#include <QLayout>
#include <QWidget>

namespace zivurozuzidev {

const platform::TClassInfo& TRMCustomPageEditor::StaticClassInfo()
{
    // Built on the first call and kept, so each later call returns the same object.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomPageEditor"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMCustomPageEditor::TRMCustomPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm)
    : platform::TComponent(owner), FDesignerForm(designerForm)
{
}

TRMCustomPageEditor::~TRMCustomPageEditor() = default;

const platform::TClassInfo& TRMDefaultPageEditor::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMDefaultPageEditor"), TRMCustomPageEditor::StaticClassInfo(), {});
    return info;
}

// The panel is created with the editor as owner, but shown on the host, which is its parent.
TRMDefaultPageEditor::TRMDefaultPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm)
    : TRMCustomPageEditor(owner, designerForm), FPanel(new platform::TPanel(this))
{
    FPanel->SetName(QStringLiteral("DefaultEditorPanel"));
    FPanel->SetBevelOuter(platform::bvLowered);
    FPanel->SetCaption(QString());
    // An owner that is null or no window control leaves the panel without a parent, bounds or
    // layout.
    if (auto* host = dynamic_cast<platform::TWinControl*>(owner)) {
        FPanel->SetParent(host);
        FPanel->SetBounds(0, 0, host->ClientWidth(), host->ClientHeight());
        // The host panel lays its editor out over its whole client area.
        if (QLayout* layout = host->ClientWidget()->layout())
            layout->addWidget(FPanel->Widget());
    }
}

// The panel is the editor's own component and goes with it.
TRMDefaultPageEditor::~TRMDefaultPageEditor() = default;

namespace {

QHash<QString, TRMPageEditorFactory>& Factories()
{
    // A static inside the function exists by its first use, so factories may be registered during
    // static initialisation in any order.
    static QHash<QString, TRMPageEditorFactory> factories;
    return factories;
}

} // namespace

void RMRegisterPageEditorFactory(const QString& editorClassName, TRMPageEditorFactory factory)
{
    Factories().insert(editorClassName, std::move(factory));
}

void RMUnregisterPageEditorFactory(const QString& editorClassName)
{
    Factories().remove(editorClassName);
}

const TRMPageEditorFactory* RMFindPageEditorFactory(const QString& editorClassName)
{
    const auto it = Factories().constFind(editorClassName);
    // The pointer leads into the table itself, so do not keep it across a later registration or
    // removal.
    return it == Factories().constEnd() ? nullptr : &it.value();
}

QString RMPageEditorClassFor(const QString& pageClassName)
{
    for (int i = 0; i < RMPageEditorCount(); ++i) {
        const TRMPageEditorInfo* entry = RMPageEditorItem(i);
        if (entry->PageClassName != pageClassName)
            continue;
        if (RMFindPageEditorFactory(entry->PageEditorClass) != nullptr)
            return entry->PageEditorClass;
        // The first entry for the page class decides: if its editor has no factory, a second entry
        // for the same class is not tried.
        break;
    }
    return QStringLiteral("TRMDefaultPageEditor");
}

QString RMNeedDesignerNotice(const QString& pageClassName)
{
    return QStringLiteral("Need [") + pageClassName + QStringLiteral("] Designer!!!");
}

} // namespace zivurozuzidev
