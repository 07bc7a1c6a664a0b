/*
 * Extends the base design surface with tools, page guides, drops from the data tree, the move
 * after a paste and a field list on text objects. Mouse events go first to the current tool; with
 * the select tool they pass on to the base class, and guide and field-button handling runs before
 * or after it. Points arrive in widget pixels and are divided by Scale() to reach the units
 * objects are measured in. Drags leave their state in members that painting reads, so a change of
 * state is followed by update(). Edits of the template end in SetModifyFlag, mostly followed by
 * FireModified.
 */
#include "vizadivive/designer/workspace/designer_workspace.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/pen_brush.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <unordered_set>

namespace vizadivive {

namespace {

constexpr platform::TColor kGuideColor = 0xFFCC00; // RGB(0, 204, 255) as the platform stores it

// A number of a page list (guides, column positions); an entry that is not
// one is skipped rather than drawn or snapped to.
bool ListNumber(const QString& text, double& value)
{
    try {
        value = frxTextToFloat(text);
    } catch (const platform::Exception&) {
        return false;
    }
    return std::isfinite(value);
}

// Bad entries are dropped, so a position in the result is not a position in the list. Code that
// has to change or delete a guide, such as HoverGuide and MovedGuide, goes through the list
// itself.
std::vector<double> ListNumbers(const platform::TStrings* list)
{
    std::vector<double> values;
    double v = 0;
    for (int i = 0; i < list->Count(); ++i)
        if (ListNumber(list->Strings(i), v))
            values.push_back(v);
    return values;
}

// The first guide within 6 units of the edge moved by the step takes the step.
void SnapToGuides(double p, double& k, const std::vector<double>& guides)
{
    // The step is replaced so that the edge lands exactly on the guide. With an edge at 100, a
    // step of 7 and a guide at 110, the edge would reach 107, which is 3 away, so the step becomes
    // 10. A following call for another edge starts from this changed step.
    for (double g : guides)
        if (std::fabs(p + k - g) < 6) {
            k = g - p;
            return;
        }
}

// The zoom tool's magnifier and the format painter's brush, with the hot
// spot at the glass's centre and at the bristles' tip.
QCursor ToolCursor(TfrxDesignTool tool)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tool == TfrxDesignTool::dtZoom) {
        painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(15, 15), QPointF(24, 24));
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(2, 2, 15, 15));
        painter.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
        painter.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
        return QCursor(picture, 9, 9);
    }
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(22, 2), QPointF(13, 14));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(240, 200, 0));
    painter.drawPolygon(QPolygonF({QPointF(8, 13), QPointF(16, 17), QPointF(10, 24), QPointF(2, 22)}));
    return QCursor(picture, 2, 22);
}

} // namespace

TDesignerWorkspace::TDesignerWorkspace(TfrxDesignerForm* designer, QWidget* parent)
    : TfrxDesignerWorkspace(parent), designer_(designer)
{
    setObjectName(QStringLiteral("Workspace"));
    // Qt sends a widget no drag events without this, and the drops from the data tree depend on
    // them.
    setAcceptDrops(true);
}

void TDesignerWorkspace::SetTool(TfrxDesignTool value)
{
    tool_ = value;
    // An insertion still waiting for its click is dropped with any change of tool, so it cannot go
    // on under a tool that does not place objects.
    SetInsertion(nullptr, 0, 0, 0);
    switch (value) {
    case TfrxDesignTool::dtHand: setCursor(Qt::OpenHandCursor); break;
    case TfrxDesignTool::dtZoom:
    case TfrxDesignTool::dtFormat: setCursor(ToolCursor(value)); break;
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
    // Looked up before the base class deletes, as the objects may be gone afterwards.
    bool subreport = false;
    if (SelectedObjects() != nullptr)
        for (TfrxComponent* c : *SelectedObjects())
            subreport = subreport || dynamic_cast<TfrxSubreport*>(c) != nullptr;
    TfrxDesignerWorkspace::DeleteObjects();
    if (subreport && designer_->Page() != nullptr) {
        // Finds the current page's place in the report again so that the reload stays on it; the
        // first page is used if it is not found.
        int index = 0;
        for (int i = 0; i < designer_->FReport()->PagesCount(); ++i)
            if (designer_->FReport()->Pages(i) == designer_->Page())
                index = i;
        designer_->ReloadPages(index);
    }
}

double TDesignerWorkspace::ZoomStep(double scale, bool zoomIn)
{
    // Steps are 0.25 below a scale of 1 and whole from there on: 0.75 goes to 1 and 1 to 2. On the
    // way out, whole steps need a scale of at least 2, so 3 goes to 2, 1.5 to 1.25 and 0.5 to
    // 0.25. At 0.4 or less the scale stays put, which keeps it above zero.
    if (zoomIn)
        return scale >= 1 ? scale + 1 : scale + 0.25;
    if (scale >= 2)
        return scale - 1;
    if (scale > 0.4)
        return scale - 0.25;
    return scale;
}

QString TDesignerWorkspace::MakeMemoName(const QString& text)
{
    const auto letter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_');
    };
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Characters above 255 are left out, and the ones below it still have to be plain letters,
        // underscores or digits. A digit is refused only as the very first character of the text.
        if (c.unicode() > 255)
            continue;
        if (letter(c) || (i > 0 && c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            name += c;
    }
    // A name that lost more than about a third of the text is no longer telling. The text
    // Sales."Qty" has 11 characters, so at least 7 must remain; SalesQty has 8 and is kept.
    if (name.size() < (2 * text.size()) / 3)
        return QStringLiteral("Memo");
    // A digit can still end up in front when the characters before it were dropped, and an
    // identifier may not start with one.
    if (!name.isEmpty() && name[0].isDigit())
        return QStringLiteral("Memo");
    return name;
}

// --- drops from the data tree ----------------------------------------------------

bool TDesignerWorkspace::AcceptsDataTreeDrag(const QMimeData* data) const
{
    TfrxDataTreeForm* tree = designer_->DataTree();
    // The mime data only marks the drag; which nodes are dragged is read from the tree itself. The
    // conditions are asked again on enter, on each move and on the drop, since the later handlers
    // use the tree without testing it for null.
    return data != nullptr && data->hasFormat(frxDataTreeMimeType()) && designer_->CheckOp(drDontInsertObject)
        && dynamic_cast<TfrxReportPage*>(Page()) != nullptr && tree != nullptr
        && (!tree->GetFieldName().isEmpty() || !tree->ActiveDS().isEmpty());
}

// Hands a made-up move straight to the base class, past this class's own mouseMoveEvent, so that
// the tool and the hover handling do not see it. During a drag Qt sends no ordinary mouse moves,
// and the base class would not learn where the pointer is.
void TDesignerWorkspace::MoveTo(QPoint at, Qt::MouseButtons buttons)
{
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
    // The outline is armed on the first move and just follows the pointer afterwards. With a field
    // node and both boxes unchecked there is no outline, and DropFromDataTree then creates no
    // texts.
    if (Insertion().ComponentClass == nullptr
        && (tree->InsFieldCB()->isChecked() || tree->InsCaptionCB()->isChecked() || !fieldNode)) {
        // The outline takes the width the dataset gives its field.
        double w = 10;
        // A field's name comes enclosed in a pair of characters, which mid() takes off. Names
        // shorter than two characters have no such pair and keep the default width.
        QString name = tree->GetFieldName();
        if (name.size() >= 2) {
            TfrxDataSet* ds = nullptr;
            QString field;
            designer_->FReport()->GetDatasetAndField(name.mid(1, name.size() - 2), ds, field);
            if (ds != nullptr && !field.isEmpty()) {
                try {
                    w = ds->GetDisplayWidth(field);
                } catch (const std::exception&) {
                    w = 10;
                }
            }
        }
        // Limits the outline for very wide fields: at 50 it is at most about 400 units. The width
        // is then rounded to whole grid steps, so 10 on a grid of 6 gives 80 / 6, rounded to 13
        // steps, or 78 units.
        w = std::min(w, 50.0);
        SetInsertion(&TfrxMemoView::StaticClassInfo(), frxRound(w * 8 / GridX()) * GridX(),
                     designer_->GetDefaultObjectSize().y(), 0);
    }
    // The pointer is reported 8 pixels up and left of where it is, which keeps the outline's
    // corner visible beside it.
    MoveTo(event->position().toPoint() - QPoint(8, 8), Qt::NoButton);
}

void TDesignerWorkspace::dragLeaveEvent(QDragLeaveEvent*)
{
    // Without this the next drag over the page would keep the old outline, as dragMoveEvent
    // measures a field only while no insertion is armed.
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

namespace {

// The width an object starting at left keeps so that it ends by right: all
// of it when it fits, else the whole grid steps of the room left, never
// less than one step nor more than it had.
double WidthBefore(double left, double width, double right, double step)
{
    if (left + width <= right || step <= 0)
        return width;
    // With 10 units left and a step of 4, a width of 30 becomes 8. With 1 unit left it becomes 4,
    // one step, and passes the right end. The tiny addend keeps a quotient that falls just short
    // of a whole number from losing a step.
    return std::max(std::min(width, step), std::floor((right - left) / step + 1e-9) * step);
}

// Where the bands of a report page end on the right: the margins' width.
double PrintableWidth(const TfrxReportPage& page)
{
    return (page.PaperWidth() - page.LeftMargin() - page.RightMargin()) * fr01cm;
}

} // namespace

// Chooses by two rules in one walk. A band whose area, header strip included, holds the pointer
// wins at once. Failing that, the first band that spans the given top is returned, even though the
// pointer is elsewhere. Vertical bands are passed over, and the result is null when neither rule
// finds a band. The small tolerances keep rounding from moving an object at a border into the
// wrong band.
TfrxBand* TDesignerWorkspace::BandUnder(QPointF point, double top) const
{
    if (Objects() == nullptr)
        return nullptr;
    TfrxBand* holding = nullptr;
    for (TfrxComponent* c : *Objects()) {
        auto* band = dynamic_cast<TfrxBand*>(c);
        if (band == nullptr || band->Vertical())
            continue;
        const double bottom = band->Top() + band->Height();
        if (point.y() >= band->Top() - BandHeader() - 0.0001 && point.y() < bottom - 0.0001
            && point.x() < band->Left() + band->Width() - 0.0001)
            return band;
        // The rule the band layout files objects with.
        if (holding == nullptr && top >= band->Top() - 0.0001 && top < bottom + 0.0001
            && point.x() < band->Left() + band->Width() - 0.0001)
            holding = band;
    }
    return holding;
}

// Moves the objects by one common shift, so their places relative to each other stay, and lets the
// band grow for what still hangs out. With a band from 100 to 140, objects from 150 to 170 move up
// by 30, while objects from 130 to 160 stay and the band's height becomes 60. Tops are compared
// with the band's own, so the objects must still have page coordinates and not be inside the band
// yet.
void TDesignerWorkspace::HoldInBand(const std::vector<TfrxComponent*>& objects, TfrxBand* band)
{
    if (objects.empty() || band == nullptr)
        return;
    // A line drawn upwards reaches above its top.
    double top = 1e300, bottom = -1e300;
    for (const TfrxComponent* c : objects) {
        top = std::min(top, std::min(c->Top(), c->Top() + c->Height()));
        bottom = std::max(bottom, std::max(c->Top(), c->Top() + c->Height()));
    }
    const double bandBottom = band->Top() + band->Height();
    double shift = 0;
    if (top < band->Top())
        shift = band->Top() - top;
    else if (top >= bandBottom - 0.0001)
        shift = std::max(band->Top(), bandBottom - (bottom - top)) - top;
    for (TfrxComponent* c : objects)
        c->SetTop(frxRoundTo8Decimals(c->Top() + shift));
    if (bottom + shift > bandBottom + 0.0001)
        band->SetHeight(frxRoundTo8Decimals(bottom + shift - band->Top()));
}

void TDesignerWorkspace::FitNewObject(TfrxComponent* object) const
{
    const auto* page = dynamic_cast<const TfrxReportPage*>(Page());
    auto* view = dynamic_cast<TfrxReportComponent*>(object);
    // A line drawn leftwards keeps its negative width: its points are the user's.
    if (page == nullptr || view == nullptr || dynamic_cast<TfrxBand*>(object) != nullptr || object->Width() < 0
        || Objects() == nullptr)
        return;
    double left = object->Left();
    double width = object->Width();
    // The band is chosen by the point of the last mouse press, which mousePressEvent keeps in
    // putAt_, and only then by the object's top.
    TfrxBand* band = BandUnder(putAt_, object->Top());
    // The band's room across.
    const double from = band != nullptr ? band->Left() : 0;
    const double to = band != nullptr ? band->Left() + band->Width() : PrintableWidth(*page);
    // What sticks out on the left is cut off and not pushed to the right: with a band starting at
    // 20, an object at 10 of width 50 becomes one at 20 of width 40.
    if (left < from) {
        width = std::max(0.0, width - (from - left));
        left = from;
    }
    left = std::min(left, to);
    width = WidthBefore(left, width, to, GridX());
    object->SetLeft(left);
    object->SetWidth(width);
    // Asking for what it draws also gives an object that sizes itself its size.
    const TfrxRect drawn = view->GetRealBounds();
    // An object may draw wider than its width. It is moved left by the excess, but no further than
    // to where its drawing meets the band's left side, so something wider than the band still
    // passes the right end.
    if (const double over = drawn.Right - to; over > 1e-9)
        object->SetLeft(left - std::min(over, std::max(0.0, drawn.Left - from)));
    HoldInBand({object}, band);
}

void TDesignerWorkspace::DropFromDataTree(QPoint at)
{
    TfrxDataTreeForm* tree = designer_->DataTree();
    TfrxReport* report = designer_->FReport();
    TfrxComponent* page = Page();
    const bool insField = tree->InsFieldCB()->isChecked();
    const bool insCaption = tree->InsCaptionCB()->isChecked();
    const int count = std::max(1, tree->GetSelectionCount());
    const bool dmp = dynamic_cast<TfrxDMPPage*>(page) != nullptr;
    const platform::TClassInfo& memoClass = dmp ? TfrxDMPMemoView::StaticClassInfo() : TfrxMemoView::StaticClassInfo();
    const auto r8 = [](double v) { return std::round(v * 1e8) / 1e8; };
    // A copy, because SetInsertion at the end clears the original while its size and position are
    // needed until then. No component class means that no outline was shown.
    TfrxInsertion ins = Insertion();
    const bool armed = ins.ComponentClass != nullptr;
    // Fields stand between the margins, where the bands are: the page's own
    // width runs to the paper's edge.
    double right = page->Width();
    if (const auto* paper = dynamic_cast<const TfrxReportPage*>(page))
        right = PrintableWidth(*paper);
    // A field dropped near the right margin gets the room left before it.
    if (armed)
        ins.Width = WidthBefore(ins.Left, ins.Width, right, GridX());
    auto& selection = *SelectedObjects();
    selection.clear();
    // Dataset nodes become data bands, which their fields then go into.
    std::vector<std::pair<TfrxDataSet*, TfrxBand*>> bands;
    // A first pass makes the bands, so that the fields in the second pass find theirs whatever the
    // order of the selected nodes. A node counts as a dataset when it has no field name. The bands
    // stay out of Objects() until it is known that they hold something.
    for (int i = 0; i < count; ++i) {
        TfrxDataSet* ds = tree->GetDataSet(i);
        if (!tree->GetFieldName(i).isEmpty() || ds == nullptr)
            continue;
        TfrxDataBand* band = ds->IsHasMaster() ? static_cast<TfrxDataBand*>(new TfrxDetailData(page))
                                               : static_cast<TfrxDataBand*>(new TfrxMasterData(page));
        band->CreateUniqueName();
        band->SetDataSet(ds);
        bands.emplace_back(ds, band);
    }
    TfrxComponent* last = nullptr;
    // The texts that go onto the page rather than into a new band.
    std::vector<TfrxComponent*> loose;
    double left = ins.Left;
    double top = ins.Top;
    if (armed) {
        for (int i = 0; i < count; ++i) {
            const QString name = tree->GetFieldName(i);
            if (name.isEmpty())
                continue;
            const bool dataField = tree->IsDataField();
            // The tree answers this for the selection as a whole, not for one node, so there is no
            // point in looking at the remaining nodes.
            if (dataField && !insField && !insCaption)
                break;
            TfrxDataSet* ds = nullptr;
            QString field;
            if (dataField)
                report->GetDatasetAndField(name.mid(1, name.size() - 2), ds, field);
            // Stays null for a name that is not a dataset's field, and for a field whose dataset
            // node was not dropped with it. Such texts go onto the page.
            TfrxBand* band = nullptr;
            for (const auto& [bandDs, b] : bands)
                if (bandDs == ds)
                    band = b;
            // A field that would pass the page's right edge starts a new row
            // (a caption and its field take two) at the left of the drop.
            if (left > ins.Left && right < left + ins.Width) {
                // With a start at 0, a width of 80 and a right edge at 250, three fields fit,
                // ending at 80, 160 and 240. The fourth would end at 320 and goes back to 0, one
                // row lower. The first field of a row is not moved on even if it is too wide, or
                // the rows would run on without end.
                left = ins.Left;
                top += insCaption && dataField ? 2 * ins.Height : ins.Height;
            }
            if (!dataField || insField) {
                auto* memo = static_cast<TfrxView*>(TfrxComponent::DesignCreate(memoClass, page, 0));
                const QString base = MakeMemoName(name);
                // A dataset's name counts as taken too. If an object is called Qty, the new one
                // becomes Qty1, or Qty2 when that exists as well; if a dataset is called Qty, the
                // numbering starts from Memo instead.
                const bool taken = report->FindObject(base) != nullptr || report->GetDataset(base) != nullptr;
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
                    const QString bare = name.startsWith(QLatin1Char('<')) ? name.mid(1, name.size() - 2) : name;
                    text->SetText(QLatin1Char('[') + bare + QLatin1Char(']'));
                }
                if (band != nullptr) {
                    // The band takes the row of the drop, the page's full width and one text's
                    // height. It is set again for each of its fields, so the row of the last one
                    // counts.
                    band->SetBounds(0, r8(top), page->Width(), r8(ins.Height));
                    // Inside a band the text does not keep the drop's left position: it is aligned
                    // to the left side, with its bounds starting at the page's right edge until
                    // the band is laid out.
                    memo->SetParent(band);
                    memo->SetAlign(TfrxAlign::baLeft);
                    memo->SetBounds(page->Width(), 0, r8(ins.Width), r8(ins.Height));
                } else {
                    memo->SetBounds(r8(left), insCaption && dataField ? r8(top + ins.Height) : r8(top), r8(ins.Width),
                                    r8(ins.Height));
                    loose.push_back(memo);
                }
                designer_->SampleFormat()->ApplySample(memo);
                Objects()->push_back(memo);
                selection.push_back(memo);
                last = memo;
            }
            // The caption takes the row of the drop, and a field placed on the page was put one
            // height below it for this reason. Captions go onto the page even when the field went
            // into a new band, so they are held with the loose texts.
            if (dataField && insCaption) {
                auto* caption = static_cast<TfrxCustomMemoView*>(TfrxComponent::DesignCreate(memoClass, page, 0));
                caption->CreateUniqueName();
                caption->SetText(field.isEmpty() ? name : field);
                caption->SetBounds(r8(left), r8(top), r8(ins.Width), r8(ins.Height));
                designer_->SampleFormat()->ApplySample(caption);
                loose.push_back(caption);
                Objects()->push_back(caption);
                selection.push_back(caption);
                last = caption;
            }
            left += ins.Width;
            if (last != nullptr)
                if (TfrxDesigner* comp = frxDesignerComp(); comp != nullptr && comp->OnInsertObject)
                    comp->OnInsertObject(last);
        }
    }
    // The outline hangs up-left of the pointer: the texts go into the band
    // the pointer is on, not the one above it or the gap between.
    HoldInBand(loose, loose.empty() ? nullptr : BandUnder(QPointF(at) / Scale(), loose.front()->Top()));
    for (const auto& [ds, band] : bands) {
        // A dataset node dropped without any text of its own leaves no empty band behind. Only
        // bands that hold something join the page's object list, and their height is then fitted
        // to their contents.
        if (band->Objects().empty()) {
            delete band;
            continue;
        }
        Objects()->push_back(band);
        FitBandHeight(band);
    }
    SetInsertion(nullptr, 0, 0, 0);
    if (selection.empty())
        selection.push_back(page);
    SetModifyFlag();
    // The bands are laid out before the two notices go out, so that whoever receives them finds
    // the objects in their final places.
    AdjustBands(true);
    FireModified();
    FireSelectionChanged();
}

void TDesignerWorkspace::PaintObjects()
{
    // Column lines and page guides are drawn first and lie under the objects, which the base class
    // paints next. Alignment lines, the tool's frame, a guide on its way from a ruler and the
    // field button come after it and lie on top.
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    const double s = Scale();
    if (page != nullptr && FCanvas != nullptr) {
        FCanvas->Pen()->SetWidth(1);
        FCanvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
        if (page->Columns() > 1) {
            FCanvas->Pen()->SetColor(0xC0C0C0);
            for (double position : ListNumbers(page->ColumnPositions())) {
                // A column that starts at the left edge gets no line, as the line would only cover
                // that edge.
                const int x = frxRound(position * fr01cm * s);
                if (x != 0) {
                    FCanvas->MoveTo(x, 0);
                    FCanvas->LineTo(x, height());
                }
            }
        }
        if (showGuides_) {
            FCanvas->Pen()->SetColor(kGuideColor);
            for (double g : ListNumbers(page->HGuides())) {
                const int y = frxRound(g * s);
                FCanvas->MoveTo(0, y);
                FCanvas->LineTo(width(), y);
            }
            for (double g : ListNumbers(page->VGuides())) {
                const int x = frxRound(g * s);
                FCanvas->MoveTo(x, 0);
                FCanvas->LineTo(x, height());
            }
        }
    }
    TfrxDesignerWorkspace::PaintObjects();
    if (FCanvas == nullptr)
        return;
    // The alignment lines live for one painting: AdjustDragStep fills them, they are drawn here
    // and cleared below. The flag remembers that they are on screen, so that the next drag step
    // knows there is something to wipe off.
    virtualGuidesShown_ = false;
    if (virtualGuides_.Count() > 0 && (IsMouseDown() || Insertion().ComponentClass != nullptr)) {
        FCanvas->Pen()->SetColor(kGuideColor);
        FCanvas->Pen()->SetWidth(1);
        FCanvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
        for (const TfrxGuideItem& g : virtualGuides_.Items()) {
            FCanvas->MoveTo(frxRound(g.Left * s), frxRound(g.Top * s));
            FCanvas->LineTo(frxRound(g.Right * s), frxRound(g.Bottom * s));
        }
        virtualGuidesShown_ = true;
    }
    virtualGuides_.Clear();
    if (ToolLassoShown()) {
        const QRect r = QRect(toolStart_, toolEnd_).normalized();
        FCanvas->Brush()->SetStyle(platform::TBrushStyle::bsClear);
        FCanvas->Pen()->SetWidth(1);
        // Drawn by inverting, so the frame shows on light and dark ground alike. The pen goes back
        // to plain copying right after it, or whatever is painted next would be inverted as well.
        FCanvas->Pen()->SetMode(platform::TPenMode::pmXor);
        FCanvas->Pen()->SetStyle(platform::TPenStyle::psDot);
        FCanvas->Pen()->SetColor(platform::RGB(192, 192, 192));
        FCanvas->Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        FCanvas->Pen()->SetMode(platform::TPenMode::pmCopy);
    }
    if (rulerDrag_) {
        // Where the guide dragged out of a ruler would go.
        FCanvas->Pen()->SetColor(platform::clBlack);
        FCanvas->Pen()->SetWidth(1);
        FCanvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
        if (rulerVertical_) {
            FCanvas->MoveTo(rulerPos_, 0);
            FCanvas->LineTo(rulerPos_, height());
        } else {
            FCanvas->MoveTo(0, rulerPos_);
            FCanvas->LineTo(width(), rulerPos_);
        }
    }
    PaintFieldButton();
}

std::vector<TDesignerWorkspace::TGuideCandidate> TDesignerWorkspace::GuideCandidates() const
{
    // Objects that move with the selection line up with it anyway.
    const std::unordered_set<const TfrxComponent*> moving(SelectedObjects()->begin(), SelectedObjects()->end());
    std::vector<TGuideCandidate> candidates;
    for (const TfrxComponent* c : *Objects()) {
        if (moving.count(c) != 0 || dynamic_cast<const TfrxReportComponent*>(c) == nullptr
            || dynamic_cast<const TfrxPage*>(c) != nullptr)
            continue;
        // Absolute coordinates make objects in different bands comparable.
        const double l = c->AbsLeft(), t = c->AbsTop();
        candidates.push_back({l, t, l + c->Width(), t + c->Height()});
    }
    return candidates;
}

void TDesignerWorkspace::AddVirtualGuides(const std::vector<TGuideCandidate>& candidates, double left, double top,
                                          double right, double bottom, bool vertical, bool horizontal)
{
    // An edge lines up when it matches either side of the other object. A left edge at 50 meets a
    // candidate from 50 to 120, and a line is added at 50 from the candidate's top to the top of
    // the moving object. Passing the same value for both sides checks a single edge, and the early
    // break keeps its line from being added twice.
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.001; };
    for (const TGuideCandidate& c : candidates) {
        if (vertical)
            for (double x : {left, right}) {
                if (same(x, c.Left) || same(x, c.Right))
                    virtualGuides_.Add(x, c.Top, x, top);
                if (right == left)
                    break;
            }
        if (horizontal)
            for (double y : {top, bottom}) {
                if (same(y, c.Top) || same(y, c.Bottom))
                    virtualGuides_.Add(c.Left, y, left, y);
                if (bottom == top)
                    break;
            }
    }
}

// Corrects the step of a drag before it is carried out: first towards the page's guides, then by
// noting which edges, after that step, line up with other objects. Only the guides change the
// step; the alignment lines are for the eye.
void TDesignerWorkspace::AdjustDragStep(double& kx, double& ky, bool& vetoed)
{
    // Read before anything is cleared, for the repaint at the end.
    const bool wereShown = virtualGuidesShown_;
    virtualGuides_.Clear();
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    if (!showGuides_ || page == nullptr || vetoed || Objects() == nullptr || SelectedObjects() == nullptr)
        return;
    const std::vector<double> v = ListNumbers(page->VGuides());
    const std::vector<double> h = ListNumbers(page->HGuides());
    const TfrxInsertion& ins = Insertion();
    // Sizing a band draws no alignment lines, so the walk over the page is spared.
    const std::vector<TGuideCandidate> candidates =
        Mode() == TfrxDesignMode1::dmSizeBand ? std::vector<TGuideCandidate>() : GuideCandidates();
    switch (Mode()) {
    case TfrxDesignMode1::dmSizeBand:
        if (TfrxBand* band = SizedBand(); band != nullptr && !band->Vertical())
            SnapToGuides(band->Top() + band->Height(), ky, h);
        break;
    case TfrxDesignMode1::dmInsertObject:
        if (ins.ComponentClass == nullptr)
            break;
        SnapToGuides(ins.Left, kx, v);
        SnapToGuides(ins.Top, ky, h);
        if (IsMouseDown()) {
            // The step is the outline's size: the edges it moves are the right and bottom ones.
            AddVirtualGuides(candidates, ins.Left + kx, ins.Top + ky, ins.Left + kx, ins.Top + ky, true, true);
        } else {
            // Before the button is pressed the whole outline moves, so all four of its edges may
            // snap. The right and bottom are tried last and win when both sides are near a guide.
            SnapToGuides(ins.Left + ins.Width, kx, v);
            SnapToGuides(ins.Top + ins.Height, ky, h);
            AddVirtualGuides(candidates, ins.Left + kx, ins.Top + ky, ins.Left + kx + ins.Width,
                             ins.Top + ky + ins.Height, true, true);
        }
        break;
    case TfrxDesignMode1::dmInsertLine: {
        if (ins.ComponentClass == nullptr)
            break;
        // The point that moves: the start while the button is up, else the end.
        const double x = IsMouseDown() ? ins.Left + ins.Width : ins.Left;
        const double y = IsMouseDown() ? ins.Top + ins.Height : ins.Top;
        SnapToGuides(x, kx, v);
        SnapToGuides(y, ky, h);
        AddVirtualGuides(candidates, x + kx, y + ky, x + kx, y + ky, true, true);
        break;
    }
    case TfrxDesignMode1::dmMove: {
        const int count = SelectedObjectCount();
        // All objects share one step, so each edge tested starts from what the ones before it
        // left. The last edge that comes close to a guide decides.
        for (int i = 0; i < count; ++i) {
            const TfrxComponent* c = (*SelectedObjects())[size_t(i)];
            SnapToGuides(c->AbsLeft(), kx, v);
            SnapToGuides(c->AbsTop(), ky, h);
            SnapToGuides(c->AbsLeft() + c->Width(), kx, v);
            SnapToGuides(c->AbsTop() + c->Height(), ky, h);
        }
        // A second walk, because the step is final only after all edges have been tried; lines
        // added during the first one could belong to a step that is no longer used.
        for (int i = 0; i < count; ++i) {
            const TfrxComponent* c = (*SelectedObjects())[size_t(i)];
            const double l = c->AbsLeft() + kx, t = c->AbsTop() + ky;
            AddVirtualGuides(candidates, l, t, l + c->Width(), t + c->Height(), true, true);
        }
        break;
    }
    case TfrxDesignMode1::dmSize: {
        // Several objects sized together get neither snapping nor alignment lines.
        if (SelectedObjectCount() != 1)
            break;
        const TfrxComponent* c = SelectedObjects()->front();
        const TfrxCursorType ct = CursorType();
        // The handles pair up as follows: 1 moves left and top, 2 right and bottom, 3 right and
        // top, 4 left and bottom, while 5 to 8 move one side each, namely right, left, top and
        // bottom.
        const bool left = ct == ct1 || ct == ct4 || ct == ct6;
        const bool top = ct == ct1 || ct == ct3 || ct == ct7;
        const bool right = ct == ct2 || ct == ct3 || ct == ct5;
        const bool bottom = ct == ct2 || ct == ct4 || ct == ct8;
        double l = c->AbsLeft(), t = c->AbsTop(), r = l + c->Width(), b = t + c->Height();
        if (left)
            SnapToGuides(l, kx, v);
        if (top)
            SnapToGuides(t, ky, h);
        if (right)
            SnapToGuides(r, kx, v);
        if (bottom)
            SnapToGuides(b, ky, h);
        // Only the edges the handle moves show what they line up with; an edge
        // that stays is given on both sides so that it matches nothing new.
        l += left ? kx : 0;
        t += top ? ky : 0;
        r += right ? kx : 0;
        b += bottom ? ky : 0;
        if (left || right)
            AddVirtualGuides(candidates, left ? l : r, t, right ? r : l, b, true, false);
        if (top || bottom)
            AddVirtualGuides(candidates, l, top ? t : b, r, bottom ? b : t, false, true);
        break;
    }
    default: break;
    }
    // A repaint is needed not only for new lines but also when old ones were shown and now have to
    // disappear.
    if (wereShown || virtualGuides_.Count() > 0)
        update();
}

// --- page guides ---------------------------------------------------------------

void TDesignerWorkspace::HoverGuide(QPoint at)
{
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    if (page == nullptr || !showGuides_ || IsMouseDown() || DesignMode() != TfrxDesignMode::dmSelect
        || (Mode() != TfrxDesignMode1::dmNone && Mode() != TfrxDesignMode1::dmMoveGuide))
        return;
    const double s = Scale();
    const double px = at.x() / s, py = at.y() / s;
    // Forgotten first and found anew at each move. The loops do not stop at a hit, so with two
    // guides close together the later entry is taken, and a vertical guide wins over a horizontal
    // one where they cross. The reach of 5 is in page units, which is 10 pixels at a scale of 2.
    guide_ = -1;
    double g = 0;
    for (int i = 0; i < page->HGuides()->Count(); ++i)
        if (ListNumber(page->HGuides()->Strings(i), g) && g - 5 < py && py < g + 5) {
            SetMode(TfrxDesignMode1::dmMoveGuide);
            SetCursorNumber(platform::crVSplit);
            guide_ = i;
            guideVertical_ = false;
        }
    for (int i = 0; i < page->VGuides()->Count(); ++i)
        if (ListNumber(page->VGuides()->Strings(i), g) && g - 5 < px && px < g + 5) {
            SetMode(TfrxDesignMode1::dmMoveGuide);
            SetCursorNumber(platform::crHSplit);
            guide_ = i;
            guideVertical_ = true;
        }
}

// Gives the list that holds the guide being dragged and its value, or null when no guide is. A
// list returned here goes with a valid guide_, so the callers can write to or delete that entry
// without testing it again. The index is checked at each call, as the list may have become shorter
// since the guide was found.
platform::TStrings* TDesignerWorkspace::MovedGuide(double& value)
{
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    if (page == nullptr || !IsMouseDown() || Mode() != TfrxDesignMode1::dmMoveGuide)
        return nullptr;
    platform::TStrings* list = guideVertical_ ? page->VGuides() : page->HGuides();
    if (guide_ < 0 || guide_ >= list->Count() || !ListNumber(list->Strings(guide_), value))
        return nullptr;
    return list;
}

void TDesignerWorkspace::DragGuide(QPoint at)
{
    double value = 0;
    platform::TStrings* list = MovedGuide(value);
    if (list == nullptr)
        return;
    const double s = Scale();
    double step = (guideVertical_ ? at.x() : at.y()) / s - guideFrom_;
    if (GridAlign()) {
        const double cell = guideVertical_ ? GridX() : GridY();
        // Less than one cell is left to add up: guideFrom_ stays where it is, and the next move
        // measures from the same point.
        if (std::fabs(step) < cell)
            return;
        step = std::trunc(step / cell) * cell;
    }
    if (step == 0)
        return;
    list->SetStrings(guide_, platform::FloatToStr(frxRoundTo8Decimals(value + step)));
    // The reference advances by the step taken and not to the pointer, so what the grid cut off is
    // not lost. With a cell of 4, a start at 10 and the pointer at 19, the step is 8, the
    // reference becomes 18 and 1 unit carries over to the next move.
    guideFrom_ += step;
    SetModifyFlag();
    update();
}

void TDesignerWorkspace::DropGuideOffPage()
{
    double value = 0;
    platform::TStrings* list = MovedGuide(value);
    if (list == nullptr)
        return;
    // A guide let go within 3 units of an edge, or beyond it, is removed. On a surface 1800 pixels
    // wide at a scale of 2 the limit is 900, so a vertical guide goes when it stands below 3 or
    // above 897.
    const double limit = (guideVertical_ ? width() : height()) / Scale();
    if (value < 3 || value > limit - 3) {
        list->Delete(guide_);
        guide_ = -1;
        SetModifyFlag();
    }
    update();
}

QPoint TDesignerWorkspace::RulerPoint(QPoint global) const
{
    QPoint p = mapFromGlobal(global);
    if (GridAlign()) {
        // The cell is scaled to pixels first, since the point stays in pixels. With a grid of 4 at
        // a scale of 1.5 a cell is 6 pixels, and 20 becomes 18.
        const double sx = GridX() * Scale(), sy = GridY() * Scale();
        p = QPoint(frxRound(std::trunc(p.x() / sx) * sx), frxRound(std::trunc(p.y() / sy) * sy));
    }
    return p;
}

bool TDesignerWorkspace::RulerDragOver(const TfrxRuler* ruler, QPoint global)
{
    // The workspace takes the guide where it shows, not under the rulers or
    // beside the scroll box's visible part.
    const QAbstractScrollArea* area = ScrollArea();
    const bool shown = area == nullptr || area->viewport()->rect().contains(area->viewport()->mapFromGlobal(global));
    if (!showGuides_ || dynamic_cast<TfrxReportPage*>(Page()) == nullptr || !shown
        || !rect().contains(mapFromGlobal(global)))
        return false;
    if (Insertion().ComponentClass != nullptr)
        SetInsertion(nullptr, 0, 0, 0);
    // This mode and the flag below last until RulerDragLeave takes them back, which a drop does as
    // well.
    SetDesignMode(TfrxDesignMode::dmDrag);
    const QPoint p = RulerPoint(global);
    rulerDrag_ = true;
    rulerVertical_ = ruler->IsVertical();
    rulerPos_ = rulerVertical_ ? p.x() : p.y();
    update();
    MoveTo(p, Qt::NoButton);
    return true;
}

void TDesignerWorkspace::RulerDrop(const TfrxRuler* ruler, QPoint global)
{
    auto* page = dynamic_cast<TfrxReportPage*>(Page());
    // Comes before the test of the page so that the drag's mode and line are ended in any case.
    RulerDragLeave();
    if (page == nullptr)
        return;
    // The place is worked out anew in page units and not taken from RulerPoint, whose whole pixels
    // would blur it. With a grid of 4 at a scale of 1.3, pixel 11 gives exactly 8 here, while
    // RulerPoint gives pixel 10, or about 7.69.
    const QPoint p = mapFromGlobal(global);
    const double s = Scale();
    double x = p.x() / s, y = p.y() / s;
    if (GridAlign()) {
        x = std::trunc(x / GridX()) * GridX();
        y = std::trunc(y / GridY()) * GridY();
    }
    if (ruler->IsVertical())
        page->VGuides()->Add(platform::FloatToStr(frxRoundTo8Decimals(x)));
    else
        page->HGuides()->Add(platform::FloatToStr(frxRoundTo8Decimals(y)));
    // A new guide is saved with the template like any other change.
    SetModifyFlag();
    FireModified();
}

void TDesignerWorkspace::RulerDragLeave()
{
    rulerDrag_ = false;
    // Another mode may have been set in the meantime; that one is left alone.
    if (DesignMode() == TfrxDesignMode::dmDrag)
        SetDesignMode(TfrxDesignMode::dmSelect);
    update();
}

// --- the move after a paste ---------------------------------------------------------

void TDesignerWorkspace::SimulateMove()
{
    // Makes freshly pasted objects follow the pointer by acting as if the user had pressed the
    // button on them. This needs the select tool, a button that is not already down and something
    // selected.
    if (tool_ == TfrxDesignTool::dtSelect && !IsMouseDown() && SelectedObjectCount() != 0) {
        const TfrxRect b = SelectionBounds();
        const double s = Scale();
        SetMode(TfrxDesignMode1::dmMove);
        // They hang by their top-left corner, so the click that places them
        // puts that corner, and with it the band that takes them, under the pointer.
        MouseDown(frxRound(b.Left * s), frxRound(b.Top * s), Qt::LeftButton, {});
    }
    // The objects are placed by the click that ends the move, a change even
    // when they did not move; without a move they are placed where they are.
    SetModifyFlag();
    // Whether the simulated press took hold is read from the base class and not assumed. If it
    // did, the filter watches the whole application for the click that ends the move. If not,
    // nothing is left to wait for and the change is reported at once.
    simulateMove_ = IsMouseDown();
    if (simulateMove_)
        qApp->installEventFilter(this);
    else
        FireModified();
}

void TDesignerWorkspace::EndSimulatedMove(QPoint at)
{
    // The flag and the filter go before the release, so that anything the release sets off no
    // longer finds a simulated move to end.
    simulateMove_ = false;
    qApp->removeEventFilter(this);
    MouseUp(at.x(), at.y(), {});
}

bool TDesignerWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a page tab, the tree or a toolbar would otherwise leave the
    // move running for whatever the window selects next; it places the
    // objects first, as a click on the page does.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses on the workspace, on the widgets inside it and on the margins panel are left alone
    // here, as they reach the ordinary mouse handling. The position is converted from global
    // coordinates because the event belongs to another widget.
    if (simulateMove_ && event->type() == QEvent::MouseButtonPress && widget != nullptr && widget != this
        && widget != MarginsPanel() && !isAncestorOf(widget) && IsMouseDown())
        EndSimulatedMove(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
    return TfrxDesignerWorkspace::eventFilter(watched, event);
}

void TDesignerWorkspace::keyPressEvent(QKeyEvent* event)
{
    // Only while the move still runs: the window may have ended it meanwhile.
    if (simulateMove_ && event->key() == Qt::Key_Escape && IsMouseDown() && Mode() == TfrxDesignMode1::dmMove) {
        // Esc throws the pasted objects away.
        EndSimulatedMove(QPoint(0, 0));
        // The move has been ended above, so the base class is free to handle a key. Sending it a
        // Delete key removes the selection in the same way as when the user presses that key.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        TfrxDesignerWorkspace::keyPressEvent(&del);
        return;
    }
    TfrxDesignerWorkspace::keyPressEvent(event);
}

QAbstractScrollArea* TDesignerWorkspace::ScrollArea() const
{
    // The nearest scroll area among the ancestors. There may be none, so callers have to expect
    // null.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
    return nullptr;
}

void TDesignerWorkspace::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Kept in page units for FitNewObject, which looks for the band under this point when the
    // press ends up placing an object.
    putAt_ = QPointF(p) / Scale();
    switch (tool_) {
    case TfrxDesignTool::dtSelect:
        // The move may have been ended from elsewhere without a release arriving here. The filter
        // is then still installed and has to go before this press is treated as an ordinary one.
        if (simulateMove_ && !IsMouseDown()) {
            simulateMove_ = false;
            qApp->removeEventFilter(this);
        }
        // The click that ends a move after a paste places the objects, wherever it lands.
        if (event->button() == Qt::LeftButton && !IsMouseDown() && PressFieldButton(p))
            return;
        TfrxDesignerWorkspace::mousePressEvent(event);
        // The base class must have taken the press first, as IsMouseDown() tells. This is the
        // point from which DragGuide measures its first step.
        if (IsMouseDown() && Mode() == TfrxDesignMode1::dmMoveGuide)
            guideFrom_ = (guideVertical_ ? p.x() : p.y()) / Scale();
        return;
    case TfrxDesignTool::dtHand:
        // Global coordinates, because scrolling moves the workspace itself under the pointer;
        // local ones would change with it and make the page jitter.
        handLast_ = event->globalPosition().toPoint();
        toolDown_ = true;
        return;
    case TfrxDesignTool::dtZoom:
    case TfrxDesignTool::dtText:
    case TfrxDesignTool::dtFormat:
        toolStart_ = p;
        toolEnd_ = p;
        toolDown_ = true;
        return;
    }
}

bool TDesignerWorkspace::ToolLassoShown() const
{
    return toolDown_ && (tool_ == TfrxDesignTool::dtZoom || tool_ == TfrxDesignTool::dtText);
}

QRect TDesignerWorkspace::ToolLassoArea() const
{
    // One pixel larger on each side than the frame PaintObjects draws, whose right and bottom
    // lines lie one pixel outside the rectangle. A smaller area would leave traces behind.
    return QRect(toolStart_, toolEnd_).normalized().adjusted(-1, -1, 2, 2);
}

void TDesignerWorkspace::mouseMoveEvent(QMouseEvent* event)
{
    if (tool_ == TfrxDesignTool::dtHand && toolDown_) {
        if (QAbstractScrollArea* area = ScrollArea()) {
            const QPoint now = event->globalPosition().toPoint();
            const QPoint delta = now - handLast_;
            QScrollBar* h = area->horizontalScrollBar();
            QScrollBar* v = area->verticalScrollBar();
            // The page follows the hand, so the bars run against it: 10 pixels to the right lower
            // the horizontal value by 10.
            h->setValue(h->value() - delta.x());
            v->setValue(v->value() - delta.y());
            handLast_ = now;
        }
        return;
    }
    if (ToolLassoShown()) {
        // Taken before the end point changes, so that the repaint covers the old frame as well as
        // the new one.
        const QRect before = ToolLassoArea();
        toolEnd_ = event->position().toPoint();
        update(QRegion(before).united(ToolLassoArea()));
        return;
    }
    if (tool_ != TfrxDesignTool::dtSelect)
        return;
    TfrxDesignerWorkspace::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    if (IsMouseDown())
        DragGuide(p);
    else
        HoverGuide(p);
    // Comes after HoverGuide, since a guide under the pointer changes the mode and that keeps the
    // field button away.
    if (event->buttons() == Qt::NoButton)
        HoverFieldButton(p);
}

void TDesignerWorkspace::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Remembered, as toolDown_ is cleared before the tools act. The frame's area is marked for
    // repainting before that, while ToolLassoShown still says yes.
    const bool down = toolDown_;
    if (ToolLassoShown())
        update(ToolLassoArea());
    toolDown_ = false;
    switch (tool_) {
    case TfrxDesignTool::dtSelect:
        // Must come before the base class handles the release: MovedGuide works only while the
        // button counts as down and the guide mode is set.
        if (event->button() == Qt::LeftButton)
            DropGuideOffPage();
        TfrxDesignerWorkspace::mouseReleaseEvent(event);
        // The base class has ended the move with this release, so the application-wide filter is
        // no longer wanted.
        if (simulateMove_ && !IsMouseDown()) {
            simulateMove_ = false;
            qApp->removeEventFilter(this);
        }
        return;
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
    // With the other tools a double click does nothing more than its presses and releases.
    if (tool_ == TfrxDesignTool::dtSelect)
        TfrxDesignerWorkspace::mouseDoubleClickEvent(event);
}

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
        // The smaller of the two ratios lets the whole frame fit. A frame of 200 by 100 pixels in
        // a view of 816 by 616 gives min(800 / 200, 600 / 100), so the scale grows by 4; the 16
        // pixels leave some room around it.
        scale =
            old * std::min(double(client.width() - 16) / lasso.width(), double(client.height() - 16) / lasso.height());
        target = QPointF((lasso.left() / old + page->LeftMargin() * fr01cm) * scale,
                         (lasso.top() / old + page->TopMargin() * fr01cm) * scale);
    } else {
        scale = ZoomStep(old, button == Qt::LeftButton);
        // Brings the clicked point to the middle of the view. The margins are added because the
        // scroll position counts from the paper's edge and the workspace's points from the
        // margins. A click at 300 with a margin of 40 units, going from scale 1 to 2 in a view 800
        // wide, gives 340 * 2 - 400 = 280.
        target = QPointF((at.x() / old + page->LeftMargin() * fr01cm) * scale - client.width() * 0.5,
                         (at.y() / old + page->TopMargin() * fr01cm) * scale - client.height() * 0.5);
    }
    // The scale goes first: a scroll bar clips a value to its range, and the range has to fit the
    // page at its new size.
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
        // The search does not stop at the first hit, so among overlapping texts the one that comes
        // last in the list is returned. Positions are absolute, and the borders belong to the
        // object.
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
    // The text becomes the only selected object and the change is announced before the editor
    // opens on it.
    SelectedObjects()->assign(1, object);
    FireSelectionChanged();
    InplaceMemo()->Edit(memo);
}

void TDesignerWorkspace::TextRelease(QPoint at)
{
    // An edit still open is finished first, so that its text is kept before another object is
    // selected or edited.
    if (InplaceMemo()->isVisible())
        InplaceMemo()->EditDone();
    QRect lasso = QRect(toolStart_, at).normalized();
    const double s = Scale();
    if (lasso.width() >= 5 && lasso.height() >= 5) {
        if (GridAlign()) {
            // Moves a corner back to the grid line at or before it; a step of zero leaves it where
            // it is, which also avoids dividing by zero.
            const auto down = [](int v, double step) { return step > 0 ? frxRound(std::floor(v / step) * step) : v; };
            lasso = QRect(QPoint(down(lasso.left(), GridX() * s), down(lasso.top(), GridY() * s)),
                          QPoint(down(lasso.right(), GridX() * s), down(lasso.bottom(), GridY() * s)));
        }
        const platform::TClassInfo& cls = dynamic_cast<TfrxDMPPage*>(Page()) != nullptr
            ? TfrxDMPMemoView::StaticClassInfo()
            : TfrxMemoView::StaticClassInfo();
        textInsertion_ = TfrxInsertion{&cls,
                                       lasso.left() / s,
                                       lasso.top() / s,
                                       lasso.width() / s,
                                       lasso.height() / s,
                                       lasso.width() / s,
                                       lasso.height() / s,
                                       0};
        // The flag stands only while the insert handler runs, and textInsertion_ has to be filled
        // before it. The frame drawn by the user thus takes the place of an outline that was never
        // armed for this tool.
        textInserting_ = true;
        if (OnInsert)
            OnInsert(this);
        textInserting_ = false;
        AdjustBands(true);
        // The handler is expected to leave the new object selected; its text is then opened for
        // typing right away.
        if (SelectedObjects() != nullptr && !SelectedObjects()->empty())
            StartInplaceEdit(SelectedObjects()->front());
        return;
    }
    // Too small a frame is taken as a click and edits the text found at its centre. The least size
    // of one pixel keeps the rectangle from being empty.
    const QRectF r(lasso.left() / s, lasso.top() / s, std::max(1, lasso.width()) / s, std::max(1, lasso.height()) / s);
    if (TfrxComponent* c = TextObjectAt(r.center().x(), r.center().y(), false))
        StartInplaceEdit(c);
}

void TDesignerWorkspace::FormatRelease(QPoint at)
{
    if (SelectedObjects() == nullptr || SelectedObjects()->empty())
        return;
    // The first selected object gives the format and the text under the pointer receives it.
    // Nothing happens when they are the same object, when either is no suitable text, or when the
    // target's restrictions forbid changes.
    auto* source = dynamic_cast<TfrxCustomMemoView*>(SelectedObjects()->front());
    const double s = Scale();
    auto* target = dynamic_cast<TfrxMemoView*>(TextObjectAt(at.x() / s, at.y() / s, true));
    if (source == nullptr || target == nullptr || target == source || (target->Restrictions() & rfDontModify) != 0)
        return;
    // Looks and alignment are carried over; the target keeps its text, data field, position and
    // size.
    target->SetColor(source->Color());
    target->SetFont(source->Font());
    target->SetFrame(source->Frame());
    target->SetBrushStyle(source->BrushStyle());
    target->SetHAlign(source->HAlign());
    target->SetVAlign(source->VAlign());
    SetModifyFlag();
    FireModified();
}

// --- the field drop-down on text objects ----------------------------------------------

namespace {

// The data band's dataset a text object may take a field from: one with fields.
TfrxDataSet* FieldSource(const TfrxComponent* memo)
{
    // Only the direct parent is looked at, and a null memo simply gives null.
    auto* band = memo != nullptr ? dynamic_cast<TfrxDataBand*>(memo->Parent()) : nullptr;
    TfrxDataSet* ds = band != nullptr ? band->DataSet() : nullptr;
    return ds != nullptr && ds->FieldsCount() > 0 ? ds : nullptr;
}

} // namespace

// The stored pointer may outlive its object, for example after a deletion or a change of page. It
// is therefore only compared with the page's current objects, and not followed, until it is found
// among them. Use this instead of fieldMemo_ wherever the object itself is needed.
TfrxMemoView* TDesignerWorkspace::FieldMemo() const
{
    if (fieldMemo_ == nullptr || Objects() == nullptr)
        return nullptr;
    for (TfrxComponent* c : *Objects())
        if (c == fieldMemo_)
            return fieldMemo_;
    return nullptr;
}

TfrxPopupForm* TDesignerWorkspace::FieldPopup() const
{
    return fieldPopup_;
}

void TDesignerWorkspace::HoverFieldButton(QPoint at)
{
    // While the list is open its text object stays the current one, wherever the pointer goes; the
    // list's click handler relies on that.
    if (fieldPopup_ != nullptr || Objects() == nullptr)
        return;
    TfrxMemoView* found = nullptr;
    // Over a guide (dmMoveGuide) the guide takes the press instead.
    if (Mode() == TfrxDesignMode1::dmNone && dynamic_cast<TfrxReportPage*>(Page()) != nullptr) {
        const double x = at.x() / Scale();
        const double y = at.y() / Scale();
        for (TfrxComponent* c : *Objects()) {
            auto* memo = dynamic_cast<TfrxMemoView*>(c);
            if (memo != nullptr && x >= c->AbsLeft() && x <= c->AbsLeft() + c->Width() - 4 && y >= c->AbsTop()
                && y <= c->AbsTop() + c->Height() && FieldSource(memo) != nullptr)
                found = memo;
        }
    }
    // Compared with FieldMemo() and not with the raw pointer, so an object that has disappeared
    // counts as none. The repaint is spared while the pointer stays over the same text.
    if (found != FieldMemo()) {
        fieldMemo_ = found;
        update();
    }
}

bool TDesignerWorkspace::PressFieldButton(QPoint at)
{
    TfrxMemoView* memo = FieldMemo();
    if (memo == nullptr || !designer_->DropFields)
        return false;
    const double x = at.x() / Scale();
    const double y = at.y() / Scale();
    const double right = memo->AbsLeft() + memo->Width();
    // The button is the top right corner of the text, 16 units each way: for a text at 100, 50 of
    // width 80 it runs from 164 to 180 across and from 50 to 66 down.
    if (x < right - 16 || x > right || y < memo->AbsTop() || y > memo->AbsTop() + 16)
        return false;
    TfrxDataSet* ds = FieldSource(memo);
    // Owned by the workspace, so it goes with it, yet a window of its own.
    auto* form = new TfrxPopupForm();
    // The window flags are passed along because setParent without them would reset them and put
    // the form inside the workspace as an ordinary child.
    form->setParent(this, form->windowFlags());
    fieldPopup_ = form;
    auto* list = new QListWidget(form);
    list->setObjectName(QStringLiteral("FieldsLB"));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    const int r = frxRound(right * Scale());
    const int top = frxRound(memo->AbsTop() * Scale());
    QRect bounds(QPoint(r - 140, top + 18), QPoint(r, top + 180));
    // Slides the list to the right when it would begin left of the workspace: with the text's
    // right side at 100 it would start at -40 and is moved to 0, keeping its size.
    if (bounds.left() < 0)
        bounds.moveLeft(0);
    form->setGeometry(QRect(mapToGlobal(bounds.topLeft()), bounds.size()));
    if (ds != nullptr) {
        platform::TStringList fields;
        ds->GetFieldList(fields);
        platform::TImageList* images = frxResources().MainButtonImages();
        // An image list that is missing or too short leaves the entries without an icon.
        const QIcon icon =
            images != nullptr && images->Count() > 54 ? QIcon(QPixmap::fromImage(images->Image(54))) : QIcon();
        for (int i = 0; i < fields.Count(); ++i) {
            auto* item = new QListWidgetItem(icon, fields.Strings(i), list);
            item->setSizeHint(QSize(0, 16));
            // The field in use is shown as the current entry when the list opens.
            if (fields.Strings(i) == memo->DataField())
                list->setCurrentItem(item);
        }
        // The form is the connection's context, so the handler goes when the form does.
        QObject::connect(list, &QListWidget::itemClicked, form, [this, memo, ds, form](QListWidgetItem* item) {
            // Copied before the form closes, as the entry belongs to the form's list and may not
            // outlive it.
            const QString field = item->text();
            form->close();
            // The text object may have been deleted while the list was open; the pointer is used
            // only if the page still has it.
            if (FieldMemo() != memo)
                return;
            memo->SetDataSet(ds);
            memo->SetDataField(field);
            SetModifyFlag();
            FireModified();
            update();
        });
        form->show();
    }
    // The press opened the list; it starts no move.
    return true;
}

void TDesignerWorkspace::PaintFieldButton()
{
    TfrxMemoView* memo = FieldMemo();
    if (memo == nullptr || !designer_->DropFields || FCanvas == nullptr)
        return;
    const double s = Scale();
    const int x = frxRound((memo->AbsLeft() + memo->Width()) * s);
    const int y = frxRound(memo->AbsTop() * s);
    // The face is sized in pixels and is not scaled, so the button looks the same at every zoom.
    // Its arrow below is placed from the same corner.
    const platform::TRect face = platform::Rect(x - 16, y + 2, x, y + 18);
    FCanvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    FCanvas->Brush()->SetColor(platform::clBtnFace);
    FCanvas->FillRect(face);
    FCanvas->DrawEdge(face, platform::EDGE_RAISED, platform::BF_RECT);
    FCanvas->Pen()->SetStyle(platform::TPenStyle::psSolid);
    FCanvas->Pen()->SetColor(platform::clBlack);
    FCanvas->Pen()->SetWidth(1);
    FCanvas->Brush()->SetColor(platform::clBlack);
    const platform::TPoint triangle[] = {{face.Left + 4, y + 8}, {face.Left + 7, y + 11}, {face.Left + 10, y + 8}};
    FCanvas->Polygon(triangle);
}

} // namespace vizadivive
