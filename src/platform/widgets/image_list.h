#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/widgets/control_events.h"

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// Image lists: small images of one size, each with the pixels of its mask
// left out, drawn enabled or greyed, with overlay images drawn over others.
// Tool buttons, palettes and menus take their pictures from them. A drag
// image list also keeps the state of one drag image: which image, its hot
// spot, where it is and whether it shows; the image follows on the screen
// while it shows.
namespace platform {

class TBitmap;
class TCanvas;
class TIcon;
class TCustomImageList;

// The grey of disabled pictures: every pixel becomes
// round((R + G + B) / 9) + 150, at most 255, in all three channels.
void GrayBitmap(TBitmap& bitmap);
QImage GrayImage(const QImage& image);

// Tells its owner each time the list it is registered with changes.
class TChangeLink : public TObject {
public:
    KELVORA_CLASS(TChangeLink)
    TChangeLink() = default;
    ~TChangeLink() override;

    // The list it is registered with, or nullptr.
    TCustomImageList* Sender() const;
    TNotifyEvent OnChange;

private:
    friend class TCustomImageList;
    quint64 sender_ = 0;
};

class TCustomImageList : public TComponent {
public:
    KELVORA_CLASS(TCustomImageList)
    explicit TCustomImageList(TComponent* owner, int width = 16, int height = 16);
    ~TCustomImageList() override;

    // Copies the size and images of another list; nil empties this one.
    void Assign(const TPersistent* source) override;

    int Width() const { return width_; }
    // Changing the size empties the list.
    void SetWidth(int value);
    int Height() const { return height_; }
    void SetHeight(int value);
    int Count() const { return int(images_.size()); }

    // Adds the bitmap cut into pieces of the list's width (one piece for a
    // narrower bitmap); mask pixels that are set leave the image's pixel out.
    // Gives the index of the first piece.
    int Add(const TBitmap* image, const TBitmap* mask);
    // The same with every pixel of maskColor left out; clDefault takes the
    // colour of the bitmap's lower-left pixel.
    int AddMasked(const TBitmap* image, TColor maskColor);
    // An icon, scaled to the list's size, its transparent pixels left out.
    int AddIcon(const TIcon* icon);
    // Every image of another list (scaled when its size differs).
    void AddImages(const TCustomImageList* list);
    // The Insert and Replace forms put the first piece at index; an index
    // out of range raises EInvalidOperation "Invalid image list index (%d)"
    // (Insert also takes Count).
    void Insert(int index, const TBitmap* image, const TBitmap* mask);
    void InsertMasked(int index, const TBitmap* image, TColor maskColor);
    void InsertIcon(int index, const TIcon* icon);
    void Replace(int index, const TBitmap* image, const TBitmap* mask);
    void ReplaceMasked(int index, const TBitmap* image, TColor maskColor);
    void ReplaceIcon(int index, const TIcon* icon);
    void Move(int curIndex, int newIndex);
    void Delete(int index);
    void Clear();

    // The image with its left-out pixels transparent.
    const QImage& Image(int index) const;
    // Copies image index into bitmap (left-out pixels in the button face).
    void GetBitmap(int index, TBitmap* bitmap) const;
    void GetIcon(int index, TIcon* icon) const;
    // Draws image index at (x, y), greyed when not enabled.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // Makes image imageIndex overlay number overlay (0 to 3); false for a
    // number or index out of range.
    bool Overlay(int imageIndex, int overlay);
    // Draws image index with the image of overlay number overlay over it.
    void DrawOverlay(TCanvas& canvas, int x, int y, int index, int overlay, bool enabled = true) const;

    // Links told of every change until they are unregistered or freed.
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);
    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    void CheckIndex(int index) const;
    std::vector<QImage> Pieces(const QImage& source,
                               const std::function<bool(int x, int y, QRgb pixel)>& leftOut) const;
    std::vector<QImage> BitmapPieces(const TBitmap* image, const TBitmap* mask) const;
    std::vector<QImage> MaskedPieces(const TBitmap* image, TColor maskColor) const;
    QImage IconImage(const TIcon* icon) const;
    void InsertPieces(int index, std::vector<QImage> pieces);
    void ReplacePieces(int index, std::vector<QImage> pieces);

    int width_;
    int height_;
    std::vector<QImage> images_;
    std::array<int, 4> overlays_{-1, -1, -1, -1};
    std::vector<quint64> links_;
};

// An image list that can also drag one of its images across the screen.
class TDragImageList : public TCustomImageList {
public:
    KELVORA_CLASS(TDragImageList)
    explicit TDragImageList(TComponent* owner, int width = 16, int height = 16);
    ~TDragImageList() override;

    // The image a drag shows and the point of it that sits under the
    // pointer; false for an index out of range.
    bool SetDragImage(int index, int hotSpotX, int hotSpotY);
    TPoint GetHotSpot() const { return hotSpot_; }
    // Starts showing the drag image with its hot spot at (x, y) of the
    // screen; false when no image is set or a drag is on.
    bool BeginDrag(int x, int y);
    bool DragMove(int x, int y);
    // Locking shows the image (at the given place); unlocking hides it.
    bool DragLock(int x, int y);
    void DragUnlock();
    bool EndDrag();
    void ShowDragImage();
    void HideDragImage();
    bool Dragging() const { return dragging_; }
    bool DragImageShown() const { return shown_; }
    TPoint DragPosition() const { return position_; }
    // The cursor number the drag shows.
    int DragCursor() const { return dragCursor_; }
    void SetDragCursor(int value) { dragCursor_ = value; }

private:
    void Present();

    int dragIndex_ = -1;
    TPoint hotSpot_;
    TPoint position_;
    bool dragging_ = false;
    bool shown_ = false;
    int dragCursor_ = 0;
    // The window the image shows in; QWidget only in the source file.
    std::unique_ptr<QObject> window_;
};

class TImageList : public TDragImageList {
public:
    KELVORA_CLASS(TImageList)
    explicit TImageList(TComponent* owner, int width = 16, int height = 16)
        : TDragImageList(owner, width, height)
    {
    }
};

} // namespace platform
