#include "platform/widgets/image_list.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/exceptions.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

QImage GrayImage(const QImage& image)
{
    QImage gray = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < gray.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(gray.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            const QRgb p = line[x];
            const int g = std::min(255, int(std::lround((qRed(p) + qGreen(p) + qBlue(p)) / 9.0)) + 150);
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return gray;
}

void GrayBitmap(TBitmap& bitmap)
{
    bitmap.SetImage(GrayImage(bitmap.ToImage()));
}

// ---------------------------------------------------------------------------
// TChangeLink

const TClassInfo& TChangeLink::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TChangeLink"), TObject::StaticClassInfo(), {});
    return info;
}

TChangeLink::~TChangeLink()
{
    if (TCustomImageList* list = Sender())
        list->UnRegisterChanges(this);
}

TCustomImageList* TChangeLink::Sender() const
{
    return dynamic_cast<TCustomImageList*>(ObjectFromHandle(sender_));
}

// ---------------------------------------------------------------------------
// TCustomImageList

const TClassInfo& TCustomImageList::StaticClassInfo()
{
    using P = TPropBuilder<TCustomImageList>;
    static const TClassInfo info = TClassInfo::Component<TCustomImageList>(
        QStringLiteral("TCustomImageList"), TComponent::StaticClassInfo(),
        {
            P::Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16),
            P::Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16),
        });
    return info;
}

TCustomImageList::TCustomImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(std::max(1, width)), height_(std::max(1, height))
{
}

TCustomImageList::~TCustomImageList()
{
    for (quint64 handle : links_)
        if (auto* link = dynamic_cast<TChangeLink*>(ObjectFromHandle(handle)))
            link->sender_ = 0;
}

void TCustomImageList::Assign(const TPersistent* source)
{
    if (source == nullptr) {
        Clear();
        return;
    }
    const auto* list = dynamic_cast<const TCustomImageList*>(source);
    if (list == nullptr) {
        TComponent::Assign(source);
        return;
    }
    if (list == this)
        return;
    width_ = list->width_;
    height_ = list->height_;
    images_ = list->images_;
    overlays_ = list->overlays_;
    Changed();
}

void TCustomImageList::SetWidth(int value)
{
    if (value == width_)
        return;
    width_ = std::max(1, value);
    Clear();
}

void TCustomImageList::SetHeight(int value)
{
    if (value == height_)
        return;
    height_ = std::max(1, value);
    Clear();
}

std::vector<QImage> TCustomImageList::Pieces(const QImage& source,
                                             const std::function<bool(int, int, QRgb)>& leftOut) const
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int count = std::max(1, image.width() / width_);
    std::vector<QImage> pieces;
    for (int piece = 0; piece < count; ++piece) {
        QImage cell(width_, height_, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        for (int y = 0; y < std::min(height_, image.height()); ++y)
            for (int x = 0; x < width_ && piece * width_ + x < image.width(); ++x) {
                const int sx = piece * width_ + x;
                const QRgb p = image.pixel(sx, y);
                cell.setPixel(x, y, leftOut(sx, y, p) ? 0 : (p | 0xFF000000u));
            }
        pieces.push_back(std::move(cell));
    }
    return pieces;
}

std::vector<QImage> TCustomImageList::BitmapPieces(const TBitmap* image, const TBitmap* mask) const
{
    if (image == nullptr)
        throw EInvalidOperation(QStringLiteral("Invalid image"));
    const QImage maskImage = mask != nullptr ? mask->ToImage() : QImage();
    return Pieces(image->ToImage(), [&](int x, int y, QRgb) {
        // A set (white) mask pixel leaves the image's pixel out.
        return !maskImage.isNull() && x < maskImage.width() && y < maskImage.height()
            && qGray(maskImage.pixel(x, y)) > 127;
    });
}

std::vector<QImage> TCustomImageList::MaskedPieces(const TBitmap* image, TColor maskColor) const
{
    if (image == nullptr)
        throw EInvalidOperation(QStringLiteral("Invalid image"));
    const QImage source = image->ToImage();
    if (source.isNull())
        return {};
    const QRgb masked =
        maskColor == clDefault ? (source.pixel(0, source.height() - 1) | 0xFF000000u) : ColorToRgb(maskColor);
    return Pieces(source, [masked](int, int, QRgb p) { return (p | 0xFF000000u) == masked; });
}

QImage TCustomImageList::IconImage(const TIcon* icon) const
{
    if (icon == nullptr || icon->Empty())
        throw EInvalidOperation(QStringLiteral("Invalid image"));
    return icon->ToImage()
        .convertToFormat(QImage::Format_ARGB32)
        .scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TCustomImageList::InsertPieces(int index, std::vector<QImage> pieces)
{
    images_.insert(images_.begin() + index, std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    Changed();
}

void TCustomImageList::ReplacePieces(int index, std::vector<QImage> pieces)
{
    CheckIndex(index);
    if (!pieces.empty())
        images_[size_t(index)] = std::move(pieces.front());
    Changed();
}

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask)
{
    const int first = Count();
    InsertPieces(first, BitmapPieces(image, mask));
    return first;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor)
{
    const int first = Count();
    InsertPieces(first, MaskedPieces(image, maskColor));
    return first;
}

int TCustomImageList::AddIcon(const TIcon* icon)
{
    const int index = Count();
    InsertPieces(index, {IconImage(icon)});
    return index;
}

void TCustomImageList::AddImages(const TCustomImageList* list)
{
    if (list == nullptr)
        return;
    std::vector<QImage> images;
    for (const QImage& image : list->images_)
        images.push_back(image.size() == QSize(width_, height_)
                             ? image
                             : image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    InsertPieces(Count(), std::move(images));
}

void TCustomImageList::Insert(int index, const TBitmap* image, const TBitmap* mask)
{
    if (index != Count())
        CheckIndex(index);
    InsertPieces(index, BitmapPieces(image, mask));
}

void TCustomImageList::InsertMasked(int index, const TBitmap* image, TColor maskColor)
{
    if (index != Count())
        CheckIndex(index);
    InsertPieces(index, MaskedPieces(image, maskColor));
}

void TCustomImageList::InsertIcon(int index, const TIcon* icon)
{
    if (index != Count())
        CheckIndex(index);
    InsertPieces(index, {IconImage(icon)});
}

void TCustomImageList::Replace(int index, const TBitmap* image, const TBitmap* mask)
{
    CheckIndex(index);
    ReplacePieces(index, BitmapPieces(image, mask));
}

void TCustomImageList::ReplaceMasked(int index, const TBitmap* image, TColor maskColor)
{
    CheckIndex(index);
    ReplacePieces(index, MaskedPieces(image, maskColor));
}

void TCustomImageList::ReplaceIcon(int index, const TIcon* icon)
{
    CheckIndex(index);
    ReplacePieces(index, {IconImage(icon)});
}

void TCustomImageList::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex)
        return;
    QImage image = std::move(images_[size_t(curIndex)]);
    images_.erase(images_.begin() + curIndex);
    images_.insert(images_.begin() + newIndex, std::move(image));
    Changed();
}

void TCustomImageList::Delete(int index)
{
    CheckIndex(index);
    images_.erase(images_.begin() + index);
    Changed();
}

void TCustomImageList::Clear()
{
    images_.clear();
    overlays_.fill(-1);
    Changed();
}

void TCustomImageList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EInvalidOperation(QStringLiteral("Invalid image list index (%1)").arg(index));
}

const QImage& TCustomImageList::Image(int index) const
{
    CheckIndex(index);
    return images_[size_t(index)];
}

void TCustomImageList::GetBitmap(int index, TBitmap* bitmap) const
{
    CheckIndex(index);
    if (bitmap == nullptr)
        return;
    QImage opaque(width_, height_, QImage::Format_RGB32);
    opaque.fill(ColorToQColor(clBtnFace));
    QPainter p(&opaque);
    p.drawImage(0, 0, images_[size_t(index)]);
    p.end();
    bitmap->SetImage(opaque);
}

void TCustomImageList::GetIcon(int index, TIcon* icon) const
{
    CheckIndex(index);
    if (icon != nullptr)
        icon->SetImage(images_[size_t(index)]);
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const
{
    CheckIndex(index);
    const QImage& image = images_[size_t(index)];
    canvas.DrawAlpha(TRect{x, y, x + width_, y + height_}, enabled ? image : GrayImage(image));
}

bool TCustomImageList::Overlay(int imageIndex, int overlay)
{
    if (overlay < 0 || overlay >= int(overlays_.size()) || imageIndex < 0 || imageIndex >= Count())
        return false;
    overlays_[size_t(overlay)] = imageIndex;
    return true;
}

void TCustomImageList::DrawOverlay(TCanvas& canvas, int x, int y, int index, int overlay, bool enabled) const
{
    Draw(canvas, x, y, index, enabled);
    if (overlay >= 0 && overlay < int(overlays_.size()) && overlays_[size_t(overlay)] >= 0
        && overlays_[size_t(overlay)] < Count())
        Draw(canvas, x, y, overlays_[size_t(overlay)], enabled);
}

void TCustomImageList::RegisterChanges(TChangeLink* link)
{
    if (link == nullptr)
        return;
    if (TCustomImageList* other = link->Sender(); other != nullptr && other != this)
        other->UnRegisterChanges(link);
    link->sender_ = Handle();
    if (std::find(links_.begin(), links_.end(), link->Handle()) == links_.end())
        links_.push_back(link->Handle());
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link)
{
    if (link == nullptr)
        return;
    links_.erase(std::remove(links_.begin(), links_.end(), link->Handle()), links_.end());
    if (link->sender_ == Handle())
        link->sender_ = 0;
}

void TCustomImageList::Changed()
{
    // A link freed meanwhile is dropped; one a handler frees is skipped.
    const std::vector<quint64> links = links_;
    for (quint64 handle : links)
        if (auto* link = dynamic_cast<TChangeLink*>(ObjectFromHandle(handle)); link && link->OnChange)
            link->OnChange(this);
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------
// TDragImageList

namespace {

// A window without frame or focus that shows the drag image and lets the
// pointer's events through.
class TDragImageWindow : public QWidget {
public:
    TDragImageWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                               | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

} // namespace

const TClassInfo& TDragImageList::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TDragImageList>(
        QStringLiteral("TDragImageList"), TCustomImageList::StaticClassInfo(), {});
    return info;
}

TDragImageList::TDragImageList(TComponent* owner, int width, int height) : TCustomImageList(owner, width, height) {}

TDragImageList::~TDragImageList() = default;

bool TDragImageList::SetDragImage(int index, int hotSpotX, int hotSpotY)
{
    if (index < 0 || index >= Count())
        return false;
    dragIndex_ = index;
    hotSpot_ = {hotSpotX, hotSpotY};
    Present();
    return true;
}

bool TDragImageList::BeginDrag(int x, int y)
{
    if (dragging_ || dragIndex_ < 0 || dragIndex_ >= Count())
        return false;
    dragging_ = true;
    shown_ = true;
    position_ = {x, y};
    Present();
    return true;
}

bool TDragImageList::DragMove(int x, int y)
{
    if (!dragging_)
        return false;
    position_ = {x, y};
    Present();
    return true;
}

bool TDragImageList::DragLock(int x, int y)
{
    if (!dragging_)
        return false;
    position_ = {x, y};
    ShowDragImage();
    return true;
}

void TDragImageList::DragUnlock()
{
    HideDragImage();
}

bool TDragImageList::EndDrag()
{
    if (!dragging_)
        return false;
    dragging_ = false;
    shown_ = false;
    Present();
    return true;
}

void TDragImageList::ShowDragImage()
{
    if (!dragging_)
        return;
    shown_ = true;
    Present();
}

void TDragImageList::HideDragImage()
{
    shown_ = false;
    Present();
}

void TDragImageList::Present()
{
    const bool visible = dragging_ && shown_ && dragIndex_ >= 0 && dragIndex_ < Count();
    if (!visible) {
        if (window_)
            static_cast<QWidget*>(window_.get())->hide();
        return;
    }
    if (!window_)
        window_ = std::make_unique<TDragImageWindow>();
    auto* window = static_cast<TDragImageWindow*>(window_.get());
    window->image = Image(dragIndex_);
    window->setGeometry(position_.X - hotSpot_.X, position_.Y - hotSpot_.Y, Width(), Height());
    window->show();
    window->update();
}

const TClassInfo& TImageList::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TImageList>(QStringLiteral("TImageList"), TDragImageList::StaticClassInfo(), {});
    return info;
}

} // namespace platform
