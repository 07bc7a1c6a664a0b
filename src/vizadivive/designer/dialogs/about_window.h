#pragma once

#include <QDialog>

// The designer's about window: this program's name, version and credits.
namespace vizadivive {

class TfrxAboutForm : public QDialog {
public:
    explicit TfrxAboutForm(QWidget* owner = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vizadivive
