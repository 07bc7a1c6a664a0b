#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/memo_view.h"

// The diagonal cell: the top-left header cell of a table, split by one or
// two slanted lines with a short caption in each part. The captions are the
// parts of the memo text between ";". One part, or five and more, draw as an
// ordinary memo, so no caption is lost on paper.
namespace zivurozuzidev {

class TRMDiagonalView : public TRMCustomMemoView {
public:
    KELVORA_CLASS(TRMDiagonalView)
    TRMDiagonalView();

    // Pixels; below 0 draws as 0.
    qint32 GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(qint32 value) { gridLineWidth_ = value; }
    platform::TColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(platform::TColor value) { gridLineColor_ = value; }

    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

private:
    // Lines and captions for two to four parts.
    void DrawDiagonal(platform::TCanvas* canvas, const QStringList& parts);

    qint32 gridLineWidth_ = 1;
    platform::TColor gridLineColor_ = platform::clBlack;
};

// Placed on a form, it only links the diagonal cell into the program.
class TRMDiagonalObject : public platform::TComponent {
public:
    KELVORA_CLASS(TRMDiagonalObject)
    explicit TRMDiagonalObject(platform::TComponent* owner) : platform::TComponent(owner) {}
};

} // namespace zivurozuzidev
