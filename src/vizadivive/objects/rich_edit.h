#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/components.h"
#include "platform/widgets/controls.h"
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/objects/rich_document.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextCursor>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QDialog;
class QMimeData;
class QWidget;

// The rich-edit control: formatted text on a TRxDocument, loaded and saved
// as RTF or plain text through its Lines, the character and paragraph
// formatting of the selection, positions, searching, and measuring and
// drawing a range of the text. It has no window of its own: the rich text
// object keeps one as its store and renderer, and the RTF editor shows the
// same control in a QTextEdit (TRxUnicodeRichEdit), which then owns the
// selection.
//
// Positions count from 0, a paragraph break as one character; Text writes
// each break as CR LF. The document of a report object measures in twips,
// so line breaks do not depend on any device.
namespace vizadivive {

class TRxCustomRichEdit;

enum class TRichStreamFormat : quint8 { sfDefault, sfRichText, sfPlainText };
enum TRichStreamMode : quint8 { smSelection = 1, smPlainRtf = 2, smNoObjects = 4, smUnicode = 8 };
using TRichStreamModes = quint8;
enum TRichSearchType : quint8 { stWholeWord = 1, stMatchCase = 2, stBackward = 4, stSetSelection = 8 };
using TRichSearchTypes = quint8;
enum TRichSelection : quint8 { stText = 1, stObject = 2, stMultiChar = 4, stMultiObject = 8 };
enum TRichLangOption : quint8 {
    rlAutoKeyboard = 1,
    rlAutoFont = 2,
    rlImeCancelComplete = 4,
    rlImeAlwaysSendNotify = 8
};
enum class TUndoName : quint8 { unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste };
enum class TParaAlignment : quint8 { paLeftJustify, paRightJustify, paCenter, paJustify };
enum class TLineSpacingRule : quint8 { lsSingle, lsOneAndHalf, lsDouble, lsSpecifiedOrMore, lsSpecified, lsMultiple };
enum class TParaTableStyle : quint8 { tsNone, tsTableRow, tsTableCellEnd, tsTableCell };
enum class TSubscriptStyle : quint8 { ssNone, ssSubscript, ssSuperscript };
enum class TUnderlineType : quint8 { utNone, utSolid, utWord, utDouble, utDotted, utWave };
enum class TRxAttributeType : quint8 { atDefaultText, atSelected, atWord };

// What a change to the text is, for the protection handler: its kind and
// the text it would put in.
struct TRxChangeMessage {
    TUndoName Kind = TUndoName::unUnknown;
    QString Text;
};
// The consistent attributes, one bit each in this order.
enum TRxConsistentAttribute : quint16 {
    caBold = 1 << 0,
    caColor = 1 << 1,
    caFace = 1 << 2,
    caItalic = 1 << 3,
    caSize = 1 << 4,
    caStrikeOut = 1 << 5,
    caUnderline = 1 << 6,
    caProtected = 1 << 7,
    caOffset = 1 << 8,
    caHidden = 1 << 9,
    caLink = 1 << 10,
    caBackColor = 1 << 11,
    caDisabled = 1 << 12,
    caWeight = 1 << 13,
    caSubscript = 1 << 14,
    caRevAuthor = 1 << 15,
};

const platform::TTypeInfo& TypeInfoTRichStreamFormat();
const platform::TTypeInfo& TypeInfoTRichStreamModes();
const platform::TTypeInfo& TypeInfoTRichLangOptions();

// Character formatting of the selection, the word at it, or the control's
// default; every write goes to what the attributes describe.
class TRxTextAttributes : public platform::TPersistent {
public:
    KELVORA_CLASS(TRxTextAttributes)
    TRxTextAttributes(TRxCustomRichEdit* owner, TRxAttributeType type) : owner_(owner), type_(type) {}

    // A platform font or other text attributes.
    void Assign(const platform::TPersistent* source) override;
    void AssignTo(platform::TFont& font) const;

    QString Name() const;
    // At most 31 characters are kept.
    void SetName(const QString& value);
    int Size() const; // points
    void SetSize(int value);
    double SizeF() const;
    void SetSizeF(double value);
    // Pixels at 96 per inch.
    int Height() const;
    void SetHeight(int value);
    quint8 Style() const; // platform::TFontStyle bits
    void SetStyle(quint8 value);
    // The window-text colour stands for automatic colour.
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    int Charset() const;
    void SetCharset(int value);
    platform::TFontPitch Pitch() const;
    void SetPitch(platform::TFontPitch value);
    int Offset() const; // points
    void SetOffset(int value);
    bool Protected() const;
    void SetProtected(bool value);
    // The window colour stands for no background.
    platform::TColor BackColor() const;
    void SetBackColor(platform::TColor value);
    // Hidden text stays in the text but takes no room and shows nothing.
    bool Hidden() const;
    void SetHidden(bool value);
    // The text of a link: a click on it is told to OnURLClick.
    bool Link() const;
    void SetLink(bool value);
    bool Disabled() const;
    void SetDisabled(bool value);
    TSubscriptStyle SubscriptStyle() const;
    void SetSubscriptStyle(TSubscriptStyle value);
    TUnderlineType UnderlineType() const;
    void SetUnderlineType(TUnderlineType value);
    int RevAuthorIndex() const;
    void SetRevAuthorIndex(int value);
    // TRxConsistentAttribute bits for the members that are the same all
    // over the selection; empty for the default attributes.
    quint16 ConsistentAttributes() const;

private:
    QTextCharFormat Read() const;
    void Write(const QTextCharFormat& modifier, std::initializer_list<int> cleared = {});
    // Changes every run of what the attributes describe.
    void Write(const std::function<void(QTextCharFormat&)>& change);

    TRxCustomRichEdit* owner_;
    TRxAttributeType type_;
};

// Paragraph formatting of the paragraphs the selection touches. Indents are
// points: the first line's start, the following lines' offset from it, the
// right indent.
class TRxParaAttributes : public platform::TPersistent {
public:
    KELVORA_CLASS(TRxParaAttributes)
    explicit TRxParaAttributes(TRxCustomRichEdit* owner) : owner_(owner) {}

    void Assign(const platform::TPersistent* source) override;

    TParaAlignment Alignment() const;
    void SetAlignment(TParaAlignment value);
    int FirstIndent() const;
    void SetFirstIndent(int value);
    int LeftIndent() const;
    void SetLeftIndent(int value);
    int RightIndent() const;
    void SetRightIndent(int value);
    // Switching numbering on raises a left indent below 10 points to 10;
    // switching it off sets the left indent to 0.
    TRxNumbering Numbering() const;
    void SetNumbering(TRxNumbering value);
    TRxNumberingStyle NumberingStyle() const;
    void SetNumberingStyle(TRxNumberingStyle value);
    int NumberingTab() const;
    void SetNumberingTab(int value);
    int SpaceBefore() const;
    void SetSpaceBefore(int value);
    int SpaceAfter() const;
    void SetSpaceAfter(int value);
    int LineSpacing() const;
    void SetLineSpacing(int value);
    TLineSpacingRule LineSpacingRule() const;
    void SetLineSpacingRule(TLineSpacingRule value);
    // 0, or -1 … -9 for a heading of that level; saved as the paragraph's
    // outline level.
    int HeadingStyle() const;
    void SetHeadingStyle(int value);
    // Tab stops 0 to 31 in points; writing stop i makes the count at least
    // i + 1. Other indexes read 0 and write nothing.
    int Tab(int index) const;
    void SetTab(int index, int value);
    int TabCount() const;
    void SetTabCount(int value);
    // tsTableCellEnd at the end of a cell's text, tsTableCell elsewhere in
    // a table. Writing tsNone takes the table of the selection apart into
    // its paragraphs, a cell after the other; writing another style puts the
    // paragraphs of the selection into a table of one column, a row each.
    TParaTableStyle TableStyle() const;
    void SetTableStyle(TParaTableStyle value);

private:
    QTextBlockFormat Read() const;
    // Applies change to every paragraph of the selection.
    void Write(const std::function<void(QTextBlockFormat&)>& change);

    TRxCustomRichEdit* owner_;
};

// What the control's streams pass through on their way in and out. The
// default passes the bytes unchanged; a subclass may convert a file's own
// format to RTF or text and back.
class TConversion {
public:
    virtual ~TConversion() = default;
    // Up to count bytes of the stream into buffer; the number read, 0 at
    // the end.
    virtual int ConvertReadStream(platform::TStream& stream, char* buffer, int count);
    // count bytes of buffer to the stream; the number written.
    virtual int ConvertWriteStream(platform::TStream& stream, const char* buffer, int count);
};
// Makes the conversion object of a stream or file operation.
using TConversionClass = std::function<std::unique_ptr<TConversion>()>;

// The control's Lines: its text line by line, and its streams and files.
class TRichEditStrings : public platform::TStrings {
public:
    KELVORA_CLASS(TRichEditStrings)
    explicit TRichEditStrings(TRxCustomRichEdit* owner) : owner_(owner) {}

    int Count() const override;
    QString Strings(int index) const override;
    // A line beginning with "{\rtf" replaces with its formatted content;
    // nothing for a line that does not exist.
    void SetStrings(int index, const QString& s) override;
    platform::TObject* Objects(int) const override { return nullptr; }
    void SetObjects(int, platform::TObject*) override {}
    void InsertObject(int index, const QString& s, platform::TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void SetText(const QString& text) override;

    // RTF or text by the format and modes; a stream that is neither raises
    // EOutOfMemory "Failed to Load Stream". RTF from report data is read
    // restricted (rich_rtf.h).
    void LoadFromStream(platform::TStream& stream, bool restricted = false);
    void SaveToStream(platform::TStream& stream) const;
    // By the extension: txt as text, rtf as RTF, others by StreamFormat.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    TRichStreamFormat Format() const { return format_; }
    void SetFormat(TRichStreamFormat value) { format_ = value; }
    TRichStreamModes Mode() const { return mode_; }
    void SetMode(TRichStreamModes value) { mode_ = value; }
    // The conversion object a file operation made, kept for the next ones
    // until one fails.
    TConversion* Converter() const { return converter_.get(); }

protected:
    void SetUpdateState(bool updating) override;

private:
    QByteArray ReadThrough(platform::TStream& stream) const;
    void WriteThrough(platform::TStream& stream, const QByteArray& bytes) const;
    template <class F>
    void WithFileConverter(const QString& fileName, F operation);

    TRxCustomRichEdit* owner_;
    std::unique_ptr<TConversion> converter_;
    TRichStreamFormat format_ = TRichStreamFormat::sfDefault;
    TRichStreamModes mode_ = 0;
};

// What measuring or drawing a range of the text needs: the range, the
// rectangle in twips and, for drawing, the canvas and where the rectangle's
// corner lands on it in device pixels, with the device pixels per twip.
struct TRxFormatRange {
    int From = 0;
    int To = -1; // -1: to the end
    platform::TRect Rect; // twips
    platform::TCanvas* Canvas = nullptr;
    double DeviceX = 0;
    double DeviceY = 0;
    double PixelsPerTwipX = 96.0 / 1440.0;
    double PixelsPerTwipY = 96.0 / 1440.0;
};

class TRxCustomRichEdit : public platform::TComponent {
public:
    KELVORA_CLASS(TRxCustomRichEdit)
    // twipsPerUnit: 1 for a control that measures for reports, 15 for one
    // shown in an editor at 96 pixels per inch.
    explicit TRxCustomRichEdit(platform::TComponent* owner, double twipsPerUnit = 1);
    ~TRxCustomRichEdit() override;

    TRxDocument* Document() const { return document_.get(); }
    TRichEditStrings* Lines() const { return lines_.get(); }
    void SetLines(const platform::TStrings* value);
    TRxTextAttributes* SelAttributes() const { return selAttributes_.get(); }
    void SetSelAttributes(const TRxTextAttributes* value) { selAttributes_->Assign(value); }
    TRxTextAttributes* DefAttributes() const { return defAttributes_.get(); }
    void SetDefAttributes(const TRxTextAttributes* value) { defAttributes_->Assign(value); }
    TRxTextAttributes* WordAttributes() const { return wordAttributes_.get(); }
    TRxParaAttributes* Paragraph() const { return paragraph_.get(); }

    // --- text and positions ----------------------------------------------------------
    QString Text() const;
    // Plain text in the default format; CR LF, CR and LF all break paragraphs.
    void SetText(const QString& value);
    int GetTextLen() const;
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // The selected text into buffer: at most size - 1 characters and a
    // closing 0. Returns the characters copied.
    int GetSelTextBuf(char16_t* buffer, int size) const;
    // Replaces the selection with text in the formatting of the first
    // character it replaces; the text stays selected.
    void SetSelText(const QString& value);
    void GetSelection(int& start, int& end) const;
    void SetSelection(int start, int end, bool scrollCaret = false);
    QString GetTextRange(int start, int end) const;
    // The position of the first match in the range, or -1.
    int FindText(const QString& text, int start, int length, TRichSearchTypes options);
    // Lines as the text is laid out at the width it was last measured at.
    int LineFromChar(int position) const;
    int GetLineIndex(int line) const;
    int GetLineLength(int position) const;
    QPoint GetCaretPos() const;
    QString WordAtCursor() const;
    quint8 SelectionType() const;

    // --- changing the text ------------------------------------------------------------
    // Replaces the selection: RTF (the text begins with "{\rtf" or "{\urtf")
    // is inserted formatted, read restricted when it comes from data; other
    // text in the formatting of the first character replaced. Returns the
    // number of characters inserted.
    int ReplaceSelection(const QString& text, bool restricted);
    // Empties the text (embedded objects go with it).
    void Clear();
    void ClearUndo();
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    bool CanPaste() const;
    // What the step Undo or Redo would take back or do again.
    TUndoName UndoName() const;
    TUndoName RedoName() const;
    // Names the next change to the text for UndoName: the editor says what
    // a key, a cut, a paste or a drop is before it hands it on.
    void SetNextUndoName(TUndoName value) { nextUndoName_ = value; }
    void StopGroupTyping() {}
    bool Modified() const;
    void SetModified(bool value);

    // --- streams ----------------------------------------------------------------------
    // The whole text, or the range [from, to), as RTF.
    QByteArray RtfText(int from = 0, int to = -1) const;
    // Reads RTF into the selection, or over the whole text; raises EReadError.
    void LoadRtf(const QByteArray& rtf, bool restricted, bool selectionOnly = false);
    // Plain text into the selection or over the whole text.
    void LoadPlainText(const QString& text, bool selectionOnly = false);
    // Keeps the text [0, position) and drops the rest (whole table rows).
    void TruncateAt(int position);

    // --- layout -----------------------------------------------------------------------
    // Lays the range out from its start into the rectangle and, with a
    // canvas, draws it. Returns the position of the first character that did
    // not fit (the end of the range when all did) and sets usedHeight to the
    // twips the fitting lines take. The first line is always taken, so a
    // height below it gives a used height above the rectangle's.
    int FormatRange(const TRxFormatRange& range, int& usedHeight);

    // --- searching, objects and printing ---------------------------------------------
    QDialog* FindDialog(const QString& searchText);
    QDialog* ReplaceDialog(const QString& searchText, const QString& replaceText);
    bool FindNext();
    bool CanFindNext() const;
    // Embedded objects are never run here: their dialogs do nothing.
    bool PasteSpecialDialog() { return false; }
    bool InsertObjectDialog() { return false; }
    bool ObjectPropertiesDialog() { return false; }
    // Adds a file extension read and written as plain text or as RTF
    // through conversion objects of a class (none: DefaultConverter's), in
    // front of the built-in "txt" and "rtf".
    static void RegisterConversionFormat(const QString& extension, bool plainText,
                                         TConversionClass conversionClass = {});
    // The conversion streams go through when no file operation chose one.
    const TConversionClass& DefaultConverter() const { return defaultConverter_; }
    void SetDefaultConverter(TConversionClass value);
    // Prints the whole text on the report printer, a page at a time.
    virtual void Print(const QString& title);
    // The printing rectangle in printer pixels; empty: the whole page.
    platform::TRect PageRect() const { return pageRect_; }
    void SetPageRect(const platform::TRect& value) { pageRect_ = value; }

    // --- published --------------------------------------------------------------------
    bool AllowObjects() const { return allowObjects_; }
    void SetAllowObjects(bool value) { allowObjects_ = value; }
    bool AllowInPlace() const { return allowInPlace_; }
    void SetAllowInPlace(bool value) { allowInPlace_ = value; }
    bool AutoURLDetect() const { return autoURLDetect_; }
    void SetAutoURLDetect(bool value) { autoURLDetect_ = value; }
    bool AutoVerbMenu() const { return autoVerbMenu_; }
    void SetAutoVerbMenu(bool value) { autoVerbMenu_ = value; }
    bool HideScrollBars() const { return hideScrollBars_; }
    void SetHideScrollBars(bool value) { hideScrollBars_ = value; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value) { hideSelection_ = value; }
    quint8 LangOptions() const { return langOptions_; }
    void SetLangOptions(quint8 value) { langOptions_ = value; }
    // 0 allows MaxRichTextChars.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value) { maxLength_ = std::max(0, value); }
    int EffectiveMaxLength() const;
    bool PlainText() const { return plainText_; }
    // Switches between rich and plain text, keeping the text.
    virtual void SetPlainText(bool value);
    platform::TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(platform::TScrollStyle value) { scrollBars_ = value; }
    bool SelectionBar() const { return selectionBar_; }
    void SetSelectionBar(bool value) { selectionBar_ = value; }
    TRichStreamFormat StreamFormat() const { return lines_->Format(); }
    void SetStreamFormat(TRichStreamFormat value) { lines_->SetFormat(value); }
    TRichStreamModes StreamMode() const { return lines_->Mode(); }
    void SetStreamMode(TRichStreamModes value) { lines_->SetMode(value); }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }
    int UndoLimit() const { return undoLimit_; }
    void SetUndoLimit(int value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }
    bool WordSelection() const { return wordSelection_; }
    void SetWordSelection(bool value) { wordSelection_ = value; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    // --- events -----------------------------------------------------------------------
    std::function<void(platform::TObject* sender)> OnChange;
    std::function<void(platform::TObject* sender)> OnSelectionChange;
    std::function<void(platform::TObject* sender, const QString& text)> OnTextNotFound;
    std::function<void(platform::TObject* sender, QDialog* dialog)> OnCloseFindDialog;
    // A change would touch protected text, [startPos, endPos); it goes
    // ahead only when a handler allows it. OnProtectChangeEx, when set,
    // is asked instead of OnProtectChange and is told what the change is.
    std::function<void(platform::TObject* sender, int startPos, int endPos, bool& allowChange)> OnProtectChange;
    std::function<void(platform::TObject* sender, const TRxChangeMessage& message, int startPos, int endPos,
                       bool& allowChange)>
        OnProtectChangeEx;
    // The text would need this rectangle (pixels at 96 per inch) to show
    // whole: told after each change of its size.
    std::function<void(platform::TObject* sender, const platform::TRect& rect)> OnResizeRequest;
    // The control goes while text it copied is on the clipboard: whether it
    // stays there (it stays without a handler).
    std::function<void(platform::TObject* sender, int numObjects, int numChars, bool& saveClipboard)> OnSaveClipboard;
    // A button pressed and released over the same link.
    std::function<void(platform::TObject* sender, const QString& urlText, platform::TMouseButton button)> OnURLClick;

    // Whether a change of [start, end) (empty: an insertion at start) may
    // go ahead: yes unless it touches protected text, then as the handler
    // says.
    bool AllowChange(const TRxChangeMessage& message, int start, int end);
    // A button pressed or released at a position of the text (-1: none);
    // press and release on the same link report it.
    void LinkMouseDown(int position, platform::TMouseButton button);
    void LinkMouseUp(int position, platform::TMouseButton button);
    // The run of link text around a position: [start, end), empty when
    // the character there is no link.
    void LinkRange(int position, int& start, int& end) const;
    // Marks clipboard data as copied by this control.
    void MarkClipboardData(QMimeData& data) const;

    // The selection as a cursor on the document, and setting it. A control
    // shown in an editor takes the editor's cursor.
    virtual QTextCursor Cursor() const { return cursor_; }
    virtual void SetCursor(const QTextCursor& cursor);
    // Tells the control that its text changed.
    void Changed();
    void SelectionChanged();

    // The character formatting at a position, as the text there has it.
    QTextCharFormat FormatAt(int position) const;
    // Where the screen shows a position, for placing the find dialog; the
    // windowless control answers (0, 0).
    virtual QPoint GetCharPos(int position) const;
    virtual QWidget* Window() const { return nullptr; }

private:
    friend class TRxTextAttributes;
    friend class TRichEditStrings;
    void DoFind(QDialog* dialog, bool replace, bool replaceAll);

    void AskToKeepClipboard();

    std::unique_ptr<TRxDocument> document_;
    QTextCursor cursor_;
    TConversionClass defaultConverter_;
    // The undo stack's depth after each named step, and its name.
    std::vector<std::pair<int, TUndoName>> undoNames_;
    TUndoName nextUndoName_ = TUndoName::unUnknown;
    platform::TRect requestedRect_;
    int clickStart_ = -1;
    int clickEnd_ = -1;
    platform::TMouseButton clickButton_ = platform::mbLeft;
    std::unique_ptr<TRichEditStrings> lines_;
    std::unique_ptr<TRxTextAttributes> selAttributes_;
    std::unique_ptr<TRxTextAttributes> defAttributes_;
    std::unique_ptr<TRxTextAttributes> wordAttributes_;
    std::unique_ptr<TRxParaAttributes> paragraph_;
    QPointer<QDialog> findDialog_;
    QPointer<QDialog> replaceDialog_;
    QPointer<QDialog> lastFind_;
    platform::TRect pageRect_;
    QString title_;
    int maxLength_ = 0;
    int undoLimit_ = 100;
    int updating_ = 0;
    quint8 langOptions_ = rlAutoFont;
    platform::TScrollStyle scrollBars_ = platform::ssBoth;
    bool allowObjects_ = true;
    bool allowInPlace_ = true;
    bool autoURLDetect_ = true;
    bool autoVerbMenu_ = true;
    bool hideScrollBars_ = true;
    bool hideSelection_ = true;
    bool plainText_ = false;
    bool selectionBar_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordSelection_ = true;
    bool wordWrap_ = true;
    bool readOnly_ = false;
};

class TRxRichEdit : public TRxCustomRichEdit {
public:
    KELVORA_CLASS(TRxRichEdit)
    explicit TRxRichEdit(platform::TComponent* owner, double twipsPerUnit = 1)
        : TRxCustomRichEdit(owner, twipsPerUnit)
    {
    }
};

// Where a find dialog goes so that it does not cover the match: its new top,
// or its old top when it covers neither the match's start nor the point 20
// pixels below the match's end.
int frxFindDialogTop(const QRect& dialog, const QPoint& matchStart, const QPoint& matchEnd, int screenHeight);

} // namespace vizadivive
