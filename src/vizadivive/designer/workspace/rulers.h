#pragma once

#include "platform/graphics/canvas.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <vector>

// The rulers beside the designer workspace and the scroll box that hosts it.
namespace vizadivive {

enum class TfrxRulerUnits : quint8 { ruCM, ruInches, ruPixels, ruChars };

// One mark of a ruler: the pixel along the ruler, the tick length (0 for a
// label, which replaces the tick) and the label text.
struct TfrxRulerMark {
    int Pos = 0;
    int Length = 0;
    QString Label;
    friend bool operator==(const TfrxRulerMark&, const TfrxRulerMark&) = default;
};

// The ruler's scale and units as ticks: where they go and how long they are,
// and which big ticks are labelled, given the widest label's width.
struct TfrxRulerLayout {
    double Step = 0;
    int BigPeriod = 10;
    int MiddlePeriod = 5;
};

class TfrxRuler;

// Where a guide dragged out of a ruler may be dropped (the workspace). The
// points are global screen points.
class TfrxGuideDropTarget {
public:
    virtual ~TfrxGuideDropTarget() = default;
    // Whether the target takes the ruler's guide at the point; it shows where
    // the guide would go.
    virtual bool RulerDragOver(const TfrxRuler* ruler, QPoint global) = 0;
    virtual void RulerDrop(const TfrxRuler* ruler, QPoint global) = 0;
    // The drag left the target or ended elsewhere.
    virtual void RulerDragLeave() = 0;
};

class TfrxRuler : public QWidget {
public:
    // A ruler on the left of the workspace (vertical) or above it.
    explicit TfrxRuler(Qt::Alignment align = Qt::AlignTop, QWidget* parent = nullptr);

    bool IsVertical() const { return vertical_; }
    int Offset() const { return offset_; }
    void SetOffset(int value);
    double Scale() const { return scale_; }
    void SetScale(double value);
    int Start() const { return start_; }
    void SetStart(int value);
    TfrxRulerUnits Units() const { return units_; }
    void SetUnits(TfrxRulerUnits value);
    double Position() const { return position_; }
    void SetPosition(double value);
    int RulerSize() const { return size_; }
    void SetRulerSize(int value);

    TfrxRulerLayout Layout() const;
    // The ticks and labels along the ruler; textWidth measures a label.
    std::vector<TfrxRulerMark> Marks(const std::function<int(const QString&)>& textWidth) const;
    void PaintOn(platform::TCanvas& canvas) const;

    // A press on the ruler that moves away drags a new guide out of it onto
    // the target, a widget that is also a TfrxGuideDropTarget.
    void SetDropTarget(QWidget* target) { dropTarget_ = target; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int Length() const { return vertical_ ? height() : width(); }
    TfrxGuideDropTarget* DropTarget() const;

    bool vertical_;
    int offset_ = 0;
    double scale_ = 1;
    int start_ = 0;
    TfrxRulerUnits units_ = TfrxRulerUnits::ruCM;
    double position_ = 0;
    int size_ = 0;
    QPointer<QWidget> dropTarget_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool over_ = false;
};

// The scroll box that hosts the workspace: arrows and Tab do not move the
// focus or scroll, they reach the workspace, as every other key does.
class TfrxScrollBox : public QScrollArea {
public:
    explicit TfrxScrollBox(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool) override { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PassOn(QKeyEvent* event);
    bool passing_ = false;
};

} // namespace vizadivive
