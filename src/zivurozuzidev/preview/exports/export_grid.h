#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/views.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <typeinfo>
#include <vector>

// The grid the structured exports lay prepared pages on: every printable
// object's edges become column and row boundaries, each object covers a
// rectangle of cells, objects share their cell styles, and the bottom of
// each page is kept as a page break. A spreadsheet export reads it cell by
// cell; the HTML export reads the items of a page as a list.
namespace platform {
class TGraphic;
}

namespace zivurozuzidev {

class TRMCustomMemoView;
class TRMExportFilter;

enum class TRMEFImageFormat : quint8 { ifGIF, ifJPG, ifBMP };

// One text line of an object as it was drawn, in page pixels.
struct TRMEFTextRec {
    int Left = 0;
    int Top = 0;
    QString Text;
    int TextWidth = 0;
    int TextHeight = 0;
};

// The object drawn on a white bitmap of (width + 1) × (height + 1) pixels at
// the pixel format, placed at 0, 0 with that size, its frame hidden unless
// withFrame. Its place, offsets and frame come back whatever happens. What
// the object draws past its box widens the bitmap: the box then stands in
// it at the margins given back in outside (left, top, right, bottom).
std::unique_ptr<platform::TBitmap> RMDrawViewToBitmap(TRMView& view, int width, int height, bool withFrame,
                                                      platform::TPixelFormat format,
                                                      platform::TRect* outside = nullptr);

// The text lines of an item, without objects. Taking an object's lines
// copies no text (the strings are implicitly shared), and the first line is
// kept apart, so the usual one-line object needs no list; what a line list
// does with its lines (Text, SetText, names and values) is the platform's.
class TRMIEMLines final : public platform::TStrings {
public:
    KELVORA_CLASS(TRMIEMLines)
    TRMIEMLines() = default;

    int Count() const override { return hasFirst_ ? int(rest_.size()) + 1 : 0; }
    QString Strings(int index) const override;
    void SetStrings(int index, const QString& s) override;
    // None: the lines hold no objects.
    platform::TObject* Objects(int) const override { return nullptr; }
    // Ignored.
    void SetObjects(int, platform::TObject*) override {}
    // The object is not kept.
    void InsertObject(int index, const QString& s, platform::TObject* object) override;
    void Delete(int index) override;
    void Clear() override;

    // The lines of source, in one pass without change notifications.
    void AssignLines(const platform::TStrings& source);

private:
    QString first_;
    QStringList rest_;
    bool hasFirst_ = false;
};

class TRMIEMData;

// An item's place and size grown by the margins its picture holds beyond the
// object's box (RMDrawViewToBitmap), so the picture lies where it was drawn.
void RMWidenByOutside(TRMIEMData& item, const platform::TRect& outside);

// The extent of text in font, measured at 96 pixels per inch without a
// screen, so every machine gives the same figures.
QSize RMTextSize(const platform::TFont& font, const QString& text);

// The look of a cell: what two objects must share to share a style.
class TRMIEMCellStyle {
public:
    TRMIEMCellStyle();
    TRMIEMCellStyle(const TRMIEMCellStyle&) = delete;
    TRMIEMCellStyle& operator=(const TRMIEMCellStyle&) = delete;

    // Alignment, fill, font (name compared exactly, size, colour, character
    // set, style), the four frame lines and the display format.
    bool IsEqual(const TRMIEMCellStyle& other) const;

    platform::TFont FFont{96};
    TRMHAlign FHAlign = TRMHAlign::rmhLeft;
    TRMVAlign FVAlign = TRMVAlign::rmvTop;
    platform::TColor FFillColor = platform::clNone;
    TRMFrameLine FLeftFrame{nullptr};
    TRMFrameLine FTopFrame{nullptr};
    TRMFrameLine FRightFrame{nullptr};
    TRMFrameLine FBottomFrame{nullptr};
    TRMFormat FDisplayFormat;
};

// One object placed in the grid, or one item of a page list.
class TRMIEMData {
public:
    TRMIEMData();
    ~TRMIEMData();
    TRMIEMData(const TRMIEMData&) = delete;
    TRMIEMData& operator=(const TRMIEMData&) = delete;

    // Made on first use.
    std::vector<TRMEFTextRec>& TextList();
    int TextListCount() const { return textList_ ? int(textList_->size()) : 0; }
    TRMIEMLines& Memo()
    {
        hasMemo_ = true;
        return memo_;
    }
    bool HasMemo() const { return hasMemo_; }
    // A JPEG image on first use, unless a graphic was put in.
    platform::TGraphic* Graphic();
    bool HasGraphic() const { return graphic_ != nullptr; }
    void SetGraphic(std::unique_ptr<platform::TGraphic> graphic);
    void FreeGraphic();

    // 1-based cell rectangle; -1 while not placed.
    int FStartCol = -1;
    int FStartRow = -1;
    int FEndCol = -1;
    int FEndRow = -1;
    int FStyleIndex = -1;
    // A visit mark: the grid uses it while it trims overlaps, a reader to
    // write each item once.
    int FCounter = 0;
    bool FExportAsNum = false;
    bool FWrapText = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Not owned: the object lives as long as its prepared page is loaded.
    TRMReportView* Obj = nullptr;
    TRMExportMode ObjType = TRMExportMode::rmemText;
    int BmpWidth = 0;
    int BmpHeight = 0;
    int TextWidth = 0;
    int ViewIndex = 0;

private:
    std::unique_ptr<std::vector<TRMEFTextRec>> textList_;
    std::unique_ptr<platform::TGraphic> graphic_;
    TRMIEMLines memo_;
    bool hasMemo_ = false;
};

class TRMIEMList {
public:
    explicit TRMIEMList(TRMExportFilter* exportComponent);
    ~TRMIEMList();
    TRMIEMList(const TRMIEMList&) = delete;
    TRMIEMList& operator=(const TRMIEMList&) = delete;

    // Offsets, cells, page breaks, boundaries and objects go; the styles
    // only with clearStyle.
    void Clear(bool clearStyle);
    // One object of the current page, below the pages before it.
    void AddObject(TRMReportView* view);
    // Closes the current page: the next one starts below its lowest bottom.
    void EndPage();
    // Builds the boundaries, spans and cells from everything added. A grid
    // past MaxExportGridCells raises EOutOfMemory before the cells are made.
    void Prepare();

    int RowCount() const;
    int ColCount() const;
    // The bottom of row index, the right side of column index.
    int GetCellRowPos(int index) const;
    int GetCellColPos(int index) const;
    int GetRowHeight(int index) const;
    int GetColWidth(int index) const;
    // 0-based; none for an empty cell or one outside the grid.
    TRMIEMData* GetCell(int col, int row) const;
    TRMIEMCellStyle* GetCellStyle(const TRMIEMData* cell) const;
    // A page's bottom; 16777215 past the last page.
    int GetPageBreak(int index) const;
    int PageBreakCount() const { return int(pageBreaks_.size()); }

    int ObjCount() const { return int(objects_.size()); }
    TRMIEMData* Obj(int index) const { return objects_[size_t(index)]; }
    // A style is not to be changed once made: AddObject matches objects
    // against the look each style had when it was made.
    int StyleCount() const { return int(styles_.size()); }
    TRMIEMCellStyle* Style(int index) const { return styles_[size_t(index)].get(); }
    int TopOffset() const { return topOffset_; }
    int MaxHeight() const { return maxHeight_; }
    TRMExportFilter* ExportComp() const { return exportComp_; }

    // Boundaries this close or closer merge, the higher one staying.
    int FExportPrecision = 1;
    bool FDrawFrame = true;
    bool FExportImage = true;
    bool FExportRtf = false;
    bool FExportHighQualityPicture = false;

private:
    // What two objects must share to share a style, in the order compared.
    struct TLook {
        struct TLine {
            bool visible;
            platform::TColor color;
            int width;
            bool doubleFrame;
            friend bool operator==(const TLine&, const TLine&) = default;
        };
        TRMHAlign hAlign;
        TRMVAlign vAlign;
        platform::TColor fill;
        QString fontName;
        int fontSize;
        platform::TColor fontColor;
        int fontCharset;
        quint8 fontStyle;
        TLine frames[4];
        TRMFormat format;
        friend bool operator==(const TLook&, const TLook&) = default;
    };
    static TLook LookOf(const TRMIEMCellStyle& style);

    // The view as a memo, or none.
    TRMCustomMemoView* AsMemo(TRMReportView* view);
    // A new item, in the current block of items.
    TRMIEMData& NewItem();
    void CaptureText(TRMIEMData& item, TRMReportView* view, TRMCustomMemoView* memo);
    void CapturePicture(TRMIEMData& item, TRMReportView* view);
    // memo is the view as a memo, or none when it is not one or not
    // exported as text.
    int AssignStyle(TRMReportView* view, const TRMCustomMemoView* memo);
    // Sorted, without duplicates; done on demand after adding.
    void SortBoundaries() const;

    TRMExportFilter* exportComp_;
    int topOffset_ = 0;
    int maxHeight_ = 0;
    mutable std::vector<int> cols_;
    mutable std::vector<int> rows_;
    mutable bool sorted_ = true;
    // The edge last added to each axis in each slot of its low bits, so that
    // the edges a row of objects shares are kept once. They only hold edges
    // the axis has: forgotten when Clear or Prepare changes it.
    static constexpr int kRecentEdges = 128;
    using TRecentEdges = std::array<int, kRecentEdges>;
    TRecentEdges recentCols_;
    TRecentEdges recentRows_;
    std::vector<int> cells_;
    // The items are made in blocks, so that adding an object is not an
    // allocation of its own; a block lives until Clear. An item whose
    // object failed to be added keeps its place in the block, unlisted.
    static constexpr int kItemBlock = 256;
    std::vector<std::unique_ptr<TRMIEMData[]>> itemBlocks_;
    int itemsMade_ = 0;
    std::vector<TRMIEMData*> objects_;
    // The class of the last object AsMemo met and whether it is a memo, so
    // that the objects of a page, of a few classes, are not a dynamic_cast
    // each. A class stays what it is: never dropped.
    const std::type_info* lastClass_ = nullptr;
    bool lastClassIsMemo_ = false;
    std::vector<std::unique_ptr<TRMIEMCellStyle>> styles_;
    // The look of each style, made with it and dropped with it.
    std::vector<TLook> looks_;
    std::vector<int> pageBreaks_;
};

} // namespace zivurozuzidev
