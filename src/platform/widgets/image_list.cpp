/*
 * Stores equally sized ARGB cells in a vector and draws, copies or greys them by index. Both ways
 * of adding go through AddPieces, which cuts a bitmap into cells and asks a predicate which pixels
 * to leave out. A change to the vector ends in Change(), which calls the handlers of the
 * registered links. List and link hold plain pointers to each other, and whichever is destroyed
 * first clears the other's.
 */
#include "platform/widgets/image_list.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

QImage GrayImage(const QImage& image)
{
    // Both target formats hold 32 bits a pixel, which the QRgb cast of the scan lines below
    // depends on.
    QImage gray = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < gray.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(gray.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            const QRgb p = line[x];
            // Dividing the sum by 9 rather than 3 squeezes the range: black gives 150, and white
            // gives round(765 / 9) + 150 = 235.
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

const TClassInfo& TImageList::StaticClassInfo()
{
    using P = TPropBuilder<TImageList>;
    static const TClassInfo info = TClassInfo::Component<TImageList>(
        QStringLiteral("TImageList"), TComponent::StaticClassInfo(),
        {
            P::Integer("Height", &TImageList::Height, &TImageList::SetHeight).Default(16),
            P::Integer("Width", &TImageList::Width, &TImageList::SetWidth).Default(16),
        });
    return info;
}

TChangeLink::~TChangeLink()
{
    if (sender_ != nullptr)
        sender_->UnRegisterChanges(this);
}

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(std::max(1, width)), height_(std::max(1, height))
{
}

TImageList::~TImageList()
{
    // The links may outlive the list; with sender_ cleared, their destructors no longer call into
    // it.
    for (TChangeLink* link : links_)
        link->sender_ = nullptr;
}

void TImageList::RegisterChanges(TChangeLink* link)
{
    if (link == nullptr || link->sender_ == this)
        return;
    // A link belongs to one list at a time. It must leave the old one first, because its
    // destructor unregisters only from sender_ and would leave a dangling pointer in the other
    // list.
    if (link->sender_ != nullptr)
        link->sender_->UnRegisterChanges(link);
    link->sender_ = this;
    links_.push_back(link);
}

void TImageList::UnRegisterChanges(TChangeLink* link)
{
    const auto it = std::find(links_.begin(), links_.end(), link);
    if (it == links_.end())
        return;
    links_.erase(it);
    link->sender_ = nullptr;
}

void TImageList::Change()
{
    // A link's handler may register or unregister links.
    const std::vector<TChangeLink*> links = links_;
    // Each link is looked up again by address in the live vector before it is touched, so one that
    // an earlier handler unregistered or freed is skipped.
    for (TChangeLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end() && link->OnChange)
            link->OnChange();
}

void TImageList::SetWidth(int value)
{
    if (value == width_)
        return;
    // At least 1, because AddPieces divides by the width. The stored cells have the old size, so
    // they are dropped.
    width_ = std::max(1, value);
    Clear();
}

void TImageList::SetHeight(int value)
{
    if (value == height_)
        return;
    height_ = std::max(1, value);
    Clear();
}

void TImageList::AddPieces(const QImage& source, const std::function<bool(int, int, QRgb)>& leftOut)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // A remainder is cut off: 40 pixels at width 16 give two pieces, and the last 8 columns are
    // left. A bitmap 10 wide gives one piece whose 6 right columns stay transparent.
    const int pieces = std::max(1, image.width() / width_);
    for (int piece = 0; piece < pieces; ++piece) {
        QImage cell(width_, height_, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        for (int y = 0; y < std::min(height_, image.height()); ++y)
            for (int x = 0; x < width_ && piece * width_ + x < image.width(); ++x) {
                const int sx = piece * width_ + x;
                const QRgb p = image.pixel(sx, y);
                // The predicate gets the coordinates in the source, not in the cell. Kept pixels
                // are made opaque whatever alpha they had.
                cell.setPixel(x, y, leftOut(sx, y, p) ? 0 : (p | 0xFF000000u));
            }
        images_.push_back(std::move(cell));
    }
}

int TImageList::Add(const TBitmap* image, const TBitmap* mask)
{
    if (image == nullptr)
        throw EInvalidOperation(QStringLiteral("Invalid image"));
    const int first = Count();
    const QImage maskImage = mask != nullptr ? mask->ToImage() : QImage();
    AddPieces(image->ToImage(), [&](int x, int y, QRgb) {
        // A set (white) mask pixel leaves the image's pixel out.
        return !maskImage.isNull() && x < maskImage.width() && y < maskImage.height()
            && qGray(maskImage.pixel(x, y)) > 127;
    });
    Change();
    return first;
}

int TImageList::AddMasked(const TBitmap* image, TColor maskColor)
{
    if (image == nullptr)
        throw EInvalidOperation(QStringLiteral("Invalid image"));
    const int first = Count();
    const QImage source = image->ToImage();
    if (source.isNull())
        return first;
    // The alpha byte is set before the comparison, so the colour alone decides what is left out.
    const QRgb masked =
        maskColor == clDefault ? (source.pixel(0, source.height() - 1) | 0xFF000000u) : ColorToRgb(maskColor);
    AddPieces(source, [masked](int, int, QRgb p) { return (p | 0xFF000000u) == masked; });
    Change();
    return first;
}

void TImageList::Delete(int index)
{
    CheckIndex(index);
    images_.erase(images_.begin() + index);
    Change();
}

void TImageList::Clear()
{
    images_.clear();
    Change();
}

void TImageList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EInvalidOperation(QStringLiteral("Invalid image list index (%1)").arg(index));
}

const QImage& TImageList::Image(int index) const
{
    CheckIndex(index);
    return images_[size_t(index)];
}

void TImageList::GetBitmap(int index, TBitmap* bitmap) const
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

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const
{
    CheckIndex(index);
    const QImage& image = images_[size_t(index)];
    canvas.DrawAlpha(TRect{x, y, x + width_, y + height_}, enabled ? image : GrayImage(image));
}

} // namespace platform
