/*
 * Turns resource bitmaps into pixmaps, makes folders, shortens file names for display, and stores
 * and restores the places of tool windows and dock sites. Saving and restoring meet only in the
 * section and key names that both sides spell out, so a key renamed on one side is no longer found
 * by the other. A tool window is restored in a fixed order: bounds, then docking, then visibility.
 * The scroll box passes keys and scrolling on to callbacks its owner sets, and an unset callback
 * is skipped.
 */
#include "zivurozuzidev/designer/helpers/designer_helpers.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRect>
#include <QScreen>

namespace zivurozuzidev {

namespace {

// The floor for a tool window's bounds. The width is also the least that RMRestoreDockSiteWidth
// accepts for a whole dock site.
constexpr int kMinimumToolWidth = 100;
constexpr int kMinimumToolHeight = 40;

// The section depends on the class name alone, so two windows of one class under the same subKey
// share a single stored place.
QString ToolWindowSection(const platform::TCustomForm& form)
{
    return QStringLiteral("Form\\RMNew_") + form.ClassName();
}

} // namespace

QPixmap RMResourcePixmap(const QString& name)
{
    const std::unique_ptr<platform::TBitmap> bitmap = RMLoadBitmapResource(name);
    const QImage image = bitmap != nullptr ? bitmap->ToImage() : QImage();
    // A missing resource and an empty bitmap both end here, before the corner pixel is read from
    // an image that has no rows.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // The mask covers every pixel of the corner's colour, inside the picture as well as around it.
    pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    return pixmap;
}

bool RMDirectoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool RMForceDirectories(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString dir = path;
    if (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    // The root and existing folders end the recursion.
    if (dir == QLatin1String("/") || RMDirectoryExists(dir))
        return true;
    // For "/a/b/c" with only "/a" present, the calls go down to "/a", then make "/a/b" and last
    // "/a/b/c". A slash at 0 or none at all means there is no parent left to make.
    const qsizetype slash = dir.lastIndexOf(u'/');
    if (slash > 0 && !RMForceDirectories(dir.left(slash)))
        return false;
    // A file of that name in the way is not a folder.
    return QDir().mkdir(dir) || RMDirectoryExists(dir);
}

QString RMShortenFileName(const QString& fileName, const std::function<int(const QString&)>& textWidth,
                          int maxWidth)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    QString dir = slash >= 0 ? fileName.left(slash + 1) : QString();
    const QString name = fileName.mid(slash + 1);
    const QString cut = QStringLiteral(".../");
    // With a width nothing fits, "/a/b/c.txt" passes through "/.../b/c.txt", "/.../c.txt" and
    // ".../c.txt" to "c.txt". Each round drops a folder, the leading slash or the marker, so the
    // loop ends at an empty folder part at the latest.
    while (!dir.isEmpty() && textWidth(dir + name) > maxWidth) {
        if (dir == QLatin1String("/.../")) {
            dir = cut;
            continue;
        }
        if (dir == QLatin1String("/")) {
            dir.clear();
            continue;
        }
        // The leading slash is set aside while the first folder is cut and put back afterwards, so
        // a rooted path still shows as rooted.
        const bool rooted = dir.startsWith(u'/');
        if (rooted)
            dir.remove(0, 1);
        if (dir.startsWith(u'.'))
            dir.remove(0, 4);
        const qsizetype first = dir.indexOf(u'/');
        dir = first >= 0 ? cut + dir.mid(first + 1) : QString();
        if (rooted && !dir.isEmpty())
            dir.prepend(u'/');
    }
    return dir + name;
}

// Measures by the font's horizontal advance, so maxWidth is in the same pixels.
QString RMShortenFileName(const QString& fileName, const QFontMetrics& metrics, int maxWidth)
{
    return RMShortenFileName(
        fileName, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }, maxWidth);
}

void RMSaveToolWindowPlacement(const QString& subKey, platform::TCustomForm& form)
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + subKey);
    const QString section = ToolWindowSection(form);
    ini.WriteInteger(section, QStringLiteral("XPosition"), form.Left());
    ini.WriteInteger(section, QStringLiteral("YPosition"), form.Top());
    ini.WriteInteger(section, QStringLiteral("Width"), form.Width());
    ini.WriteInteger(section, QStringLiteral("Height"), form.Height());
    ini.WriteBool(section, QStringLiteral("isVisible"), form.Visible());
    ini.WriteBool(section, QStringLiteral("Maximized"), form.WindowState() == platform::wsMaximized);
    // A hidden window counts as undocked. The empty name is written all the same, so that a site
    // stored earlier does not dock the window again.
    TRMDockSite* site = form.Visible() ? RMHostDockSite(&form) : nullptr;
    ini.WriteString(section, QStringLiteral("DockName"), site != nullptr ? site->Name() : QString());
    if (site != nullptr && form.Width() == 0)
        ini.WriteInteger(section, QStringLiteral("Width"), site->SavedSize());
}

void RMRestoreToolWindowPlacement(const QString& subKey, platform::TCustomForm& form)
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + subKey);
    const QString section = ToolWindowSection(form);
    // The stored place is read only when Maximized was stored as false; without that entry the
    // window goes on with the bounds it has.
    if (!ini.ReadBool(section, QStringLiteral("Maximized"), true)) {
        form.SetWindowState(platform::wsNormal);
        // Each missing entry falls back to the window's present value, so a partly filled section
        // still gives a whole rectangle.
        const QRect stored(ini.ReadInteger(section, QStringLiteral("XPosition"), form.Left()),
                           ini.ReadInteger(section, QStringLiteral("YPosition"), form.Top()),
                           ini.ReadInteger(section, QStringLiteral("Width"), form.Width()),
                           ini.ReadInteger(section, QStringLiteral("Height"), form.Height()));
        const QScreen* screen = QGuiApplication::primaryScreen();
        // A place from another screen or a window shrunk to nothing would
        // leave the window out of reach: the defaults stay then.
        if (screen != nullptr && screen->availableGeometry().contains(stored) &&
            stored.width() >= kMinimumToolWidth && stored.height() >= kMinimumToolHeight)
            form.SetBounds(stored.x(), stored.y(), stored.width(), stored.height());
    }
    // Runs whether or not a stored place was taken. It comes before docking, because a collapsed
    // site takes its width from the window.
    form.SetBounds(form.Left(), form.Top(), std::max(form.Width(), kMinimumToolWidth),
                   std::max(form.Height(), kMinimumToolHeight));
    const QString dockName = ini.ReadString(section, QStringLiteral("DockName"), QString());
    if (!dockName.isEmpty() && form.Owner() != nullptr) {
        // A name that is no longer among the owner's components, or belongs to something other
        // than a dock site, leaves the window undocked.
        if (auto* site = dynamic_cast<TRMDockSite*>(form.Owner()->FindComponent(dockName))) {
            RMManualDock(&form, site);
            if (site->Width() == 0)
                site->SetSiteWidth(form.Width());
        }
    }
    form.SetVisible(ini.ReadBool(section, QStringLiteral("isVisible"), true));
}

void RMSaveDockSiteLayout(const QString& subKey, TRMDockSite& site)
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + subKey);
    const QString section = QStringLiteral("Form\\") + site.Name();
    // Each name is UTF-8 ended by a line break: windows A and B give the bytes 41 0A 42 0A.
    platform::TMemoryStream layout;
    for (int i = 0; i < site.DockClientCount(); ++i) {
        const QByteArray name = site.DockClients(i)->Name().toUtf8() + '\n';
        layout.Write(name.constData(), name.size());
    }
    ini.WriteString(section, QStringLiteral("DockName_D9"), QString::fromLatin1(RMStreamToHexString(layout)));
    ini.WriteInteger(section, QStringLiteral("Width"), site.Width());
    ini.WriteInteger(section, QStringLiteral("Height"), site.Height());
    ini.WriteInteger(section, QStringLiteral("Size"), site.SavedSize());
}

void RMRestoreDockSiteWidth(const QString& subKey, TRMDockSite& site)
{
    if (site.VisibleDockClientCount() == 0)
        return;
    const platform::TRegistryIniFile ini(RMRegistryBaseKey() + subKey);
    // A missing entry reads as 0, which fails the minimum below and leaves the site as it is. On a
    // working area 1920 wide, 100 to 960 is accepted, both ends included.
    const int width = ini.ReadInteger(QStringLiteral("Form\\") + site.Name(), QStringLiteral("Width"), 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || width < kMinimumToolWidth || width > screen->availableGeometry().width() / 2)
        return;
    site.SetSiteWidth(width);
}

TRMNewScrollBox::TRMNewScrollBox(QWidget* parent) : QScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool TRMNewScrollBox::focusNextPrevChild(bool)
{
    // Tab reaches the key handlers instead of leaving the page.
    return false;
}

void TRMNewScrollBox::keyPressEvent(QKeyEvent* event)
{
    // Both callbacks see every key, also those the base class handles afterwards.
    if (FOnkeyDown)
        FOnkeyDown(event);
    if (OnKeyDown)
        OnKeyDown(event);
    // These keys are accepted even when no callback is set, which keeps them from the scroll
    // area's own scrolling and from the parent widgets.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: event->accept(); return;
    default: QScrollArea::keyPressEvent(event);
    }
}

void TRMNewScrollBox::scrollContentsBy(int dx, int dy)
{
    // The base class moves the contents first, so the callback sees the new position.
    QScrollArea::scrollContentsBy(dx, dy);
    if (OnScroll)
        OnScroll();
}

} // namespace zivurozuzidev
