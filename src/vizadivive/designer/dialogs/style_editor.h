#pragma once

#include "vizadivive/designer/dialogs/editor_dialog_support.h"

#include <memory>

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

// Edits the report's named styles on a working set: font, fill and frame
// with their apply switches, loaded from and saved to style files. OK hands
// the set to the report.
namespace vizadivive {

class TfrxStyleItem;
class TfrxStyles;

class TfrxStyleEditorForm : public TfrxEditorDialog {
public:
    explicit TfrxStyleEditorForm(QWidget* owner = nullptr, TfrxReport* report = nullptr);
    ~TfrxStyleEditorForm() override;

    const TfrxStyles& Styles() const { return *styles_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfrxStyleItem* Selected() const;
    // Lists the styles and selects the one at position (the last one when
    // position is past the end).
    void BuildList(int position);
    void UpdateControls();
    void Renamed(int row);
    void EditFill();
    void EditFont();
    void EditFrame();
    void Load();
    void Save();

    TfrxReport* report_;
    std::unique_ptr<TfrxStyles> styles_;
    bool prepared_ = false;
    bool locked_ = false;
    QListWidget* list_;
    QWidget* sample_;
    QPushButton* colorB_;
    QPushButton* fontB_;
    QPushButton* frameB_;
    QCheckBox* applyFillCB_;
    QCheckBox* applyFontCB_;
    QCheckBox* applyFrameCB_;
    QCheckBox* defCB_;
    QToolButton* deleteB_;
    QToolButton* editB_;
    QToolButton* loadB_;
};

} // namespace vizadivive
