#pragma once

#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

class QSpinBox;
class QTabBar;

// The HTML export's options: pictures and frames on the first sheet, the
// single file and the navigator on the second. Shown with the filter's
// values; OK takes them all back, Cancel nothing.
namespace zivurozuzidev {

class TRMHTMExport;

class TRMHTMLExportForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMHTMLExportForm)
    explicit TRMHTMLExportForm(platform::TComponent* owner);
    ~TRMHTMLExportForm() override;
    int Execute(TRMHTMExport& filter);

    // The two sheets and the bar that switches between them.
    QTabBar* PageControl1;
    platform::TPanel* TabSheet1;
    platform::TPanel* TabSheet2;

    platform::TCheckBox* chkExportFrames;
    platform::TCheckBox* chkExportImages;
    platform::TGroupBox* gbExportImages;
    platform::TLabel* lblImageFormat;
    platform::TComboBox* cmbImageFormat;
    platform::TLabel* lblJPEGQuality;
    platform::TEdit* edJPEGQuality;
    QSpinBox* UpDown1;
    platform::TLabel* lblPixelFormat;
    platform::TComboBox* cmbPixelFormat;
    platform::TLabel* lblImageDirectory;
    platform::TEdit* edImageDirectory;
    platform::TButton* btnImages;
    platform::TCheckBox* chkCreateMHTFile;

    platform::TCheckBox* chkSingleFile;
    platform::TCheckBox* chkSepFilePerPage;
    platform::TCheckBox* chkShowNavigator;
    platform::TGroupBox* gbNavigator;
    platform::TPanel* shpBackColor;
    platform::TPanel* shpHoverForeColor;
    platform::TPanel* shpHoverBackColor;
    platform::TRadioButton* rbtnUseTextLinks;
    platform::TRadioButton* rbtnUseGraphicLinks;
    // The link settings of either kind; one shows at a time.
    platform::TPanel* pnlTextLinks;
    platform::TPanel* pnlGraphicLinks;
    platform::TEdit* edFirst;
    platform::TEdit* edPrev;
    platform::TEdit* edNext;
    platform::TEdit* edLast;
    platform::TButton* btnFont;
    platform::TEdit* edImgFirst;
    platform::TEdit* edImgPrev;
    platform::TEdit* edImgNext;
    platform::TEdit* edImgLast;

    platform::TButton* btnOK;
    platform::TButton* btnCancel;

private:
    void UpdateControls();
    // A swatch opens the colour dialog on a left click that did not move.
    void MakeSwatch(platform::TPanel* swatch);
    void ChooseFolder();

    std::unique_ptr<platform::TFont> linkFont_;
    QString outputFolder_;
    int pressX_ = 0;
    int pressY_ = 0;
};

} // namespace zivurozuzidev
