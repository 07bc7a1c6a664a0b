#pragma once

#include <QWidget>
#include <vector>

class QMenu;
class QToolButton;

// The object palette at the left of the page editor: the arrow, the
// built-in tools of the page kind, the add-ins registered for it and group
// buttons whose menu lists further objects. Pressing a tool arms it on the
// design surface; the buttons scroll when they do not fit.
namespace zivurozuzidev {

class TRMReportPageEditor;

class TRMToolbarComponent : public QWidget {
public:
    TRMToolbarComponent(TRMReportPageEditor& editor, QWidget* parent);

    // Rebuilds the object buttons when the current page's kind changed
    // since the last build; the armed tool then returns to the arrow.
    void CreateObjects();
    // Puts the arrow down: nothing armed.
    void ClickNoSelect();
    int SelectedObjIndex() const;
    QToolButton* btnNoSelect() const { return FBtnNoSelect; }
    QToolButton* ObjectBand() const { return FObjectBand; }
    QToolButton* BtnMemoView() const { return FBtnMemoView; }
    QToolButton* BtnUp() const { return FBtnUp; }
    QToolButton* BtnDown() const { return FBtnDown; }
    // The object buttons in their order, shown or not.
    const std::vector<QToolButton*>& ObjectButtons() const { return buttons_; }
    // The menu of the last group button pressed.
    QMenu* GroupMenu() const { return FPopupMenuComponent; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A tool button showing the picture of the resource glyph.
    QToolButton* AddButton(int tag, const QString& hint, const QString& name, const QString& glyph);
    void ToolClick(int tag);
    void GroupClick(QToolButton* button, const QString& group);
    void Layout();

    TRMReportPageEditor& editor_;
    QToolButton* FBtnNoSelect;
    QToolButton* FBtnUp;
    QToolButton* FBtnDown;
    QToolButton* FBtnMemoView = nullptr;
    QToolButton* FObjectBand = nullptr;
    QMenu* FPopupMenuComponent;
    std::vector<QToolButton*> buttons_;
    int FControlIndex = 0;
    int FOldPageType = -1;
    bool FBusy = false;
};

} // namespace zivurozuzidev
