#pragma once

#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

// The options dialogs of the text and CSV exports. Each shows the filter's
// options when made and copies them back when closed, whichever button
// closed it.
namespace zivurozuzidev {

class TRMTextExport;
class TRMCSVExport;

class TRMTXTExportForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMTXTExportForm)
    explicit TRMTXTExportForm(platform::TComponent* owner);

    // Shows the filter's options, runs the dialog, copies the options back
    // and answers the modal result.
    int Execute(TRMTextExport& filter);

    platform::TCheckBox* CB1;
    platform::TCheckBox* CB2;
    platform::TCheckBox* CB3;
    platform::TCheckBox* CB4;
    platform::TCheckBox* CB5;
    platform::TLabel* Label1;
    platform::TEdit* E1;
    platform::TEdit* E2;
    platform::TButton* btnOK;
    platform::TButton* btnCancel;

private:
    void Localize();
};

class TRMCSVExportForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMCSVExportForm)
    explicit TRMCSVExportForm(platform::TComponent* owner);

    int Execute(TRMCSVExport& filter);

    platform::TCheckBox* CB1;
    platform::TCheckBox* CB2;
    platform::TLabel* Label1;
    platform::TEdit* E1;
    platform::TEdit* E2;
    platform::TLabel* Label2;
    platform::TEdit* E3;
    platform::TButton* btnOK;
    platform::TButton* btnCancel;

private:
    void Localize();
};

} // namespace zivurozuzidev
