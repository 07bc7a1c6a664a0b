/*
 * Turns RTF text into a tree of nodes and writes such a tree back out as RTF. The document object
 * owns every node it creates, and parsed nodes mostly hold positions in its text instead of
 * copies, so a node is usable only while its document lives. Construction parses the text by
 * recursive descent over one shared cursor, then links parents, then collects the font and colour
 * tables, which need those links. Editing changes only the child lists and parent links, and
 * serialization walks the child lists, so a removed node is simply not written.
 */
#include "vizadivive/exports/rtf_tree.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"

#include <algorithm>

namespace vizadivive {

namespace {

// What ReadChar answers beside plain bytes. They lie outside the byte range,
// so the lead and trail bytes of double-byte text are never taken for them.
constexpr int kControl = 0x101;
constexpr int kGroupStart = 0x102;
constexpr int kGroupEnd = 0x103;

bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hex digit, which ParseNumber uses to turn down a malformed
// escape.
int HexValue(int c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[noreturn]] void Fail(const QString& message)
{
    throw platform::Exception(message);
}

} // namespace

// --- nodes -----------------------------------------------------------------------

void TGmlNode::UpdateParent()
{
    // The parse functions fill only the child lists; this pass sets the way back up. Remove and
    // SelfSubIndex rely on it, so it has to run after children are attached by hand.
    for (TGmlNode* child : FSubNodes) {
        child->FParent = this;
        child->UpdateParent();
    }
}

void TGmlNode::Remove()
{
    // Only unlinks the node: the document still owns it, so pointers to it stay valid. A node
    // without a parent is left as it is.
    if (FParent == nullptr)
        return;
    auto& siblings = FParent->FSubNodes;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
    FParent = nullptr;
}

void TGmlNode::RemoveAll(const QByteArray& Hdr)
{
    // A matching child leaves with its whole subtree, and only the children that remain are
    // searched further down. This node's own header is not tested.
    std::erase_if(FSubNodes, [&](TGmlNode* child) {
        if (child->Header() != Hdr)
            return false;
        child->FParent = nullptr;
        return true;
    });
    for (TGmlNode* child : FSubNodes)
        child->RemoveAll(Hdr);
}

int TGmlNode::SelfSubIndex() const
{
    // A root or removed node gives -1, while a parent whose list lacks this node means the links
    // are broken and throws.
    if (FParent == nullptr)
        return -1;
    const auto& siblings = FParent->FSubNodes;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end())
        Fail(QStringLiteral("RTF node is not contained in the list of parent's subnodes"));
    return int(it - siblings.begin());
}

std::vector<TGmlNode*> TGmlNode::Select(int First, int Last) const
{
    // Both ends are inclusive and -1 stands for the last child, so with five children Select(1,
    // -1) returns those at 1 to 4.
    if (Last == -1)
        Last = NodesCount() - 1;
    if (First < 0 || Last < First || Last >= NodesCount())
        Fail(QStringLiteral("Invalid range of subnodes [%1, %2]").arg(First).arg(Last));
    return {FSubNodes.begin() + First, FSubNodes.begin() + Last + 1};
}

QByteArray TGmlRtfNode::Header() const
{
    return FDoc->Copy(FHeader);
}

QByteArray TGmlRtfNode::Body() const
{
    return FDoc->Copy(FBody);
}

void TGmlRtfNode::Serialize(QByteArray& out) const
{
    // The plain node adds nothing around its children, which suits the root; groups override this
    // to add their braces.
    SerializeSubNodes(out, 0, -1);
}

void TGmlRtfNode::SerializeSubNodes(QByteArray& out, int First, int Last) const
{
    // Has to come before the range check: without children Last would become -1, fall below First
    // and throw.
    if (Empty())
        return;
    if (Last == -1)
        Last = NodesCount() - 1;
    if (First < 0 || Last >= NodesCount() || Last < First)
        Fail(QStringLiteral("Invalid range [%1, %2] for serialization").arg(First).arg(Last));
    for (int i = First; i <= Last; ++i) {
        const auto* child = static_cast<const TGmlRtfNode*>(FSubNodes[std::size_t(i)]);
        child->Serialize(out);
        // The parser swallows the space that ends a control word, so it is put back where text
        // follows. Without it "\b" and "old" would come out as "\bold", a different control word.
        if (dynamic_cast<const TGmlRtfControl*>(child) != nullptr && i + 1 < NodesCount()
            && dynamic_cast<const TGmlRtfText*>(FSubNodes[std::size_t(i) + 1]) != nullptr)
            out += ' ';
    }
}

TGmlRtfNode* TGmlRtfNode::Node(int Index) const
{
    if (Index < 0 || Index >= NodesCount())
        return nullptr;
    return static_cast<TGmlRtfNode*>(FSubNodes[std::size_t(Index)]);
}

TGmlRtfNode* TGmlRtfNode::Find(const QByteArray& Hdr) const
{
    // Depth first in document order, testing a child before its descendants. The node itself is
    // not tested, unlike in FindAll.
    for (TGmlNode* node : FSubNodes) {
        auto* child = static_cast<TGmlRtfNode*>(node);
        if (child->Header() == Hdr)
            return child;
        if (TGmlRtfNode* found = child->Find(Hdr))
            return found;
    }
    return nullptr;
}

std::vector<TGmlRtfNode*> TGmlRtfNode::FindAll(const QByteArray& Hdr, int MaxCount) const
{
    std::vector<TGmlRtfNode*> found;
    // Visits a node before its children, starting with this node itself. An empty Hdr matches
    // every node, and a MaxCount below 1 sets no limit; the false result passes up through the
    // recursion to end the whole walk once the limit is reached.
    const auto walk = [&](auto& self, const TGmlRtfNode* node) -> bool {
        if (Hdr.isEmpty() || node->Header() == Hdr) {
            found.push_back(const_cast<TGmlRtfNode*>(node));
            if (MaxCount >= 1 && int(found.size()) >= MaxCount)
                return false;
        }
        for (TGmlNode* child : node->FSubNodes)
            if (!self(self, static_cast<const TGmlRtfNode*>(child)))
                return false;
        return true;
    };
    walk(walk, this);
    return found;
}

void TGmlRtfGroup::Serialize(QByteArray& out) const
{
    out += '{';
    SerializeSubNodes(out, 0, -1);
    out += '}';
}

void TGmlRtfText::Serialize(QByteArray& out) const
{
    // Bare line breaks in RTF source carry no meaning, so they are dropped. Breaks that count are
    // control words or escaped symbols, which are other node types.
    for (const char c : Body())
        if (c != '\r' && c != '\n')
            out += c;
}

void TGmlRtfControl::Serialize(QByteArray& out) const
{
    out += '\\';
    out += Header();
    if (FArg)
        out += QByteArray::number(FArgValue);
}

int TGmlRtfControl::Value() const
{
    if (!FArg)
        Fail(QStringLiteral("RTF control word doesn't have a value"));
    return FArgValue;
}

void TGmlRtfNumber::Serialize(QByteArray& out) const
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    // High half first: 233 is 14 and 9, giving "\'e9". Digits come out in lower case whatever the
    // source used.
    out += digits[(FValue >> 4) & 0xF];
    out += digits[FValue & 0xF];
}

void TGmlRtfSymbol::Serialize(QByteArray& out) const
{
    out += '\\';
    // Zero marks a backslash that ended the text, so only the backslash is written.
    if (Symbol != 0)
        out += Symbol;
}

int TGmlRtfFont::Index() const
{
    // The number the font declares with "\f", which can differ from its position in the font list.
    // Without that control the result is -1; one that has no number makes Value throw.
    for (const TGmlRtfNode* node : group_.FindAll("f", 1))
        return static_cast<const TGmlRtfControl*>(node)->Value();
    return -1;
}

int TGmlRtfFont::Charset() const
{
    for (const TGmlRtfNode* node : group_.FindAll("fcharset", 1))
        return static_cast<const TGmlRtfControl*>(node)->Value();
    return 0;
}

QByteArray TGmlRtfFont::Name() const
{
    // Takes the first text directly inside the group, so text in nested groups is passed over. For
    // "{\f0\fswiss Arial;}" the text is "Arial;" and the closing semicolon is cut off.
    for (const TGmlNode* child : group_.SubNodes()) {
        if (dynamic_cast<const TGmlRtfText*>(child) == nullptr)
            continue;
        QByteArray name = child->Body();
        if (name.endsWith(';'))
            name.chop(1);
        return name;
    }
    return {};
}

QByteArray TGmlRtfColor::Serialize() const
{
    return "\\red" + QByteArray::number(Red->Value()) + "\\green" + QByteArray::number(Green->Value()) + "\\blue"
        + QByteArray::number(Blue->Value());
}

// --- the document ------------------------------------------------------------------

TGmlRtf::TGmlRtf(const QByteArray& Text) : FText(Text)
{
    // The root spans the whole text and has no braces of its own. Parents must be linked before
    // the tables are read, since both table parsers go through Parent and SelfSubIndex. A text
    // shorter than two characters makes ParseRange throw.
    FRoot = NewNode<TGmlRtfNode>();
    FRoot->FBody = {0, Length(), {}};
    FRoot->FSubNodes = ParseRange(0, Length() - 1);
    FRoot->UpdateParent();
    if (!FRoot->Empty()) {
        ParseFontTable();
        ParseColorTable();
    }
}

TGmlRtf::~TGmlRtf() = default;

template <class T>
T* TGmlRtf::NewNode()
{
    // Nodes are allocated singly, so their addresses hold while FNodes grows. Each keeps a pointer
    // back to this document to resolve its text ranges.
    auto node = std::make_unique<T>();
    node->FDoc = this;
    T* result = node.get();
    FNodes.push_back(std::move(node));
    return result;
}

void TGmlRtf::DropNodesFrom(std::size_t mark)
{
    // Frees the nodes created since the mark was taken; the caller must let go of its pointers to
    // them.
    FNodes.resize(mark);
}

TGmlRtfGroup* TGmlRtf::NewGroup()
{
    return NewNode<TGmlRtfGroup>();
}

TGmlRtfText* TGmlRtf::NewText(const QByteArray& body)
{
    auto* text = NewNode<TGmlRtfText>();
    // Carries its own bytes instead of a range in FText, which lets new text enter the tree
    // without changing the source.
    text->FBody.Data = body;
    return text;
}

QByteArray TGmlRtf::Copy(int Pos, int Len) const
{
    // Out-of-range requests give an empty result and long ones are clipped to the end, whereas
    // Char throws.
    if (Pos < 0 || Len <= 0 || Pos >= Length())
        return {};
    return FText.mid(Pos, std::min(Len, Length() - Pos));
}

QByteArray TGmlRtf::Copy(const TGmlStr& Str) const
{
    return Str.Data.isEmpty() ? Copy(Str.Pos, Str.Len) : Str.Data;
}

char TGmlRtf::Char(int Pos) const
{
    if (Pos < 0 || Pos >= Length())
        Fail(QStringLiteral("The specified index %1 is out of bounds [%2, %3]").arg(Pos).arg(0).arg(Length() - 1));
    return FText.at(Pos);
}

const TGmlRtfFont* TGmlRtf::Font(int i) const
{
    // Takes the position in the list, not the "\f" number: if the table declares f0 and f5,
    // Font(1) is f5.
    return i >= 0 && i < FontsCount() ? &FFontList[std::size_t(i)] : nullptr;
}

const TGmlRtfColor* TGmlRtf::Color(int i) const
{
    return i >= 0 && i < ColorsCount() ? &FColorList[std::size_t(i)] : nullptr;
}

// --- the parser --------------------------------------------------------------------

int TGmlRtf::Peek() const
{
    // FLast is the last readable position, inclusive. Zero means the end, so a zero byte in the
    // text stops parsing too. The unsigned cast keeps bytes above 127 from turning negative.
    return FPos > FLast ? 0 : quint8(FText.at(FPos));
}

int TGmlRtf::Next()
{
    const int c = Peek();
    if (c != 0)
        ++FPos;
    return c;
}

int TGmlRtf::ReadChar()
{
    const int c = Next();
    if (c == 0)
        return 0;
    if (c == '\\') {
        const int d = Next();
        // An escaped backslash or brace comes back as the plain character, so it can't be mistaken
        // for the start of a control or group. ParseSymbol picks it up later.
        if (d == '\\' || d == '{' || d == '}')
            return d;
        // Puts back the character after the backslash, leaving the cursor on the first letter of a
        // control name. At the end nothing was read, so nothing is put back.
        if (d != 0)
            --FPos;
        return kControl;
    }
    if (c == '{')
        return kGroupStart;
    if (c == '}')
        return kGroupEnd;
    return c;
}

std::vector<TGmlNode*> TGmlRtf::ParseRange(int First, int Last)
{
    if (First < 0 || Last >= Length() || First >= Last)
        Fail(QStringLiteral("Range for parsing [%1, %2) is out of bounds [%3, %4)")
                 .arg(First)
                 .arg(Last + 1)
                 .arg(0)
                 .arg(Length()));
    FPos = First;
    FLast = Last;
    FDepth = 0;
    return ParseSequence();
}

std::vector<TGmlNode*> TGmlRtf::ParseSequence()
{
    std::vector<TGmlNode*> nodes;
    for (;;) {
        // The order matters. A number must be tried before a symbol, which would otherwise take
        // "\'" and leave the two hex digits as text. A parser that declines leaves the cursor
        // where it was. The sequence ends when none accepts, normally at a closing brace that the
        // calling ParseGroup consumes.
        TGmlNode* node = ParseControl();
        if (node == nullptr)
            node = ParseGroup();
        if (node == nullptr)
            node = ParseNumber();
        if (node == nullptr)
            node = ParseSymbol();
        if (node == nullptr)
            node = ParseText();
        if (node == nullptr)
            return nodes;
        nodes.push_back(node);
    }
}

TGmlNode* TGmlRtf::ParseControl()
{
    const int start = FPos;
    if (ReadChar() != kControl) {
        FPos = start;
        return nullptr;
    }
    const int nameStart = FPos;
    int letters = 0;
    while (letters < 32 && IsLetter(Peek())) {
        Next();
        ++letters;
    }
    // A backslash without a letter is a hex number or a symbol, so the cursor goes back for those
    // parsers.
    if (letters == 0) {
        FPos = start;
        return nullptr;
    }
    const int sign = Peek();
    if (sign == '+' || sign == '-')
        Next();
    const int digitsStart = FPos;
    int digits = 0;
    while (digits < 10 && IsDigit(Peek())) {
        Next();
        ++digits;
    }
    bool hasValue = false;
    int value = 0;
    if (digits > 0) {
        // Ten digits can lie past the integer range; the platform's
        // conversion says so in its own words.
        value = platform::StrToInt(QString::fromLatin1(FText.mid(digitsStart, digits)));
        if (sign == '-')
            value = -value;
        hasValue = true;
    }
    // One space belongs to the control word as its delimiter; further spaces are text. In "\fs20
    // Hi" the name is "fs", the value 20 and the text that follows "Hi".
    if (Peek() == ' ')
        Next();
    auto* control = NewNode<TGmlRtfControl>();
    control->FHeader = {nameStart, letters, {}};
    control->FArg = hasValue;
    control->FArgValue = value;
    return control;
}

TGmlNode* TGmlRtf::ParseGroup()
{
    const int start = FPos;
    const std::size_t mark = FNodes.size();
    // Groups past the depth limit are refused to bound the recursion. The refused brace then
    // stands where each enclosing group expects its closing one, so those groups are dropped as
    // well.
    if (ReadChar() != kGroupStart || FDepth >= platform::MaxRtfGroupDepth) {
        FPos = start;
        return nullptr;
    }
    auto* group = NewNode<TGmlRtfGroup>();
    const int bodyStart = FPos;
    ++FDepth;
    std::vector<TGmlNode*> children = ParseSequence();
    --FDepth;
    const int bodyEnd = FPos;
    if (ReadChar() != kGroupEnd) {
        // An unclosed group is undone completely: the group and all nodes made inside it are
        // freed, and the cursor returns to its opening brace.
        DropNodesFrom(mark);
        FPos = start;
        return nullptr;
    }
    group->FBody = {bodyStart, bodyEnd - bodyStart, {}};
    group->FSubNodes = std::move(children);
    return group;
}

TGmlNode* TGmlRtf::ParseNumber()
{
    // Needs four characters, backslash, quote and two hex digits, before looking ahead. Anything
    // else stays unread for ParseSymbol.
    if (FLast - FPos + 1 < 4 || FText.at(FPos) != '\\' || FText.at(FPos + 1) != '\'')
        return nullptr;
    const int high = HexValue(quint8(FText.at(FPos + 2)));
    const int low = HexValue(quint8(FText.at(FPos + 3)));
    if (high < 0 || low < 0)
        return nullptr;
    auto* number = NewNode<TGmlRtfNumber>();
    number->SetValue(high * 16 + low);
    FPos += 4;
    return number;
}

TGmlNode* TGmlRtf::ParseSymbol()
{
    if (Peek() != '\\')
        return nullptr;
    const int start = FPos;
    Next();
    const int c = Next();
    // Letters belong to control words, so the cursor goes back. At the end of the text c is 0 and
    // becomes the symbol's value.
    if (IsLetter(c)) {
        FPos = start;
        return nullptr;
    }
    auto* symbol = NewNode<TGmlRtfSymbol>();
    symbol->Symbol = char(c);
    return symbol;
}

TGmlNode* TGmlRtf::ParseText()
{
    const int start = FPos;
    for (int c = Peek(); c != 0 && c != '\\' && c != '{' && c != '}'; c = Peek())
        Next();
    if (FPos == start)
        return nullptr;
    auto* text = NewNode<TGmlRtfText>();
    text->FBody = {start, FPos - start, {}};
    return text;
}

void TGmlRtf::ParseFontTable()
{
    FFontList.clear();
    TGmlRtfNode* table = FRoot->Find("fonttbl");
    if (table == nullptr || table->Parent() == nullptr)
        return;
    // The fonts are the groups that follow "\fonttbl" inside the same parent, as in "{\fonttbl{\f0
    // Arial;}{\f1 Symbol;}}", so the scan starts just after that control.
    const auto& siblings = table->Parent()->SubNodes();
    for (std::size_t i = std::size_t(table->SelfSubIndex()) + 1; i < siblings.size(); ++i)
        if (auto* group = dynamic_cast<TGmlRtfGroup*>(siblings[i]))
            FFontList.emplace_back(*group);
}

void TGmlRtf::ParseColorTable()
{
    FColorList.clear();
    TGmlRtfNode* table = FRoot->Find("colortbl");
    if (table == nullptr || table->Parent() == nullptr)
        return;
    // Components are gathered in any order until all three are present. Semicolons are text nodes
    // and are skipped, so the empty first entry of "{\colortbl;\red255\green0\blue0;}" adds
    // nothing: red is Color(0) here, though the document calls it "\cf1".
    TGmlRtfColor entry;
    const auto& siblings = table->Parent()->SubNodes();
    for (std::size_t i = std::size_t(table->SelfSubIndex()) + 1; i < siblings.size(); ++i) {
        auto* control = dynamic_cast<TGmlRtfControl*>(siblings[i]);
        if (control == nullptr)
            continue;
        const QByteArray name = control->Header();
        TGmlRtfControl** slot = name == "red" ? &entry.Red
            : name == "green"                 ? &entry.Green
            : name == "blue"                  ? &entry.Blue
                                              : nullptr;
        if (slot == nullptr)
            continue;
        // A component repeated before its colour is complete, such as red twice without blue,
        // makes the table invalid.
        if (*slot != nullptr)
            Fail(QStringLiteral("Invalid RTF color table"));
        *slot = control;
        if (entry.Red != nullptr && entry.Green != nullptr && entry.Blue != nullptr) {
            FColorList.push_back(entry);
            entry = {};
        }
    }
    // A colour left incomplete at the end throws, so each stored entry has all three pointers set,
    // which TGmlRtfColor::Serialize relies on.
    if (entry.Red != nullptr || entry.Green != nullptr || entry.Blue != nullptr)
        Fail(QStringLiteral("Invalid RTF color table"));
}

} // namespace vizadivive
