#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

// RTF as a tree of lexical nodes, for the RTF export to merge the text of rich
// objects into its own document: groups, control words with an optional
// signed number, control symbols, hexadecimal characters and plain text. Only
// the font and colour tables are interpreted. Nodes refer to the document's
// text by position and length and copy nothing while parsing; a node whose
// text is replaced carries its new text itself.
//
// The document owns every node, including the groups a caller builds over
// nodes it selected; lists returned by Select and FindAll only refer to nodes.
// Every failure raises platform::Exception with its message.
namespace vizadivive {

class TGmlRtf;

// A piece of text: Data when set, else Len bytes of the document at Pos.
struct TGmlStr {
    int Pos = 0;
    int Len = 0;
    QByteArray Data;
};

class TGmlNode {
public:
    virtual ~TGmlNode() = default;
    TGmlNode(const TGmlNode&) = delete;
    TGmlNode& operator=(const TGmlNode&) = delete;

    virtual QByteArray Header() const = 0;
    virtual QByteArray Body() const = 0;
    void SetHeader(const QByteArray& value) { FHeader.Data = value; }
    void SetBody(const QByteArray& value) { FBody.Data = value; }

    TGmlNode* Parent() const { return FParent; }
    // True without children.
    bool Empty() const { return FSubNodes.empty(); }
    int NodesCount() const { return int(FSubNodes.size()); }
    const std::vector<TGmlNode*>& SubNodes() const { return FSubNodes; }
    // Replaces the children (the nodes themselves, which the document owns).
    void SetSubNodes(std::vector<TGmlNode*> nodes) { FSubNodes = std::move(nodes); }
    // Every child's parent becomes this node, down the tree.
    void UpdateParent();
    // Takes the node out of its parent's children (the first occurrence); the
    // document frees it when it goes.
    void Remove();
    // Takes every node below this one whose header is Hdr out of its
    // parent's children, each list of children filtered once.
    void RemoveAll(const QByteArray& Hdr);
    // The index among the parent's children; -1 without a parent.
    int SelfSubIndex() const;
    // Children First to Last (-1: the last one).
    std::vector<TGmlNode*> Select(int First, int Last) const;

protected:
    TGmlNode() = default;

    TGmlStr FHeader;
    TGmlStr FBody;
    TGmlNode* FParent = nullptr;
    std::vector<TGmlNode*> FSubNodes;

    friend class TGmlRtf;
};

class TGmlRtfNode : public TGmlNode {
public:
    QByteArray Header() const override;
    QByteArray Body() const override;
    // The node in RTF; a plain node writes only its children.
    virtual void Serialize(QByteArray& out) const;
    // Children First to Last (-1: the last one). A control word followed by
    // text gets a blank after it, since the parser took the one that ended it.
    void SerializeSubNodes(QByteArray& out, int First, int Last) const;
    TGmlRtfNode* Node(int Index) const;
    // The first node below this one whose header is Hdr, depth first.
    TGmlRtfNode* Find(const QByteArray& Hdr) const;
    // This node and every node below it whose header is Hdr (all of them when
    // Hdr is empty), in document order, at most MaxCount (0: no limit).
    std::vector<TGmlRtfNode*> FindAll(const QByteArray& Hdr, int MaxCount = 0) const;
    TGmlRtf* Document() const { return FDoc; }

protected:
    TGmlRtf* FDoc = nullptr;
    friend class TGmlRtf;
};

// "{" … "}".
class TGmlRtfGroup : public TGmlRtfNode {
public:
    void Serialize(QByteArray& out) const override;
};

// A run of plain text; line breaks in it are dropped when written.
class TGmlRtfText : public TGmlRtfNode {
public:
    void Serialize(QByteArray& out) const override;
};

// A control word, "\fs24": the letters are the header.
class TGmlRtfControl : public TGmlRtfNode {
public:
    void Serialize(QByteArray& out) const override;
    bool HasValue() const { return FArg; }
    // The number; raises when the word has none.
    int Value() const;
    void SetValue(int value)
    {
        FArgValue = value;
        FArg = true;
    }

private:
    bool FArg = false;
    int FArgValue = 0;
    friend class TGmlRtf;
};

// A hexadecimal character, "\'e9".
class TGmlRtfNumber : public TGmlRtfNode {
public:
    void Serialize(QByteArray& out) const override;
    int Value() const { return FValue; }
    void SetValue(int value) { FValue = value & 0xFF; }

private:
    int FValue = 0;
};

// A control symbol: a backslash and a character that is not a letter.
class TGmlRtfSymbol : public TGmlRtfNode {
public:
    void Serialize(QByteArray& out) const override;
    char Symbol = 0;
};

// One group of the font table, read through its first "\f", its first
// "\fcharset" and its first text child.
class TGmlRtfFont {
public:
    explicit TGmlRtfFont(const TGmlRtfNode& group) : group_(group) {}
    // -1 without an "\f"; raises when the "\f" has no number.
    int Index() const;
    int Charset() const;
    // The text with one trailing ";" removed.
    QByteArray Name() const;

private:
    const TGmlRtfNode& group_;
};

// One entry of the colour table: its three control words.
class TGmlRtfColor {
public:
    TGmlRtfControl* Red = nullptr;
    TGmlRtfControl* Green = nullptr;
    TGmlRtfControl* Blue = nullptr;
    // "\red%d\green%d\blue%d".
    QByteArray Serialize() const;
};

class TGmlRtf {
public:
    // Parses Text (8-bit RTF). Raises on a text shorter than two bytes, a
    // number beyond the integer range or a broken colour table. Groups nested
    // deeper than MaxRtfGroupDepth are not parsed: like any group that does
    // not close, such a group ends the parse of everything around it.
    explicit TGmlRtf(const QByteArray& Text);
    ~TGmlRtf();
    TGmlRtf(const TGmlRtf&) = delete;
    TGmlRtf& operator=(const TGmlRtf&) = delete;

    TGmlRtfNode* Root() const { return FRoot; }
    int Length() const { return int(FText.size()); }
    // Len bytes from Pos, cut at the end of the text.
    QByteArray Copy(int Pos, int Len) const;
    QByteArray Copy(const TGmlStr& Str) const;
    // Raises outside the text.
    char Char(int Pos) const;
    void Serialize(QByteArray& out) const { FRoot->Serialize(out); }

    int FontsCount() const { return int(FFontList.size()); }
    // None outside 0 … FontsCount() - 1.
    const TGmlRtfFont* Font(int i) const;
    int ColorsCount() const { return int(FColorList.size()); }
    const TGmlRtfColor* Color(int i) const;

    // A new empty group of this document, for a caller's selection of nodes.
    TGmlRtfGroup* NewGroup();
    // A new text node of this document that writes body (RTF as it stands,
    // not empty) in the place of nodes a caller rewrites.
    TGmlRtfText* NewText(const QByteArray& body);

private:
    template <class T>
    T* NewNode();
    // Frees the nodes made since mark, the parse of a part that failed.
    void DropNodesFrom(std::size_t mark);

    int Peek() const;
    int Next();
    int ReadChar();
    std::vector<TGmlNode*> ParseRange(int First, int Last);
    std::vector<TGmlNode*> ParseSequence();
    TGmlNode* ParseControl();
    TGmlNode* ParseGroup();
    TGmlNode* ParseNumber();
    TGmlNode* ParseSymbol();
    TGmlNode* ParseText();
    void ParseFontTable();
    void ParseColorTable();

    QByteArray FText;
    TGmlRtfNode* FRoot = nullptr;
    int FPos = 0;
    int FLast = 0;
    int FDepth = 0;
    std::vector<std::unique_ptr<TGmlRtfNode>> FNodes;
    std::vector<TGmlRtfFont> FFontList;
    std::vector<TGmlRtfColor> FColorList;
};

} // namespace vizadivive
