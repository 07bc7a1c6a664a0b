#pragma once

#include "platform/runtime/string_list.h"
#include "vizadivive/designer/workspace/rulers.h"
#include "vizadivive/designer/workspace/workspace.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>

// The workspace the designer window creates: the page surface with the
// palette's tools (hand, zoom, text, format painter), the page guides (kept
// in the report page, dragged out of the rulers, moved, and dropped off the
// page to delete them), snapping to them, the virtual guides that show an
// edge lining up with another object while dragging, and the move that
// makes pasted objects follow the mouse.
namespace vizadivive {

class TfrxDesignerForm;
class TfrxMemoView;
class TfrxPopupForm;

enum class TfrxDesignTool : quint8 { dtSelect, dtHand, dtZoom, dtText, dtFormat };

// The screen cursors of the hand, zoom and format-painter tools.
constexpr platform::TCursor crHand = 150;
constexpr platform::TCursor crZoom = 151;
constexpr platform::TCursor crFormat = 152;

// One line of a virtual guide, page units: its two end points.
struct TfrxGuideItem {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TfrxGuideItem&, const TfrxGuideItem&) = default;
};

// The virtual guides of the current drag step; they live for one paint.
class TfrxVirtualGuides {
public:
    void Add(double left, double top, double right, double bottom) { items_.push_back({left, top, right, bottom}); }
    const TfrxGuideItem& GetGuides(int index) const { return items_.at(size_t(index)); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }
    const std::vector<TfrxGuideItem>& Items() const { return items_; }

private:
    std::vector<TfrxGuideItem> items_;
};

class TDesignerWorkspace : public TfrxDesignerWorkspace, public TfrxGuideDropTarget {
public:
    TDesignerWorkspace(TfrxDesignerForm* designer, QWidget* parent);

    TfrxDesignTool Tool() const { return tool_; }
    void SetTool(TfrxDesignTool value);
    bool ShowGuides() const { return showGuides_; }
    void SetShowGuides(bool value);

    void DeleteObjects() override;
    // Starts a move of the selection without a press of the button: the
    // objects follow the mouse until the next click; Esc deletes them.
    void SimulateMove();
    bool SimulatingMove() const { return simulateMove_; }
    const TfrxVirtualGuides& VirtualGuides() const { return virtualGuides_; }

    bool RulerDragOver(const TfrxRuler* ruler, QPoint global) override;
    void RulerDrop(const TfrxRuler* ruler, QPoint global) override;
    void RulerDragLeave() override;
    // The insertion the window is to create: the text tool's lasso while it
    // reports one, else the palette's.
    const TfrxInsertion& CurrentInsertion() const { return textInserting_ ? textInsertion_ : Insertion(); }

    // Puts an object just made on a report page wholly inside the band under
    // the pointer that put it there (else the band its top lies in; between
    // the margins when there is none): a left edge before the band's comes to
    // it, a right edge past the band's is cut back to whole grid steps of the
    // room left, an object that sizes itself when drawn (a barcode) moves
    // left until what it draws fits, a top above the band's moves into it,
    // and a band lower than the object grows to hold it.
    void FitNewObject(TfrxComponent* object) const;

    // The zoom tool's click: the left button zooms in, any other out.
    static double ZoomStep(double scale, bool zoomIn);
    // The name of an object made from a data tree text: the letters, digits
    // and underscores that can stand in a name, or "Memo" when too few of
    // them survive or the result begins with a digit.
    static QString MakeMemoName(const QString& text);

    // The text object whose field drop-down button shows, while the mouse is
    // over it; none when it is no longer on the page.
    TfrxMemoView* FieldMemo() const;
    // The drop-down's list of fields while it is open.
    TfrxPopupForm* FieldPopup() const;

protected:
    void AdjustDragStep(double& kx, double& ky, bool& vetoed) override;
    void PaintObjects() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A press anywhere else ends a move after a paste where the objects hang.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The parent scroll area, when the workspace lies in one.
    class QAbstractScrollArea* ScrollArea() const;
    void ZoomRelease(QPoint at, Qt::MouseButton button);
    void TextRelease(QPoint at);
    void FormatRelease(QPoint at);
    // The zoom and text tools' lasso while the button is down, with the
    // pixels its outline covers.
    bool ToolLassoShown() const;
    QRect ToolLassoArea() const;
    // The topmost text object under the page point, or none.
    TfrxComponent* TextObjectAt(double px, double py, bool memoOnly) const;
    void StartInplaceEdit(TfrxComponent* object);
    // Whether a drag from the data tree may end on this page.
    bool AcceptsDataTreeDrag(const class QMimeData* data) const;
    // The band a point of the page (page units) lies on, its caption
    // included, or the band whose rows hold the height `top` when the point
    // lies on none; null when neither is on the page.
    TfrxBand* BandUnder(QPointF point, double top) const;
    // Moves objects just made (children of the page, at absolute positions)
    // down into band when they begin above it, or up when they begin below
    // it, and grows the band to hold them; the band layout then moves the
    // bands below as after a band is sized.
    static void HoldInBand(const std::vector<TfrxComponent*>& objects, TfrxBand* band);
    void DropFromDataTree(QPoint at);
    void MoveTo(QPoint at, Qt::MouseButtons buttons);
    void EndSimulatedMove(QPoint at);
    // Page guides: the hover that picks one, its drag and its deletion off the page.
    void HoverGuide(QPoint at);
    void DragGuide(QPoint at);
    void DropGuideOffPage();
    // The guide list holding the guide a press picked up, with that guide's
    // position in `value`; null when no guide is being moved.
    platform::TStrings* MovedGuide(double& value);
    // The ruler's guide position in workspace pixels, snapped down to the grid.
    QPoint RulerPoint(QPoint global) const;
    // The absolute rectangles of the objects a virtual guide may line up with:
    // those that do not move with the selection.
    struct TGuideCandidate {
        double Left, Top, Right, Bottom;
    };
    std::vector<TGuideCandidate> GuideCandidates() const;
    // Virtual guides for the vertical (left, right) and horizontal (top,
    // bottom) edges of a moved rectangle that line up with a candidate's
    // edges; equal left and right, or top and bottom, stand for one edge.
    void AddVirtualGuides(const std::vector<TGuideCandidate>& candidates, double left, double top, double right,
                          double bottom, bool vertical, bool horizontal);
    // The field drop-down of text objects in data bands: the hover that
    // shows its button, the press that opens its list.
    void HoverFieldButton(QPoint at);
    bool PressFieldButton(QPoint at);
    void PaintFieldButton();

    TfrxDesignerForm* designer_;
    TfrxDesignTool tool_ = TfrxDesignTool::dtSelect;
    bool showGuides_ = true;
    bool toolDown_ = false;
    QPoint toolStart_;
    // Where the last press or drop on the page was, page units: the point a
    // new object was put at.
    QPointF putAt_;
    QPoint toolEnd_;
    QPoint handLast_;
    TfrxInsertion textInsertion_;
    bool textInserting_ = false;
    // The guide under the mouse or being dragged: its index in the page's
    // vertical or horizontal list, and the drag's reference in page units.
    int guide_ = -1;
    bool guideVertical_ = false;
    double guideFrom_ = 0;
    // A guide being dragged out of a ruler: its line in workspace pixels.
    bool rulerDrag_ = false;
    bool rulerVertical_ = false;
    int rulerPos_ = 0;
    bool simulateMove_ = false;
    TfrxVirtualGuides virtualGuides_;
    bool virtualGuidesShown_ = false;
    TfrxMemoView* fieldMemo_ = nullptr;
    QPointer<TfrxPopupForm> fieldPopup_;
};

} // namespace vizadivive
