#pragma once

#include "platform/canvas.h"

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int Length() const { return vertical_ ? height() : width(); }

    bool vertical_;
    int offset_ = 0;
    double scale_ = 1;
    int start_ = 0;
    TfrxRulerUnits units_ = TfrxRulerUnits::ruCM;
    double position_ = 0;
    int size_ = 0;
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
