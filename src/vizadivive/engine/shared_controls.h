#pragma once

#include "platform/graphics/colors.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QToolButton>
#include <functional>
#include <memory>

// The controls the VizaDivive windows share: the scrolling page area base,
// the flat combo box, the font-name box with its recent fonts, and the edit
// with a button.
namespace vizadivive {

// Blends per channel: a is colour 1's share in percent when below 100, else
// in per mille. System colours are resolved first.
platform::TColor MixColors(platform::TColor color1, platform::TColor color2, int a);

// The scroll codes a scroll bar reports, per axis.
enum TfrxScrollCode {
    SB_LINEUP,
    SB_LINEDOWN,
    SB_PAGEUP,
    SB_PAGEDOWN,
    SB_THUMBPOSITION,
    SB_THUMBTRACK,
    SB_TOP,
    SB_BOTTOM,
    SB_ENDSCROLL
};

// A window whose derived control paints and scrolls its own content: it
// keeps the positions within 0 … range − page and tells the derived control
// through the hooks after a position changed.
class TfrxScrollWin : public QAbstractScrollArea {
public:
    explicit TfrxScrollWin(QWidget* parent = nullptr);

    int HorzPage() const { return horzPage_; }
    int HorzPosition() const { return horzPosition_; }
    int HorzRange() const { return horzRange_; }
    int VertPage() const { return vertPage_; }
    int VertPosition() const { return vertPosition_; }
    int VertRange() const { return vertRange_; }
    int LargeChange() const { return largeChange_; }
    int SmallChange() const { return smallChange_; }
    bool BorderStyleSingle() const { return frameShape() != QFrame::NoFrame; }

    void SetHorzPage(int value);
    void SetHorzPosition(int value);
    void SetHorzRange(int value);
    void SetVertPage(int value);
    void SetVertPosition(int value);
    void SetVertRange(int value);
    void SetLargeChange(int value) { largeChange_ = value; }
    void SetSmallChange(int value) { smallChange_ = value; }
    // A single border is a sunken client edge in the 3-D look (the
    // default), else a one-pixel line.
    void SetBorderStyleSingle(bool single);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);

    // What a scroll bar's code does to the position; the thumb codes take
    // thumbPosition.
    void HorzScroll(TfrxScrollCode code, int thumbPosition = 0);
    void VertScroll(TfrxScrollCode code, int thumbPosition = 0);

protected:
    virtual void HorzPositionChanged() {}
    virtual void VertPositionChanged() {}
    // The base fills the area with the control's colour.
    void paintEvent(QPaintEvent* event) override;
    // Every key, arrows and Tab included, reaches the derived control.
    bool focusNextPrevChild(bool) override { return false; }

private:
    int ScrolledTo(TfrxScrollCode code, int position, int range, int thumbPosition) const;
    void UpdateBar(QScrollBar* bar, int range, int page, int position);

    int horzPage_ = 0;
    int horzPosition_ = 0;
    int horzRange_ = 0;
    int largeChange_ = 10;
    int smallChange_ = 1;
    int vertPage_ = 0;
    int vertPosition_ = 0;
    int vertRange_ = 0;
    // Set while the positions move the bars, so the bars' echo is ignored.
    bool settingBars_ = false;
    bool ctl3D_ = true;
};

// A combo box with a read-only edit and a drop-down list of its own width.
// The list is DropDownCount items high and opens upwards when it would pass
// the bottom of the screen.
class TfrxComboBox : public QComboBox {
public:
    explicit TfrxComboBox(QWidget* parent = nullptr);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // 0: the control's width.
    int ListWidth() const { return listWidth_; }
    void SetListWidth(int value) { listWidth_ = value; }
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }
    int ItemHeight() const;
    // Whether the list last opened upwards.
    bool UpDropdown() const { return upDropdown_; }
    // The size of the drop-down list and whether it opens upwards, for a
    // screen whose bottom is at screenBottom.
    QSize ListSize() const;
    bool OpensUpwards(int screenBottom) const;

    // Hot: the list is open, the edit has the focus or the mouse is over it.
    bool Hot() const;
    bool DroppedDown() const { return droppedDown_; }

    void showPopup() override;
    void hidePopup() override;

protected:
    static constexpr int kButtonWidth = 11;
    // Pixels left of the text for a glyph.
    int EditOffset() const { return editOffset_; }
    void SetEditOffset(int value);
    // Paints the glyph area left of the text; the base fills it when there is one.
    virtual void DrawImage(QPainter& painter, const QRect& area);

    void paintEvent(QPaintEvent* event) override;
    // Typing completes to the first matching item, shown as the item writes
    // it whatever case was typed.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void PlaceEdit();

    bool readOnly_ = false;
    int listWidth_ = 0;
    int editOffset_ = 0;
    bool upDropdown_ = false;
    bool droppedDown_ = false;
};

// The pop-up sample of the font box: the highlighted font's name written in
// that font.
class TfrxFontPreview : public QWidget {
public:
    explicit TfrxFontPreview(QWidget* parent);
    QLabel* Panel() const { return panel_; }
    void ShowFont(const QString& name);

private:
    QLabel* panel_;
};

// Font names with the last five chosen at the top; the recent list lives in
// section "MRUFont" of IniFile, which the box owns.
class TfrxFontComboBox : public TfrxComboBox {
public:
    // Font type flags carried by the items.
    enum { ftBitmap = 1, ftDevice = 2, ftScalable = 4 };

    explicit TfrxFontComboBox(QWidget* parent = nullptr);

    bool ShowMRU() const { return showMRU_; }
    void SetShowMRU(bool value) { showMRU_ = value; }
    // Kept only; an empty key stores the default.
    QString MRURegKey() const { return mruRegKey_; }
    void SetMRURegKey(const QString& value);
    QSettings* IniFile() const { return ini_.get(); }
    void SetIniFile(std::unique_ptr<QSettings> ini) { ini_ = std::move(ini); }
    // The index of the last recent entry at the top; -1 for none.
    int Numused() const { return numused_; }

    // Refills from the installed families (or fontNames with their type
    // flags, for a fixed list) and puts the stored recent fonts on top.
    void PopulateList();
    void PopulateList(const QList<QPair<QString, int>>& fonts);
    // What closing the list on an item does to the recent entries.
    void ChooseItem(int index);
    TfrxFontPreview* FontPreview() const { return preview_; }
    // Where the sample goes beside the open list, on a screen of that width.
    QPoint PreviewPosition(int screenWidth) const;

    void showPopup() override;
    void hidePopup() override;

    std::function<void(QObject* sender)> OnClick;

private:
    void WriteRecent();

    bool showMRU_ = true;
    QString mruRegKey_;
    int numused_ = -1;
    bool update_ = false;
    std::unique_ptr<QSettings> ini_;
    // A child of the box, shown as a pop-up window.
    TfrxFontPreview* preview_;
};

// An edit with a button at its right; Enter and Escape still reach the
// dialog's default and cancel buttons.
class TfrxComboEdit : public QLineEdit {
public:
    explicit TfrxComboEdit(QWidget* parent = nullptr);

    bool ButtonEnabled() const { return buttonEnabled_; }
    void SetButtonEnabled(bool value);
    QString ButtonHint() const { return button_->toolTip(); }
    void SetButtonHint(const QString& hint) { button_->setToolTip(hint); }
    void SetGlyph(const QIcon& glyph) { button_->setIcon(glyph); }
    QToolButton* Button() const { return button_; }

    std::function<void(QObject* sender)> OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* button_;
    bool buttonEnabled_ = true;
};

} // namespace vizadivive
