#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "vizadivive/model/components/frame.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

// The pop-up form and the small pickers of the designer and its dialogs: the
// colour and line-style pickers that drop down under a button, the frame
// preview with clickable sides, the line-style list and the colour combo box.
// They draw through the platform canvas, so their pictures are the same on
// every machine.
namespace vizadivive {

// Milliseconds of a monotonic clock.
qint64 frxTickCount();
// When a pop-up form last closed; a control that opens pop-ups ignores the
// click that made it close.
qint64& PopupCloseTick();

// The picker's 48 swatches in 6 rows of 8. Row 5 collects the colours chosen
// in the colour dialog while the program runs; its empty slots hold clBtnFace.
std::array<platform::TColor, 48>& SelectorColors();
// A colour not yet in the table goes into the first empty custom slot; when
// all are taken the oldest custom colour (slot 40) drops out.
void AddCustomColor(platform::TColor color);

// A borderless pop-up window that frees itself when it closes, noting the
// time in PopupCloseTick; the pickers, the inspector's lists and the code
// editor's completion drop down in it.
class TfrxPopupForm : public QWidget {
public:
    TfrxPopupForm();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// Paints a widget through a platform canvas on an image of its size, then
// copies the image in one block.
void frxPaintThroughCanvas(QWidget& widget, const std::function<void(platform::TCanvas&)>& paint);

// A picker on its own pop-up form, placed under the control that opened it.
// The form owns the picker and frees both when it closes.
class TfrxCustomSelector : public QWidget {
public:
    TfrxPopupForm* PopupForm() const { return form_; }
    // The highlight of the cell under (x, y): a frame drawn on the next paint.
    virtual void Highlight(int x, int y, bool pressed) = 0;
    virtual void PaintOn(platform::TCanvas& canvas);
    int Tag() const { return tag_; }

protected:
    TfrxCustomSelector(QWidget* owner, int clWidth, int clHeight);
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void HideForm();

private:
    TfrxPopupForm* form_;
    int tag_ = 0;
};

class TfrxColorSelector : public TfrxCustomSelector {
public:
    // Opens the picker under owner; the pop-up form owns it.
    static TfrxColorSelector* Open(QWidget* owner);

    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    const QString& BtnCaption() const { return btnCaption_; }
    void SetBtnCaption(const QString& value) { btnCaption_ = value; }
    std::function<void(TfrxColorSelector*)> OnColorChanged;

    void Highlight(int x, int y, bool pressed) override;
    void PaintOn(platform::TCanvas& canvas) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit TfrxColorSelector(QWidget* owner);

    platform::TColor color_ = platform::clNone;
    QString btnCaption_ = QStringLiteral("Other...");
    platform::TRect highlight_{};
};

class TfrxLineSelector : public TfrxCustomSelector {
public:
    static TfrxLineSelector* Open(QWidget* owner);

    int Style() const { return style_; }
    std::function<void(TfrxLineSelector*)> OnStyleChanged;

    void Highlight(int x, int y, bool pressed) override;
    void PaintOn(platform::TCanvas& canvas) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit TfrxLineSelector(QWidget* owner);

    int style_ = 0;
    int highlightRow_ = -1;
    bool highlightPressed_ = false;
};

// The row of a line-style list under y: 16 pixels a row from y 5, clamped to 0 … 5.
int frxLineStyleRow(int y);

// The frame preview of the frame dialog: clicking near a side asks to
// toggle that side.
class TfrxFrameSampleControl : public QWidget {
public:
    explicit TfrxFrameSampleControl(QWidget* parent = nullptr);

    const TfrxFrame* Frame() const { return frame_; }
    void SetFrame(const TfrxFrame* value);
    // The side whose zone holds (x, y), or 0.
    quint8 SideAt(int x, int y) const;
    // The side and whether it is to be added (true) or removed.
    std::function<void(quint8 side, bool state)> OnFrameLineClicked;

    void PaintOn(platform::TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TfrxFrame* frame_ = nullptr;
};

class TfrxLineStyleControl : public QWidget {
public:
    explicit TfrxLineStyleControl(QWidget* parent = nullptr);

    TfrxFrameStyle Style() const { return style_; }
    void SetStyle(TfrxFrameStyle value);
    std::function<void(TfrxLineStyleControl*)> OnStyleChanged;

    void PaintOn(platform::TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrxFrameStyle style_ = TfrxFrameStyle::fsSolid;
};

// A colour chooser that looks like a combo box and drops down the colour picker.
class TfrxColorComboBox : public QWidget {
public:
    explicit TfrxColorComboBox(QWidget* parent = nullptr);

    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value);
    bool ShowColorName() const { return showColorName_; }
    void SetShowColorName(bool value);
    std::function<void(TfrxColorComboBox*)> OnColorChanged;
    // The picker last opened, while its form lives.
    TfrxColorSelector* OpenSelector() const;

    // "clRed" as "Red", "$00FF8040" as "$FF8040".
    static QString ColorCaption(platform::TColor color);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QComboBox* combo_;
    platform::TColor color_ = platform::clNone;
    bool showColorName_ = false;
    bool blockPopup_ = false;
    QPointer<TfrxColorSelector> selector_;
};

} // namespace vizadivive
