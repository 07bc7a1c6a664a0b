#pragma once

#include <QDialog>
#include <vector>

class QListWidget;

// Arranges the order in which a dialog page's controls take the focus: the
// order of the controls among their parent's children, which the window
// controls' focus chain follows.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxDialogControl;

class TfrxTabOrderEditorForm : public QDialog {
public:
    // The controls of the designer's first selected object are arranged, or
    // those of its page when nothing is selected; a selected control that
    // holds no controls stands for its parent.
    explicit TfrxTabOrderEditorForm(TfrxCustomDesigner* designer, QWidget* parent = nullptr);
    ~TfrxTabOrderEditorForm() override;

    // Any result but OK puts the children back in their first order.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void Move(int by);

    TfrxCustomDesigner* designer_;
    TfrxComponent* FParent = nullptr;
    std::vector<TfrxComponent*> FOldOrder;
    std::vector<TfrxDialogControl*> listed_;
    bool filled_ = false;
    QListWidget* controls_;
};

} // namespace vizadivive
