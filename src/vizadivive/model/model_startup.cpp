/*
 * Brings the report model up and takes it down again, guarded by one process-wide flag. Start-up
 * makes the shared objects first, then registers cursors, streamed classes and dot-matrix palette
 * entries, connects the script messages and enrols the module. Shut-down disconnects the module
 * and the messages before it frees anything, unregisters the classes in reverse and drops the
 * shared objects last. Both calls do nothing when the flag already has the state they lead to.
 */
#include "vizadivive/model/model_startup.h"

#include "platform/widgets/cursors.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/report_module.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/interfaces/shared_objects.h"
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

// Built on the first call and kept for the life of the process. The entries point at the static
// records of the classes, so they stay valid and can be compared by address. Start-up walks the
// list forwards and shut-down backwards, so a class added here is covered by both.
const std::vector<const platform::TClassInfo*>& frxStreamedClasses()
{
    // The fixed registration order.
    static const std::vector<const platform::TClassInfo*> classes = {
        &TfrxChild::StaticClassInfo(),          &TfrxColumnFooter::StaticClassInfo(),
        &TfrxColumnHeader::StaticClassInfo(),   &TfrxCustomMemoView::StaticClassInfo(),
        &TfrxMasterData::StaticClassInfo(),     &TfrxDetailData::StaticClassInfo(),
        &TfrxSubdetailData::StaticClassInfo(),  &TfrxDataBand4::StaticClassInfo(),
        &TfrxDataBand5::StaticClassInfo(),      &TfrxDataBand6::StaticClassInfo(),
        &TfrxDialogPage::StaticClassInfo(),     &TfrxFooter::StaticClassInfo(),
        &TfrxFrame::StaticClassInfo(),          &TfrxGroupFooter::StaticClassInfo(),
        &TfrxGroupHeader::StaticClassInfo(),    &TfrxHeader::StaticClassInfo(),
        &TfrxHighlight::StaticClassInfo(),      &TfrxLineView::StaticClassInfo(),
        &TfrxMemoView::StaticClassInfo(),       &TfrxOverlay::StaticClassInfo(),
        &TfrxPageFooter::StaticClassInfo(),     &TfrxPageHeader::StaticClassInfo(),
        &TfrxPictureView::StaticClassInfo(),    &TfrxReport::StaticClassInfo(),
        &TfrxReportPage::StaticClassInfo(),     &TfrxReportSummary::StaticClassInfo(),
        &TfrxReportTitle::StaticClassInfo(),    &TfrxShapeView::StaticClassInfo(),
        &TfrxSubreport::StaticClassInfo(),      &TfrxSysMemoView::StaticClassInfo(),
        &TfrxStyleItem::StaticClassInfo(),      &TfrxNullBand::StaticClassInfo(),
        &TfrxCustomLineView::StaticClassInfo(), &TfrxDataPage::StaticClassInfo(),
    };
    return classes;
}

void frxModelStartup()
{
    if (Started())
        return;
    // Objects already made on demand are kept, because creation fills empty slots only.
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
    // Registered after the streamed classes, which is why shut-down takes this list first.
    for (const platform::TClassInfo* cls : frxDotMatrixClasses())
        platform::RegisterClass(*cls);
    // The dot-matrix objects are offered on dot-matrix pages only.
    TfrxObjectCollection& palette = frxObjectCollection();
    palette.RegisterObject1(&TfrxDMPMemoView::StaticClassInfo(), nullptr, QString(), QString(), 0, 2, ctDMP);
    palette.RegisterObject1(&TfrxDMPLineView::StaticClassInfo(), nullptr, QString(), QString(), 0, 5, ctDMP);
    palette.RegisterObject1(&TfrxDMPCommand::StaticClassInfo(), nullptr, QString(), QString(), 0, 21, ctDMP);
    // Texts and keys are paired by position, and the loop ends with the shorter list: 3 texts
    // against 5 keys set the first 3 messages. The handler is installed before the resources are
    // told to update.
    frxSetScriptMessagesHandler([](const QStringList& texts) {
        const QStringList& keys = frxScriptMessageKeys();
        for (int i = 0; i < texts.size() && i < keys.size(); ++i)
            fsSetMessage(keys[i], texts[i]);
    });
    frxResources().UpdateFSResources();
    frxEnrolReportModelModule();
    // Set last, so a start-up that throws part way does not count as started.
    Started() = true;
}

void frxModelShutdown()
{
    if (!Started())
        return;
    frxWithdrawReportModelModule();
    frxSetScriptMessagesHandler(nullptr);
    // Clearing the remembered connections joins here with the connections.
    frxFreeDialogHostForm();
    frxFreeDesignRegistries();
    // Dot-matrix classes first, then the streamed ones, each list from its end: the exact reverse
    // of registration.
    for (const auto* list : {&frxDotMatrixClasses(), &frxStreamedClasses()}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            platform::UnRegisterClass(**it);
    }
    frxFreeDrawText();
    // The accessors create on demand, so code that asks for a shared object after this point gets
    // a new, empty one.
    frxFreeSharedObjects();
    Started() = false;
}

} // namespace vizadivive
