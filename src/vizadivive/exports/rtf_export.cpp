/*
 * Turns a report into one RTF document of table rows. Start opens the target and creates an export
 * matrix, ExportObject and FinishPage fill it with views and page geometry, and Finish prepares
 * it, writes the document and releases everything. The font and colour tables stand before the
 * cells that refer to them by number, so PrepareTables walks all matrix objects first and merges
 * rich texts into those tables. WriteRows then goes through the matrix row by row and uses each
 * object's Counter to tell a cell's first row from its continuation. Control words are cached per
 * style, by the style's address, so the caches live no longer than the matrix.
 */
#include "vizadivive/exports/rtf_export.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/exports/rtf_tree.h"
#include "vizadivive/model/texts/html_tags.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace vizadivive {

namespace {

// WriteRows goes over the same matrix once for each of these. The header and footer passes run
// only for hfPrint; page breaks and tableOpen_ belong to the body pass alone.
enum TPass { passHeader, passFooter, passBody };

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int Rnd(double value)
{
    return int(platform::RoundTiesToEven(value));
}

QByteArray Num(qint64 value)
{
    return QByteArray::number(value);
}

// Bytes, numbers and control words with their numbers, added to out.
void Put(std::string& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), std::size_t(bytes.size()));
}

void PutNumber(std::string& out, qint64 value)
{
    // The longest qint64 takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code needs no look.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

// No delimiter follows the number: \\fs and 20 give \\fs20. What is appended next must be a
// control word or a brace, or the caller adds a space first, as AppendTextCell does before the
// text.
void PutWord(std::string& out, std::string_view word, qint64 value)
{
    out += word;
    PutNumber(out, value);
}

// Blank as QByteArray::trimmed sees it.
bool IsBlank(std::string_view text)
{
    // True for an empty text as well, so AppendTextCell leaves out the paragraph words for an
    // empty cell.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

QString StripTrailingLineBreak(const QString& text)
{
    // Takes off one line break at most, the one MemoText puts after the last line; a memo that
    // ends in an empty line keeps the break before it.
    if (text.size() > 1 && text.endsWith(QLatin1String("\r\n")))
        return text.left(text.size() - 2);
    return text;
}

// The code page bytes under a font of a character set stand in, as RTF
// readers take it: the Western page for 0, the document's \\ansicpg for 1
// and for a set without a page of its own; 0 for the symbol set, whose bytes
// are glyphs.
int CodePageOfCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case platform::ANSI_CHARSET: return 1252;
    case platform::DEFAULT_CHARSET: return ansiCodePage;
    case platform::SYMBOL_CHARSET: return 0;
    default: break;
    }
    // A character set that the platform does not know raises an exception, and one whose page is
    // not installed is caught by the check; both end at the document's code page.
    try {
        const int codePage = platform::CharsetToCodePage(charset);
        return platform::IsCodePageSupported(codePage) ? codePage : ansiCodePage;
    } catch (const platform::Exception&) {
        return ansiCodePage;
    }
}

// A font name for the font table: in its character set's code page where
// that has the characters, otherwise as Unicode escapes, so every reader
// finds the same face; braces and backslashes cannot end the entry.
QByteArray FontNameToRTF(const QString& name, int charset)
{
    const int codePage = CodePageOfCharset(charset, platform::AnsiCodePage());
    QByteArray out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Braces and backslashes are part of the RTF syntax, so they are escaped before any code
        // page comes into play; the remaining ASCII characters can go out as they are.
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c.unicode());
            continue;
        }
        if (c.unicode() < 128) {
            out += char(c.unicode());
            continue;
        }
        const QString one(c);
        QByteArray bytes;
        if (codePage > 0)
            bytes = platform::UnicodeToCodePage(one, codePage);
        // The way there and back must give the same character. This catches a conversion that puts
        // a question mark or a similar letter in its place; such a character is written as an
        // escape, as is everything when the code page is 0.
        if (!bytes.isEmpty() && bytes != "?" && platform::CodePageToUnicode(bytes, codePage) == one)
            out += bytes;
        else
            out += TfrxRTFExport::UnicodeToRTF(one);
    }
    return out;
}

// Groups of a rich text whose bytes are no text of the document.
bool IsDestination(const TGmlNode& group)
{
    static const char* const words[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",
                                        "object",  "objdata",  "listtable",  "listoverridetable"};
    // The first child alone decides, since every path through the loop body returns:
    // {\\*\\generator ...} and {\\fonttbl ...} are destinations, {\\f0 text} is not, and an empty
    // group is not either.
    for (const TGmlNode* child : group.SubNodes()) {
        if (const auto* symbol = dynamic_cast<const TGmlRtfSymbol*>(child); symbol != nullptr && symbol->Symbol == '*')
            return true;
        if (dynamic_cast<const TGmlRtfControl*>(child) == nullptr)
            return false;
        const QByteArray word = child->Header();
        return std::any_of(std::begin(words), std::end(words), [&word](const char* w) { return word == w; });
    }
    return false;
}

// Rewrites the characters of a rich text as "\\u" escapes with one "?" each
// for readers without them. The text's bytes stand in the code pages of its
// own fonts, which the document's font table cannot promise to keep (a
// name already there keeps the character set it came with), so only
// characters beyond ASCII reach every reader as they were written.
class TUnicodeRewriter {
public:
    explicit TUnicodeRewriter(TGmlRtf& doc) : doc_(doc)
    {
        // The code page has to be known before the loop over the fonts, because CodePageOfCharset
        // falls back to it.
        if (const auto* cpg = dynamic_cast<const TGmlRtfControl*>(doc.Root()->Find("ansicpg"));
            cpg != nullptr && cpg->HasValue() && platform::IsCodePageSupported(cpg->Value()))
            ansiCodePage_ = cpg->Value();
        if (const auto* deff = dynamic_cast<const TGmlRtfControl*>(doc.Root()->Find("deff"));
            deff != nullptr && deff->HasValue())
            defaultFont_ = deff->Value();
        // When two fonts share a number the first one counts, the same rule MergeRichText uses
        // when it renumbers the fonts.
        for (int i = 0; i < doc.FontsCount(); ++i)
            codePages_.try_emplace(doc.Font(i)->Index(), CodePageOfCharset(doc.Font(i)->Charset(), ansiCodePage_));
    }

    void Rewrite()
    {
        State state{defaultFont_, 1};
        Group(*doc_.Root(), state);
        // Group has replaced the child lists, and MergeRichText goes on to ask a node for its
        // parent and its place there.
        doc_.Root()->UpdateParent();
    }

private:
    struct State {
        int Font;
        int Fallback; // \\uc: the characters that stand for one \\u
    };

    // A font number that the text's own table does not list is read in the text's document code
    // page.
    int CodePage(int font) const
    {
        const auto at = codePages_.find(font);
        return at != codePages_.end() ? at->second : ansiCodePage_;
    }

    // Rebuilds the child list of one group. Neighbouring text and \\'xx nodes are gathered and
    // decoded together, because a double-byte character may be spread over two \\'xx nodes and
    // neither half means anything alone. Any other node first writes out what was gathered, which
    // keeps the order and uses the font that was current for that text.
    void Group(TGmlNode& group, State state)
    {
        std::vector<TGmlNode*> out;
        QByteArray bytes; // text not yet written, in the current font's code page
        std::vector<TGmlNode*> pending; // the nodes it came from
        int skip = 0; // fallback characters of the last \\u still to drop
        const auto flush = [&] {
            const int codePage = CodePage(state.Font);
            const bool beyondAscii = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80; });
            // Plain ASCII reads the same in any font, and the bytes of a symbol font (code page 0)
            // are glyph numbers, not characters. In both cases the original nodes are kept
            // untouched.
            if (beyondAscii && codePage > 0)
                out.push_back(doc_.NewText(Escaped(platform::CodePageToUnicode(bytes, codePage))));
            else
                out.insert(out.end(), pending.begin(), pending.end());
            bytes.clear();
            pending.clear();
        };
        for (TGmlNode* child : group.SubNodes()) {
            if (auto* number = dynamic_cast<TGmlRtfNumber*>(child)) {
                if (skip > 0) {
                    --skip;
                    continue;
                }
                bytes += char(number->Value());
                pending.push_back(child);
                continue;
            }
            if (dynamic_cast<TGmlRtfText*>(child) != nullptr) {
                QByteArray body = child->Body();
                // Raw line breaks in RTF source are layout and not text. They must go before the
                // fallback characters are counted, or a break would use up one of them.
                body.removeIf([](char c) { return c == '\r' || c == '\n'; });
                if (skip > 0) {
                    const qsizetype dropped = std::min<qsizetype>(skip, body.size());
                    skip -= int(dropped);
                    body.remove(0, dropped);
                    if (body.isEmpty())
                        continue;
                    child = doc_.NewText(body);
                }
                bytes += body;
                pending.push_back(child);
                continue;
            }
            flush();
            // An escaped symbol is also one fallback character, so it is dropped before it can
            // reach the output.
            if (dynamic_cast<TGmlRtfSymbol*>(child) != nullptr && skip > 0) {
                --skip;
                continue;
            }
            // Any other control word or group ends the fallback, even when fewer characters than
            // announced have come.
            skip = 0;
            out.push_back(child);
            if (auto* control = dynamic_cast<TGmlRtfControl*>(child)) {
                const QByteArray word = control->Header();
                if (word == "f" && control->HasValue()) {
                    state.Font = control->Value();
                } else if (word == "plain") {
                    state.Font = defaultFont_;
                } else if (word == "uc" && control->HasValue()) {
                    state.Fallback = std::clamp(control->Value(), 0, 16);
                    control->SetValue(1);
                } else if (word == "u") {
                    out.push_back(doc_.NewText(kFallback));
                    skip = state.Fallback;
                }
            } else if (dynamic_cast<TGmlRtfGroup*>(child) != nullptr && !IsDestination(*child)) {
                // Destination groups have already been added to the list as they are; their bytes
                // are tables or data and must not be decoded as text.
                Group(*child, state);
            }
        }
        // Text at the end of the group has no node after it that would write it out.
        flush();
        group.SetSubNodes(std::move(out));
    }

    static QByteArray Escaped(const QString& text)
    {
        QByteArray out;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if (unit == u'\\' || unit == u'{' || unit == u'}') {
                out += '\\';
                out += char(unit);
            } else if (unit < 0x20) {
                // Control characters become two hexadecimal digits; a tab, for one, is written as
                // \\'09.
                out += "\\'" + QByteArray::number(unit, 16).rightJustified(2, '0');
            } else if (unit < 0x80) {
                out += char(unit);
            } else {
                // RTF control words take signed 16-bit numbers, so U+FF01, which is 65281, is
                // written as -255. A character beyond the basic plane comes as two escapes, one
                // for each half of its surrogate pair.
                out += "\\u" + QByteArray::number(qint16(unit)) + "\\'3f";
            }
        }
        return out;
    }

    // What readers without \\u show for it.
    static inline const QByteArray kFallback = QByteArrayLiteral("\\'3f");

    TGmlRtf& doc_;
    // Holds unless the text names a supported page of its own with \\ansicpg.
    int ansiCodePage_ = platform::AnsiCodePage();
    int defaultFont_ = 0;
    std::unordered_map<int, int> codePages_;
};

// A paragraph a tenth of a point high, for the paragraphs a document needs
// around its tables that must not take room on a full page.
const QByteArray kHairline = QByteArrayLiteral("\\pard\\plain\\fs1\\sl-2\\slmult0");

QByteArray HAlignToRTF(TfrxHAlign align)
{
    switch (align) {
    case TfrxHAlign::haRight: return "\\qr";
    case TfrxHAlign::haCenter: return "\\qc";
    case TfrxHAlign::haBlock: return "\\qj";
    default: return "\\ql";
    }
}

QByteArray VAlignToRTF(TfrxVAlign align)
{
    switch (align) {
    case TfrxVAlign::vaBottom: return "\\clvertalb";
    case TfrxVAlign::vaCenter: return "\\clvertalc";
    default: return "\\clvertalt";
    }
}

// Only switches styles on. The caller writes the words inside the group it opens for the cell, so
// the closing brace ends them.
QByteArray FontStyleToRTF(quint8 style)
{
    QByteArray out;
    if (style & platform::fsItalic)
        out += "\\i";
    if (style & platform::fsBold)
        out += "\\b";
    if (style & platform::fsUnderline)
        out += "\\ul";
    if (style & platform::fsStrikeOut)
        out += "\\strike";
    return out;
}

QString ColorToRTF(platform::TColor color)
{
    // The lowest byte is red: 0x0000FF gives \\red255\\green0\\blue0; and the closing semicolon is
    // part of the entry. GetColorIndex compares whole entries, so the ones that come from rich
    // texts need the same form.
    const quint32 c = quint32(platform::ColorToRGB(color));
    return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

// White, and no colour at all, leave a cell unfilled.
bool IsWhite(platform::TColor color)
{
    // The remainder by 2^24 drops the top byte, so 0x00FFFFFF and 0x1FFFFFFF both match. A value
    // with the highest bit set is negative here, its remainder is not positive, and it never
    // matches.
    return qint32(color) % 16777216 == 16777215;
}

// Bytes as upper-case hexadecimal, 64 bytes to a line.
void AppendHexLines(QByteArray& out, const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); i += 64) {
        out += bytes.mid(i, 64).toHex().toUpper();
        out += "\r\n";
    }
}

QByteArray LittleEndianHex(quint32 value, int bytes)
{
    // Lowest byte first: 300 in two bytes is 0x012C and comes out as 2C01. Bits beyond the given
    // number of bytes are cut off.
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += QByteArray::number((value >> (8 * i)) & 0xFF, 16).rightJustified(2, '0').toUpper();
    return out;
}

// The bitmap's BMP file wrapped in a Windows metafile that stretches it, as
// the older picture form that every word processor reads.
QByteArray BitmapAsMetafile(const platform::TBitmap& bitmap, double width, double height)
{
    platform::TMemoryStream bmp;
    bitmap.SaveToStream(bmp);
    const QByteArray file = bmp.Bytes();
    // A BMP file opens with a 14-byte file header; anything shorter holds no picture.
    if (file.size() < 14)
        return {};
    // The file's own size field, put together from its lowest byte up.
    const quint32 fileSize = quint32(quint8(file[2])) | quint32(quint8(file[3])) << 8
        | quint32(quint8(file[4])) << 16 | quint32(quint8(file[5])) << 24;
    // Metafile sizes are counted in 16-bit words. The picture's record has 14 words before the
    // bitmap, and the bitmap is the file without its 14 bytes of header, so its length is 14 +
    // fileSize / 2 - 7. For a file of 1078 bytes that is 546 words.
    const quint32 n = fileSize / 2 + 7;
    const QByteArray h = LittleEndianHex(quint32(bitmap.Height()), 2);
    const QByteArray w = LittleEndianHex(quint32(bitmap.Width()), 2);
    QByteArray out = "{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw" + Num(Rnd(Rnd(width) * 25.3)) + "\\pich"
        + Num(Rnd(Rnd(height) * 25.3)) + "\\picbmp\\picbpp4\r\n";
    // The other records and the metafile's header add up to 36 words, hence n + 36 as the total. A
    // change to any of the fixed hexadecimal text here must keep that sum right. Height goes
    // before width wherever both are written.
    out += "010009000003" + LittleEndianHex(n + 36, 4) + "0000" + LittleEndianHex(n, 4)
        + "0000050000000b0200000000050000000c02" + h + w
        + "05000000090200000000050000000102ffffff000400000007010300" + LittleEndianHex(n, 4) + "430f2000cc000000" + h
        + w + "00000000" + h + w + "00000000\r\n";
    // The picture's record takes the bitmap without the BMP file header.
    AppendHexLines(out, file.mid(14));
    out += "030000000000}\\cell}\r\n";
    return out;
}

} // namespace

// --- the filter --------------------------------------------------------------------

const platform::TClassInfo& TfrxRTFExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxRTFExport>;
    using F = TfrxRTFExport;
    static const platform::TTypeInfo headerFooterMode =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxHeaderFooterMode"), {"hfText", "hfPrint", "hfNone"});
// One name serves as both the published property and the member, so the two cannot drift apart.
#define RTF_BOOL(name, value)                                                                                          \
    P::Bool(                                                                                                           \
        #name, [](const F& f) { return f.name; }, [](F& f, bool v) { f.name = v; })                                    \
        .Default(value)
    // Built once, on the first call. The setters of the two enumerations clamp what they are
    // given, so a stored number outside the range becomes the nearest member and not a value that
    // no branch expects.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxRTFExport"), TfrxCustomExportFilter::StaticClassInfo(),
        {
            P::Enum(
                 "PictureType", TypeInfoTfrxPictureType(), [](const F& f) { return int(f.PictureType); },
                 [](F& f, int v) { f.PictureType = TfrxPictureType(std::clamp(v, 0, int(gpGIF))); })
                .Default(gpPNG),
            RTF_BOOL(ExportPageBreaks, true),
            RTF_BOOL(ExportPictures, true),
            RTF_BOOL(OpenAfterExport, false),
            RTF_BOOL(Wysiwyg, true),
            P::String(
                "Creator", [](const F& f) { return f.Creator; }, [](F& f, const QString& v) { f.Creator = v; }),
            RTF_BOOL(SuppressPageHeadersFooters, false),
            P::Enum(
                 "HeaderFooterMode", headerFooterMode, [](const F& f) { return int(f.HeaderFooterMode); },
                 [](F& f, int v) { f.HeaderFooterMode = TfrxHeaderFooterMode(std::clamp(v, 0, int(hfNone))); })
                .Default(hfText),
            RTF_BOOL(AutoSize, false),
        });
#undef RTF_BOOL
    return info;
}

TfrxRTFExport::TfrxRTFExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    SetDefaults();
}

TfrxRTFExport::TfrxRTFExport(Unregistered tag) : TfrxCustomExportFilter(tag)
{
    SetDefaults();
}

std::unique_ptr<TfrxRTFExport> TfrxRTFExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxRTFExport>(new TfrxRTFExport(Unregistered{}));
}

TfrxRTFExport::~TfrxRTFExport() = default;

// Called by both constructors, so a registered and an unregistered filter describe themselves
// alike.
void TfrxRTFExport::SetDefaults()
{
    FilterDesc = Res("8504");
    DefaultExt = Res("8505");
}

QString TfrxRTFExport::GetDescription() const
{
    return Res("RTFexport");
}

bool TfrxRTFExport::Start()
{
    // Stays false until everything is set up, so that Finish does nothing after a Start that could
    // not open its target.
    started_ = false;
    if (!target_.Open(*this, true))
        return false;
    FMatrix = frxNewExportMatrix(*this);
    FMatrix->ShowProgress = ShowProgress;
    FMatrix->Inaccuracy = Wysiwyg ? 0.5 : 10;
    FMatrix->RotatedAsImage = true;
    FMatrix->RichText = true;
    FMatrix->PlainRich = false;
    FMatrix->AreaFill = true;
    FMatrix->CropAreaFill = true;
    // The tags have to stay in the text, because PrepareTables and TaggedText expand them
    // themselves.
    FMatrix->DeleteHTMLTags = false;
    FMatrix->BackgroundImage = false;
    FMatrix->Background = false;
    FMatrix->Printable = ExportNotPrintable;
    // Goes with PictureCell, which takes the bitmap of an object for gpBMP and its metafile for
    // all other picture types.
    FMatrix->EMFPictures = PictureType != gpBMP;
    // Font and colour numbers count from the start of one document, so nothing may be left from an
    // earlier export.
    ClearTables();
    started_ = true;
    return true;
}

// Nothing to do at the start of a page: its size, margins and orientation go to the matrix in
// FinishPage, after its objects.
void TfrxRTFExport::StartPage(TfrxComponent*, int) {}

void TfrxRTFExport::ExportObject(TfrxComponent* obj)
{
    if (!FMatrix)
        return;
    const QString baseName = obj->BaseName();
    // The header and footer bands are only reported to the matrix, and the method leaves before
    // the checks for a view. The Header and Footer marks of the objects later decide in which pass
    // WriteRows puts them out.
    if (baseName == QLatin1String("PageHeader")) {
        FMatrix->SetPageHeader(obj);
        return;
    }
    if (baseName == QLatin1String("PageFooter")) {
        FMatrix->SetPageFooter(obj);
        return;
    }
    auto* view = platform::DownCast<TfrxView>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0)
        return;
    // Memos are exported in any case; without ExportPictures every other view is left out.
    if (ExportPictures || platform::DownCast<TfrxCustomMemoView>(view) != nullptr) {
        TfrxExportFailGuard guard(target_);
        FMatrix->AddObject(view);
    }
}

void TfrxRTFExport::FinishPage(TfrxComponent* page, int index)
{
    // A page of another kind adds nothing to the matrix.
    auto* p = dynamic_cast<TfrxReportPage*>(page);
    if (p == nullptr || !FMatrix)
        return;
    FMatrix->AddPage(p->Orientation(), p->Width(), p->Height(), p->LeftMargin(), p->TopMargin(), p->RightMargin(),
                     p->BottomMargin(), p->MirrorMargins(), index);
}

bool TfrxRTFExport::Cancelled() const
{
    // FProgress exists only while Finish runs, and only when ShowProgress is set, so it is tested
    // first.
    return (FProgress && FProgress->Terminated()) || frxExportTerminated(*this);
}

void TfrxRTFExport::Finish()
{
    if (!started_)
        return;
    // Cleared before the work begins, so a second call has no effect.
    started_ = false;
    // Runs on every way out, the early return after an exception included. The style caches have
    // to go along with the matrix, since their keys are addresses of its styles and a later export
    // could meet the same addresses with other contents.
    struct Release {
        TfrxRTFExport& f;
        ~Release()
        {
            f.FProgress.reset();
            f.FMatrix.reset();
            f.ClearTables();
        }
    } release{*this};
    bool written = false;
    try {
        // An export stopped before this point writes nothing; the target is marked as failed and
        // then closed.
        if (frxExportTerminated(*this)) {
            target_.Fail();
        } else {
            TfrxExportFailGuard guard(target_);
            // Must come before WriteDocument, which reads rows, columns and cells from the matrix.
            FMatrix->Prepare();
            if (ShowProgress)
                FProgress = std::make_unique<TfrxProgress>();
            WriteDocument();
        }
        written = target_.Close();
    } catch (const platform::Exception& e) {
        // Marked as failed before it is closed, so that Close knows the document is not complete.
        target_.Fail();
        target_.Close();
        frxReportExportError(*this, e);
        return;
    }
    // Only a document that was closed successfully is opened, and only when it went to a file:
    // with a Stream there is no file to show.
    if (written && OpenAfterExport && Stream == nullptr)
        frxOpenExportedFile(FileName);
}

// --- tables --------------------------------------------------------------------------

// Entries are found without regard to case; rich text can bring thousands,
// so each table keeps an index by its case-folded entries.
int TfrxRTFExport::GetFontIndex(const QString& name, int charset)
{
    // The cells of a report mostly share one font.
    if (lastFontIndex_ >= 0 && name == lastFontName_)
        return lastFontIndex_;
    // The size is taken before the entry is added, so a new font gets the number of the position
    // it is about to fill. The character set is not part of the key: "Arial" and "ARIAL" share one
    // entry, which keeps the character set of the first.
    const auto [at, added] = fontIndex_.try_emplace(name.toCaseFolded(), int(FFontTable.size()));
    if (added) {
        FFontTable.append(name);
        // Readers take the default set for their own system's: the table
        // names the set of the code page the document is written in.
        if (charset == platform::DEFAULT_CHARSET)
            charset = platform::CodePageToCharset(platform::AnsiCodePage());
        // Grows together with FFontTable; WriteDocument reads both with the same index.
        FCharsetTable.append(QString::number(charset));
    }
    lastFontName_ = name;
    lastFontIndex_ = at->second;
    return at->second;
}

int TfrxRTFExport::GetColorIndex(const QString& entry)
{
    // Colours count from 1, because WriteDocument opens the colour table with an empty entry that
    // takes number 0. The first colour added gets 1, the second 2.
    const auto [at, added] = colorIndex_.try_emplace(entry.toCaseFolded(), int(FColorTable.size()) + 1);
    if (added)
        FColorTable.append(entry);
    return at->second;
}

void TfrxRTFExport::ClearTables()
{
    FFontTable.clear();
    FCharsetTable.clear();
    FColorTable.clear();
    fontIndex_.clear();
    colorIndex_.clear();
    colorByRgb_.clear();
    merged_.clear();
    // Its words hold font and colour numbers of the tables cleared above, and its keys are
    // addresses of styles.
    styleWords_.clear();
    lastFontName_.clear();
    // No index is negative, so GetFontIndex takes this as "no last font".
    lastFontIndex_ = -1;
}

int TfrxRTFExport::ColorIndex(platform::TColor color)
{
    // A quick way round building and folding the entry's text for every cell. The entry itself
    // still goes through GetColorIndex, so a colour from a rich text and the same colour from a
    // style end up with one number.
    const quint32 rgb = quint32(platform::ColorToRGB(color));
    const auto found = colorByRgb_.find(rgb);
    if (found != colorByRgb_.end())
        return found->second;
    const int index = GetColorIndex(ColorToRTF(color));
    colorByRgb_.emplace(rgb, index);
    return index;
}

QString TfrxRTFExport::MemoText(const TfrxIEMObject& obj) const
{
    QString text;
    // Every line gets a line break, the last one too: "a" and "b" give "a\\r\\nb\\r\\n". Callers
    // that must not show the last one use StripTrailingLineBreak.
    for (const QString& line : obj.Memo)
        text += line + QLatin1String("\r\n");
    return text;
}

// Fills the font and colour tables with what the cells will ask for. WriteDocument writes the
// tables right after this, and an entry added later would get a number that the written table does
// not have.
void TfrxRTFExport::PrepareTables()
{
    // One slot for each object id, empty for all but rich texts, so AppendTextCell can look up its
    // text by the id alone.
    merged_.assign(std::size_t(FMatrix->ObjectsCount()), {});
    // Objects in a run share their style, whose entries are in the tables
    // after its first object.
    const TfrxIEMStyle* lastStyle = nullptr;
    bool lastFontAdded = false;
    for (int i = 0; i < FMatrix->ObjectsCount(); ++i) {
        TfrxIEMObject* obj = FMatrix->GetObjectById(i);
        // Marks the object as not yet written; WriteRows depends on it.
        obj->Counter = -1;
        const TfrxIEMStyle* style = obj->Style;
        if (style == nullptr)
            continue;
        if (style != lastStyle) {
            ColorIndex(style->Color);
            for (const TfrxFrameLine* line :
                 {style->LeftLine(), style->RightLine(), style->TopLine(), style->BottomLine()})
                ColorIndex(line->Color());
            // The colours of a style are in now, but its font is added only when a text object
            // uses it, so the flag starts anew with each style.
            lastStyle = style;
            lastFontAdded = false;
        }
        if ((obj->IsRichText || obj->IsText) && !lastFontAdded) {
            // Rich text cells also open with the object's font, and tagged
            // text switches colours: all of them are in the tables before
            // the tables are written.
            ColorIndex(style->Font->Color());
            GetFontIndex(style->Font->Name(), style->Charset);
            lastFontAdded = true;
        }
        if (obj->IsRichText) {
            // Rich text is a format of bytes, so the memo's lines are turned back into them before
            // they are parsed.
            merged_[std::size_t(i)] = MergeRichText(platform::UnicodeToAnsi(MemoText(*obj)));
        } else if (obj->IsText && obj->HTMLTags) {
            TfrxHTMLTagsList tags;
            tags.SetDefaults(style->Font->Color(), style->Font->Size(), style->Font->Style());
            // Escaped and stripped as for TaggedText, so that both expansions see the same text
            // and find the same colours.
            QString text = EscapeRTF(StripTrailingLineBreak(MemoText(*obj)));
            tags.ExpandHTMLTags(text);
            for (const TfrxHTMLTags& line : tags.Lines())
                for (const TfrxHTMLTag& tag : line)
                    ColorIndex(tag.Color);
        }
    }
}

// Makes a rich text fit into a cell: its characters become escapes, its header is dropped and its
// font and colour numbers are changed to the document's. A text that cannot be merged gives the
// error message as the cell's text and does not stop the export.
QByteArray TfrxRTFExport::MergeRichText(const QByteArray& rtf)
{
    if (rtf.isEmpty())
        return {};
    try {
        QByteArray text = rtf;
        // All \\pard words are removed further down, as one inside a cell would also cancel the
        // \\intbl that ties the paragraph to its table. Where a \\pard directly follows a \\par,
        // the words put in its place set alignment, indents and spacing back one by one. The first
        // \\pard, five characters long, is left alone because it marks where the body begins.
        if (const qsizetype at = text.indexOf("\\pard"); at >= 0) {
            QByteArray tail = text.mid(at + 5);
            tail.replace("\\par\r\n\\pard", "\\par\\ql\\faroman\\fi0\\li0\\lin0\\ri0\\rin0\\sb0\\sa0\\sbauto0\\saauto0");
            text = text.left(at + 5) + tail;
        }
        TGmlRtf doc(text);
        // Has to run before nodes are looked up, since it puts new child lists into the tree. It
        // also needs the text's font table, which is cut off with the header below.
        TUnicodeRewriter(doc).Rewrite();
        TGmlRtfNode* first = doc.Root()->Find("pard");
        if (first == nullptr)
            throw platform::Exception(QStringLiteral("RTF text in a memo does not contain \\\\pard tags"));
        // Parent and position are read before RemoveAll takes this node out as well. What followed
        // the first \\pard then stands at its old position, and selecting from there leaves the
        // font table, colour table and other header parts behind.
        TGmlNode* parent = first->Parent();
        const int index = first->SelfSubIndex();
        doc.Root()->RemoveAll("pard");
        TGmlRtfGroup* body = doc.NewGroup();
        body->SetSubNodes(parent->Select(index, -1));

        // Each font word takes the document's number of the first font in
        // the text's table with its number; each colour word the number of
        // its entry. Words are renumbered once, so a new number is never
        // taken for an old one.
        if (doc.FontsCount() > 0) {
            std::unordered_map<int, int> fontNumbers;
            for (int i = 0; i < doc.FontsCount(); ++i) {
                const TGmlRtfFont& font = *doc.Font(i);
                const int number = font.Index();
                fontNumbers.try_emplace(number,
                                        GetFontIndex(platform::AnsiToUnicode(font.Name()), font.Charset()));
            }
            // If the text's font 0 is Arial and the document has Arial as font 3, \\f0 becomes
            // \\f3. A number missing from the text's own table is left as it is.
            for (TGmlRtfNode* node : body->FindAll("f")) {
                auto* control = static_cast<TGmlRtfControl*>(node);
                if (const auto at = fontNumbers.find(control->Value()); at != fontNumbers.end())
                    control->SetValue(at->second);
            }
        }
        if (doc.ColorsCount() > 0) {
            std::vector<int> colorNumbers;
            // The semicolon gives the entry the form that ColorToRTF makes, so equal colours are
            // found again.
            for (int i = 0; i < doc.ColorsCount(); ++i)
                colorNumbers.push_back(GetColorIndex(QString::fromLatin1(doc.Color(i)->Serialize() + ';')));
            for (TGmlRtfNode* node : body->FindAll("cf")) {
                auto* control = static_cast<TGmlRtfControl*>(node);
                const int value = control->Value();
                // Colour 0 is the default and stays 0, and so does any number beyond the text's
                // table. The others are shifted by one, so \\cf2 takes colorNumbers[1].
                if (value >= 1 && value <= int(colorNumbers.size()))
                    control->SetValue(colorNumbers[std::size_t(value) - 1]);
            }
        }
        QByteArray out;
        body->Serialize(out);
        return out;
    } catch (const platform::Exception& e) {
        return '{' + EscapeRTFText(e.Message()) + '}';
    }
}

// --- escaping ------------------------------------------------------------------------------

QString TfrxRTFExport::EscapeRTF(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A line break within the text becomes \\line, with the \\n copied by the next round of
        // the loop: "a\\r\\nb" gives "a\\line\\r\\nb". One at the very end, as in "a\\r\\n", fails
        // the test i < size - 2 and stays a bare break, which readers skip.
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'{')
            out += QLatin1String("\\{");
        else if (c == u'}')
            out += QLatin1String("\\}");
        else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' && i < text.size() - 2)
            out += QLatin1String("\\line\r");
        else
            out += c;
    }
    return out;
}

QByteArray TfrxRTFExport::UnicodeToRTF(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            out += char(c.unicode());
        } else {
            out += "\\u";
            out += Num(c.unicode());
            out += "\\'3f";
        }
    }
    return out;
}

QByteArray TfrxRTFExport::EscapeRTFText(const QString& text)
{
    return UnicodeToRTF(EscapeRTF(text));
}

// --- the document ----------------------------------------------------------------------------

void TfrxRTFExport::WriteRTFLine(const QByteArray& line)
{
    if (line.isEmpty())
        return;
    target_.Stream().WriteBuffer(line + "\r\n");
}

void TfrxRTFExport::WriteRTFLine(const QString& line)
{
    WriteRTFLine(platform::UnicodeToAnsi(line));
}

void TfrxRTFExport::WritePageSetup(int page)
{
    // RTF measures in twips, and the words with "sxn" apply to the current section only, so each
    // page can have a setup of its own. A margin of 10 gives 564.8, written as 565.
    WriteRTFLine("\\pgwsxn" + Num(Rnd(FMatrix->GetPageWidth(page) * 15.02)) + "\\pghsxn"
                 + Num(Rnd(FMatrix->GetPageHeight(page) * 15.02)) + "\\marglsxn"
                 + Num(Rnd(FMatrix->GetPageLMargin(page) * 56.48)) + "\\margrsxn"
                 + Num(Rnd(FMatrix->GetPageRMargin(page) * 56.48)) + "\\margtsxn"
                 + Num(Rnd(FMatrix->GetPageTMargin(page) * 56.48)) + "\\margbsxn"
                 + Num(Rnd(FMatrix->GetPageBMargin(page) * 56.48)));
    if (FMatrix->GetPageOrientation(page) == poLandscape)
        WriteRTFLine(QByteArray("\\lndscpsxn"));
}

void TfrxRTFExport::WriteDocument()
{
    // Comes before any output, since the tables written next must already be complete.
    PrepareTables();
    // The code page lets readers decode the font names written in it.
    WriteRTFLine("{\\rtf1\\ansi\\ansicpg" + Num(platform::AnsiCodePage()));

    const auto writeTable = [this](QByteArray line, const std::vector<QByteArray>& entries) {
        for (const QByteArray& entry : entries) {
            // Lines are broken between entries and never inside one. An entry that does not fit
            // starts the next line, so only a single entry that is longer than the limit can
            // exceed it.
            if (line.size() + entry.size() > 254) {
                WriteRTFLine(line);
                line = entry;
            } else {
                line += entry;
            }
        }
        WriteRTFLine(line + '}');
    };
    std::vector<QByteArray> fonts;
    // The position in the table is the number that GetFontIndex gave out.
    for (qsizetype i = 0; i < FFontTable.size(); ++i)
        fonts.push_back("{\\f" + Num(i) + "\\fcharset" + FCharsetTable[i].toLatin1() + ' ' + FontNameToRTF(FFontTable[i], FCharsetTable[i].toInt())
                        + '}');
    writeTable("{\\fonttbl", fonts);
    std::vector<QByteArray> colors;
    for (const QString& entry : FColorTable)
        colors.push_back(entry.toLatin1());
    // The semicolon after the word is the empty entry 0, the reader's default colour; that is why
    // GetColorIndex counts from 1.
    writeTable("{\\colortbl;", colors);

    // A Report that is not a TfrxReport leaves the title empty.
    const auto* report = dynamic_cast<const TfrxReport*>(Report);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    platform::DecodeDate(CreationTime, year, month, day);
    platform::DecodeTime(CreationTime, hour, minute, second, msec);
    const auto two = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    WriteRTFLine("{\\info{\\title " + EscapeRTFText(report != nullptr ? report->ReportOptions()->Name() : QString())
                 + "}{\\author " + EscapeRTFText(Creator) + "}{\\creatim\\yr"
                 + QByteArray::number(year).rightJustified(4, '0') + "\\mo" + two(month) + "\\dy" + two(day) + "\\hr"
                 + two(hour) + "\\min" + two(minute) + "}}");

    if (FProgress)
        FProgress->Execute(FMatrix->Height() - 1, Res("ProgressWait"), true, true);
    // The first page belongs to the section that the document opens with, so its setup is written
    // here; WriteRows writes one for each later page at its break.
    currentPage_ = 0;
    WritePageSetup(0);
    // Twips for each unit of row height. WriteRows lowers it to 14.5 for the last page, or from
    // the start when there is only one.
    rowFactor_ = 15.0;
    // The header and footer groups have to stand before the body's rows. For hfText the body pass
    // writes these objects as ordinary rows, and for hfNone no pass writes them.
    if (HeaderFooterMode == hfPrint) {
        WriteRTFLine(QByteArray("{\\header "));
        WriteRows(passHeader);
        WriteRTFLine(QByteArray("}"));
        WriteRTFLine(QByteArray("{\\footer "));
        WriteRows(passFooter);
        WriteRTFLine(QByteArray("}"));
    }
    tableOpen_ = false;
    WriteRows(passBody);
    // A document that ends with a table gets a last paragraph from its
    // reader in the default font, a line high, which pushes a full last
    // page over; one of a hairline's height fits under any table.
    if (tableOpen_)
        WriteRTFLine(QByteArray(kHairline + "\\par"));
    WriteRTFLine(QByteArray("}"));
}

bool TfrxRTFExport::RowHoldsContent(int row)
{
    // The matrix counts the lines between columns, so there is one cell less than its Width.
    for (int c = 0; c < FMatrix->Width() - 1; ++c) {
        const int id = FMatrix->GetCell(c, row);
        if (id < 0)
            continue;
        const TfrxIEMObject* obj = FMatrix->GetObjectById(id);
        const bool hasText = std::any_of(obj->Memo.cbegin(), obj->Memo.cend(),
                                         [](const QString& line) { return !line.trimmed().isEmpty(); });
        const bool framed = obj->Style != nullptr && obj->Style->FrameTyp != 0;
        const bool filled = obj->Style != nullptr && !IsWhite(obj->Style->Color);
        // Anything that is not text counts as content. A blank text counts only when its frame or
        // fill can be seen.
        if (hasText || !obj->IsText || framed || filled)
            return true;
    }
    return false;
}

void TfrxRTFExport::WriteRows(int pass)
{
    // A single page is also the last one and gets the smaller factor at once, the header and
    // footer passes included.
    if (FMatrix->PagesCount() == 1)
        rowFactor_ = 14.5;
    // Row r lies between the vertical positions r and r + 1, so the last position starts no row.
    for (int r = 0; r < FMatrix->Height() - 1; ++r) {
        if (FProgress) {
            FProgress->Tick();
            if (FProgress->Terminated())
                return;
        }
        // The first row at or below the page's end carries the break. Header and footer rows are
        // written outside the flow of pages and never break.
        if (pass == passBody && ExportPageBreaks && currentPage_ < FMatrix->PagesCount()
            && FMatrix->GetYPosById(r) >= FMatrix->GetPageBreak(currentPage_)) {
            // The break ends a paragraph of its own after the page's table:
            // without one, readers pass over the break, or put the new
            // section's empty paragraph into the next page's first cell,
            // where it pushes that row's text out of its fixed height.
            WriteRTFLine(QByteArray(kHairline + "\\sect\\sectd"));
            ++currentPage_;
            // After the last page's break there is no further page whose setup could be read.
            if (currentPage_ < FMatrix->PagesCount())
                WritePageSetup(currentPage_);
            // The new section opens with a paragraph before its table too:
            // a reader that ties a section's page to its first paragraph
            // would otherwise tie it to a cell at the table's end and break
            // the page there.
            WriteRTFLine(QByteArray(kHairline + "\\par"));
            tableOpen_ = false;
            if (currentPage_ == FMatrix->PagesCount() - 1)
                rowFactor_ = 14.5;
            // The row at the break is the gap of the next page's top margin,
            // which the section's setup already gives; a page without that
            // margin starts with its first objects here, and they stay.
            if (!RowHoldsContent(r))
                continue;
        }
        const double f = rowFactor_;
        // A row 20 high gives 300 twips with a factor of 15 and 290 with 14.5.
        const int h = Rnd((FMatrix->GetYPosById(r + 1) - FMatrix->GetYPosById(r)) * f);
        // The string buffers are members so that they keep their memory from row to row. The row's
        // definition and its cells are collected side by side, and each cell defined in one must
        // have its \\cell in the other.
        std::string& rowDef = rowDef_;
        rowDef.clear();
        // A positive height is a minimum that the reader may exceed; a negative one is exact, and
        // longer text is cut off.
        PutWord(rowDef, AutoSize ? "\\trrh" : "\\trrh-", h);
        rowDef += "\\trgaph15";
        // Readers place the table at the left margin, so the margin is taken off the right edges
        // of the cells. A margin of 10 is 564.8 / 15.05, about 37.5, and counts as 38.
        const int leftOffset = Rnd(FMatrix->GetXPosById(0)) + Rnd(FMatrix->GetPageLMargin(currentPage_) * 56.48 / 15.05);
        std::string& cells = cells_;
        cells.clear();
        // The first column is the strip left of the objects when the page
        // has a margin; without one it holds the leftmost objects.
        for (int c = 0; c < FMatrix->Width() - 1; ++c) {
            const int id = FMatrix->GetCell(c, r);
            if (id < 0)
                continue;
            TfrxIEMObject* obj = FMatrix->GetObjectById(id);
            // In the header and footer passes only objects marked for them are written. The body
            // takes the unmarked ones, and with hfText all of them.
            const bool written = pass == passHeader ? obj->Header
                : pass == passFooter                ? obj->Footer
                                                    : (!obj->Header && !obj->Footer) || HeaderFooterMode == hfText;
            if (!written)
                continue;
            int x = 0, y = 0, dx = 0, dy = 0;
            FMatrix->GetObjectPos(id, x, y, dx, dy);
            const TfrxIEMStyle* style = obj->Style;
            // Counter is -1 until the object's first cell and then holds the last row it was
            // written in, plus one. An object over two columns in rows 4 and 5 is written at row 4
            // and gets 5; its second column finds 5 equal to r + 1 and is passed over; at row 5
            // the values differ, so one continuation cell follows and Counter becomes 6.
            if (obj->Counter == -1) {
                if (dy > 1)
                    rowDef += "\\clvmgf";
                // The words for fill, alignment and borders must come before \\cellx, which closes
                // the definition of the cell.
                if (style != nullptr)
                    rowDef += CellWords(*style);
                rowDef += "\\cltxlrtb";
                // The right edge of the cell in twips. With leftOffset 38, an object that ends at
                // 138 gives 100 * 15.05 = 1505.
                PutWord(rowDef, "\\cellx", Rnd((FMatrix->GetObjectBounds(*obj).Right - leftOffset) * 15.05));
                if (obj->IsText)
                    AppendTextCell(cells, *obj, id);
                else
                    Put(cells, PictureCell(*obj));
                obj->Counter = r + 1;
            } else if (dy > 1 && obj->Counter != r + 1) {
                // A continuation repeats the borders, as the frame would otherwise stop after the
                // object's first row, and repeats the right edge so that the merged cells line up.
                rowDef += "\\clvmrg";
                if (style != nullptr)
                    rowDef += BorderWords(*style);
                rowDef += "\\cltxlrtb";
                PutWord(rowDef, "\\cellx", Rnd((FMatrix->GetObjectBounds(*obj).Right - leftOffset) * 15.05));
                // The empty cell still has a line of its font's height, which could make a low row
                // grow. The size is in half points: a row of 150 twips gets \\fs10, and rows of
                // 300 or more get \\fs20.
                PutWord(cells, "{\\fs", std::min(h / 15, 20));
                cells += "\\cell}\r\n";
                obj->Counter = r + 1;
            }
        }
        // A row in which no cell was written is left out altogether, because a row without cells
        // is no valid table row.
        if (cells.empty())
            continue;
        std::string& row = row_;
        row.clear();
        row += "\\trowd";
        row += rowDef;
        row += "\\pard\\intbl\r\n";
        row += cells;
        // The same definition is repeated before \\row, inside a group of its own; it was built
        // once, so the two cannot differ.
        row += "\\pard\\intbl{\\trowd";
        row += rowDef;
        row += "\\row}\r\n";
        target_.Stream().WriteBuffer(row.data(), qint64(row.size()));
        // Tells WriteDocument whether the body ends in a table and needs a closing paragraph.
        tableOpen_ = pass == passBody;
    }
}

TfrxRTFExport::StyleWords& TfrxRTFExport::WordsOf(const TfrxIEMStyle& style)
{
    // The first request for a style makes an empty entry. The key is the address, so a style must
    // stay alive and unchanged for as long as its entry is in use.
    return styleWords_[&style];
}

const std::string& TfrxRTFExport::CellWords(const TfrxIEMStyle& style)
{
    StyleWords& words = WordsOf(style);
    // Flags are needed here because a finished result may be an empty text, as with the borders of
    // a style without a frame.
    if (!words.cellReady) {
        words.cell.clear();
        if (!IsWhite(style.Color))
            PutWord(words.cell, "\\clcbpat", ColorIndex(style.Color));
        Put(words.cell, VAlignToRTF(style.VAlign));
        Put(words.cell, CellBordersToRTF(style));
        words.cellReady = true;
    }
    return words.cell;
}

// Cached apart from CellWords, since continuation cells take the borders but not the fill or the
// vertical alignment.
const std::string& TfrxRTFExport::BorderWords(const TfrxIEMStyle& style)
{
    StyleWords& words = WordsOf(style);
    if (!words.bordersReady) {
        words.borders.clear();
        Put(words.borders, CellBordersToRTF(style));
        words.bordersReady = true;
    }
    return words.borders;
}

QByteArray TfrxRTFExport::FrameLineToRTF(const TfrxFrameLine& line)
{
    // Widths are in points, at 20 twips each, so 0.5 gives 10. The colour was put into the table
    // by PrepareTables, and ColorIndex only finds it again here.
    QByteArray out = "\\brdrs\\brdrw" + Num(Rnd(line.Width() * 20)) + "\\brdrcf" + Num(ColorIndex(line.Color()));
    if (line.Style() == TfrxFrameStyle::fsDouble)
        out += "\\brdrdb";
    else if (line.Style() != TfrxFrameStyle::fsSolid)
        out += "\\brdrdashsm";
    return out;
}

QByteArray TfrxRTFExport::CellBordersToRTF(const TfrxIEMStyle& style)
{
    QByteArray out;
    if (style.FrameTyp & ftTop)
        out += "\\clbrdrt" + FrameLineToRTF(*style.TopLine());
    if (style.FrameTyp & ftLeft)
        out += "\\clbrdrl" + FrameLineToRTF(*style.LeftLine());
    if (style.FrameTyp & ftBottom)
        out += "\\clbrdrb" + FrameLineToRTF(*style.BottomLine());
    if (style.FrameTyp & ftRight)
        out += "\\clbrdrr" + FrameLineToRTF(*style.RightLine());
    return out;
}

// Adds one cell to out. The text comes from the merged rich text, from TaggedText or straight from
// the memo's lines. Before it go the style's cached alignment and font words and, for text that is
// not rich and not blank, the paragraph words.
void TfrxRTFExport::AppendTextCell(std::string& out, TfrxIEMObject& obj, int objectIndex)
{
    const TfrxIEMStyle* style = obj.Style;
    // Static, so its address stays valid as a cache key and all objects without a style share one
    // entry.
    static TfrxIEMStyle plainStyle;
    if (style == nullptr)
        style = &plainStyle;
    const platform::TFont& font = *style->Font;
    StyleWords& words = WordsOf(*style);
    // The font's table entries first: a tagged text's colours follow them.
    if (!words.textReady) {
        const int fontIndex = GetFontIndex(font.Name(), style->Charset);
        const int colorIndex = ColorIndex(font.Color());
        words.text.clear();
        Put(words.text, HAlignToRTF(style->HAlign));
        // The brace opened here is closed by the "\\cell}" after the text, so the font words end
        // with the cell.
        words.text += '{';
        PutWord(words.text, "\\f", fontIndex);
        // RTF gives font sizes in half points; size 10 becomes \\fs20.
        PutWord(words.text, "\\fs", qint64(font.Size()) * 2);
        Put(words.text, FontStyleToRTF(font.Style()));
        PutWord(words.text, "\\cf", colorIndex);
        words.textReady = true;
    }
    std::string& text = text_;
    text.clear();
    if (obj.IsRichText) {
        if (std::size_t(objectIndex) < merged_.size())
            Put(text, merged_[std::size_t(objectIndex)]);
    } else if (obj.HTMLTags) {
        Put(text, TaggedText(obj, StripTrailingLineBreak(MemoText(obj))));
    } else {
        // The lines, as MemoText without its closing line break gives them,
        // escaped as EscapeRTFText does.
        const QString joined = obj.Memo.size() == 1 ? QString() : obj.Memo.join(QLatin1String("\r\n"));
        const QString& all = obj.Memo.size() == 1 ? obj.Memo.front() : joined;
        const qsizetype n = all.size();
        const QChar* chars = all.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = chars[i].unicode();
            if (c == u'\\')
                text += "\\\\";
            else if (c == u'{')
                text += "\\{";
            else if (c == u'}')
                text += "\\}";
            else if (c == u'\r' && i + 1 < n && chars[i + 1] == u'\n' && i < n - 2)
                text += "\\line\r";
            else if (c < 128)
                text += char(c);
            else {
                PutWord(text, "\\u", c);
                text += "\\'3f";
            }
        }
    }
    // Written into one text: alignment, font, paragraph, then the text.
    const std::size_t start = out.size();
    out += words.text;
    if (!obj.IsRichText && !IsBlank(text)) {
        const double f = rowFactor_;
        // Spacing and line height depend on rowFactor_, which changes for the last page, so these
        // words are kept only as long as the factor is the same.
        if (words.paragraphFactor != f) {
            std::string& p = words.paragraph;
            p.clear();
            // Spacing between characters in twips. \\expnd counts quarter points, which are 5
            // twips each, so a spacing of 1 gives \\expnd3 and \\expndtw15.
            const int c = Rnd(style->CharSpacing * 15);
            // The space above the text; small gaps can make it negative, and then 0 is written.
            const double g = style->GapY + style->LineSpacing - 1;
            PutWord(p, "\\sb", g <= 0 ? 0 : Rnd(g * f));
            PutWord(p, "\\li", Rnd(style->GapX / 2 * 15.05));
            PutWord(p, "\\fi", Rnd(style->ParagraphGap * 15.05));
            PutWord(p, "\\expnd", c / 5);
            PutWord(p, "\\expndtw", c);
            // The negative sign asks for an exact line height. The font's size goes from points to
            // pixels first: size 10 is 13.33, with a line spacing of 2 it is 15.33, and times 15
            // and 0.98 it becomes 225.
            PutWord(p, "\\sl-", Rnd((font.Size() * 96.0 / 72 + style->LineSpacing) * f * 0.98));
            p += "\\slmult0";
            if (style->WordBreak)
                p += "\\hyphauto1\\hyphcaps1";
            words.paragraphFactor = f;
        }
        out += words.paragraph;
    }
    // Ends the last control word. Without the space, a text that starts with a digit would be read
    // as part of that word's number.
    out += ' ';
    out += text;
    out += "\\cell}";
    // A rich text's closing paragraph mark would add an empty line to the
    // cell; only a text with a carriage return can hold one.
    if (text.find('\r') != std::string::npos) {
        QByteArray cell(out.data() + start, qsizetype(out.size() - start));
        // Repeated until nothing changes, because taking out one paragraph mark can bring the one
        // before it up against \\cell.
        while (cell.contains("\\par\r\n\\cell"))
            cell.replace("\\par\r\n\\cell", "\\cell");
        // Cuts off only this cell, from start on, and leaves the earlier cells of the row in
        // place.
        out.resize(start);
        Put(out, cell);
    }
    out += "\r\n";
}

QByteArray TfrxRTFExport::TaggedText(const TfrxIEMObject& obj, const QString& text)
{
    const platform::TFont& font = *obj.Style->Font;
    TfrxHTMLTagsList tags;
    tags.SetDefaults(font.Color(), font.Size(), font.Style());
    // ExpandHTMLTags changes the text it is given, while the positions of the tags refer to the
    // text before that. The escaped original is therefore kept to take the characters from.
    const QString held = EscapeRTF(text);
    QString expanded = held;
    tags.ExpandHTMLTags(expanded);
    QByteArray out;
    bool bold = false, italic = false, underline = false;
    platform::TColor lastColor = obj.Style->Color;
    TSubStyle sub = TSubStyle::ssNormal;
    // Writes a word only when the state changes, so "<b>ab</b>c" gives "\\b ab\\b0 c". The space
    // after each word is its delimiter and does not show.
    const auto toggle = [&out](bool on, bool& state, const char* set, const char* reset) {
        if (on && !state) {
            out += set;
            state = true;
        } else if (!on && state) {
            out += reset;
            state = false;
        }
    };
    for (const TfrxHTMLTags& line : tags.Lines()) {
        for (const TfrxHTMLTag& tag : line) {
            toggle(tag.Style & platform::fsBold, bold, "\\b ", "\\b0 ");
            toggle(tag.Style & platform::fsItalic, italic, "\\i ", "\\i0 ");
            toggle(tag.Style & platform::fsUnderline, underline, "\\ul ", "\\ul0 ");
            if (tag.Color != lastColor) {
                out += "\\cf" + Num(ColorIndex(tag.Color)) + ' ';
                lastColor = tag.Color;
            }
            if (tag.SubType != sub) {
                out += tag.SubType == TSubStyle::ssSubscript ? "\\sub "
                    : tag.SubType == TSubStyle::ssSuperscript ? "\\super "
                                                               : "\\nosupersub ";
                sub = tag.SubType;
            }
            // Positions count from 1. One outside the text adds no character, though its style
            // changes have been written.
            if (tag.Position >= 1 && tag.Position <= held.size())
                out += UnicodeToRTF(held.mid(tag.Position - 1, 1));
        }
    }
    // Resets the character formatting, so that nothing switched on by the last tag reaches the end
    // of the cell.
    return out + "\\plain";
}

QByteArray TfrxRTFExport::PictureCell(TfrxIEMObject& obj)
{
    if (ExportPictures) {
        // A bitmap goes out as an old-style metafile; the other types are made from the object's
        // metafile by WritePictureBlip.
        if (PictureType == gpBMP) {
            if (platform::TBitmap* image = obj.Image(); image != nullptr && !image->Empty())
                return BitmapAsMetafile(*image, obj.Width, obj.Height);
        } else if (QByteArray blip = WritePictureBlip(obj); !blip.isEmpty()) {
            return blip;
        }
    }
    // Every cell definition of the row has its cell, or the row's cells
    // slide under the wrong definitions.
    return "\\cell\r\n";
}

QByteArray TfrxRTFExport::WritePictureBlip(TfrxIEMObject& obj)
{
    platform::TMetafile* metafile = obj.Metafile();
    // An empty result makes PictureCell write an empty cell, which keeps the row's cells in step
    // with their definitions.
    if (metafile == nullptr || metafile->Width() == 0 || metafile->Height() == 0)
        return {};
    // PNG is used for every type but gpEMF and gpJPG. The saved format and the blip word must
    // always be changed together, since the reader decodes the bytes by that word.
    int type = gpPNG;
    QByteArray blip = "pngblip";
    if (PictureType == gpEMF) {
        type = gpEMF;
        blip = "emfblip";
    } else if (PictureType == gpJPG) {
        type = gpJPG;
        blip = "jpegblip";
    }
    platform::TMemoryStream picture;
    frxSaveGraphicToStream(*metafile, picture, type);
    QByteArray out = "{\\sb0\\li0\\sl0\\slmult0 {\\pict\\picw" + Num(Rnd(obj.Width * 25.3)) + "\\pich"
        + Num(Rnd(obj.Height * 25.3)) + "\\picscalex98\\picscaley98\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\"
        + blip + "\r\n";
    AppendHexLines(out, picture.Bytes());
    // The first brace ends the picture and the second the group around the cell, which keeps the
    // spacing words in front of the picture inside it.
    out += "}\\cell}\r\n";
    return out;
}

// --- the dialog ----------------------------------------------------------------------

int TfrxRTFExport::ShowModal()
{
    // With a Stream the caller has already chosen where the document goes, so no dialog is shown.
    if (Stream != nullptr)
        return mrOk;
    TfrxRTFExportDialog dialog(*this);
    return dialog.Execute();
}

TfrxRTFExportDialog::TfrxRTFExportDialog(TfrxRTFExport& filter)
    : TfrxExportDialog(filter, "TfrxRTFExportDialog", "8500", 277, 278, "8504", "8505"), rtf_(filter)
{
    GroupQuality->setTitle(Res("8"));
    // All boxes start out checked; LoadOptions then sets them from the filter.
    const auto box = [this](const char* name, const char* key, int left, int top) {
        QCheckBox* check = AddCheckBox(name, key, left, top);
        check->setFixedWidth(120);
        check->setChecked(true);
        return check;
    };
    PicturesCB = box("PicturesCB", "8501", 12, 20);
    PageBreaksCB = box("PageBreaksCB", "6", 12, 40);
    WCB = box("WCB", "8502", 140, 20);
    ContinuousCB = box("ContinuousCB", "8950", 140, 40);
    HeadFootL = new QLabel(Res("8951"), GroupQuality);
    HeadFootL->setObjectName(QStringLiteral("HeadFootL"));
    HeadFootL->setGeometry(12, 66, 90, 17);
    PColontitulCB = new QComboBox(GroupQuality);
    PColontitulCB->setObjectName(QStringLiteral("PColontitulCB"));
    PColontitulCB->setGeometry(104, 63, 140, 21);
    PColontitulCB->setEditable(false);
    // The order must be that of the header and footer modes: LoadOptions uses the mode as the
    // index, and StoreOptions turns the index back into a mode.
    PColontitulCB->addItems({Res("8952"), Res("8953"), Res("8954")});
    HeadFootL->setBuddy(PColontitulCB);
    OpenCB->setText(Res("8503"));
    OpenCB->setChecked(true);
    // Comes last, when every control has its place.
    MirrorForRightToLeft();
}

void TfrxRTFExportDialog::LoadOptions()
{
    // An export run as part of another does not open its result. This must be set before OpenCB is
    // filled from it below.
    if (rtf_.SlaveExport)
        rtf_.OpenAfterExport = false;
    ContinuousCB->setChecked(rtf_.SuppressPageHeadersFooters);
    PicturesCB->setChecked(rtf_.ExportPictures);
    PageBreaksCB->setChecked(rtf_.ExportPageBreaks);
    WCB->setChecked(rtf_.Wysiwyg);
    OpenCB->setChecked(rtf_.OpenAfterExport);
    PColontitulCB->setCurrentIndex(int(rtf_.HeaderFooterMode));
}

void TfrxRTFExportDialog::StoreOptions()
{
    const int item = PColontitulCB->currentIndex();
    // Stored before the next line, which reads it. Any index other than 0 and 1, the -1 of no
    // selection included, means hfNone.
    rtf_.HeaderFooterMode = item == 0 ? hfText : item == 1 ? hfPrint : hfNone;
    // With hfPrint the headers and footers stand in RTF's own header and footer groups, so the
    // repeated ones are suppressed whatever the box says.
    rtf_.SuppressPageHeadersFooters = ContinuousCB->isChecked() || rtf_.HeaderFooterMode == hfPrint;
    rtf_.ExportPictures = PicturesCB->isChecked();
    rtf_.ExportPageBreaks = PageBreaksCB->isChecked();
    rtf_.Wysiwyg = WCB->isChecked();
    rtf_.OpenAfterExport = OpenCB->isChecked();
}

} // namespace vizadivive
