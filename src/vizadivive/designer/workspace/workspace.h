#pragma once

#include "platform/graphics/canvas.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/text_boxes.h"
#include "vizadivive/model/components/component.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QMenu;

// The work surface on which one page of a template is edited. It paints the
// paper, the grid, the bands with their captions and every object of the
// page, and turns mouse and keys into selection, moving, resizing, group
// scaling, lasso selection, insertion and in-place text editing. It edits
// the object and selection lists its window hands it (not owned) and tells
// the window through its events; it knows nothing else of the window.
//
// Coordinates: objects keep page units (pixels at 96 per inch); the
// workspace's client area is the printable area, and a page coordinate v is
// drawn at pixel Round(v × Scale). Every paint draws into one off-screen
// image; handles are XOR-ed onto it, and the lasso, the insertion outline
// and the line being drawn are overlay state painted last, so a gesture
// repaints only the rectangles it covers.
namespace vizadivive {

class TfrxBand;
class TfrxCustomMemoView;
class TfrxDesignerWorkspace;

enum class TfrxDesignMode : quint8 { dmSelect, dmInsert, dmDrag };
enum class TfrxDesignMode1 : quint8 {
    dmNone,
    dmMove,
    dmSize,
    dmSizeBand,
    dmScale,
    dmInplaceEdit,
    dmSelectionRect,
    dmInsertObject,
    dmInsertLine,
    dmMoveGuide,
    dmContainer
};
enum class TfrxGridType : quint8 { gt1pt, gt1cm, gt1in, gtDialog, gtChar, gtNone };
// ct1 top-left, ct2 bottom-right, ct3 top-right, ct4 bottom-left, ct5 right
// middle, ct6 left middle, ct7 top middle, ct8 bottom middle, ct9 and ct10
// the start and end of a diagonal line.
enum TfrxCursorType : quint8 { ct0, ct1, ct2, ct3, ct4, ct5, ct6, ct7, ct8, ct9, ct10 };

// The screen cursor of the pencil that draws lines.
constexpr platform::TCursor crPencil = 11;

struct TfrxInsertion {
    const platform::TClassInfo* ComponentClass = nullptr;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    double OriginalWidth = 0, OriginalHeight = 0;
    // For line classes: non-zero lets a diagonal line be drawn.
    quint16 Flags = 0;
};

// The paper behind the workspace: the whole sheet, the workspace lying on it
// at the margins. Mouse events on it go to the workspace.
class TMarginsPanel : public QWidget {
public:
    TMarginsPanel(TfrxDesignerWorkspace* workspace, QWidget* parent);
    void PaintOn(platform::TCanvas& canvas) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Forward(QMouseEvent* event);
    TfrxDesignerWorkspace* workspace_;
};

// The borderless text box that opens over a text object.
class TInplaceMemo : public platform::TPlainTextBox {
public:
    explicit TInplaceMemo(TfrxDesignerWorkspace* designer);

    // Opens the editor over the text object, its whole text selected.
    void Edit(TfrxCustomMemoView* object);
    // Closes the editor, applying the text when it was changed.
    void EditDone();
    TfrxCustomMemoView* EditedObject() const { return object_; }
    QSize OriginalSize() const { return originalSize_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void AutoGrow();
    // The platform's (negative) pixel height of the editor's font.
    int FontHeight() const { return fontHeight_; }

    TfrxDesignerWorkspace* designer_;
    TfrxCustomMemoView* object_ = nullptr;
    QSize originalSize_;
    int fontHeight_ = -13;
};

// Also a platform object, so that container objects receive it in their
// mouse hooks.
class TfrxDesignerWorkspace : public QWidget, public platform::TObject {
public:
    explicit TfrxDesignerWorkspace(QWidget* parent = nullptr);
    ~TfrxDesignerWorkspace() override;

    // --- settings ---
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value);
    TfrxGridType GridType() const { return gridType_; }
    void SetGridType(TfrxGridType value);
    bool ShowBandCaptions() const { return showBandCaptions_; }
    void SetShowBandCaptions(bool value);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool value);
    double Scale() const { return scale_; }
    void SetScale(double value);
    QPoint Origin() const;
    void SetOrigin(QPoint value);
    double BandHeader() const { return bandHeader_; }
    void SetBandHeader(double value) { bandHeader_ = value; }
    bool FreeBandsPlacement() const { return freeBandsPlacement_; }
    void SetFreeBandsPlacement(bool value) { freeBandsPlacement_ = value; }
    int GapBetweenBands() const { return gapBetweenBands_; }
    void SetGapBetweenBands(int value) { gapBetweenBands_ = value; }
    bool GridAlign() const { return gridAlign_; }
    void SetGridAlign(bool value) { gridAlign_ = value; }
    bool GridLCD() const { return gridLCD_; }
    void SetGridLCD(bool value) { gridLCD_ = value; }
    double GridX() const { return gridX_; }
    void SetGridX(double value) { gridX_ = value; }
    double GridY() const { return gridY_; }
    void SetGridY(double value) { gridY_ = value; }
    double OffsetX() const { return offsetX_; }
    void SetOffsetX(double value) { offsetX_ = value; }
    double OffsetY() const { return offsetY_; }
    void SetOffsetY(double value) { offsetY_ = value; }
    bool ShowEdges() const { return showEdges_; }
    void SetShowEdges(bool value) { showEdges_ = value; }
    TfrxComponent* Page() const { return page_; }
    // Taking the page away also ends whatever gesture was under way on it.
    void SetPage(TfrxComponent* value);
    // All objects of the page and the selection, both kept by the window.
    std::vector<TfrxComponent*>* Objects() const { return objects_; }
    void SetObjects(std::vector<TfrxComponent*>* value) { objects_ = value; }
    std::vector<TfrxComponent*>* SelectedObjects() const { return selectedObjects_; }
    void SetSelectedObjects(std::vector<TfrxComponent*>* value) { selectedObjects_ = value; }
    const TfrxInsertion& Insertion() const { return insertion_; }
    bool IsMouseDown() const { return mouseDown_; }
    TfrxDesignMode1 Mode() const { return mode1_; }
    TfrxDesignMode DesignMode() const { return mode_; }
    TfrxCursorType CursorType() const { return ct_; }
    // The band whose edge is being dragged, or none.
    TfrxBand* SizedBand() const { return sizedBand_; }
    TMarginsPanel* MarginsPanel() const { return marginsPanel_; }
    TInplaceMemo* InplaceMemo() const { return inplaceMemo_; }
    // The pop-up menu of a right click, none by default (not owned). It is
    // opened as a menu, so that it is filled for the selection of that click.
    QMenu* PopupMenu = nullptr;

    // --- events ---
    std::function<void(TfrxDesignerWorkspace*)> OnModify;
    std::function<void(TfrxDesignerWorkspace*)> OnEdit;
    std::function<void(TfrxDesignerWorkspace*)> OnInsert;
    std::function<void(const TfrxRect&)> OnNotifyPosition;
    std::function<void(TfrxDesignerWorkspace*)> OnSelectionChanged;
    std::function<void(TfrxDesignerWorkspace*)> OnTopLeftChanged;

    // --- operations ---
    // Paper size and margins (left, top, right, bottom) in page units.
    void SetPageDimensions(int width, int height, const platform::TRect& margins);
    void DisableUpdate();
    void EnableUpdate();
    void UpdateView();
    // Stacks the bands in their conventional order and re-attaches objects to
    // the band they lie on; with attachObjects false objects only leave them.
    void AdjustBands(bool attachObjects = true);
    // Grows the band so that its children fit.
    void FitBandHeight(TfrxBand* band);
    virtual void DeleteObjects();
    virtual void EditObject();
    void GroupObjects();
    void UngroupObjects();
    virtual void SetInsertion(const platform::TClassInfo* cls, double width, double height, quint16 flags);
    // The selection without the page: 0 when only the page or report is in it.
    int SelectedObjectCount() const;
    // One object: its own bounds; several: the union of their absolute rectangles.
    TfrxRect SelectionBounds() const;
    TfrxComponent* GroupScaleObject() const;
    void FireModified();
    void FireSelectionChanged();
    void SetModifyFlag() { modifyFlag_ = true; }
    // Ends the hover over the workspace (the mouse left it or went onto the margins).
    void CancelHover();

    // Draws the page as a paint of the whole client area does.
    void PaintOn(platform::TCanvas& canvas, const QRect& clip);
    QImage RenderClient();

    // --- keyboard operations, also reached through keys ---
    void NudgeSelection(int dx, int dy, bool gridStep);
    void StretchSelection(int dx, int dy);
    void CycleSelection();
    void SelectNeighbour(int dx, int dy);
    void SnapToNeighbour(int dx, int dy);

    // --- hit tests, page units ---
    TfrxCursorType HandleAt(double px, double py) const;
    bool ObjectUnderPoint(const TfrxComponent* c, double px, double py) const;
    bool NearObject(const TfrxComponent* c, double px, double py) const;
    TfrxBand* BandEdgeAt(double px, double py) const;

    // The handle mirrored when a drag turns an object over.
    static TfrxCursorType FlippedHandle(TfrxCursorType ct, bool widthNegative, bool heightNegative);
    static platform::TCursor CursorOfHandle(TfrxCursorType ct);

protected:
    // Lets the derived workspace change or veto a drag step (guides).
    virtual void AdjustDragStep(double&, double&, bool&) {}
    virtual void PaintObjects();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab cycles the selection instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

    // The gestures as the mouse handlers run them, so that the derived
    // workspace can start one from code (a move after a paste) or end it.
    void MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void MouseMove(int x, int y, Qt::KeyboardModifiers mods, bool buttonDown);
    void MouseUp(int x, int y, Qt::KeyboardModifiers mods);
    void SetDesignMode(TfrxDesignMode value) { mode_ = value; }
    void SetMode(TfrxDesignMode1 value) { mode1_ = value; }
    void SetCursorNumber(platform::TCursor cursor);

    platform::TCanvas* FCanvas = nullptr;

private:
    friend class TMarginsPanel;
    friend class TInplaceMemo;

    struct TDragStep {
        double kx = 0, ky = 0;
        bool vetoed = true;
    };

    // Mouse and keys act only on a page with the window's lists attached, and
    // not while the window rebuilds them.
    bool TakesInput() const
    {
        return !disableUpdate_ && page_ != nullptr && objects_ != nullptr && selectedObjects_ != nullptr;
    }
    std::vector<TfrxComponent*>& Selection() const { return *selectedObjects_; }
    std::vector<TfrxComponent*>& AllObjects() const { return *objects_; }
    bool IsSelected(const TfrxComponent* c) const;
    void SelectOnly(TfrxComponent* c);
    void UpdateBandHeader();
    void ApplyGeometry();
    void NotifyPosition(const TfrxRect& r);
    TfrxRect PositionReport() const;
    TDragStep DragStep(double kx, double ky, bool alt);
    void ChangeSelectionIfDifferent(const std::vector<TfrxComponent*>& before);
    TfrxComponent* HitObject(double px, double py, bool& container, int x, int y);

    // Painting.
    void DrawBackground(const QRect& clip);
    void DrawObject(TfrxReportComponent* c);
    void DrawBandDecoration(TfrxBand* band);
    void DrawCornerMarks(TfrxComponent* c);
    void DrawEventMarker(TfrxComponent* c);
    void DrawHandles(TfrxComponent* c, int selectedCount, TfrxComponent* groupScale);
    void DrawOverlay();
    QRect OverlayRect() const;
    void UpdateOverlay(const QRect& before);

    // Gestures.
    void Hover(int x, int y, Qt::KeyboardModifiers mods);
    void ApplySize(TfrxComponent* o, double kx, double ky);
    void SelectLasso();
    void FinishInsertion();
    QPointF LineEndPoint() const;

    QPointer<TMarginsPanel> marginsPanel_;
    TInplaceMemo* inplaceMemo_;
    QImage buffer_;

    double bandHeader_;
    platform::TColor color_ = platform::clWhite;
    TfrxCursorType ct_ = ct0;
    bool disableUpdate_ = false;
    bool freeBandsPlacement_ = false;
    int gapBetweenBands_ = 0;
    bool gridAlign_ = true;
    bool gridLCD_ = false;
    TfrxGridType gridType_ = TfrxGridType::gt1cm;
    double gridX_;
    double gridY_;
    TfrxCustomMemoView* inplaceObject_ = nullptr;
    TfrxInsertion insertion_;
    double lastMousePointX_ = 0, lastMousePointY_ = 0;
    platform::TRect margins_{};
    TfrxDesignMode mode_ = TfrxDesignMode::dmSelect;
    TfrxDesignMode1 mode1_ = TfrxDesignMode1::dmNone;
    bool modifyFlag_ = false;
    bool mouseDown_ = false;
    Qt::MouseButton downButton_ = Qt::NoButton;
    std::vector<TfrxComponent*>* objects_ = nullptr;
    double offsetX_ = 0, offsetY_ = 0;
    TfrxComponent* page_ = nullptr;
    int pageWidth_ = 0, pageHeight_ = 0;
    double scale_ = 1;
    TfrxRect scaleRect_{}, scaleRect1_{};
    std::vector<TfrxComponent*>* selectedObjects_ = nullptr;
    std::vector<TfrxComponent*> selectionAtStart_;
    std::vector<int> savedAlign_;
    QRect selectionRect_;
    bool showBandCaptions_ = true;
    bool showEdges_ = true;
    bool showGrid_ = true;
    TfrxBand* sizedBand_ = nullptr;
    QPoint lastCursorPos_;
};

} // namespace vizadivive
