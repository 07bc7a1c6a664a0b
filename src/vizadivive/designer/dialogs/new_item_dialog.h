#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QTabWidget;

// What the designer's "New..." command shows: every registered wizard on
// one tab, the template files on the other. OK runs the chosen wizard, or
// starts a new report from the chosen template, as a copy of it or
// inheriting from it.
namespace vizadivive {

class TfrxCustomDesigner;

class TfrxNewItemForm : public QDialog {
public:
    explicit TfrxNewItemForm(TfrxCustomDesigner* designer, QWidget* parent = nullptr);

    // With OK the chosen item is carried out once the dialog is hidden.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void RunWizard(int index);
    // The save question first; a template that does not load leaves the
    // report as it was and shows why.
    void StartFromTemplate(const QString& fileName);

    TfrxCustomDesigner* designer_;
    QStringList templates_;
    bool filled_ = false;
    QTabWidget* pages_;
    QListWidget* itemsLV_;
    QListWidget* templateLV_;
    QCheckBox* inheritCB_;
};

} // namespace vizadivive
