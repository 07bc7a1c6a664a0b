#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The small borderless window that shows what a long operation (building,
// printing, exporting) is doing, with an optional bar and Cancel button. The
// caller polls Terminated to learn that the user cancelled. The window that
// was active when it was made (else the modal window the input goes back
// to) is disabled while it exists, and the progress window belongs to it:
// it stays above that window, and that window, though modal, never blocks
// its Cancel button.
namespace vizadivive {

class TfrxProgress : public QWidget {
public:
    explicit TfrxProgress(QWidget* parent = nullptr);
    ~TfrxProgress() override;

    // Starts showing an operation: the bar runs from 0 to MaxValue, Cancel is
    // shown when Canceled is set, the bar when Progress is set; pumps
    // messages once.
    void Execute(int MaxValue, const QString& Msg, bool Canceled, bool Progress);
    // One step forward, never past the bar's maximum.
    void Tick();
    void Reset() { SetPosition(0); }

    int Position() const { return FPosition; }
    // Moves the bar, brings the window to the front and pumps messages once.
    void SetPosition(int Value);
    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& Value);
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value);
    bool Terminated() const { return FTerminated; }
    // True also closes the window.
    void SetTerminated(bool Value);

    QFrame* Panel1;
    QLabel* LMessage;
    QProgressBar* Bar;
    QPushButton* CancelB;

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void EnableActiveForm();

    bool FTerminated = false;
    int FPosition = 0;
    QString FMessage;
    bool FShowProgress = true;
    // Guarded: the form may go away before the window does.
    QPointer<QWidget> FActiveForm;
};

} // namespace vizadivive
