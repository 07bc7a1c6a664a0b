/*
 * Writes report pages as rows of characters with printer commands between them. Each page is a
 * grid of cells holding a character, frame arms and a style: StartPage allocates it, ExportObject
 * draws memos, lines and commands into it, and FinishPage turns it into bytes and frees it.
 * Command bytes come from a table of printer models that frxDotMatrixStartup fills and EscModel
 * indexes. Start directs the output to the caller's stream, a chosen file or a temporary file; in
 * the last case Finish sends that file raw to the printer and deletes it. The page calls do
 * nothing unless Start succeeded.
 */
#include "vizadivive/exports/dot_matrix_export.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/regular_file.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

namespace vizadivive {

// These are the attribute names in the printer XML and, by position, the indexes into a printer's
// Commands, so the order must match the dmp constants. From BoldOn on there are nine on and off
// pairs in the order of the style bits; StyleCommands depends on that.
const std::array<const char*, dmpCommandCount> frxDMPCommandNames = {
    "Name",           "Reset",       "FormFeed",     "Landscape",     "Portrait",      "BoldOn",
    "BoldOff",        "ItalicOn",    "ItalicOff",    "UnderlineOn",   "UnderlineOff",  "SuperscriptOn",
    "SuperscriptOff", "SubscriptOn", "SubscriptOff", "CondensedOn",   "CondensedOff",  "WideOn",
    "WideOff",        "cpi12On",     "cpi12Off",     "cpi15On",       "cpi15Off",
};

namespace {

// The four built-in models; "printers.xml" replaces them.
const char kDefaultPrinters[] = R"(<?xml version="1.0" encoding="utf-8"?>
<printers>
<printer id="0" Name="None" FormFeed="0C"/>
<printer id="1" Name="Epson Generic" Inherit="0" Reset="1B40" BoldOn="1B45" BoldOff="1B46" ItalicOn="1B34" ItalicOff="1B35" UnderlineOn="1B2D01" UnderlineOff="1B2D00" SuperscriptOn="#27#83#01" SuperscriptOff="#27#84" SubscriptOn="#27#83#00" SubscriptOff="#27#84" CondensedOn="0F" CondensedOff="12" WideOn="1B5701" WideOff="1B5700" cpi12On="1B4D" cpi12Off="1B50" cpi15On="1B67" cpi15Off="1B50"/>
<printer id="2" Name="HP Generic" Inherit="0" Reset="1B45" Portrait="1B266C304F" Landscape="1B266C314F" BoldOn="1B28733342" BoldOff="1B28733042" ItalicOn="1B28733153" ItalicOff="1B28733053" UnderlineOn="1B26643144" UnderlineOff="1B266440" SuperscriptOn="#27#38#97#45#46#53#82" SuperscriptOff="#27#38#97#43#46#53#82" SubscriptOn="#27#38#97#43#46#53#82" SubscriptOff="#27#38#97#45#46#53#82" CondensedOn="1B2873313648" CondensedOff="1B2873313048" WideOn="1B28733548" WideOff="1B2873313048" cpi12On="1B266B313048" cpi12Off="1B266B313248" cpi15On="" cpi15Off=""/>
<printer id="3" Name="IBM Generic" Inherit="1" Reset="" cpi12On="1B3A" cpi12Off="12" cpi15On="1B67" cpi15Off="12"/>
</printers>
)";

// Box-drawing frame characters of code page 437, by frame mask 1 … 15.
const char kGraphicFrames[] = "\x20\x20\xC0\x20\xB3\xDA\xC3\x20\xD9\xC4\xC1\xBF\xB4\xC2\xC5";
// Read at mask - 1, like the table above. Up and down together are mask 5, which gives index 4,
// '|'; left and right are mask 10, which gives index 9, '-'. A single arm (1, 2, 4 or 8) prints as
// a blank, and corners and junctions print as '+'.
const char kPlainFrames[] = "  + |++ +-+++++";

// Frame arms.
constexpr quint8 armUp = 1;
// The arms are separate bits so that lines meeting in one cell can be combined with OR: right and
// down give 6, a corner.
constexpr quint8 armRight = 2;
constexpr quint8 armDown = 4;
constexpr quint8 armLeft = 8;

// Report units to whole cells, halves to even; far-off positions stay far
// off instead of wrapping round.
int Cells(double value, double cellSize)
{
    const double cells = platform::RoundTiesToEven(value / cellSize);
    // Written as a negation so that NaN ends up here too; converting it to int would be undefined.
    // The limit of one thousand million leaves room to add two such results within an int.
    if (!(cells > -1e9))
        return -1'000'000'000;
    return cells < 1e9 ? int(cells) : 1'000'000'000;
}

// Cuts toward zero where Cells rounds: 2.7 cells give 2 here and 3 there. Line objects take their
// starting cell from this one.
int TruncatedCells(double value, double cellSize)
{
    const double cells = std::trunc(value / cellSize);
    if (!(cells > -1e9))
        return -1'000'000'000;
    return cells < 1e9 ? int(cells) : 1'000'000'000;
}

// CR, LF and CRLF each end one line. "a\r\n\r\nb" gives "a", "" and "b", while a break at the very
// end adds no empty line, so "a\r\n" gives just "a". An empty text gives no lines at all.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// Command characters of a template are byte codes (0 … 255), whatever the
// code page.
QByteArray Bytes(const QString& codes)
{
    return codes.toLatin1();
}

// The inverse of Bytes. Latin-1 maps the 256 byte values one to one, so command bytes survive the
// trip through a string property unchanged.
QString Codes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

QByteArray frxDecodeDMPCommand(const QString& value)
{
    return Bytes(frxDMPCommandToChr(value));
}

// --- the printer table ----------------------------------------------------------------

TfrxDMPrinters::TfrxDMPrinters() = default;

// Returns nullptr outside the table. ReadPrinters uses that to reject a bad Inherit, and Model to
// fall back to the first printer.
const TfrxDMPrinter* TfrxDMPrinters::Items(int index) const
{
    return index >= 0 && index < Count() ? &items_[std::size_t(index)] : nullptr;
}

TfrxDMPrinter& TfrxDMPrinters::Add()
{
    items_.emplace_back();
    return items_.back();
}

void TfrxDMPrinters::ReadDefaultPrinters()
{
    ReadPrinters(QByteArray(kDefaultPrinters));
}

void TfrxDMPrinters::ReadPrinters(const QByteArray& xml)
{
    TfrxXMLDocument doc;
    platform::TMemoryStream stream(xml);
    // Loading comes before Clear, so a document that raises here leaves the current table as it
    // was.
    doc.LoadFromStream(stream);
    Clear();
    const TfrxXMLItem* root = doc.Root();
    for (int i = 0; i < root->Count(); ++i) {
        const TfrxXMLItem* item = root->Items(i);
        TfrxDMPrinter printer;
        if (item->PropExists(QStringLiteral("Inherit"))) {
            const QString inherit = item->Prop(QStringLiteral("Inherit"));
            // Inherit is a position in the table, not a match on the id attribute. The printers
            // are appended as they are read, so only an earlier one can be found.
            const TfrxDMPrinter* base = Items(platform::StrToInt(inherit));
            if (base == nullptr)
                throw platform::EConvertError(QStringLiteral("'%1' is not an earlier printer").arg(inherit));
            // The base is copied first and the printer's own attributes go on top. In the built-in
            // table, printer 3 takes over the BoldOn of printer 1 but replaces its cpi12On.
            printer.Assign(*base);
        }
        if (item->PropExists(QStringLiteral("Name"))) {
            // A document in the older form keeps its UTF-8 bytes undecoded.
            printer.Name = doc.OldVersion() ? frxOldFormatUtf8Text(frxUnescapeXMLText(
                                                  QString::fromLatin1(item->OldFormatProp(QStringLiteral("Name")))))
                                            : item->Prop(QStringLiteral("Name"));
        }
        // Starts after Name, which is not a command. An attribute that is present but empty still
        // replaces the inherited command, as Reset="" does for printer 3, and so switches it off;
        // an absent one keeps what was inherited.
        for (int c = dmpReset; c < dmpCommandCount; ++c) {
            const QString name = QString::fromLatin1(frxDMPCommandNames[std::size_t(c)]);
            if (item->PropExists(name))
                printer.Commands[std::size_t(c)] = frxDecodeDMPCommand(item->Prop(name));
        }
        items_.push_back(std::move(printer));
    }
}

// Each file found replaces the whole table through ReadPrinters, so with several files the last
// folder wins. A folder without the file is passed over silently, and an error is shown before the
// next folder is tried.
void TfrxDMPrinters::ReadExtPrinters(const QStringList& folders)
{
    for (const QString& folder : folders) {
        QFile file(platform::IncludeTrailingPathDelimiter(folder) + QStringLiteral("printers.xml"));
        if (!file.exists())
            continue;
        try {
            QString reason;
            if (!platform::OpenRegularFile(file, QIODevice::ReadOnly, &reason))
                throw platform::EFOpenError(reason);
            ReadPrinters(file.readAll());
        } catch (const platform::Exception&) {
            frxModelPrompts().ErrorMessage(QStringLiteral("Error in file printers.xml"));
        }
    }
}

// The one table shared by the filter and its dialog. Until frxDotMatrixStartup has run it is
// empty, and Command then returns no bytes for any command.
TfrxDMPrinters& frxDMPrinters()
{
    static TfrxDMPrinters printers;
    return printers;
}

void frxDotMatrixStartup()
{
    TfrxDMPrinters& printers = frxDMPrinters();
    // The built-in models come first so that a table exists without any file. The user's folder
    // comes after the program's, so its printers.xml takes precedence.
    printers.ReadDefaultPrinters();
    printers.ReadExtPrinters({QCoreApplication::applicationDirPath(),
                              QFileInfo(platform::TRegistryIniFile::UserStoreFile()).absolutePath()});
}

// --- the filter ----------------------------------------------------------------------------

const platform::TClassInfo& TfrxDotMatrixExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxDotMatrixExport>;
    using F = TfrxDotMatrixExport;
// The property name is the member's own name, so renaming a member also renames its published
// property.
#define DMP_BOOL(name, value)                                                                                          \
    P::Bool(                                                                                                           \
        #name, [](const F& f) { return f.name; }, [](F& f, bool v) { f.name = v; })                                    \
        .Default(value)
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxDotMatrixExport"), TfrxCustomExportFilter::StaticClassInfo(),
        {
            P::String(
                "CustomFrameSet", [](const F& f) { return Codes(f.CustomFrameSet); },
                [](F& f, const QString& v) { f.CustomFrameSet = Bytes(v); }),
            P::Integer(
                 "EscModel", [](const F& f) { return f.EscModel; }, [](F& f, int v) { f.EscModel = v; })
                .Default(0),
            DMP_BOOL(GraphicFrames, false),
            P::String(
                "InitString", [](const F& f) { return Codes(f.InitString); },
                [](F& f, const QString& v) { f.InitString = Bytes(v); }),
            DMP_BOOL(OEMConvert, true),
            DMP_BOOL(PageBreaks, true),
            DMP_BOOL(SaveToFile, false),
            DMP_BOOL(UseIniSettings, true),
        });
#undef DMP_BOOL
    return info;
}

TfrxDotMatrixExport::TfrxDotMatrixExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    // The newest instance takes over as the print route, replacing the one recorded before it.
    frxDotMatrixExport() = this;
}

TfrxDotMatrixExport::~TfrxDotMatrixExport()
{
    // Only this instance's own record goes: a newer one stays the print route.
    if (frxDotMatrixExport() == this)
        frxDotMatrixExport() = nullptr;
}

// An EscModel outside the table falls back to printer 0. The result is nullptr only while the
// table is empty.
const TfrxDMPrinter* TfrxDotMatrixExport::Model() const
{
    const TfrxDMPrinters& printers = frxDMPrinters();
    const TfrxDMPrinter* model = printers.Items(EscModel);
    return model != nullptr ? model : printers.Items(0);
}

QByteArray TfrxDotMatrixExport::Command(int index) const
{
    const TfrxDMPrinter* model = Model();
    return model != nullptr ? model->Commands[std::size_t(index)] : QByteArray();
}

// Commands a model does not define are empty, so callers can pass them on without a test.
void TfrxDotMatrixExport::WriteCommand(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        target_.Stream().WriteBuffer(bytes);
}

void TfrxDotMatrixExport::WriteLine(const QByteArray& bytes)
{
    target_.Stream().WriteBuffer(bytes + "\r\n");
}

// The on or off commands of every style in the set: each style has its on
// and off command side by side, bold's first.
QByteArray TfrxDotMatrixExport::StyleCommands(quint16 style, int first) const
{
    QByteArray out;
    for (int bit = 0; bit < 9; ++bit)
        if (style & (1u << bit))
            out += Command(first + 2 * bit);
    return out;
}

QByteArray TfrxDotMatrixExport::StylesOn(quint16 style) const
{
    return StyleCommands(style, dmpBoldOn);
}

QByteArray TfrxDotMatrixExport::StylesOff(quint16 style) const
{
    return StyleCommands(style, dmpBoldOff);
}

// Switches off the whole old set before switching on the new one, even for styles in both: bold to
// bold with underline sends BoldOff, BoldOn, UnderlineOn. The order matters because styles can
// share an off command. Printer 2 has the same bytes for CondensedOff and WideOff, so an off sent
// last could cancel the style just switched on.
QByteArray TfrxDotMatrixExport::SwitchStyles(quint16 from, quint16 to) const
{
    return StylesOff(from) + StylesOn(to);
}

bool TfrxDotMatrixExport::Start()
{
    // Cleared first, so that an early return leaves the page calls and Finish with nothing to do,
    // whatever the last export left behind.
    started_ = false;
    printing_ = false;
    auto* report = dynamic_cast<TfrxReport*>(Report);
    // With the dialog on, the number of copies comes from StoreOptions instead.
    if (!ShowDialog && report != nullptr)
        FCopies = report->PrintOptions()->Copies;
    // Without a printer the user may keep the output in a file instead; a
    // silent report is not asked and says there is no printer.
    if (Stream == nullptr && !SaveToFile && !frxPrinters().HasPhysicalPrinters()
        && !(report != nullptr && report->EngineOptions()->SilentMode())
        && platform::MessageDlg(frxResources().Get(QStringLiteral("clNoPrinters"))
                                    + QStringLiteral("\n要把打印内容保存到文件吗?"),
                                platform::mtConfirmation, platform::MsgDlgSet({platform::mbYes, platform::mbNo}))
            == platform::mrYes) {
        platform::TSaveDialog dialog(nullptr);
        dialog.SetFilter(QStringLiteral("打印文件 (*.prn)|*.prn"));
        dialog.SetDefaultExt(QStringLiteral("prn"));
        dialog.SetOptions(dialog.Options() | (1u << platform::ofOverwritePrompt));
        // Cancelling the file dialog ends the export before anything is opened. Answering no to
        // the question above goes on to the printing route instead, where PrintOutput raises if
        // there is still no printer.
        if (!dialog.Execute())
            return false;
        SaveToFile = true;
        FileName = dialog.FileName();
    }
    if (Stream == nullptr && !SaveToFile) {
        // What is printed is first written to a file only this user can read.
        QTemporaryFile file(frxPrivateExportFolder() + QStringLiteral("frXXXXXX.prn"));
        // The temporary file object goes out of scope at the end of this block, but the file has
        // to stay: target_ writes to it by name and PrintOutput reads it back. Finish removes it.
        file.setAutoRemove(false);
        if (!file.open())
            platform::RaiseFileCreateError(file.fileTemplate());
        FileName = file.fileName();
        printing_ = true;
    }
    if (!target_.Open(*this, false)) {
        printing_ = false;
        return false;
    }
    // Set only once the target is open, because the page calls take it as leave to write.
    started_ = true;
    // The reset goes out before both initialisation strings, so that it cannot undo them. The
    // filter's string is already bytes; the report's is text and goes through the ANSI code page.
    WriteCommand(Command(dmpReset));
    WriteCommand(InitString);
    if (report != nullptr)
        WriteCommand(platform::UnicodeToAnsi(report->ReportOptions()->InitString()));
    return true;
}

void TfrxDotMatrixExport::StartPage(TfrxComponent* page, int)
{
    if (!started_)
        return;
    FMaxHeight = 0;
    const auto* dmpPage = dynamic_cast<const TfrxDMPPage*>(page);
    FPageStyle = dmpPage != nullptr ? dmpPage->FontStyle() : 0;
    const auto* reportPage = dynamic_cast<const TfrxReportPage*>(page);
    const double width = reportPage != nullptr ? reportPage->Width() : 0;
    const double height = reportPage != nullptr ? reportPage->Height() : 0;
    // One column and one row more than the page measures. On a page 80 cells wide, a memo reaching
    // the right edge has its right frame in column 80, which exists only because the buffer has 81
    // columns.
    FBufWidth = std::max(Cells(width, frxCharWidth) + 1, 0);
    FBufHeight = std::max(Cells(height, frxCharHeight) + 1, 0);
    // The product is taken in 64 bits and checked before the allocation, so an oversized page
    // raises an error instead of overflowing or exhausting memory.
    if (qint64(FBufWidth) * FBufHeight > platform::MaxExportGridCells)
        throw EExportGridTooLarge(
            QStringLiteral("页面有 %1 × %2 个字符格,超出可导出的范围").arg(FBufWidth).arg(FBufHeight));
    // Cells start as blanks without a frame, in the page's style. FlushPage begins with that same
    // style, so untouched cells cause no style switch.
    FBuffer.assign(std::size_t(FBufWidth) * std::size_t(FBufHeight), TCell{' ', 0, FPageStyle});
    const bool landscape = reportPage != nullptr && reportPage->Orientation() == poLandscape;
    WriteCommand(Command(landscape ? dmpLandscape : dmpPortrait));
}

// Returns nullptr outside the page, which lets SetFrame and SetStyle ignore such cells without
// their own range checks.
TfrxDotMatrixExport::TCell* TfrxDotMatrixExport::Cell(int column, int row)
{
    if (column < 0 || row < 0 || column >= FBufWidth || row >= FBufHeight)
        return nullptr;
    return &FBuffer[std::size_t(row) * std::size_t(FBufWidth) + std::size_t(column)];
}

// Arms are added to those already there, so crossing lines join whichever is drawn first.
void TfrxDotMatrixExport::SetFrame(int column, int row, quint8 arms)
{
    if (TCell* cell = Cell(column, row))
        cell->Frame |= arms;
}

// Unlike frame arms, styles do not combine: the last object drawn over a cell decides its style.
void TfrxDotMatrixExport::SetStyle(int column, int row, quint16 style)
{
    if (TCell* cell = Cell(column, row))
        cell->Style = style;
}

// Puts one byte in each cell and cuts the text at the right edge. A text starting left of the page
// is dropped whole, not trimmed. OnTranslate runs before the copy, so it may change the length of
// the text; the loop works with the changed one.
void TfrxDotMatrixExport::PutText(int column, int row, QByteArray text)
{
    if (column < 0 || row < 0 || row >= FBufHeight)
        return;
    if (OnTranslate)
        OnTranslate(this, text);
    for (qsizetype i = 0; i < text.size() && column + i < FBufWidth; ++i)
        Cell(int(column + i), row)->Char = text.at(i);
}

void TfrxDotMatrixExport::DrawLine(int column, int row, quint16 style, int height, int width)
{
    // Only the part inside the page is visited: a line far outside draws
    // nothing and costs nothing.
    const auto clampRange = [](qint64 from, qint64 to, int size) {
        return std::pair<int, int>(int(std::clamp<qint64>(from, 0, size)), int(std::clamp<qint64>(to, 0, size)));
    };
    // A width of 1 means a vertical line, anything else a horizontal one. The first and last cells
    // get a single inward arm and those between get two, so that corners come out right. A height
    // of 4 from row 2 gives down in row 2, up and down in rows 3 and 4, and up in row 5.
    if (width == 1) {
        SetFrame(column, row, armDown);
        const auto [from, to] = clampRange(qint64(row) + 1, qint64(row) + height - 1, FBufHeight);
        for (int r = from; r < to; ++r)
            SetFrame(column, r, armUp | armDown);
        // An end beyond the page is clamped to -1 or FBufHeight. Both lie just outside the grid,
        // so SetFrame ignores them and no false line end appears at the page edge.
        SetFrame(column, int(std::clamp<qint64>(qint64(row) + height - 1, -1, FBufHeight)), armUp);
    } else {
        SetFrame(column, row, armRight);
        const auto [from, to] = clampRange(qint64(column) + 1, qint64(column) + width - 1, FBufWidth);
        for (int c = from; c < to; ++c)
            SetFrame(c, row, armLeft | armRight);
        SetFrame(int(std::clamp<qint64>(qint64(column) + width - 1, -1, FBufWidth)), row, armLeft);
    }
    // The style covers every cell of the line inside the page, replacing what an object below it
    // had set.
    const auto [rowFrom, rowTo] = clampRange(row, qint64(row) + height, FBufHeight);
    const auto [columnFrom, columnTo] = clampRange(column, qint64(column) + width, FBufWidth);
    for (int r = rowFrom; r < rowTo; ++r)
        for (int c = columnFrom; c < columnTo; ++c)
            SetStyle(c, r, style);
    // FMaxHeight is one past the lowest row drawn so far and tells FlushPage where to stop. It
    // never shrinks within a page.
    FMaxHeight = int(std::clamp<qint64>(std::max<qint64>(FMaxHeight, qint64(row) + height), 0, FBufHeight));
}

QByteArray TfrxDotMatrixExport::TextToBytes(const QString& text) const
{
    // Here a character may become more than one byte. Each byte fills a cell, so callers measure
    // the converted bytes and not the characters.
    if (!OEMConvert)
        return platform::UnicodeToAnsi(text);
    // Non-breaking spaces print as blanks. They are replaced as characters:
    // their byte could be the second half of a double-byte character.
    QString plain = text;
    plain.replace(QChar(0xA0), QLatin1Char(' '));
    return platform::UnicodeToCodePage(plain, platform::CP_OEMCP);
}

// Lays the text out within the memo's rectangle, then sets the style of that rectangle, then draws
// the frame one cell outside it. Positions and sizes are rounded to cells separately.
void TfrxDotMatrixExport::DrawMemo(TfrxDMPMemoView& memo)
{
    const quint16 style = memo.FontStyle();
    const int left = Cells(memo.AbsLeft(), frxCharWidth);
    const int top = Cells(memo.AbsTop(), frxCharHeight);
    const int width = Cells(memo.Width(), frxCharWidth);
    // A text drawn lower than half a row still prints, on the row it starts in.
    const int height = memo.Height() > 0 ? std::max(1, Cells(memo.Height(), frxCharHeight)) : 0;

    const QString text =
        !memo.WordWrap() && memo.TruncOutboundText() ? memo.GetoutBoundText() : memo.WrapText(true);
    const QStringList lines = SplitLines(text);
    int row = top;
    const qint64 count = lines.size();
    // Vertical alignment applies only when there are rows to spare. With top 10, height 5 and 2
    // lines, bottom starts in row 13 and centre in row 11, as 3 / 2 is cut to 1. Otherwise the
    // text starts at the top and the surplus lines are dropped.
    if (count < height) {
        if (memo.VAlign() == TfrxVAlign::vaBottom)
            row = int(qint64(top) + height - count);
        else if (memo.VAlign() == TfrxVAlign::vaCenter)
            row = int(top + (height - count) / 2);
    }
    for (qsizetype i = 0; i < count && i < height; ++i, ++row) {
        // The row counter advances in the loop header, so lines above the page are skipped while
        // the later ones keep their proper rows.
        if (row < 0 || row >= FBufHeight || left < 0)
            continue;
        const QByteArray line = TextToBytes(lines[i]);
        // Blanks beyond the page's right edge would be cut anyway.
        const qint64 room = qint64(FBufWidth) - left;
        const qint64 length = line.size();
        qint64 before = 0;
        // The length is in bytes, which equals cells. For 4 bytes in a width of 10, right
        // alignment puts 6 blanks in front and centring puts 5 - 2 = 3.
        if (length < width) {
            if (memo.HAlign() == TfrxHAlign::haRight)
                before = width - length;
            else if (memo.HAlign() == TfrxHAlign::haCenter)
                before = width / 2 - length / 2;
        }
        // A short line is filled with blanks to the full width of the memo, so it covers
        // characters already in those cells. A longer line is not cut at the memo's width: 12
        // bytes in a width of 10 occupy 12 cells, unless the page ends first.
        const qint64 total = std::max<qint64>(width, before + length);
        QByteArray padded(std::size_t(std::clamp<qint64>(std::min(before, room), 0, room)), ' ');
        padded += line;
        if (padded.size() < std::min(total, room))
            padded += QByteArray(std::size_t(std::min(total, room) - padded.size()), ' ');
        PutText(left, row, padded);
    }

    // The whole rectangle gets the style, including rows without text. Wide ranges are added in 64
    // bits and clamped first, so a memo far outside the page costs no loop steps.
    const auto rowFrom = std::clamp<qint64>(top, 0, FBufHeight);
    const auto rowTo = std::clamp<qint64>(qint64(top) + height, 0, FBufHeight);
    const auto columnFrom = std::clamp<qint64>(left, 0, FBufWidth);
    const auto columnTo = std::clamp<qint64>(qint64(left) + width, 0, FBufWidth);
    for (qint64 r = rowFrom; r < rowTo; ++r)
        for (qint64 c = columnFrom; c < columnTo; ++c)
            SetStyle(int(c), int(r), style);
    FMaxHeight = int(std::clamp<qint64>(std::max<qint64>(FMaxHeight, qint64(top) + height), 0, FBufHeight));

    const quint8 frame = memo.Frame()->Typ();
    // The sides run from one row above the memo to one row below, and the top and bottom lines
    // overlap them in the corners. A memo with left 5 and width 10 has text in columns 5 to 14 and
    // its frame in columns 4 and 15. In the top left corner, down and right combine to mask 6.
    if (frame & ftLeft)
        DrawLine(left - 1, top - 1, style, height + 2, 1);
    if (frame & ftRight)
        DrawLine(Cells(memo.AbsLeft() + memo.Width(), frxCharWidth), top - 1, style, height + 2, 1);
    if (frame & ftTop)
        DrawLine(left - 1, top - 1, style, 1, width + 2);
    if (frame & ftBottom)
        DrawLine(left - 1, Cells(memo.AbsTop() + memo.Height(), frxCharHeight), style, 1, width + 2);
}

void TfrxDotMatrixExport::ExportObject(TfrxComponent* obj)
{
    // An empty buffer means that no page is open or that the page has no cells.
    if (!started_ || FBuffer.empty())
        return;
    if (auto* view = dynamic_cast<TfrxView*>(obj); view != nullptr && (view->Visibility() & vsExport) == 0)
        return;
    if (auto* memo = dynamic_cast<TfrxDMPMemoView*>(obj)) {
        DrawMemo(*memo);
    } else if (auto* line = dynamic_cast<TfrxDMPLineView*>(obj)) {
        const int column = TruncatedCells(line->AbsLeft(), frxCharWidth);
        const int row = TruncatedCells(line->AbsTop(), frxCharHeight);
        const quint16 style = line->FontStyle();
        // Only straight lines are drawn: zero width means vertical, zero height horizontal, and a
        // line with both produces nothing.
        if (line->Width() == 0) {
            // One more cell than the length, as both end cells belong to the line: 3 cells long
            // from row 2 covers rows 2 to 5.
            DrawLine(column, row, style, Cells(line->Height(), frxCharHeight) + 1, 1);
        } else if (line->Height() == 0) {
            const int length = Cells(line->Width(), frxCharWidth);
            // Aligned lines are extended to meet frames, which lie one cell outside their memos.
            // For column 5 and length 10, baWidth covers columns 4 to 16, baLeft 4 to 14, baRight
            // 5 to 16, and other alignments 5 to 15.
            switch (line->Align()) {
            case TfrxAlign::baWidth: DrawLine(column - 1, row, style, 1, length + 3); break;
            case TfrxAlign::baLeft: DrawLine(column - 1, row, style, 1, length + 1); break;
            case TfrxAlign::baRight: DrawLine(column, row, style, 1, length + 2); break;
            default: DrawLine(column, row, style, 1, length + 1); break;
            }
        }
    } else if (auto* command = dynamic_cast<TfrxDMPCommand*>(obj)) {
        // The command's bytes are stored in cells like text, one byte each, and FlushPage sends
        // them when it reaches that place in the row.
        PutText(Cells(command->AbsLeft(), frxCharWidth), Cells(command->AbsTop(), frxCharHeight),
                Bytes(command->ToChr()));
    }
}

void TfrxDotMatrixExport::FlushPage()
{
    const char* frames = GraphicFrames ? kGraphicFrames : kPlainFrames;
    // Frame masks run from 1 to 15, so a custom set is used only with exactly 15 characters; any
    // other length keeps the standard table.
    if (CustomFrameSet.size() == 15)
        frames = CustomFrameSet.constData();
    quint16 current = FPageStyle;
    // Rows below the last one drawn are not written; the form feed in FinishPage moves on to the
    // next page.
    for (int r = 0; r < FMaxHeight && r < FBufHeight; ++r) {
        // Each row switches its styles on at the start and off before the line break, so no style
        // is active between rows. The style itself carries over, so a new row starts with the one
        // the last row ended in.
        QByteArray line = StylesOn(current);
        for (int c = 0; c < FBufWidth; ++c) {
            const TCell& cell = *Cell(c, r);
            // Commands go out only where the style changes, which keeps runs of equally styled
            // cells free of them.
            if (cell.Style != current) {
                line += SwitchStyles(current, cell.Style);
                current = cell.Style;
            }
            // A frame takes precedence over a character in the same cell, whichever was drawn
            // first.
            line += cell.Frame != 0 ? frames[cell.Frame - 1] : cell.Char;
        }
        // Trailing blanks are cut before the closing style commands are added; afterwards the line
        // would no longer end in the blanks.
        while (line.endsWith(' '))
            line.chop(1);
        line += StylesOff(current);
        WriteLine(line);
    }
}

void TfrxDotMatrixExport::FinishPage(TfrxComponent*, int)
{
    if (!started_ || FBuffer.empty())
        return;
    TfrxExportFailGuard guard(target_);
    FlushPage();
    // An empty buffer also marks the page as finished: until the next StartPage, ExportObject and
    // FinishPage return at once.
    FBuffer.clear();
    FBuffer.shrink_to_fit();
    if (PageBreaks)
        WriteCommand(Command(dmpFormFeed));
}

void TfrxDotMatrixExport::Finish()
{
    if (!started_)
        return;
    // Cleared first, so that a second call returns at once even if closing or printing raises an
    // error.
    started_ = false;
    FBuffer.clear();
    if (frxExportTerminated(*this))
        target_.Fail();
    const bool written = target_.Close();
    if (!printing_)
        return;
    printing_ = false;
    // The temporary file is deleted in a destructor, so it goes away whether printing succeeds, is
    // skipped or raises. The name is a copy, so a later change to FileName does not matter.
    struct RemoveOutput {
        QString fileName;
        ~RemoveOutput() { QFile::remove(fileName); }
    } remove{FileName};
    // An output that was not completely written is not sent to the printer.
    if (written)
        PrintOutput();
}

void TfrxDotMatrixExport::PrintOutput()
{
    TfrxPrinters& printers = frxPrinters();
    // Checked here as well, because Start lets the export run when the user declines to save to a
    // file or the report is silent.
    if (!printers.HasPhysicalPrinters())
        throw platform::Exception(frxResources().Get(QStringLiteral("clNoPrinters")));
    QFile file(FileName);
    QString reason;
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly, &reason))
        platform::RaiseFileOpenError(FileName, reason);
    const QByteArray data = file.readAll();
    TfrxCustomPrinter* printer = printers.Printer();
    const auto* report = dynamic_cast<const TfrxReport*>(Report);
    QString title = report != nullptr ? report->ReportOptions()->Name() : QString();
    if (title.isEmpty() && report != nullptr)
        title = report->FileName();
    // Each copy is its own raw document, and a count of zero or less still prints one. If a
    // document fails, the error is raised and the remaining copies are not sent.
    for (int copy = 0; copy < std::max(FCopies, 1); ++copy) {
        printer->SetTitle(title);
        printer->BeginRAWDoc();
        // Sent in pieces of at most 1024 bytes, the last one shorter: 2500 bytes go out as 1024,
        // 1024 and 452.
        for (qsizetype at = 0; at < data.size(); at += 1024)
            printer->WriteRAWDoc(data.mid(at, 1024));
        if (!printer->EndRAWDoc())
            throw platform::Exception(printer->LastError());
    }
}

QString TfrxDotMatrixExport::GetDescription() const
{
    return frxResources().Get(QStringLiteral("TextExport"));
}

int TfrxDotMatrixExport::ShowModal()
{
    TfrxDMPExportDialog dialog(*this);
    return dialog.Execute();
}

// --- the dialog ----------------------------------------------------------------------------

namespace {

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

} // namespace

TfrxDMPExportDialog::TfrxDMPExportDialog(TfrxDotMatrixExport& filter)
    : TfrxExportDialog(filter, "TfrxDMPExportDialog", "500", 481, 276, "510", "510"), dmp_(filter)
{
    SaveDialog1->SetDefaultExt(QStringLiteral(".prn"));

    PrinterGB = frxNamed(new QGroupBox(Res("501"), this), "PrinterGB");
    PrinterGB->setGeometry(4, 4, 233, 160);
    PrinterL = frxNamed(new QListWidget(PrinterGB), "PrinterL");
    PrinterL->setGeometry(8, 20, 217, 132);
    PrinterL->setIconSize(QSize(18, 16));
    TfrxPrinters& printers = frxPrinters();
    for (const QString& name : printers.Printers()) {
        auto* item = new QListWidgetItem(name, PrinterL);
        item->setSizeHint(QSize(0, 16));
    }
    // Selected before the signal is connected, so that opening the dialog does not itself change
    // the current printer.
    PrinterL->setCurrentRow(printers.PrinterIndex());
    // Picking a printer makes it current at once, so its papers apply.
    connect(PrinterL, &QListWidget::currentRowChanged, this, [](int row) {
        // The row is -1 when nothing is selected. Skipping the row that is already current avoids
        // setting the same printer again.
        if (row >= 0 && row != frxPrinters().PrinterIndex())
            frxPrinters().SetPrinterIndex(row);
    });

    EscGB = frxNamed(new QGroupBox(Res("506"), this), "EscGB");
    EscGB->setGeometry(4, 168, 233, 52);
    EscCB = frxNamed(new QComboBox(EscGB), "EscCB");
    EscCB->setGeometry(8, 20, 217, 21);
    EscCB->setEditable(false);
    // Filled in table order, so the index in the box is the EscModel value that LoadOptions and
    // StoreOptions exchange with it.
    for (int i = 0; i < frxDMPrinters().Count(); ++i)
        EscCB->addItem(frxDMPrinters().Items(i)->Name);

    CopiesGB = frxNamed(new QGroupBox(Res("503"), this), "CopiesGB");
    CopiesGB->setGeometry(244, 4, 233, 52);
    CopiesL = frxNamed(new QLabel(Res("504"), CopiesGB), "CopiesL");
    CopiesL->setGeometry(12, 22, 100, 17);
    CopiesE = frxNamed(new QSpinBox(CopiesGB), "CopiesE");
    CopiesE->setGeometry(120, 19, 70, 21);
    CopiesE->setRange(1, 9999);
    CopiesL->setBuddy(CopiesE);

    GroupPageRange->setTitle(Res("502"));
    GroupPageRange->setGeometry(244, 60, 233, 104);
    PageNumbersE->setGeometry(92, 58, 133, 21);
    DescrL->setGeometry(12, 80, 213, 22);

    GroupQuality->setTitle(Res("505"));
    GroupQuality->setGeometry(244, 168, 233, 64);
    SaveToFileCB = AddCheckBox("SaveToFileCB", "507", 12, 20);
    SaveToFileCB->setFixedWidth(100);
    PageBreaksCB = AddCheckBox("PageBreaksCB", "6", 12, 40);
    PageBreaksCB->setFixedWidth(100);
    OemCB = AddCheckBox("OemCB", "508", 120, 20);
    OemCB->setFixedWidth(108);
    PseudoCB = AddCheckBox("PseudoCB", "509", 120, 40);
    PseudoCB->setFixedWidth(108);
    // The base dialog's open check box has no use here, and StoreOptions below does not read it.
    OpenCB->hide();
    MirrorForRightToLeft();
}

TfrxDMPExportDialog::~TfrxDMPExportDialog() = default;

int TfrxDMPExportDialog::Execute()
{
    // The list switches the current printer while the dialog is still open, so the old index is
    // kept here and restored unless the user confirms.
    const int printer = frxPrinters().PrinterIndex();
    const int result = TfrxExportDialog::Execute();
    if (result != mrOk && frxPrinters().PrinterIndex() != printer)
        frxPrinters().SetPrinterIndex(printer);
    return result;
}

// Follows the check box as it stands and not the stored option, so the choice counts before
// StoreOptions has run.
bool TfrxDMPExportDialog::AsksForFile() const
{
    return SaveToFileCB->isChecked();
}

void TfrxDMPExportDialog::LoadOptions()
{
    auto* report = dynamic_cast<TfrxReport*>(dmp_.Report);
    // Saved settings replace the filter's own properties, not just the controls. A filter set up
    // in code has to switch UseIniSettings off to keep its values here.
    if (dmp_.UseIniSettings && report != nullptr) {
        const auto ini = report->GetIniFile();
        dmp_.PageBreaks = ini->ReadBool(QStringLiteral("DMP"), QStringLiteral("PageBreaks"), true);
        dmp_.OEMConvert = ini->ReadBool(QStringLiteral("DMP"), QStringLiteral("OEM"), true);
        dmp_.GraphicFrames = ini->ReadBool(QStringLiteral("DMP"), QStringLiteral("GraphFrame"), false);
        dmp_.EscModel = ini->ReadInteger(QStringLiteral("DMP"), QStringLiteral("PrinterType"), 0);
    }
    // Checked after the settings are read, since a saved index may come from a longer printer
    // table than the present one.
    if (dmp_.EscModel < 0 || dmp_.EscModel >= frxDMPrinters().Count())
        dmp_.EscModel = 0;
    PageBreaksCB->setChecked(dmp_.PageBreaks);
    OemCB->setChecked(dmp_.OEMConvert);
    PseudoCB->setChecked(dmp_.GraphicFrames);
    // Neither this option nor the number of copies is kept in the ini file: one comes from the
    // filter, the other from the report's print options.
    SaveToFileCB->setChecked(dmp_.SaveToFile);
    EscCB->setCurrentIndex(dmp_.EscModel);
    CopiesE->setValue(report != nullptr ? report->PrintOptions()->Copies : 1);
}

void TfrxDMPExportDialog::StoreOptions()
{
    dmp_.SaveToFile = SaveToFileCB->isChecked();
    dmp_.SetCopies(CopiesE->value());
    dmp_.PageBreaks = PageBreaksCB->isChecked();
    dmp_.OEMConvert = OemCB->isChecked();
    dmp_.GraphicFrames = PseudoCB->isChecked();
    // The box reports -1 when the printer table is empty, and the stored index must not be
    // negative.
    dmp_.EscModel = std::max(EscCB->currentIndex(), 0);
    // The choices are saved whenever there is a report, whatever UseIniSettings says; that flag
    // only governs reading them back.
    if (auto* report = dynamic_cast<TfrxReport*>(dmp_.Report)) {
        const auto ini = report->GetIniFile();
        ini->WriteBool(QStringLiteral("DMP"), QStringLiteral("OEM"), dmp_.OEMConvert);
        ini->WriteBool(QStringLiteral("DMP"), QStringLiteral("GraphFrame"), dmp_.GraphicFrames);
        ini->WriteBool(QStringLiteral("DMP"), QStringLiteral("PageBreaks"), dmp_.PageBreaks);
        ini->WriteInteger(QStringLiteral("DMP"), QStringLiteral("PrinterType"), dmp_.EscModel);
    }
}

} // namespace vizadivive
