#pragma once

#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

class QSpinBox;

// The options dialog of the spreadsheet export: the file, the pages, and
// how the pages become sheets and cells. It shows the filter's options when
// run and takes them back on OK, which it refuses while the file name is
// empty.
namespace zivurozuzidev {

class TRMXLSExport;

class TRMXLSExportForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMXLSExportForm)
    explicit TRMXLSExportForm(platform::TComponent* owner);

    int Execute(TRMXLSExport& filter);

    platform::TLabel* lblExportFileName;
    platform::TEdit* edtExportFileName;
    platform::TButton* btnFileName;
    platform::TGroupBox* gbPageRange;
    platform::TRadioButton* rdbPrintAll;
    platform::TRadioButton* rbdPrintCurPage;
    platform::TRadioButton* rbdPrintPages;
    platform::TEdit* edtPages;
    platform::TLabel* lblPageRangeHint;
    platform::TGroupBox* gbOptions;
    platform::TCheckBox* chkShowAfterGenerate;
    platform::TCheckBox* chkExportFrames;
    platform::TCheckBox* chkExportImages;
    platform::TLabel* lblPagesOfSheet;
    platform::TEdit* edPages;
    QSpinBox* UpDown2;
    platform::TCheckBox* chkWYB;
    platform::TCheckBox* CheckBox1;
    platform::TGroupBox* gbImage;
    platform::TLabel* lblImageFormat;
    platform::TComboBox* cmbImageFormat;
    platform::TLabel* lblJPEGQuality;
    platform::TEdit* edJPEGQuality;
    QSpinBox* UpDown1;
    platform::TLabel* lblPixelFormat;
    platform::TComboBox* cmbPixelFormat;
    platform::TButton* btnOK;
    platform::TButton* btnCancel;

private:
    void ChooseFile();
    // The JPEG quality is editable only for JPEG pictures being exported.
    void UpdateImageControls();
    // OK goes through only with a file name.
    void OkClick();
};

} // namespace zivurozuzidev
