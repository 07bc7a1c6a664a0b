/*
 * Turns a button's picture into one ready-to-draw image per state and places that image with the
 * caption and drop arrow. Drawing computes the layout first, then asks for the state's image,
 * which is built on first request and stored as a slot in a glyph list shared by size. A button
 * glyph keeps only slot numbers and plain pointers to those lists; the process-wide cache owns
 * them. Setters that change the source therefore release the slots before telling the owner
 * through OnChange, and the next draw builds the images again. A list goes once its last slot is
 * released.
 */
#include "zivurozuzidev/preview/controls/button_glyphs.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"

#include <QPainter>
#include <algorithm>
#include <climits>

namespace zivurozuzidev {

using namespace platform;

namespace {

// The slot is a function-local static, so it exists from the first call on, while the cache inside
// it may be freed and made again several times during a run.
std::unique_ptr<TGlyphCache>& CacheSlot()
{
    static std::unique_ptr<TGlyphCache> cache;
    return cache;
}

// Making the cache on demand matters beyond the first button: a destroyed glyph may take an empty
// cache with it while other glyphs are still alive, and their next image needs a new one.
TGlyphCache& EnsureCache()
{
    if (!CacheSlot())
        CacheSlot() = std::make_unique<TGlyphCache>();
    return *CacheSlot();
}

constexpr quint32 kRgbMask = 0xFFFFFF;

// Dropping the high byte lets the result be compared directly with pixels masked by kRgbMask,
// whatever their alpha.
quint32 Rgb24(TColor color)
{
    return ColorToRgb(color) & kRgbMask;
}

// The colour of a low-colour strip's palette nearest to rgb (the strip's
// white and grey may be only close to the real ones); rgb itself for a
// strip without a palette.
quint32 NearestPaletteColor(const TBitmap& strip, quint32 rgb)
{
    const QList<TColor> palette = strip.Palette();
    quint32 best = rgb;
    long long bestDistance = LLONG_MAX;
    for (TColor entry : palette) {
        const quint32 c = Rgb24(entry);
        const long long dr = int((c >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
        const long long dg = int((c >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
        const long long db = int(c & 0xFF) - int(rgb & 0xFF);
        const long long distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the earlier palette entry win a tie. For grey 0x808080, an
        // entry 0x848484 scores 3 × 4² = 48 and beats 0xC0C0C0 with 3 × 64² = 12288.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

// An opaque copy of image over the button face (left-out pixels show the face).
QImage OverFace(const QImage& image, int w, int h)
{
    // Pixels outside a smaller image keep the face colour from the fill, and whatever exceeds w ×
    // h is clipped by the painter.
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(ColorToRgb(clBtnFace));
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

// True where image is transparent: white mask pixels.
bool MaskWhite(const QImage& mask, int x, int y)
{
    // A null mask, or a position beyond the mask's edge, counts as opaque. Only exact white counts
    // as transparent; 0xFEFEFE does not.
    return !mask.isNull() && x < mask.width() && y < mask.height() && (mask.pixel(x, y) & kRgbMask) == kRgbMask;
}

QImage WhiteBlackMask(int w, int h, const std::function<bool(int, int)>& white)
{
    QImage mask(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.setPixel(x, y, white(x, y) ? 0xFFFFFFFFu : 0xFF000000u);
    return mask;
}

} // namespace

TGlyphCache* RMGlyphCache()
{
    return CacheSlot().get();
}

// ---------------------------------------------------------------------------
// TGlyphList

TGlyphList::TGlyphList(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}

// The returned slot is not marked as used yet: the caller stores its image, sets the flag and
// raises count_. images_ and used_ grow together, so one index is valid in both.
int TGlyphList::FreeSlot()
{
    for (size_t i = 0; i < used_.size(); ++i)
        if (!used_[i])
            return int(i);
    images_.emplace_back();
    used_.push_back(false);
    return int(images_.size()) - 1;
}

int TGlyphList::Add(const QImage& image, const QImage& mask)
{
    if (image.width() < width_ || image.height() < height_)
        throw EInvalidOperation(QStringLiteral("nvalidImageSize"));
    QImage stored(width_, height_, QImage::Format_ARGB32_Premultiplied);
    // Alpha is either 0 or 255 here, so the colour needs no scaling to be valid in the
    // premultiplied format.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            stored.setPixel(x, y, MaskWhite(mask, x, y) ? 0u : (image.pixel(x, y) | 0xFF000000u));
    const int slot = FreeSlot();
    images_[size_t(slot)] = std::move(stored);
    used_[size_t(slot)] = true;
    ++count_;
    return slot;
}

int TGlyphList::AddMasked(const QImage& image, TColor maskColor)
{
    if (image.width() < width_ || image.height() < height_)
        throw EInvalidOperation(QStringLiteral("SReplaceImage"));
    // With clDefault the key is read from the bottom row of the whole image, not of the part that
    // is stored, which differs when the image is higher than the list.
    const quint32 key = maskColor == clDefault ? (image.pixel(0, image.height() - 1) & kRgbMask) : Rgb24(maskColor);
    QImage stored(width_, height_, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const QRgb p = image.pixel(x, y);
            stored.setPixel(x, y, (p & kRgbMask) == key ? 0u : (p | 0xFF000000u));
        }
    const int slot = FreeSlot();
    images_[size_t(slot)] = std::move(stored);
    used_[size_t(slot)] = true;
    ++count_;
    return slot;
}

// The picture stays in its slot until a later Add overwrites it; other slots keep their indexes,
// which other buttons may be holding. An unused or out-of-range index is ignored, so count_ drops
// once per stored image.
void TGlyphList::Delete(int index)
{
    if (!Used(index))
        return;
    used_[size_t(index)] = false;
    --count_;
}

bool TGlyphList::Used(int index) const
{
    return index >= 0 && index < Capacity() && used_[size_t(index)];
}

const QImage& TGlyphList::Image(int index) const
{
    if (!Used(index))
        throw EInvalidOperation(QStringLiteral("Invalid image list index (%1)").arg(index));
    return images_[size_t(index)];
}

// ---------------------------------------------------------------------------
// TGlyphCache

TGlyphList* TGlyphCache::GetList(int width, int height)
{
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Width() == width && (*it)->Height() == height)
            return it->get();
    lists_.push_back(std::make_unique<TGlyphList>(width, height));
    return lists_.back().get();
}

// Buttons share lists, so a list is kept as long as another button still has an image in it. After
// the call the caller must treat its pointer as gone.
void TGlyphCache::ReturnList(TGlyphList* list)
{
    if (list == nullptr || list->Count() != 0)
        return;
    lists_.erase(std::remove_if(lists_.begin(), lists_.end(), [list](const auto& l) { return l.get() == list; }),
                 lists_.end());
}

// ---------------------------------------------------------------------------
// Layout and arrow

TRMButtonLayout RMCalcButtonLayout(TCanvas& canvas, const TRMButtonLayoutInput& in)
{
    // Halvings truncate towards zero, as integer division does.
    const int cw = in.Client.Width();
    const int ch = in.Client.Height();
    const int gw = in.GlyphSize.width();
    const int gh = in.GlyphSize.height();
    const bool hasGlyph = gw != 0 && gh != 0;
    const int aw = in.DrawArrow ? in.ArrowWidth : 0;
    const int ah = in.DrawArrow ? 3 : 0;
    TButtonLayout layout = in.Layout;
    // With no glyph there is nothing to stack the caption against, so it is laid out sideways,
    // which centres it vertically and lets margin place it horizontally.
    if (!hasGlyph && (layout == blGlyphTop || layout == blGlyphBottom))
        layout = blGlyphLeft;
    const bool sideways = layout == blGlyphLeft || layout == blGlyphRight;
    int margin = in.Margin;
    int spacing = in.Spacing;

    TRect text;
    if (in.DrawCaption && !in.Caption.isEmpty()) {
        text = Rect(0, 0, cw, 0);
        if (sideways)
            text.Right -= aw;
        if (in.WordWrap) {
            int m = 4;
            if (sideways && hasGlyph) {
                // The wrap width is fixed before the real gaps are known, so an automatic spacing
                // or margin is counted as 4 or as its neighbour. In a 100-wide client with a
                // 16-wide glyph, spacing 4, margin -1 and no arrow, the caption gets 100 - 20 - 8
                // = 72.
                text.Right -= gw + (spacing == -1 ? 4 : spacing);
                m = margin != -1 ? margin : (spacing != -1 ? spacing : 4);
            }
            text.Right -= 2 * m;
        }
        // DT_CALCRECT draws nothing; it resizes text to what the caption needs, and the steps
        // below rely on that size.
        canvas.DrawText(in.Caption, text, DT_CALCRECT | (in.WordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    }
    const int tw = text.Width();
    const int th = text.Height();

    TPoint glyph, arrow, textPos;
    // Only the axis across the layout is centred here; the axis along it follows from margin and
    // spacing. Adding 1 before halving rounds an odd gap up: a 16-high glyph in a 25-high client
    // starts at (25 - 16 + 1) / 2 = 5.
    if (sideways) {
        glyph.Y = (ch - gh + 1) / 2;
        textPos.Y = (ch - th + 1) / 2;
    } else {
        glyph.X = (cw - gw - aw + 1) / 2;
        textPos.X = (cw - tw + 1) / 2;
        arrow.X = hasGlyph ? glyph.X + gw : textPos.X + tw;
    }
    // A lone glyph or caption has no gap to fill. Clearing spacing before the cases below also
    // takes an automatic spacing out of them, so margin -1 simply centres the single item.
    if (tw == 0 || th == 0 || !hasGlyph)
        spacing = 0;
    // For a client 100 wide, a 16-wide glyph, a 40-wide caption and no arrow: both at -1 give gaps
    // of (100 - 56) / 3 = 14; spacing 4 alone gives a margin of (100 - 60 + 1) / 2 = 20; margin 4
    // with spacing -1 gives a spacing of (80 - 40) / 2 = 20.
    if (margin == -1 && spacing == -1) {
        margin = spacing = sideways ? (cw - (gw + tw + aw)) / 3 : (ch - (gh + th)) / 3;
    } else if (margin == -1) {
        margin = sideways ? (cw - (gw + spacing + tw + aw) + 1) / 2 : (ch - (gh + spacing + th) + 1) / 2;
    } else if (spacing == -1) {
        spacing = sideways ? ((cw - margin - gw - aw) - tw) / 2 : ((ch - margin - gh) - th) / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        glyph.X = margin;
        textPos.X = glyph.X + gw + spacing;
        arrow.X = textPos.X + tw;
        break;
    // Positions are worked out from the right edge inwards, so the arrow stays outermost, then the
    // glyph, then the caption.
    case blGlyphRight:
        arrow.X = cw - margin - aw;
        glyph.X = arrow.X - gw;
        textPos.X = glyph.X - spacing - tw;
        break;
    case blGlyphTop:
        glyph.Y = margin;
        textPos.Y = glyph.Y + gh + spacing;
        break;
    case blGlyphBottom:
        glyph.Y = ch - margin - gh;
        textPos.Y = glyph.Y - spacing - th;
        break;
    }
    // One pixel separates the arrow from what it follows. It is added after the gaps are computed,
    // so it does not shift glyph or caption.
    arrow.X += 1;
    // The arrow is centred on the glyph if there is one, else on the caption: beside a 16-high
    // glyph it starts (16 - 3) / 2 = 6 pixels below the glyph's top.
    arrow.Y = hasGlyph ? glyph.Y + (gh - ah) / 2 : textPos.Y + (th - ah) / 2;

    const int dx = in.Client.Left + in.Offset;
    const int dy = in.Client.Top + in.Offset;
    TRMButtonLayout out;
    out.GlyphPos = {glyph.X + dx, glyph.Y + dy};
    out.ArrowPos = {arrow.X + dx, arrow.Y + dy};
    out.TextBounds = Rect(text.Left + textPos.X + dx, text.Top + textPos.Y + dy, text.Right + textPos.X + dx,
                          text.Bottom + textPos.Y + dy);
    return out;
}

// The triangle is centred on x + width / 2: with x = 10 and width = 9 its corners are (12, y),
// (16, y) and (14, y + 2). Pen and brush colours and the solid brush style remain set on the
// canvas afterwards.
void RMDrawDropArrow(TCanvas& canvas, int x, int y, TRMButtonState97 state, int width)
{
    const int c = x + width / 2;
    if (state == rmbsDisabled) {
        canvas.Pen()->SetColor(clBtnHighlight);
        canvas.Brush()->SetColor(clBtnHighlight);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        // The highlight copy lies one pixel right and down and is drawn first, so the shadow
        // triangle covers it where they overlap.
        const TPoint lower[] = {{c - 1, y + 1}, {c + 3, y + 1}, {c + 1, y + 3}};
        canvas.Polygon(lower);
        canvas.Pen()->SetColor(clBtnShadow);
        canvas.Brush()->SetColor(clBtnShadow);
    } else {
        canvas.Pen()->SetColor(canvas.Font()->Color());
        canvas.Brush()->SetColor(canvas.Font()->Color());
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    }
    const TPoint arrow[] = {{c - 2, y}, {c + 2, y}, {c, y + 2}};
    canvas.Polygon(arrow);
}

// ---------------------------------------------------------------------------
// TButtonGlyph

TButtonGlyph::TButtonGlyph()
    : original_(std::make_unique<TBitmap>()), originalMask_(std::make_unique<TBitmap>())
{
    // -1 means that no image has been made for that state; 0 is a valid slot, so the arrays' zero
    // default would not do.
    for (auto& row : indexes_)
        row.fill(-1);
    original_->OnChange = [this] { OriginalChanged(); };
    EnsureCache();
}

TButtonGlyph::~TButtonGlyph()
{
    // The handler captures this, so it is detached before teardown starts. Invalidate must then
    // run before the cache is tested, since handing back this glyph's lists is what may leave the
    // cache empty.
    original_->OnChange = nullptr;
    imageChangeLink_.reset();
    Invalidate();
    if (CacheSlot() && CacheSlot()->Empty())
        CacheSlot().reset();
}

void TButtonGlyph::OriginalChanged()
{
    // The new transparent colour is read before Changed, so an owner that redraws from the
    // callback already builds its images with it.
    transparentColor_ =
        original_->Empty() ? clDefault : RgbToColor(original_->ToImage().pixel(0, original_->Height() - 1));
    Invalidate();
    Changed();
}

void TButtonGlyph::Changed()
{
    if (OnChange)
        OnChange();
}

void TButtonGlyph::SetGlyphMask(const TBitmap* value)
{
    // The mask bitmap has no change handler like the strip's, so the setter itself drops the made
    // images and tells the owner.
    Invalidate();
    if (value != nullptr)
        originalMask_->Assign(value);
    else
        originalMask_ = std::make_unique<TBitmap>();
    Changed();
}

void TButtonGlyph::SetNumGlyphs(int value)
{
    value = std::clamp(value, 1, 5);
    // An image list supplies one picture for all states, so the count stays at 1 whatever is asked
    // for.
    if (imageList_ != nullptr)
        value = 1;
    if (value == numGlyphs_)
        return;
    Invalidate();
    numGlyphs_ = value;
    Changed();
}

void TButtonGlyph::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    // Without a list the index is only remembered; it has no effect on the strip's images and
    // takes effect once a list is set.
    imageIndex_ = value;
    if (imageList_ != nullptr) {
        Invalidate();
        Changed();
    }
}

void TButtonGlyph::SetImageList(TImageList* value)
{
    if (value == imageList_)
        return;
    // A list being freed has let its links go already (its free notice comes
    // after its own destructor), so only a live sender is asked.
    if (imageChangeLink_ && imageChangeLink_->Sender() != nullptr)
        imageChangeLink_->Sender()->UnRegisterChanges(imageChangeLink_.get());
    // The list is borrowed, not owned. The change link reports edits of the list, so images made
    // from it are dropped and rebuilt; the same link object is reused when one list replaces
    // another.
    imageList_ = value;
    if (value != nullptr) {
        if (!imageChangeLink_) {
            imageChangeLink_ = std::make_unique<TChangeLink>();
            imageChangeLink_->OnChange = [this](platform::TObject*) {
                Invalidate();
                Changed();
            };
        }
        value->RegisterChanges(imageChangeLink_.get());
        // The count is not put back when the list is removed later; a strip with several columns
        // then needs SetNumGlyphs again.
        numGlyphs_ = 1;
    } else {
        imageChangeLink_.reset();
    }
    Invalidate();
    Changed();
}

void TButtonGlyph::SetOldDisabledStyle(bool value)
{
    if (value == oldDisabledStyle_)
        return;
    oldDisabledStyle_ = value;
    Invalidate();
    Changed();
}

QSize TButtonGlyph::ImageSize() const
{
    if (imageList_ != nullptr)
        return {imageList_->Width(), imageList_->Height()};
    if (original_->Empty())
        return {0, 0};
    // The division drops a remainder: a strip 50 wide with 3 glyphs has columns of 16, and the
    // last 2 pixel columns belong to none.
    return {original_->Width() / numGlyphs_, original_->Height()};
}

int TButtonGlyph::AutoNumGlyphs() const
{
    if (imageList_ != nullptr || original_->Empty())
        return 1;
    const int w = original_->Width();
    const int h = original_->Height();
    // A 64 × 16 strip gives 4. A 96 × 16 one would give 6, above the limit, and an 8 × 16 one
    // leaves a remainder, so both give 1. The result is only reported; numGlyphs_ does not change.
    if (w % h == 0 && w / h <= 5)
        return w / h;
    return 1;
}

void TButtonGlyph::Invalidate()
{
    TGlyphCache* cache = RMGlyphCache();
    for (int list = 0; list < 2; ++list) {
        for (int& index : indexes_[size_t(list)]) {
            // Slots are freed before the list is handed back, because ReturnList keeps any list
            // that still has one in use.
            if (index != -1 && glyphList_[size_t(list)] != nullptr)
                glyphList_[size_t(list)]->Delete(index);
            index = -1;
        }
        if (glyphList_[size_t(list)] != nullptr && cache != nullptr)
            cache->ReturnList(glyphList_[size_t(list)]);
        // ReturnList may just have destroyed the list, so the pointer is cleared;
        // CreateButtonGlyph looks one up again when it finds null.
        glyphList_[size_t(list)] = nullptr;
    }
}

// The pointer refers to an element of the shared list's vector. Invalidate, or any button adding
// an image of that size, can make it stale, so use it at once and don't keep it.
const QImage* TButtonGlyph::StateImage(TRMButtonState97 state)
{
    // A strip of 2 glyphs has no column for rmbsDown (2), so that state shows the up image.
    // Disabled is exempt because its look can be generated.
    if (state != rmbsDisabled && state >= numGlyphs_)
        state = rmbsUp;
    const int index = CreateButtonGlyph(state);
    if (index < 0)
        return nullptr;
    return &glyphList_[state != rmbsDisabled]->Image(index);
}

int TButtonGlyph::CreateButtonGlyph(TRMButtonState97 state)
{
    if (state != rmbsDisabled && state >= numGlyphs_)
        state = rmbsUp;
    const bool enabledList = state != rmbsDisabled;
    // This is a reference into indexes_, so assigning to it below is what records the new slot for
    // the next call.
    int& stored = indexes_[enabledList][size_t(state)];
    if (stored != -1)
        return stored;
    if (imageList_ != nullptr) {
        if (imageIndex_ < 0 || imageIndex_ >= imageList_->Count())
            return -1;
    } else if (original_->Empty()) {
        return -1;
    }
    const bool usesMask = imageList_ == nullptr && !originalMask_->Empty();
    const QSize size = ImageSize();
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return -1;
    TGlyphList*& list = glyphList_[enabledList];
    // Disabled images are one pixel wider and higher to leave room for the highlight shifted right
    // and down; a 16 × 16 glyph uses a 17 × 17 list. That is why the disabled image has a list of
    // its own.
    if (list == nullptr)
        list = EnsureCache().GetList(enabledList ? w : w + 1, enabledList ? h : h + 1);

    // The state's column (a list's image over the button face) and where
    // it is transparent: the list's mask, the mask strip, or the strip's
    // transparent colour.
    const int columnIndex = state < numGlyphs_ ? int(state) : 0;
    QImage column;
    QImage transparent;
    if (imageList_ != nullptr) {
        const QImage& image = imageList_->Image(imageIndex_);
        column = OverFace(image, w, h);
        transparent = WhiteBlackMask(w, h, [&](int x, int y) {
            return x >= image.width() || y >= image.height() || qAlpha(image.pixel(x, y)) == 0;
        });
    } else {
        column = original_->ToImage().copy(columnIndex * w, 0, w, h).convertToFormat(QImage::Format_RGB32);
        if (usesMask) {
            transparent = originalMask_->ToImage().copy(columnIndex * w, 0, w, h).convertToFormat(QImage::Format_RGB32);
        } else {
            const quint32 key = Rgb24(transparentColor_);
            transparent =
                WhiteBlackMask(w, h, [&](int x, int y) { return (column.pixel(x, y) & kRgbMask) == key; });
        }
    }

    if (enabledList) {
        stored = list->Add(column, transparent);
    } else if (numGlyphs_ == 1 || imageList_ != nullptr) {
        QImage work(w + 1, h + 1, QImage::Format_RGB32);
        MakeDisabledGenerated(work, w, h, column, transparent);
        // The work image starts as plain button face, so keying on clBtnFace makes everything the
        // embossing did not touch transparent.
        stored = list->AddMasked(work, clBtnFace);
    } else {
        QImage work(w + 1, h + 1, QImage::Format_RGB32);
        QImage mask;
        MakeDisabledFromColumn(work, mask, w, h, column, transparent);
        stored = list->Add(work, mask);
    }
    return stored;
}

// The generated disabled look: a monochrome mask of the glyph, blitted onto
// the button face once one pixel right and down with the highlight brush and
// once in place with the shadow brush. The new style embosses every pixel
// that is neither white nor silver nor transparent (raster operation
// 0xB8074A: the brush where the mask is black); the old style only the black
// ones (0xE20746: the brush where the mask is white).
void TButtonGlyph::MakeDisabledGenerated(QImage& work, int w, int h, const QImage& column,
                                          const QImage& transparentMask)
{
    // When a mask or an image list decides transparency, the strip's key colour must not count, or
    // opaque pixels of that colour would be lost.
    const bool hasMask = imageList_ != nullptr || !originalMask_->Empty();
    const quint32 key = Rgb24(transparentColor_);
    QImage mono;
    if (!oldDisabledStyle_) {
        mono = WhiteBlackMask(w, h, [&](int x, int y) {
            const quint32 p = column.pixel(x, y) & kRgbMask;
            bool white = p == 0xFFFFFF || p == 0xC0C0C0 || (!hasMask && p == key);
            if (hasMask)
                white = white || MaskWhite(transparentMask, x, y);
            return white;
        });
    } else {
        mono = WhiteBlackMask(w, h, [&](int x, int y) {
            // Transparency is tested first, so a black background that is masked out does not get
            // embossed.
            if (MaskWhite(transparentMask, x, y))
                return false;
            return (column.pixel(x, y) & kRgbMask) == 0;
        });
    }
    const TCopyMode rop = oldDisabledStyle_ ? ropDSPDxax : ropPSDPxax;
    work.fill(ColorToRgb(clBtnFace));
    auto blit = [&](int dx, int dy, TColor brush) {
        const quint32 pattern = Rgb24(brush);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint32 source = mono.pixel(x, y) & kRgbMask;
                const quint32 dest = work.pixel(x + dx, y + dy) & kRgbMask;
                work.setPixel(x + dx, y + dy, 0xFF000000u | (ApplyRop3(rop, dest, source, pattern) & kRgbMask));
            }
    };
    // The order matters: the shadow goes on last and wins where the copies overlap. With dark
    // pixels at (2,2) and (3,3), the highlight lands on (3,3) and (4,4), then the shadow covers
    // (2,2) and (3,3).
    blit(1, 1, clBtnHighlight);
    blit(0, 0, clBtnShadow);
}

// A strip's own disabled column: its white pixels become the button
// highlight and its grey ones the shadow; the image is one pixel wider and
// higher than the glyph, that row and column transparent.
void TButtonGlyph::MakeDisabledFromColumn(QImage& work, QImage& mask, int w, int h, const QImage& column,
                                           const QImage& columnMask)
{
    // At 4 bits per pixel or fewer the strip has at most 16 colours, so exact white or mid grey
    // may be absent and the closest palette entries stand for them.
    const bool lowColour = BitsPerPixel(original_->PixelFormat()) <= 4;
    const quint32 white = lowColour ? NearestPaletteColor(*original_, 0xFFFFFF) : 0xFFFFFF;
    const quint32 grey = lowColour ? NearestPaletteColor(*original_, 0x808080) : 0x808080;
    work.fill(ColorToRgb(clBtnFace));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 p = column.pixel(x, y) & kRgbMask;
            quint32 out = p;
            if (p == white)
                out = Rgb24(clBtnHighlight);
            else if (p == grey)
                out = Rgb24(clBtnShadow);
            work.setPixel(x, y, 0xFF000000u | out);
        }
    // The extra column x == w and row y == h have no source pixel, so they are made transparent
    // before columnMask is consulted.
    mask = WhiteBlackMask(w + 1, h + 1, [&](int x, int y) {
        return x == w || y == h || MaskWhite(columnMask, x, y);
    });
}

void TButtonGlyph::Draw(TCanvas& canvas, const TRect& client, TRect& textBounds, TRMButtonState97 state,
                        int arrowWidth, bool drawArrow, int spacing, int margin, TButtonLayout layout,
                        TAlignment alignment, bool wordWrap, const QString& caption, bool drawCaption,
                        bool drawGlyph, int offset)
{
    TRMButtonLayoutInput in;
    in.Client = client;
    in.Offset = offset;
    // A zero size makes the layout ignore the glyph, so the caption is placed as if the button had
    // none.
    in.GlyphSize = drawGlyph ? ImageSize() : QSize(0, 0);
    in.DrawArrow = drawArrow;
    in.ArrowWidth = arrowWidth;
    in.DrawCaption = drawCaption;
    in.Caption = caption;
    in.WordWrap = wordWrap;
    in.Layout = layout;
    in.Margin = margin;
    in.Spacing = spacing;
    const TRMButtonLayout placed = RMCalcButtonLayout(canvas, in);
    // The caller receives the caption's rectangle even if no caption is drawn.
    textBounds = placed.TextBounds;

    if (drawGlyph)
        if (const QImage* image = StateImage(state))
            canvas.DrawAlpha(Bounds(placed.GlyphPos.X, placed.GlyphPos.Y, image->width(), image->height()), *image);

    if (drawCaption && !caption.isEmpty()) {
        const TBrushStyle brushStyle = canvas.Brush()->Style();
        const TBackgroundMode backgroundMode = canvas.BackgroundMode();
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        canvas.SetBackgroundMode(TBackgroundMode::bmTransparent);
        quint32 flags = alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
        flags |= wordWrap ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER;
        if (state == rmbsDisabled) {
            const TColor fontColor = canvas.Font()->Color();
            // The embossed caption is drawn twice, highlight one pixel right and down first, then
            // shadow on top. DrawText gets copies of the rectangle, as it can write to it, and
            // textBounds must reach the caller unchanged.
            TRect shifted = Rect(textBounds.Left + 1, textBounds.Top + 1, textBounds.Right + 1, textBounds.Bottom + 1);
            canvas.Font()->SetColor(clBtnHighlight);
            canvas.DrawText(caption, shifted, flags);
            TRect inPlace = textBounds;
            canvas.Font()->SetColor(clBtnShadow);
            canvas.DrawText(caption, inPlace, flags);
            canvas.Font()->SetColor(fontColor);
        } else {
            TRect inPlace = textBounds;
            canvas.DrawText(caption, inPlace, flags);
        }
        // The caller's brush style and background mode are put back once the caption is done; the
        // arrow below sets the solid brush it needs itself.
        canvas.Brush()->SetStyle(brushStyle);
        canvas.SetBackgroundMode(backgroundMode);
    }

    if (drawArrow)
        RMDrawDropArrow(canvas, placed.ArrowPos.X, placed.ArrowPos.Y, state, arrowWidth);
}

} // namespace zivurozuzidev
