#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/gridreport/model/grid.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace platform {
class TBitmap;
class TPanel;
} // namespace platform

// The cell property dialog of the grid page editor: display format,
// alignment, word wrap, font and borders of the selected cells. It shows the
// first memo cell of the selection and, on OK, writes to every top-left cell
// of the selection (each merged range once). Every field is read and checked
// before the first cell changes, so a refused value leaves the grid as it was
// and the dialog open.
namespace zivurozuzidev {

class TRMColorPickerButton;

// The pending state of one border line, in screen pixels.
struct TRMFrameMsg {
    bool Visible = false;
    quint8 Style = 0;
    double Width = 1;
    platform::TColor Color = platform::clBlack;
    bool DoubleFrame = false;
    friend bool operator==(const TRMFrameMsg&, const TRMFrameMsg&) = default;
};

// Border lines by index: 1 top, 2 inner horizontal, 3 bottom, 4 left,
// 5 inner vertical, 6 right (entry 0 is unused).
using TRMFrameMsgs = std::array<TRMFrameMsg, 7>;

// The widest line the dialog writes, in screen pixels.
inline constexpr double MaxFrameLineWidthPixels = 100;

// A typed line width: a number above 0 and at most the widest line.
bool RMParseFrameWidth(const QString& text, double& width);

// The border preview of a width by height box: each visible line drawn with
// a square-ended pen of its style, colour and rounded width.
void RMDrawBorderPreview(platform::TCanvas& canvas, int width, int height, const TRMFrameMsgs& lines);
// One entry of the line style list: four one-pixel lines of the pen style
// across the rectangle, less 3 pixels at each end, on white.
void RMDrawPenStyleEntry(platform::TCanvas& canvas, const platform::TRect& rect, int style);

// The top-left cells of a selection, row by row, each range once.
template <class Visit>
void RMWalkSelection(TRMGridEx& grid, const TRMGridRect& range, Visit visit)
{
    for (int row = range.Top; row <= range.Bottom; ++row) {
        int col = range.Left;
        while (col <= range.Right) {
            TRMCellInfo* cell = grid.Cells(col, row);
            if (cell == nullptr)
                break;
            if (cell->StartRow() == row)
                visit(*cell);
            col = cell->EndCol() + 1;
        }
    }
}

class TRMCellPropForm : public QDialog {
public:
    explicit TRMCellPropForm(QWidget* parent = nullptr);
    ~TRMCellPropForm() override;

    // The grid whose selection the dialog edits; set before showing.
    TRMGridEx* ParentGrid = nullptr;

    const TRMFrameMsgs& FrameMsgs() const { return FFrameMsgs; }
    bool FrameChanged() const { return FFrameChanged; }
    const platform::TFont& PreviewFont() const { return FPreviewFont; }
    const TRMFormat& DisplayFormat() const { return FDisplayFormat; }

    QTabWidget* PageControl1;
    // Format page.
    QListWidget* lstCategory;
    QListWidget* lstType;
    QLabel* lblDecimals;
    QLineEdit* edtDecimals;
    QLabel* lblSeparator;
    QLineEdit* edtSeparator;
    QLabel* lblFormat;
    QLineEdit* edtFormat;
    // Layout page.
    QComboBox* cmbHAlign;
    QComboBox* cmbVAlign;
    QCheckBox* chkWordWrap;
    // Font page.
    QListWidget* lstFontName;
    QListWidget* lstFontStyle;
    QLineEdit* edtFontSize;
    QListWidget* lstFontSize;
    QLabel* pnlColor;
    QPushButton* btnFontColor;
    QLabel* pnlPreview;
    // Border page.
    std::array<QToolButton*, 7> FFrameButtons{};
    QToolButton* btnBorderAll;
    QToolButton* btnBorderInside;
    QToolButton* btnBorderFrame;
    QToolButton* btnBorderNoFrame;
    QComboBox* EDLeftStyle;
    QComboBox* FCmbFrameWidth;
    TRMColorPickerButton* FBtnFrameColor = nullptr;
    QCheckBox* chkDouble;
    QWidget* pbBorder;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // OK writes to the cells only when every field reads.
    void done(int result) override;

private:
    void BuildFormatPage(QWidget* page);
    void BuildLayoutPage(QWidget* page);
    void BuildFontPage(QWidget* page);
    void BuildBorderPage(QWidget* page);
    void Localize();
    void ReadCells();
    void FolderChosen(int folder);
    void TypeChosen(int type);
    void FontNameChosen();
    void FontStyleChosen();
    void FontSizeChosen();
    void ChooseFontColor();
    void ShowPreviewFont();
    void LineButtonClicked(int index);
    void PresetClicked(QToolButton* preset);
    bool RecordLines(std::initializer_list<int> lines);
    void Refuse(const QString& message);
    bool Apply();

    std::unique_ptr<platform::TPanel> FColorHost;
    std::unique_ptr<platform::TBitmap> FTrueTypeBMP;
    std::unique_ptr<platform::TBitmap> FDeviceBMP;
    TRMGridRect FCellRange;
    TRMFormat FDisplayFormat;
    QString FDisplayFormatStr;
    platform::TFont FPreviewFont;
    TRMFrameMsgs FFrameMsgs{};
    bool FFrameChanged = false;
    bool FBusy = false;
    // The size list starts at this entry of the size texts (13 when the
    // named sizes are left out).
    int sizeOffset_ = 0;
};

} // namespace zivurozuzidev
