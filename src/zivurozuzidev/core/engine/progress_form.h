#pragma once

#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

#include <QString>

// The small window a report shows while it builds, prints or exports: two
// lines of text, an optional bar and a Cancel button (Escape too) that asks
// the report to stop.
namespace zivurozuzidev {

class TRMCustomReport;

class TRMProgressForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMProgressForm)
    explicit TRMProgressForm(platform::TComponent* owner);
    ~TRMProgressForm() override;

    // Remembers the report, empties the second line and shows the bar only
    // when asked.
    void Init(TRMCustomReport* report, bool showProgressBar);

    platform::TButton* btnCancel;
    platform::TLabel* Label1;
    platform::TLabel* Label2;
    platform::TProgressBar* ProgressBar1;
    // The fixed start of Label1, which the report extends with the page number.
    QString FirstCaption;

private:
    void FormCreate();
    void btnCancelClick();

    TRMCustomReport* report_ = nullptr;
};

// The progress window made last and still there, or none: a dialog page
// hides it while its own form is up.
TRMProgressForm* RMActiveProgressForm();

} // namespace zivurozuzidev
