#pragma once

#include <QComboBox>
#include <QLineEdit>

#include <functional>

// The flat text controls of the second engine's windows: an edit and a
// combo box that paint a thin frame of their own, plain while the control
// rests and highlighted while it has the focus or the mouse (or, for the
// combo box, its list is open), with a flat drop-down button.
namespace zivurozuzidev {

// A single-line edit without a frame of its own: its outer three pixels
// are a flat frame it paints itself, and its height follows its font.
class TRMEdit : public QLineEdit {
public:
    explicit TRMEdit(QWidget* parent = nullptr);

    bool MouseInControl() const { return mouseInControl_; }
    // The font's text height plus the frame.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitHeight();
    void UpdateColors();

    bool mouseInControl_ = false;
};

// A combo box with a flat frame and a flat drop-down button. The button is
// the system's scroll-bar width plus two pixels wide; the frame stays hot
// while the list is open, even when the mouse has left the control.
class TRMCustomComboBox97 : public QComboBox {
public:
    // Editable text, no drop-down button; editable text with the button;
    // a fixed list with the button.
    enum TStyle { csDropDown, csSimple, csDropDownList };

    explicit TRMCustomComboBox97(QWidget* parent = nullptr);

    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    TStyle Style() const { return style_; }
    void SetStyle(TStyle value);
    // The colour of the text area while enabled (the window colour by
    // default); a disabled control shows its parent's colour.
    QColor Color() const { return color_; }
    void SetColor(const QColor& value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }
    int ButtonWidth() const { return buttonWidth_; }
    bool DroppedDown() const { return droppedDown_; }
    bool MouseInControl() const { return mouseInControl_; }
    // The frame is drawn highlighted: the mouse is over the control, it
    // has the focus, or its list is open.
    bool Hot() const;

    void showPopup() override;
    void hidePopup() override;

    std::function<void()> OnDropDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The frame and the button over what the control painted.
    void PaintFlatFrame(QPainter& painter);
    // The text area inside the frame, left of the button.
    QRect TextRect() const;

private:
    void MouseLeft();
    void PlaceEditor();

    bool droppedDown_ = false;
    bool flat_ = true;
    TStyle style_ = csDropDown;
    QColor color_;
    int buttonWidth_ = 0;
    bool mouseInControl_ = false;
};

// The published form, as the designer's toolbars and dialogs place it.
class TRMComboBox97 : public TRMCustomComboBox97 {
public:
    using TRMCustomComboBox97::TRMCustomComboBox97;
};

} // namespace zivurozuzidev
