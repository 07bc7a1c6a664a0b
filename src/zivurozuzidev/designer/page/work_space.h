#pragma once

#include "zivurozuzidev/designer/page/layout_geometry.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPainter;

namespace platform {
class TCanvas;
}

// The design surface of a band, data or dialog page: it covers the page's
// printable area at the designer's zoom on the page editor's paper panel
// and paints, through one off-screen image, the background, the printable
// area's frame and column frames, every object as it draws itself, and the
// selection points of the selected objects.
namespace zivurozuzidev {

class TRMBandMasterData;
class TRMDesignerForm;
class TRMReportPage;
class TRMReportView;
class TRMSelectionHold;
class TRMView;

// The marks over an object on the design surface: a script mark at its
// top left when an event of it runs a procedure, and a highlight mark
// beside it on a text whose highlight has a condition.
void RMDrawObjectMarkers(platform::TCanvas& canvas, const TRMView& view);

// Whether a point hits an object: a diagonal line within 5 pixels of it
// (and of its box), a straight line only on its own pixels, any other
// object inside its clip region, at the designer's zoom (RMDesignerFactor),
// which a hit test over a page's objects reads once.
bool RMPointOnView(TRMView& view, int x, int y, int factor);
// The objects that are not bands and lie wholly inside the band (edges
// included): the contents that move with it.
std::vector<TRMView*> RMObjectsInsideBand(const std::vector<TRMView*>& objects, const TRMView& band);
// The objects of a band page that no band holds: a build prints each once,
// where it stands, not with a band's records. None on a page without bands,
// and never a fixed sub-report, which stands outside bands by design. With
// near, only those whose outline meets it.
std::vector<TRMView*> RMObjectsOutsideBands(const std::vector<TRMView*>& objects,
                                            std::optional<QRect> near = std::nullopt);
// The pixels the outline of such an object covers at the zoom factor (in
// percent): a dashed frame two pixels around its box.
QRect RMOutsideBandsOutline(const TRMView& view, int factor);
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
    QRect RubberBand() const;
    // The cursor the pointer shows, by its number: 0 the arrow, -8 the
    // NW-SE diagonal, -6 NE-SW, -7 vertical, -9 horizontal, 12 a line's end.
    int CursorNumber() const { return cursor_; }
    // The data-bound object under the pointer that shows the field
    // drop-down button (top right, 16 pixels), or none.
    TRMReportView* CurrentView() const { return FCurrentView; }
    // The objects may go: the field chooser's object is forgotten.
    void ForgetCurrentView() { FCurrentView = nullptr; FCurrentBand = nullptr; }
    // The in-place field chooser: the fields of the current object's band
    // dataset; a click binds the object to the field.
    QListWidget* FieldListBox() const { return FFieldListBox; }
    // The pointer moved to a point of the surface (the rulers' guides).
    std::function<void(const QPoint&)> OnPointerMoved;

    // --- laying out
    enum TRMDesignerMode : quint8 { mdSelect, mdInsert };
    // The palette's armed tool: -1 the arrow; below 100 an object's type id
    // (0 text, 1 picture, 2 sub-report, 4 calculated text, 5 a band); 100
    // and above the add-in entry index − 100.
    int FSelectedObjIndex = -1;
    // The tool stays armed after an insertion.
    bool FObjRepeat = false;
    // The palette puts its arrow down (the tool is disarmed).
    std::function<void()> OnToolDone;
    // The grid of the designer's options for the page at the zoom.
    TRMGridSteps Grid() const;
    // Moves (x, y) to the nearest object corner closer than one grid step.
    bool FindNearestEdge(int& x, int& y);
    // Deletes the selected objects the restrictions let go, with the
    // controls inside a deleted container.
    void DeleteObjects(bool addUndoAction);
    // Selecting (the arrow, the line tool) or inserting (an object tool).
    TRMDesignerMode Mode() const { return FMode; }
    const TRMAlignLines& AlignLines() const { return FListAlignLine; }
    // The rectangle a tool or a drop shows, in surface pixels.
    TRMEdges DragRect() const { return drag_; }
    // Inserts the armed tool's object at the drag rectangle, as a release
    // of the insertion tool does. On a band page the object is kept inside
    // the band at the surface height bandAtY, without it the band its top
    // left lies in.
    void InsertObject(std::optional<int> bandAtY = std::nullopt);
    // Whether two or more objects are selected (and their common
    // rectangle is kept).
    void GetMultipleSelected();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The page into image, correct within area.
    void Draw(QImage& image, const QRect& area);
    void DrawBackground(QImage& image, const QRect& area);
    // The page's background picture, stretched to its size at the zoom
    // from the printable area's top left.
    void DrawBackPicture(platform::TCanvas& canvas, TRMReportPage& page);
    void DrawSelectionPoints(QImage& image);
    void UnSelectAll();
    void SelectionChanged();

    bool selecting_ = false;
    int cursor_ = 0;
    void Hover(const QPoint& at);
    void FindCurrentView(const QPoint& at);
    bool OnDropDownButton(const QPoint& at) const;
    void OpenFieldChooser();
    void FieldChosen();

    void DrawFeedback(QPainter& painter);
    void ArmTool(const QPoint& at);
    void HoverSplit(const QPoint& at);
    void Drag(QMouseEvent* event);
    void MoveSelection(int dx, int dy, bool alt, TRMSelectionHold& hold);
    void ResizeSelected(int dx, int dy);
    // The lines for the selection moved by dx, dy (from the held selection
    // while one is held).
    void CollectAlignLines(int dx, int dy);
    void CollectInsertAlignLines();
    void InsertLine();
    // A new object is kept wholly inside the band at the height at (in
    // thousandths of a millimetre): moved into it, and no taller than it.
    void KeepInsideBand(TRMView& view, qint64 at);
    void ApplySplit();
    void ToolDone();
    void SetCursorNumber(int number);
    // The page editor's position display, with the drag rectangle's size
    // when sizes is set.
    void ShowPosition(bool sizes);
    bool AcceptsFieldDrag(const QDropEvent& event) const;
    void PlaceFieldRect(const QPoint& at);
    QRect DragQRect() const;

    TRMDesignerMode FMode = mdSelect;
    TRMCursorType FCursorType = ctNone;
    int FLastX = 0;
    int FLastY = 0;
    bool FMoved = false;
    bool FMouseButtonDown = false;
    bool FDoubleClickFlag = false;
    bool FDiagonalLine = false;
    bool FDragFlag = false;
    bool regionPending_ = false;
    bool firstMove_ = false;
    // The band a drag carries its objects with, from its first move.
    TRMView* carrier_ = nullptr;
    bool multiple_ = false;
    TRMEdges drag_;
    TRMEdges insertRect_;
    struct TRMSplitInfo {
        TRMEdges SplRect;
        int SplX = 0;
        TRMView* View1 = nullptr;
        TRMView* View2 = nullptr;
    } FSplitInfo;
    TRMAlignLines FListAlignLine;

    TRMReportView* FCurrentView = nullptr;
    TRMBandMasterData* FCurrentBand = nullptr;
    QListWidget* FFieldListBox;

    TRMDesignerForm& designer_;
    QImage backing_;
    // Where backing_ holds the page as last drawn.
    QRect drawn_;
    // Set when only the drag feedback moved (a rubber band, a line being
    // drawn): the next paint puts it over the page painted last time
    // instead of painting 2,000 objects again.
    bool feedbackOnly_ = false;
    void UpdateFeedback();
    QSize paper_;
};

} // namespace zivurozuzidev
