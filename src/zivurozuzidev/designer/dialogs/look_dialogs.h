#pragma once

#include "platform/graphics/colors.h"
#include "zivurozuzidev/core/model/designer_base.h"

#include <QDialog>
#include <QPushButton>
#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The dialogs of how objects look: the conditional highlight of text
// objects and the frame lines with the angled line of report objects.
// Each confirmed dialog changes every selected object of its kind as one
// undo step.
namespace zivurozuzidev {

// A button showing a colour; a click picks another in the colour dialog.
class TRMColorButton : public QPushButton {
public:
    explicit TRMColorButton(QWidget* parent = nullptr);
    platform::TColor CurrentColor() const { return color_; }
    void SetCurrentColor(platform::TColor value);

private:
    platform::TColor color_ = platform::clBlack;
};

class TRMHilightForm : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMHilightForm(QWidget* parent = nullptr);
    int ShowEditor(TRMView* view) override;

    QLineEdit* Edit1;
    QToolButton* btnExpr;
    QCheckBox* chkFontBold;
    QCheckBox* chkFontItalic;
    QCheckBox* chkFontUnderline;
    TRMColorButton* FBtnFontColor;
    QRadioButton* RB1;
    QRadioButton* RB2;
    TRMColorButton* FBtnBackColor;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TRMView* FView = nullptr;
};

class TRMFormFrameProp : public QDialog, public TRMObjEditorForm {
public:
    explicit TRMFormFrameProp(QWidget* parent = nullptr);
    int ShowEditor(TRMView* view) override;

    // Left, top, right, bottom.
    std::array<QCheckBox*, 4> chkVisible;
    std::array<QComboBox*, 4> EDStyle;
    std::array<QDoubleSpinBox*, 4> FBtnWidth;
    std::array<QCheckBox*, 4> chkDouble;
    // The angled lines, kinds 1 to 6.
    std::array<QToolButton*, 6> SpeedButtons;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace zivurozuzidev
