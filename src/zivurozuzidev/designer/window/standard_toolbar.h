#pragma once

#include "zivurozuzidev/preview/controls/toolbars.h"

#include <QString>

namespace platform {
class TImageList;
}

// The designer window's standard toolbar and the File menu that carries the
// same commands: the buttons and items are made once with the window, take
// their hints and captions from the user-text table and start the window's
// own commands.
namespace zivurozuzidev {

class TRMDesignerForm;
class TRMToolbarButton;

// The window's image strip for its toolbar and menus.
inline const QString RMStandardButtonsResource = QStringLiteral(":/zivurozuzidev/designer/standard_buttons.bmp.gz");
// Fills list from the strip (registering the designer's resources first).
bool RMLoadStandardButtons(platform::TImageList& list);

class TRMToolbarStandard : public TRMDockableToolbar {
public:
    KELVORA_CLASS(TRMToolbarStandard)
    explicit TRMToolbarStandard(TRMDesignerForm& form);

    // The hints from the user-text table (each only when its text exists).
    void Localize();

    TRMDesignerForm* FDesignerForm;
    TRMToolbarButton* btnPrint;
    TRMToolbarButton* btnPreview;
};

} // namespace zivurozuzidev
