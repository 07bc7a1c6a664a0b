#pragma once

#include "zivurozuzidev/core/model/views.h"

#include <QString>

// Four small printed objects: a line with optional arrow heads, a shape of
// fourteen kinds, an entry of the prepared report's outline (never drawn)
// and the placeholder that prints another page of the report in its place.
namespace zivurozuzidev {

class TRMPages;
class TRMReportPage;

enum class TRMShapeType : quint8 {
    rmskRectangle,
    rmskRoundRectangle,
    rmskEllipse,
    rmskTriangle,
    rmskDiagonal1,
    rmskDiagonal2,
    rmskSquare,
    rmskRoundSquare,
    rmskCircle,
    rmHorLine,
    rmRightAndLeft,
    rmTopAndBottom,
    rmVertLine,
    rmstDiamond,
};
const platform::TTypeInfo& TypeInfoTRMShapeType();

enum class TRMSubReportType : quint8 { rmstFixed, rmstChild, rmstStretcheable };
const platform::TTypeInfo& TypeInfoTRMSubReportType();

class TRMLineView : public TRMStretcheableView {
public:
    KELVORA_CLASS(TRMLineView)
    TRMLineView();

    bool ArrowStart() const { return arrowStart_; }
    void SetArrowStart(bool value) { arrowStart_ = value; }
    bool ArrowEnd() const { return arrowEnd_; }
    void SetArrowEnd(bool value) { arrowEnd_ = value; }
    int ArrowLength() const { return arrowLength_; }
    void SetArrowLength(int value) { arrowLength_ = value; }
    int ArrowWidth() const { return arrowWidth_; }
    // A width of 0 or less is ignored: the head's formula divides by it.
    void SetArrowWidth(int value);
    bool Diagonal() const { return diagonal_; }
    void SetDiagonal(bool value) { diagonal_ = value; }

    // 0 straight; 1 diagonal; 2 with an end arrow; 3 with a start arrow; 4 both.
    void SetObjectSubType(int subType) override;
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    qint32 CalcHeight() override { return CalculatedHeight = nmHeight(); }
    qint32 RemainHeight() override { return 0; }
    void PrepareContent() override {}

private:
    void DrawArrow(int tailX, int tailY, int tipX, int tipY);

    int penWidth_ = 1;
    bool diagonal_ = false;
    bool arrowStart_ = false;
    bool arrowEnd_ = false;
    int arrowLength_ = 20;
    int arrowWidth_ = 3;
};

class TRMShapeView : public TRMReportView {
public:
    KELVORA_CLASS(TRMShapeView)
    TRMShapeView();

    TRMShapeType Shape() const { return shape_; }
    void SetShape(TRMShapeType value) { shape_ = value; }
    platform::TBrushStyle ShapeBrushStyle() const { return brushStyle_; }
    void SetShapeBrushStyle(platform::TBrushStyle value) { brushStyle_ = value; }
    platform::TColor PenColor() const;
    void SetPenColor(platform::TColor value);
    double PenWidth() const;
    void SetPenWidth(double value);

    void SetObjectSubType(int subType) override;
    QString GetDisplayCaption() const override { return QStringLiteral("[Shape]"); }
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

private:
    TRMShapeType shape_ = TRMShapeType::rmskRectangle;
    platform::TBrushStyle brushStyle_ = platform::TBrushStyle::bsSolid;
};

class TRMOutlineView : public TRMReportView {
public:
    KELVORA_CLASS(TRMOutlineView)
    TRMOutlineView();

    QString Caption;
    int PageNo = 0;
    int Level = 0;
    // Caption, page number, spTop and level joined by character 1.
    QString OutlineText() const;

    void DefinePopupMenu(TRMPopupMenu& popup) override;
    void Draw(platform::TCanvas*) override {}
    // The entry's own record, without the common one of printed objects.
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    void PlaceOnEndPage(platform::TStream& stream) override;
};

class TRMSubReportView : public TRMReportView {
public:
    KELVORA_CLASS(TRMSubReportView)
    TRMSubReportView();

    // The index of the printed page among the report's pages; 65535 (a
    // stored -1) and any index past the pages select none.
    int SubPage = -1;
    TRMSubReportType SubReportType() const { return subReportType_; }
    void SetSubReportType(TRMSubReportType value) { subReportType_ = value; }
    bool ReprintLastPage() const;
    void SetReprintLastPage(bool value);
    // The last preparation found a page it may print.
    bool CanPrint() const { return canPrint_; }
    TRMReportPage* Page() const;

    QString GetDisplayCaption() const override { return QStringLiteral("[SubReport]"); }
    bool ReservedQuery1() const override { return false; }
    void PrepareObject() override;
    void Draw(platform::TCanvas* canvas) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

private:
    TRMSubReportType subReportType_ = TRMSubReportType::rmstChild;
    bool canPrint_ = false;
};

// Whether the page at index from is the page at index target or prints it
// through sub-reports (a grid page's cells included), however deep.
bool RMPageShowsPage(const TRMPages& pages, int from, int target);

} // namespace zivurozuzidev
