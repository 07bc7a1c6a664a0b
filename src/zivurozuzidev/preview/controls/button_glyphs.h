#pragma once

#include "platform/graphics/canvas.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/image_list.h"
#include "platform/widgets/std_controls.h"

#include <QImage>
#include <QSize>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The glyphs of the speed buttons. A button's glyph is a strip of up to five
// images side by side, one per state (up, disabled, down, exclusive, hot),
// or one image of an image list. The images a strip does not hold, above all
// the disabled look, are made on first use and kept in glyph lists that every
// button with glyphs of the same size shares, through one process-wide cache
// of the GUI thread; freed slots are reused, not removed.
namespace zivurozuzidev {

// The ordinal is also the column of the state's image in a glyph strip.
// rmbsExclusive is down and staying down (a grouped button whose Down is true).
enum TRMButtonState97 { rmbsUp, rmbsDisabled, rmbsDown, rmbsExclusive, rmbsMouseIn };

// Images of one size in slots. Delete only frees a slot; the next image
// added takes the first free slot, the list grows by one slot when none is.
class TGlyphList {
public:
    TGlyphList(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Slots in use.
    int Count() const { return count_; }
    // Slots in use or free.
    int Capacity() const { return int(images_.size()); }

    // Stores the top-left Width × Height of image, transparent where mask
    // (same size or larger) is white; no mask keeps every pixel. Raises
    // EInvalidOperation "nvalidImageSize" for an image smaller than the list's size.
    int Add(const QImage& image, const QImage& mask);
    // Stores image transparent where its pixels have maskColor (clDefault:
    // the colour of its lower-left pixel). Raises EInvalidOperation
    // "SReplaceImage" for an image smaller than the list's size.
    int AddMasked(const QImage& image, platform::TColor maskColor);
    void Delete(int index);
    bool Used(int index) const;
    // The image of a used slot, its left-out pixels transparent; kept
    // premultiplied, the form QPainter draws without converting.
    const QImage& Image(int index) const;

private:
    int FreeSlot();

    int width_;
    int height_;
    std::vector<QImage> images_;
    std::vector<bool> used_;
    int count_ = 0;
};

// The glyph lists by size, shared by all buttons: made by the first button
// glyph, freed when the last one goes and no list is left.
class TGlyphCache {
public:
    // The newest list of that size, made and appended when there is none.
    TGlyphList* GetList(int width, int height);
    // Frees list when it holds no image.
    void ReturnList(TGlyphList* list);
    bool Empty() const { return lists_.empty(); }

private:
    std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The process's cache while one exists, else nullptr.
TGlyphCache* RMGlyphCache();

// Where Draw puts glyph, arrow and caption within a client rectangle.
struct TRMButtonLayout {
    platform::TPoint GlyphPos;
    platform::TPoint ArrowPos;
    platform::TRect TextBounds;
};

struct TRMButtonLayoutInput {
    platform::TRect Client;
    // 0 or 1 in both directions (a pushed button's content moves by one).
    int Offset = 0;
    // (0, 0) without a glyph.
    QSize GlyphSize;
    bool DrawArrow = false;
    int ArrowWidth = 0;
    bool DrawCaption = true;
    QString Caption;
    bool WordWrap = false;
    platform::TButtonLayout Layout = platform::blGlyphLeft;
    int Margin = -1;
    int Spacing = 4;
};

// The layout of a button's content; the caption is measured in canvas's font.
// Margin −1 centres; Spacing −1 spreads the free space; both −1 give three
// equal gaps around glyph and caption.
TRMButtonLayout RMCalcButtonLayout(platform::TCanvas& canvas, const TRMButtonLayoutInput& input);

// Draws the small drop-down triangle with its left edge at x and its top at
// y, embossed when disabled, else in the canvas font's colour.
void RMDrawDropArrow(platform::TCanvas& canvas, int x, int y, TRMButtonState97 state, int width);

// One button's glyph: the strip and its mask or an image list and index,
// and the indexes of the images made from them in the shared lists.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    platform::TBitmap* Glyph() const { return original_.get(); }
    platform::TBitmap* GlyphMask() const { return originalMask_.get(); }
    // White mask pixels are transparent, black ones opaque.
    void SetGlyphMask(const platform::TBitmap* value);
    int NumGlyphs() const { return numGlyphs_; }
    // Forced to 1 while an image list is set; kept within 1 to 5.
    void SetNumGlyphs(int value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    platform::TImageList* ImageList() const { return imageList_; }
    void SetImageList(platform::TImageList* value);
    bool CallDormant() const { return callDormant_; }
    // Our bitmaps hold no device handle to release, so the flag is kept
    // for those who set it and changes nothing.
    void SetCallDormant(bool value) { callDormant_ = value; }
    bool OldDisabledStyle() const { return oldDisabledStyle_; }
    void SetOldDisabledStyle(bool value);
    // The strip's lower-left pixel, the colour its images leave out.
    platform::TColor TransparentColor() const { return transparentColor_; }

    // The size of one image: the list's, or a column of the strip; (0, 0)
    // without either.
    QSize ImageSize() const;
    // The strip's glyph count that fits its shape: width div height when
    // that is a whole number from 1 to 5, else 1; always 1 with a list.
    int AutoNumGlyphs() const;

    // The image of the state (made on first use, kept in the shared list),
    // or nullptr when there is none to draw.
    const QImage* StateImage(TRMButtonState97 state);
    // Frees every made image and hands the lists back to the cache.
    void Invalidate();

    // Lays the content out in client and draws glyph, caption and arrow;
    // textBounds receives where the caption went.
    void Draw(platform::TCanvas& canvas, const platform::TRect& client, platform::TRect& textBounds,
              TRMButtonState97 state, int arrowWidth, bool drawArrow, int spacing, int margin,
              platform::TButtonLayout layout, platform::TAlignment alignment, bool wordWrap,
              const QString& caption, bool drawCaption, bool drawGlyph, int offset);

    // Told when the strip, mask, count, list or index changed.
    std::function<void()> OnChange;

private:
    int CreateButtonGlyph(TRMButtonState97 state);
    void MakeDisabledGenerated(QImage& work, int w, int h, const QImage& column, const QImage& transparentMask);
    void MakeDisabledFromColumn(QImage& work, QImage& mask, int w, int h, const QImage& column,
                                const QImage& columnMask);
    void OriginalChanged();
    void Changed();

    std::unique_ptr<platform::TBitmap> original_;
    std::unique_ptr<platform::TBitmap> originalMask_;
    bool callDormant_ = true;
    // [false] the list of the disabled image, [true] the list of the others.
    std::array<TGlyphList*, 2> glyphList_{};
    int imageIndex_ = -1;
    platform::TImageList* imageList_ = nullptr;
    std::unique_ptr<platform::TChangeLink> imageChangeLink_;
    std::array<std::array<int, 5>, 2> indexes_;
    platform::TColor transparentColor_ = platform::clDefault;
    int numGlyphs_ = 1;
    bool oldDisabledStyle_ = false;
};

} // namespace zivurozuzidev
