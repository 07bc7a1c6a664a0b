#pragma once

#include "platform/graphics/colors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;

// The object palette on the left of the designer window: the six tool
// buttons, one button per registered object kind and one per category, and
// what choosing them does on the workspace; the bands menu; inserting the
// object the workspace reports.
namespace vizadivive {

class TfrxComponent;
class TfrxDesignerForm;

enum class TfrxFrameStyle : quint8;
enum class TfrxPageKind : quint8 { pkCode, pkData, pkReport, pkDialog, pkDMP };

// The thirteen frame widths the frame toolbar offers, written with the
// system's decimal separator.
QStringList frxFrameWidthTexts();

class TfrxPalette {
public:
    // Fills the toolbar: tools, objects, then categories.
    TfrxPalette(TfrxDesignerForm& form, QToolBar* toolbar);

    // The tag of the six tool buttons.
    static constexpr int kToolTag = 1000;

    // Presses the select tool and shows the buttons the page kind offers.
    void UpdateVisibility(TfrxPageKind kind);
    // Whether a registry entry is offered on a page kind.
    static bool Offered(quint8 category, bool toolButton, TfrxPageKind kind);
    // The button of that object name, or nullptr.
    QToolButton* Button(const QString& name) const;
    // Presses the select tool (after an insertion).
    void SelectTool();

    // The workspace's finished insertion becomes an object of the page.
    void InsertObject();
    // Inserts a band of the bands menu's tag onto the current page.
    void InsertBand(int tag);
    // A child band under the selected band.
    void AddChildBand();
    // Disables the bands the current page already has.
    void PrepareBandsPopup();

    // The text and frame toolbars' controls; each carries its tag.
    void BuildFormattingBars(QToolBar* text, QToolBar* frame);
    // One button per registered toolbar wizard; the bar is shown only when
    // it has any.
    void BuildExtraTools(QToolBar* bar);
    // Hints and menu captions of the formatting controls from the user texts.
    void ApplyTexts();
    // The style box: "no style", then the report's style names.
    void FillStyles();
    // The one routine behind every formatting control, keyed by its tag:
    // every selected object that may be modified takes the change.
    void ToolButtonClick(QObject* sender);
    // The colour the next colour command applies.
    platform::TColor Color = 0;
    // The last colours chosen for text, fill and frame; their buttons show
    // them in a stripe.
    platform::TColor FontColor = 0;
    platform::TColor FillColor = 0;
    platform::TColor FrameColor = 0;
    // The frame style the next frame-style command applies.
    TfrxFrameStyle LineStyle{};

private:
    void ToolClick(QToolButton* button);
    void ObjectClick(int registryIndex);
    void CategoryClick(QToolButton* button, const QString& category);
    QToolButton* AddButton(const QString& name, int imageIndex, int tag);
    // A toolbar shows and hides its buttons through their actions.
    void SetShown(QToolButton* button, bool shown);
    void Dispatch(int tag, QObject* sender);
    // The colour picker under a colour button's arrow; tag names the kind.
    void DropDownColor(QToolButton* button, int tag);
    void DropDownLineStyle(QToolButton* button);
    void EditHighlight();
    void DrawStripes();
    // The nine dot-matrix style items show the first selected object's bits.
    void ShowDMPStyles();
    void RunExtraTool(int registryIndex);
    void PopupUnder(QMenu* menu, QToolButton* button);

    TfrxDesignerForm& form_;
    QToolBar* toolbar_;
    std::vector<QToolButton*> tools_;
    // Object and category buttons with their registry indexes.
    std::vector<std::pair<QToolButton*, int>> entries_;
    QHash<QToolButton*, QAction*> placed_;
};

} // namespace vizadivive
