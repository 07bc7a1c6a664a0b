#pragma once

#include "platform/graphics/colors.h"
#include "vizadivive/designer/window/designer_settings.h"
#include "vizadivive/designer/workspace/workspace.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QWidget;

// The designer window's own preferences: grid and units, fonts, colours and
// band behaviour. The dialog shows a copy of the window's settings; after OK
// the window takes them back through Apply. Every number is checked before
// anything is written, so a rejected entry keeps the dialog open and the
// window untouched.
namespace vizadivive {

class TfrxOptionsEditor : public QDialog {
public:
    explicit TfrxOptionsEditor(QWidget* owner = nullptr);
    ~TfrxOptionsEditor() override;

    // Fills the controls. On a dialog or character grid the units and the
    // three paper grid steps are not offered; startupOffered says whether the
    // window offers the start-up screen at all.
    void Load(const TfrxDesignerSettings& settings, TfrxGridType gridType, bool startupOffered);
    // Writes the edited options into settings; call after the dialog closed
    // with OK. Options the dialog does not edit keep their values.
    void Apply(TfrxDesignerSettings& settings) const;

    // Puts the window back to its built-in layout and options; the dialog
    // then closes with OK, so Apply lays the controls over that state.
    std::function<void()> OnRestoreDefaults;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Numbers {
        double grid[4] = {};
        int gap = 0;
        int codeSize = 0;
        int memoSize = 0;
    };
    // The numbers typed, or false after the first bad one was shown.
    bool ReadNumbers(Numbers& numbers) const;
    void ChooseColor(platform::TColor& color, QWidget* sample);
    void RestoreDefaults();

    Numbers numbers_;
    platform::TColor workspaceColor_ = platform::clWindow;
    platform::TColor toolsColor_ = platform::clWindow;
    QRadioButton* cm_;
    QRadioButton* inches_;
    QRadioButton* pixels_;
    QLineEdit* cmE_;
    QLineEdit* inchesE_;
    QLineEdit* pixelsE_;
    QLineEdit* dialogE_;
    QCheckBox* showGrid_;
    QCheckBox* alignGrid_;
    QComboBox* codeFont_;
    QComboBox* codeSize_;
    QComboBox* memoFont_;
    QComboBox* memoSize_;
    QCheckBox* objectFont_;
    QWidget* workspaceSample_;
    QWidget* toolSample_;
    QCheckBox* lcd_;
    QCheckBox* editAfterIns_;
    QCheckBox* freeBands_;
    QLineEdit* gap_;
    QCheckBox* bandCaptions_;
    QCheckBox* dropFields_;
    QCheckBox* startup_;
};

} // namespace vizadivive
