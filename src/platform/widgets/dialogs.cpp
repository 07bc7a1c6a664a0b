/*
 * Message boxes, input boxes and the file, colour, font, print and find dialogs are run here on Qt
 * widgets. The dialog components hold settings and results; their Execute methods and the free
 * functions at the end pass the request to the service returned by Prompts(), which
 * SetPromptService can replace. The default service builds a Qt dialog from the component, runs it
 * and writes back what the user confirmed, so a cancelled modal dialog leaves the component as it
 * was. Find and replace windows are modeless instead: they stay open and report to their component
 * through its handle.
 */
#include "platform/widgets/dialogs.h"

#include "platform/graphics/colors.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialog_texts.h"
#include "platform/widgets/font_dialog.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QIdentityProxyModel>
#include <algorithm>
#include <cmath>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QFontMetrics>
#include <QScreen>
#include <QWindow>
#include <QTextLayout>
#include <climits>

namespace platform {

namespace {

// Keeps the names in the order given. They are read as Latin-1, which is enough for identifiers.
QStringList Identifiers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// The service is created on the first call, so prompts work however early they are asked for. The
// slot is kept filled: SetPromptService puts a default service where it is given null, and
// Prompts() dereferences without a test.
std::unique_ptr<TPromptService>& PromptSlot()
{
    static std::unique_ptr<TPromptService> service = std::make_unique<TPromptService>();
    return service;
}

// Where the next default message box opens (MessageDlgPos); -1: centred.
QPoint& NextBoxPosition()
{
    // MessageDlgPos sets this and the default MessageDlg takes it while resetting it, so one
    // request places one box. (0, 0) is a real place, hence -1 for none.
    static QPoint position(-1, -1);
    return position;
}

// The free area of the screen a window opens on.
QRect AvailableArea(const QWidget* window)
{
    // A null window is accepted and means the primary screen; CreateMessageDialog asks that way
    // because its form is not on a screen yet.
    QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all a fixed size stands in, so the height and width limits worked out from
    // the area stay usable.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The frame a window manager has put around a window; none while it is being
// framed, when the window system may tell a frame smaller than the window.
QMargins KnownFrame(const QWindow* window)
{
    // A widget that has not been shown may have no native window yet; that null counts as no
    // frame.
    const QMargins frame = window != nullptr ? window->frameMargins() : QMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    return frame;
}

// The window manager's frame around a window. Before the manager has framed
// it that is not known yet: the frame of another framed window of the
// program is the best guess, the manager frames them alike.
QMargins FrameMargins(const QWidget& window)
{
    // All four margins at zero count as not framed yet, and the search goes on to the other
    // windows.
    if (const QMargins own = KnownFrame(window.windowHandle()); !own.isNull())
        return own;
    for (const QWindow* other : QGuiApplication::topLevelWindows())
        if (const QMargins frame = KnownFrame(other); other->isVisible() && !frame.isNull())
            return frame;
    return {};
}

// A message box that opens with its frame's top-left corner where the caller
// asked. Where the whole frame does not fit there it is moved the least that
// brings it inside the free area of the screen it opens on, so its buttons
// can always be reached. The box fixes its size only as it shows, the window
// manager tells its frame only once it has framed it, and the details grow
// it: the place is worked out again whenever one of them changes.
class TPlacedMessageBox : public QMessageBox {
public:
    TPlacedMessageBox(Icon icon, const QString& title, const QString& text, QPoint at)
        : QMessageBox(icon, title, text), at_(at)
    {
        // Moved before it shows, the box is not centred as it shows.
        move(at);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base class goes first because the box gets its final size there; placing it earlier
        // would fit the wrong size to the screen.
        QMessageBox::showEvent(event);
        Place(at_);
        // The frame may come without any move, where the manager leaves the inside as it was.
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
    }

    // The base class handles the event first, so Check sees the new geometry. Moves the box makes
    // itself arrive while moving_ is set and are passed over, otherwise MoveTo would start another
    // check from inside itself.
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !moving_)
            Check();
        return handled;
    }

    // Watches the native window, installed by showEvent: an expose is taken as a chance to notice
    // a frame that came without a move or resize. The event is still passed on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == windowHandle() && event->type() == QEvent::Expose)
            Check();
        return QMessageBox::eventFilter(watched, event);
    }

private:
    // What the window system reports of the box.
    void Check()
    {
        // Events also come before the first showing, for instance from the move in the
        // constructor, when there is no placement to compare with.
        if (!placed_ || !isVisible())
            return;
        // Asks for the box's own frame, not the guess FrameMargins may borrow from another window,
        // because this decides whether the box itself has been framed.
        const QMargins own = KnownFrame(windowHandle());
        // While the manager frames the box, the window system may report it
        // unframed again or at a size it never had: those reports pass.
        if (size() != minimumSize() || (framed_ && own.isNull()))
            return;
        // The first real frame: the earlier placement may have used a guessed one, so the place is
        // worked out afresh from the caller's point and not from the corrected position.
        if (!framed_ && !own.isNull()) {
            framed_ = true;
            Place(at_);
        } else if (size() != placedSize_ || FrameMargins(*this) != placedFrame_) {
            // The details were opened or closed, or the frame changed. The box is fitted again
            // from where it stands now, since the user may have dragged it.
            Place(pos());
        } else if (framed_ && retries_ > 0) {
            // Some window managers put the inside's corner where the frame's
            // was asked for, or their own place, while they frame the box: it
            // is moved again until it is shown where it was put, a few times
            // at most; from then on its place is the user's.
            if (pos() == target_) {
                // The box was reported where it was put, so correction ends and later moves count
                // as the user's.
                retries_ = 0;
            } else {
                // Each report of a wrong position costs one of the four tries Place grants, so the
                // box cannot wrestle with a window manager for ever.
                --retries_;
                MoveTo(target_);
            }
        } else if (!AreaOf(frameGeometry().center()).contains(frameGeometry())) {
            // Put partly off its screen by the manager or by a drag, the box
            // comes back, so its buttons stay within reach.
            Place(pos());
        }
    }

    // The free area of the screen at a point, or of the box's screen where none is.
    QRect AreaOf(QPoint at) const
    {
        // screenAt gives null for a point that lies on no screen, such as a box dragged past an
        // edge or a caller's point far outside.
        QScreen* screen = QGuiApplication::screenAt(at);
        return screen != nullptr ? screen->availableGeometry() : AvailableArea(this);
    }

    // Moves the frame's corner to the point, or as near as the screen allows. On a free area of
    // 1920 by 1080 at (0, 0), a 400 by 200 frame asked for at (1800, 1000) goes to (1520, 880):
    // 1919 + 1 - 400 across and 1079 + 1 - 200 down.
    void Place(QPoint at)
    {
        // Size and frame are remembered as they were for this placement; Check compares against
        // them to see whether a new one is due. The tries start again at four.
        placed_ = true;
        retries_ = 4;
        placedSize_ = size();
        placedFrame_ = FrameMargins(*this);
        const QRect area = AreaOf(at);
        // A window's position is that of its frame, so the frame's size, margins included, is what
        // has to fit in the area.
        const QSize frame = placedSize_.grownBy(placedFrame_);
        // Right and bottom first: a frame larger than the area keeps its top-left corner inside.
        target_ = QPoint(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())),
                         std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
        MoveTo(target_);
    }

    // The move is the box's own: the window system's answer to it is what counts.
    void MoveTo(QPoint at)
    {
        // Without a change there is nothing to ask of the window system.
        if (at == pos())
            return;
        // The flag covers the events sent during the call. What the window system reports
        // afterwards finds it cleared and is checked.
        moving_ = true;
        move(at);
        moving_ = false;
    }

    // The point the caller asked for, kept uncorrected so it can be fitted again once the real
    // frame is known.
    QPoint at_;
    // Where the last placement put the box; Check compares the reported position with it.
    QPoint target_;
    bool placed_ = false;
    // Set at the first frame of its own and not cleared again; after that, a report without a
    // frame is ignored as passing.
    bool framed_ = false;
    bool moving_ = false;
    // Tries left to bring the box back to target_; at 0 its place is accepted as long as it lies
    // on the screen.
    int retries_ = 0;
    // Size and frame used by the last placement.
    QSize placedSize_;
    QMargins placedFrame_;
};

// The width message texts are measured at: narrower than a message window
// lets its text grow, so a measured height is never too low.
int MessageMeasureWidth(const QRect& area)
{
    // Half the screen's width, held between 200 and 500: a 1920 wide area gives 500, an 800 wide
    // one 400, a 300 wide one 200.
    return std::max(200, std::min(area.width() / 2, 500));
}

// One line of a message in the rows a message window wraps it into: at
// spaces, and anywhere in a word too long for the width.
QStringList WrappedRows(const QString& line, const QFont& font, int width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList rows;
    layout.beginLayout();
    // createLine hands out rows until the text is used up. A row has no length before setLineWidth
    // has filled it, so the width must be set before textLength is read.
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        rows << line.mid(row.textStart(), row.textLength());
    }
    layout.endLayout();
    // The result has at least one row: a blank line still takes up a row's height, and MessageHead
    // calls last() on the list.
    return rows.isEmpty() ? QStringList{QString()} : rows;
}

// What a message window shows of a text that would stand taller than half
// the screen's free area: the first lines filling a third of it (the first
// line cut when it alone is taller), then a line telling how many more
// lines the whole text has. Empty when the text fits as it is.
QString MessageHead(const QString& text, const QFont& font, const QRect& area)
{
    const int width = MessageMeasureWidth(area);
    // Lines are split at the line feed, and the carriage return of a CR LF pair is cut off below
    // so it is neither measured nor shown.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    const int spacing = QFontMetrics(font).lineSpacing();
    // At least one line's height, so that a tiny area still leaves room for a row. With an area
    // 1080 high and rows of 20 the budget is 360 and the limit for showing the text as it is 540.
    const int budget = std::max(area.height() / 3, spacing);
    // Counts the leading lines that fit the budget complete. The height only grows, so once a line
    // goes past the budget no later one is counted.
    qsizetype whole = 0;
    int height = 0;
    for (const QString& line : lines) {
        height += int(WrappedRows(line, font, width).size()) * spacing;
        // Past the limit the answer is settled, and the rest of a very long text need not be laid
        // out. In the example above, 30 one-row lines stop at the 28th with a height of 560, after
        // 18 lines were counted.
        if (height > area.height() / 2)
            break;
        if (height <= budget)
            ++whole;
    }
    if (height <= area.height() / 2)
        return {};
    QStringList shown = lines.mid(0, whole);
    // No line fits complete, which means the first one alone wraps to more than the budget.
    if (shown.isEmpty()) {
        // The rows of the first line that fit, broken where the window
        // would wrap them: a word wider than the window cannot widen it.
        shown = WrappedRows(lines.first(), font, width).mid(0, std::max(1, budget / spacing));
        // Marks that the line goes on; the cut line is still counted among the remaining ones
        // below, because whole is 0.
        shown.last() += QStringLiteral("…");
    }
    // With 30 lines and 18 shown this tells of 12 more. The full text is found in the details,
    // which both users of this head add.
    shown << QStringLiteral("……另有 %1 行，全文见详情。").arg(lines.size() - whole);
    return shown.join(QLatin1Char('\n'));
}

// The windows of the find and replace dialogs shown, by the dialog's handle.
QHash<quint64, QPointer<QDialog>>& FindWindows()
{
    // The windows delete themselves when closed. QPointer turns null then, so a lookup cannot
    // return a dead window.
    static QHash<quint64, QPointer<QDialog>> windows;
    return windows;
}

// A file's time of change as the file list shows it.
QString FileListDate(const QDateTime& modified)
{
    // An entry the list has not read yet has no date, and a date outside the
    // calendar's years cannot be written; both show an empty cell.
    if (!modified.isValid() || modified.date().year() < 1 || modified.date().year() > 9999)
        return QString();
    const QTime time = modified.time();
    // The program's own short date format decides the order and separators; date and time are
    // encoded apart and added into the one value that is formatted.
    return FormatDateTime(FormatSettings().ShortDateFormat + QStringLiteral(" hh:nn"),
                          EncodeDate(modified.date().year(), modified.date().month(), modified.date().day())
                              + EncodeTime(time.hour(), time.minute(), time.second(), 0));
}

// The file list's size, type and date in the program's words and date
// format: the toolkit takes them from the desktop's language and locale.
class TFileListWords : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces the displayed text of columns 1 to 3 (size, type, date). The name column and the
    // other roles, such as icons and alignment, go through unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The cast gives null when the source is missing or is another kind of model; the plain
        // proxy answer is used then.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, while the file model knows its own indexes only, so it
        // has to be mapped first.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1:
            if (info.isDir())
                return QString();
            // Sizes under 1024 are shown in bytes; from there on kilobytes are rounded up, so 1025
            // bytes read as 2 KB and 2048000 as 2,000 KB.
            if (info.size() < 1024)
                return DialogText(TDialogText::Bytes).arg(info.size());
            return FormatFloat(QStringLiteral("#,##0"), std::ceil(double(info.size()) / 1024)) + QStringLiteral(" KB");
        case 2:
            if (info.isDir())
                return DialogText(TDialogText::Folder);
            // The suffix is the part after the last dot: "report.txt" reads "TXT 文件", and a name
            // without one is simply a file.
            return info.suffix().isEmpty() ? DialogText(TDialogText::File)
                                           : DialogText(TDialogText::FileOfType).arg(info.suffix().toUpper());
        // Column 3, the one left by the range test above.
        default: return FileListDate(info.lastModified());
        }
    }
};

// Icons and kinds of the file list by the files' names only. The toolkit's
// own provider reads a file's first bytes to tell its kind, on the dialog's
// thread, so a file whose reading never returns (a kernel's message log, a
// file on a mount that stopped answering) froze the dialog and the program.
class TNameOnlyFileIcons : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        // Folders, drives and other entries that are not regular files go to the toolkit's
        // provider.
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        const QIcon themed = QIcon::fromTheme(ByName(info).iconName());
        // When the desktop's theme lacks the icon, the general file icon is asked for by kind, not
        // by the file, so this way does not open the file either.
        return themed.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType kind = ByName(info);
        // The description of a kind can be empty; its technical name, such as text/plain, is shown
        // then.
        return kind.comment().isEmpty() ? kind.name() : kind.comment();
    }

private:
    static QMimeType ByName(const QFileInfo& info)
    {
        // MatchExtension is what keeps this to the name: the other modes may look at the contents.
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

// Both hooks start empty, meaning no current printer to follow; the two functions below test a
// hook before calling it.
TPrinterChoiceHooks& PrinterChoiceSlot()
{
    static TPrinterChoiceHooks hooks;
    return hooks;
}

// Opens the dialog's printer on the current printer and its paper.
void StartOnCurrentPrinter(QPrinter& printer)
{
    if (!PrinterChoiceSlot().Current)
        return;
    const TPrinterChoice current = PrinterChoiceSlot().Current();
    // A remembered printer that is no longer installed is passed over, and the dialog opens on the
    // default one.
    if (!current.printer.isEmpty() && QPrinterInfo::availablePrinterNames().contains(current.printer))
        printer.setPrinterName(current.printer);
    // Paper size and orientation are taken from the layout; its margins are not.
    if (current.layout.isValid()) {
        printer.setPageSize(current.layout.pageSize());
        printer.setPageOrientation(current.layout.orientation());
    }
}

// Hands what the user confirmed on to the current printer.
void KeepPrinterChoice(const QPrinter& printer)
{
    if (!PrinterChoiceSlot().Choose)
        return;
    // Output to a file format such as PDF has no printer behind it, so the name goes out empty;
    // StartOnCurrentPrinter skips an empty name. The page layout is handed on in both cases.
    PrinterChoiceSlot().Choose(
        {printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString(), printer.pageLayout()});
}

// The name under which a custom colour stands in the component's list: 0 gives ColorA, 15 gives
// ColorP. The reading and the writing loop both use it, so they meet on the same entries.
QString CustomColorName(int index)
{
    return QStringLiteral("Color") + QChar(u'A' + index);
}

QColor FromTColor(qint32 color)
{
    return WidgetColor(color);
}

qint32 ToTColor(const QColor& c)
{
    // Red goes into the lowest byte: red 12, green 34 and blue 56 in hex give 563412. Transparency
    // is dropped.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

// Turns the set's bits into buttons. The table's order decides their order on screen, so OK and
// Yes together come out as Yes, OK. An empty set gives an empty list.
std::vector<TMsgDlgButtonInfo> MsgDlgButtonList(TMsgDlgButtons buttons)
{
    // Built once, on the first call. Help carries mrNone, as it stands for no answer.
    static const TMsgDlgButtonInfo all[] = {
        {mbYes, mrYes, DialogText(TDialogText::Yes)},
        {mbNo, mrNo, DialogText(TDialogText::No)},
        {mbOK, mrOk, DialogText(TDialogText::Ok)},
        {mbCancel, mrCancel, DialogText(TDialogText::Cancel)},
        {mbAbort, mrAbort, DialogText(TDialogText::Abort)},
        {mbRetry, mrRetry, DialogText(TDialogText::Retry)},
        {mbIgnore, mrIgnore, DialogText(TDialogText::Ignore)},
        {mbAll, mrAll, DialogText(TDialogText::All)},
        {mbNoToAll, mrNoToAll, DialogText(TDialogText::NoToAll)},
        {mbYesToAll, mrYesToAll, DialogText(TDialogText::YesToAll)},
        {mbHelp, mrNone, DialogText(TDialogText::Help)},
    };
    std::vector<TMsgDlgButtonInfo> list;
    for (const TMsgDlgButtonInfo& b : all)
        if (buttons & (1u << b.button))
            list.push_back(b);
    return list;
}

// The answer when the box is closed without a button: Cancel if present, then No, then OK. For
// other sets, such as Abort, Retry and Ignore, it is mrCancel although no button gives that
// result.
int MsgDlgEscapeResult(TMsgDlgButtons buttons)
{
    if (buttons & (1u << mbCancel))
        return mrCancel;
    if (buttons & (1u << mbNo))
        return mrNo;
    if (buttons & (1u << mbOK))
        return mrOk;
    return mrCancel;
}

// The order matters beyond the looks: MessageBox counts the default button by its position in this
// list. An unknown type gets a lone OK.
std::vector<TMessageBoxButton> MessageBoxButtonList(quint32 flags)
{
    const TMessageBoxButton ok{IDOK, DialogText(TDialogText::Ok)};
    const TMessageBoxButton cancel{IDCANCEL, DialogText(TDialogText::Cancel)};
    const TMessageBoxButton yes{IDYES, DialogText(TDialogText::Yes)};
    const TMessageBoxButton no{IDNO, DialogText(TDialogText::No)};
    const TMessageBoxButton retry{IDRETRY, DialogText(TDialogText::Retry)};
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, DialogText(TDialogText::Abort)}, retry, {IDIGNORE, DialogText(TDialogText::Ignore)}};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
    }
}

// Must stay in step with MessageBoxButtonList: for each type the result named here belongs to a
// button in that list, which MessageBox then makes the escape button.
int MessageBoxEscapeResult(quint32 flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return DialogText(TDialogText::Warning);
    case mtError: return DialogText(TDialogText::Error);
    case mtInformation: return DialogText(TDialogText::Information);
    case mtConfirmation: return DialogText(TDialogText::Confirm);
    case mtCustom: break;
    }
    // Reached by mtCustom. The application's title heads the box, or the program's name while the
    // title is empty.
    return Application().Title().isEmpty() ? QCoreApplication::applicationName() : Application().Title();
}

const TTypeInfo& TypeInfoTOpenOptions()
{
    // The names are passed without values, so their position alone ties them to the enumerators,
    // whose numbers serve as bits in the option set. Insert or reorder names only together with
    // the enumeration.
    static const TTypeInfo element = TTypeInfo::Enumeration(
        QStringLiteral("TOpenOption"),
        Identifiers({"ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
                     "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
                     "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
                     "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
                     "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"}));
    // Initialised after element, which it is built from; the statics in a function are set up in
    // the order they are written.
    static const TTypeInfo t = TTypeInfo::Set(QStringLiteral("TOpenOptions"), element);
    return t;
}

const TTypeInfo& TypeInfoTColorDialogOptions()
{
    static const TTypeInfo element = TTypeInfo::Enumeration(QStringLiteral("TColorDialogOption"),
                                                            Identifiers({"cdFullOpen", "cdPreventFullOpen",
                                                                         "cdShowHelp", "cdSolidColor", "cdAnyColor"}));
    static const TTypeInfo t = TTypeInfo::Set(QStringLiteral("TColorDialogOptions"), element);
    return t;
}

const TTypeInfo& TypeInfoTFontDialogOptions()
{
    static const TTypeInfo element =
        TTypeInfo::Enumeration(QStringLiteral("TFontDialogOption"),
                               Identifiers({"fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly",
                                            "fdForceFontExist", "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations",
                                            "fdNoSizeSel", "fdNoStyleSel", "fdNoVectorFonts", "fdShowHelp", "fdWysiwyg",
                                            "fdLimitSize", "fdScalableOnly", "fdApplyButton"}));
    static const TTypeInfo t = TTypeInfo::Set(QStringLiteral("TFontDialogOptions"), element);
    return t;
}

// A dialog has one device at a time, so this describes the enumeration itself and no set is built
// on it; the print range is done the same way.
const TTypeInfo& TypeInfoTFontDialogDevice()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TFontDialogDevice"), Identifiers({"fdScreen", "fdPrinter", "fdBoth"}));
    return t;
}

const TTypeInfo& TypeInfoTPrintRange()
{
    static const TTypeInfo t =
        TTypeInfo::Enumeration(QStringLiteral("TPrintRange"), Identifiers({"prAllPages", "prSelection", "prPageNums"}));
    return t;
}

// The names' order again stands for the bits, which ExecutePrintDialog tests as 1u << poPageNums
// and the like.
const TTypeInfo& TypeInfoTPrintDialogOptions()
{
    static const TTypeInfo element =
        TTypeInfo::Enumeration(QStringLiteral("TPrintDialogOption"),
                               Identifiers({"poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp",
                                            "poDisablePrintToFile"}));
    static const TTypeInfo t = TTypeInfo::Set(QStringLiteral("TPrintDialogOptions"), element);
    return t;
}

// Reads pairs of description and masks separated by bars. "Text|*.txt; *.log|All|" gives Text with
// *.txt and *.log, then All with *. An empty filter gives no kinds.
std::vector<TFileKind> FilterKinds(const QString& filter)
{
    std::vector<TFileKind> kinds;
    if (filter.isEmpty())
        return kinds;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        TFileKind kind{parts.at(i).trimmed(), {}};
        // value() returns an empty string when the last description has no masks after it, where
        // at() would fail.
        for (const QString& m : parts.value(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!m.trimmed().isEmpty())
                kind.masks << m.trimmed();
        // Every kind ends up with at least one mask; ExtensionFor relies on that when it takes the
        // first.
        if (kind.masks.isEmpty())
            kind.masks << QStringLiteral("*");
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

QStringList FilterToNameFilters(const QString& filter)
{
    QStringList result;
    for (const TFileKind& kind : FilterKinds(filter))
        result << kind.description + QStringLiteral(" (") + kind.masks.join(QLatin1Char(' ')) + QLatin1Char(')');
    return result;
}

// ---------------------------------------------------------------------------
// The dialog components

const TClassInfo& TCommonDialog::StaticClassInfo()
{
    using P = TPropBuilder<TCommonDialog>;
    static const TClassInfo info = TClassInfo::Plain(
        QStringLiteral("TCommonDialog"), TComponent::StaticClassInfo(),
        {
            P::Integer("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0),
        });
    return info;
}

const TClassInfo& TOpenDialog::StaticClassInfo()
{
    using P = TPropBuilder<TOpenDialog>;
    // Files has a getter and no setter: Accept fills it. The options' default is written as bits,
    // one shifted by the option's number.
    static const TClassInfo info = TClassInfo::Component<TOpenDialog>(
        QStringLiteral("TOpenDialog"), TCommonDialog::StaticClassInfo(),
        {
            P::String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt),
            P::String("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName),
            P::Object("Files", &TOpenDialog::Files),
            P::String("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter),
            P::Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1),
            P::String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir),
            P::Set("Options", TypeInfoTOpenOptions(), &TOpenDialog::Options, &TOpenDialog::SetOptions)
                .Default((1u << ofHideReadOnly) | (1u << ofEnableSizing)),
            P::String("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle),
        });
    return info;
}

// Both lists live as long as the dialog, so the methods use them without testing for null.
TOpenDialog::TOpenDialog(TComponent* owner)
    : TCommonDialog(owner), historyList_(std::make_unique<TStringList>()), files_(std::make_unique<TStringList>())
{
}

// Null empties the list, unlike the colour and font setters below, which ignore null.
void TOpenDialog::SetHistoryList(TStrings* value)
{
    if (value != nullptr)
        historyList_->Assign(value);
    else
        historyList_->Clear();
}

bool TOpenDialog::Execute()
{
    return Prompts().ExecuteFileDialog(*this);
}

// Called by the service once the user has confirmed. Replaces the previous files, completes names
// without an extension and keeps the first as FileName; with no files FileName becomes empty.
void TOpenDialog::Accept(const QStringList& files, int filterIndex)
{
    files_->Clear();
    // Taken for the kind just chosen, not for the index the dialog still holds at this point.
    const QString ext = ExtensionFor(filterIndex);
    for (QString file : files) {
        // With the extension txt, "notes" becomes "notes.txt", while "notes.md" has a suffix and
        // stays.
        if (!ext.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QLatin1Char('.') + ext;
        files_->Add(file);
    }
    fileName_ = files_->Count() > 0 ? files_->Strings(0) : QString();
    filterIndex_ = filterIndex;
}

// Picks the extension for a name typed without one. Without a DefaultExt nothing is added at all;
// an index outside the filter falls back to DefaultExt. Indexes are 1-based.
QString TOpenDialog::ExtensionFor(int filterIndex) const
{
    if (defaultExt_.isEmpty())
        return {};
    const std::vector<TFileKind> kinds = FilterKinds(filter_);
    if (filterIndex < 1 || filterIndex > int(kinds.size()))
        return defaultExt_;
    const QStringList& masks = kinds[std::size_t(filterIndex - 1)].masks;
    // The kind accepts the default extension among its masks, so it wins even when it is not the
    // first: html for "*.htm;*.html".
    if (masks.contains(QStringLiteral("*.") + defaultExt_, Qt::CaseInsensitive))
        return defaultExt_;
    // Otherwise the first mask counts if it names one plain extension: "*.csv" gives csv. From
    // "*.*" a wildcard is left and "data*" does not start with "*.", so both fall back to
    // DefaultExt.
    const QString ext = masks.front().startsWith(QStringLiteral("*.")) ? masks.front().mid(2) : QString();
    const bool single = !ext.isEmpty() && std::none_of(ext.begin(), ext.end(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[');
    });
    return single ? ext : defaultExt_;
}

// Adds no properties of its own. ExecuteFileDialog serves both classes and tells them apart
// through IsSaveDialog.
const TClassInfo& TSaveDialog::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Component<TSaveDialog>(QStringLiteral("TSaveDialog"), TOpenDialog::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TColorDialog::StaticClassInfo()
{
    using P = TPropBuilder<TColorDialog>;
    static const TClassInfo info = TClassInfo::Component<TColorDialog>(
        QStringLiteral("TColorDialog"), TCommonDialog::StaticClassInfo(),
        {
            P::Ordinal("Color", TypeInfoTColor(), &TColorDialog::Color, &TColorDialog::SetColor).Default(0),
            P::Object("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors),
            P::Set("Options", TypeInfoTColorDialogOptions(), &TColorDialog::Options, &TColorDialog::SetOptions)
                .Default(0),
        });
    return info;
}

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner), customColors_(std::make_unique<TStringList>()) {}

bool TColorDialog::Execute()
{
    return Prompts().ExecuteColorDialog(*this);
}

// Null is ignored and the colours stay as they are.
void TColorDialog::SetCustomColors(TStrings* value)
{
    if (value != nullptr)
        customColors_->Assign(value);
}

const TClassInfo& TFontDialog::StaticClassInfo()
{
    using P = TPropBuilder<TFontDialog>;
    static const TClassInfo info = TClassInfo::Component<TFontDialog>(
        QStringLiteral("TFontDialog"), TCommonDialog::StaticClassInfo(),
        {
            P::Enum("Device", TypeInfoTFontDialogDevice(), &TFontDialog::Device, &TFontDialog::SetDevice)
                .Default(fdScreen),
            P::Object("Font", &TFontDialog::Font, &TFontDialog::SetFont),
            P::Integer("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0),
            P::Integer("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0),
            P::Set("Options", TypeInfoTFontDialogOptions(), &TFontDialog::Options, &TFontDialog::SetOptions)
                .Default(1u << fdEffects),
        });
    return info;
}

// The dialog owns its font from the start; ExecuteFontDialog writes the confirmed choice into this
// same object.
TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}

bool TFontDialog::Execute()
{
    return Prompts().ExecuteFontDialog(*this);
}

void TFontDialog::SetFont(TFont* value)
{
    if (value != nullptr)
        font_->Assign(value);
}

const TClassInfo& TPrintDialog::StaticClassInfo()
{
    using P = TPropBuilder<TPrintDialog>;
    static const TClassInfo info = TClassInfo::Component<TPrintDialog>(
        QStringLiteral("TPrintDialog"), TCommonDialog::StaticClassInfo(),
        {
            P::Bool("Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate).Default(false),
            P::Integer("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(0),
            P::Integer("FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0),
            P::Integer("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0),
            P::Integer("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0),
            P::Set("Options", TypeInfoTPrintDialogOptions(), &TPrintDialog::Options, &TPrintDialog::SetOptions)
                .Default(0),
            P::Bool("PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile).Default(false),
            P::Enum("PrintRange", TypeInfoTPrintRange(), &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange)
                .Default(prAllPages),
            P::Integer("ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0),
        });
    return info;
}

// The dialog's properties are both the starting values and, after true, the user's answers.
bool TPrintDialog::Execute()
{
    return Prompts().ExecutePrintDialog(*this);
}

const TClassInfo& TPrinterSetupDialog::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Component<TPrinterSetupDialog>(QStringLiteral("TPrinterSetupDialog"),
                                                                              TCommonDialog::StaticClassInfo(), {});
    return info;
}

bool TPrinterSetupDialog::Execute()
{
    return Prompts().ExecutePrinterSetupDialog(*this);
}

const TClassInfo& TFindDialog::StaticClassInfo()
{
    using P = TPropBuilder<TFindDialog>;
    static const TClassInfo info = TClassInfo::Component<TFindDialog>(
        QStringLiteral("TFindDialog"), TCommonDialog::StaticClassInfo(),
        {
            P::String("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText),
            P::Integer("Left", &TFindDialog::Left, &TFindDialog::SetLeft).Default(-1),
            P::Integer("Top", &TFindDialog::Top, &TFindDialog::SetTop).Default(-1),
            EventProperty<TFindDialog, &TFindDialog::OnClose>("OnClose", TypeInfoTNotifyEvent()),
            EventProperty<TFindDialog, &TFindDialog::OnFind>("OnFind", TypeInfoTNotifyEvent()),
            EventProperty<TFindDialog, &TFindDialog::OnShow>("OnShow", TypeInfoTNotifyEvent()),
        });
    return info;
}

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner) {}

// A window still open is closed along with its dialog.
TFindDialog::~TFindDialog()
{
    if (showing_)
        Prompts().CloseFindDialog(*this);
}

// Returns while the window is still open, unlike the modal dialogs above. Calling it again during
// that time just reports true and opens no second window.
bool TFindDialog::Execute()
{
    if (showing_)
        return true;
    // The flag is set before OnShow runs, so a handler can already call CloseDialog; the result is
    // then false, as it is read after the handler.
    showing_ = Prompts().ShowFindDialog(*this);
    if (showing_ && OnShow)
        OnShow(this);
    return showing_;
}

void TFindDialog::CloseDialog()
{
    if (!showing_)
        return;
    Prompts().CloseFindDialog(*this);
    // With the default service the closing window has already reported, and this call returns at
    // once. It matters for a service that does not report back; either way OnClose runs once.
    Closed();
}

void TFindDialog::SetPosition(TPoint value)
{
    position_ = value;
    // An open window follows at once; otherwise the lookup gives null and the position waits for
    // ShowFindDialog.
    if (QDialog* window = FindWindows().value(Handle()))
        window->move(value.X, value.Y);
}

// Text and options are stored before the event, because the handler reads them from the dialog.
void TFindDialog::Find(const QString& text, quint32 options)
{
    findText_ = text;
    options_ = options;
    if (OnFind)
        OnFind(this);
}

// Can be reached from the window and from CloseDialog for the same closing; the flag lets one of
// them through. It is cleared before OnClose, so the handler can open the dialog again.
void TFindDialog::Closed()
{
    if (!showing_)
        return;
    showing_ = false;
    if (OnClose)
        OnClose(this);
}

const TClassInfo& TReplaceDialog::StaticClassInfo()
{
    using P = TPropBuilder<TReplaceDialog>;
    static const TClassInfo info = TClassInfo::Component<TReplaceDialog>(
        QStringLiteral("TReplaceDialog"), TFindDialog::StaticClassInfo(),
        {
            P::String("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText),
            EventProperty<TReplaceDialog, &TReplaceDialog::OnReplace>("OnReplace", TypeInfoTNotifyEvent()),
        });
    return info;
}

TReplaceDialog::TReplaceDialog(TComponent* owner) : TFindDialog(owner) {}

// Serves both replace buttons; the handler tells them apart by frReplace or frReplaceAll in the
// options.
void TReplaceDialog::Replace(const QString& text, const QString& replacement, quint32 options)
{
    findText_ = text;
    replaceText_ = replacement;
    options_ = options;
    if (OnReplace)
        OnReplace(this);
}

// ---------------------------------------------------------------------------
// The default prompt service: Qt's dialogs.

int TPromptService::MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    // Indexed by the dialog type, so the order has to be warning, error, information,
    // confirmation, custom.
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                              QMessageBox::Question, QMessageBox::NoIcon};
    // One negative coordinate leaves the box centred, as it opens by default.
    const QPoint at = std::exchange(NextBoxPosition(), QPoint(-1, -1));
    // Held through the base class because the two cases differ in type: just a box with a
    // requested place needs the placing logic.
    std::unique_ptr<QMessageBox> placed;
    if (at.x() >= 0 && at.y() >= 0)
        placed = std::make_unique<TPlacedMessageBox>(icons[type], MsgDlgCaption(type), msg, at);
    else
        placed = std::make_unique<QMessageBox>(icons[type], MsgDlgCaption(type), msg);
    QMessageBox& box = *placed;
    box.setObjectName(QStringLiteral("MessageDlg"));
    QHash<QAbstractButton*, int> results;
    const int escape = MsgDlgEscapeResult(buttons);
    for (const TMsgDlgButtonInfo& b : MsgDlgButtonList(buttons)) {
        // All buttons get the same role, since Qt arranges different roles by the desktop's habits
        // and would break the table's order.
        QPushButton* button = box.addButton(b.caption, QMessageBox::ActionRole);
        results.insert(button, b.modalResult);
        if (b.modalResult == escape)
            box.setEscapeButton(button);
    }
    // Nothing to press, so nothing is shown: Qt would otherwise add an OK button of its own.
    if (results.isEmpty())
        return MsgDlgEscapeResult(buttons);
    // Has to follow the buttons, because it looks at them to choose the default and the escape
    // button.
    FitMessageToScreen(box);
    box.exec();
    // A closing that matches none of the buttons added here counts as escape.
    return results.value(box.clickedButton(), escape);
}

int TPromptService::MessageBox(const QString& text, const QString& caption, quint32 flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, caption, text);
    box.setObjectName(QStringLiteral("MessageBox"));
    QHash<QAbstractButton*, int> results;
    const int escape = MessageBoxEscapeResult(flags);
    const std::vector<TMessageBoxButton> buttons = MessageBoxButtonList(flags);
    // The default button's number sits in bits 8 to 11: MB_DEFBUTTON2 is 100 in hex and gives
    // index 1. An index beyond the last button sets no default here.
    const std::size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box.addButton(buttons[i].caption, QMessageBox::ActionRole);
        results.insert(button, buttons[i].id);
        // One of the buttons matches in each case, so Esc and the window's close button work for
        // all types, a lone OK included.
        if (buttons[i].id == escape)
            box.setEscapeButton(button);
        if (i == defaultIndex)
            box.setDefaultButton(button);
    }
    FitMessageToScreen(box);
    box.exec();
    return results.value(box.clickedButton(), escape);
}

// value is both the text first shown and the result; it is written after the user has accepted and
// not otherwise.
bool TPromptService::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

bool TPromptService::ExecuteFileDialog(TOpenDialog& dialog)
{
    const bool save = dialog.IsSaveDialog();
    // Outlives the dialog, whose file list asks it from another thread too.
    TNameOnlyFileIcons icons;
    QFileDialog box;
    box.setIconProvider(&icons);
    box.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    box.setWindowTitle(!dialog.Title().isEmpty() ? dialog.Title()
                           : save                ? DialogText(TDialogText::SaveAs)
                                                 : DialogText(TDialogText::Open));
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to be saved need not exist. For opening, a multiple choice takes existing files, and
    // a single one may be a new name unless ofFileMustExist is set.
    if (save)
        box.setFileMode(QFileDialog::AnyFile);
    else if (dialog.HasOption(ofAllowMultiSelect))
        box.setFileMode(QFileDialog::ExistingFiles);
    else
        box.setFileMode(dialog.HasOption(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The toolkit's own dialog, in the program's language, never the desktop's.
    box.setOption(QFileDialog::DontUseNativeDialog);
    // Comes after the native dialog is turned off: the proxy and the child widgets looked up below
    // belong to Qt's own dialog. The box is the proxy's parent and deletes it.
    box.setProxyModel(new TFileListWords(&box));
    // The toolkit sizes the date column for its own, shorter dates.
    if (auto* list = box.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // A sample with two digits in month, day and hour, measured to stand for a long date.
        const QString widest = FileListDate(QDateTime(QDate(2000, 12, 28), QTime(20, 58)));
        const int wanted = list->fontMetrics().horizontalAdvance(widest)
            + 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 12;
        // Section 3 is the date column. It is widened if needed and not made narrower than the
        // toolkit had it.
        list->header()->resizeSection(3, std::max(list->header()->sectionSize(3), wanted));
    }
    // The question is Qt's default, so it is turned off unless the option asks for it.
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.HasOption(ofOverwritePrompt));
    box.setOption(QFileDialog::ReadOnly, dialog.HasOption(ofReadOnly) && !save);
    if (!dialog.InitialDir().isEmpty())
        box.setDirectory(dialog.InitialDir());
    const QStringList filters = FilterToNameFilters(dialog.Filter());
    // Found by the name Qt gives its type box. It may be null, which chosenKind and the code below
    // allow for.
    auto* kinds = box.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // The kind chosen, 1-based, by its place in the type box, which lists the
    // kinds in order: with the masks hidden, the dialog's selectedNameFilter()
    // is the shown text, which is in no list of name filters.
    const auto chosenKind = [&] {
        // The box's position is used just when it lists as many entries as there are kinds;
        // otherwise the two could not be matched by place.
        if (kinds != nullptr && kinds->count() == filters.size())
            return kinds->currentIndex() + 1;
        // An unknown filter gives -1 + 1 = 0, which means no kind.
        return int(filters.indexOf(box.selectedNameFilter())) + 1;
    };
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        // The kinds read as their descriptions alone, unless two would read
        // alike: then the masks tell them apart.
        box.setOption(QFileDialog::HideNameFilterDetails);
        if (kinds != nullptr) {
            QStringList shown;
            for (int i = 0; i < kinds->count(); ++i)
                shown << kinds->itemText(i);
            // Two kinds both reading "Images" leave one text out of two entries, and the differing
            // count brings the masks back.
            shown.removeDuplicates();
            if (shown.size() != kinds->count())
                box.setOption(QFileDialog::HideNameFilterDetails, false);
        }
        // An index out of range goes to the nearest kind: of three kinds, 0 selects the first and
        // 9 the third. clamp needs at least one kind, which the surrounding test ensures.
        const int wanted = std::clamp(dialog.FilterIndex(), 1, int(filters.size()));
        box.selectNameFilter(filters.value(wanted - 1));
    }
    // A name typed without an extension gets the chosen kind's.
    const auto followKind = [&] { box.setDefaultSuffix(dialog.ExtensionFor(chosenKind())); };
    // Called once by hand for the kind selected above, since the signal is connected afterwards
    // and tells of later changes.
    followKind();
    QObject::connect(&box, &QFileDialog::filterSelected, &box, followKind);
    if (!dialog.FileName().isEmpty())
        box.selectFile(dialog.FileName());
    if (box.exec() != QDialog::Accepted)
        return false;
    // Read after the dialog has closed but while the box still exists. At 0 the component keeps
    // the index it had.
    const int kind = chosenKind();
    dialog.Accept(box.selectedFiles(), kind > 0 ? kind : dialog.FilterIndex());
    return true;
}

bool TPromptService::ExecuteColorDialog(TColorDialog& dialog)
{
    TStrings& custom = *dialog.CustomColors();
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        // Entries hold hex text. A missing or unreadable one leaves ok false, and that slot keeps
        // the colour it had.
        const qint32 color = custom.Values(CustomColorName(i)).toInt(&ok, 16);
        if (ok)
            QColorDialog::setCustomColor(i, FromTColor(color));
    }
    // Built after the custom colours are set, which Qt keeps for the whole program and not per
    // dialog, so the box opens with them.
    QColorDialog box(FromTColor(dialog.Color()));
    box.setObjectName(QStringLiteral("ColorDialog"));
    if (box.exec() != QDialog::Accepted)
        return false;
    dialog.SetColor(ToTColor(box.selectedColor()));
    // All sixteen slots are written back after confirmation as six upper-case hex digits with red
    // last: pure red is 0000FF.
    for (int i = 0; i < 16; ++i)
        custom.SetValues(
            CustomColorName(i),
            QStringLiteral("%1").arg(ToTColor(QColorDialog::customColor(i)), 6, 16, QLatin1Char('0')).toUpper());
    return true;
}

bool TPromptService::ExecuteFontDialog(TFontDialog& dialog)
{
    TFontDialogForm box(dialog);
    if (box.exec() != QDialog::Accepted)
        return false;
    // The form's choice reaches the component's font here, after acceptance.
    box.Apply(*dialog.Font());
    return true;
}

bool TPromptService::ExecutePrintDialog(TPrintDialog& dialog)
{
    QPrinter printer;
    // The current printer comes first, then the component's own copies and collation are set on
    // top.
    StartOnCurrentPrinter(printer);
    // Copies is 0 by default in the component, while a printer needs at least one.
    printer.setCopyCount(std::max(1, dialog.Copies()));
    printer.setCollateCopies(dialog.Collate());
    // The box works on this printer through a pointer, so the printer is declared first and
    // outlives it.
    QPrintDialog box(&printer);
    box.setObjectName(QStringLiteral("PrintDialog"));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (dialog.Options() & (1u << poPageNums))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (dialog.Options() & (1u << poSelection))
        options |= QAbstractPrintDialog::PrintSelection;
    // poDisablePrintToFile wins when both options are set.
    if (dialog.Options() & (1u << poPrintToFile) && !(dialog.Options() & (1u << poDisablePrintToFile)))
        options |= QAbstractPrintDialog::PrintToFile;
    options |= QAbstractPrintDialog::PrintCollateCopies;
    box.setOptions(options);
    // MinPage has an effect only together with a MaxPage above 0; likewise ToPage needs a FromPage
    // above 0.
    if (dialog.MaxPage() > 0)
        box.setMinMax(dialog.MinPage(), dialog.MaxPage());
    if (dialog.FromPage() > 0)
        box.setFromTo(dialog.FromPage(), dialog.ToPage());
    box.setPrintRange(dialog.PrintRange() == prSelection      ? QAbstractPrintDialog::Selection
                          : dialog.PrintRange() == prPageNums ? QAbstractPrintDialog::PageRange
                                                              : QAbstractPrintDialog::AllPages);
    if (box.exec() != QDialog::Accepted)
        return false;
    // The answers come from two places: copies, collation and file name from the printer, pages
    // and range from the box.
    dialog.SetCopies(printer.copyCount());
    dialog.SetCollate(printer.collateCopies());
    dialog.SetFromPage(box.fromPage());
    dialog.SetToPage(box.toPage());
    dialog.SetPrintRange(box.printRange() == QAbstractPrintDialog::Selection       ? prSelection
                             : box.printRange() == QAbstractPrintDialog::PageRange ? prPageNums
                                                                                   : prAllPages);
    // An output file name on the printer is what tells that printing goes to a file.
    dialog.SetPrintToFile(!printer.outputFileName().isEmpty());
    KeepPrinterChoice(printer);
    return true;
}

int TPromptService::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

// The component holds nothing for this dialog: the choice comes from the printer hooks and goes
// back to them.
bool TPromptService::ExecutePrinterSetupDialog(TPrinterSetupDialog&)
{
    QPrinter printer;
    StartOnCurrentPrinter(printer);
    QPageSetupDialog box(&printer);
    box.setObjectName(QStringLiteral("PrinterSetupDialog"));
    if (box.exec() != QDialog::Accepted)
        return false;
    KeepPrinterChoice(printer);
    return true;
}

// A window beside the searched one: the text, whole words, case, direction,
// and for a replace dialog the replacement; its buttons report to the
// dialog as long as it lives.
bool TPromptService::ShowFindDialog(TFindDialog& dialog)
{
    // One window serves both dialogs; a null here leaves out the replacement field and its two
    // buttons.
    auto* replace = dynamic_cast<TReplaceDialog*>(&dialog);
    auto* window = new QDialog(QApplication::activeWindow(), Qt::Tool);
    // The window frees itself on closing, so no owner deletes it, and FindWindows holds it by
    // QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(replace != nullptr ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    window->setWindowTitle(replace != nullptr ? DialogText(TDialogText::Replace) : DialogText(TDialogText::Find));
    auto* form = new QFormLayout;
    auto* findText = new QLineEdit(dialog.FindText());
    findText->setObjectName(QStringLiteral("FindText"));
    form->addRow(DialogText(TDialogText::FindWhat), findText);
    QLineEdit* replaceText = nullptr;
    if (replace != nullptr) {
        replaceText = new QLineEdit(replace->ReplaceText());
        replaceText->setObjectName(QStringLiteral("ReplaceText"));
        form->addRow(DialogText(TDialogText::ReplaceWith), replaceText);
    }
    auto* wholeWord = new QCheckBox(DialogText(TDialogText::WholeWord));
    // A hidden or disabled box still carries its option's state, and the options function reads it
    // back from there.
    wholeWord->setChecked(dialog.HasOption(frWholeWord));
    wholeWord->setVisible(!dialog.HasOption(frHideWholeWord));
    wholeWord->setEnabled(!dialog.HasOption(frDisableWholeWord));
    auto* matchCase = new QCheckBox(DialogText(TDialogText::MatchCase));
    matchCase->setChecked(dialog.HasOption(frMatchCase));
    matchCase->setVisible(!dialog.HasOption(frHideMatchCase));
    matchCase->setEnabled(!dialog.HasOption(frDisableMatchCase));
    auto* direction = new QGroupBox(DialogText(TDialogText::Direction));
    auto* up = new QRadioButton(DialogText(TDialogText::Up));
    auto* down = new QRadioButton(DialogText(TDialogText::Down));
    (dialog.HasOption(frDown) ? down : up)->setChecked(true);
    auto* directions = new QVBoxLayout(direction);
    directions->addWidget(up);
    directions->addWidget(down);
    // Replacing shows no direction, yet the radio buttons exist and keep reporting the direction
    // the dialog came with.
    direction->setVisible(replace == nullptr && !dialog.HasOption(frHideUpDown));
    direction->setEnabled(!dialog.HasOption(frDisableUpDown));
    auto* buttons = new QDialogButtonBox;
    // The action role leaves the window open after a click, so the user can go on searching; the
    // reject role of Cancel closes it.
    QPushButton* findNext = buttons->addButton(DialogText(TDialogText::FindNext), QDialogButtonBox::ActionRole);
    QPushButton* replaceOne =
        replace != nullptr ? buttons->addButton(DialogText(TDialogText::ReplaceOne), QDialogButtonBox::ActionRole) : nullptr;
    QPushButton* replaceAll =
        replace != nullptr ? buttons->addButton(DialogText(TDialogText::ReplaceAll), QDialogButtonBox::ActionRole) : nullptr;
    buttons->addButton(DialogText(TDialogText::Cancel), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(form);
    layout->addWidget(wholeWord);
    layout->addWidget(matchCase);
    layout->addWidget(direction);
    layout->addWidget(buttons);

    // The handlers keep this handle and not a pointer: the component may be gone while the window
    // still lives, and the lookup then gives null.
    const quint64 handle = dialog.Handle();
    // The options the window shows, with the bits it does not show kept.
    const auto options = [=](quint32 action) {
        // Read at the click, so options changed by the program since the window opened are taken
        // into account.
        auto* d = dynamic_cast<TFindDialog*>(ObjectFromHandle(handle));
        quint32 bits = d != nullptr ? d->Options() : 0;
        // Clears the three bits the window shows and the three action bits, which would otherwise
        // pile up: after a Find Next, Replace would report both actions.
        bits &= ~((1u << frWholeWord) | (1u << frMatchCase) | (1u << frDown) | (1u << frFindNext) | (1u << frReplace)
                  | (1u << frReplaceAll));
        if (wholeWord->isChecked())
            bits |= 1u << frWholeWord;
        if (matchCase->isChecked())
            bits |= 1u << frMatchCase;
        if (down->isChecked())
            bits |= 1u << frDown;
        return bits | action;
    };
    QObject::connect(findNext, &QPushButton::clicked, window, [=] {
        if (auto* d = dynamic_cast<TFindDialog*>(ObjectFromHandle(handle)))
            RunGuarded([&] { d->Find(findText->text(), options(1u << frFindNext)); });
    });
    // In a plain find window both buttons are null and skipped.
    for (auto [button, action] : {std::pair{replaceOne, frReplace}, std::pair{replaceAll, frReplaceAll}}) {
        if (button == nullptr)
            continue;
        QObject::connect(button, &QPushButton::clicked, window, [=] {
            if (auto* d = dynamic_cast<TReplaceDialog*>(ObjectFromHandle(handle)))
                RunGuarded([&] { d->Replace(findText->text(), replaceText->text(), options(1u << action)); });
        });
    }
    // Cancel goes through close, so it ends in the same finished handler as the window's own close
    // button.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    QObject::connect(window, &QDialog::finished, window, [handle] {
        // The entry goes before the dialog is told: an OnClose handler may open the dialog again,
        // and removing afterwards would drop the new window's entry under the same handle.
        FindWindows().remove(handle);
        if (auto* d = dynamic_cast<TFindDialog*>(ObjectFromHandle(handle)))
            RunGuarded([d] { d->Closed(); });
    });
    FindWindows().insert(handle, window);
    // A negative coordinate, the default, leaves the place to the window system.
    if (dialog.Position().X >= 0 && dialog.Position().Y >= 0)
        window->move(dialog.Position().X, dialog.Position().Y);
    window->show();
    return true;
}

void TPromptService::CloseFindDialog(TFindDialog& dialog)
{
    // take() removes the entry before the window closes; an unknown handle or a window already
    // deleted gives null, and nothing happens.
    if (QPointer<QDialog> window = FindWindows().take(dialog.Handle()))
        window->close();
}

// Replaces both hooks together; empty ones cut the dialogs off from the current printer again.
void SetPrinterChoiceHooks(TPrinterChoiceHooks hooks)
{
    PrinterChoiceSlot() = std::move(hooks);
}

// Call it after the text and the buttons are set. A text that fits changes nothing; a taller one
// is replaced by its head, with the whole text moved into the details.
void FitMessageToScreen(QMessageBox& box)
{
    const QString whole = box.text();
    const QString head = MessageHead(whole, box.font(), AvailableArea(&box));
    if (head.isEmpty())
        return;
    // The details add a button of their own: Enter and Esc keep answering
    // with the buttons they answer with when the box has only its own.
    const QList<QAbstractButton*> own = box.buttons();
    // With no default chosen the first push button takes the role, and the button the details add
    // cannot.
    if (box.defaultButton() == nullptr)
        for (QAbstractButton* button : own)
            if (auto* push = qobject_cast<QPushButton*>(button)) {
                box.setDefaultButton(push);
                break;
            }
    // A lone button answers Esc. With several the caller has to name the escape button, as none is
    // chosen here.
    if (box.escapeButton() == nullptr && own.size() == 1)
        box.setEscapeButton(own.first());
    box.setText(head);
    box.setDetailedText(whole);
}

QMessageBox::StandardButton ShowStandardMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    // Each standard button is one bit, so the mask walks from the first to the last and adds those
    // asked for.
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        if ((buttons & mask) == 0)
            continue;
        QPushButton* button = box.addButton(QMessageBox::StandardButton(mask));
        // The first button with the accept role becomes the default; later ones find it taken.
        if (box.defaultButton() == nullptr && box.buttonRole(button) == QMessageBox::AcceptRole)
            box.setDefaultButton(button);
    }
    FitMessageToScreen(box);
    // No button ended the box; that counts as Cancel even when no Cancel button was asked for.
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

// Do not hold on to this reference: SetPromptService takes the service out of the slot.
TPromptService& Prompts()
{
    return *PromptSlot();
}

std::unique_ptr<TPromptService> SetPromptService(std::unique_ptr<TPromptService> service)
{
    // Moved out first, since assigning the new service would otherwise destroy the old one. The
    // caller owns what is returned and can put it back later.
    std::unique_ptr<TPromptService> previous = std::move(PromptSlot());
    PromptSlot() = service != nullptr ? std::move(service) : std::make_unique<TPromptService>();
    return previous;
}

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return Prompts().MessageDlg(msg, type, buttons, helpCtx);
}

int MessageBox(const QString& text, const QString& caption, quint32 flags)
{
    return Prompts().MessageBox(text, caption, flags);
}

int MessageDlgPos(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y)
{
    // The service's MessageDlg has no parameter for a place, so it travels through
    // NextBoxPosition. The default service takes it before opening the box, and a box opened
    // meanwhile is centred.
    NextBoxPosition() = QPoint(x, y);
    const int result = Prompts().MessageDlg(msg, type, buttons, helpCtx);
    // Cleared here as well, for a service that does not take the place; the next ordinary box
    // would open there otherwise.
    NextBoxPosition() = QPoint(-1, -1);
    return result;
}

// The last argument is not used; the call is the same as MessageDlgPos.
int MessageDlgPosHelp(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      const QString&)
{
    return MessageDlgPos(msg, type, buttons, helpCtx, x, y);
}

void ShowMessage(const QString& msg)
{
    Prompts().MessageDlg(msg, mtCustom, MsgDlgSet({mbOK}), 0);
}

void ShowMessagePos(const QString& msg, int x, int y)
{
    MessageDlgPos(msg, mtCustom, MsgDlgSet({mbOK}), 0, x, y);
}

// Builds the message as a form for the caller to show and own, without going through the prompt
// service. Text, details and buttons are stacked from the top, and the form's size follows from
// them.
std::unique_ptr<TForm> CreateMessageDialog(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // The buttons' names, as forms name them.
    static const char* const names[] = {"Yes",   "No",  "OK",      "Cancel",   "Abort", "Retry",
                                        "Ignore", "All", "NoToAll", "YesToAll", "Help"};
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(MsgDlgCaption(type));
    auto* text = new TLabel(form.get());
    text->SetName(QStringLiteral("Message"));
    text->SetParent(form.get());
    const QRect area = AvailableArea(nullptr);
    // Measured with the label's own font once it has its parent.
    const QString head = MessageHead(msg, text->Widget()->font(), area);
    text->SetCaption(head.isEmpty() ? msg : head);
    text->SetBounds(16, 16, text->Width(), text->Height());
    int bottom = text->Top() + text->Height();
    if (!head.isEmpty()) {
        // The head wraps as it was measured; the whole text scrolls below it.
        text->SetWidth(MessageMeasureWidth(area));
        text->SetWordWrap(true);
        text->SetAutoSize(true);
        // The whole text in a read-only memo, a fifth of the screen's height but at least 60. Its
        // lines are not wrapped, so it has both scroll bars.
        auto* details = new TMemo(form.get());
        details->SetName(QStringLiteral("Details"));
        details->SetParent(form.get());
        details->SetReadOnly(true);
        details->SetWordWrap(false);
        details->SetScrollBars(ssBoth);
        details->SetCaption(msg);
        details->SetBounds(16, text->Top() + text->Height() + 8, text->Width(), std::max(area.height() / 5, 60));
        bottom = details->Top() + details->Height();
    }
    const std::vector<TMsgDlgButtonInfo> list = MsgDlgButtonList(buttons);
    constexpr int buttonWidth = 75, gap = 8;
    // Two buttons take 2 * 75 + 8 = 158. Without buttons the max keeps the gaps from going
    // negative, and the row is 0.
    const int row = int(list.size()) * buttonWidth + std::max(0, int(list.size()) - 1) * gap;
    // The wider of text and row, with 16 on both sides. A text of 300 with two buttons gives 332,
    // and the row starts at (332 - 158) / 2 = 87.
    const int width = std::max(text->Width(), row) + 32;
    int left = (width - row) / 2;
    const int top = bottom + 16;
    for (const TMsgDlgButtonInfo& b : list) {
        auto* button = new TButton(form.get());
        // names is indexed by the button's number, so its order must follow the button
        // enumeration.
        button->SetName(QString::fromLatin1(names[b.button]));
        button->SetParent(form.get());
        button->SetCaption(b.caption);
        button->SetModalResult(b.modalResult);
        button->SetBounds(left, top, buttonWidth, 25);
        // The button that gives the escape result answers Esc; when the set has none, no button
        // does.
        button->SetCancel(b.modalResult == MsgDlgEscapeResult(buttons));
        left += buttonWidth + gap;
    }
    form->SetClientWidth(width);
    // The button's height of 25 and a margin of 16 below it.
    form->SetClientHeight(top + 25 + 16);
    return form;
}

// Cancelling gives the default back, so a caller cannot tell it from accepting the default;
// InputQuery can.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString value = defaultValue;
    return Prompts().InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    // The service works on a copy, so value stays untouched on cancel even if a service has
    // already written to its argument.
    QString entered = value;
    if (!Prompts().InputQuery(caption, prompt, entered))
        return false;
    value = entered;
    return true;
}

} // namespace platform
