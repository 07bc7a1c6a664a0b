#pragma once

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

// The numeric controls of the second engine's dialogs: a spin edit (a
// number with up and down arrows, whole or with decimals, kept in a range),
// the arrows it uses, and a stand-alone spin button split by its diagonal
// that repeats while held.
namespace zivurozuzidev {

// The two step buttons beside a spin edit. Every press is one step: the
// upper half steps up, the lower half down.
class TRxUpDown : public QWidget {
public:
    enum TButton { btNext, btPrev };

    explicit TRxUpDown(QWidget* parent = nullptr);

    std::function<void(TButton button)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class TPressed { None, Upper, Lower };
    TPressed pressed_ = TPressed::None;
    // A click handler that presses again does not step twice.
    bool changing_ = false;
};

enum TRMValueType { rmvtInteger, rmvtFloat };

// A number in an edit. Reading the value never fails: empty text and "-"
// read 0, text that is no number reads MinValue; but leaving the edit (or
// pressing Enter) with such text shows the last number it held again, so a
// slip of the keyboard never becomes the lower bound. Leaving it with a
// number out of range shows the nearest bound. Writing the value keeps it
// in range (no range when MinValue equals MaxValue) and shows it with
// Decimal decimals, or rounded for whole numbers.
class TRMSpinEdit : public QLineEdit {
public:
    explicit TRMSpinEdit(QWidget* parent = nullptr);
    ~TRMSpinEdit() override;

    double Value() const;
    void SetValue(double value);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }

    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }
    double Increment() const { return increment_; }
    void SetIncrement(double value) { increment_ = value; }
    int Decimal() const { return decimal_; }
    void SetDecimal(int value);
    TRMValueType ValueType() const { return valueType_; }
    void SetValueType(TRMValueType value);
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool value);
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool value);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }

    TRxUpDown* UpDown() const { return upDown_; }

    // Shows the last number again when the text is none, and brings a
    // number out of range to the nearest bound, as leaving the edit does.
    // Dialogs call it before they read the value.
    void Commit();

    // The text changed by typing or a step (once per step).
    std::function<void()> OnChange;
    // After a step up or down, also when the value stayed at its bound.
    std::function<void()> OnTopClick;
    std::function<void()> OnBottomClick;

protected:
    // Whether a typed character may go into the text.
    virtual bool IsValidChar(QChar key) const;
    virtual void UpClick();
    virtual void DownClick();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double Clamp(double value) const;
    // The text as a number; false for text that is none (empty text and
    // "-" read 0 and count as numbers).
    bool ReadText(double& value) const;
    void ShowValue(double value);
    void Step(double delta);
    void PlaceArrows();
    void ArrowClicked(TRxUpDown::TButton button);

    double minValue_ = 0;
    double maxValue_ = 2147483647;
    double increment_ = 1;
    int decimal_ = 2;
    bool changing_ = false;
    bool editorEnabled_ = true;
    TRMValueType valueType_ = rmvtInteger;
    bool arrowKeys_ = true;
    bool autoSelect_ = true;
    double lastValid_ = 0;
    TRxUpDown* upDown_;
};

// The repeat clock of a held spin button. The default runs on a Qt timer;
// tests put in their own to step time themselves.
class TRMRepeatTimer {
public:
    virtual ~TRMRepeatTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual int Interval() const = 0;
    // Called at each tick.
    std::function<void()> OnTimer;
};

enum TRMSpinButtonState { rmsbNotDown, rmsbTopDown, rmsbBottomDown };

// A square button split by the diagonal from its lower-left to its
// upper-right corner: the upper part steps up, the lower part down. Held,
// it repeats after 400 ms, then every 100 ms.
class TRMSpinButton : public QWidget {
public:
    explicit TRMSpinButton(QWidget* parent = nullptr);
    ~TRMSpinButton() override;

    TRMSpinButtonState Down() const { return down_; }
    void SetDown(TRMSpinButtonState value);
    // The control that takes the focus when the button is pressed.
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* value) { focusControl_ = value; }
    // Replaces the repeat clock (made on first need otherwise).
    void SetRepeatTimer(std::unique_ptr<TRMRepeatTimer> timer);
    TRMRepeatTimer* RepeatTimer() const { return repeatTimer_.get(); }
    // The part a point belongs to: the lower one below the diagonal.
    TRMSpinButtonState PartAt(const QPoint& point) const;
    // The picture of a state at the current size.
    QImage Face(TRMSpinButtonState state) const;

    std::function<void()> OnTopClick;
    std::function<void()> OnBottomClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Click(TRMSpinButtonState part);
    void RepeatTick();
    void BuildFaces();

    TRMSpinButtonState down_ = rmsbNotDown;
    TRMSpinButtonState lastDown_ = rmsbNotDown;
    bool dragging_ = false;
    bool invalidate_ = true;
    QSize facesSize_;
    QImage notDown_, topDown_, bottomDown_;
    std::unique_ptr<TRMRepeatTimer> repeatTimer_;
    QPointer<QWidget> focusControl_;
};

} // namespace zivurozuzidev
