#pragma once

#include <QImage>
#include <QWidget>

// The design surface of a band, data or dialog page: it covers the page's
// printable area at the designer's zoom on the page editor's paper panel
// and paints, through one off-screen image, the background, the printable
// area's frame and column frames, every object as it draws itself, and the
// selection points of the selected objects.
namespace zivurozuzidev {

class TRMDesignerForm;

class TRMWorkSpace : public QWidget {
public:
    TRMWorkSpace(TRMDesignerForm& designer, QWidget* parent);

    // Places and sizes the surface (and its paper, the parent) for the
    // designer's current page.
    void SetPage();
    bool FDisableDraw = true;
    // The paper's size at the zoom.
    QSize PaperSize() const { return paper_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QImage& image);
    void DrawSelectionPoints(QImage& image);

    TRMDesignerForm& designer_;
    QImage backing_;
    QSize paper_;
};

} // namespace zivurozuzidev
