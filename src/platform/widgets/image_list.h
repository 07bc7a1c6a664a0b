#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"

#include <QImage>
#include <functional>
#include <vector>

// Image lists: small images of one size, each with the pixels of its mask
// colour left out, drawn enabled or greyed. Tool buttons, palettes and
// menus take their pictures from them.
namespace platform {

class TBitmap;
class TCanvas;
class TImageList;

// Hears of every change to the images or the size of the list it is
// registered with, for as long as both live: a link freed first takes
// itself off the list, a list freed first lets its links go.
class TChangeLink {
public:
    TChangeLink() = default;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    ~TChangeLink();

    TImageList* Sender() const { return sender_; }
    std::function<void()> OnChange;

private:
    friend class TImageList;
    TImageList* sender_ = nullptr;
};

// The grey of disabled pictures: every pixel becomes
// round((R + G + B) / 9) + 150, at most 255, in all three channels.
void GrayBitmap(TBitmap& bitmap);
QImage GrayImage(const QImage& image);

class TImageList : public TComponent {
public:
    KELVORA_CLASS(TImageList)
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    ~TImageList() override;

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
    void Delete(int index);
    void Clear();

    // The image with its left-out pixels transparent.
    const QImage& Image(int index) const;
    // Copies image index into bitmap (left-out pixels in the button face).
    void GetBitmap(int index, TBitmap* bitmap) const;
    // Draws image index at (x, y), greyed when not enabled.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

    // A link is told of each later change until it is unregistered or freed.
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);

private:
    void Change();
    void CheckIndex(int index) const;
    void AddPieces(const QImage& source, const std::function<bool(int x, int y, QRgb pixel)>& leftOut);

    int width_;
    int height_;
    std::vector<QImage> images_;
    std::vector<TChangeLink*> links_;
};

} // namespace platform
