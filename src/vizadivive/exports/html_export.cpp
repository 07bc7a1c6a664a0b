/*
 * Turns a prepared report into HTML tables with a style sheet, picture files and, on request, a
 * frameset with page buttons. Start settles the names and sets up the export matrix, ExportObject
 * feeds it views, and WriteMatrixPage writes the result, called by Finish for the whole report or
 * by FinishPage for one page with Multipage. CellHtml makes a cell from a matrix object and writes
 * its picture on the way. FCurrentPage and FPicturesCount number the files, which go through
 * files_ and are committed at the end of Finish. The dialog copies its controls to and from the
 * filter's options.
 */
#include "vizadivive/exports/html_export.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/model/texts/html_tags.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace vizadivive {

namespace {

// Start puts these three lines into documentBegin_. The charset has to stay utf-8, as WriteLine
// encodes the text that way.
const QLatin1StringView kTransitional("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
const QLatin1StringView kContentType("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
const QLatin1StringView kGenerator("<meta name=\"Generator\" content=\"VizaDivive 5.0\">");

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Sizes and page breaks pass through
// here, so they are compared and written as whole pixels.
int Rnd(double value)
{
    return int(platform::RoundTiesToEven(value));
}

// Encodes the text as UTF-8 and ends it with CR LF, also when it is empty or holds several lines.
void WriteLine(platform::TStream& out, const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.append("\r\n", 2);
    out.WriteBuffer(bytes);
}

// Text for an attribute value or an element that takes no markup: every
// character that could end the value or start markup becomes an entity.
QString EscapeAttribute(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        // Control characters, line breaks among them, turn into one blank each, so a value stays
        // on one line.
        default: out += c.unicode() < 32 ? QChar(u' ') : c;
        }
    }
    return out;
}

// A text as the body of a script string in double quotes, inside a script
// element: nothing in it can end the string or the element.
QString ScriptString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
            || (u > 127 && u != 0x2028 && u != 0x2029)
            || QStringView(u" _-.,:;/?=#%@+~!()[]{}*$|^").contains(c);
        if (plain)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// A font name for a style sheet: plain names as they are, any other as a
// quoted string whose special characters are escaped.
QString CssFontFamily(const QString& name)
{
    // An empty name does not count as plain and comes out as an empty pair of quotes.
    bool plain = !name.isEmpty();
    for (const QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'));
    if (plain)
        return name;
    QString out = QStringLiteral("\"");
    // In a style sheet a backslash and hex digits name a character, and the blank behind them ends
    // the number, so a letter or digit that follows is not read as part of it: an apostrophe
    // becomes \27 and a blank. Hyphen and underscore, plain above, are escaped here too.
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' '))
            out += c;
        else
            out += QStringLiteral("\\%1 ").arg(int(c.unicode()), 0, 16);
    }
    return out + QLatin1Char('"');
}

// A path as a link: "/" separators, every character a URL path does not
// take as it is percent-encoded (UTF-8), so a file named with blanks, "#"
// or Chinese characters is still found.
QString ToURL(const QString& path)
{
    // The colon stays as it is for drive letters such as C:/. The name a b#1.html becomes
    // a%20b%231.html.
    return QString::fromLatin1(QUrl::toPercentEncoding(QDir::fromNativeSeparators(path), "/:"));
}

// Whether a link from the report's data may be written as one: the web and
// mail schemes and anchors. Anything else (scripts, local files, unknown
// schemes) stays visible as text.
bool IsSafeLink(const QString& url)
{
    static const QLatin1StringView allowed[] = {QLatin1StringView("http:"), QLatin1StringView("https:"),
                                                QLatin1StringView("mailto:"), QLatin1StringView("#")};
    // The prefix has to stand at the very start, so CellHtml trims the text before asking. Case
    // does not matter: HTTP: passes as well.
    for (const QLatin1StringView prefix : allowed)
        if (url.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// A colour keeps red in its lowest byte, so the bytes are written in reverse: 0x0000FF gives
// ff0000 and 0xFF8000 gives 0080ff. The top byte is dropped.
QString ColorToHex(platform::TColor color)
{
    const quint32 c = quint32(color);
    return QStringLiteral("%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// Wraps one run of equally formatted characters from the inside out. The text is escaped before
// the first tag goes round it, since escaping later would turn the tags themselves into text. Bold
// ends up innermost and the colour outermost.
QString FormatRun(const QString& run, const TfrxHTMLTag& tag)
{
    QString s = TfrxHTMLExport::EscapeHTML(run);
    if (tag.Style & platform::fsBold)
        s = QLatin1String("<b>") + s + QLatin1String("</b>");
    if (tag.Style & platform::fsItalic)
        s = QLatin1String("<i>") + s + QLatin1String("</i>");
    if (tag.Style & platform::fsUnderline)
        s = QLatin1String("<u>") + s + QLatin1String("</u>");
    if (tag.Style & platform::fsStrikeOut)
        s = QLatin1String("<s>") + s + QLatin1String("</s>");
    if (tag.SubType == TSubStyle::ssSubscript)
        s = QLatin1String("<sub>") + s + QLatin1String("</sub>");
    else if (tag.SubType == TSubStyle::ssSuperscript)
        s = QLatin1String("<sup>") + s + QLatin1String("</sup>");
    // Colour 0, black, gets no span, so such a run shows the colour of the text around it.
    if (tag.Color != 0)
        s = QLatin1String("<span style=\"color:#") + ColorToHex(tag.Color) + QLatin1String("\">") + s
            + QLatin1String("</span>");
    return s;
}

// CellHtml ends each memo line with CR LF; taking off the last pair keeps a one-line text from
// ending in a line break. Just one pair goes, so a text whose last line is empty keeps the break
// before that line.
QString StripTrailingLineBreak(const QString& text)
{
    if (text.size() > 1 && text.endsWith(QLatin1String("\r\n")))
        return text.left(text.size() - 2);
    return text;
}

// A style sheet has fewer line kinds than a frame, so the mixed dash and dot styles fold into
// dashed or dotted, and a style not listed becomes solid.
QString FrameStyleToCSS(TfrxFrameStyle style)
{
    switch (style) {
    case TfrxFrameStyle::fsDash:
    case TfrxFrameStyle::fsDashDot: return QStringLiteral("dashed");
    case TfrxFrameStyle::fsDot:
    case TfrxFrameStyle::fsDashDotDot:
    case TfrxFrameStyle::fsAltDot: return QStringLiteral("dotted");
    case TfrxFrameStyle::fsDouble:
    case TfrxFrameStyle::fsSquare: return QStringLiteral("double");
    default: return QStringLiteral("solid");
    }
}

// side comes with its hyphens, as in -left-, so that the prefix plus color, style or width makes a
// full property name.
QString BorderToCSS(const TfrxFrameLine& line, const char* side)
{
    // A double line takes three times its width, which leaves room for two strokes and a gap, the
    // others 1.2 times. A solid line of 1 gives 1.2 and so 1px, a double one 3px. A result between
    // 0 and 1 is raised to 1, or a line of 0.4, which comes to 0.48, would round to 0px and
    // vanish.
    double w = line.Width() * (line.Style() == TfrxFrameStyle::fsDouble ? 3 : 1.2);
    if (w > 0 && w < 1)
        w = 1;
    const QString prefix = QLatin1String(" border") + QLatin1String(side);
    return prefix + QLatin1String("color:") + frxColorToHTML(quint32(line.Color())) + QLatin1Char(';') + prefix
        + QLatin1String("style: ") + FrameStyleToCSS(line.Style()) + QLatin1Char(';') + prefix
        + QLatin1String("width: ") + QString::number(Rnd(w)) + QLatin1String("px;");
}

// The alignment values serve as indexes, so both tables have to keep the order of the
// enumerations. The mask and the remainder keep the index inside tables of four and three entries.
QString AlignToCSS(const TfrxIEMStyle& style)
{
    static const char* const horizontal[] = {"Left", "Right", "Center", "Justify"};
    static const char* const vertical[] = {"Top", "Bottom", "Middle"};
    return QStringLiteral(" text-align: %1; vertical-align: %2;")
        .arg(QLatin1String(horizontal[int(style.HAlign) & 3]), QLatin1String(vertical[int(style.VAlign) % 3]));
}

// The navigator page; %1 … %12 are its values.
const char* const kNavigatorPage = R"nav(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"><meta name="Generator" content="VizaDivive 5.0"><title></title><style type="text/css"><!--
body { font-family: Tahoma; font-size: 8px; font-weight: bold; font-style: normal; text-align: center; vertical-align: middle; margin-left: 0; margin-top: 4px }
input { text-align: center }
.nav { font: 9pt Tahoma; color: #283e66; font-weight: bold; text-decoration: none }
--></style>
<script language="javascript" type="text/javascript"><!--
var frPgCnt = %1;
var frRepName = "%2";
var frMultipage = %3;
var frPrefix = "%4";
function DoPage(PgN) {
  if ((PgN > 0) && (PgN <= frPgCnt) && (PgN != parent.frCurPage)) {
    if (frMultipage > 0)
      parent.mainFrame.location = frPrefix + PgN + ".html";
    else
      parent.mainFrame.location = frPrefix + "main.html#PageN" + PgN;
    UpdateNav(PgN);
  } else
    document.PgForm.PgEdit.value = parent.frCurPage;
}
function UpdateNav(PgN) {
  parent.frCurPage = PgN;
  document.PgForm.PgEdit.value = PgN;
  document.PgForm.bFirst.disabled = (PgN == 1);
  document.PgForm.bPrev.disabled = (PgN == 1);
  document.PgForm.bNext.disabled = (PgN == frPgCnt);
  document.PgForm.bLast.disabled = (PgN == frPgCnt);
}
function RefreshRep() { %5 }
function PrintRep() { %6 }
--></script></head>
<body bgcolor="#DDDDDD" text="#000000" onload="UpdateNav(parent.frCurPage)">
<form name="PgForm" action="#" onsubmit="DoPage(document.forms[0].PgEdit.value); return false;">
<table cellspacing="0" align="left" cellpadding="0" border="0" width="100%" summary="">
<tr valign="middle">
<td width="60" align="center"><input type="button" name="bFirst" class="nav" value="%7" onclick="DoPage(1)"></td>
<td width="60" align="center"><input type="button" name="bPrev" class="nav" value="%8" onclick="DoPage(Math.max(parent.frCurPage - 1, 1))"></td>
<td width="100" align="center"><input type="text" class="nav" name="PgEdit" value="parent.frCurPage" size="4"></td>
<td width="60" align="center"><input type="button" name="bNext" class="nav" value="%9" onclick="DoPage(parent.frCurPage + 1)"></td>
<td width="60" align="center"><input type="button" name="bLast" class="nav" value="%10" onclick="DoPage(frPgCnt)"></td>
<td width="20">&nbsp;</td>%11
<td align="right">%12: <script language="javascript" type="text/javascript">document.write(frPgCnt);</script></td>
<td width="10">&nbsp;</td>
</tr>
</table>
</form>
</body></html>)nav";

} // namespace

// --- the filter ---------------------------------------------------------------

const platform::TClassInfo& TfrxHTMLExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxHTMLExport>;
    using F = TfrxHTMLExport;
// Makes a yes/no property from a member. The property takes its name from the member's own, so
// renaming the member renames the property as well.
#define HTML_BOOL(name, value)                                                                                         \
    P::Bool(                                                                                                           \
        #name, [](const F& f) { return f.name; }, [](F& f, bool v) { f.name = v; })                                    \
        .Default(value)
    // Built on the first call and shared from then on. The three document lists are published as
    // objects. The picture type passes as a number and is clamped to 0 up to gpGIF on the way in,
    // so a number out of range cannot make an invalid value.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxHTMLExport"), TfrxCustomExportFilter::StaticClassInfo(),
        {
            HTML_BOOL(OpenAfterExport, false),
            HTML_BOOL(FixedWidth, true),
            HTML_BOOL(ExportPictures, true),
            HTML_BOOL(PicsInSameFolder, false),
            HTML_BOOL(ExportStyles, true),
            HTML_BOOL(Navigator, false),
            HTML_BOOL(Multipage, false),
            HTML_BOOL(MozillaFrames, false),
            HTML_BOOL(AbsLinks, false),
            HTML_BOOL(Background, false),
            HTML_BOOL(Centered, false),
            HTML_BOOL(EmptyLines, true),
            P::Object("HTMLDocumentBegin", &F::HTMLDocumentBegin),
            P::Object("HTMLDocumentBody", &F::HTMLDocumentBody),
            P::Object("HTMLDocumentEnd", &F::HTMLDocumentEnd),
            P::String(
                "URLTarget", [](const F& f) { return f.URLTarget; }, [](F& f, const QString& v) { f.URLTarget = v; }),
            HTML_BOOL(Print, false),
            P::Enum(
                 "PictureType", TypeInfoTfrxPictureType(), [](const F& f) { return int(f.PictureType); },
                 [](F& f, int v) { f.PictureType = TfrxPictureType(std::clamp(v, 0, int(gpGIF))); })
                .Default(gpPNG),
        });
#undef HTML_BOOL
    return info;
}

TfrxHTMLExport::TfrxHTMLExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    Init();
}

TfrxHTMLExport::TfrxHTMLExport(Unregistered tag) : TfrxCustomExportFilter(tag)
{
    Init();
}

std::unique_ptr<TfrxHTMLExport> TfrxHTMLExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxHTMLExport>(new TfrxHTMLExport(Unregistered{}));
}

TfrxHTMLExport::~TfrxHTMLExport() = default;

// Both constructors end here, so the lists and the background bitmap exist from then on and the
// code below uses them without a check. Files is kept when it has been made already.
void TfrxHTMLExport::Init()
{
    FilterDesc = Res("8210");
    DefaultExt = Res("8211");
    documentBegin_ = std::make_unique<platform::TStringList>();
    documentBody_ = std::make_unique<platform::TStringList>();
    documentEnd_ = std::make_unique<platform::TStringList>();
    background_ = std::make_unique<platform::TBitmap>();
    if (!Files)
        Files = std::make_unique<platform::TStringList>();
}

// The filter keeps the list and callers may change it in place. Start clears this list and the end
// list and fills them anew but leaves the body list alone, so lines for the body can be set before
// the export.
platform::TStrings* TfrxHTMLExport::HTMLDocumentBegin() const
{
    return documentBegin_.get();
}

platform::TStrings* TfrxHTMLExport::HTMLDocumentBody() const
{
    return documentBody_.get();
}

platform::TStrings* TfrxHTMLExport::HTMLDocumentEnd() const
{
    return documentEnd_.get();
}

QString TfrxHTMLExport::GetDescription() const
{
    return Res("HTMLexport");
}

// Leaves a slave export with one page file and its pictures beside it: whatever needs more pages,
// frames or a folder is switched off. Start calls this when it has to make up the file name,
// ShowModal before it shows the dialog.
void TfrxHTMLExport::SetSlaveOptions()
{
    OpenAfterExport = false;
    Navigator = false;
    Multipage = false;
    Background = false;
    ExportPictures = true;
    PicsInSameFolder = true;
}

// --- names ---------------------------------------------------------------------

QString TfrxHTMLExport::GetPicturePrefix() const
{
    const QString name = platform::NormalizePathDelimiters(FileName);
    if (PicsInSameFolder)
        return platform::ChangeFileExt(name, QStringLiteral("."));
    return platform::ChangeFileExt(name, QStringLiteral(".files")) + QLatin1Char('/');
}

QString TfrxHTMLExport::GetLinkPrefix() const
{
    // The same place as GetPicturePrefix, but seen from the page that holds the link, so the order
    // of the tests counts. The pages of Multipage and the navigator's main.html lie in the .files
    // folder together with the pictures and need no prefix; a single page lies beside that folder
    // and needs rep.files/ in front.
    const QString name = platform::ExtractFileName(platform::NormalizePathDelimiters(FileName));
    if (PicsInSameFolder)
        return platform::ChangeFileExt(name, QStringLiteral("."));
    if (Multipage)
        return {};
    // The x stands in for a file name, so that absolutePath gives the folder the pictures are in.
    if (AbsLinks)
        return QFileInfo(GetPicturePrefix() + QLatin1Char('x')).absolutePath() + QLatin1Char('/');
    if (Navigator)
        return {};
    return platform::ChangeFileExt(name, QStringLiteral(".files")) + QLatin1Char('/');
}

QString TfrxHTMLExport::GetFrameFolder() const
{
    // The frameset is the file at FileName itself, beside the .files folder, so Multipage and
    // Navigator do not shorten this prefix as they do in GetLinkPrefix.
    const QString name = platform::ExtractFileName(platform::NormalizePathDelimiters(FileName));
    if (PicsInSameFolder)
        return platform::ChangeFileExt(name, QStringLiteral("."));
    return platform::ChangeFileExt(name, QStringLiteral(".files")) + QLatin1Char('/');
}

QString TfrxHTMLExport::Title() const
{
    // Empty without a report. The name from the report's options comes first, then the file name
    // without folder and last extension: a/sales.2.xyz gives sales.2.
    const auto* report = dynamic_cast<const TfrxReport*>(Report);
    if (report == nullptr)
        return {};
    const QString name = report->ReportOptions()->Name();
    if (!name.isEmpty())
        return name;
    return QFileInfo(platform::NormalizePathDelimiters(report->FileName())).completeBaseName();
}

// --- the export ----------------------------------------------------------------

bool TfrxHTMLExport::Start()
{
    documentBegin_->Clear();
    documentEnd_->Clear();
    // With Server both lists stay empty, and WriteMatrixPage leaves out the title and the body tag
    // as well, so the output is a fragment and not a whole document.
    if (!Server) {
        documentBegin_->Add(kTransitional);
        documentBegin_->Add(QStringLiteral("<html><head>"));
        documentBegin_->Add(kContentType);
        documentBegin_->Add(kGenerator);
        documentEnd_->Add(QStringLiteral("</body></html>"));
    }
    // Clears what an earlier run left. started_ becomes true at the very end, so Finish does
    // nothing after a Start that returned false.
    Files->Clear();
    files_.Discard();
    started_ = false;
    auto* report = dynamic_cast<TfrxReport*>(Report);
    if (SlaveExport && FileName.isEmpty()) {
        SetSlaveOptions();
        FileName = frxSlaveExportFileName(*this, Res("8211"));
    }
    if (FileName.isEmpty() && Stream == nullptr)
        return false;
    // A bare file name goes into DefaultPath; a name with a folder, even a relative one, is left
    // as it is.
    if (!FileName.isEmpty() && platform::ExtractFilePath(FileName).isEmpty() && !DefaultPath.isEmpty())
        FileName = platform::IncludeTrailingPathDelimiter(DefaultPath) + FileName;
    FCurrentPage = 0;
    FPicturesCount = 0;
    // The matrix wants its settings before the first AddObject, so they are made here. Its
    // progress window is off with Multipage, where Prepare runs once per page. An Inaccuracy of
    // 0.5 merges edges less than half a unit apart, which saves the table hair-thin rows and
    // columns.
    FMatrix = frxNewExportMatrix(*this);
    FMatrix->SetReport(report);
    FMatrix->ShowProgress = !Multipage && ShowProgress;
    FMatrix->Inaccuracy = 0.5;
    FMatrix->RotatedAsImage = true;
    FMatrix->FramesOptimization = true;
    FMatrix->Background = Background;
    FMatrix->BackgroundImage = false;
    FMatrix->Printable = ExportNotPrintable;
    FMatrix->RichText = true;
    FMatrix->PlainRich = true;
    FMatrix->EmptyLines = EmptyLines;
    // A single stream has no room for further files, so the options that write them are turned
    // off, on the filter itself. Without ExportPictures, ExportObject passes on memos and lines
    // and no other views.
    if (Stream != nullptr) {
        Multipage = false;
        ExportPictures = false;
        Navigator = false;
    }
    started_ = true;
    return true;
}

void TfrxHTMLExport::StartPage(TfrxComponent*, int)
{
    // Pages count from 1. The count names the page files and ends as the total the navigator
    // shows. The background bitmap is emptied below, so a page without a background does not
    // inherit the one before.
    ++FCurrentPage;
    pageHasBackground_ = false;
    background_->SetSize(0, 0);
}

void TfrxHTMLExport::ExportObject(TfrxComponent* obj)
{
    // Views without the export flag are skipped, as is anything that arrives while there is no
    // matrix. Memos and lines go in whatever the options say; the other kinds depend on
    // ExportPictures.
    auto* view = dynamic_cast<TfrxView*>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0 || !FMatrix)
        return;
    if (dynamic_cast<TfrxCustomMemoView*>(view) != nullptr || dynamic_cast<TfrxLineView*>(view) != nullptr
        || ExportPictures)
        FMatrix->AddObject(view);
    // The view is painted shifted back by its own position, so its top left corner lands at 0, 0
    // of a bitmap of its size. WriteMatrixPage later saves that bitmap and names it in the body
    // tag.
    if (view->Name() == QLatin1String("_pagebackground") && ExportPictures && Background) {
        pageHasBackground_ = true;
        background_->SetSize(Rnd(view->Width()), Rnd(view->Height()));
        view->Draw(background_->Canvas(), 1, 1, -view->AbsLeft(), -view->AbsTop());
    }
}

void TfrxHTMLExport::FinishPage(TfrxComponent* page, int index)
{
    if (!FMatrix)
        return;
    // With Multipage the page is laid out, written and dropped right here, so the matrix holds one
    // page at a time. Otherwise the matrix gathers the whole report and the page is just noted in
    // it.
    if (Multipage) {
        if (frxExportTerminated(*this))
            return;
        // Clears the matrix however this block is left, or the next page's objects would join this
        // page's grid.
        struct ClearMatrix {
            TfrxIEMatrix& matrix;
            ~ClearMatrix() { matrix.Clear(); }
        } clear{*FMatrix};
        // Prepare runs inside the writer, so the exception for a page too large for the grid
        // reaches WriteFile, which closes the file as incomplete and reports it.
        WriteFile(GetPicturePrefix() + QString::number(FCurrentPage) + QLatin1String(".html"),
                  [this](platform::TStream& out) {
                      FMatrix->Prepare();
                      WriteMatrixPage(out);
                  });
        return;
    }
    // The matrix takes its present MaxHeight as the page break, so this has to come after the
    // page's last object. WriteMatrixPage ends a table at that height.
    if (auto* p = dynamic_cast<TfrxReportPage*>(page))
        FMatrix->AddPage(p->Orientation(), p->Width(), p->Height(), p->LeftMargin(), p->TopMargin(),
                         p->RightMargin(), p->BottomMargin(), p->MirrorMargins(), index);
}

platform::TStream& TfrxHTMLExport::CreateFile(const QString& fileName)
{
    // The name is listed before the file is made, so Files holds it even if Create throws.
    Files->Add(fileName);
    return files_.Create(fileName);
}

// Creates a file, lets write fill it and closes it as complete or incomplete. The inner handler
// closes the file after any exception and passes it on. The outer one catches platform exceptions,
// those from creating and closing included, marks the file set as failed and reports the error.
// Other exceptions go on to the caller.
void TfrxHTMLExport::WriteFile(const QString& fileName, const std::function<void(platform::TStream&)>& write)
{
    try {
        platform::TStream& out = CreateFile(fileName);
        try {
            write(out);
        } catch (...) {
            files_.CloseFile(out, false);
            throw;
        }
        files_.CloseFile(out, true);
    } catch (const platform::Exception& e) {
        files_.Fail();
        frxReportExportError(*this, e);
    }
}

bool TfrxHTMLExport::Cancelled() const
{
    return (FProgress && FProgress->Terminated()) || frxExportTerminated(*this);
}

void TfrxHTMLExport::Finish()
{
    if (!started_)
        return;
    // Cleared at once, so a second Finish without a new Start does nothing.
    started_ = false;
    // Runs on every way out, early returns and exceptions included: it drops the progress window,
    // frees the matrix and discards the file set.
    struct Release {
        TfrxHTMLExport& f;
        ~Release()
        {
            f.FProgress.reset();
            f.FMatrix.reset();
            f.files_.Discard();
        }
    } release{*this};
    if (frxExportTerminated(*this))
        return;
    // With Multipage the pages have been written by FinishPage, and just the frame files and the
    // commit remain.
    if (!Multipage) {
        // The window counts report pages; WriteMatrixPage ticks it at each page break it meets.
        if (ShowProgress) {
            FProgress = std::make_unique<TfrxProgress>();
            FProgress->Execute(FCurrentPage - 1, Res("ProgressWait"), true, true);
        }
        // One writer for both targets, the caller's stream and a file. The matrix is cleared as
        // soon as the writing ends, whether it worked or not.
        const auto write = [this](platform::TStream& out) {
            struct ClearMatrix {
                TfrxIEMatrix& matrix;
                ~ClearMatrix() { matrix.Clear(); }
            } clear{*FMatrix};
            WriteMatrixPage(out);
        };
        // The layout comes before the page file is created, so a layout that fails leaves no
        // half-written page. Fail is what makes the test below leave the function.
        try {
            FMatrix->Prepare();
        } catch (const platform::Exception& e) {
            files_.Fail();
            frxReportExportError(*this, e);
        }
        if (Cancelled() || files_.Failed())
            return;
        if (Stream != nullptr) {
            try {
                write(*Stream);
            } catch (const platform::Exception& e) {
                frxReportExportError(*this, e);
            }
        } else {
            // With the navigator the report goes to main.html, because FileName is taken by the
            // frameset.
            WriteFile(Navigator ? GetPicturePrefix() + QLatin1String("main.html") : FileName, write);
        }
        FProgress.reset();
        if (Cancelled())
            return;
    }
    // The frame files come last, when FCurrentPage holds the number of pages the buttons may
    // reach. With Server nav.html is left out, but the frameset is still written.
    if (Navigator && Stream == nullptr) {
        if (!Server)
            WriteFile(GetPicturePrefix() + QLatin1String("nav.html"),
                      [this](platform::TStream& out) { WriteNavigator(out); });
        WriteFile(FileName, [this](platform::TStream& out) { WriteFrameset(out); });
    }
    FMatrix.reset();
    // The caller's stream has its content by now, and there is nothing to commit or open.
    if (Stream != nullptr)
        return;
    try {
        if (!files_.Commit())
            return;
    } catch (const platform::Exception& e) {
        frxReportExportError(*this, e);
        return;
    }
    // With Multipage and no navigator nothing is written under FileName itself, so the first page
    // is opened instead.
    if (OpenAfterExport)
        frxOpenExportedFile(Multipage && !Navigator ? GetPicturePrefix() + QLatin1String("1.html") : FileName);
}

// --- writing a page --------------------------------------------------------------

void TfrxHTMLExport::WriteMatrixPage(platform::TStream& out)
{
    // Writes one document straight through: head, style sheet, body and one table per page of the
    // matrix. The matrix has to be prepared before, which both callers see to.
    TfrxIEMatrix& m = *FMatrix;
    WriteLine(out, documentBegin_->Text());
    // The script goes through parent for a page that may sit in the navigator's frame; outside a
    // frame parent is the page itself.
    if (Print)
        WriteLine(out, Server ? QStringLiteral("<script language=\"javascript\" type=\"text/javascript\"> print();</script>")
                              : QStringLiteral("<script language=\"javascript\" type=\"text/javascript\"> "
                                               "parent.focus(); parent.print();</script>"));
    if (!Server) {
        WriteLine(out, QLatin1String("<title>") + EscapeAttribute(Title()) + QLatin1String("</title>"));
    } else if (OnGetToolbarTemplate) {
        // The handler gets FCurrentPage and the number of prepared pages, 0 when there are no
        // preview pages, and its text is written as it comes, without escaping.
        auto* report = dynamic_cast<TfrxReport*>(Report);
        const int total = report != nullptr && report->PreviewPages() != nullptr ? report->PreviewPages()->Count() : 0;
        QString tmpl;
        OnGetToolbarTemplate(FCurrentPage, total, Multipage, Navigator, tmpl);
        WriteLine(out, tmpl);
    }
    // The class name is the style's index in the matrix, s0, s1 and so on, and CellHtml refers to
    // it by the object's StyleIndex. Both depend on ExportStyles, so a cell does not name a class
    // that was not written.
    if (ExportStyles) {
        WriteLine(out, QStringLiteral("<style type=\"text/css\"><!-- "));
        WriteLine(out, QStringLiteral(".page_break {page-break-before: always;}"));
        for (int i = 0; i < m.StylesCount(); ++i)
            WriteLine(out, StyleToCSS(i, *m.GetStyleById(i)));
        WriteLine(out, QStringLiteral("--></style>"));
    }
    if (!Server) {
        WriteLine(out, QStringLiteral("</head>"));
        // The body tag is spread over several lines so that the background can go between its
        // start and its closing bracket. WriteBackground creates the picture file while this
        // page's own file is still open.
        WriteLine(out, QStringLiteral("<body"));
        if (pageHasBackground_ && ExportPictures && !background_->Empty())
            WriteLine(out, QLatin1String(" background=\"") + EscapeAttribute(WriteBackground()) + QLatin1Char('"'));
        WriteLine(out, QStringLiteral(" bgcolor=\"#FFFFFF\" text=\"#000000\">"));
        WriteLine(out, documentBody_->Text());
    }
    WriteLine(out, QStringLiteral("<a name=\"PageN1\"></a>"));

    // The table tag and the width row are kept for reuse, as each page break with rows after it
    // opens another table with the same columns. The width row is 1px high and fixes the column
    // widths, which later rows with merged cells could not do.
    QString tableStart = QStringLiteral("<table");
    if (FixedWidth)
        tableStart += QStringLiteral(" width=\"%1\"").arg(Rnd(m.MaxWidth() - m.Left()));
    if (Centered)
        tableStart += QStringLiteral(" align=\"center\"");
    tableStart += QStringLiteral(" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"");
    QString widthRow = QStringLiteral("<tr style=\"height: 1px\">");
    // The matrix gives edges, and n edges make n - 1 columns: edges at 0, 50 and 120 give widths
    // of 50 and 70. With fewer than two edges there is no column, and one blank cell keeps the row
    // from being empty.
    if (m.Width() < 2)
        widthRow += QStringLiteral("<td/>");
    for (int c = 0; c + 1 < m.Width(); ++c)
        widthRow += QStringLiteral("<td width=\"%1\"/>").arg(Rnd(m.GetXPosById(c + 1) - m.GetXPosById(c)));
    widthRow += QStringLiteral("</tr>");
    WriteLine(out, tableStart + QLatin1Char('>'));
    WriteLine(out, widthRow);
    bool tableOpen = true;

    int page = 0;
    QString cells;
    for (int r = 0; r + 1 < m.Height(); ++r) {
        if (FProgress && FProgress->Terminated())
            break;
        // The height is divided by 1.03 and then rounded: 30 gives 29.13 and so 29px. A row that
        // comes to 0 is written as 1px below, so it does not lose its height altogether.
        const int h = Rnd((m.GetYPosById(r + 1) - m.GetYPosById(r)) / 1.03);
        bool endsPage = false;
        // A page ends with the first row whose lower edge reaches its break. Both sides are
        // rounded, so a break at 1047.4 is met by an edge at 1046.6, as both give 1047. With
        // Multipage the matrix has no pages, and this stays false.
        if (page < m.PagesCount() && Rnd(m.GetYPosById(r + 1)) >= Rnd(m.GetPageBreak(page))) {
            ++page;
            if (FProgress)
                FProgress->Tick();
            endsPage = true;
        }
        WriteLine(out, QStringLiteral("<tr style=\"height:%1px\">").arg(h == 0 ? 1 : h));
        cells.clear();
        for (int c = 0; c + 1 < m.Width(); ++c) {
            if (FProgress && FProgress->Terminated())
                break;
            const int id = m.GetCell(c, r);
            // No object covers this cell, but it still needs its place in the row, or the cells
            // after it would move left.
            if (id < 0) {
                cells += QLatin1String("<td/>");
                continue;
            }
            TfrxIEMObject* obj = m.GetObjectById(id);
            // An object over several cells is written at the first one met, its top left, and
            // marked through Counter; colspan and rowspan cover the rest. For an object of 2 by 2
            // cells the other three are passed over, as cells of their own would make the rows too
            // wide.
            if (obj == nullptr || obj->Counter != 0)
                continue;
            obj->Counter = 1;
            cells += CellHtml(*obj, id);
        }
        WriteLine(out, cells);
        WriteLine(out, QStringLiteral("</tr>"));
        // page has been advanced already, so the first break writes the anchor PageN2, where
        // CellHtml's links to page 2 lead. After the last row no new table is opened: with 5 edges
        // the last r is 3, and 3 + 2 is not below 5.
        if (endsPage) {
            WriteLine(out, QStringLiteral("</table>"));
            tableOpen = false;
            if (r + 2 < m.Height()) {
                WriteLine(out, QStringLiteral("<a name=\"PageN%1\"></a>").arg(page + 1));
                WriteLine(out, tableStart + QLatin1String(" class=\"page_break\">"));
                WriteLine(out, widthRow);
                tableOpen = true;
            }
        }
    }
    // A table a page break did not close (one page per file, no rows, a
    // cancel) is closed here.
    if (tableOpen)
        WriteLine(out, QStringLiteral("</table>"));
    WriteLine(out, documentEnd_->Text());
}

// Builds the whole cell for one object: spans, class, link, then text or picture. It should run
// once per object, which Counter in WriteMatrixPage ensures, as another call would export the
// picture again under a new number.
QString TfrxHTMLExport::CellHtml(TfrxIEMObject& obj, int id)
{
    int x = 0;
    int y = 0;
    int dx = 1;
    int dy = 1;
    FMatrix->GetObjectPos(id, x, y, dx, dy);
    QString text;
    // Each memo line gets CR LF, since EscapeHTML makes a line break from that pair and not from a
    // lone LF.
    for (const QString& line : obj.Memo)
        text += line + QLatin1String("\r\n");

    QString cell = QStringLiteral("<td");
    if (dx >= 2)
        cell += QStringLiteral(" colspan=\"%1\"").arg(dx);
    if (dy >= 2)
        cell += QStringLiteral(" rowspan=\"%1\"").arg(dy);
    if (ExportStyles)
        cell += QStringLiteral(" class=\"s%1\"").arg(obj.StyleIndex);
    // This holds for an empty text too, and so for a picture without a memo. At the usual font
    // size the line of a blank cell could stretch a low row.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 32; }))
        cell += QStringLiteral(" style=\"font-size:1px\"");
    cell += QLatin1Char('>');

    QString link;
    if (!obj.URL.isEmpty()) {
        if (obj.URL.startsWith(QLatin1Char('@'))) {
            // A page of this report; anything but a page number is no link.
            bool number = false;
            const QString rest = obj.URL.mid(1).trimmed();
            // The text @3 leads to 3.html behind the link prefix with Multipage, else to the
            // anchor PageN3 that WriteMatrixPage sets. @0, @-1 and @x give no link.
            const int pageNo = rest.toInt(&number);
            if (number && pageNo > 0)
                link = Multipage ? ToURL(GetLinkPrefix() + QString::number(pageNo) + QLatin1String(".html"))
                                 : QStringLiteral("#PageN%1").arg(pageNo);
        } else if (IsSafeLink(obj.URL.trimmed())) {
            // Characters a link may not hold (blanks, quotes, brackets, any
            // beyond ASCII) are percent-encoded, as a browser would send them.
            link = QString::fromLatin1(QUrl(obj.URL.trimmed(), QUrl::TolerantMode).toEncoded());
        }
    }
    // The encoded link is escaped once more for the attribute, since encoding leaves characters
    // such as the ampersand as they are.
    if (!link.isEmpty()) {
        cell += QLatin1String("<a href=\"") + EscapeAttribute(link) + QLatin1Char('"');
        if (!URLTarget.isEmpty())
            cell += QLatin1String(" target=\"") + EscapeAttribute(URLTarget) + QLatin1Char('"');
        cell += QLatin1Char('>');
    }

    if (obj.IsText) {
        // A text that is empty without its last line break gets a hard blank, as some browsers
        // draw no borders round a cell without content.
        const QString shown = StripTrailingLineBreak(text);
        if (shown.isEmpty())
            cell += QLatin1String("&nbsp;");
        else
            cell += obj.HTMLTags ? TaggedTextToHTML(shown) : EscapeHTML(shown);
    } else if (platform::TBitmap* image = obj.Image(); image != nullptr && !image->Empty()) {
        cell += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"\">")
                    .arg(EscapeAttribute(PictureLink(*image)))
                    .arg(image->Width())
                    .arg(image->Height());
    }
    if (!link.isEmpty())
        cell += QLatin1String("</a>");
    return cell + QLatin1String("</td>");
}

// Writes a picture while the page that shows it is still open. It reports nothing itself: an
// exception closes the picture as incomplete and goes on to the WriteFile of that page, which does
// the same for the page and reports once.
void TfrxHTMLExport::WritePicture(const platform::TGraphic& picture, const QString& fileName)
{
    platform::TStream& out = CreateFile(fileName);
    try {
        frxSaveGraphicToStream(picture, out, PictureType);
    } catch (...) {
        files_.CloseFile(out, false);
        throw;
    }
    files_.CloseFile(out, true);
}

QString TfrxHTMLExport::PictureLink(const platform::TBitmap& bitmap)
{
    QString link;
    // A handler takes the picture over: no file is written here and its link is used as it comes.
    // The cast is needed because the handler takes a pointer that is not const.
    if (OnExportImage) {
        OnExportImage(const_cast<platform::TBitmap*>(&bitmap), PictureType, link);
        ++FPicturesCount;
        return link;
    }
    // The counter starts at 0 in Start and runs on across pages, so pages that share a folder do
    // not overwrite each other's pictures.
    const QString name =
        QLatin1String("img") + QString::number(FPicturesCount) + QLatin1Char('.') + frxPictureTypeExt(PictureType);
    const QString fileName = GetPicturePrefix() + name;
    WritePicture(bitmap, fileName);
    if (Server)
        link = QFileInfo(fileName).dir().dirName() + QLatin1Char('/');
    ++FPicturesCount;
    return ToURL(link + GetLinkPrefix() + name);
}

// Saves the bitmap ExportObject painted and returns its link, with the same two prefixes
// PictureLink uses, one for the place on disk and one for the link.
QString TfrxHTMLExport::WriteBackground()
{
    // Each page's background has a file of its own, so a page file keeps
    // showing its own.
    const QString name = QLatin1String("backgrnd") + QString::number(FCurrentPage) + QLatin1Char('.')
        + frxPictureTypeExt(PictureType);
    WritePicture(*background_, GetPicturePrefix() + name);
    return ToURL(GetLinkPrefix() + name);
}

// --- texts ---------------------------------------------------------------------------

QString TfrxHTMLExport::EscapeHTML(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        // CR LF becomes one line break: the CR is dropped and the LF looks back for it. An LF
        // alone is kept, and a browser shows it as a blank.
        case u'\r': break;
        case u'\n': out += i > 0 && text.at(i - 1) == QLatin1Char('\r') ? QStringLiteral("<br>") : QString(c); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// Turns a text with tags into elements. ExpandHTMLTags gives records of a position and its
// formatting, and neighbours with equal style, colour and sub type are gathered into one run, so a
// bold word becomes one element and not one per letter.
QString TfrxHTMLExport::TaggedTextToHTML(const QString& text)
{
    TfrxHTMLTagsList tags;
    QString plain = text;
    tags.ExpandHTMLTags(plain);
    QString out;
    QString run;
    const TfrxHTMLTag* previous = nullptr;
    for (const TfrxHTMLTags& line : tags.Lines()) {
        for (const TfrxHTMLTag& tag : line) {
            if (previous != nullptr
                && (tag.Style != previous->Style || tag.Color != previous->Color || tag.SubType != previous->SubType)) {
                out += FormatRun(run, *previous);
                run.clear();
            }
            // The position is looked up in the original text and not in plain, the copy handed to
            // ExpandHTMLTags. One past the end gives a blank.
            run += tag.Position < text.size() ? text.at(tag.Position) : QChar(u' ');
            previous = &tag;
        }
    }
    // The loop writes a run when the next one starts, so the last is still waiting here.
    if (previous != nullptr && !run.isEmpty())
        out += FormatRun(run, *previous);
    return out;
}

// Encodes everything but ASCII letters and digits. Characters up to 255 become a single byte and
// not UTF-8: U+00E9 gives %E9 and a blank %20, while the euro sign, U+20AC, gives %E2%82%AC.
QString TfrxHTMLExport::URLEncode(const QString& text)
{
    QString out;
    const auto hex = [&out](uint byte) { out += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
            out += c;
        } else if (u <= 255) {
            hex(u);
        } else {
            // Characters past Latin-1 as their UTF-8 bytes, a surrogate pair whole.
            const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
            // The cast to quint8 matters where char is signed: a byte above 127 would be negative
            // and turn into a huge number.
            for (const char byte : text.mid(i, n).toUtf8())
                hex(uint(quint8(byte)));
            // Steps over the second half of a surrogate pair, already written with the first.
            i += n - 1;
        }
    }
    return out;
}

// Makes the rule for the class named s and the index, the name CellHtml puts on its cells. A style
// without a font leaves the font properties out.
QString TfrxHTMLExport::StyleToCSS(int index, const TfrxIEMStyle& style)
{
    QStringList lines{QStringLiteral(".s%1 {").arg(index)};
    if (style.Font) {
        const platform::TFont& font = *style.Font;
        lines << QLatin1String(" font-family: ") + CssFontFamily(font.Name()) + QLatin1Char(';');
        // Points to pixels at 96 per inch: 12 points give 16px, and 10 points give 13.33 and so
        // 13px.
        lines << QStringLiteral(" font-size: %1px;").arg(Rnd(font.Size() * 96.0 / 72.0));
        QString color = QLatin1String(" color: ") + frxColorToHTML(quint32(font.Color())) + QLatin1Char(';');
        const quint8 fs = font.Style();
        if (fs & platform::fsBold)
            color += QLatin1String(" font-weight: bold;");
        color += (fs & platform::fsItalic) ? QLatin1String(" font-style: italic;") : QLatin1String(" font-style: normal;");
        // Underline and strike-out share one declaration, since a second text-decoration would
        // replace the first.
        if (fs & platform::fsUnderline) {
            color += QLatin1String(" text-decoration: underline");
            if (fs & platform::fsStrikeOut)
                color += QLatin1String(" line-through");
            color += QLatin1Char(';');
        } else if (fs & platform::fsStrikeOut) {
            color += QLatin1String(" text-decoration: line-through;");
        }
        lines << color;
    }
    if (style.Color == platform::clNone)
        lines << QStringLiteral(" background-color: transparent;");
    else
        lines << QLatin1String(" background-color: ") + frxColorToHTML(quint32(style.Color)) + QLatin1Char(';');
    if (style.ParagraphGap > 0)
        lines << QLatin1String("  text-indent: ") + frxFloatToText(style.ParagraphGap) + QLatin1String("px;");
    // FrameTyp has one bit per side. Once one is set, all four sides are written: with 5, left (1)
    // and top (4) get their lines, right and bottom an explicit 0px. At 0 nothing is said about
    // borders.
    if (style.FrameTyp != 0) {
        const struct {
            quint8 bit;
            TfrxFrameLine* line;
            const char* side;
        } sides[] = {{ftLeft, style.LeftLine(), "-left-"},
                     {ftRight, style.RightLine(), "-right-"},
                     {ftTop, style.TopLine(), "-top-"},
                     {ftBottom, style.BottomLine(), "-bottom-"}};
        for (const auto& side : sides)
            lines << ((style.FrameTyp & side.bit) ? BorderToCSS(*side.line, side.side)
                                                  : QLatin1String(" border") + QLatin1String(side.side)
                              + QLatin1String("width: 0px;"));
    }
    lines << AlignToCSS(style) << QStringLiteral("}");
    return lines.join(QLatin1String("\r\n"));
}

// --- the navigator and the frameset --------------------------------------------------

void TfrxHTMLExport::WriteNavigator(platform::TStream& out)
{
    const auto* report = dynamic_cast<const TfrxReport*>(Report);
    // The report is named relative to ReportPath: with /srv/ the file /srv/a/b.xyz becomes a/b.xyz
    // and is then encoded as a%2Fb%2Exyz. Just the first match is cut.
    QString reportFile = report != nullptr ? report->FileName() : QString();
    if (!ReportPath.isEmpty())
        if (const qsizetype at = reportFile.indexOf(ReportPath); at >= 0)
            reportFile.remove(at, ReportPath.size());
    const QString reportName = URLEncode(reportFile);
    const QString name = platform::ExtractFileName(platform::NormalizePathDelimiters(FileName));
    // The script gets this as frPrefix with PicsInSameFolder, for names such as rep.1.html.
    // Otherwise nav.html lies in one folder with the pages and the prefix is empty.
    const QString prefix = platform::ChangeFileExt(name, QStringLiteral("."));
    // With templates the handler supplies the whole page; when none is set, nothing is written to
    // the file.
    if (UseTemplates) {
        if (OnGetNavTemplate) {
            QString tmpl;
            OnGetNavTemplate(reportName, Multipage, PicsInSameFolder, prefix, FCurrentPage, tmpl);
            out.WriteBuffer(tmpl.toUtf8());
        }
        return;
    }
    // Without a RefreshLink the button builds its address from frRepName and frMultipage, which
    // the page's own script sets. A given link goes between quotes in the script, hence
    // ScriptString.
    const QString refresh =
        RefreshLink.isEmpty()
            ? QStringLiteral("parent.location = \"result?report=\" + frRepName + \"&multipage=\" + frMultipage;")
            : QStringLiteral("parent.location = \"%1\";").arg(ScriptString(RefreshLink));
    const QString print = PrintLink.isEmpty()
        ? QStringLiteral("parent.mainFrame.focus(); parent.mainFrame.print();")
        : QStringLiteral("parent.location = \"%1\";").arg(ScriptString(PrintLink));
    QString page = QString::fromUtf8(kNavigatorPage);
    page.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Filled in one pass, so a value is never read as a place holder.
    const QStringList values = {QString::number(FCurrentPage),
                                ScriptString(reportName),
                                Multipage ? QStringLiteral("1") : QStringLiteral("0"),
                                ScriptString(PicsInSameFolder ? prefix : QString()),
                                refresh,
                                print,
                                EscapeAttribute(Res("HTMLNavFirst")),
                                EscapeAttribute(Res("HTMLNavPrev")),
                                EscapeAttribute(Res("HTMLNavNext")),
                                EscapeAttribute(Res("HTMLNavLast")),
                                QString(),
                                EscapeAttribute(Res("HTMLNavTotal"))};
    QString filled;
    for (qsizetype i = 0; i < page.size(); ++i) {
        // A place holder has one digit, or two where these make at most 12: %12 is the twelfth
        // value, while %13 would be the first one followed by a 3. A percent sign without a digit,
        // as in 100%, is copied.
        if (page.at(i) == QLatin1Char('%') && i + 1 < page.size() && page.at(i + 1).isDigit()) {
            int n = page.at(i + 1).digitValue();
            qsizetype used = 2;
            if (i + 2 < page.size() && page.at(i + 2).isDigit() && n * 10 + page.at(i + 2).digitValue() <= 12) {
                n = n * 10 + page.at(i + 2).digitValue();
                used = 3;
            }
            // Place holders count from 1 and the list from 0. A number outside the list, such as
            // %0, gives an empty text.
            filled += values.value(n - 1);
            i += used - 1;
        } else {
            filled += page.at(i);
        }
    }
    WriteLine(out, filled);
}

void TfrxHTMLExport::WriteFrameset(platform::TStream& out)
{
    // Both frames are addressed through this folder, so it has to lead to where Finish put the
    // files: rep.files/nav.html or, with PicsInSameFolder, rep.nav.html.
    const QString folder = ToURL(GetFrameFolder());
    if (UseTemplates) {
        if (OnGetMainTemplate) {
            QString tmpl;
            OnGetMainTemplate(Title(), folder, Multipage, Navigator, tmpl);
            out.WriteBuffer(tmpl.toUtf8());
        }
        return;
    }
    WriteLine(out, QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
                                  "\"http://www.w3.org/TR/html4/frameset.dtd\">"));
    WriteLine(out, QStringLiteral("<html><head>"));
    WriteLine(out, QLatin1String("<title>") + EscapeAttribute(Title()) + QLatin1String("</title>"));
    WriteLine(out, kContentType);
    // frCurPage lives in the frameset, so it outlasts the pages loaded into the frames; the
    // navigator reads and sets it as parent.frCurPage. Its script also relies on the frame name
    // mainFrame below, so these names have to change together.
    WriteLine(out, QStringLiteral(
                       "<script language=\"javascript\" type=\"text/javascript\"> var frCurPage = 1;</script></head>"));
    WriteLine(out, QStringLiteral("<frameset rows=\"32,*\" cols=\"*\">"));
    WriteLine(out, QLatin1String("<frame name=\"topFrame\" src=\"") + EscapeAttribute(folder)
                       + QLatin1String("nav.html\" noresize scrolling=\"no\">"));
    WriteLine(out, QLatin1String("<frame name=\"mainFrame\" src=\"") + EscapeAttribute(folder)
                       + (Multipage ? QLatin1String("1.html\">") : QLatin1String("main.html\">")));
    WriteLine(out, QStringLiteral("</frameset>"));
    WriteLine(out, QStringLiteral("</html>"));
}

// --- the dialog ----------------------------------------------------------------------

int TfrxHTMLExport::ShowModal()
{
    // An export to the caller's stream goes ahead without a dialog, with the options as they
    // stand.
    if (Stream != nullptr)
        return mrOk;
    // Done before the dialog is made, so that it starts from the slave values.
    if (SlaveExport)
        SetSlaveOptions();
    TfrxHTMLExportDialog dialog(*this);
    return dialog.Execute();
}

// Places the controls at fixed positions in the base dialog's quality group. The states set here
// are first values, which LoadOptions replaces with the filter's.
TfrxHTMLExportDialog::TfrxHTMLExportDialog(TfrxHTMLExport& filter)
    : TfrxExportDialog(filter, "TfrxHTMLExportDialog", "8200", 290, 302, "8210", "8211"), html_(filter)
{
    GroupQuality->setTitle(Res("8"));
    const auto box = [this](const char* name, const char* key, int left, int top) {
        QCheckBox* check = AddCheckBox(name, key, left, top);
        check->setFixedWidth(128);
        check->setChecked(true);
        return check;
    };
    StylesCB = box("StylesCB", "8202", 12, 20);
    PicsSameCB = box("PicsSameCB", "8204", 12, 40);
    FixWidthCB = box("FixWidthCB", "8205", 12, 60);
    NavigatorCB = box("NavigatorCB", "8206", 148, 20);
    MultipageCB = box("MultipageCB", "8207", 148, 40);
    BackgrCB = box("BackgrCB", "8209", 148, 60);
    PicturesL = new QLabel(Res("8203"), GroupQuality);
    PicturesL->setObjectName(QStringLiteral("PicturesL"));
    PicturesL->setGeometry(12, 88, 60, 17);
    PFormatCB = new QComboBox(GroupQuality);
    PFormatCB->setObjectName(QStringLiteral("PFormatCB"));
    PFormatCB->setGeometry(76, 85, 100, 21);
    PFormatCB->setEditable(false);
    // LoadOptions and StoreOptions go by the position in this list: 0 means no pictures, 1 to 3
    // are the formats. A change of order has to be made in all three places.
    PFormatCB->addItems({Res("8313"), QStringLiteral("JPEG"), QStringLiteral("BMP"), QStringLiteral("GIF")});
    PFormatCB->setCurrentIndex(1);
    PicturesL->setBuddy(PFormatCB);
    // Not a new box but the base dialog's own, under a second name and with another text.
    OpenAfterCB = OpenCB;
    OpenAfterCB->setObjectName(QStringLiteral("OpenAfterCB"));
    OpenAfterCB->setText(Res("8201"));
    OpenAfterCB->setFixedWidth(160);
    OpenAfterCB->setChecked(true);
    MirrorForRightToLeft();
}

void TfrxHTMLExportDialog::LoadOptions()
{
    // These four options are settled by SetSlaveOptions, so their boxes are disabled. StoreOptions
    // still reads them, which is why they are filled from the filter below like the others.
    if (html_.SlaveExport) {
        MultipageCB->setEnabled(false);
        BackgrCB->setEnabled(false);
        NavigatorCB->setEnabled(false);
        PicsSameCB->setEnabled(false);
    }
    StylesCB->setChecked(html_.ExportStyles);
    PicsSameCB->setChecked(html_.PicsInSameFolder);
    if (!html_.ExportPictures)
        PFormatCB->setCurrentIndex(0);
    else if (html_.PictureType == gpBMP)
        PFormatCB->setCurrentIndex(2);
    else if (html_.PictureType == gpGIF)
        PFormatCB->setCurrentIndex(3);
    else
        PFormatCB->setCurrentIndex(1);
    OpenAfterCB->setChecked(html_.OpenAfterExport);
    FixWidthCB->setChecked(html_.FixedWidth);
    NavigatorCB->setChecked(html_.Navigator);
    MultipageCB->setChecked(html_.Multipage);
    BackgrCB->setChecked(html_.Background);
}

void TfrxHTMLExportDialog::StoreOptions()
{
    html_.ExportStyles = StylesCB->isChecked();
    html_.PicsInSameFolder = PicsSameCB->isChecked();
    const int item = PFormatCB->currentIndex();
    html_.ExportPictures = item > 0;
    // Position 0 has switched the pictures off and leaves the type at gpPNG. The clamp covers the
    // index -1, which a combo box gives when nothing is selected.
    static const TfrxPictureType types[] = {gpPNG, gpJPG, gpBMP, gpGIF};
    html_.PictureType = types[std::clamp(item, 0, 3)];
    html_.OpenAfterExport = OpenAfterCB->isChecked();
    html_.FixedWidth = FixWidthCB->isChecked();
    html_.Multipage = MultipageCB->isChecked();
    html_.Navigator = NavigatorCB->isChecked();
    html_.Background = BackgrCB->isChecked();
}

} // namespace vizadivive
