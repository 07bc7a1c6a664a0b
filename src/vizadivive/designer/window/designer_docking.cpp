/*
 * Turns the dock areas of a QMainWindow into sites that can be dragged to a size, collapsed and
 * opened again, and keeps their layout, with that of forms and toolbars, in an ini file. A drag on
 * the splitter ends in SetSize and a click on its grip in Toggle; both can reach Collapse and
 * Expand, which share the list of tool windows a collapse has hidden. Dock, Collapse and SetSize
 * put the splitter back in place. The save and restore functions work in pairs on the same
 * sections and keys.
 */
#include "vizadivive/designer/window/designer_docking.h"

#include "platform/runtime/streams.h"
#include "vizadivive/model/texts/utils.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>

namespace vizadivive {

namespace {

// A site at the left or right is sized by its width, the others by their height; every choice of
// axis below rests on this.
bool IsVertical(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

// The names are what the ini file stores under Dock5, so changing one makes toolbars saved with it
// stay where they are on restore.
const struct {
    const char* name;
    Qt::ToolBarArea area;
} kToolBarAreas[] = {
    {"DockTop", Qt::TopToolBarArea},
    {"DockBottom", Qt::BottomToolBarArea},
    {"DockLeft", Qt::LeftToolBarArea},
    {"DockRight", Qt::RightToolBarArea},
};

// An area outside the table gives an empty name.
QString ToolBarAreaName(Qt::ToolBarArea area)
{
    for (const auto& a : kToolBarAreas)
        if (a.area == area)
            return QString::fromLatin1(a.name);
    return {};
}

} // namespace

TDockSplitter::TDockSplitter(TfrxDockSite* site, QWidget* parent) : QWidget(parent), site_(site)
{
    // Without tracking, move events would come only with a button held, and the cursor could not
    // change while hovering.
    setMouseTracking(true);
    // PlaceSplitter shows it once the site hosts a dock.
    hide();
}

bool TDockSplitter::Vertical() const
{
    return IsVertical(site_->Area());
}

// Tests only the position along the splitter, both ends excluded: at a height of 200 the middle is
// 100 and 81 to 119 hit. This is a little longer than the 29 pixels painted.
bool TDockSplitter::OnGrip(QPoint p) const
{
    const int along = Vertical() ? p.y() : p.x();
    const int middle = (Vertical() ? height() : width()) / 2;
    return along > middle - 20 && along < middle + 20;
}

void TDockSplitter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool vertical = Vertical();
    const int middle = (vertical ? height() : width()) / 2;
    const QRect grip = vertical ? QRect(0, middle - 14, kThickness, 29) : QRect(middle - 14, 0, 29, kThickness);
    painter.fillRect(grip, QColor(0xD0, 0xD0, 0xC0));
    // Seven dots, 3 pixels apart, start at middle - 9 and end at middle + 9, which centres them on
    // the grip.
    for (int i = 0; i < 7; ++i) {
        const int along = middle - 9 + i * 3;
        const QPoint dot = vertical ? QPoint(2, along) : QPoint(along, 2);
        painter.fillRect(QRect(dot, QSize(2, 2)), QColor(0x80, 0x80, 0x80));
        painter.fillRect(QRect(dot, QSize(1, 1)), Qt::white);
    }
}

void TDockSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on the grip toggles at once and leaves down_ unset, so moving on with the button
    // held does not drag.
    if (OnGrip(event->position().toPoint())) {
        site_->Toggle();
        return;
    }
    down_ = true;
    // Global coordinates are needed because the splitter moves along with the site during the
    // drag, which would shift local ones.
    pressPos_ = event->globalPosition().toPoint();
    pressSize_ = site_->Size();
}

void TDockSplitter::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!down_) {
        setCursor(OnGrip(p) ? Qt::PointingHandCursor : (Vertical() ? Qt::SplitHCursor : Qt::SplitVCursor));
        return;
    }
    // The size is worked out from the press each time, not added up from move to move, so rounding
    // or a limit reached on the way does not build up.
    const QPoint d = event->globalPosition().toPoint() - pressPos_;
    int size = pressSize_;
    // A site grows as the pointer moves away from its own window edge. At the right, a press at
    // size 200 followed by a move 30 pixels left gives d.x() = -30 and a size of 230.
    switch (site_->Area()) {
    case Qt::TopDockWidgetArea: size += d.y(); break;
    case Qt::BottomDockWidgetArea: size -= d.y(); break;
    case Qt::LeftDockWidgetArea: size += d.x(); break;
    default: size -= d.x(); break;
    }
    // Clamping makes a drag past the edge exactly 0, the value SetSize takes as a collapse;
    // dragging back in the same stroke expands the site again.
    site_->SetSize(std::max(size, 0));
}

void TDockSplitter::mouseReleaseEvent(QMouseEvent*)
{
    down_ = false;
}

// The host is the Qt parent of both the site and its splitter and deletes them. The object name is
// the key by which frxFindDockSite and the ini sections know the site.
TfrxDockSite::TfrxDockSite(QMainWindow* host, Qt::DockWidgetArea area, const QString& name)
    : QObject(host), host_(host), area_(area), splitter_(new TDockSplitter(this, host))
{
    setObjectName(name);
    host->installEventFilter(this);
}

// Includes hidden docks, so callers that want only those on screen test the visibility themselves.
std::vector<QDockWidget*> TfrxDockSite::DockedControls() const
{
    std::vector<QDockWidget*> docked;
    for (QDockWidget* d : host_->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (Hosts(d))
            docked.push_back(d);
    return docked;
}

// A hidden dock still counts as hosted; a floating one does not, even though the host remains its
// parent.
bool TfrxDockSite::Hosts(const QDockWidget* dock) const
{
    if (!dock || dock->parentWidget() != host_ || dock->isFloating())
        return false;
    return host_->dockWidgetArea(const_cast<QDockWidget*>(dock)) == area_;
}

void TfrxDockSite::Dock(QDockWidget* dock)
{
    dock->setFloating(false);
    host_->addDockWidget(area_, dock);
    // A dock that joins a collapsed site is hidden with the others and noted in the list, so that
    // the next Expand shows it too.
    if (Collapsed()) {
        collapsed_.emplace_back(dock);
        dock->hide();
    }
    PlaceSplitter();
}

// The largest extent among the visible docks, or 0 when none is visible, which is how Toggle
// recognises a site to be opened.
int TfrxDockSite::Size() const
{
    int size = 0;
    for (QDockWidget* d : DockedControls())
        if (d->isVisible())
            size = std::max(size, IsVertical(area_) ? d->width() : d->height());
    return size;
}

// Exactly 0 collapses. Any other size first opens a collapsed site, and Expand then calls back
// here to apply the size.
void TfrxDockSite::SetSize(int size)
{
    if (size == 0) {
        Collapse();
        return;
    }
    if (Collapsed()) {
        Expand(size);
        return;
    }
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (QDockWidget* d : DockedControls())
        if (d->isVisible()) {
            docks << d;
            // Every visible dock gets the same size, since docks stacked in one area share its
            // width or height.
            sizes << size;
        }
    if (!docks.isEmpty())
        host_->resizeDocks(docks, sizes, IsVertical(area_) ? Qt::Horizontal : Qt::Vertical);
    PlaceSplitter();
}

// Divides the area's length evenly among its docks: a host 600 high with three docks at the left
// asks for 200 each. With fewer than two there is nothing to divide.
void TfrxDockSite::ShareLength()
{
    QList<QDockWidget*> docks;
    // isVisibleTo also accepts docks that would appear with the host, so this works before the
    // window is shown.
    for (QDockWidget* d : DockedControls())
        if (d->isVisibleTo(host_))
            docks << d;
    if (docks.size() < 2)
        return;
    const int length = (IsVertical(area_) ? host_->height() : host_->width()) / int(docks.size());
    host_->resizeDocks(docks, QList<int>(docks.size(), length), IsVertical(area_) ? Qt::Vertical : Qt::Horizontal);
}

// A site 240 wide stores 240 and collapses; the next call finds a size of 0 and expands it to 240.
void TfrxDockSite::Toggle()
{
    const int size = Size();
    if (size != 0) {
        SavedSize = size;
        Collapse();
    } else {
        Expand(SavedSize);
    }
}

QByteArray TfrxDockSite::SavedState() const
{
    // Collapsed tool windows are kept as shown: the site's size brings the
    // collapse back, and closed tool windows stay told apart from them.
    for (const auto& d : collapsed_)
        if (d)
            d->setVisible(true);
    // Must run between the two loops, as saveState records whether each dock is visible. The list
    // itself is not changed, so the site remains collapsed.
    QByteArray state = host_->saveState();
    for (const auto& d : collapsed_)
        if (d)
            d->setVisible(false);
    return state;
}

// Notes only the docks that were visible, so those the user had closed stay closed after Expand. A
// second call finds nothing visible and adds nothing.
void TfrxDockSite::Collapse()
{
    for (QDockWidget* d : DockedControls())
        if (d->isVisible()) {
            collapsed_.emplace_back(d);
            d->hide();
        }
    PlaceSplitter();
}

void TfrxDockSite::Expand(int size)
{
    // The list is emptied before SetSize runs, so that SetSize resizes the docks rather than
    // expanding again.
    const auto collapsed = std::move(collapsed_);
    collapsed_.clear();
    for (const auto& d : collapsed)
        if (d)
            d->show();
    SetSize(size);
}

void TfrxDockSite::PlaceSplitter()
{
    const auto docked = DockedControls();
    // Hosted docks are enough, visible or not: a collapsed site must keep its splitter, or there
    // would be no grip to open it with.
    splitter_->setVisible(!docked.empty());
    if (docked.empty())
        return;
    // Stays null when all docks are hidden, and the splitter then lies at the window's edge.
    QRect extent;
    for (QDockWidget* d : docked)
        if (d->isVisible())
            extent |= d->geometry();
    const QRect centre = host_->centralWidget() ? host_->centralWidget()->geometry() : host_->rect();
    const int t = TDockSplitter::kThickness;
    QRect r;
    switch (area_) {
    case Qt::LeftDockWidgetArea:
        // QRect::right() is the last pixel inside, hence the + 1: a dock covering 0 to 199 puts
        // the splitter at 200.
        r = QRect(extent.isNull() ? 0 : extent.right() + 1, centre.top(), t, centre.height());
        break;
    case Qt::RightDockWidgetArea:
        // On this side the thickness is subtracted: a collapsed site in a host 1000 wide puts the
        // splitter at 1000 - t.
        r = QRect((extent.isNull() ? host_->width() : extent.left()) - t, centre.top(), t, centre.height());
        break;
    case Qt::TopDockWidgetArea:
        r = QRect(centre.left(), extent.isNull() ? 0 : extent.bottom() + 1, centre.width(), t);
        break;
    default: r = QRect(centre.left(), (extent.isNull() ? host_->height() : extent.top()) - t, centre.width(), t); break;
    }
    splitter_->setGeometry(r);
    // The splitter lies over the central widget instead of taking layout space, so it has to be on
    // top to be seen and clicked.
    splitter_->raise();
}

bool TfrxDockSite::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        PlaceSplitter();
    // The host still has to handle these events itself.
    return false;
}

TfrxDockSite* frxFindDockSite(QObject* owner, const QString& name)
{
    // An empty name stands for a window no site hosts, as frxSaveFormPosition writes it; findChild
    // would take a null name as matching any site.
    if (!owner || name.isEmpty())
        return nullptr;
    return owner->findChild<TfrxDockSite*>(name);
}

// Gives nullptr for a floating dock, since Hosts refuses it.
TfrxDockSite* frxDockSiteOf(QObject* owner, const QDockWidget* dock)
{
    if (!owner)
        return nullptr;
    for (TfrxDockSite* site : owner->findChildren<TfrxDockSite*>())
        if (site->Hosts(dock))
            return site;
    return nullptr;
}

void frxSaveFormPosition(platform::TCustomIniFile& ini, QWidget* form, const QString& className, QObject* owner)
{
    const QString section = QStringLiteral("Form5.") + className;
    // A window is stored by pos() and size() because move() and resize() take the same values
    // back; geometry() would leave out the frame and shift the window on each restore.
    const QRect g = form->isWindow() ? QRect(form->pos(), form->size()) : form->geometry();
    ini.WriteInteger(section, QStringLiteral("Left"), g.left());
    ini.WriteInteger(section, QStringLiteral("Top"), g.top());
    ini.WriteInteger(section, QStringLiteral("Width"), g.width());
    ini.WriteInteger(section, QStringLiteral("Height"), g.height());
    ini.WriteBool(section, QStringLiteral("Maximized"), form->isWindow() && form->isMaximized());
    auto* dock = qobject_cast<QDockWidget*>(form);
    TfrxDockSite* site = dock ? frxDockSiteOf(owner, dock) : nullptr;
    // A tool window of a collapsed site is only out of sight, not closed.
    ini.WriteBool(section, QStringLiteral("Visible"), form->isVisible() || (site && site->Collapsed()));
    ini.WriteString(section, QStringLiteral("Dock5"), site ? site->objectName() : QString());
}

void frxRestoreFormPosition(const platform::TCustomIniFile& ini, QWidget* form, const QString& className,
                            QObject* owner)
{
    const QString section = QStringLiteral("Form5.") + className;
    auto* dock = qobject_cast<QDockWidget*>(form);
    if (ini.ReadBool(section, QStringLiteral("Maximized"), false) && form->isWindow()) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    } else {
        // The present geometry serves as the default, so a missing key leaves that value as it is.
        const QRect g = form->isWindow() ? QRect(form->pos(), form->size()) : form->geometry();
        const QRect r(ini.ReadInteger(section, QStringLiteral("Left"), g.left()),
                      ini.ReadInteger(section, QStringLiteral("Top"), g.top()),
                      ini.ReadInteger(section, QStringLiteral("Width"), g.width()),
                      ini.ReadInteger(section, QStringLiteral("Height"), g.height()));
        if (form->isWindow()) {
            form->move(r.topLeft());
            form->resize(r.size());
        } else if (dock) {
            dock->resize(r.size());
        }
    }
    if (dock)
        if (TfrxDockSite* site = frxFindDockSite(owner, ini.ReadString(section, QStringLiteral("Dock5"), QString())))
            site->Dock(dock);
    // The designer window's own visibility is not touched here; other forms are shown unless the
    // file says otherwise.
    if (className != QLatin1String("TfrxDesignerForm"))
        form->setVisible(ini.ReadBool(section, QStringLiteral("Visible"), true));
}

void frxSaveToolbarLayout(platform::TCustomIniFile& ini, QToolBar* toolbar)
{
    const QString section = QStringLiteral("ToolBar5.") + toolbar->objectName();
    ini.WriteBool(section, QStringLiteral("Float"), toolbar->isFloating());
    ini.WriteBool(section, QStringLiteral("Visible"), toolbar->isVisible());
    ini.WriteInteger(section, QStringLiteral("Left"), toolbar->x());
    ini.WriteInteger(section, QStringLiteral("Top"), toolbar->y());
    ini.WriteInteger(section, QStringLiteral("Width"), toolbar->width());
    ini.WriteInteger(section, QStringLiteral("Height"), toolbar->height());
    auto* host = qobject_cast<QMainWindow*>(toolbar->parentWidget());
    // For a floating toolbar nothing is written, so an area name stored earlier stays in the file.
    if (host && !toolbar->isFloating())
        ini.WriteString(section, QStringLiteral("Dock5"), ToolBarAreaName(host->toolBarArea(toolbar)));
}

void frxRestoreToolbarLayout(const platform::TCustomIniFile& ini, QToolBar* toolbar)
{
    const QString section = QStringLiteral("ToolBar5.") + toolbar->objectName();
    auto* host = qobject_cast<QMainWindow*>(toolbar->parentWidget());
    const QRect r(ini.ReadInteger(section, QStringLiteral("Left"), toolbar->x()),
                  ini.ReadInteger(section, QStringLiteral("Top"), toolbar->y()),
                  ini.ReadInteger(section, QStringLiteral("Width"), toolbar->width()),
                  ini.ReadInteger(section, QStringLiteral("Height"), toolbar->height()));
    // Hidden while it changes place; the last line decides whether it is shown.
    toolbar->hide();
    if (ini.ReadBool(section, QStringLiteral("Float"), false)) {
        if (host && !toolbar->isFloating()) {
            host->removeToolBar(toolbar);
            // A tool window of the designer: above it, not above every window.
            toolbar->setParent(host, Qt::Tool | Qt::FramelessWindowHint);
        }
        toolbar->setGeometry(r);
    } else if (host) {
        // A floating toolbar has no current area, so any known stored name docks it again.
        const QString current = toolbar->isFloating() ? QString() : ToolBarAreaName(host->toolBarArea(toolbar));
        const QString name = ini.ReadString(section, QStringLiteral("Dock5"), current);
        for (const auto& a : kToolBarAreas)
            if (name == QLatin1String(a.name) && name != current) {
                if (toolbar->isFloating())
                    toolbar->setWindowFlags(Qt::Widget);
                host->addToolBar(a.area, toolbar);
            }
    }
    toolbar->setVisible(ini.ReadBool(section, QStringLiteral("Visible"), true));
}

void frxSaveDockSiteLayout(platform::TCustomIniFile& ini, TfrxDockSite* site)
{
    const QString section = QStringLiteral("Dock5.") + site->objectName();
    // The state is binary and covers the whole main window, so it is written as hexadecimal text.
    platform::TMemoryStream state(site->SavedState());
    ini.WriteString(section, QStringLiteral("Data2005"), frxStreamToHexText(state));
    const bool vertical = IsVertical(site->Area());
    // Only one of the two values is the site's size: a left site 240 wide in a host 700 high
    // writes 240 and 700. A collapsed site writes 0, which collapses it again on restore.
    ini.WriteInteger(section, QStringLiteral("Width"), vertical ? site->Size() : site->Host()->width());
    ini.WriteInteger(section, QStringLiteral("Height"), vertical ? site->Host()->height() : site->Size());
    ini.WriteInteger(section, QStringLiteral("Size"), site->SavedSize);
}

void frxRestoreDockSiteLayout(const platform::TCustomIniFile& ini, TfrxDockSite* site)
{
    const QString section = QStringLiteral("Dock5.") + site->objectName();
    platform::TMemoryStream state;
    frxHexTextToStream(ini.ReadString(section, QStringLiteral("Data2005"), QString()), state);
    // The state comes first because it places and shows the docks that SetSize then resizes or
    // hides. Without a stored state the docks just share the length evenly.
    if (!state.Bytes().isEmpty())
        site->Host()->restoreState(state.Bytes());
    else
        site->ShareLength();
    const bool vertical = IsVertical(site->Area());
    const int size =
        ini.ReadInteger(section, vertical ? QStringLiteral("Width") : QStringLiteral("Height"), site->Size());
    // Kept apart from the current size, so that a site restored as collapsed still knows the size
    // to open to.
    site->SavedSize = ini.ReadInteger(section, QStringLiteral("Size"), 100);
    site->SetSize(size);
}

} // namespace vizadivive
