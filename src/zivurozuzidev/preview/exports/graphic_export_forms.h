#pragma once

#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

class QSpinBox;

// The options dialogs of the picture exports. Each shows the filter's
// options when run and takes them back only on OK, which it refuses, with a
// message, while a scale is no number, not above 0, or makes the pages'
// pictures too large.
namespace zivurozuzidev {

class TRMGraphicExport;
class TRMJPEGExport;
class TRMBMPExport;
class TRMTiffExport;

class TRMGraphicExportForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMGraphicExportForm)

    platform::TLabel* Label1;
    platform::TEdit* edScaleX;
    platform::TEdit* edScaleY;
    platform::TButton* btnOK;
    platform::TButton* btnCancel;

protected:
    // A form of that name and caption whose buttons stand at buttonsTop.
    TRMGraphicExportForm(platform::TComponent* owner, const QString& name, int captionId, int buttonsTop);
    // Shows the scales, runs the dialog and takes the scales back on OK.
    int Run(TRMGraphicExport& filter);
    // A pixel-format box at top: device, 1, 4, 8, 15, 16, 24 and 32 bits.
    platform::TComboBox* AddPixelFormats(int top);

private:
    void OkClick();

    TRMGraphicExport* filter_ = nullptr;
};

class TRMJPEGExportForm : public TRMGraphicExportForm {
public:
    KELVORA_CLASS(TRMJPEGExportForm)
    explicit TRMJPEGExportForm(platform::TComponent* owner);
    int Execute(TRMJPEGExport& filter);

    platform::TCheckBox* chkGrayscale;
    platform::TCheckBox* chkProgressiveEncoding;
    platform::TLabel* lblQuality;
    platform::TEdit* edQuality;
    QSpinBox* UpDown1;
    platform::TComboBox* cmbPixelFormat;
};

class TRMBMPExportForm : public TRMGraphicExportForm {
public:
    KELVORA_CLASS(TRMBMPExportForm)
    explicit TRMBMPExportForm(platform::TComponent* owner);
    int Execute(TRMBMPExport& filter);

    platform::TCheckBox* chkMonochrome;
    platform::TComboBox* cmbPixelFormat;

protected:
    TRMBMPExportForm(platform::TComponent* owner, const QString& name);
    // Monochrome and the pixel format of any filter that has them.
    template <class F>
    int ExecuteFor(F& filter);
};

// The TIFF export's options: the bitmap export's dialog, caption and all.
class TRMTiffExportForm : public TRMBMPExportForm {
public:
    KELVORA_CLASS(TRMTiffExportForm)
    explicit TRMTiffExportForm(platform::TComponent* owner);
    int Execute(TRMTiffExport& filter);
};

class TRMWMFExportForm : public TRMGraphicExportForm {
public:
    KELVORA_CLASS(TRMWMFExportForm)
    explicit TRMWMFExportForm(platform::TComponent* owner);
    int Execute(TRMGraphicExport& filter) { return Run(filter); }
};

class TRMEMFExportForm : public TRMGraphicExportForm {
public:
    KELVORA_CLASS(TRMEMFExportForm)
    explicit TRMEMFExportForm(platform::TComponent* owner);
    int Execute(TRMGraphicExport& filter) { return Run(filter); }
};

} // namespace zivurozuzidev
