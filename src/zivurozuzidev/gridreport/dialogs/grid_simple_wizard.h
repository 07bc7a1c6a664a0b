#pragma once

#include "zivurozuzidev/designer/wizards/wizard_registry.h"

#include <memory>

namespace platform {
class TMemoryStream;
}

// "Simple GridReport": the report master's dialog, then its grid report
// handed over as a report stream. Inside the designer the dialog offers the
// designed report's datasets and the cells refer to them as that report
// names them.
namespace zivurozuzidev {

class TRMWizardGridSimple : public TRMCustomReportWizard {
    KELVORA_CLASS(TRMWizardGridSimple)

public:
    TRMWizardGridSimple();
    ~TRMWizardGridSimple() override;

    static QString ClassDescription() { return QStringLiteral("Simple GridReport"); }

    // False when the dialog was cancelled or the tree could not be built
    // (said in a message).
    bool DoCreateReport() override;
    void GetReportStream(platform::TMemoryStream& stream) override;

private:
    // The last report made.
    std::unique_ptr<platform::TMemoryStream> FStream;
};

} // namespace zivurozuzidev
