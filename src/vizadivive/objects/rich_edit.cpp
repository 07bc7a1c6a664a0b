/*
 * Implements a rich-edit control on top of a Qt text document and one stored cursor, which holds
 * the selection and the format of text typed next. The character, paragraph and line helpers keep
 * no text of their own: they read through that cursor, write to the document, and report range
 * edits through Changed, which stays silent while the updating_ counter is raised. Text enters as
 * RTF or plain text through ReplaceSelection, LoadRtf and LoadPlainText; the stream and file
 * methods first pass the bytes through a conversion object. Positions count a paragraph break as
 * one character, although the text handed out shows it as CR LF. Loading a whole text clears the
 * undo stack together with the names kept beside it.
 */
#include "vizadivive/objects/rich_edit.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/objects/rich_rtf.h"
#include "vizadivive/objects/rich_rtf_support.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vizadivive {

using platform::TPropBuilder;
using namespace rtfsupport;

// --- type information --------------------------------------------------------------------

const platform::TTypeInfo& TypeInfoTRichStreamFormat()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. The other type descriptions below work the same way.
    static const auto info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRichStreamFormat"),
        {QStringLiteral("sfDefault"), QStringLiteral("sfRichText"), QStringLiteral("sfPlainText")});
    return info;
}

const platform::TTypeInfo& TypeInfoTRichStreamModes()
{
    // The element type is a static of its own, declared before the set, because the set's
    // description is built from it.
    static const auto element = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRichStreamMode"), {QStringLiteral("smSelection"), QStringLiteral("smPlainRtf"),
                                            QStringLiteral("smNoObjects"), QStringLiteral("smUnicode")});
    static const auto info = platform::TTypeInfo::Set(QStringLiteral("TRichStreamModes"), element);
    return info;
}

const platform::TTypeInfo& TypeInfoTRichLangOptions()
{
    static const auto element = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRichLangOption"), {QStringLiteral("rlAutoKeyboard"), QStringLiteral("rlAutoFont"),
                                            QStringLiteral("rlImeCancelComplete"),
                                            QStringLiteral("rlImeAlwaysSendNotify")});
    static const auto info = platform::TTypeInfo::Set(QStringLiteral("TRichLangOptions"), element);
    return info;
}

const platform::TClassInfo& TRxTextAttributes::StaticClassInfo()
{
    using P = TPropBuilder<TRxTextAttributes>;
    using T = TRxTextAttributes;
    // Size and Height are two views of one stored point size, so setting either changes what the
    // other reads.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRxTextAttributes"), platform::TPersistent::StaticClassInfo(),
        {
            P::Integer("Charset", &T::Charset, &T::SetCharset),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor),
            P::String("Name", &T::Name, &T::SetName),
            P::Integer("Size", &T::Size, &T::SetSize),
            P::Set("Style", platform::TypeInfoTFontStyles(), &T::Style, &T::SetStyle),
            P::Integer("Height", &T::Height, &T::SetHeight),
        });
    return info;
}

const platform::TClassInfo& TRxParaAttributes::StaticClassInfo()
{
    using P = TPropBuilder<TRxParaAttributes>;
    using T = TRxParaAttributes;
    // FirstIndent and LeftIndent both rewrite the stored rtf::LeftIndent, so neither setter is a
    // plain store of its own value. Alignment and numbering can be reached in code but are not
    // listed here.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRxParaAttributes"), platform::TPersistent::StaticClassInfo(),
        {
            P::Integer("FirstIndent", &T::FirstIndent, &T::SetFirstIndent),
            P::Integer("LeftIndent", &T::LeftIndent, &T::SetLeftIndent),
            P::Integer("RightIndent", &T::RightIndent, &T::SetRightIndent),
            P::Integer("SpaceBefore", &T::SpaceBefore, &T::SetSpaceBefore),
            P::Integer("SpaceAfter", &T::SpaceAfter, &T::SetSpaceAfter),
            P::Integer("TabCount", &T::TabCount, &T::SetTabCount),
        });
    return info;
}

const platform::TClassInfo& TRichEditStrings::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRichEditStrings"), platform::TStrings::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TRxCustomRichEdit::StaticClassInfo()
{
    // The property list is empty at this level; TRxRichEdit below lists the properties, down to
    // those that this class implements.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRxCustomRichEdit"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TRxRichEdit::StaticClassInfo()
{
    using P = TPropBuilder<TRxRichEdit>;
    using T = TRxRichEdit;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRxRichEdit>(
        QStringLiteral("TRxRichEdit"), TRxCustomRichEdit::StaticClassInfo(),
        {
            P::Bool("AllowObjects", &T::AllowObjects, &T::SetAllowObjects).Default(true),
            P::Bool("AllowInPlace", &T::AllowInPlace, &T::SetAllowInPlace).Default(true),
            P::Bool("AutoURLDetect", &T::AutoURLDetect, &T::SetAutoURLDetect).Default(true),
            P::Bool("AutoVerbMenu", &T::AutoVerbMenu, &T::SetAutoVerbMenu).Default(true),
            P::Bool("HideScrollBars", &T::HideScrollBars, &T::SetHideScrollBars).Default(true),
            P::Bool("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(true),
            P::Set("LangOptions", TypeInfoTRichLangOptions(), &T::LangOptions, &T::SetLangOptions)
                .Default(rlAutoFont),
            P::Object("Lines", &T::Lines, &T::SetLines),
            P::Integer("MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0),
            P::Bool("PlainText", &T::PlainText, &T::SetPlainText).Default(false),
            P::Bool("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false),
            P::Enum("ScrollBars", platform::TypeInfoTScrollStyle(), &T::ScrollBars, &T::SetScrollBars)
                .Default(platform::ssBoth),
            P::Bool("SelectionBar", &T::SelectionBar, &T::SetSelectionBar).Default(true),
            P::Enum("StreamFormat", TypeInfoTRichStreamFormat(), &T::StreamFormat, &T::SetStreamFormat).Default(0),
            P::Set("StreamMode", TypeInfoTRichStreamModes(), &T::StreamMode, &T::SetStreamMode).Default(0),
            P::String("Title", &T::Title, &T::SetTitle),
            P::Integer("UndoLimit", &T::UndoLimit, &T::SetUndoLimit).Default(100),
            P::Bool("WantReturns", &T::WantReturns, &T::SetWantReturns).Default(true),
            P::Bool("WantTabs", &T::WantTabs, &T::SetWantTabs).Default(false),
            P::Bool("WordSelection", &T::WordSelection, &T::SetWordSelection).Default(true),
            P::Bool("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(true),
        });
    return info;
}

namespace {

constexpr double kTwipsPerPoint = 20;

// Integer division drops the remainder on both sides of zero: 250 twips give 12 points and -250
// give -12. A value set in whole points therefore reads back unchanged, while one loaded from RTF
// may lose a fraction when read.
int Points(int twips)
{
    // Twips to whole points, towards zero as the control divides.
    return twips / 20;
}

// CR LF and a lone CR both become one line feed, so a break counts as one character against the
// length limit and in the document. For example, the five characters a, CR, LF, b, CR come out as
// four. A vertical tab becomes Qt's line separator, which breaks the line without ending the
// paragraph; Text turns it back.
QString NormalizeBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\v') {
            out += QChar(QChar::LineSeparator);
        } else {
            out += c;
        }
    }
    return out;
}

// The conversion list: extensions, whether they hold plain text and the
// class of their conversion objects (none: the control's default), newest
// first.
struct TConversionFormat {
    QString Extension;
    bool PlainText;
    TConversionClass ConversionClass;
};

// The list lives in a function so that it exists before its first use, even when a format is
// registered during static initialisation. WithFileConverter takes the first entry that matches,
// so the order of the list matters.
std::vector<TConversionFormat>& Conversions()
{
    static std::vector<TConversionFormat> list{{QStringLiteral("txt"), true, {}}, {QStringLiteral("rtf"), false, {}}};
    return list;
}

// Streams pass through conversion objects in pieces of this size.
constexpr int kConversionChunk = 4096;

// With unicode set, the bytes are read as UTF-16 from the first byte on. Otherwise a byte order
// mark decides: FF FE means UTF-16 and is skipped, EF BB BF means UTF-8 and is skipped, and bytes
// with neither go through the ANSI code page. An odd last byte of UTF-16 is dropped: 7 bytes with
// a mark leave 5, which make 2 code units.
QString PlainFromBytes(const QByteArray& bytes, bool unicode)
{
    if (unicode || bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + (unicode ? 0 : 2)),
                                  (bytes.size() - (unicode ? 0 : 2)) / 2);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return platform::AnsiToUnicode(bytes);
}

} // namespace

// --- the control ---------------------------------------------------------------------------

int TConversion::ConvertReadStream(platform::TStream& stream, char* buffer, int count)
{
    // The base conversion passes bytes through unchanged. A derived class may return fewer bytes
    // than asked for; ReadThrough goes on until the result is zero or negative.
    return int(stream.Read(buffer, count));
}

int TConversion::ConvertWriteStream(platform::TStream& stream, const char* buffer, int count)
{
    // WriteThrough compares this result with the count it passed in and treats any difference as a
    // failed save, so an override has to report the bytes it was given, not the bytes it produced.
    return int(stream.Write(buffer, count));
}

TRxCustomRichEdit::TRxCustomRichEdit(platform::TComponent* owner, double twipsPerUnit)
    : platform::TComponent(owner), document_(std::make_unique<TRxDocument>(twipsPerUnit)), cursor_(document_.get()),
      defaultConverter_([] { return std::make_unique<TConversion>(); }),
      lines_(std::make_unique<TRichEditStrings>(this)),
      selAttributes_(std::make_unique<TRxTextAttributes>(this, TRxAttributeType::atSelected)),
      defAttributes_(std::make_unique<TRxTextAttributes>(this, TRxAttributeType::atDefaultText)),
      wordAttributes_(std::make_unique<TRxTextAttributes>(this, TRxAttributeType::atWord)),
      paragraph_(std::make_unique<TRxParaAttributes>(this))
{
    // The stored cursor starts with the default format, so that the first text typed into the
    // empty document takes it.
    cursor_.setCharFormat(document_->DefaultCharFormat());
    // Each new step of the document's undo stack takes the name of the
    // change that made it, kept with the stack's depth once the step is on
    // it (a step may count several of the document's commands); steps a
    // later change cuts off go with it.
    QObject::connect(document_.get(), &QTextDocument::undoCommandAdded, document_.get(), [this] {
        // Entries at or above the new depth belong to steps that this change has cut off or
        // joined. With names at depths 1, 2 and 3 and two steps undone, a new step brings the
        // depth to 2: the entries for 3 and 2 go and a new one for 2 is added. The depths in the
        // list thus stay strictly ascending, which UndoName and RedoName rely on.
        const int depth = document_->availableUndoSteps();
        while (!undoNames_.empty() && undoNames_.back().first >= depth)
            undoNames_.pop_back();
        undoNames_.emplace_back(depth, nextUndoName_);
    });
}

TRxCustomRichEdit::~TRxCustomRichEdit()
{
    // This must come first, while the control is still whole: the handler receives this object,
    // and the mark on the clipboard holds its address.
    AskToKeepClipboard();
    // Deleting a null pointer does nothing, so a dialog that was never made needs no test.
    delete findDialog_.data();
    delete replaceDialog_.data();
}

namespace {

// The private clipboard format under which a control leaves its own address, so that it can later
// tell its own data from anyone else's.
const QString kClipboardOwner = QStringLiteral("application/x-kelvora-rich-edit");

} // namespace

void TRxCustomRichEdit::MarkClipboardData(QMimeData& data) const
{
    // The address is stored as decimal text. It serves as an identity to compare and is not turned
    // back into a pointer.
    data.setData(kClipboardOwner, QByteArray::number(quintptr(this)));
}

void TRxCustomRichEdit::AskToKeepClipboard()
{
    // Without a GUI application object there is no clipboard to ask for, as when the control is
    // used in a program without windows or destroyed after the application.
    if (qGuiApp == nullptr)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    // Data without the private format gives an empty byte array here, which cannot equal a number,
    // so foreign data and data of another control are both left alone.
    if (data == nullptr || data->data(kClipboardOwner) != QByteArray::number(quintptr(this)))
        return;
    // The clipboard is kept unless a handler says otherwise; with no handler set, nothing is
    // cleared.
    bool keep = true;
    if (OnSaveClipboard) {
        const QString text = data->text();
        // Each picture or object stands in the text as one replacement character. A text of 10
        // characters with 2 of them is reported as 2 objects and 8 characters.
        const int objects = int(text.count(QChar(QChar::ObjectReplacementCharacter)));
        OnSaveClipboard(this, objects, int(text.size()) - objects, keep);
    }
    if (!keep)
        clipboard->clear();
}

void TRxCustomRichEdit::SetDefaultConverter(TConversionClass value)
{
    // An empty function puts the plain pass-through back, so DefaultConverter can be called
    // without a test for an empty function.
    defaultConverter_ = value ? std::move(value) : [] { return std::make_unique<TConversion>(); };
}

TUndoName TRxCustomRichEdit::UndoName() const
{
    // The names are searched from the newest back to the first one at or below the current depth;
    // entries above it belong to steps already undone. With nothing left to undo the answer is
    // unUnknown.
    const int depth = document_->availableUndoSteps();
    for (auto it = undoNames_.rbegin(); it != undoNames_.rend(); ++it)
        if (it->first <= depth)
            return depth > 0 ? it->second : TUndoName::unUnknown;
    return TUndoName::unUnknown;
}

TUndoName TRxCustomRichEdit::RedoName() const
{
    if (!document_->isRedoAvailable())
        return TUndoName::unUnknown;
    // The list ascends by depth, so the first entry above the current depth is the step that a
    // redo would bring back.
    const int depth = document_->availableUndoSteps();
    for (const auto& [at, name] : undoNames_)
        if (at > depth)
            return name;
    return TUndoName::unUnknown;
}

bool TRxCustomRichEdit::AllowChange(const TRxChangeMessage& message, int start, int end)
{
    // The range is brought into the text first, and the end is kept from falling before the start,
    // so a reversed range is treated as an insertion at its start.
    const int length = GetTextLen();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    bool touched = false;
    if (start == end) {
        // An insertion takes the formatting of the text before it.
        QTextCursor at(document_.get());
        at.setPosition(start);
        touched = at.charFormat().boolProperty(rtf::Protected);
    } else {
        // A run counts as touched when it overlaps the half-open range from start to end. For a
        // protected run at 5 to 10, a change of 9 to 12 touches it, while one of 10 to 12 does
        // not. The loops stop at the first protected run found.
        for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end && !touched;
             block = block.next())
            for (auto it = block.begin(); !it.atEnd() && !touched; ++it)
                touched = it.fragment().position() < end && it.fragment().position() + it.fragment().length() > start
                    && it.fragment().charFormat().boolProperty(rtf::Protected);
    }
    if (!touched)
        return true;
    // Protected text refuses the change unless a handler sets this to true. When both handlers are
    // set, only the extended one is asked.
    bool allow = false;
    if (OnProtectChangeEx)
        OnProtectChangeEx(this, message, start, end, allow);
    else if (OnProtectChange)
        OnProtectChange(this, start, end, allow);
    return allow;
}

void TRxCustomRichEdit::LinkRange(int position, int& start, int& end) const
{
    // An empty range at position is the answer for no link, so callers test start against end.
    start = end = position;
    const int length = GetTextLen();
    if (position < 0 || position >= length)
        return;
    // The link's value is compared, not just its presence, so two neighbouring links with
    // different addresses stay apart, while runs of one link with different fonts are joined.
    const QVariant link = FormatAt(position).property(rtf::Link);
    if (!link.isValid())
        return;
    while (start > 0 && FormatAt(start - 1).property(rtf::Link) == link)
        --start;
    // The end is exclusive: the loop stops on the first position past the link or at the end of
    // the text.
    while (end < length && FormatAt(end).property(rtf::Link) == link)
        ++end;
}

void TRxCustomRichEdit::LinkMouseDown(int position, platform::TMouseButton button)
{
    // The link under the press is remembered together with the button. Outside a link both ends
    // become -1, a range that LinkMouseUp cannot match.
    LinkRange(position, clickStart_, clickEnd_);
    if (clickStart_ == clickEnd_)
        clickStart_ = clickEnd_ = -1;
    clickButton_ = button;
}

void TRxCustomRichEdit::LinkMouseUp(int position, platform::TMouseButton button)
{
    int start = -1, end = -1;
    LinkRange(position, start, end);
    // A click needs press and release on the same link with the same button; dragging off the link
    // or onto another one does not count.
    const bool same = start != end && start == clickStart_ && end == clickEnd_ && button == clickButton_;
    // The remembered range is cleared before the handler runs, so one press leads to at most one
    // click even if the handler causes further mouse events.
    clickStart_ = clickEnd_ = -1;
    if (same && OnURLClick)
        OnURLClick(this, GetTextRange(start, end), button);
}

void TRxCustomRichEdit::SetLines(const platform::TStrings* value)
{
    // Assigning the control's own lines to itself is skipped: it would reload the document as
    // plain text and lose its formatting. A null source changes nothing.
    if (value != nullptr && value != lines_.get())
        SetText(value->Text());
}

void TRxCustomRichEdit::SetCursor(const QTextCursor& cursor)
{
    cursor_ = cursor;
}

void TRxCustomRichEdit::Changed()
{
    // While the counter is raised nothing is reported. Whoever lowers it decides whether to
    // report, as SetUpdateState does by calling this method again.
    if (updating_ != 0)
        return;
    if (OnChange)
        OnChange(this);
    if (OnResizeRequest) {
        const QSizeF size = document_->documentLayout()->documentSize();
        // The layout size is in document units and the request is in pixels at 96 per inch. With 1
        // twip per unit the factor is 1/15, so 1,440 units give 96 pixels; with 15 twips per unit
        // it is 1.
        const double toPixels = document_->TwipsPerUnit() / 15;
        const platform::TRect rect{0, 0, int(std::ceil(size.width() * toPixels)),
                                   int(std::ceil(size.height() * toPixels))};
        // The handler is called when the rounded size differs from the last one requested. The new
        // size is stored before the call, so a change made inside the handler is compared with the
        // size just reported.
        if (rect.Right != requestedRect_.Right || rect.Bottom != requestedRect_.Bottom) {
            requestedRect_ = rect;
            OnResizeRequest(this, rect);
        }
    }
}

void TRxCustomRichEdit::SelectionChanged()
{
    if (updating_ == 0 && OnSelectionChange)
        OnSelectionChange(this);
}

int TRxCustomRichEdit::EffectiveMaxLength() const
{
    // Zero means no limit of the control's own, and the platform's limit for rich text then
    // applies.
    return maxLength_ > 0 ? maxLength_ : int(platform::MaxRichTextChars);
}

void TRxCustomRichEdit::SetUndoLimit(int value)
{
    // A negative value counts as zero. The document is told whether to record steps at all: zero
    // switches undo off, and Qt then drops the steps it holds.
    undoLimit_ = std::max(0, value);
    document_->setUndoRedoEnabled(undoLimit_ > 0);
}

bool TRxCustomRichEdit::Modified() const
{
    return document_->isModified();
}

void TRxCustomRichEdit::SetModified(bool value)
{
    document_->setModified(value);
}

// --- text and positions ------------------------------------------------------------------

QString TRxCustomRichEdit::Text() const
{
    // The raw text keeps Qt's paragraph and line separators apart, whereas toPlainText would turn
    // both into line feeds and lose the difference.
    const QString raw = document_->toRawText();
    QString text;
    // The extra sixteenth leaves room for breaks that grow to two characters, so that usual texts
    // do not make the string grow again.
    text.reserve(raw.size() + raw.size() / 16);
    for (QChar c : raw) {
        if (c == QChar::ParagraphSeparator)
            text += QLatin1String("\r\n");
        else if (c == QChar::LineSeparator)
            text += u'\v';
        else
            text += c;
    }
    return text;
}

void TRxCustomRichEdit::SetText(const QString& value)
{
    LoadPlainText(value, false);
}

int TRxCustomRichEdit::GetTextLen() const
{
    // Qt counts the mark that ends the last paragraph, which is no part of the text here: an empty
    // document has one character and a length of 0. Breaks count once, so a, break, b is 3 long
    // although Text returns 4 characters.
    return document_->characterCount() - 1;
}

int TRxCustomRichEdit::SelStart() const
{
    // This is the lower end of the selection, whichever way it was drawn.
    return Cursor().selectionStart();
}

void TRxCustomRichEdit::SetSelStart(int value)
{
    QTextCursor cursor = Cursor();
    // Moving without KeepAnchor also drops the selection, so a caller that wants a length must set
    // the start first and SelLength after it.
    cursor.setPosition(std::clamp(value, 0, GetTextLen()));
    SetCursor(cursor);
    SelectionChanged();
}

int TRxCustomRichEdit::SelLength() const
{
    const QTextCursor cursor = Cursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TRxCustomRichEdit::SetSelLength(int value)
{
    // The length counts document positions, in which a paragraph break is one; text measured from
    // SelText, with two characters for a break, gives too large a number.
    const int start = SelStart();
    SetSelection(start, start + value);
}

void TRxCustomRichEdit::GetSelection(int& start, int& end) const
{
    const QTextCursor cursor = Cursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

void TRxCustomRichEdit::SetSelection(int start, int end, bool)
{
    // A negative end stands for the end of the text: 5 and -1 in a text of 20 select 5 to 20.
    // Values past the text are cut to it. The anchor is set at start and the caret at end, and the
    // unnamed third argument has no effect.
    const int length = GetTextLen();
    QTextCursor cursor = Cursor();
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end < 0 ? length : end, 0, length), QTextCursor::KeepAnchor);
    SetCursor(cursor);
    SelectionChanged();
}

QString TRxCustomRichEdit::SelText() const
{
    // Qt marks a paragraph break in selected text with its separator character; it is written as
    // CR LF here, so the result can be longer than SelLength. Line separators are left as they
    // are, unlike in Text.
    return Cursor().selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1String("\r\n"));
}

void TRxCustomRichEdit::SetSelText(const QString& value)
{
    const int start = SelStart();
    const int inserted = ReplaceSelection(value, true);
    // ReplaceSelection already leaves the new text selected but reports only the change of text;
    // setting the same range again also raises the selection event.
    SetSelection(start, start + inserted);
}

int TRxCustomRichEdit::GetSelTextBuf(char16_t* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const QString text = SelText();
    // The size includes the closing zero, so a buffer of 10 receives at most 9 characters. The
    // count returned leaves the zero out.
    const int count = std::min(int(text.size()), size - 1);
    std::copy_n(text.utf16(), count, buffer);
    buffer[count] = 0;
    return count;
}

QString TRxCustomRichEdit::GetTextRange(int start, int end) const
{
    // A cursor of its own is used, so reading a range neither moves the selection nor raises an
    // event.
    QTextCursor cursor(document_.get());
    const int length = GetTextLen();
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1String("\r\n"));
}

int TRxCustomRichEdit::FindText(const QString& text, int start, int length, TRichSearchTypes options)
{
    if (text.isEmpty())
        return -1;
    const int textLength = GetTextLen();
    const int from = std::clamp(start, 0, textLength);
    // A negative length searches to the end of the text; otherwise the range ends length
    // characters after start, cut to the text.
    const int to = length < 0 ? textLength : std::clamp(from + std::abs(length), from, textLength);
    QTextDocument::FindFlags flags;
    if (options & stWholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (options & stMatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    QTextCursor found;
    if (options & stBackward) {
        flags |= QTextDocument::FindBackward;
        // A backward search starts at the end of the range. The first hit is the one nearest to
        // that end, so if it begins before the range, no later hit could lie inside.
        found = document_->find(text, to, flags);
        if (!found.isNull() && found.selectionStart() < from)
            found = QTextCursor();
    } else {
        found = document_->find(text, from, flags);
        // A hit has to end within the range. With start 10 and length 5, a match at 13 to 17 is
        // refused because it ends past 15, and matches after it would end further still.
        if (!found.isNull() && found.selectionEnd() > to)
            found = QTextCursor();
    }
    if (found.isNull())
        return -1;
    if (options & stSetSelection)
        SetSelection(found.selectionStart(), found.selectionEnd(), true);
    return found.selectionStart();
}

namespace {

// Every laid-out line of the document: blocks in order, each block's lines.
struct TLineWalk {
    // Takes a snapshot of the lines as they are now laid out: wrapped lines count separately, so
    // the result depends on the text width. Any edit makes it stale. Each use walks the whole
    // document, so a caller that needs several lines should keep one walk.
    explicit TLineWalk(const QTextDocument& document)
    {
        // Qt lays text out lazily. Asking for the size forces the layout of the whole document;
        // without it, later blocks could still report no lines.
        document.documentLayout()->documentSize();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            // A block without laid-out lines still counts as one line. A document has at least one
            // block, so Lines is not empty and LineOf has a line to return.
            const int count = layout != nullptr ? std::max(1, layout->lineCount()) : 1;
            for (int i = 0; i < count; ++i) {
                const bool laidOut = layout != nullptr && i < layout->lineCount();
                const int start = block.position() + (laidOut ? layout->lineAt(i).textStart() : 0);
                // The block's length includes its separator, which the lengths kept here leave
                // out.
                const int length = laidOut ? layout->lineAt(i).textLength() : block.length() - 1;
                Lines.push_back({start, length});
            }
        }
    }
    // The line holding position.
    int LineOf(int position) const
    {
        const auto it = std::upper_bound(Lines.begin(), Lines.end(), position,
                                         [](int p, const std::pair<int, int>& line) { return p < line.first; });
        return std::max(0, int(it - Lines.begin()) - 1);
    }
    std::vector<std::pair<int, int>> Lines; // start, length without the break
};

} // namespace

int TRxCustomRichEdit::LineFromChar(int position) const
{
    return TLineWalk(*document_).LineOf(std::clamp(position, 0, GetTextLen()));
}

int TRxCustomRichEdit::GetLineIndex(int line) const
{
    const TLineWalk walk(*document_);
    // A negative line asks for the line where the selection starts; a line past the last gives -1.
    if (line < 0)
        return walk.Lines[size_t(walk.LineOf(SelStart()))].first;
    if (line >= int(walk.Lines.size()))
        return -1;
    return walk.Lines[size_t(line)].first;
}

int TRxCustomRichEdit::GetLineLength(int position) const
{
    const TLineWalk walk(*document_);
    return walk.Lines[size_t(walk.LineOf(std::clamp(position, 0, GetTextLen())))].second;
}

QPoint TRxCustomRichEdit::GetCaretPos() const
{
    const int end = Cursor().selectionEnd();
    const int line = LineFromChar(end);
    return {end - GetLineIndex(line), line};
}

QString TRxCustomRichEdit::WordAtCursor() const
{
    // The word is selected on a copy of the cursor, so the user's selection stays.
    QTextCursor cursor = Cursor();
    cursor.clearSelection();
    cursor.select(QTextCursor::WordUnderCursor);
    return cursor.selectedText().trimmed();
}

quint8 TRxCustomRichEdit::SelectionType() const
{
    const QTextCursor cursor = Cursor();
    if (!cursor.hasSelection())
        return 0;
    int objects = 0;
    int characters = 0;
    const QString text = cursor.selectedText();
    for (QChar c : text)
        (c == QChar::ObjectReplacementCharacter ? objects : characters) += 1;
    quint8 type = 0;
    if (characters > 0)
        type |= stText;
    if (characters > 1)
        type |= stMultiChar;
    if (objects > 0)
        type |= stObject;
    if (objects > 1)
        type |= stMultiObject;
    return type;
}

QTextCharFormat TRxCustomRichEdit::FormatAt(int position) const
{
    // Gives the format of the character at position, while Qt's charFormat reads the one before
    // the cursor; most callers here want the first selected character, not the one in front of the
    // selection.
    QTextCursor cursor(document_.get());
    const int length = GetTextLen();
    const int p = std::clamp(position, 0, length);
    const QTextBlock block = document_->findBlock(p);
    // The character at p: the cursor after it reads its format; an empty
    // paragraph has the format of its mark.
    if (p < length && block.isValid() && p < block.position() + block.length() - 1) {
        cursor.setPosition(p + 1);
        return cursor.charFormat();
    }
    // A paragraph break, an empty paragraph and the end of the text come here, where the cursor
    // stays at the position itself.
    cursor.setPosition(p);
    return cursor.charFormat();
}

QPoint TRxCustomRichEdit::GetCharPos(int) const
{
    return {};
}

// --- changing the text -----------------------------------------------------------------------

int TRxCustomRichEdit::ReplaceSelection(const QString& text, bool restricted)
{
    QTextCursor cursor = Cursor();
    const int start = cursor.selectionStart();
    // The number of characters that will remain from the old text. The inserted count is later
    // taken as the difference to it, which holds for RTF too, whose length is not known
    // beforehand: of 100 characters with 10 selected, 90 remain, and a new length of 94 means 4
    // were inserted.
    const int before = GetTextLen() - (cursor.selectionEnd() - start);
    if (frxIsRtf(text)) {
        // RTF is read into a document of its own with the same units and then inserted as a
        // fragment, so a reader that throws leaves this document untouched.
        TRxDocument inserted(document_->TwipsPerUnit());
        frxReadRtf(platform::UnicodeToAnsi(text), inserted, restricted);
        cursor.insertFragment(QTextDocumentFragment(&inserted));
    } else {
        // The limit is tested on the normalised text and before the cursor changes anything, so a
        // text that is too long leaves the old selection in place.
        const QString plain = NormalizeBreaks(text);
        if (before + plain.size() > EffectiveMaxLength())
            throw platform::EReadError(QStringLiteral("文本超过 %1 个字符").arg(EffectiveMaxLength()));
        // Replacing a selection keeps the format of its first character; at a plain caret the
        // typing format is used.
        const QTextCharFormat format = cursor.hasSelection() ? FormatAt(start) : cursor.charFormat();
        cursor.insertText(plain, format);
    }
    const int count = GetTextLen() - before;
    // The inserted text is left selected. InsertObject and SetSelText build on this, so a caller
    // that wants to go on behind it has to collapse the selection first.
    cursor.setPosition(start);
    cursor.setPosition(start + count, QTextCursor::KeepAnchor);
    SetCursor(cursor);
    Changed();
    return count;
}

void TRxCustomRichEdit::Clear()
{
    // Cursors made before Reset are not carried over: a new one is put at the start with the
    // default format.
    document_->Reset();
    QTextCursor cursor(document_.get());
    cursor.setCharFormat(document_->DefaultCharFormat());
    SetCursor(cursor);
    document_->setModified(false);
    Changed();
}

void TRxCustomRichEdit::ClearUndo()
{
    document_->clearUndoRedoStacks();
    // The names are tied to depths of the undo stack, which start again from zero, so both have to
    // be cleared together.
    undoNames_.clear();
}

void TRxCustomRichEdit::Undo()
{
    // The list of names is left as it is: UndoName and RedoName look up the depth that results.
    document_->undo();
}

void TRxCustomRichEdit::Redo()
{
    document_->redo();
}

bool TRxCustomRichEdit::CanUndo() const
{
    return document_->isUndoAvailable();
}

bool TRxCustomRichEdit::CanRedo() const
{
    return document_->isRedoAvailable();
}

bool TRxCustomRichEdit::CanPaste() const
{
    const QMimeData* data = qGuiApp != nullptr ? QGuiApplication::clipboard()->mimeData() : nullptr;
    return data != nullptr && (data->hasText() || data->hasFormat(QStringLiteral("text/rtf")));
}

void TRxCustomRichEdit::SetPlainText(bool value)
{
    if (value == plainText_)
        return;
    // The text goes through its new form, so a switch to plain text drops
    // the formatting and a switch back keeps what the plain text holds.
    const QString text = Text();
    const QByteArray rtf = value ? QByteArray() : RtfText();
    plainText_ = value;
    // The load would report a change; the raised counter keeps that report back while the mode is
    // switched.
    ++updating_;
    if (value)
        LoadPlainText(text, false);
    else
        LoadRtf(rtf, false, false);
    --updating_;
}

// --- streams -----------------------------------------------------------------------------------

QByteArray TRxCustomRichEdit::RtfText(int from, int to) const
{
    return frxWriteRtf(*document_, from, to);
}

void TRxCustomRichEdit::LoadRtf(const QByteArray& rtf, bool restricted, bool selectionOnly)
{
    if (selectionOnly) {
        QTextCursor cursor = Cursor();
        // As in ReplaceSelection, the RTF is read into a separate document first, so the selection
        // is replaced after the reading has succeeded.
        TRxDocument inserted(document_->TwipsPerUnit());
        frxReadRtf(rtf, inserted, restricted);
        cursor.insertFragment(QTextDocumentFragment(&inserted));
        SetCursor(cursor);
    } else {
        frxReadRtf(rtf, *document_, restricted);
        // A text loaded whole starts a new history: undo does not unload it.
        ClearUndo();
        QTextCursor cursor(document_.get());
        // Moving a cursor resets its typing format, so the format of the first character is set
        // explicitly; text typed at the start then matches what follows.
        cursor.setCharFormat(FormatAt(0));
        SetCursor(cursor);
    }
    Changed();
}

void TRxCustomRichEdit::LoadPlainText(const QString& text, bool selectionOnly)
{
    // The length is tested before Reset, so a text that is too long throws and leaves the old one
    // in the document.
    const QString plain = NormalizeBreaks(text);
    if (plain.size() > EffectiveMaxLength())
        throw platform::EReadError(QStringLiteral("文本超过 %1 个字符").arg(EffectiveMaxLength()));
    if (selectionOnly) {
        QTextCursor cursor = Cursor();
        cursor.insertText(plain, cursor.hasSelection() ? FormatAt(cursor.selectionStart()) : cursor.charFormat());
        SetCursor(cursor);
    } else {
        document_->Reset();
        QTextCursor cursor(document_.get());
        cursor.insertText(plain, document_->DefaultCharFormat());
        ClearUndo();
        // The insertion left the cursor behind the text; a newly loaded text is shown with the
        // caret at its start.
        cursor.setPosition(0);
        SetCursor(cursor);
    }
    Changed();
}

// Cuts the text at position and drops what follows. A position at or past the end changes nothing
// and raises no event.
void TRxCustomRichEdit::TruncateAt(int position)
{
    const int length = GetTextLen();
    if (position >= length)
        return;
    QTextCursor cursor(document_.get());
    int from = std::max(0, position);
    if (auto* table = qobject_cast<QTextTable*>(document_->frameAt(from)); table != nullptr) {
        // A table cannot be cut inside a row, so the row that holds the cut goes as a whole. With
        // the cut in row 2 of 5, rows 2 to 4 are removed and rows 0 and 1 stay.
        const int row = table->cellAt(from).row();
        if (row > 0) {
            // The rows that fit stay; what follows the table goes.
            table->removeRows(row, table->rows() - row);
            // The table's end is read after its rows are removed, because the removal moves it
            // forward in the text.
            from = table->lastPosition() + 1;
        } else {
            // With the cut in the first row no row would remain, so the cut moves to the position
            // in front of the table and the table goes with the rest.
            from = table->firstPosition() - 1;
        }
    } else if (from > 0 && document_->characterAt(from - 1) == QChar::ParagraphSeparator) {
        // The break in front of the cut goes with it: the kept part ends
        // with its last paragraph, not with an empty one.
        --from;
    }
    // The position is clamped again, since removing rows may have shortened the text.
    cursor.setPosition(std::clamp(from, 0, GetTextLen()));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    Changed();
}

// --- the text attributes ----------------------------------------------------------------------

QTextCharFormat TRxTextAttributes::Read() const
{
    switch (type_) {
    case TRxAttributeType::atDefaultText: return owner_->Document()->DefaultCharFormat();
    case TRxAttributeType::atWord: {
        QTextCursor cursor = owner_->Cursor();
        cursor.clearSelection();
        cursor.select(QTextCursor::WordUnderCursor);
        // Where no word lies under the caret, the typing format answers instead.
        return cursor.hasSelection() ? owner_->FormatAt(cursor.selectionStart()) : cursor.charFormat();
    }
    case TRxAttributeType::atSelected:
    default: {
        const QTextCursor cursor = owner_->Cursor();
        // A selection with mixed formats is described by its first character; ConsistentAttributes
        // tells which of those values hold for the whole selection.
        return cursor.hasSelection() ? owner_->FormatAt(cursor.selectionStart()) : cursor.charFormat();
    }
    }
}

void TRxTextAttributes::Write(const QTextCharFormat& modifier, std::initializer_list<int> cleared)
{
    // The modifier's properties are set, the cleared ones removed
    // (automatic colour, no background). Hidden text keeps the size it is
    // laid out at; a new size is the one it shows at when shown again.
    const std::vector<int> removed(cleared);
    Write([&modifier, &removed](QTextCharFormat& format) {
        // Whether the text was hidden is asked before the new properties go in, because the
        // modifier may bring a Hidden property of its own when it was read from other attributes.
        const bool hidden = format.hasProperty(rtf::Hidden);
        const QMap<int, QVariant> properties = modifier.properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            format.setProperty(it.key(), it.value());
        for (int property : removed)
            format.clearProperty(property);
        // For hidden text that was 12 points, a new size of 14 is stored in Hidden and the layout
        // size is put back to 0.05; otherwise setting a size would make the hidden text take room
        // again.
        if (hidden && modifier.hasProperty(QTextFormat::FontPointSize)) {
            format.setProperty(rtf::Hidden, modifier.fontPointSize());
            format.setFontPointSize(kHiddenPointSize);
        }
    });
}

void TRxTextAttributes::Write(const std::function<void(QTextCharFormat&)>& change)
{
    // The format is taken by value, so change works on a copy and the run's other properties are
    // carried along.
    const auto apply = [&change](QTextCharFormat format) {
        change(format);
        return format;
    };
    TRxDocument* document = owner_->Document();
    // Default attributes change the format that later text starts from; text already in the
    // document keeps its own and no change is reported.
    if (type_ == TRxAttributeType::atDefaultText) {
        document->SetDefaultCharFormat(apply(document->DefaultCharFormat()));
        return;
    }
    QTextCursor cursor = owner_->Cursor();
    if (type_ == TRxAttributeType::atWord) {
        cursor.clearSelection();
        cursor.select(QTextCursor::WordUnderCursor);
    }
    if (!cursor.hasSelection()) {
        cursor.setCharFormat(apply(cursor.charFormat()));
        // An empty paragraph has no characters to carry the format, so its mark gets it as well. A
        // block of length 1 holds nothing but its separator.
        if (document->isEmpty() || cursor.block().length() <= 1) {
            QTextCursor mark(cursor);
            mark.setBlockCharFormat(apply(cursor.block().charFormat()));
        }
        // The cursor here is a copy, so the new typing format would be lost unless it is stored
        // back.
        if (type_ == TRxAttributeType::atSelected)
            owner_->SetCursor(cursor);
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The runs are gathered before any changes: setting a format on part of
    // a run splits it under the block's iterator.
    struct TRun {
        int From;
        int To;
        QTextCharFormat Format;
    };
    std::vector<TRun> runs;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Runs are cut to the selection: a run from 5 to 15 under a selection from 8 to 30 is
            // changed from 8 to 15.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                runs.push_back({from, to, apply(fragment.charFormat())});
        }
    }
    QTextCursor edit(document);
    // The edit block makes the whole change one undo step, however many runs it touches.
    edit.beginEditBlock();
    for (const TRun& run : runs) {
        edit.setPosition(run.From);
        edit.setPosition(run.To, QTextCursor::KeepAnchor);
        // The format is replaced rather than merged. It is the run's complete format after the
        // change, and merging could not take a cleared property away.
        edit.setCharFormat(run.Format);
    }
    edit.endEditBlock();
    owner_->Changed();
}

void TRxTextAttributes::Assign(const platform::TPersistent* source)
{
    if (const auto* font = dynamic_cast<const platform::TFont*>(source)) {
        QTextCharFormat modifier;
        // Names are cut to 31 characters, here as in SetName.
        TRxDocument::SetFont(modifier, font->Name().left(31), font->Charset());
        modifier.setFontPointSize(font->Size());
        const quint8 style = font->Style();
        modifier.setFontWeight(style & platform::fsBold ? QFont::Bold : QFont::Normal);
        modifier.setFontItalic(style & platform::fsItalic);
        modifier.setUnderlineStyle(style & platform::fsUnderline ? QTextCharFormat::SingleUnderline
                                                                 : QTextCharFormat::NoUnderline);
        modifier.setFontStrikeOut(style & platform::fsStrikeOut);
        // Window text and default colour mean automatic: the foreground is then removed from the
        // text instead of being fixed to a colour.
        const bool automatic = font->Color() == platform::clWindowText || font->Color() == platform::clDefault;
        if (!automatic)
            modifier.setForeground(platform::ColorToQColor(font->Color()));
        modifier.setProperty(rtf::FontPitch, font->Pitch() == platform::TFontPitch::fpFixed      ? 1
                                             : font->Pitch() == platform::TFontPitch::fpVariable ? 2
                                                                                                : 0);
        if (automatic)
            Write(modifier, {QTextFormat::ForegroundBrush});
        else
            Write(modifier);
        return;
    }
    if (const auto* other = dynamic_cast<const TRxTextAttributes*>(source)) {
        // The whole format is copied from the first character of the source's range. Properties
        // the source lacks are not in the modifier, so the target keeps its own values for those.
        QTextCharFormat modifier = other->Read();
        Write(modifier);
        return;
    }
    platform::TPersistent::Assign(source);
}

void TRxTextAttributes::AssignTo(platform::TFont& font) const
{
    // The automatic colour has no stored value, so the font gets black in its place.
    font.SetColor(Color() == platform::clWindowText ? platform::clBlack : Color());
    font.SetName(Name());
    font.SetCharset(Charset());
    font.SetStyle(Style());
    font.SetSize(Size());
    font.SetPitch(Pitch());
}

QString TRxTextAttributes::Name() const
{
    return owner_->Document()->FontNameOf(Read());
}

void TRxTextAttributes::SetName(const QString& value)
{
    QTextCharFormat modifier;
    // A character format stores name and charset together, so the current charset is passed along
    // with the new name. It is read from the start of the selection and then applied to the whole
    // of it.
    TRxDocument::SetFont(modifier, value.left(31), Charset());
    Write(modifier);
}

double TRxTextAttributes::SizeF() const
{
    const QTextCharFormat format = Read();
    // Hidden text is laid out at a tiny size, so its real size comes from Hidden. A format without
    // a size answers with the default size.
    const double size = format.hasProperty(rtf::Hidden) ? format.doubleProperty(rtf::Hidden) : format.fontPointSize();
    return size > 0 ? size : owner_->Document()->DefaultCharFormat().fontPointSize();
}

void TRxTextAttributes::SetSizeF(double value)
{
    QTextCharFormat modifier;
    // Writing through the modifier lets Write redirect the size to Hidden when the text is hidden.
    modifier.setFontPointSize(std::clamp(value, 1.0, 1638.0));
    Write(modifier);
}

int TRxTextAttributes::Size() const
{
    // Twips to points as the control divides: 250 twips are 12 points.
    return int(std::lround(SizeF() * 20)) / 20;
}

void TRxTextAttributes::SetSize(int value)
{
    SetSizeF(value);
}

int TRxTextAttributes::Height() const
{
    // Points become pixels at 96 per inch, rounded: 9 points are 12 and 10 points are 13.
    return int(std::lround(SizeF() * 96 / 72));
}

void TRxTextAttributes::SetHeight(int value)
{
    // The fraction is kept in the document: a height of 13 is stored as 9.75 points and reads back
    // as 13, while Size gives 9.
    SetSizeF(value * 72.0 / 96.0);
}

quint8 TRxTextAttributes::Style() const
{
    return TRxDocument::FontStyleOf(Read());
}

void TRxTextAttributes::SetStyle(quint8 value)
{
    QTextCharFormat modifier;
    modifier.setFontWeight(value & platform::fsBold ? QFont::Bold : QFont::Normal);
    modifier.setFontItalic(value & platform::fsItalic);
    modifier.setUnderlineStyle(value & platform::fsUnderline ? QTextCharFormat::SingleUnderline
                                                             : QTextCharFormat::NoUnderline);
    modifier.setFontStrikeOut(value & platform::fsStrikeOut);
    // Switching underline off also removes the stored kind of line; left behind, it would return
    // the next time underline is switched on. While underline stays on, a special kind is kept.
    if (value & platform::fsUnderline)
        Write(modifier);
    else
        Write(modifier, {rtf::UnderlineType});
}

platform::TColor TRxTextAttributes::Color() const
{
    const QTextCharFormat format = Read();
    // No foreground, or an empty brush, means the automatic colour, the counterpart of SetColor,
    // which removes the property for automatic colours.
    if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
        return platform::clWindowText;
    return platform::QColorToColor(format.foreground().color());
}

void TRxTextAttributes::SetColor(platform::TColor value)
{
    QTextCharFormat modifier;
    if (value == platform::clWindowText || value == platform::clDefault || value == platform::clNone)
        return Write(modifier, {QTextFormat::ForegroundBrush});
    modifier.setForeground(platform::ColorToQColor(value));
    Write(modifier);
}

int TRxTextAttributes::Charset() const
{
    const QTextCharFormat format = Read();
    return format.hasProperty(rtf::Charset) ? format.intProperty(rtf::Charset) : platform::DEFAULT_CHARSET;
}

void TRxTextAttributes::SetCharset(int value)
{
    QTextCharFormat modifier;
    modifier.setProperty(rtf::Charset, value);
    Write(modifier);
}

platform::TFontPitch TRxTextAttributes::Pitch() const
{
    switch (Read().intProperty(rtf::FontPitch)) {
    case 1: return platform::TFontPitch::fpFixed;
    case 2: return platform::TFontPitch::fpVariable;
    default: return platform::TFontPitch::fpDefault;
    }
}

void TRxTextAttributes::SetPitch(platform::TFontPitch value)
{
    QTextCharFormat modifier;
    modifier.setProperty(rtf::FontPitch, value == platform::TFontPitch::fpFixed      ? 1
                                         : value == platform::TFontPitch::fpVariable ? 2
                                                                                    : 0);
    Write(modifier);
}

int TRxTextAttributes::Offset() const
{
    // The offset is stored in half points and given in whole ones, towards zero: 5 half points
    // read as 2.
    return Read().intProperty(rtf::Offset) / 2;
}

void TRxTextAttributes::SetOffset(int value)
{
    QTextCharFormat modifier;
    modifier.setProperty(rtf::Offset, value * 2);
    Write(modifier);
}

bool TRxTextAttributes::Protected() const
{
    return Read().boolProperty(rtf::Protected);
}

void TRxTextAttributes::SetProtected(bool value)
{
    QTextCharFormat modifier;
    // Protection is lifted by removing the property, not by storing false. ConsistentAttributes
    // compares stored values, and text with false would differ from text that was never protected.
    // SetDisabled does the same.
    if (!value)
        return Write(modifier, {rtf::Protected});
    modifier.setProperty(rtf::Protected, true);
    Write(modifier);
}

platform::TColor TRxTextAttributes::BackColor() const
{
    const QTextCharFormat format = Read();
    // Text without a background answers clWindow, and SetBackColor removes the brush for that
    // value, so the two agree.
    if (!format.hasProperty(QTextFormat::BackgroundBrush) || format.background().style() == Qt::NoBrush)
        return platform::clWindow;
    return platform::QColorToColor(format.background().color());
}

void TRxTextAttributes::SetBackColor(platform::TColor value)
{
    QTextCharFormat modifier;
    if (value == platform::clWindow || value == platform::clDefault || value == platform::clNone)
        return Write(modifier, {QTextFormat::BackgroundBrush});
    modifier.setBackground(platform::ColorToQColor(value));
    Write(modifier);
}

TSubscriptStyle TRxTextAttributes::SubscriptStyle() const
{
    switch (Read().verticalAlignment()) {
    case QTextCharFormat::AlignSubScript: return TSubscriptStyle::ssSubscript;
    case QTextCharFormat::AlignSuperScript: return TSubscriptStyle::ssSuperscript;
    default: return TSubscriptStyle::ssNone;
    }
}

void TRxTextAttributes::SetSubscriptStyle(TSubscriptStyle value)
{
    QTextCharFormat modifier;
    modifier.setVerticalAlignment(value == TSubscriptStyle::ssSubscript     ? QTextCharFormat::AlignSubScript
                                  : value == TSubscriptStyle::ssSuperscript ? QTextCharFormat::AlignSuperScript
                                                                            : QTextCharFormat::AlignNormal);
    Write(modifier);
}

TUnderlineType TRxTextAttributes::UnderlineType() const
{
    const QTextCharFormat format = Read();
    // The line style decides first: a stored kind counts only while the text is underlined. An
    // underline without a stored kind is a solid line.
    if (format.underlineStyle() == QTextCharFormat::NoUnderline)
        return TUnderlineType::utNone;
    return format.hasProperty(rtf::UnderlineType) ? TUnderlineType(format.intProperty(rtf::UnderlineType))
                                                  : TUnderlineType::utSolid;
}

void TRxTextAttributes::SetUnderlineType(TUnderlineType value)
{
    // The helper fills a scratch format from which only the underline style and its kind are
    // copied, so whatever else it sets does not reach the text.
    QTextCharFormat full;
    ApplyCharacterState(full, 2, false, false, false, int(value), 0);
    QTextCharFormat modifier;
    modifier.setUnderlineStyle(full.underlineStyle());
    if (full.hasProperty(rtf::UnderlineType)) {
        modifier.setProperty(rtf::UnderlineType, full.property(rtf::UnderlineType));
        Write(modifier);
    } else {
        // A kind that needs no property must also remove an older one, or UnderlineType would go
        // on reporting that.
        Write(modifier, {rtf::UnderlineType});
    }
}

int TRxTextAttributes::RevAuthorIndex() const
{
    return Read().intProperty(rtf::RevAuthor);
}

void TRxTextAttributes::SetRevAuthorIndex(int value)
{
    QTextCharFormat modifier;
    modifier.setProperty(rtf::RevAuthor, value);
    Write(modifier);
}

bool TRxTextAttributes::Hidden() const
{
    return Read().hasProperty(rtf::Hidden);
}

void TRxTextAttributes::SetHidden(bool value)
{
    const double defaultSize = owner_->Document()->DefaultCharFormat().fontPointSize();
    // The change runs for each run separately, so runs of different sizes each remember their own.
    // A run of 12 points gets Hidden 12 and lays out at 0.05; showing it puts 12 back.
    Write([value, defaultSize](QTextCharFormat& format) {
        const bool hidden = format.hasProperty(rtf::Hidden);
        // Text already hidden is skipped. Hiding it twice would store 0.05 as its own size, and
        // the real one would be lost.
        if (value && !hidden) {
            format.setProperty(rtf::Hidden, format.fontPointSize() > 0 ? format.fontPointSize() : defaultSize);
            format.setFontPointSize(kHiddenPointSize);
        } else if (!value && hidden) {
            format.setFontPointSize(format.doubleProperty(rtf::Hidden));
            format.clearProperty(rtf::Hidden);
        }
    });
}

bool TRxTextAttributes::Link() const
{
    return Read().hasProperty(rtf::Link);
}

void TRxTextAttributes::SetLink(bool value)
{
    // Text that is already a link keeps its value, which may be an address; true is stored where
    // there was no link before.
    Write([value](QTextCharFormat& format) {
        if (!value)
            format.clearProperty(rtf::Link);
        else if (!format.hasProperty(rtf::Link))
            format.setProperty(rtf::Link, true);
    });
}

bool TRxTextAttributes::Disabled() const
{
    return Read().boolProperty(rtf::Disabled);
}

void TRxTextAttributes::SetDisabled(bool value)
{
    QTextCharFormat modifier;
    if (!value)
        return Write(modifier, {rtf::Disabled});
    modifier.setProperty(rtf::Disabled, true);
    Write(modifier);
}

quint16 TRxTextAttributes::ConsistentAttributes() const
{
    // Default attributes have no range to compare, so no bit is set; a caret without a selection
    // has a single format, so every bit is.
    if (type_ == TRxAttributeType::atDefaultText)
        return 0;
    constexpr quint16 all = 0xFFFF;
    const QTextCursor cursor = owner_->Cursor();
    if (!cursor.hasSelection())
        return all;
    quint16 consistent = all;
    // Each run is compared with the first one only; where all of them equal the first, they equal
    // each other. A difference clears the bit, and nothing sets it again.
    const QTextCharFormat first = owner_->FormatAt(cursor.selectionStart());
    const auto compare = [&consistent, &first](const QTextCharFormat& f) {
        const auto same = [&](int property) { return f.property(property) == first.property(property); };
        if (f.fontWeight() != first.fontWeight())
            consistent &= ~(caBold | caWeight);
        if (!same(QTextFormat::ForegroundBrush))
            consistent &= ~caColor;
        if (!same(rtf::FontName))
            consistent &= ~caFace;
        if (f.fontItalic() != first.fontItalic())
            consistent &= ~caItalic;
        // Hidden runs share the layout size of 0.05, so their own sizes must be compared too:
        // hidden runs of 10 and 14 points would otherwise pass as equal.
        if (f.fontPointSize() != first.fontPointSize() || !same(rtf::Hidden))
            consistent &= ~caSize;
        if (f.fontStrikeOut() != first.fontStrikeOut())
            consistent &= ~caStrikeOut;
        if (f.underlineStyle() != first.underlineStyle())
            consistent &= ~caUnderline;
        if (!same(rtf::Protected))
            consistent &= ~caProtected;
        if (!same(rtf::Offset))
            consistent &= ~caOffset;
        if (!same(QTextFormat::BackgroundBrush))
            consistent &= ~caBackColor;
        if (f.verticalAlignment() != first.verticalAlignment())
            consistent &= ~caSubscript;
        if (!same(rtf::RevAuthor))
            consistent &= ~caRevAuthor;
        // Only the presence of a link is compared, so a selection across two different addresses
        // still counts as consistently linked.
        if (f.hasProperty(rtf::Link) != first.hasProperty(rtf::Link))
            consistent &= ~caLink;
        if (f.hasProperty(rtf::Hidden) != first.hasProperty(rtf::Hidden))
            consistent &= ~caHidden;
        if (!same(rtf::Disabled))
            consistent &= ~caDisabled;
    };
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument* document = owner_->Document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().position() < end && it.fragment().position() + it.fragment().length() > start)
                compare(it.fragment().charFormat());
    return consistent;
}

// --- the paragraph attributes ----------------------------------------------------------------

QTextBlockFormat TRxParaAttributes::Read() const
{
    const QTextCursor cursor = owner_->Cursor();
    // A selection over several paragraphs is described by the one in which it starts.
    return owner_->Document()->findBlock(cursor.selectionStart()).blockFormat();
}

void TRxParaAttributes::Write(const std::function<void(QTextBlockFormat&)>& change)
{
    TRxDocument* document = owner_->Document();
    const QTextCursor selection = owner_->Cursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextCursor edit(document);
    edit.beginEditBlock();
    // A paragraph is included when it starts at or before the end of the selection. With
    // paragraphs at 0 and 10, a selection from 0 to 10 changes both, and a bare caret changes the
    // one it stands in.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        change(format);
        // The setters change the values in twips; this derives Qt's margins and spacing from them.
        // Without it the stored values would change while the layout stayed as it was.
        document->ApplyBlockLayout(format, block.textList() != nullptr);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
    }
    edit.endEditBlock();
    owner_->Changed();
}

void TRxParaAttributes::Assign(const platform::TPersistent* source)
{
    const auto* other = dynamic_cast<const TRxParaAttributes*>(source);
    if (other == nullptr) {
        platform::TPersistent::Assign(source);
        return;
    }
    SetAlignment(other->Alignment());
    SetFirstIndent(other->FirstIndent());
    SetLeftIndent(other->LeftIndent());
    SetRightIndent(other->RightIndent());
    SetNumbering(other->Numbering());
    // Tabs are set one by one, which can lengthen the list but not shorten it; the count set
    // afterwards cuts off what the target had beyond the source. Each setter here is an edit of
    // its own with its own change report.
    for (int i = 0; i < other->TabCount(); ++i)
        SetTab(i, other->Tab(i));
    SetTabCount(other->TabCount());
}

TParaAlignment TRxParaAttributes::Alignment() const
{
    // The alignment is a set of flags that may include AlignAbsolute, so single flags are tested
    // instead of comparing whole values.
    const Qt::Alignment align = Read().alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignJustify)
        return TParaAlignment::paJustify;
    if (align & Qt::AlignHCenter)
        return TParaAlignment::paCenter;
    if (align & Qt::AlignRight)
        return TParaAlignment::paRightJustify;
    return TParaAlignment::paLeftJustify;
}

void TRxParaAttributes::SetAlignment(TParaAlignment value)
{
    // The table is indexed by the number of the enum value, so its order must follow the enum; the
    // mask keeps the index within the four entries. AlignAbsolute keeps left and right as they are
    // in right-to-left text.
    static const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignRight | Qt::AlignAbsolute,
                                           Qt::AlignHCenter, Qt::AlignJustify};
    Write([value](QTextBlockFormat& format) { format.setAlignment(aligns[int(value) & 3]); });
}

int TRxParaAttributes::FirstIndent() const
{
    const QTextBlockFormat format = Read();
    // The control measures the first line from the margin, while the stored FirstIndent is
    // relative to LeftIndent. With 400 and -200 stored, the first line starts at 200 twips, which
    // is 10 points.
    return Points(format.intProperty(rtf::LeftIndent) + format.intProperty(rtf::FirstIndent));
}

void TRxParaAttributes::SetFirstIndent(int value)
{
    // The first line moves; the following lines keep their offset from it.
    Write([value](QTextBlockFormat& format) {
        // With FirstIndent at -200, a value of 20 stores LeftIndent 400 + 200 = 600. The first
        // line then starts at 400 twips, which is 20 points, and the following lines still lie 10
        // points further in.
        format.setProperty(rtf::LeftIndent, int(value * kTwipsPerPoint) - format.intProperty(rtf::FirstIndent));
    });
}

int TRxParaAttributes::LeftIndent() const
{
    // The control's left indent is the distance of the following lines from the first, which is
    // the stored FirstIndent with its sign turned.
    return Points(-Read().intProperty(rtf::FirstIndent));
}

void TRxParaAttributes::SetLeftIndent(int value)
{
    // The following lines move; the first line stays where it is.
    Write([value](QTextBlockFormat& format) {
        // With 600 and -200 stored, the first line is at 400. A value of 15 stores FirstIndent
        // -300 and LeftIndent 700, and 700 - 300 is still 400. The start must be computed before
        // either property is overwritten.
        const int first = format.intProperty(rtf::LeftIndent) + format.intProperty(rtf::FirstIndent);
        format.setProperty(rtf::FirstIndent, -int(value * kTwipsPerPoint));
        format.setProperty(rtf::LeftIndent, first + int(value * kTwipsPerPoint));
    });
}

int TRxParaAttributes::RightIndent() const
{
    return Points(Read().intProperty(rtf::RightIndent));
}

void TRxParaAttributes::SetRightIndent(int value)
{
    Write([value](QTextBlockFormat& format) { format.setProperty(rtf::RightIndent, int(value * kTwipsPerPoint)); });
}

TRxNumbering TRxParaAttributes::Numbering() const
{
    const QTextCursor cursor = owner_->Cursor();
    const QTextList* list = owner_->Document()->findBlock(cursor.selectionStart()).textList();
    return list != nullptr ? NumberingOf(list->format()).Kind : TRxNumbering::nsNone;
}

void TRxParaAttributes::SetNumbering(TRxNumbering value)
{
    TRxDocument* document = owner_->Document();
    const QTextCursor selection = owner_->Cursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextList* list = nullptr;
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // The start of the first line is taken before the paragraph leaves its list; the branches
        // below build the new indents around it.
        const int first = format.intProperty(rtf::LeftIndent) + format.intProperty(rtf::FirstIndent);
        if (QTextList* current = block.textList())
            current->remove(block);
        // Removing the block from a list rewrites its format in the document, so the earlier copy
        // is stale and is read again.
        format = block.blockFormat();
        // The link to the old list is taken out of the format, so that setting it cannot tie the
        // block to that list again.
        format.setObjectIndex(-1);
        if (value == TRxNumbering::nsNone) {
            // Without a number nothing hangs any more: the whole paragraph starts where its first
            // line did. Stored values of 500 and -200 become 300 and 0.
            format.setProperty(rtf::FirstIndent, 0);
            format.setProperty(rtf::LeftIndent, first);
        } else if (-format.intProperty(rtf::FirstIndent) < 200) {
            // A number needs at least 200 twips to hang in. A paragraph starting at 300 without a
            // hang gets -200 and 500, so its first line stays at 300; a wider hang is kept.
            format.setProperty(rtf::FirstIndent, -200);
            format.setProperty(rtf::LeftIndent, first + 200);
        }
        document->ApplyBlockLayout(format, value != TRxNumbering::nsNone);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
        if (value == TRxNumbering::nsNone)
            continue;
        // The first paragraph creates the list and the others join it, so the numbers run on
        // through the selection. createList works at the cursor, which was placed in this block
        // just above.
        if (list == nullptr) {
            TNumberingInfo numbering;
            numbering.Kind = value;
            if (value != TRxNumbering::nsBullet)
                numbering.After = QStringLiteral(".");
            list = edit.createList(ListFormatOf(numbering));
        } else {
            list->add(block);
        }
    }
    edit.endEditBlock();
    owner_->Changed();
}

TRxNumberingStyle TRxParaAttributes::NumberingStyle() const
{
    const QTextCursor cursor = owner_->Cursor();
    const QTextList* list = owner_->Document()->findBlock(cursor.selectionStart()).textList();
    return list != nullptr ? StyleOf(NumberingOf(list->format())) : TRxNumberingStyle::nsSimple;
}

void TRxParaAttributes::SetNumberingStyle(TRxNumberingStyle value)
{
    const QTextCursor cursor = owner_->Cursor();
    if (QTextList* list = owner_->Document()->findBlock(cursor.selectionStart()).textList()) {
        TNumberingInfo numbering = NumberingOf(list->format());
        SetStyle(numbering, value);
        // The format belongs to the list, so paragraphs of the same list outside the selection
        // change too. Only the list at the start of the selection is touched; without one nothing
        // happens.
        list->setFormat(ListFormatOf(numbering));
        owner_->Changed();
    }
}

int TRxParaAttributes::NumberingTab() const
{
    const QTextCursor cursor = owner_->Cursor();
    const QTextList* list = owner_->Document()->findBlock(cursor.selectionStart()).textList();
    return list != nullptr ? Points(NumberingOf(list->format()).Tab) : 0;
}

void TRxParaAttributes::SetNumberingTab(int value)
{
    const QTextCursor cursor = owner_->Cursor();
    if (QTextList* list = owner_->Document()->findBlock(cursor.selectionStart()).textList()) {
        TNumberingInfo numbering = NumberingOf(list->format());
        // The format is rebuilt from the decoded numbering, so the kind and style that were read
        // from the list go back in with the new tab.
        numbering.Tab = int(value * kTwipsPerPoint);
        list->setFormat(ListFormatOf(numbering));
        owner_->Changed();
    }
}

int TRxParaAttributes::SpaceBefore() const
{
    return Points(Read().intProperty(rtf::SpaceBefore));
}

void TRxParaAttributes::SetSpaceBefore(int value)
{
    Write([value](QTextBlockFormat& format) { format.setProperty(rtf::SpaceBefore, int(value * kTwipsPerPoint)); });
}

int TRxParaAttributes::SpaceAfter() const
{
    return Points(Read().intProperty(rtf::SpaceAfter));
}

void TRxParaAttributes::SetSpaceAfter(int value)
{
    Write([value](QTextBlockFormat& format) { format.setProperty(rtf::SpaceAfter, int(value * kTwipsPerPoint)); });
}

TLineSpacingRule TRxParaAttributes::LineSpacingRule() const
{
    const QTextBlockFormat format = Read();
    // Zero is single spacing. With the multiple flag, RTF counts 240 for a line, so 360 is one and
    // a half and 480 is double. Without it, a positive value is a minimum height in twips and a
    // negative one an exact height.
    const int spacing = format.intProperty(rtf::LineSpacing);
    const bool multiple = format.intProperty(rtf::LineSpacingMultiple) != 0;
    if (spacing == 0)
        return TLineSpacingRule::lsSingle;
    if (multiple)
        return spacing == 360 ? TLineSpacingRule::lsOneAndHalf
            : spacing == 480  ? TLineSpacingRule::lsDouble
                              : TLineSpacingRule::lsMultiple;
    return spacing > 0 ? TLineSpacingRule::lsSpecifiedOrMore : TLineSpacingRule::lsSpecified;
}

int TRxParaAttributes::LineSpacing() const
{
    // The sign only marks an exact height, so it is dropped: -300 reads as 15 points.
    return Points(std::abs(Read().intProperty(rtf::LineSpacing)));
}

void TRxParaAttributes::SetLineSpacingRule(TLineSpacingRule value)
{
    // The present value is read once from the first paragraph, before the edit, and applied to the
    // whole selection. Going from one and a half lines, stored as 360, to an exact height gives 18
    // points, stored as -360.
    const int points = LineSpacing();
    Write([value, points](QTextBlockFormat& format) {
        int spacing = 0;
        bool multiple = false;
        switch (value) {
        case TLineSpacingRule::lsSingle: break;
        case TLineSpacingRule::lsOneAndHalf: spacing = 360, multiple = true; break;
        case TLineSpacingRule::lsDouble: spacing = 480, multiple = true; break;
        case TLineSpacingRule::lsSpecifiedOrMore: spacing = points * 20; break;
        case TLineSpacingRule::lsSpecified: spacing = -points * 20; break;
        case TLineSpacingRule::lsMultiple: spacing = points * 20, multiple = true; break;
        }
        format.setProperty(rtf::LineSpacing, spacing);
        format.setProperty(rtf::LineSpacingMultiple, multiple ? 1 : 0);
    });
}

void TRxParaAttributes::SetLineSpacing(int value)
{
    Write([value](QTextBlockFormat& format) {
        // The sign is carried over, so an exact height stays exact, and the multiple flag is not
        // touched. From single spacing, stored as 0, a positive value becomes a minimum height.
        const int spacing = format.intProperty(rtf::LineSpacing);
        format.setProperty(rtf::LineSpacing, spacing < 0 ? -value * 20 : value * 20);
    });
}

int TRxParaAttributes::Tab(int index) const
{
    const QList<QTextOption::Tab> tabs = Read().tabPositions();
    if (index < 0 || index >= tabs.size())
        return 0;
    // Tab positions are kept in the units Qt scales by the screen's resolution, so they are
    // converted back before being turned into points.
    return Points(owner_->Document()->FromScaledUnits(tabs[index].position));
}

void TRxParaAttributes::SetTab(int index, int value)
{
    // There are at most 32 tabs; SetTabCount keeps to the same limit.
    if (index < 0 || index > 31)
        return;
    const double position = owner_->Document()->ToScaledUnits(value * kTwipsPerPoint);
    Write([index, position](QTextBlockFormat& format) {
        QList<QTextOption::Tab> tabs = format.tabPositions();
        // Missing tabs before the index are filled in at position 0. Setting tab 3 in a list of
        // one adds tabs 1, 2 and 3 and then gives the last its position.
        while (tabs.size() <= index)
            tabs.append(QTextOption::Tab(0, QTextOption::LeftTab));
        tabs[index].position = position;
        format.setTabPositions(tabs);
    });
}

int TRxParaAttributes::TabCount() const
{
    return int(Read().tabPositions().size());
}

void TRxParaAttributes::SetTabCount(int value)
{
    const int count = std::clamp(value, 0, 32);
    Write([count](QTextBlockFormat& format) {
        QList<QTextOption::Tab> tabs = format.tabPositions();
        tabs.resize(count);
        format.setTabPositions(tabs);
    });
}

int TRxParaAttributes::HeadingStyle() const
{
    return Read().intProperty(rtf::HeadingStyle);
}

void TRxParaAttributes::SetHeadingStyle(int value)
{
    Write([value](QTextBlockFormat& format) {
        // Levels are stored as negative numbers, while Qt's heading level is positive: -3 becomes
        // level 3. Values outside -1 to -9 make the paragraph ordinary text again.
        if (value <= -1 && value >= -9) {
            format.setProperty(rtf::HeadingStyle, value);
            format.setHeadingLevel(-value);
        } else {
            format.clearProperty(rtf::HeadingStyle);
            format.setHeadingLevel(0);
        }
    });
}

TParaTableStyle TRxParaAttributes::TableStyle() const
{
    const QTextCursor cursor = owner_->Cursor();
    const QTextTable* table = cursor.currentTable();
    if (table == nullptr)
        return TParaTableStyle::tsNone;
    const QTextTableCell cell = table->cellAt(cursor.selectionStart());
    // The last position of a cell lies behind its text, where the cell's end mark stands;
    // elsewhere the answer is an ordinary cell.
    return cell.isValid() && cursor.selectionStart() == cell.lastPosition() ? TParaTableStyle::tsTableCellEnd
                                                                            : TParaTableStyle::tsTableCell;
}

void TRxParaAttributes::SetTableStyle(TParaTableStyle value)
{
    TRxDocument* document = owner_->Document();
    const QTextCursor selection = owner_->Cursor();
    QTextTable* table = selection.currentTable();
    // Nothing is done when the text already is what is asked for: no table wanted and none there,
    // or a table wanted and already there.
    if ((value == TParaTableStyle::tsNone) == (table == nullptr))
        return;
    QTextCursor edit(document);
    edit.beginEditBlock();
    if (table != nullptr) {
        // Every cell's text, row by row, becomes paragraphs where the table was.
        std::vector<QTextDocumentFragment> cells;
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                // A merged cell is returned for each grid place it covers. It is taken only at its
                // own row and column, or its text would be copied once per place.
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                QTextCursor content = cell.firstCursorPosition();
                content.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                // The contents are copied as fragments before the table is removed, since the
                // cells do not outlive it.
                cells.push_back(content.selection());
            }
        // The table's frame begins one position before its first cell, and the selection below
        // also reaches one past its last, so the frame goes with its contents.
        const int at = table->firstPosition() - 1;
        edit.setPosition(at);
        edit.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        for (size_t k = 0; k < cells.size(); ++k) {
            // The break comes between cells and not before the first one, which uses the paragraph
            // left where the table stood.
            if (k > 0)
                edit.insertBlock();
            edit.insertFragment(cells[k]);
        }
        edit.setPosition(at);
    } else {
        // The paragraphs the selection touches, each a row of one cell
        // across the width the text is laid out at.
        const QTextBlock first = document->findBlock(selection.selectionStart());
        const QTextBlock last = document->findBlock(selection.selectionEnd());
        std::vector<QTextDocumentFragment> rows;
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            QTextCursor line(block);
            line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            rows.push_back(line.selection());
            if (block == last)
                break;
        }
        // A document without a set width takes 9,360 twips, which is 6.5 inches, as the width of
        // the table.
        const double width = document->textWidth() > 0 ? document->textWidth() : document->ToUnits(9360);
        edit.setPosition(first.position());
        // The block's length includes its break, which is left out so that the text behind the
        // selection stays a paragraph of its own.
        edit.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        QTextTable* made = edit.insertTable(int(rows.size()), 1,
                                            TableFormatOf(*document, {document->ToTwips(width)}, 108, 0, 0));
        for (size_t k = 0; k < rows.size(); ++k) {
            QTextTableCell cell = made->cellAt(int(k), 0);
            SetCellPadding(*document, cell, 108);
            QTextCursor into = cell.firstCursorPosition();
            // Cell k receives paragraph k, in the order in which they were gathered.
            into.insertFragment(rows[k]);
        }
        edit.setPosition(made->firstPosition());
    }
    edit.endEditBlock();
    owner_->SetCursor(edit);
    owner_->Changed();
}

// --- the lines ---------------------------------------------------------------------------------

int TRichEditStrings::Count() const
{
    const TLineWalk walk(*owner_->Document());
    // An empty last line is not counted: a text of one paragraph followed by a break has two
    // laid-out lines and a count of 1, and an empty document has 0. Wrapped lines count one by
    // one.
    int count = int(walk.Lines.size());
    if (count > 0 && walk.Lines.back().second == 0)
        --count;
    return count;
}

QString TRichEditStrings::Strings(int index) const
{
    const TLineWalk walk(*owner_->Document());
    if (index < 0 || index >= int(walk.Lines.size()))
        return {};
    const auto [start, length] = walk.Lines[size_t(index)];
    // At most 4,096 characters of a line are returned; a longer line is cut without a sign of it.
    return owner_->GetTextRange(start, start + std::min(length, 4096));
}

void TRichEditStrings::SetStrings(int index, const QString& s)
{
    const TLineWalk walk(*owner_->Document());
    if (index < 0 || index >= int(walk.Lines.size()))
        return;
    const auto [start, length] = walk.Lines[size_t(index)];
    // The line's break is not selected, so the new text takes the place of the line alone. A
    // wrapped line covers just its own part of the paragraph.
    owner_->SetSelection(start, start + length);
    owner_->ReplaceSelection(s, true);
}

void TRichEditStrings::InsertObject(int index, const QString& s, platform::TObject*)
{
    if (index < 0)
        return;
    // The walk is taken before any edit, and its positions are used only for the first selection;
    // later steps go by the control's selection, which moves with the text.
    const TLineWalk walk(*owner_->Document());
    const bool rtf = frxIsRtf(s);
    // An existing line gets the new text in front of it. The empty line behind a final break is no
    // line of its own here, so its index goes to the part below, which appends.
    if (index < int(walk.Lines.size()) && !(index == int(walk.Lines.size()) - 1 && walk.Lines.back().second == 0
                                            && index > 0)) {
        owner_->SetSelection(walk.Lines[size_t(index)].first, walk.Lines[size_t(index)].first);
        if (rtf) {
            owner_->ReplaceSelection(s, true);
            // ReplaceSelection left the RTF selected, so the caret goes to its end first, or the
            // break would replace it. The break is inserted separately because a line feed added
            // to RTF source does not start a paragraph.
            owner_->SetSelStart(owner_->SelStart() + owner_->SelLength());
            owner_->ReplaceSelection(QStringLiteral("\n"), true);
        } else {
            owner_->ReplaceSelection(s + QLatin1Char('\n'), true);
        }
        return;
    }
    // An index more than one past the laid-out lines is ignored.
    if (index - 1 >= int(walk.Lines.size()) || index == 0)
        return;
    const auto [start, length] = walk.Lines[size_t(index - 1)];
    // With one paragraph a and a final break the lines are 0 with length 1 and 2 with length 0.
    // Index 1 appends behind the first line; index 2 points past the empty last line, where the
    // text ends at 2 as well, and is ignored.
    if (length == 0 && index - 1 == int(walk.Lines.size()) - 1 && index - 1 > 0 && owner_->GetTextLen() == start)
        return;
    // The text goes in behind the previous line, so the break comes first and the new line after
    // it.
    owner_->SetSelection(start + length, start + length);
    if (rtf) {
        owner_->ReplaceSelection(QStringLiteral("\n"), true);
        owner_->SetSelStart(owner_->SelStart() + owner_->SelLength());
        owner_->ReplaceSelection(s, true);
    } else {
        owner_->ReplaceSelection(QLatin1Char('\n') + s, true);
    }
}

void TRichEditStrings::Delete(int index)
{
    const TLineWalk walk(*owner_->Document());
    if (index < 0 || index >= int(walk.Lines.size()))
        return;
    const int start = walk.Lines[size_t(index)].first;
    // The line goes together with its break, up to the start of the next line. The last line has
    // none behind it, so the break in front of it stays.
    const int end = index + 1 < int(walk.Lines.size()) ? walk.Lines[size_t(index) + 1].first : owner_->GetTextLen();
    owner_->SetSelection(start, end);
    owner_->ReplaceSelection(QString(), true);
}

void TRichEditStrings::Clear()
{
    owner_->Clear();
}

void TRichEditStrings::SetText(const QString& text)
{
    owner_->SetText(text);
}

void TRichEditStrings::SetUpdateState(bool updating)
{
    if (updating) {
        // The counter allows nested updates. Each lowering calls Changed, which stays silent until
        // the counter is back at zero, so a nest of updates ends in one report.
        ++owner_->updating_;
    } else if (owner_->updating_ > 0) {
        --owner_->updating_;
        owner_->Changed();
    }
}

QByteArray TRichEditStrings::ReadThrough(platform::TStream& stream) const
{
    // A converter kept from a file operation is used when there is one; otherwise one is made for
    // this call and goes away with it.
    std::unique_ptr<TConversion> made;
    TConversion* conversion = converter_.get();
    if (conversion == nullptr) {
        made = owner_->DefaultConverter()();
        conversion = made.get();
    }
    QByteArray bytes;
    char chunk[kConversionChunk];
    while (true) {
        const int read = conversion->ConvertReadStream(stream, chunk, kConversionChunk);
        if (read <= 0)
            break;
        // An override may claim more bytes than the buffer holds, so the count is cut to the
        // buffer's size.
        bytes.append(chunk, std::min(read, kConversionChunk));
        // Eight bytes are allowed for each permitted character, since RTF spends several on some
        // of them. The test after each piece stops an endless stream before it fills the memory.
        if (bytes.size() > qint64(platform::MaxRichTextChars) * 8)
            throw platform::EOutOfMemory(QStringLiteral("Failed to Load Stream"));
    }
    return bytes;
}

void TRichEditStrings::WriteThrough(platform::TStream& stream, const QByteArray& bytes) const
{
    std::unique_ptr<TConversion> made;
    TConversion* conversion = converter_.get();
    if (conversion == nullptr) {
        made = owner_->DefaultConverter()();
        conversion = made.get();
    }
    for (qsizetype at = 0; at < bytes.size(); at += kConversionChunk) {
        // The last piece is what remains: 10,000 bytes go out as 4,096, 4,096 and 1,808. No bytes
        // means no call to the converter.
        const int count = int(std::min<qsizetype>(kConversionChunk, bytes.size() - at));
        if (conversion->ConvertWriteStream(stream, bytes.constData() + at, count) != count)
            throw platform::EWriteError(QStringLiteral("Failed to Save Stream"));
    }
}

void TRichEditStrings::LoadFromStream(platform::TStream& stream, bool restricted)
{
    // The stream is read once and the bytes are kept, so that the second attempt sees the same
    // data without having to seek back.
    const QByteArray bytes = ReadThrough(stream);
    // An explicit format decides; the default follows the control's PlainText setting. The choice
    // only sets which format is tried first. SaveToStream uses the same rule but has no second
    // attempt.
    const bool rtfFirst =
        format_ == TRichStreamFormat::sfRichText || (format_ == TRichStreamFormat::sfDefault && !owner_->PlainText());
    const bool selection = (mode_ & smSelection) != 0;
    const auto asRtf = [&] { owner_->LoadRtf(bytes, restricted, selection); };
    const auto asText = [&] { owner_->LoadPlainText(PlainFromBytes(bytes, (mode_ & smUnicode) != 0), selection); };
    try {
        // A failure that is not a platform exception passes straight through without a second
        // attempt.
        rtfFirst ? asRtf() : asText();
    } catch (const platform::Exception&) {
        // Read again in the other format.
        try {
            rtfFirst ? asText() : asRtf();
        } catch (const platform::Exception&) {
            throw platform::EOutOfMemory(QStringLiteral("Failed to Load Stream"));
        }
    }
    // After a whole text the caret stands at the start with the format found there; a text loaded
    // into the selection leaves the caret where the insertion put it.
    if (!selection) {
        QTextCursor cursor = owner_->Cursor();
        cursor.setPosition(0);
        cursor.setCharFormat(owner_->FormatAt(0));
        owner_->SetCursor(cursor);
    }
}

void TRichEditStrings::SaveToStream(platform::TStream& stream) const
{
    // From 0 to -1 stands for the whole text; a saved selection replaces both values.
    int from = 0;
    int to = -1;
    if (mode_ & smSelection)
        owner_->GetSelection(from, to);
    const bool rtf =
        format_ == TRichStreamFormat::sfRichText || (format_ == TRichStreamFormat::sfDefault && !owner_->PlainText());
    if (rtf) {
        WriteThrough(stream, frxWriteRtf(*owner_->Document(), from, to, (mode_ & smNoObjects) == 0));
        return;
    }
    const QString text = (mode_ & smSelection) ? owner_->SelText() : owner_->Text();
    if (mode_ & smUnicode)
        WriteThrough(stream, QByteArray(reinterpret_cast<const char*>(text.constData()), text.size() * 2));
    else
        WriteThrough(stream, platform::UnicodeToAnsi(text));
}

template <class F>
void TRichEditStrings::WithFileConverter(const QString& fileName, F operation)
{
    // The file's extension chooses the format and, the first time, the
    // conversion object kept for the files after it; a failure drops that
    // object.
    const TRichStreamFormat saved = format_;
    // The format is put back on every way out, including an exception, so a file's extension does
    // not change how later streams are read.
    const platform::TScopeExit restore([this, saved] { format_ = saved; });
    const QString extension = QFileInfo(fileName).suffix().toLower();
    // The first match wins, which is the newest registration. An extension that is not in the list
    // leaves both format and converter as they are.
    for (const TConversionFormat& entry : Conversions()) {
        if (entry.Extension != extension)
            continue;
        // A converter that is already there is kept even when the next file has another extension;
        // only the format follows the new file.
        if (!converter_)
            converter_ = entry.ConversionClass ? entry.ConversionClass() : owner_->DefaultConverter()();
        format_ = entry.PlainText ? TRichStreamFormat::sfPlainText : TRichStreamFormat::sfRichText;
        break;
    }
    try {
        operation();
    } catch (...) {
        converter_.reset();
        throw;
    }
}

void TRichEditStrings::LoadFromFile(const QString& fileName)
{
    // The file is opened inside the operation, so a file that cannot be opened also drops the
    // converter.
    WithFileConverter(fileName, [this, &fileName] {
        platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
        LoadFromStream(stream);
    });
}

void TRichEditStrings::SaveToFile(const QString& fileName) const
{
    // Saving is const to the caller but sets the format for a while and may create or drop the
    // converter, hence the cast.
    auto* self = const_cast<TRichEditStrings*>(this);
    self->WithFileConverter(fileName, [this, &fileName] {
        platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
    });
}

void TRxCustomRichEdit::RegisterConversionFormat(const QString& extension, bool plainText,
                                                 TConversionClass conversionClass)
{
    // New entries go to the front, so they take precedence over older ones and over the built-in
    // txt and rtf. The extension is kept in lower case and without a dot, the form in which
    // WithFileConverter looks it up.
    Conversions().insert(Conversions().begin(), {extension.toLower(), plainText, std::move(conversionClass)});
}

} // namespace vizadivive
