#pragma once

#include "platform/runtime/ini_files.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QDockWidget;
class QMainWindow;
class QToolBar;

// The designer's dock sites and the routines that keep the layout of its
// tool windows, toolbars and dock sites in the settings store. A dock site
// is one dock area of a main window (the designer window or one of its
// nested panels); its grip collapses the site and brings it back.
namespace vizadivive {

class TfrxDockSite;

// The grip along a dock site's free edge: a press on its middle collapses or
// expands the site, a drag elsewhere resizes it.
class TDockSplitter : public QWidget {
public:
    explicit TDockSplitter(TfrxDockSite* site, QWidget* parent);

    static constexpr int kThickness = 6;
    // Whether a point lies on the grip's middle (the hand cursor's area).
    bool OnGrip(QPoint p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Vertical() const;
    TfrxDockSite* site_;
    bool down_ = false;
    QPoint pressPos_;
    int pressSize_ = 0;
};

// Its own meta-object lets findChildren tell dock sites from other children.
class TfrxDockSite : public QObject {
    Q_OBJECT
public:
    // The site's object name is its name in the settings store.
    TfrxDockSite(QMainWindow* host, Qt::DockWidgetArea area, const QString& name);

    QMainWindow* Host() const { return host_; }
    Qt::DockWidgetArea Area() const { return area_; }
    TDockSplitter* Splitter() const { return splitter_; }

    // The tool windows docked here, collapsed ones included.
    std::vector<QDockWidget*> DockedControls() const;
    bool Hosts(const QDockWidget* dock) const;
    void Dock(QDockWidget* dock);

    // Width of a left or right site, height of a top or bottom one; 0 while
    // collapsed.
    int Size() const;
    void SetSize(int size);
    bool Collapsed() const { return !collapsed_.empty(); }
    // The grip's click: a collapsed site gets SavedSize back, any other one
    // remembers its size there and collapses.
    void Toggle();
    int SavedSize = 100;
    // The tool windows shown here share the site's length evenly (a first
    // start, with no stored layout).
    void ShareLength();

    // The host's layout state, collapsed tool windows counted as shown.
    QByteArray SavedState() const;

    // Lines the grip up against the site's free edge.
    void PlaceSplitter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Collapse();
    void Expand(int size);

    QMainWindow* host_;
    Qt::DockWidgetArea area_;
    TDockSplitter* splitter_;
    std::vector<QPointer<QDockWidget>> collapsed_;
};

// The site of that exact name among owner's descendants, or nullptr.
TfrxDockSite* frxFindDockSite(QObject* owner, const QString& name);
// The site hosting a docked tool window, or nullptr (floating, or no site).
TfrxDockSite* frxDockSiteOf(QObject* owner, const QDockWidget* dock);

// Section "Form5." + className. owner holds the dock sites a tool window may
// be docked into; the designer window ("TfrxDesignerForm") keeps its own
// visibility.
void frxSaveFormPosition(platform::TCustomIniFile& ini, QWidget* form, const QString& className, QObject* owner);
void frxRestoreFormPosition(const platform::TCustomIniFile& ini, QWidget* form, const QString& className,
                            QObject* owner);

// Section "ToolBar5." + the toolbar's name; "Dock5" names the toolbar area
// of its main window ("DockTop", "DockBottom", "DockLeft", "DockRight").
void frxSaveToolbarLayout(platform::TCustomIniFile& ini, QToolBar* toolbar);
void frxRestoreToolbarLayout(const platform::TCustomIniFile& ini, QToolBar* toolbar);

// Section "Dock5." + the site's name; "Data2005" holds its main window's
// own layout state as hexadecimal text.
void frxSaveDockSiteLayout(platform::TCustomIniFile& ini, TfrxDockSite* site);
void frxRestoreDockSiteLayout(const platform::TCustomIniFile& ini, TfrxDockSite* site);

} // namespace vizadivive
