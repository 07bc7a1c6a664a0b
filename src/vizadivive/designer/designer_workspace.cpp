/*
 * Extends the base design surface with the hand, zoom, text and format tools, guide lines, and
 * drops from the data tree. Mouse events go to the base class while the select tool is active; for
 * the other tools a press records the starting point, and the release does the work for zoom, text
 * and format. During a drag from the tree, dragMoveEvent arms an insertion that the base class
 * moves along, and the drop reads its position and size to create memos and bands. Positions on
 * the widget are pixels, so they are divided by Scale() before they are used as page units.
 */
#include "vizadivive/designer/designer_workspace.h"

#include "platform/pen_brush.h"
#include "vizadivive/designer/data_tree.h"
#include "vizadivive/designer/designer_component.h"
#include "vizadivive/designer/designer_form.h"
#include "vizadivive/designer/designer_units.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/datasets.h"
#include "vizadivive/model/dot_matrix.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

namespace vizadivive {

namespace {

constexpr platform::TColor kGuideColor = 0xFFCC00; // RGB(0, 204, 255) as the platform stores it

// Accepts a comma or a point as the decimal sign, so "3,5" and "3.5" both give 3.5. Text that is
// not a number gives 0 and raises no error. The replacement works on a copy because replace
// changes the string in place.
double GuideValue(const QString& text)
{
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

TDesignerWorkspace::TDesignerWorkspace(TfrxDesignerForm* designer, QWidget* parent)
    : TfrxDesignerWorkspace(parent), designer_(designer)
{
    setObjectName(QStringLiteral("Workspace"));
    // Without this Qt delivers no drag or drop events to the widget.
    setAcceptDrops(true);
}

void TDesignerWorkspace::SetTool(TfrxDesignTool value)
{
    tool_ = value;
    // Disarms a pending insertion, so that an object waiting to be placed does not carry over into
    // the new tool.
    SetInsertion(nullptr, 0, 0, 0);
    switch (value) {
    case TfrxDesignTool::dtHand: setCursor(Qt::OpenHandCursor); break;
    case TfrxDesignTool::dtZoom:
    case TfrxDesignTool::dtFormat: setCursor(Qt::PointingHandCursor); break;
    case TfrxDesignTool::dtText: setCursor(Qt::IBeamCursor); break;
    case TfrxDesignTool::dtSelect: unsetCursor(); break;
    }
}

void TDesignerWorkspace::SetShowGuides(bool value)
{
    showGuides_ = value;
    update();
}

void TDesignerWorkspace::DeleteObjects()
{
    // The selection has to be examined before the base call, since that call deletes the selected
    // objects.
    bool subreport = false;
    if (SelectedObjects() != nullptr)
        for (TfrxComponent* c : *SelectedObjects())
            subreport = subreport || dynamic_cast<TfrxSubreport*>(c) != nullptr;
    TfrxDesignerWorkspace::DeleteObjects();
    if (subreport && designer_->Page() != nullptr) {
        int index = 0;
        // The current page's index is looked up after the deletion, when the page list has its new
        // order. Index 0 is used if the page is not found.
        for (int i = 0; i < designer_->FReport()->PagesCount(); ++i)
            if (designer_->FReport()->Pages(i) == designer_->Page())
                index = i;
        designer_->ReloadPages(index);
    }
}

// Steps are 0.25 below scale 1 and 1 from there up, so zooming in runs 0.5, 0.75, 1, 2, 3. Zooming
// out from 3 runs 2, 1, 0.75, 0.5, 0.25 and stops there, because 0.25 is not above 0.4; the result
// thus stays above zero for a positive scale.
double TDesignerWorkspace::ZoomStep(double scale, bool zoomIn)
{
    if (zoomIn)
        return scale >= 1 ? scale + 1 : scale + 0.25;
    if (scale >= 2)
        return scale - 1;
    if (scale > 0.4)
        return scale - 0.25;
    return scale;
}

// Builds an object name from the letters A to Z in either case, underscores and digits of the
// text, and falls back to "Memo" when too little is left. The result need not be unique;
// DropFromDataTree adds a number where it must.
QString TDesignerWorkspace::MakeMemoName(const QString& text)
{
    const auto letter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_');
    };
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() > 255)
            continue;
        if (letter(c) || (i > 0 && c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            name += c;
    }
    // Integer arithmetic sets the limit at two thirds of the text. For <Orders."Name"> 10 of 15
    // characters remain and the limit is 10, so OrdersName is kept; for <A."B"> 2 of 7 remain
    // against a limit of 4, which gives "Memo".
    if (name.size() < (2 * text.size()) / 3)
        return QStringLiteral("Memo");
    // The loop refuses a digit only as the first character of the text, so "-1ab" still arrives
    // here as "1ab".
    if (!name.isEmpty() && name[0].isDigit())
        return QStringLiteral("Memo");
    return name;
}

// --- drops from the data tree ----------------------------------------------------

bool TDesignerWorkspace::AcceptsDataTreeDrag(const QMimeData* data) const
{
    // The checks on the tree and the page made here are what lets dragMoveEvent and
    // DropFromDataTree use both without testing them again. At least a field name or an active
    // dataset must be present, or there would be nothing to insert.
    TfrxDataTreeForm* tree = designer_->DataTree();
    return data != nullptr && data->hasFormat(frxDataTreeMimeType()) && designer_->CheckOp(drDontInsertObject)
        && dynamic_cast<TfrxReportPage*>(Page()) != nullptr && tree != nullptr
        && (!tree->GetFieldName().isEmpty() || !tree->ActiveDS().isEmpty());
}

void TDesignerWorkspace::MoveTo(QPoint at, Qt::MouseButtons buttons)
{
    // Qt sends drag events instead of mouse moves during a drag, so a move is made up for the base
    // class. It is passed to the base handler directly, because the override in this class drops
    // moves while a tool other than select is active.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), mapToGlobal(QPointF(at)), Qt::NoButton, buttons, {});
    TfrxDesignerWorkspace::mouseMoveEvent(&move);
}

void TDesignerWorkspace::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptsDataTreeDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TDesignerWorkspace::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptsDataTreeDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    TfrxDataTreeForm* tree = designer_->DataTree();
    const bool fieldNode = tree->IsDataField() && !tree->GetFieldName().isEmpty();
    // Arms the insertion once per drag; later moves find the class set and only shift the outline.
    // A field node with both boxes unchecked arms nothing, and the drop then creates no objects
    // for it.
    if (Insertion().ComponentClass == nullptr
        && (tree->InsFieldCB()->isChecked() || tree->InsCaptionCB()->isChecked() || !fieldNode)) {
        // The outline takes the width the dataset gives its field.
        double w = 10;
        QString name = tree->GetFieldName();
        if (name.size() >= 2) {
            TfrxDataSet* ds = nullptr;
            QString field;
            // The first and last characters are the brackets around the field reference and are
            // cut off before the lookup.
            designer_->FReport()->GetDatasetAndField(name.mid(1, name.size() - 2), ds, field);
            if (ds != nullptr && !field.isEmpty()) {
                try {
                    w = ds->GetDisplayWidth(field);
                } catch (const std::exception&) {
                    // A dataset that throws while giving its width leaves the default of 10, so
                    // the drag goes on.
                    w = 10;
                }
            }
        }
        w = std::min(w, 50.0);
        // Each unit of display width counts as 8 page units, and the result is rounded to whole
        // grid steps. A width of 12 gives 96, which on a grid of 10 becomes 100; the cap of 50
        // limits the outline to about 400.
        SetInsertion(&TfrxMemoView::StaticClassInfo(), frxRound(w * 8 / GridX()) * GridX(),
                     designer_->GetDefaultObjectSize().y(), 0);
    }
    // The point passed on lies 8 pixels up and left of the pointer. No button is reported, so the
    // base class sees a plain hover and not a drag of its own.
    MoveTo(event->position().toPoint() - QPoint(8, 8), Qt::NoButton);
}

void TDesignerWorkspace::dragLeaveEvent(QDragLeaveEvent*)
{
    // Also makes the next dragMoveEvent arm the insertion afresh, with the width of whichever node
    // is dragged then.
    SetInsertion(nullptr, 0, 0, 0);
    update();
}

void TDesignerWorkspace::dropEvent(QDropEvent* event)
{
    if (!AcceptsDataTreeDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFromDataTree(event->position().toPoint());
}

// Turns the selected tree nodes into objects in two passes: first a band for each dataset node,
// then memos and captions for the other nodes, placed in their dataset's band if one was made.
// Placement comes from the armed insertion, so the objects land where the outline was shown. Call
// it only after AcceptsDataTreeDrag has agreed, since the tree is used unchecked.
void TDesignerWorkspace::DropFromDataTree(QPoint at)
{
    TfrxDataTreeForm* tree = designer_->DataTree();
    TfrxReport* report = designer_->FReport();
    TfrxComponent* page = Page();
    const bool insField = tree->InsFieldCB()->isChecked();
    const bool insCaption = tree->InsCaptionCB()->isChecked();
    // At least one pass is made, so node 0 is asked for even when the tree reports no selection.
    const int count = std::max(1, tree->GetSelectionCount());
    const bool dmp = dynamic_cast<TfrxDMPPage*>(page) != nullptr;
    const platform::TClassInfo& memoClass = dmp ? TfrxDMPMemoView::StaticClassInfo() : TfrxMemoView::StaticClassInfo();
    // Rounds to eight decimals to drop binary noise: 0.1 + 0.2 becomes 0.3 again before it is
    // stored as a bound.
    const auto r8 = [](double v) { return std::round(v * 1e8) / 1e8; };
    // A copy, taken before the insertion is cleared at the end.
    const TfrxInsertion ins = Insertion();
    const bool armed = ins.ComponentClass != nullptr;
    auto& selection = *SelectedObjects();
    selection.clear();
    // Dataset nodes become data bands, which their fields then go into.
    std::vector<std::pair<TfrxDataSet*, TfrxBand*>> bands;
    for (int i = 0; i < count; ++i) {
        TfrxDataSet* ds = tree->GetDataSet(i);
        // Nodes with a field name are left for the second pass; a node with neither field nor
        // dataset is skipped.
        if (!tree->GetFieldName(i).isEmpty() || ds == nullptr)
            continue;
        TfrxDataBand* band = ds->IsHasMaster() ? static_cast<TfrxDataBand*>(new TfrxDetailData(page))
                                               : static_cast<TfrxDataBand*>(new TfrxMasterData(page));
        band->CreateUniqueName();
        band->SetDataSet(ds);
        bands.emplace_back(ds, band);
    }
    TfrxComponent* last = nullptr;
    double left = ins.Left;
    if (armed) {
        for (int i = 0; i < count; ++i) {
            const QString name = tree->GetFieldName(i);
            if (name.isEmpty())
                continue;
            const bool dataField = tree->IsDataField();
            // IsDataField is asked for the tree as a whole, not per node, so the loop can end here
            // instead of going on to the next node.
            if (dataField && !insField && !insCaption)
                break;
            TfrxDataSet* ds = nullptr;
            QString field;
            if (dataField)
                report->GetDatasetAndField(name.mid(1, name.size() - 2), ds, field);
            TfrxBand* band = nullptr;
            // The list holds no null datasets, so a node whose dataset was not resolved finds no
            // band and goes straight onto the page.
            for (const auto& [bandDs, b] : bands)
                if (bandDs == ds)
                    band = b;
            if (!dataField || insField) {
                auto* memo = static_cast<TfrxView*>(TfrxComponent::DesignCreate(memoClass, page, 0));
                const QString base = MakeMemoName(name);
                // Dataset names count as taken too, not just object names.
                const bool taken = report->FindObject(base) != nullptr || report->GetDataset(base) != nullptr;
                // Plain "Memo" gets a number even when it is free. If an object already holds
                // OrdersName, the new one becomes OrdersName1, or OrdersName2 if that is also
                // taken; if a dataset holds the name, the stem goes back to "Memo".
                if (base == QLatin1String("Memo") || taken) {
                    // The base name followed by the first number no object has.
                    const QString stem = report->GetDataset(base) != nullptr ? QStringLiteral("Memo") : base;
                    int n = 1;
                    while (report->FindObject(stem + QString::number(n)) != nullptr)
                        ++n;
                    memo->SetName(stem + QString::number(n));
                } else {
                    memo->SetName(base);
                }
                if (ds != nullptr && !field.isEmpty()) {
                    memo->SetDataSet(ds);
                    memo->SetDataField(field);
                } else if (auto* text = dynamic_cast<TfrxCustomMemoView*>(memo)) {
                    // The text becomes an expression in square brackets, with angle brackets
                    // removed first: <Total> turns into [Total], and a bare Total gives the same.
                    const QString bare = name.startsWith(QLatin1Char('<')) ? name.mid(1, name.size() - 2) : name;
                    text->SetText(QLatin1Char('[') + bare + QLatin1Char(']'));
                }
                if (band != nullptr) {
                    // The band spans the page at the height of the outline, and the memo's bounds
                    // are then relative to it, hence the top of 0. The memo's left starts at the
                    // page width, and the baLeft alignment settles its final place.
                    band->SetBounds(0, r8(ins.Top), page->Width(), r8(ins.Height));
                    memo->SetParent(band);
                    memo->SetAlign(TfrxAlign::baLeft);
                    memo->SetBounds(page->Width(), 0, r8(ins.Width), r8(ins.Height));
                } else {
                    // With captions on, the field moves down by one height to make room: for a top
                    // of 100 and a height of 20 the caption sits at 100 and the field at 120.
                    memo->SetBounds(r8(left), insCaption && dataField ? r8(ins.Top + ins.Height) : r8(ins.Top),
                                    r8(ins.Width), r8(ins.Height));
                }
                designer_->SampleFormat()->ApplySample(memo);
                Objects()->push_back(memo);
                selection.push_back(memo);
                last = memo;
            }
            if (dataField && insCaption) {
                auto* caption = static_cast<TfrxCustomMemoView*>(TfrxComponent::DesignCreate(memoClass, page, 0));
                caption->CreateUniqueName();
                // Falls back to the whole node name when no field could be resolved.
                caption->SetText(field.isEmpty() ? name : field);
                caption->SetBounds(r8(left), r8(ins.Top), r8(ins.Width), r8(ins.Height));
                designer_->SampleFormat()->ApplySample(caption);
                Objects()->push_back(caption);
                selection.push_back(caption);
                last = caption;
            }
            // Advances once per node, not per object, so a field and its caption share a column
            // and the next node starts to the right of both.
            left += ins.Width;
        }
    }
    for (const auto& [ds, band] : bands) {
        // A band is kept only if a field went into it. Only then does it join the object list and
        // get its height fitted to its contents.
        if (band->Objects().empty()) {
            delete band;
            continue;
        }
        Objects()->push_back(band);
        FitBandHeight(band);
    }
    // The handler is called once per drop, with the last object created, however many there were.
    if (last != nullptr)
        if (TfrxDesigner* comp = frxDesignerComp(); comp != nullptr && comp->OnInsertObject)
            comp->OnInsertObject(last);
    SetInsertion(nullptr, 0, 0, 0);
    // The selection is left with the page itself when no memo or caption was created, so it is
    // never empty when the change is announced.
    if (selection.empty())
        selection.push_back(page);
    SetModifyFlag();
    // The bands are adjusted before the two events fire, so listeners see the final layout.
    AdjustBands(true);
    FireModified();
    FireSelectionChanged();
    (void)at;
}

// Draws column lines and guides first and calls the base class last, so the objects are painted
// over the lines.
void TDesignerWorkspace::PaintObjects()
{
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    const double s = Scale();
    if (page != nullptr && FCanvas != nullptr) {
        if (page->Columns() > 1) {
            FCanvas->Pen()->SetColor(0xC0C0C0);
            FCanvas->Pen()->SetWidth(1);
            for (int i = 0; i < page->ColumnPositions()->Count(); ++i) {
                // Column positions are multiplied by fr01cm while the guides below are not, so the
                // two lists hold different units. A position of 0, which also results from
                // unreadable text, draws no line.
                const int x = frxRound(GuideValue(page->ColumnPositions()->Strings(i)) * fr01cm * s);
                if (x != 0) {
                    FCanvas->MoveTo(x, 0);
                    FCanvas->LineTo(x, height());
                }
            }
        }
        if (showGuides_) {
            FCanvas->Pen()->SetColor(kGuideColor);
            FCanvas->Pen()->SetWidth(1);
            FCanvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
            for (int i = 0; i < page->HGuides()->Count(); ++i) {
                const int y = frxRound(GuideValue(page->HGuides()->Strings(i)) * s);
                FCanvas->MoveTo(0, y);
                FCanvas->LineTo(width(), y);
            }
            for (int i = 0; i < page->VGuides()->Count(); ++i) {
                const int x = frxRound(GuideValue(page->VGuides()->Strings(i)) * s);
                FCanvas->MoveTo(x, 0);
                FCanvas->LineTo(x, height());
            }
        }
    }
    TfrxDesignerWorkspace::PaintObjects();
}

void TDesignerWorkspace::AdjustDragStep(double& kx, double& ky, bool& vetoed)
{
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    // A step that has already been vetoed is left as it is, and hidden guides do not attract
    // objects.
    if (!showGuides_ || page == nullptr || vetoed)
        return;
    // The first guide within 6 units of the moved edge takes the step.
    const auto snap = [](double p, double& k, const platform::TStrings* guides) {
        for (int i = 0; i < guides->Count(); ++i) {
            const double g = GuideValue(guides->Strings(i));
            // p + k is where the edge would land. With the edge at 100, a step of 7 and a guide at
            // 110, the gap is 3, so the step becomes 10 and the edge meets the guide. A gap of
            // exactly 6 does not snap.
            if (std::fabs(p + k - g) < 6) {
                k = g - p;
                return;
            }
        }
    };
    if (SelectedObjects() == nullptr || SelectedObjects()->empty() || Mode() != TfrxDesignMode1::dmMove)
        return;
    // The first selected object decides the step for the whole selection.
    TfrxComponent* c = SelectedObjects()->front();
    if (c == page)
        return;
    // The saved steps show whether the first edge snapped. The left and top edges go first; the
    // right and bottom ones are tried only if the step is unchanged.
    const double kx0 = kx, ky0 = ky;
    snap(c->AbsLeft(), kx, page->VGuides());
    if (kx == kx0)
        snap(c->AbsLeft() + c->Width(), kx, page->VGuides());
    snap(c->AbsTop(), ky, page->HGuides());
    if (ky == ky0)
        snap(c->AbsTop() + c->Height(), ky, page->HGuides());
}

// Climbs the parent chain because a scroll area holds its content inside a viewport widget, so the
// direct parent is not the area itself. Gives null outside a scroll area, which the callers check
// for.
QAbstractScrollArea* TDesignerWorkspace::ScrollArea() const
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
    return nullptr;
}

void TDesignerWorkspace::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    switch (tool_) {
    case TfrxDesignTool::dtSelect: TfrxDesignerWorkspace::mousePressEvent(event); return;
    case TfrxDesignTool::dtHand:
        // Global coordinates are needed because scrolling moves this widget under the pointer,
        // which would shift local positions in the middle of a drag.
        handLast_ = event->globalPosition().toPoint();
        toolDown_ = true;
        return;
    case TfrxDesignTool::dtZoom:
    case TfrxDesignTool::dtText:
    case TfrxDesignTool::dtFormat:
        toolStart_ = p;
        toolDown_ = true;
        return;
    }
}

void TDesignerWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    if (tool_ == TfrxDesignTool::dtHand && toolDown_) {
        if (QAbstractScrollArea* area = ScrollArea()) {
            const QPoint now = event->globalPosition().toPoint();
            const QPoint delta = now - handLast_;
            QScrollBar* h = area->horizontalScrollBar();
            QScrollBar* v = area->verticalScrollBar();
            // Subtracting makes the page follow the hand: moving 30 pixels to the right lowers the
            // scroll value by 30.
            h->setValue(h->value() - delta.x());
            v->setValue(v->value() - delta.y());
            handLast_ = now;
        }
        return;
    }
    if (tool_ != TfrxDesignTool::dtSelect)
        return;
    TfrxDesignerWorkspace::mouseMoveEvent(event);
}

void TDesignerWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The flag is read and cleared before the switch, so a release without a recorded press does
    // nothing for the zoom, text and format tools.
    const bool down = toolDown_;
    toolDown_ = false;
    switch (tool_) {
    case TfrxDesignTool::dtSelect: TfrxDesignerWorkspace::mouseReleaseEvent(event); return;
    case TfrxDesignTool::dtHand: return;
    case TfrxDesignTool::dtZoom:
        if (down)
            ZoomRelease(p, event->button());
        return;
    case TfrxDesignTool::dtText:
        if (down)
            TextRelease(p);
        return;
    case TfrxDesignTool::dtFormat:
        if (down)
            FormatRelease(p);
        return;
    }
}

void TDesignerWorkspace::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (tool_ == TfrxDesignTool::dtSelect)
        TfrxDesignerWorkspace::mouseDoubleClickEvent(event);
}

// A dragged rectangle is enlarged to fill the view; a click zooms one step and centres the clicked
// point. Anything up to 5 pixels in width or height counts as a click.
void TDesignerWorkspace::ZoomRelease(QPoint at, Qt::MouseButton button)
{
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    if (page == nullptr)
        return;
    const double old = Scale();
    const QRect lasso = QRect(toolStart_, at).normalized();
    QAbstractScrollArea* area = ScrollArea();
    const QSize client = area != nullptr ? area->viewport()->size() : size();
    double scale = old;
    QPointF target;
    if (lasso.width() > 5 && lasso.height() > 5) {
        // The tighter direction sets the scale, with 16 pixels kept free. From scale 1, a 200 by
        // 100 rectangle in an 816 by 616 view allows 4 across and 6 down, so the scale becomes 4.
        scale =
            old * std::min(double(client.width() - 16) / lasso.width(), double(client.height() - 16) / lasso.height());
        target = QPointF((lasso.left() / old + page->LeftMargin() * fr01cm) * scale,
                         (lasso.top() / old + page->TopMargin() * fr01cm) * scale);
    } else {
        scale = ZoomStep(old, button == Qt::LeftButton);
        // Dividing by the old scale gives page units, and the new scale turns them back into
        // pixels. A click at 300 while zooming from 2 to 3 is unit 150, then pixel 450; less half
        // of an 800 wide view, the scroll value is 50 plus the scaled margin.
        target = QPointF((at.x() / old + page->LeftMargin() * fr01cm) * scale - client.width() * 0.5,
                         (at.y() / old + page->TopMargin() * fr01cm) * scale - client.height() * 0.5);
    }
    // The scale must change before scrolling, because setValue clamps to the scroll bar's current
    // range.
    designer_->SetScale(scale);
    if (area != nullptr) {
        area->horizontalScrollBar()->setValue(frxRound(target.x()));
        area->verticalScrollBar()->setValue(frxRound(target.y()));
    }
}

TfrxComponent* TDesignerWorkspace::TextObjectAt(double px, double py, bool memoOnly) const
{
    TfrxComponent* found = nullptr;
    if (Objects() == nullptr)
        return nullptr;
    for (TfrxComponent* c : *Objects()) {
        const bool text =
            memoOnly ? dynamic_cast<TfrxMemoView*>(c) != nullptr : dynamic_cast<TfrxCustomMemoView*>(c) != nullptr;
        if (!text)
            continue;
        // The edges count as inside. The search does not stop at a hit, so where objects overlap
        // the last one in the list wins.
        if (px >= c->AbsLeft() && px <= c->AbsLeft() + c->Width() && py >= c->AbsTop()
            && py <= c->AbsTop() + c->Height())
            found = c;
    }
    return found;
}

void TDesignerWorkspace::StartInplaceEdit(TfrxComponent* object)
{
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
    if (memo == nullptr)
        return;
    // The edited object becomes the sole selection, and listeners learn of it before the editor
    // opens.
    SelectedObjects()->assign(1, object);
    FireSelectionChanged();
    InplaceMemo()->Edit(memo);
}

void TDesignerWorkspace::TextRelease(QPoint at)
{
    // Closes an edit still in progress before the selection changes or a new memo is made.
    if (InplaceMemo()->isVisible())
        InplaceMemo()->EditDone();
    QRect lasso = QRect(toolStart_, at).normalized();
    const double s = Scale();
    if (lasso.width() >= 5 && lasso.height() >= 5) {
        if (GridAlign()) {
            // Rounds down to a grid line measured in pixels: with a step of 10, 37 becomes 30. A
            // step of zero leaves the value alone and avoids a division by zero.
            const auto down = [](int v, double step) { return step > 0 ? frxRound(std::floor(v / step) * step) : v; };
            lasso = QRect(QPoint(down(lasso.left(), GridX() * s), down(lasso.top(), GridY() * s)),
                          QPoint(down(lasso.right(), GridX() * s), down(lasso.bottom(), GridY() * s)));
        }
        const platform::TClassInfo& cls = dynamic_cast<TfrxDMPPage*>(Page()) != nullptr
            ? TfrxDMPMemoView::StaticClassInfo()
            : TfrxMemoView::StaticClassInfo();
        // Screen pixels become page units here: a width of 120 at scale 2 is stored as 60.
        textInsertion_ = TfrxInsertion{&cls,
                                       lasso.left() / s,
                                       lasso.top() / s,
                                       lasso.width() / s,
                                       lasso.height() / s,
                                       lasso.width() / s,
                                       lasso.height() / s,
                                       0};
        // The flag is set only for the duration of the OnInsert call, and textInsertion_ has to be
        // filled before it.
        textInserting_ = true;
        if (OnInsert)
            OnInsert(this);
        textInserting_ = false;
        AdjustBands(true);
        // Editing starts on whatever heads the selection after OnInsert, so this counts on the
        // handler having selected the new object.
        if (SelectedObjects() != nullptr && !SelectedObjects()->empty())
            StartInplaceEdit(SelectedObjects()->front());
        return;
    }
    // A rectangle too small for a new memo is treated as a click, and its centre picks the object
    // to edit. The minimum size of 1 keeps the area from being empty.
    const QRectF r(lasso.left() / s, lasso.top() / s, std::max(1, lasso.width()) / s, std::max(1, lasso.height()) / s);
    if (TfrxComponent* c = TextObjectAt(r.center().x(), r.center().y(), false))
        StartInplaceEdit(c);
}

void TDesignerWorkspace::FormatRelease(QPoint at)
{
    if (SelectedObjects() == nullptr || SelectedObjects()->empty())
        return;
    // The first selected object supplies the format, and the memo under the pointer receives it.
    // The selection is not changed here, so further clicks can copy from the same source.
    auto* source = dynamic_cast<TfrxCustomMemoView*>(SelectedObjects()->front());
    const double s = Scale();
    auto* target = dynamic_cast<TfrxMemoView*>(TextObjectAt(at.x() / s, at.y() / s, true));
    // Also stops when source and target are the same object, or when the target forbids changes
    // through rfDontModify.
    if (source == nullptr || target == nullptr || target == source || (target->Restrictions() & rfDontModify) != 0)
        return;
    // Only the appearance is copied; text, data binding and bounds of the target are not touched.
    target->SetColor(source->Color());
    target->SetFont(source->Font());
    target->SetFrame(source->Frame());
    target->SetBrushStyle(source->BrushStyle());
    target->SetHAlign(source->HAlign());
    target->SetVAlign(source->VAlign());
    SetModifyFlag();
    FireModified();
}

} // namespace vizadivive
