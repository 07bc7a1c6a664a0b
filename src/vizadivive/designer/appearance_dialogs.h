#pragma once

#include "vizadivive/model/fills.h"
#include "vizadivive/model/frame.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

// The modal dialogs that edit how an object looks. Each works on its own
// copy; the caller reads the result only after the dialog closed with OK.
// OK first reads every number field: a text that is not a number keeps the
// dialog open with that field focused and selected and the conversion
// message shown, so a rejected edit never reaches the object.
namespace vizadivive {

class TfrxColorComboBox;
class TfrxFrameSampleControl;
class TfrxLineStyleControl;

// The text of a designer key, or fallback while the table has none.
QString frxDesignerText(const QString& key, const QString& fallback);

class TfrxFrameEditorForm : public QDialog {
public:
    explicit TfrxFrameEditorForm(QWidget* owner = nullptr);
    ~TfrxFrameEditorForm() override;

    // The working frame; reading it after OK gives the result.
    const TfrxFrame* Frame() const { return frame_.get(); }
    // Copies value into the working frame and shows it.
    void SetFrame(const TfrxFrame* value);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SideClicked(quint8 side, bool state);
    void AllClicked();
    void NoneClicked();
    void ShadowWidthEdited(const QString& text);
    // Shows the frame in the controls; the line settings stay as they are.
    void Refresh();
    // The line width typed, or none after the conversion message was shown.
    bool ReadLineWidth(double& width);

    std::unique_ptr<TfrxFrame> frame_;
    TfrxFrameSampleControl* sample_;
    TfrxLineStyleControl* lineStyle_;
    TfrxColorComboBox* lineColor_;
    TfrxColorComboBox* shadowColor_;
    QComboBox* lineWidth_;
    QComboBox* shadowWidth_;
    QCheckBox* shadow_;
    QLabel* shadowWidthL_;
    QLabel* shadowColorL_;
    QToolButton* top_;
    QToolButton* bottom_;
    QToolButton* left_;
    QToolButton* right_;
    bool refreshing_ = false;
};

} // namespace vizadivive
