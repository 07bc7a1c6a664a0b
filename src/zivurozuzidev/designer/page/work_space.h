#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

class QListWidget;

// The design surface of a band, data or dialog page: it covers the page's
// printable area at the designer's zoom on the page editor's paper panel
// and paints, through one off-screen image, the background, the printable
// area's frame and column frames, every object as it draws itself, and the
// selection points of the selected objects.
namespace zivurozuzidev {

class TRMBandMasterData;
class TRMDesignerForm;
class TRMReportView;
class TRMView;

// Whether a point hits an object: a diagonal line within 5 pixels of it
// (and of its box), a straight line only on its own pixels, any other
// object inside its clip region.
bool RMPointOnView(TRMView& view, int x, int y);
// Whether a rubber band touches an object: boxes overlap (edges count),
// and a diagonal line must pass between the band's corners.
bool RMBandTouchesView(const TRMView& view, const QRect& band);

class TRMWorkSpace : public QWidget {
public:
    TRMWorkSpace(TRMDesignerForm& designer, QWidget* parent);

    // Places and sizes the surface (and its paper, the parent) for the
    // designer's current page.
    void SetPage();
    bool FDisableDraw = true;
    // The paper's size at the zoom.
    QSize PaperSize() const { return paper_; }
    // Every object; with a band selected, the objects within that band
    // (top and bottom inside it).
    void SelectAll();
    // The rubber band being dragged, or an empty rectangle.
    QRect RubberBand() const { return band_; }
    // The cursor the pointer shows, by its number: 0 the arrow, -8 the
    // NW-SE diagonal, -6 NE-SW, -7 vertical, -9 horizontal, 12 a line's end.
    int CursorNumber() const { return cursor_; }
    // The data-bound object under the pointer that shows the field
    // drop-down button (top right, 16 pixels), or none.
    TRMReportView* CurrentView() const { return FCurrentView; }
    // The in-place field chooser: the fields of the current object's band
    // dataset; a click binds the object to the field.
    QListWidget* FieldListBox() const { return FFieldListBox; }
    // The pointer moved to a point of the surface (the rulers' guides).
    std::function<void(const QPoint&)> OnPointerMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Draw(QImage& image);
    void DrawSelectionPoints(QImage& image);
    void UnSelectAll();
    void SelectionChanged();

    QRect band_;
    QPoint bandStart_;
    bool selecting_ = false;
    int cursor_ = 0;
    void Hover(const QPoint& at);
    void FindCurrentView(const QPoint& at);
    bool OnDropDownButton(const QPoint& at) const;
    void OpenFieldChooser();
    void FieldChosen();

    TRMReportView* FCurrentView = nullptr;
    TRMBandMasterData* FCurrentBand = nullptr;
    QListWidget* FFieldListBox;

    TRMDesignerForm& designer_;
    QImage backing_;
    QSize paper_;
};

} // namespace zivurozuzidev
