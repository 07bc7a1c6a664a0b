/*
 * Runs the report master's dialog and keeps the resulting report as bytes in a memory stream,
 * which GetReportStream copies out afterwards. DoCreateReport has to succeed first; a cancelled or
 * refused run leaves the bytes of the last success in place.
 */
#include "zivurozuzidev/gridreport/dialogs/grid_simple_wizard.h"

#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/gridreport/model/report_master.h"

namespace zivurozuzidev {

TRMWizardGridSimple::TRMWizardGridSimple() : FStream(std::make_unique<platform::TMemoryStream>()) {}

// Defined here because the header only forward-declares TMemoryStream, and unique_ptr needs the
// full type to delete it.
TRMWizardGridSimple::~TRMWizardGridSimple() = default;

const platform::TClassInfo& TRMWizardGridSimple::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMWizardGridSimple"), platform::TObject::StaticClassInfo(), {});
    return info;
}

bool TRMWizardGridSimple::DoCreateReport()
{
    TRMGridReportMaster master(nullptr);
    if (TRMKelvoraer* designer = RMCurrentDesigner())
        master.SetSourceReport(designer->Report());
    if (!master.DesignTemplate())
        return false;
    try {
        if (!master.CreateReport())
            return false;
    } catch (const ERMReportMasterError& refused) {
        platform::MessageBox(refused.Message(), ClassDescription(), platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    FStream->Clear();
    master.Report()->SaveToStream(*FStream);
    return true;
}

void TRMWizardGridSimple::GetReportStream(platform::TMemoryStream& stream)
{
    // Saving leaves the position behind the last byte written, so the copy needs a rewind first.
    FStream->SetPosition(0);
    stream.CopyFrom(*FStream, FStream->Size());
}

} // namespace zivurozuzidev
