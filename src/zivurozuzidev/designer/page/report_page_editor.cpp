#include "zivurozuzidev/designer/page/report_page_editor.h"

#include "platform/runtime/typeinfo.h"
#include "platform/widgets/controls.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace zivurozuzidev {

namespace {

const QString kEditorClass = QStringLiteral("TRMReportPageEditor");
constexpr int kWheelStep = 16;

} // namespace

const platform::TClassInfo& TRMReportPageEditor::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMReportPageEditor"), TRMCustomPageEditor::StaticClassInfo(), {});
    return info;
}

TRMReportPageEditor::TRMReportPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm)
    : TRMCustomPageEditor(owner, designerForm)
{
    FScrollBox = new QScrollArea;
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setFocusPolicy(Qt::StrongFocus);
    FScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FScrollBox->setBackgroundRole(QPalette::Dark);
    paper_ = new QWidget;
    paper_->setObjectName(QStringLiteral("pnlWorkSpace"));
    paper_->setAutoFillBackground(true);
    QPalette white = paper_->palette();
    white.setColor(QPalette::Window, Qt::white);
    paper_->setPalette(white);
    FWorkSpace = new TRMWorkSpace(*designerForm, paper_);
    FScrollBox->setWidget(paper_);
    if (auto* host = dynamic_cast<platform::TWinControl*>(owner)) {
        if (QLayout* layout = host->ClientWidget()->layout())
            layout->addWidget(FScrollBox);
        else
            FScrollBox->setParent(host->ClientWidget());
    }
}

// The window frees the editor while its host panel lives on: the scroll box
// goes with the editor.
TRMReportPageEditor::~TRMReportPageEditor()
{
    delete FScrollBox;
}

void TRMReportPageEditor::Editor_BeforeFormDestroy()
{
    FWorkSpace->FDisableDraw = true;
}

void TRMReportPageEditor::Editor_OnFormMouseWheelUp(bool up)
{
    QScrollBar* bar = FScrollBox->verticalScrollBar();
    bar->setValue(bar->value() + (up ? -kWheelStep : kWheelStep));
}

void TRMReportPageEditor::Editor_DisableDraw()
{
    FWorkSpace->FDisableDraw = true;
}

void TRMReportPageEditor::Editor_EnableDraw()
{
    FWorkSpace->FDisableDraw = false;
    FWorkSpace->update();
}

void TRMReportPageEditor::Editor_RedrawPage()
{
    FWorkSpace->update();
}

void TRMReportPageEditor::Editor_Resize()
{
    FScrollBox->horizontalScrollBar()->setValue(0);
    FScrollBox->verticalScrollBar()->setValue(0);
    FWorkSpace->SetPage();
}

void TRMReportPageEditor::Editor_Init()
{
    FDesignerForm->FBusy = false;
    FDesignerForm->FInspBusy = false;
}

void TRMReportPageEditor::Editor_SetCurPage()
{
    FWorkSpace->SetPage();
    FWorkSpace->FDisableDraw = false;
    FDesignerForm->ResetSelection();
    FWorkSpace->update();
}

const std::vector<TRMView*>* TRMReportPageEditor::Editor_PageObjects()
{
    return &FDesignerForm->Objects();
}

void TRMReportPageEditor::Editor_AfterChange()
{
    FWorkSpace->update();
}

void TRMReportPageEditor::Editor_SetObjectsID()
{
    FDesignerForm->ObjID = 0;
    const TRMPages& pages = FDesignerForm->Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        TRMCustomPage* page = pages.Pages(p);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                FDesignerForm->SetObjectID(view);
    }
}

void TRMReportPageEditor::Editor_SetFocus()
{
    if (FScrollBox->isEnabled() && FScrollBox->isVisible())
        FScrollBox->setFocus();
}

void RMRegisterReportPageEditor()
{
    RMRegisterPageEditorFactory(kEditorClass, [](platform::TComponent* owner, TRMDesignerForm* form) {
        return std::make_unique<TRMReportPageEditor>(owner, form);
    });
}

void RMUnregisterReportPageEditor()
{
    RMUnregisterPageEditorFactory(kEditorClass);
}

} // namespace zivurozuzidev
