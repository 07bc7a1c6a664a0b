#pragma once

#include "vizadivive/designer/workspace.h"

#include <QPoint>
#include <QRect>

// The workspace the designer window creates: the page surface with the
// palette's tools (hand, zoom, text, format painter), the page guides and
// snapping to them.
namespace vizadivive {

class TfrxDesignerForm;

enum class TfrxDesignTool : quint8 { dtSelect, dtHand, dtZoom, dtText, dtFormat };

// The screen cursors of the hand, zoom and format-painter tools.
constexpr platform::TCursor crHand = 150;
constexpr platform::TCursor crZoom = 151;
constexpr platform::TCursor crFormat = 152;

class TDesignerWorkspace : public TfrxDesignerWorkspace {
public:
    TDesignerWorkspace(TfrxDesignerForm* designer, QWidget* parent);

    TfrxDesignTool Tool() const { return tool_; }
    void SetTool(TfrxDesignTool value);
    bool ShowGuides() const { return showGuides_; }
    void SetShowGuides(bool value);

    void DeleteObjects() override;
    // The insertion the window is to create: the text tool's lasso while it
    // reports one, else the palette's.
    const TfrxInsertion& CurrentInsertion() const { return textInserting_ ? textInsertion_ : Insertion(); }

    // The zoom tool's click: the left button zooms in, any other out.
    static double ZoomStep(double scale, bool zoomIn);
    // The name of an object made from a data tree text: the letters, digits
    // and underscores that can stand in a name, or "Memo" when too few of
    // them survive or the result begins with a digit.
    static QString MakeMemoName(const QString& text);

protected:
    void AdjustDragStep(double& kx, double& ky, bool& vetoed) override;
    void PaintObjects() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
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
    // The topmost text object under the page point, or none.
    TfrxComponent* TextObjectAt(double px, double py, bool memoOnly) const;
    void StartInplaceEdit(TfrxComponent* object);
    // Whether a drag from the data tree may end on this page.
    bool AcceptsDataTreeDrag(const class QMimeData* data) const;
    void DropFromDataTree(QPoint at);
    void MoveTo(QPoint at, Qt::MouseButtons buttons);

    TfrxDesignerForm* designer_;
    TfrxDesignTool tool_ = TfrxDesignTool::dtSelect;
    bool showGuides_ = true;
    bool toolDown_ = false;
    QPoint toolStart_;
    QPoint handLast_;
    TfrxInsertion textInsertion_;
    bool textInserting_ = false;
};

} // namespace vizadivive
