/*
 * Gives scripts the platform's lists, string lists, collections, streams and components as the
 * unit "Classes". Tables pair a script name with a small handler that takes the instance and the
 * arguments out of Args, calls the platform object and turns its answer back into a Variant. The
 * tables are static: built at first use, then shared by later registrations.
 * ZsRegisterClassesAdapter adds the unit and then hands over class after class with its table;
 * ZsRegisterRMStringListAdapter picks members out of the same tables by name to offer TStringList
 * a second time. What a script value cannot carry is refused through ZsNotImplemented.
 */
#include "zivurozuzidev/script/adapter_classes.h"

#include "zivurozuzidev/script/adapter_members.h"

#include "platform/runtime/component_stream.h"
#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/object_lists.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/script/interpreter_errors.h"

#include <algorithm>
#include <limits>
#include <cstring>

namespace zivurozuzidev {

using platform::TClassInfo;
using platform::TObject;
using platform::TPersistent;
using platform::TStringList;
using platform::TStrings;

namespace {

const QString kUnit = QStringLiteral("Classes");

// Short names for the type columns of the tables below. A plain 0 there names no type: as a result
// it stands both for members without a result and for those that answer an object, such as Owner.
constexpr TVarType kInteger = platform::varInteger;
constexpr TVarType kString = platform::varString;
constexpr TVarType kBoolean = platform::varBoolean;
// Marks a parameter the handler writes back: Find, Read and ReadBuffer put their answer into
// a.Values at that place, so the script has to see the change in its own variable.
constexpr TVarType kByRef = ztfVarParam;

using namespace adapter_members;

// A component's path is its name; other objects answer their class name.
QString NamePath(const TPersistent& object)
{
    // A component without a name answers the empty text here; it does not fall through to the
    // class name.
    if (const auto* component = dynamic_cast<const platform::TComponent*>(&object))
        return component->Name();
    return object.ClassInfo().ClassName();
}

// A list a script fills, with room for adding more items: a loop that never
// ends fails at the limit instead of taking the machine's memory.
template <class L>
L& Growing(Args& a, qint64 adding = 1)
{
    L& list = Self<L>(a);
    // The check runs before the list is touched, so a refused add leaves it as it was. The sum is
    // made in 64 bits, so two large int counts cannot overflow. A list exactly at the limit still
    // passes with adding = 0, and fails with 1.
    if (qint64(list.Count()) + adding > platform::MaxScriptListItems)
        throw platform::EOutOfMemory(QStringLiteral("脚本的列表有 %1 项，不能超过 %2 项")
                                         .arg(list.Count())
                                         .arg(platform::MaxScriptListItems));
    return list;
}

// An entry gives kind, script name, number of parameters, their types, the result type, the getter
// and the setter. Get kinds leave the setter braces empty and Set kinds the getter's. Methods are
// entered as Get too, whether or not they have a result.
const std::vector<Member>& PersistentMembers()
{
    // A function's static rather than a global: the table is made on the first call, and the
    // returned reference stays good for the rest of the run, which lets
    // ZsRegisterRMStringListAdapter hold pointers to several tables.
    static const std::vector<Member> members = {
        {Kind::Get, "Assign", 1, {0}, 0,
         [](Variant&, Args& a) { Self<TPersistent>(a).Assign(&Cast<TPersistent>(a.Values[0])); }, {}},
        {Kind::Get, "GetNamePath", 0, {}, kString,
         [](Variant& r, Args& a) { r = TextResult(NamePath(Self<TPersistent>(a))); }, {}},
    };
    return members;
}

// Members that add one item go through Growing, the others through Self. IGet and ISet are indexed
// properties, DGet and DSet the default one with an empty name; for these a holds the index and,
// when writing, v the new value.
const std::vector<Member>& StringsMembers()
{
    // Strings is also the default indexed member.
    const Get line = [](Variant& r, Args& a) { r = TextResult(Self<TStrings>(a).Strings(Int(a, 0))); };
    // The Strings entry and the default entry share this handler and the one above, so
    // list.Strings[2] := x and list[2] := x do the same. VarToStr lets a script assign a number as
    // well as a text.
    const Set setLine = [](const Variant& v, Args& a) {
        Self<TStrings>(a).SetStrings(Int(a, 0), platform::VarToStr(v));
    };
    static const std::vector<Member> members = {
        {Kind::Get, "Add", 1, {0}, kInteger, [](Variant& r, Args& a) { r = Variant(Growing<TStrings>(a).Add(Text(a, 0))); },
         {}},
        {Kind::Get, "AddObject", 2, {0, 0}, kInteger,
         [](Variant& r, Args& a) {
             r = Variant(Growing<TStrings>(a).AddObject(Text(a, 0), ZsVariantToObject(a.Values[1])));
         },
         {}},
        {Kind::Get, "Append", 1, {0}, 0, [](Variant&, Args& a) { Growing<TStrings>(a).Append(Text(a, 0)); }, {}},
        {Kind::Get, "AddStrings", 1, {0}, 0,
         [](Variant&, Args& a) {
             // The source is taken first because its count is what the limit has to be checked
             // against: 5 lines added to 10 are tested as 15 before the first is copied. A list
             // added to itself is tested at twice its length.
             TStrings& added = Cast<TStrings>(a.Values[0]);
             Growing<TStrings>(a, added.Count()).AddStrings(added);
         },
         {}},
        {Kind::Get, "BeginUpdate", 0, {}, 0, [](Variant&, Args& a) { Self<TStrings>(a).BeginUpdate(); }, {}},
        {Kind::Get, "EndUpdate", 0, {}, 0, [](Variant&, Args& a) { Self<TStrings>(a).EndUpdate(); }, {}},
        {Kind::Get, "Clear", 0, {}, 0, [](Variant&, Args& a) { Self<TStrings>(a).Clear(); }, {}},
        {Kind::Get, "Delete", 1, {0}, 0, [](Variant&, Args& a) { Self<TStrings>(a).Delete(Int(a, 0)); }, {}},
        {Kind::Get, "Equals", 1, {0}, kBoolean,
         [](Variant& r, Args& a) { r = Variant(Self<TStrings>(a).Equals(Cast<TStrings>(a.Values[0]))); }, {}},
        {Kind::Get, "Exchange", 2, {0, 0}, 0,
         [](Variant&, Args& a) { Self<TStrings>(a).Exchange(Int(a, 0), Int(a, 1)); }, {}},
        {Kind::Get, "IndexOf", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TStrings>(a).IndexOf(Text(a, 0))); }, {}},
        {Kind::Get, "IndexOfName", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TStrings>(a).IndexOfName(Text(a, 0))); }, {}},
        {Kind::Get, "IndexOfObject", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TStrings>(a).IndexOfObject(ZsVariantToObject(a.Values[0]))); },
         {}},
        {Kind::Get, "Insert", 2, {0, 0}, 0,
         [](Variant&, Args& a) { Growing<TStrings>(a).Insert(Int(a, 0), Text(a, 1)); }, {}},
        {Kind::Get, "InsertObject", 3, {0, 0, 0}, 0,
         [](Variant&, Args& a) {
             // One more item is tested against the limit; the index goes to the platform as the
             // script gave it. A third argument that is nil stores a line without an object.
             Growing<TStrings>(a).InsertObject(Int(a, 0), Text(a, 1), ZsVariantToObject(a.Values[2]));
         },
         {}},
        {Kind::Get, "LoadFromFile", 1, {0}, 0, [](Variant&, Args& a) { Self<TStrings>(a).LoadFromFile(ZsScriptFilePath(Text(a, 0))); },
         {}},
        {Kind::Get, "SaveToFile", 1, {0}, 0, [](Variant&, Args& a) { Self<TStrings>(a).SaveToFile(ZsScriptFilePath(Text(a, 0))); }, {}},
        {Kind::Get, "LoadFromStream", 1, {0}, 0,
         [](Variant&, Args& a) { Self<TStrings>(a).LoadFromStream(Cast<platform::TStream>(a.Values[0])); }, {}},
        {Kind::Get, "SaveToStream", 1, {0}, 0,
         [](Variant&, Args& a) { Self<TStrings>(a).SaveToStream(Cast<platform::TStream>(a.Values[0])); }, {}},
        {Kind::Get, "Move", 2, {0, 0}, 0, [](Variant&, Args& a) { Self<TStrings>(a).Move(Int(a, 0), Int(a, 1)); },
         {}},
        {Kind::Get, "Capacity", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TStrings>(a).Capacity()); },
         {}},
        {Kind::Set, "Capacity", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TStrings>(a).SetCapacity(v.AsInteger()); }},
        {Kind::Get, "CommaText", 0, {}, kString,
         [](Variant& r, Args& a) { r = TextResult(Self<TStrings>(a).CommaText()); }, {}},
        {Kind::Set, "CommaText", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TStrings>(a).SetCommaText(platform::VarToStr(v)); }},
        {Kind::Get, "Count", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TStrings>(a).Count()); }, {}},
        {Kind::IGet, "Names", 1, {0}, kString,
         [](Variant& r, Args& a) { r = TextResult(Self<TStrings>(a).Names(Int(a, 0))); }, {}},
        {Kind::IGet, "Values", 1, {0}, kString,
         [](Variant& r, Args& a) { r = TextResult(Self<TStrings>(a).Values(Text(a, 0))); }, {}},
        {Kind::ISet, "Values", 1, {0}, 0, {},
         [](const Variant& v, Args& a) { Self<TStrings>(a).SetValues(Text(a, 0), platform::VarToStr(v)); }},
        {Kind::IGet, "Objects", 1, {0}, 0,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TStrings>(a).Objects(Int(a, 0))); }, {}},
        {Kind::ISet, "Objects", 1, {0}, 0, {},
         [](const Variant& v, Args& a) { Self<TStrings>(a).SetObjects(Int(a, 0), ZsVariantToObject(v)); }},
        {Kind::IGet, "Strings", 1, {0}, kString,
         line, {}},
        {Kind::ISet, "Strings", 1, {0}, 0, {},
         setLine},
        {Kind::DGet, "", 1, {0}, kString,
         line, {}},
        {Kind::DSet, "", 1, {0}, 0, {},
         setLine},
        {Kind::Get, "Text", 0, {}, kString, [](Variant& r, Args& a) { r = TextResult(Self<TStrings>(a).Text()); }, {}},
        {Kind::Set, "Text", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TStrings>(a).SetText(platform::VarToStr(v)); }},
        // The lists have no adapter interface here: no script value can be one.
        {Kind::Get, "StringsAdapter", 0, {}, 0,
         [](Variant&, Args&) { ZsNotImplemented(QStringLiteral("TStrings.StringsAdapter")); }, {}},
        {Kind::Set, "StringsAdapter", 0, {}, 0, {},
         [](const Variant&, Args&) { ZsNotImplemented(QStringLiteral("TStrings.StringsAdapter")); }},
    };
    return members;
}

// Holds what a string list has beyond TStrings; the shared members stand in StringsMembers and are
// registered for the base class.
const std::vector<Member>& StringListMembers()
{
    // Create needs no instance and ignores its Args. The new list goes to ZsAdoptObject as a
    // unique_ptr, so the handler no longer owns it once the call returns.
    static const std::vector<Member> members = {
        {Kind::Get, "Create", 0, {}, 0, [](Variant& r, Args&) { r = ZsAdoptObject(std::make_unique<TStringList>()); },
         {}},
        {Kind::Get, "Find", 2, {0, kByRef}, kBoolean,
         [](Variant& r, Args& a) {
             // Written back whatever the result is, so the script's variable is overwritten also
             // when the text is not found. It starts at 0 so that a defined value goes back even
             // if Find leaves it alone.
             int index = 0;
             r = Variant(Self<TStringList>(a).Find(Text(a, 0), index));
             a.Values[1] = Variant(index);
         },
         {}},
        {Kind::Get, "Sort", 0, {}, 0, [](Variant&, Args& a) { Self<TStringList>(a).Sort(); }, {}},
        {Kind::Get, "Duplicates", 0, {}, kInteger,
         [](Variant& r, Args& a) { r = Variant(int(Self<TStringList>(a).Duplicates())); }, {}},
        {Kind::Set, "Duplicates", 0, {}, 0, {},
         [](const Variant& v, Args& a) {
             Self<TStringList>(a).SetDuplicates(platform::TDuplicates(v.AsInteger()));
         }},
        {Kind::Get, "Sorted", 0, {}, kBoolean, [](Variant& r, Args& a) { r = Variant(Self<TStringList>(a).Sorted()); },
         {}},
        {Kind::Set, "Sorted", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TStringList>(a).SetSorted(v.AsBoolean()); }},
    };
    return members;
}

// A stream's buffer argument: a text gives one byte per character (none
// above 255), an integer up to its 8 bytes, little end first. Anything
// else, or more bytes than the value holds, is beyond what a script value
// can carry.
QByteArray BufferBytes(const Variant& buffer, qint64 count, const char* member)
{
    // Read, Write and WriteBuffer share these checks; the name, "TStream.Read" for instance, tells
    // the script which call was refused.
    const QString refused = QStringLiteral("TStream.") + QString::fromLatin1(member);
    // A negative count means no bytes, as 0 does, and makes the size comparisons below hold for it
    // too.
    count = std::max<qint64>(count, 0);
    QByteArray bytes;
    if (buffer.IsString()) {
        const QString text = buffer.AsString();
        // Asking for less than the whole text is allowed: "abc" with 2 gives the bytes of "ab",
        // with 4 it is refused, for there is no memory behind a script text to read on into.
        if (count > text.size())
            ZsNotImplemented(refused);
        bytes = platform::TextBytes(text, count);
    } else if (ZsIsIntegerType(buffer.VarType())) {
        // The value is widened to 64 bits whatever integer type it has, so a 32-bit -1 with a
        // count of 8 gives eight bytes of 0xFF.
        if (count > 8)
            ZsNotImplemented(refused);
        // Unsigned, so that shifting right brings in zeros rather than the sign. 0x01020304 with a
        // count of 4 gives 04 03 02 01; at the limit of 8 the last shift is 56, still inside the
        // 64 bits.
        const quint64 value = quint64(buffer.AsInt64());
        for (qint64 i = 0; i < count; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    } else {
        // Reached for a value that is neither text nor integer, and then also with a count of 0:
        // the kind of the value is refused, not its length.
        ZsNotImplemented(refused);
    }
    return bytes;
}

// The buffer value with bytes written over its start.
Variant WithBytes(const Variant& buffer, const QByteArray& bytes)
{
    // The counterpart of BufferBytes for reading. bytes must not be longer than the value can
    // hold; Read keeps to this by sizing them with BufferBytes on the same value. What lies behind
    // the written bytes stays.
    if (buffer.IsString()) {
        QString text = buffer.AsString();
        // Latin-1 turns each byte into the one character of the same code, so the text keeps its
        // length: "abcdef" with the bytes "XY" becomes "XYcdef".
        text.replace(0, bytes.size(), QString::fromLatin1(bytes));
        // Built with the old type, so reading into a variable does not change which kind of text
        // it holds.
        return Variant::FromString(text, buffer.VarType());
    }
    quint64 value = quint64(buffer.AsInt64());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Clears the byte before setting it; without this the new bits would mix with the old
        // ones. 0x11223344 overwritten with AA BB becomes 0x1122BBAA.
        value &= ~(quint64(0xFF) << (8 * i));
        // The step through quint8 matters where char is signed: a byte of 0xFF would otherwise
        // widen to a negative number and set all the bits above its place as well.
        value |= quint64(quint8(bytes[i])) << (8 * i);
    }
    // The work was done in 64 bits; this brings the number back to the type the script's variable
    // had before.
    return ZsVarAsType(Variant(qint64(value)), buffer.VarType());
}

// Origins come as numbers or as numeric text.
platform::TSeekOrigin Origin(const Variant& v)
{
    // Blanks around the text do not matter, so " 2 " counts as 2. A text that is no number is
    // taken as 0, which is what toLongLong answers when it fails.
    return platform::SeekOriginOf(v.IsString() ? v.AsString().trimmed().toLongLong() : v.AsInt64());
}

// Components in streams: the platform's component form, alone or as a
// resource, which a header goes before: 0xFF and the data type 10, the
// resource name in capitals ended by a zero byte, the 16-bit flags 0x1030
// and the 32-bit size of the component form that follows.
constexpr quint16 kResourceFlags = 0x1030;

// The name's length makes the header's length vary: for "Form1" it is 1 + 2 + 6 + 2 + 4 = 15
// bytes, the 6 being FORM1 and its zero byte. ReadResHeader walks the same fields, so the two have
// to change together.
void WriteResHeader(platform::TStream& stream, const QString& name, qint64 size)
{
    // The size field is a signed 32-bit number. Testing it before the first write keeps a form
    // that is too large from leaving half a header in the stream.
    if (size > std::numeric_limits<qint32>::max())
        throw platform::EWriteError(QStringLiteral("Stream write error"));
    stream.WriteUInt8(0xFF);
    stream.WriteUInt16(10);
    // The zero byte is the one mark of where the name ends; ReadResHeader scans for it, as no
    // length is stored.
    stream.WriteBuffer(platform::TextBytes(name.toUpper(), name.size()) + QByteArray(1, '\0'));
    stream.WriteUInt16(kResourceFlags);
    stream.WriteInt32(qint32(size));
}

// Skips the header; the size of the form after it.
qint64 ReadResHeader(platform::TStream& stream)
{
    // A refused header leaves the stream where reading stopped; nothing here seeks back to its
    // start.
    const auto invalid = [] { throw platform::EReadError(QStringLiteral("Invalid stream format")); };
    // The type word is read only when the first byte fits, since || stops at the first true side.
    // The two reads must stay in this order.
    if (stream.ReadUInt8() != 0xFF || stream.ReadUInt16() != 10)
        invalid();
    // The name is passed over and not handed on, so a resource is read whatever it is called.
    while (stream.ReadUInt8() != 0) {
    }
    // The flags are read just to get past them: values other than kResourceFlags are accepted.
    stream.ReadUInt16();
    const qint32 size = stream.ReadInt32();
    // ReadForm takes a negative size as "all that remains", so one coming from a header must not
    // get through: it would turn a bad header into a read to the end of the stream.
    if (size < 0)
        invalid();
    return size;
}

// The four component writers end here. An empty Variant as the name writes the bare form and one
// as the ancestor means none; the "Res" members pass a text as the name and so get the header.
void WriteForm(platform::TStream& stream, const Variant& resourceName, const Variant& instance,
               const Variant& ancestor)
{
    // Taken before anything is written, so an instance that Cast refuses does not disturb the
    // stream.
    auto& component = Cast<platform::TComponent>(instance);
    // Both an argument that was not given and a script nil count as no ancestor. They have to be
    // sorted out before Cast, which is meant for a real component.
    const platform::TComponent* base =
        ancestor.IsEmpty() || ZsVariantToObject(ancestor) == nullptr ? nullptr : &Cast<platform::TComponent>(ancestor);
    // The form is made in memory first because the header in front of it states its size. It also
    // means that a component failing to write itself leaves the target stream untouched.
    platform::TWriter writer;
    writer.WriteDescendent(component, base);
    if (!resourceName.IsEmpty())
        WriteResHeader(stream, platform::VarToStr(resourceName), writer.Bytes().size());
    stream.WriteBuffer(writer.Bytes());
}

// Reads a component form of at most size bytes (all that remain: -1) into
// the instance, or into a new component of the form's class when the
// instance is nil; the stream stands after the form.
Variant ReadForm(platform::TStream& stream, const Variant& instance, qint64 size)
{
    // Reads ahead, perhaps past the form, because its real length is known only after parsing; the
    // seek at the end corrects this. When fewer bytes are left than a header promised, the reader
    // works on what came.
    const QByteArray bytes = platform::ReadAvailable(stream, size < 0 ? stream.Remaining() : size);
    platform::TReader reader(bytes);
    Variant result;
    platform::TComponent* target = nullptr;
    // With an instance given, its class is not compared with the one named in the form, and the
    // same value goes back to the script as the result.
    if (!instance.IsEmpty() && ZsVariantToObject(instance) != nullptr) {
        target = &Cast<platform::TComponent>(instance);
        result = instance;
    } else {
        // The form begins with the four letters TPF0, one length byte and the class name. For
        // "TButton" that byte is 7 and at least 5 + 7 = 12 bytes are needed. The first size test
        // has to come before bytes[4] is touched, and quint8 keeps lengths above 127 from turning
        // negative.
        if (bytes.size() < 5 || !bytes.startsWith("TPF0") || bytes.size() < 5 + quint8(bytes[4]))
            throw platform::EReadError(QStringLiteral("Invalid stream format"));
        const TClassInfo& c = platform::FindClass(QString::fromLatin1(bytes.mid(5, quint8(bytes[4]))));
        // The class name comes from the stream, so it may name something that cannot be made or is
        // no component, TStringList for one. Such a name ends here, before an object exists.
        if (!c.CanCreate() || !c.InheritsFrom(platform::TComponent::StaticClassInfo()))
            throw platform::EClassNotFound(platform::StandardMessage(platform::SClassNotFound, {c.ClassName()}));
        // Made without an owner, so the script side can take it over. That happens before the form
        // is read: if reading fails, the new component already has a holder and is not lost.
        target = c.CreateComponent(nullptr);
        result = ZsAdoptObject(std::unique_ptr<TObject>(target));
    }
    reader.ReadComponent(*target);
    // Gives back what was read ahead: with 100 bytes fetched and a form of 60 the stream moves by
    // 60 - 100 = -40. Several forms written one after another can so be read one by one.
    stream.Seek(reader.Position() - bytes.size(), platform::soCurrent);
    return result;
}

// Two ways of reading stand side by side here. Read fills the variable in place, keeps its type
// and may deliver less than asked; ReadBuffer replaces the variable by a text and fails when bytes
// are missing.
const std::vector<Member>& StreamMembers()
{
    using platform::TStream;
    static const std::vector<Member> members = {
        {Kind::Get, "Read", 2, {kByRef, 0}, kInteger,
         [](Variant& r, Args& a) {
             // BufferBytes is called for its checks and its size; the old bytes themselves are
             // dropped. The variable thus has to be large enough beforehand: a text of 3
             // characters takes a count of up to 3, an integer up to 8.
             const qint64 count = BufferBytes(a.Values[0], Int64(a, 1), "Read").size();
             QByteArray bytes(count, '\0');
             // Cut to what the stream really gave, so that near its end WithBytes overwrites just
             // that many bytes and the rest of the variable keeps its value.
             bytes.truncate(Self<TStream>(a).Read(bytes.data(), count));
             a.Values[0] = WithBytes(a.Values[0], bytes);
             // The number of bytes read, which the script compares with its count to notice the
             // end of the stream.
             r = Variant(qint32(bytes.size()));
         },
         {}},
        {Kind::Get, "Write", 2, {0, 0}, kInteger,
         [](Variant& r, Args& a) {
             // Collected and checked before the stream is touched: a buffer that is refused writes
             // nothing, not even its valid part.
             const QByteArray bytes = BufferBytes(a.Values[0], Int64(a, 1), "Write");
             r = Variant(qint32(Self<TStream>(a).Write(bytes.constData(), bytes.size())));
         },
         {}},
        {Kind::Get, "Seek", 2, {0, 0}, platform::varInt64,
         [](Variant& r, Args& a) { r = Variant(Self<TStream>(a).Seek(Int64(a, 0), Origin(a.Values[1]))); }, {}},
        {Kind::Get, "ReadBuffer", 2, {kByRef, 0}, 0,
         [](Variant&, Args& a) {
             // What the variable held before plays no part, neither its type nor its length, so
             // this does not go through BufferBytes. A negative count is taken as 0 and gives an
             // empty text.
             const qint64 count = std::max<qint64>(Int64(a, 1), 0);
             const QByteArray bytes = platform::ReadAvailable(Self<TStream>(a), count);
             // Fails before the assignment below, so the script's variable keeps its old value
             // when the stream is too short.
             if (bytes.size() < count)
                 platform::RaiseReadError();
             // One character per byte, with the byte's value as its code: the bytes 41 FF become
             // the two characters U+0041 and U+00FF. Write turns such a text back into the same
             // bytes.
             a.Values[0] = TextResult(QString::fromLatin1(bytes));
         },
         {}},
        {Kind::Get, "WriteBuffer", 2, {0, 0}, 0,
         [](Variant&, Args& a) { Self<TStream>(a).WriteBuffer(BufferBytes(a.Values[0], Int64(a, 1), "WriteBuffer")); },
         {}},
        {Kind::Get, "CopyFrom", 2, {0, 0}, platform::varInt64,
         [](Variant& r, Args& a) { r = Variant(Self<TStream>(a).CopyFrom(Cast<TStream>(a.Values[0]), Int64(a, 1))); },
         {}},
        {Kind::Get, "Position", 0, {}, platform::varInt64,
         [](Variant& r, Args& a) { r = Variant(Self<TStream>(a).Position()); }, {}},
        {Kind::Set, "Position", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TStream>(a).SetPosition(v.AsInt64()); }},
        {Kind::Get, "Size", 0, {}, platform::varInt64, [](Variant& r, Args& a) { r = Variant(Self<TStream>(a).Size()); },
         {}},
        {Kind::Set, "Size", 0, {}, 0, {}, [](const Variant& v, Args& a) { Self<TStream>(a).SetSize(v.AsInt64()); }},
        {Kind::Get, "ReadComponent", 1, {0}, 0,
         [](Variant& r, Args& a) { r = ReadForm(Self<TStream>(a), a.Values[0], -1); }, {}},
        {Kind::Get, "ReadComponentRes", 1, {0}, 0,
         [](Variant& r, Args& a) {
             TStream& stream = Self<TStream>(a);
             // The header is read while the arguments are being made, hence before ReadForm runs;
             // the stream then stands at the form's first byte and the size found limits what is
             // fetched.
             r = ReadForm(stream, a.Values[0], ReadResHeader(stream));
         },
         {}},
        {Kind::Get, "WriteComponent", 1, {0}, 0,
         [](Variant&, Args& a) { WriteForm(Self<TStream>(a), Variant(), a.Values[0], Variant()); }, {}},
        {Kind::Get, "WriteComponentRes", 2, {0, 0}, 0,
         [](Variant&, Args& a) { WriteForm(Self<TStream>(a), TextResult(Text(a, 0)), a.Values[1], Variant()); }, {}},
        {Kind::Get, "WriteDescendent", 2, {0, 0}, 0,
         [](Variant&, Args& a) { WriteForm(Self<TStream>(a), Variant(), a.Values[0], a.Values[1]); }, {}},
        {Kind::Get, "WriteDescendentRes", 3, {0, 0, 0}, 0,
         [](Variant&, Args& a) { WriteForm(Self<TStream>(a), TextResult(Text(a, 0)), a.Values[1], a.Values[2]); },
         {}},
        {Kind::Get, "ReadResHeader", 0, {}, 0, [](Variant&, Args& a) { ReadResHeader(Self<TStream>(a)); }, {}},
    };
    return members;
}

// Covers what works on the text itself; Read, Seek, Position and the others are in StreamMembers,
// registered for TStream. ReadString takes its count as a 64-bit number, like the stream members.
const std::vector<Member>& StringStreamMembers()
{
    using platform::TStringStream;
    static const std::vector<Member> members = {
        {Kind::Get, "Create", 1, {0}, 0,
         [](Variant& r, Args& a) { r = ZsAdoptObject(std::make_unique<TStringStream>(Text(a, 0))); }, {}},
        {Kind::Get, "ReadString", 1, {0}, kString,
         [](Variant& r, Args& a) { r = TextResult(Self<TStringStream>(a).ReadString(Int64(a, 0))); }, {}},
        {Kind::Get, "WriteString", 1, {0}, 0, [](Variant&, Args& a) { Self<TStringStream>(a).WriteString(Text(a, 0)); },
         {}},
        {Kind::Get, "DataString", 0, {}, kString,
         [](Variant& r, Args& a) { r = TextResult(Self<TStringStream>(a).DataString()); }, {}},
    };
    return members;
}

// A pointer list's item: an object value gives its object's handle, a
// pointer value its token.
quint64 ItemHandle(const Variant& v)
{
    // The list stores bare 64-bit numbers and IndexOf and Remove compare these, so each value that
    // is stored or looked for has to pass through this one conversion. Otherwise an object added
    // could not be found again.
    return ZsIsObject(v) ? ZsObjectHandle(v) : quint64(ZsVariantToPointer(v));
}

Variant ItemValue(quint64 handle)
{
    // The number does not tell whether an object or a pointer was stored, so a pointer value comes
    // back in both cases, carrying the handle of an object that was added.
    return ZsPointerToVariant(qint64(handle));
}

// The list takes over none of its items here: handles go in and out as numbers, and nothing in
// these handlers adopts or frees the objects behind them.
const std::vector<Member>& ListMembers()
{
    using platform::TList;
    // Items is also the default indexed member.
    const Get item = [](Variant& r, Args& a) { r = ItemValue(Self<TList>(a).Handle(Int(a, 0))); };
    const Set setItem = [](const Variant& v, Args& a) { Self<TList>(a).SetHandle(Int(a, 0), ItemHandle(v)); };
    static const std::vector<Member> members = {
        {Kind::Get, "Create", 0, {}, 0, [](Variant& r, Args&) { r = ZsAdoptObject(std::make_unique<TList>()); }, {}},
        {Kind::Get, "Add", 1, {0}, kInteger,
         [](Variant& r, Args& a) {
             TList& list = Growing<TList>(a);
             // Inserting at Count appends. With 3 items the new one goes to index 3, Count becomes
             // 4 and the answer below is 4 - 1 = 3.
             list.InsertHandle(list.Count(), ItemHandle(a.Values[0]));
             r = Variant(list.Count() - 1);
         },
         {}},
        {Kind::Get, "Clear", 0, {}, 0, [](Variant&, Args& a) { Self<TList>(a).Clear(); }, {}},
        {Kind::Get, "Delete", 1, {0}, 0, [](Variant&, Args& a) { Self<TList>(a).Delete(Int(a, 0)); }, {}},
        {Kind::Get, "Exchange", 2, {0, 0}, 0, [](Variant&, Args& a) { Self<TList>(a).Exchange(Int(a, 0), Int(a, 1)); },
         {}},
        // A full list grows by a quarter, at least by 4, 8 or 16 as it grows.
        {Kind::Get, "Expand", 0, {}, 0,
         [](Variant& r, Args& a) {
             TList& list = Self<TList>(a);
             // While there is room nothing changes, so repeated calls without adding grow the list
             // once.
             if (list.Count() == list.Capacity()) {
                 const int capacity = list.Capacity();
                 // The step is 4 up to a capacity of 8, 16 up to 64 and a quarter above that: 0
                 // becomes 4, 8 becomes 12, 64 becomes 80 and 100 becomes 125.
                 list.SetCapacity(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
             }
             // Answers the list itself, so a script can go on with it in the same expression.
             r = a.Obj;
         },
         {}},
        {Kind::Get, "First", 0, {}, 0, [](Variant& r, Args& a) { r = ItemValue(Self<TList>(a).Handle(0)); }, {}},
        {Kind::Get, "Last", 0, {}, 0,
         [](Variant& r, Args& a) {
             const TList& list = Self<TList>(a);
             r = ItemValue(list.Handle(list.Count() - 1));
         },
         {}},
        {Kind::Get, "IndexOf", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TList>(a).IndexOfHandle(ItemHandle(a.Values[0]))); }, {}},
        {Kind::Get, "Insert", 2, {0, 0}, 0,
         [](Variant&, Args& a) { Growing<TList>(a).InsertHandle(Int(a, 0), ItemHandle(a.Values[1])); }, {}},
        {Kind::Get, "Move", 2, {0, 0}, 0, [](Variant&, Args& a) { Self<TList>(a).Move(Int(a, 0), Int(a, 1)); }, {}},
        {Kind::Get, "Remove", 1, {0}, kInteger,
         [](Variant& r, Args& a) {
             TList& list = Self<TList>(a);
             // A call takes out at most one item, also when the same reference is in the list
             // several times. When it is missing, nothing is deleted and the negative index goes
             // back to the script.
             const int index = list.IndexOfHandle(ItemHandle(a.Values[0]));
             if (index >= 0)
                 list.Delete(index);
             r = Variant(index);
         },
         {}},
        {Kind::Get, "Pack", 0, {}, 0, [](Variant&, Args& a) { Self<TList>(a).Pack(); }, {}},
        // Raw references have no order a script could give.
        {Kind::Get, "Sort", 1, {0}, 0, [](Variant&, Args&) { ZsNotImplemented(QStringLiteral("TList.Sort")); }, {}},
        {Kind::Get, "Capacity", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TList>(a).Capacity()); },
         {}},
        {Kind::Set, "Capacity", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TList>(a).SetCapacity(v.AsInteger()); }},
        {Kind::Get, "Count", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TList>(a).Count()); }, {}},
        {Kind::Set, "Count", 0, {}, 0, {}, [](const Variant& v, Args& a) { Self<TList>(a).SetCount(v.AsInteger()); }},
        {Kind::IGet, "Items", 1, {0}, 0, item,
         {}},
        {Kind::ISet, "Items", 1, {0}, 0, {},
         setItem},
        {Kind::DGet, "", 1, {0}, 0, item, {}},
        {Kind::DSet, "", 1, {0}, 0, {},
         setItem},
        // The item storage's address is the platform's own.
        {Kind::Get, "List", 0, {}, 0, [](Variant&, Args&) { ZsNotImplemented(QStringLiteral("TList.List")); }, {}},
    };
    return members;
}

const std::vector<Member>& CollectionItemMembers()
{
    using platform::TCollection;
    using platform::TCollectionItem;
    static const std::vector<Member> members = {
        {Kind::Get, "Create", 1, {0}, 0,
         [](Variant& r, Args& a) {
             // The collection receives the unique_ptr and owns the item. The result is therefore a
             // plain reference through ZsObjectToVariant; adopting it as the other Create members
             // do would give the item a second owner.
             r = ZsObjectToVariant(
                 Cast<TCollection>(a.Values[0]).Add(std::make_unique<TCollectionItem>()));
         },
         {}},
        {Kind::Get, "Collection", 0, {}, 0,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCollectionItem>(a).Collection()); }, {}},
        {Kind::Set, "Collection", 0, {}, 0, {},
         [](const Variant& v, Args& a) {
             TCollectionItem& item = Self<TCollectionItem>(a);
             TCollection& target = Cast<TCollection>(v);
             // Extract hands over the ownership that Add needs, so an item that is in no
             // collection cannot be moved and is left alone. Assigning the collection it is
             // already in also does nothing; going through Extract and Add would move the item
             // away from its place.
             if (item.Collection() != &target && item.Collection() != nullptr)
                 target.Add(item.Collection()->Extract(&item));
         }},
        {Kind::Get, "ID", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TCollectionItem>(a).ID()); }, {}},
        {Kind::Get, "Index", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TCollectionItem>(a).Index()); },
         {}},
        {Kind::Set, "Index", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TCollectionItem>(a).SetIndex(v.AsInteger()); }},
        {Kind::Get, "DisplayName", 0, {}, kString,
         [](Variant& r, Args& a) { r = TextResult(Self<TCollectionItem>(a).DisplayName()); }, {}},
        {Kind::Set, "DisplayName", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TCollectionItem>(a).SetDisplayName(platform::VarToStr(v)); }},
    };
    return members;
}

const std::vector<Member>& CollectionMembers()
{
    using platform::TCollection;
    using platform::TCollectionItem;
    // Items is also the default indexed member; writing one copies the
    // given item into it.
    const Get item = [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCollection>(a).Items(Int(a, 0))); };
    // Items gives the item that stays in the collection and Assign copies into it; the object the
    // script assigned is neither moved nor owned by the collection afterwards.
    const Set setItem = [](const Variant& v, Args& a) {
        Self<TCollection>(a).Items(Int(a, 0))->Assign(&Cast<TCollectionItem>(v));
    };
    static const std::vector<Member> members = {
        // Collections are made of the base item class; the platform knows
        // no way to make an item of a class given only its description.
        {Kind::Get, "Create", 1, {0}, 0,
         [](Variant& r, Args& a) {
             // A nil class counts as the base class. Classes derived from TCollectionItem are
             // refused too, before a collection is made, so a script does not get items of another
             // class than it asked for.
             const TClassInfo* itemClass = ZsVariantToClass(a.Values[0]);
             if (itemClass != nullptr && itemClass != &TCollectionItem::StaticClassInfo())
                 ZsNotImplemented(QStringLiteral("TCollection.Create"));
             r = ZsAdoptObject(std::make_unique<TCollection>());
         },
         {}},
        {Kind::Get, "Add", 0, {}, 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Growing<TCollection>(a).Add()); }, {}},
        {Kind::Get, "BeginUpdate", 0, {}, 0, [](Variant&, Args& a) { Self<TCollection>(a).BeginUpdate(); }, {}},
        {Kind::Get, "EndUpdate", 0, {}, 0, [](Variant&, Args& a) { Self<TCollection>(a).EndUpdate(); }, {}},
        {Kind::Get, "Clear", 0, {}, 0, [](Variant&, Args& a) { Self<TCollection>(a).Clear(); }, {}},
        {Kind::Get, "FindItemID", 1, {0}, 0,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TCollection>(a).FindItemID(Int(a, 0))); }, {}},
        {Kind::Get, "Count", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TCollection>(a).Count()); },
         {}},
        {Kind::Get, "ItemClass", 0, {}, 0,
         [](Variant& r, Args& a) {
             // The collection is not asked for an item class of its own: the first item speaks for
             // all of them, and an empty collection answers the base class. The answer can thus
             // change when the first item does.
             const TCollection& c = Self<TCollection>(a);
             r = ZsClassToVariant(c.Count() > 0 ? &c.Items(0)->ClassInfo() : &TCollectionItem::StaticClassInfo());
         },
         {}},
        {Kind::IGet, "Items", 1, {0}, 0,
         item, {}},
        {Kind::ISet, "Items", 1, {0}, 0, {},
         setItem},
        {Kind::DGet, "", 1, {0}, 0,
         item, {}},
        {Kind::DSet, "", 1, {0}, 0, {},
         setItem},
    };
    return members;
}

const std::vector<Member>& ComponentMembers()
{
    using platform::TComponent;
    // Makes a handler that refuses the named member. The full name, "TComponent.ComponentState"
    // for example, is captured by value because the handler stays in the static table long after
    // this call has ended.
    const auto refused = [](const char* member) {
        return [name = QStringLiteral("TComponent.") + QString::fromLatin1(member)](Variant&, Args&) {
            ZsNotImplemented(name);
        };
    };
    static const std::vector<Member> members = {
        {Kind::Get, "Create", 1, {0}, 0,
         [](Variant& r, Args& a) {
             // No argument value, Null and a nil object all mean no owner; they are told apart
             // before Cast is tried. Without an owner the script side adopts the component,
             // otherwise it belongs to the owner given and goes through ZsAdoptOwnedComponent
             // instead.
             if (a.Values[0].IsEmpty() || a.Values[0].IsNull() || ZsVariantToObject(a.Values[0]) == nullptr)
                 r = ZsAdoptObject(std::unique_ptr<TObject>(new TComponent(nullptr)));
             else
                 r = ZsAdoptOwnedComponent(new TComponent(&Cast<TComponent>(a.Values[0])));
         },
         {}},
        {Kind::Get, "DestroyComponents", 0, {}, 0, [](Variant&, Args& a) { Self<TComponent>(a).DestroyComponents(); },
         {}},
        {Kind::Get, "Destroying", 0, {}, 0, [](Variant&, Args& a) { Self<TComponent>(a).Destroying(); }, {}},
        {Kind::Get, "FindComponent", 1, {0}, 0,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TComponent>(a).FindComponent(Text(a, 0))); }, {}},
        {Kind::Get, "FreeNotification", 1, {0}, 0,
         [](Variant&, Args& a) { Self<TComponent>(a).FreeNotification(&Cast<TComponent>(a.Values[0])); }, {}},
        {Kind::Get, "FreeOnRelease", 0, {}, 0, refused("FreeOnRelease"), {}},
        // Components of this platform have no parent unless a control says so.
        {Kind::Get, "GetParentComponent", 0, {}, 0, [](Variant& r, Args&) { r = ZsObjectToVariant(nullptr); }, {}},
        {Kind::Get, "HasParent", 0, {}, kBoolean, [](Variant& r, Args&) { r = Variant(false); }, {}},
        {Kind::Get, "InsertComponent", 1, {0}, 0,
         [](Variant&, Args& a) { Self<TComponent>(a).InsertComponent(&Cast<TComponent>(a.Values[0])); }, {}},
        {Kind::Get, "RemoveComponent", 1, {0}, 0,
         [](Variant&, Args& a) { Self<TComponent>(a).RemoveComponent(&Cast<TComponent>(a.Values[0])); }, {}},
        {Kind::Get, "SafeCallException", 2, {0, 0}, kInteger, refused("SafeCallException"), {}},
        {Kind::Get, "ComObject", 0, {}, 0, refused("ComObject"), {}},
        {Kind::IGet, "Components", 1, {0}, 0,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TComponent>(a).Components(Int(a, 0))); }, {}},
        {Kind::Get, "ComponentCount", 0, {}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TComponent>(a).ComponentCount()); }, {}},
        {Kind::Get, "ComponentIndex", 0, {}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TComponent>(a).ComponentIndex()); }, {}},
        {Kind::Set, "ComponentIndex", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TComponent>(a).SetComponentIndex(v.AsInteger()); }},
        {Kind::Get, "DesignInfo", 0, {}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TComponent>(a).DesignInfo()); }, {}},
        {Kind::Set, "DesignInfo", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TComponent>(a).SetDesignInfo(v.AsInteger()); }},
        {Kind::Get, "ComponentState", 0, {}, 0, refused("ComponentState"), {}},
        {Kind::Get, "ComponentStyle", 0, {}, 0, refused("ComponentStyle"), {}},
        {Kind::Get, "Owner", 0, {}, 0, [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TComponent>(a).Owner()); },
         {}},
        {Kind::Get, "VCLComObject", 0, {}, 0, refused("VCLComObject"), {}},
        {Kind::Set, "VCLComObject", 0, {}, 0, {},
         [](const Variant&, Args&) { ZsNotImplemented(QStringLiteral("TComponent.VCLComObject")); }},
        {Kind::Get, "Name", 0, {}, kString, [](Variant& r, Args& a) { r = TextResult(Self<TComponent>(a).Name()); }, {}},
        {Kind::Set, "Name", 0, {}, 0, {},
         [](const Variant& v, Args& a) { Self<TComponent>(a).SetName(platform::VarToStr(v)); }},
        {Kind::Get, "Tag", 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant(Self<TComponent>(a).Tag()); }, {}},
        {Kind::Set, "Tag", 0, {}, 0, {}, [](const Variant& v, Args& a) { Self<TComponent>(a).SetTag(v.AsInteger()); }},
    };
    return members;
}

// Two enumerations in one table, so the numbers start again at ssShift. They are positions and not
// bit masks: ssDouble is 6, not 64.
const Constant kAlignShift[] = {
    {"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}, {"ssShift", 0}, {"ssAlt", 1},
    {"ssCtrl", 2},        {"ssLeft", 3},         {"ssRight", 4},  {"ssMiddle", 5}, {"ssDouble", 6},
};
// Duplicates is read and written as the plain number of platform::TDuplicates, so these values
// have to follow that enumeration's order for the names to mean what they say.
const Constant kDuplicates[] = {{"dupIgnore", 0}, {"dupAccept", 1}, {"dupError", 2}};
// Again two enumerations: the count restarts at csInheritable, which therefore shares 0 with
// csLoading. The names can be used in a script although the ComponentState and ComponentStyle
// properties themselves are refused.
const Constant kComponentStates[] = {
    {"csLoading", 0},   {"csReading", 1},  {"csWriting", 2},       {"csDestroying", 3},    {"csDesigning", 4},
    {"csAncestor", 5},  {"csUpdating", 6}, {"csFixups", 7},        {"csInheritable", 0},   {"csCheckPropAvail", 1},
};

} // namespace

// Passes the arguments on and the result back as they are; this event has nothing that needs
// converting, unlike HelpEvent.
Variant TZsInterpreterClassesEvent::NotifyEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    return Forward(event, args);
}

Variant TZsInterpreterClassesEvent::HelpEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    // Runs first, because the handler may change args: the conversion below has to see what it
    // left behind, not what the caller put in.
    const Variant result = Forward(event, args);
    // The third argument carries an answer back, and a script may leave a number or another kind
    // of value there. Bool makes it a real Boolean for the caller, as the last line does for the
    // result; the size test covers calls with fewer arguments.
    if (args.size() > 2)
        args[2] = Variant(Bool(args[2]));
    return Variant(Bool(result));
}

// Each class is added before its members, and a base class before those derived from it:
// TPersistent before TStrings, TStrings before TStringList, TStream before the three streams. A
// new class goes after its base in the same way.
void ZsRegisterClassesAdapter(TZsInterpreterAdapter& a)
{
    // The unit comes first, since the constants, classes and handlers that follow are all entered
    // under its name.
    a.AddExtUnit(kUnit);
    AddConstants(a, kUnit, kAlignShift);
    a.AddClass(kUnit, platform::TList::StaticClassInfo(), QStringLiteral("TList"));
    RegisterAll(a, platform::TList::StaticClassInfo(), ListMembers());
    a.AddClass(kUnit, TPersistent::StaticClassInfo(), QStringLiteral("TPersistent"));
    RegisterAll(a, TPersistent::StaticClassInfo(), PersistentMembers());
    a.AddClass(kUnit, platform::TCollectionItem::StaticClassInfo(), QStringLiteral("TCollectionItem"));
    RegisterAll(a, platform::TCollectionItem::StaticClassInfo(), CollectionItemMembers());
    a.AddClass(kUnit, platform::TCollection::StaticClassInfo(), QStringLiteral("TCollection"));
    RegisterAll(a, platform::TCollection::StaticClassInfo(), CollectionMembers());
    a.AddClass(kUnit, TStrings::StaticClassInfo(), QStringLiteral("TStrings"));
    RegisterAll(a, TStrings::StaticClassInfo(), StringsMembers());
    AddConstants(a, kUnit, kDuplicates);
    a.AddClass(kUnit, TStringList::StaticClassInfo(), QStringLiteral("TStringList"));
    RegisterAll(a, TStringList::StaticClassInfo(), StringListMembers());
    a.AddClass(kUnit, platform::TStream::StaticClassInfo(), QStringLiteral("TStream"));
    RegisterAll(a, platform::TStream::StaticClassInfo(), StreamMembers());
    a.AddClass(kUnit, platform::TFileStream::StaticClassInfo(), QStringLiteral("TFileStream"));
    // Create is the one member of its own; reading, writing and seeking are registered for
    // TStream.
    a.AddGet(
        platform::TFileStream::StaticClassInfo(), QStringLiteral("Create"),
        [](Variant& r, Args& a) {
            // The path goes through ZsScriptFilePath, as it does in LoadFromFile and SaveToFile of
            // the string lists, so files named by a script are resolved in one way. The second
            // argument is the open mode, cut to 16 bits.
            r = ZsAdoptObject(std::make_unique<platform::TFileStream>(ZsScriptFilePath(Text(a, 0)), quint16(Int(a, 1))));
        },
        2, {0, 0}, 0);
    a.AddClass(kUnit, platform::TMemoryStream::StaticClassInfo(), QStringLiteral("TMemoryStream"));
    a.AddGet(
        platform::TMemoryStream::StaticClassInfo(), QStringLiteral("Create"),
        [](Variant& r, Args&) { r = ZsAdoptObject(std::make_unique<platform::TMemoryStream>()); }, 0, {}, 0);
    a.AddClass(kUnit, platform::TStringStream::StaticClassInfo(), QStringLiteral("TStringStream"));
    RegisterAll(a, platform::TStringStream::StaticClassInfo(), StringStreamMembers());
    AddConstants(a, kUnit, kComponentStates);
    a.AddClass(kUnit, platform::TComponent::StaticClassInfo(), QStringLiteral("TComponent"));
    RegisterAll(a, platform::TComponent::StaticClassInfo(), ComponentMembers());
    // Ties the name of an event type to the method that carries such a call into the script.
    // Another event type needs both a method with this signature and an entry here.
    a.AddHandler(kUnit, QStringLiteral("TNotifyEvent"), ZsEventClassOf<TZsInterpreterClassesEvent>(),
                 &TZsInterpreterClassesEvent::NotifyEvent);
    a.AddHandler(kUnit, QStringLiteral("THelpEvent"), ZsEventClassOf<TZsInterpreterClassesEvent>(),
                 &TZsInterpreterClassesEvent::HelpEvent);
}

// Offers the platform's TStringList under a second name with a chosen set of members. Names left
// out of kOrder, such as Create, Sorted, Duplicates and LoadFromFile, are not registered by this
// function.
void ZsRegisterRMStringListAdapter(TZsInterpreterAdapter& a)
{
    // The members in the order the report library registers them; "" is
    // the default indexed member.
    static const char* const kOrder[] = {
        "Append",  "AddStrings", "Assign", "IndexOfName", "Move",        "CommaText",   "Count",
        "Names",   "Values",     "Objects", "Strings",    "",            "Text",        "Add",
        "Clear",   "Delete",     "Exchange", "Find",      "IndexOf",     "Insert",      "Sort",
        "BeginUpdate", "EndUpdate", "Capacity", "SaveToStream", "LoadFromStream", "IndexOfObject",
        "InsertObject", "Equals",
    };
    // Once per adapter: start-up may run again after a shut-down.
    const QString name = QStringLiteral("TRMUnicodeStringList");
    // Compares the script name and not the class, because TStringList's class information may
    // already be there under its own name. Finding it returns before anything is added, so members
    // are not entered twice.
    for (int i = 0; i < a.ClassList().Count(); ++i)
        if (a.ClassList().Items(i)->Identifier == name)
            return;
    // Same class information as for TStringList, so the handlers' Self<TStringList> and
    // Self<TStrings> fit without tables of their own.
    const TClassInfo& c = TStringList::StaticClassInfo();
    a.AddClass(QStringLiteral("cZivuroZuzidev"), c, name);
    // Registers all entries that match a name, not just the first: "Text" brings its Get and its
    // Set, "" both default accessors, "Count" a single Get. The outer loop over kOrder is what
    // sets the order; the comparison minds upper and lower case, and a name found in no table adds
    // nothing.
    for (const char* name : kOrder)
        for (const auto* table : {&PersistentMembers(), &StringsMembers(), &StringListMembers()})
            for (const Member& m : *table)
                if (std::strcmp(m.name, name) == 0)
                    Register(a, c, m);
}

} // namespace zivurozuzidev
