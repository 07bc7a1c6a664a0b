#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QToolBar;
class QToolButton;

// The object palette on the left of the designer window: the six tool
// buttons, one button per registered object kind and one per category, and
// what choosing them does on the workspace; the bands menu; inserting the
// object the workspace reports.
namespace vizadivive {

class TfrxComponent;
class TfrxDesignerForm;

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
    // The one routine behind every formatting control, keyed by its tag:
    // every selected object that may be modified takes the change.
    void ToolButtonClick(QWidget* sender);
    // The colour the next colour command applies.
    quint32 Color = 0;

private:
    void ToolClick(QToolButton* button);
    void ObjectClick(int registryIndex);
    void CategoryClick(QToolButton* button, const QString& category);
    QToolButton* AddButton(const QString& name, int imageIndex, int tag);
    // A toolbar shows and hides its buttons through their actions.
    void SetShown(QToolButton* button, bool shown);

    TfrxDesignerForm& form_;
    QToolBar* toolbar_;
    std::vector<QToolButton*> tools_;
    // Object and category buttons with their registry indexes.
    std::vector<std::pair<QToolButton*, int>> entries_;
    QHash<QToolButton*, QAction*> placed_;
};

} // namespace vizadivive
