#pragma once

#include <QPixmap>
#include <QScrollArea>
#include <QString>
#include <functional>

class QFontMetrics;
class QKeyEvent;

namespace platform {
class TCustomForm;
}

// Folder and file-name helpers and the tool windows' placement in the
// settings, for the designer and the exports. Paths are POSIX paths: "/"
// delimits them and there are no drives.
namespace zivurozuzidev {

class TRMDockSite;

// A picture of the library's resources with its background colour (the
// lower left pixel) left out; a null pixmap for a name without one.
QPixmap RMResourcePixmap(const QString& name);

// The path names an existing folder.
bool RMDirectoryExists(const QString& path);
// Makes the folder and the missing folders above it, outermost first; true
// when the folder exists afterwards. An empty path is false; "/" is true.
bool RMForceDirectories(const QString& path);

// The file name shortened to fit maxWidth by cutting folders from the front
// of its folder part, one at a time, each cut shown as ".../": the shortest
// is the bare name, however long it is.
QString RMShortenFileName(const QString& fileName, const std::function<int(const QString&)>& textWidth,
                          int maxWidth);
QString RMShortenFileName(const QString& fileName, const QFontMetrics& metrics, int maxWidth);

// A tool window's place in the settings under the library's key plus
// subKey, section "Form\RMNew_" and its class name: position, size,
// visibility, maximised state and the dock site it is docked in.
void RMSaveToolWindowPlacement(const QString& subKey, platform::TCustomForm& form);
// A stored place is taken only when the window stays within the screen's
// working area and is at least 100 × 40; otherwise the window keeps its
// bounds, raised to that minimum. It docks again into the dock site of its
// owner it was docked in; a site left collapsed opens to the window's
// width.
void RMRestoreToolWindowPlacement(const QString& subKey, platform::TCustomForm& form);
// A dock site's docked windows, width, height and saved width, section
// "Form\" and its name.
void RMSaveDockSiteLayout(const QString& subKey, TRMDockSite& site);
// A dock site with a visible docked window opens as wide as it was saved,
// unless that width would squeeze its windows below 100 or take more than
// half the screen from the page: it keeps its width then (a site saved
// collapsed opens at its width too).
void RMRestoreDockSiteWidth(const QString& subKey, TRMDockSite& site);

// The scroll box that carries the page: Tab and the arrow keys stay with
// it (they neither move the focus nor scroll) and go to its key handlers,
// first FOnkeyDown, then OnKeyDown; OnScroll runs after every scroll.
class TRMNewScrollBox : public QScrollArea {
public:
    explicit TRMNewScrollBox(QWidget* parent = nullptr);

    std::function<void(QKeyEvent*)> FOnkeyDown;
    std::function<void(QKeyEvent*)> OnKeyDown;
    std::function<void()> OnScroll;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
};

} // namespace zivurozuzidev
