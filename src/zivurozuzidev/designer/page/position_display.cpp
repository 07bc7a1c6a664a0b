/*
 * Fills and paints the small status bar box that tells where the pointer or the selection stands.
 * Editor_ShowPosition works out ready-made texts, each with its point in the box, and hands them
 * over through SetShown; the box keeps them and draws them at its next paint event. While the
 * first tab is current the text is the script cursor's line and column, otherwise it is a place
 * and a size turned from screen pixels into the page's unit. The box calculates nothing itself, so
 * a change of selection, drag or zoom shows only after Editor_ShowPosition has run again.
 */
#include "zivurozuzidev/designer/page/report_page_editor.h"

#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"

#include <QPainter>
#include <QStatusBar>

namespace zivurozuzidev {

namespace {

// The texts start to the right of their icons: the place icon covers 2 to 14, the size icon 92 to
// 106.
constexpr int kPlaceX = 20;
constexpr int kSizeX = 110;

// A small cross where the place is written and a box where the size is.
void DrawPlaceIcon(QPainter& painter, int x, int y)
{
    painter.setPen(QColor(0, 0, 128));
    painter.drawLine(x + 6, y, x + 6, y + 12);
    painter.drawLine(x, y + 6, x + 12, y + 6);
    painter.drawRect(x + 3, y + 3, 6, 6);
}

void DrawSizeIcon(QPainter& painter, int x, int y)
{
    painter.setPen(QColor(0, 0, 128));
    painter.drawRect(x, y + 2, 12, 9);
    painter.fillRect(x + 10, y + 9, 4, 4, QColor(0, 0, 128));
}

} // namespace

TRMPositionBox::TRMPositionBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PBox1"));
}

void TRMPositionBox::SetShown(std::vector<TText> texts, bool icons)
{
    texts_ = std::move(texts);
    icons_ = icons;
    update();
}

// The match on x is exact, and a null string comes back when no text starts there.
QString TRMPositionBox::TextAt(int x) const
{
    for (const TText& text : texts_)
        if (text.At.x() == x)
            return text.Text;
    return QString();
}

void TRMPositionBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (icons_) {
        DrawPlaceIcon(painter, 2, 1);
        DrawSizeIcon(painter, 92, 1);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    for (const TText& text : texts_)
        painter.drawText(QRect(text.At, QSize(width() - text.At.x(), height() - text.At.y())),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text.Text);
}

// Dialogs, data pages and a missing page are measured in pixels; other pages take the report's own
// unit.
TRMUnitType TRMReportPageEditor::PositionUnit() const
{
    TRMCustomPage* page = FDesignerForm->Page;
    if (page == nullptr || page->IsDataPage() || dynamic_cast<TRMDialogPage*>(page) != nullptr)
        return TRMUnitType::rmutScreenPixels;
    return FDesignerForm->Report()->UnitType();
}

void TRMReportPageEditor::Editor_ShowPosition()
{
    std::vector<TRMPositionBox::TText> texts;
    if (FDesignerForm->FTab1 != nullptr && FDesignerForm->FTab1->currentIndex() == 0) {
        if (FDesignerForm->FCodeMemo != nullptr) {
            int line = 0;
            int column = 0;
            FDesignerForm->FCodeMemo->getCursorPosition(&line, &column);
            texts.push_back({QPoint(0, 0), QStringLiteral("行:%1  列:%2").arg(line + 1).arg(column + 1)});
        }
        PBox1->SetShown(std::move(texts), false);
        return;
    }
    const TRMUnitType unit = PositionUnit();
    // Places on the surface are pixels at the zoom; objects keep theirs
    // unzoomed.
    const double zoom = FDesignerForm->Factor() / 100.0;
    const auto shown = [unit](double pixels) {
        const double value = RMConvertFromMMThousandths(
            RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels), unit);
        QString text = QString::number(value, 'f', 2);
        // Cuts one character at a time until the point itself is gone: 12.50 becomes 12.5, 100.00
        // becomes 100 and keeps its own zeros.
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
        // A tiny negative value such as -0.004 is rounded to -0.00 and cut to -0.
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    };
    const auto pair = [&shown](double a, double b) { return shown(a) + QLatin1Char(';') + shown(b); };
    const std::vector<TRMView*>& objects = FDesignerForm->Objects();
    const int top = FDesignerForm->TopSelected();
    const TRMView* selected = FDesignerForm->SelNum > 0 && top < int(objects.size()) ? objects[size_t(top)] : nullptr;
    const TRMEdges drag = FWorkSpace->DragRect();
    double left = drag.Left / zoom;
    double upper = drag.Top / zoom;
    // With FShowSizes set the drag rectangle is shown even when an object is selected; otherwise a
    // single selected object gives its own place and size.
    if (FShowSizes || (FDesignerForm->SelNum == 1 && selected != nullptr)) {
        double w = (drag.Right - drag.Left) / zoom;
        double h = (drag.Bottom - drag.Top) / zoom;
        if (!FShowSizes) {
            left = selected->spLeft();
            upper = selected->spTop();
            w = selected->spWidth();
            h = selected->spHeight();
        }
        texts.push_back({QPoint(kPlaceX, 1), pair(left, upper)});
        texts.push_back({QPoint(kSizeX, 1), pair(w, h)});
    } else if (FDesignerForm->SelNum == 0) {
        texts.push_back({QPoint(kPlaceX, 1), pair(left, upper)});
    }
    // The icons are left out only when nothing is selected and the work space is in insert mode.
    PBox1->SetShown(std::move(texts), FDesignerForm->SelNum > 0 || FWorkSpace->Mode() != TRMWorkSpace::mdInsert);
}

void TRMReportPageEditor::PlacePositionDisplay()
{
    QStatusBar* bar = FDesignerForm->statusBar();
    // Inserted only once: after the first call the status bar is the panel's parent. The
    // constructor hid the panel, so it is shown here.
    if (Panel7->parentWidget() != bar)
        bar->insertWidget(1, Panel7);
    Panel7->show();
}

} // namespace zivurozuzidev
