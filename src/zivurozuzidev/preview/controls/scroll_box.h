#pragma once

#include <QFrame>
#include <algorithm>
#include <functional>
#include <memory>

class QScrollBar;

// The preview's page area: a sunken box whose two scroll bars are driven by
// models that keep range, page size and position, clamp every position and
// report each change through the box's OnChange. The visible bars are Qt
// scroll bars showing the models' state; what a user does to them comes back
// as scroll messages to the models.
namespace zivurozuzidev {

class TRMScrollBox;

enum TRMScrollBarKind { rmsbHorizontal, rmsbVertical };

// The scroll messages a bar sends its model.
enum class TRMScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

class TRMScrollBar {
public:
    TRMScrollBar(TRMScrollBox& box, TRMScrollBarKind kind, QScrollBar* bar);
    TRMScrollBar(const TRMScrollBar&) = delete;
    TRMScrollBar& operator=(const TRMScrollBar&) = delete;

    TRMScrollBarKind Kind() const { return FKind; }
    // The width of a vertical bar, as the style draws it.
    int Width() const { return FWidth; }
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int value);
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int value);
    int Range() const { return FRange; }
    void SetRange(int value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int value);
    int Position() const { return FPosition; }
    // Limited to Range - PageSize, then to 0; a changed position moves the
    // bar and runs the box's OnChange.
    void SetPosition(int value);
    // Thumb positions snap down to multiples of it.
    int ThumbValue() const { return FThumbValue; }
    void SetThumbValue(int value) { FThumbValue = std::max(value, 1); }
    // Where the bar's thumb is being dragged.
    int TrackPos() const;

    // What the bar does on a scroll message; trackPos is the thumb's place
    // for the thumb messages.
    void ScrollMessage(TRMScrollCode code, int trackPos = 0);

    QScrollBar* Bar() const { return FBar; }

private:
    // The bar's range, page and position from the model.
    void Push();

    TRMScrollBox& FScrollBox;
    TRMScrollBarKind FKind;
    QScrollBar* FBar;
    int FWidth = 0;
    int FSmallChange = 1;
    int FLargeChange = 10;
    int FRange = 2;
    int FPosition = 0;
    int FPageSize = 1;
    int FThumbValue = 1;
};

class TRMScrollBox : public QFrame {
public:
    explicit TRMScrollBox(QWidget* parent = nullptr);
    ~TRMScrollBox() override;

    TRMScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TRMScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    // The area inside the bars, where the box's contents go.
    QWidget* Client() const { return client_; }

    // A bar's position changed (sender, kind).
    std::function<void(TRMScrollBar* sender, TRMScrollBarKind kind)> OnChange;

    // Places the client and the bars that are shown.
    void Arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tab stays with the box as a key, as do the arrows.
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* client_;
    std::unique_ptr<TRMScrollBar> FHorzScrollBar;
    std::unique_ptr<TRMScrollBar> FVertScrollBar;
};

} // namespace zivurozuzidev
