#include "vizadivive/model/model_startup.h"

#include "platform/cursors.h"
#include "vizadivive/model/dialog_control.h"
#include "vizadivive/model/draw_text.h"
#include "vizadivive/model/frame.h"
#include "vizadivive/model/object_registry.h"
#include "vizadivive/model/preview_base.h"
#include "vizadivive/model/shared_objects.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/script/script.h"

#include <QCoreApplication>

namespace vizadivive {

namespace {

bool& Started()
{
    static bool started = false;
    return started;
}

} // namespace

const std::vector<const platform::TClassInfo*>& frxStreamedClasses()
{
    // The report, its pages, bands and views enter this table as their
    // classes are built, each at its place in the fixed registration order:
    // TfrxChild, TfrxColumnFooter, TfrxColumnHeader, TfrxCustomMemoView,
    // TfrxMasterData, TfrxDetailData, TfrxSubdetailData, TfrxDataBand4,
    // TfrxDataBand5, TfrxDataBand6, TfrxDialogPage, TfrxFooter, TfrxFrame,
    // TfrxGroupFooter, TfrxGroupHeader, TfrxHeader, TfrxHighlight,
    // TfrxLineView, TfrxMemoView, TfrxOverlay, TfrxPageFooter, TfrxPageHeader,
    // TfrxPictureView, TfrxReport, TfrxReportPage, TfrxReportSummary,
    // TfrxReportTitle, TfrxShapeView, TfrxSubreport, TfrxSysMemoView,
    // TfrxStyleItem, TfrxNullBand, TfrxCustomLineView, TfrxDataPage.
    static const std::vector<const platform::TClassInfo*> classes = {
        &TfrxFrame::StaticClassInfo(),
    };
    return classes;
}

void frxModelStartup()
{
    if (Started())
        return;
    frxCreateSharedObjects();
    frxCreateDrawText();
    // The hidden parent form of dialog controls needs the widget
    // application; without one (tools, tests of the model alone) it waits for
    // its first use. The screen cursors "frxHAND", "frxZOOM" and "frxFORMAT"
    // are our own pictures.
    if (QCoreApplication::instance() != nullptr && QCoreApplication::instance()->inherits("QApplication"))
        frxDialogHostForm();
    platform::RegisterCursor(crHand, platform::DrawnCursor(platform::TDrawnCursor::Hand));
    platform::RegisterCursor(crZoom, platform::DrawnCursor(platform::TDrawnCursor::Zoom));
    platform::RegisterCursor(crFormat, platform::DrawnCursor(platform::TDrawnCursor::Format));
    for (const platform::TClassInfo* cls : frxStreamedClasses())
        platform::RegisterClass(*cls);
    frxSetScriptMessagesHandler([](const QStringList& texts) {
        const QStringList& keys = frxScriptMessageKeys();
        for (int i = 0; i < texts.size() && i < keys.size(); ++i)
            fsSetMessage(keys[i], texts[i]);
    });
    frxResources().UpdateFSResources();
    Started() = true;
}

void frxModelShutdown()
{
    if (!Started())
        return;
    frxSetScriptMessagesHandler(nullptr);
    // Clearing the remembered connections joins here with the connections.
    frxFreeDialogHostForm();
    frxFreeObjectCollection();
    const auto& classes = frxStreamedClasses();
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        platform::UnRegisterClass(**it);
    frxFreeDrawText();
    frxFreeSharedObjects();
    Started() = false;
}

} // namespace vizadivive
