#include "vizadivive/model/xml/xml_serializer.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/texts/wide_strings.h"
#include "vizadivive/model/xml/xml_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vizadivive {

using platform::TClassInfo;
using platform::TComponent;
using platform::TPersistent;
using platform::TPropInfo;
using platform::TTypeKind;

namespace {

// Room made ahead for a template's components at most: a huge template of
// tiny elements that are no components reserves no more than this.
constexpr qint64 kMostReserved = 1 << 20;

bool IsReportObject(const TComponent* c)
{
    const auto* f = platform::DownCast<const TfrxComponent>(c);
    return f != nullptr && f->IsReport();
}

bool IsComponentClass(const TPropInfo& prop)
{
    const TClassInfo* cls = prop.PropType().ClassType();
    return cls != nullptr && cls->InheritsFrom(TComponent::StaticClassInfo());
}

void Append(std::u16string& out, QStringView text)
{
    out.append(text.utf16(), static_cast<size_t>(text.size()));
}

// An attribute's name, after the sub-object path, and its opening quote;
// the caller writes the value. One resize for the whole: appending the
// pieces one by one checks the room for each.
void OpenAttribute(std::u16string& out, const std::vector<QStringView>& path, QStringView name,
                   std::u16string_view suffix = {})
{
    size_t size = 1 + size_t(name.size()) + suffix.size() + 2;
    for (QStringView part : path)
        size += size_t(part.size());
    const size_t start = out.size();
    out.resize(start + size);
    char16_t* to = out.data() + start;
    *to++ = u' ';
    for (QStringView part : path)
        to = std::copy_n(part.utf16(), part.size(), to);
    to = std::copy_n(name.utf16(), name.size(), to);
    to = std::copy(suffix.begin(), suffix.end(), to);
    *to++ = u'=';
    *to = u'"';
}

QStringView CutTrailingLineBreak(QStringView text)
{
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    return text;
}

// A text object's "Text" attribute from its lines, escaped straight into the
// output: the same text as the lines joined by line breaks, without the last.
void AppendLinesAttribute(std::u16string& out, const TfrxWideStrings& lines)
{
    const int n = lines.Count();
    // Most text objects hold one line: it is taken from the list once.
    if (n == 1) {
        const QString line = lines.Get(0);
        out += u" Text=\"";
        frxAppendEscapedXMLText(out, line, line.size() >= 32);
        out += u'"';
        return;
    }
    qsizetype size = n > 0 ? 2 * qsizetype(n - 1) : 0;
    for (int i = 0; i < n; ++i)
        size += lines.Get(i).size();
    // Escaped as one text would be: NUL's escape depends on the whole length.
    const bool nulAsBlank = size >= 32;
    out += u" Text=\"";
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            frxAppendEscapedXMLText(out, u"\r\n", nulAsBlank);
        frxAppendEscapedXMLText(out, lines.Get(i), nulAsBlank);
    }
    out += u'"';
}

// An ancestor is only a source of comparison values when it is of the same kind.
TPersistent* UsableAncestor(TPersistent* obj, TPersistent* ancestor)
{
    if (ancestor == nullptr || !ancestor->ClassInfo().InheritsFrom(obj->ClassInfo()))
        return nullptr;
    return ancestor;
}

uint CharCode(QChar c)
{
    return c.unicode();
}
uint CharCode(char c)
{
    return static_cast<uchar>(c);
}

// Splits attribute text, a QString or undecoded 8-bit bytes, into its names
// and (still escaped) values. The characters that delimit an attribute are
// ASCII below 0x40, which no double-byte character of the 8-bit code pages
// uses as a trailing byte, so bytes split exactly where their text would.
// Names and values are views into text.
template <typename Text, typename Apply>
void ForEachAttribute(Text text, Apply apply)
{
    const qsizetype n = text.size();
    // The views' own searches set up a general string search for one character.
    auto find = [&](char c, qsizetype from) {
        for (qsizetype k = from; k < n; ++k)
            if (CharCode(text[k]) == uint(c))
                return k;
        return qsizetype(-1);
    };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && CharCode(text.at(i)) <= ' ')
            ++i;
        const qsizetype eq = find('=', i);
        if (eq < 0)
            break;
        Text name = text.sliced(i, eq - i);
        // A name that starts and ends with a letter or digit has nothing to trim.
        auto plain = [](uint c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); };
        if (!name.isEmpty() && !(plain(CharCode(name.front())) && plain(CharCode(name.back()))))
            name = name.trimmed();
        if (name.isEmpty())
            break;
        const qsizetype open = find('"', eq + 1);
        if (open < 0)
            break;
        const qsizetype close = find('"', open + 1);
        if (close < 0)
            break;
        apply(name, text.sliced(open + 1, close - open - 1));
        i = close + 1;
    }
}

// A plain decimal: an optional '-' and 1 to 18 digits.
bool ParsePlainInteger(QStringView value, qint64& result)
{
    const qsizetype n = value.size();
    qsizetype i = n > 0 && value[0] == u'-' ? 1 : 0;
    if (n - i < 1 || n - i > 18)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = value[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    result = value[0] == u'-' ? -v : v;
    return true;
}

qint64 ParseInteger(QStringView value)
{
    qint64 plain = 0;
    if (ParsePlainInteger(value, plain))
        return plain;
    bool ok = false;
    const qint64 v = value.trimmed().toLongLong(&ok, 10);
    if (!ok)
        platform::RaiseConvertError(platform::SInvalidInteger, value.toString());
    return v;
}

// A float attribute as frxTextToFloat reads it. The usual form, an optional
// '-', digits and a fraction after '.', at most 15 digits in all, is exact as
// a whole number and one division by a power of ten, which rounds as
// correctly as the general reader; every other text goes to that reader.
double ParseFloat(QStringView value)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char16_t* p = value.utf16();
    const char16_t* const end = p + value.size();
    const bool negative = p != end && *p == u'-';
    p += negative ? 1 : 0;
    quint64 mantissa = 0;
    auto digits = [&] {
        const char16_t* const first = p;
        for (; p != end && char16_t(*p - u'0') < 10; ++p)
            mantissa = mantissa * 10 + (*p - u'0');
        return p - first;
    };
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (whole > 0 && p != end && *p == u'.') {
        ++p;
        fraction = digits();
        if (fraction == 0)
            return frxTextToFloat(value);
    }
    if (p != end || whole == 0 || whole + fraction > 15)
        return frxTextToFloat(value);
    const double v = double(mantissa) / Powers[fraction];
    return negative ? -v : v;
}

// An attribute name against one the serializer treats apart, lengths first.
bool Is(QStringView name, std::u16string_view special)
{
    if (name.size() != qsizetype(special.size()))
        return false;
    for (size_t i = 0; i < special.size(); ++i)
        if (name.utf16()[i] != special[i])
            return false;
    return true;
}

// Upper-case hexadecimal, two digits per byte.
QString HexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

TfrxXMLSerializer::TfrxXMLSerializer(platform::TStream* stream) : stream_(stream) {}

TfrxXMLSerializer::~TfrxXMLSerializer() = default;

void TfrxXMLSerializer::AddError(const QString& line)
{
    const auto at = std::lower_bound(errors_.begin(), errors_.end(), line);
    if (at != errors_.end() && *at == line)
        return;
    errors_.insert(at, line);
}

// --- writing attributes ----------------------------------------------------

// Inline: asked of every object and sub-object written, most of which define none.
inline const QByteArray& TfrxXMLSerializer::DefinedProperties(TPersistent& obj)
{
    platform::TWriter& writer = definedWriter_;
    if (!writer.Bytes().isEmpty())
        writer.Clear();
    writer.SetRoot(owner_);
    writer.WriteProperties(obj);
    return writer.Bytes();
}

// A text object and its sub-objects take turns: each class keeps a slot,
// picked by a hash of its address, in front of the map.
inline std::vector<TfrxXMLSerializer::TSaveStep>& TfrxXMLSerializer::SaveSteps(const TClassInfo& cls)
{
    const quint64 hash = quint64(reinterpret_cast<quintptr>(&cls)) * 0x9E3779B97F4A7C15;
    auto& recent = recentSaveSteps_[hash >> 58];
    if (recent.first != &cls)
        recent = {&cls, &FindSaveSteps(cls)};
    return *recent.second;
}

std::vector<TfrxXMLSerializer::TSaveStep>& TfrxXMLSerializer::FindSaveSteps(const TClassInfo& cls)
{
    auto [at, made] = saveSteps_.try_emplace(&cls);
    if (!made)
        return at->second;
    using TWay = TSaveStep::TWay;
    // An empty getter is left out: the property's own accessor then raises its error.
    auto getter = [](TSaveStep& step, const auto& get) {
        if (get)
            step.Get = get;
    };
    for (const TPropInfo* prop : cls.Properties()) {
        const TTypeKind kind = prop->Kind();
        TSaveStep step;
        step.Prop = prop;
        step.Name = prop->Name();
        if (kind == TTypeKind::tkEnumeration)
            step.Way = TWay::Enumeration;
        else if (kind == TTypeKind::tkInt64)
            step.Way = TWay::Int64;
        else if (platform::IsOrdinalKind(kind))
            step.Way = TWay::Ordinal;
        else if (kind == TTypeKind::tkFloat)
            step.Way = TWay::Float;
        else if (platform::IsStringKind(kind))
            step.Way = TWay::String;
        else if (kind == TTypeKind::tkVariant)
            step.Way = TWay::Variant;
        else if (kind == TTypeKind::tkClass)
            step.Way = IsComponentClass(*prop) ? TWay::Reference : TWay::Object;
        else
            continue;
        switch (step.Way) {
        case TWay::Ordinal:
        case TWay::Int64:
        case TWay::Enumeration: getter(step, prop->OrdGetter()); break;
        case TWay::Float: getter(step, prop->FloatGetter()); break;
        case TWay::String: getter(step, prop->StrGetter()); break;
        case TWay::Reference:
        case TWay::Object: getter(step, prop->ObjectGetter()); break;
        case TWay::Variant: break;
        }
        if (prop->StoredTest())
            step.Stored = &prop->StoredTest();
        step.HasDefault = prop->HasDefault();
        step.Default = prop->DefaultValue();
        using TDefault = TSaveStep::TDefault;
        // Only with the getter in the step: without, the write raises the property's error.
        if (step.Get.index() != 0) {
            if (step.HasDefault && (step.Way == TWay::Ordinal || step.Way == TWay::Enumeration))
                step.Passed = TDefault::Ordinal;
            else if (step.HasDefault && step.Way == TWay::Int64)
                step.Passed = TDefault::Int64;
            else if (step.Way == TWay::String)
                step.Passed = TDefault::EmptyString;
            else if (step.Way == TWay::Reference)
                step.Passed = TDefault::NilReference;
        }
        at->second.push_back(std::move(step));
    }
    return at->second;
}

inline qint64 TfrxXMLSerializer::TSaveStep::GetOrd(const platform::TObject& obj) const
{
    const auto* get = std::get_if<std::function<qint64(const platform::TObject&)>>(&Get);
    return get != nullptr ? (*get)(obj) : Prop->GetOrd(obj);
}

inline double TfrxXMLSerializer::TSaveStep::GetFloat(const platform::TObject& obj) const
{
    const auto* get = std::get_if<std::function<double(const platform::TObject&)>>(&Get);
    return get != nullptr ? (*get)(obj) : Prop->GetFloat(obj);
}

inline QString TfrxXMLSerializer::TSaveStep::GetStr(const platform::TObject& obj) const
{
    const auto* get = std::get_if<std::function<QString(const platform::TObject&)>>(&Get);
    return get != nullptr ? (*get)(obj) : Prop->GetStr(obj);
}

inline platform::TObject* TfrxXMLSerializer::TSaveStep::GetObject(const platform::TObject& obj) const
{
    const auto* get = std::get_if<std::function<platform::TObject*(const platform::TObject&)>>(&Get);
    return get != nullptr ? (*get)(obj) : Prop->GetObject(obj);
}

TfrxXMLSerializer::TSaveStep::TValueKind TfrxXMLSerializer::ValueKindOf(TSaveStep& step, platform::TObject* value)
{
    using TValueKind = TSaveStep::TValueKind;
    const std::type_info* type = &typeid(*value);
    // Only a value whose TObject part is at its start is remembered: the
    // casts are then the plain ones for every value of its class.
    if (dynamic_cast<const void*>(value) != value)
        return TValueKind::Mixed;
    if (type == step.ValueClass)
        return step.ValueKind;
    TValueKind kind = TValueKind::None;
    const platform::TObject* cast = value;
    if (auto* wide = platform::DownCast<TfrxWideStrings>(value)) {
        kind = TValueKind::WideStrings;
        cast = wide;
    } else if (auto* list = platform::DownCast<platform::TStrings>(value)) {
        kind = TValueKind::List;
        cast = list;
    } else if (auto* component = platform::DownCast<TfrxComponent>(value)) {
        kind = TValueKind::Component;
        cast = component;
    } else if (auto* persistent = platform::DownCast<TPersistent>(value)) {
        kind = TValueKind::Persistent;
        cast = persistent;
    }
    if (cast != value)
        return TValueKind::Mixed;
    step.ValueClass = type;
    step.ValueKind = kind;
    step.ValueSteps = kind == TValueKind::Persistent ? &SaveSteps(static_cast<TPersistent*>(value)->ClassInfo()) : nullptr;
    return kind;
}

// Whether AppendProperty would write nothing for the property, compared with
// its declared default (no ancestor, defaults not asked for). False where it
// would have to look further. Asked of every property written, so inline.
inline bool TfrxXMLSerializer::HoldsDefault(const TSaveStep& step, const TPersistent& obj)
{
    using TDefault = TSaveStep::TDefault;
    // A step that is passed over holds the getter of its kind.
    auto get = [&step]<class R>() -> const std::function<R(const platform::TObject&)>& {
        const auto* get = std::get_if<std::function<R(const platform::TObject&)>>(&step.Get);
        if (get == nullptr)
            Q_UNREACHABLE();
        return *get;
    };
    switch (step.Passed) {
    case TDefault::None: return false;
    case TDefault::Ordinal: return get.operator()<qint64>()(obj) == step.Default;
    case TDefault::Int64:
        return qint32(quint32(quint64(get.operator()<qint64>()(obj)))) == qint32(quint32(quint64(step.Default)));
    case TDefault::EmptyString: return get.operator()<QString>()(obj).isEmpty();
    case TDefault::NilReference: return get.operator()<platform::TObject*>()(obj) == nullptr;
    }
    return false;
}

void TfrxXMLSerializer::AppendProperty(std::u16string& out, const TPersistent& obj, TSaveStep& step,
                                       TPersistent* ancestor, TAttributePath& path)
{
    using TWay = TSaveStep::TWay;
    const TPropInfo& prop = *step.Prop;
    auto open = [&](std::u16string_view suffix = {}) { OpenAttribute(out, path, step.Name, suffix); };
    auto attribute = [&](const QString& value) {
        if (value.isEmpty())
            return;
        open();
        Append(out, value);
        out += u'"';
    };
    auto escapedAttribute = [&](QStringView value, std::u16string_view suffix = {}) {
        open(suffix);
        frxAppendEscapedXMLText(out, value);
        out += u'"';
    };
    switch (step.Way) {
    case TWay::Ordinal:
    case TWay::Int64:
    case TWay::Enumeration: {
        qint64 value = step.GetOrd(obj);
        qint64 compare = ancestor != nullptr ? step.GetOrd(*ancestor) : step.Default;
        if (step.Way == TWay::Int64) {
            // 64-bit values go through the 32-bit ordinal access of the format.
            value = qint32(quint32(quint64(value)));
            compare = qint32(quint32(quint64(compare)));
        }
        const bool isDefault = ancestor != nullptr ? value == compare : step.HasDefault && value == compare;
        if (isDefault && !serializeDefaultValues_)
            return;
        if (step.Way == TWay::Enumeration) {
            attribute(prop.PropType().EnumName(value));
            return;
        }
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        open();
        out.append(static_cast<const char*>(digits), end);
        out += u'"';
        return;
    }
    case TWay::Float: {
        const double value = step.GetFloat(obj);
        if (ancestor != nullptr && std::abs(value - step.GetFloat(*ancestor)) < 1e-6 && !serializeDefaultValues_)
            return;
        open();
        // Straight into the text: copying the characters just made would
        // wait for each of their stores.
        const size_t start = out.size();
        out.resize(start + platform::FloatTextSize);
        const int length = platform::FloatToText(out.data() + start, value, platform::FormatSettings());
        out.resize(start + static_cast<size_t>(length));
        out += u'"';
        return;
    }
    case TWay::String: {
        const QString value = step.GetStr(obj);
        const bool isDefault = ancestor != nullptr ? value == step.GetStr(*ancestor) : value.isEmpty();
        if ((isDefault && !serializeDefaultValues_) || value.isEmpty())
            return;
        escapedAttribute(value);
        return;
    }
    case TWay::Variant: {
        const platform::Variant value = prop.GetVariant(obj);
        if (value.IsEmpty() || value.IsNull())
            return;
        const QString text = platform::VarToStr(value);
        if (ancestor != nullptr && !serializeDefaultValues_) {
            const platform::Variant other = prop.GetVariant(*ancestor);
            if (!other.IsEmpty() && !other.IsNull() && platform::VarToStr(other) == text)
                return;
        }
        if (!text.isEmpty())
            escapedAttribute(text);
        return;
    }
    case TWay::Reference: {
        auto* component = platform::DownCast<TComponent>(step.GetObject(obj));
        if (ancestor == nullptr) {
            attribute(frxGetFullName(owner_, component));
            return;
        }
        auto* other = platform::DownCast<TComponent>(step.GetObject(*ancestor));
        if (component == nullptr && other == nullptr)
            return;
        if (component != nullptr && other != nullptr && platform::SameName(component->Name(), other->Name()))
            return;
        attribute(component == nullptr ? QStringLiteral("nil") : frxGetFullName(owner_, component));
        return;
    }
    case TWay::Object: AppendObjectProperty(out, step, step.GetObject(obj), ancestor, path); return;
    }
}

// In line at both callers: an out-of-line call here costs the save loop
// measurably.
[[gnu::always_inline]] inline void TfrxXMLSerializer::AppendSubObject(std::u16string& out, TPersistent& sub,
                                                                     TSaveStep& step, TAttributePath& path)
{
    path.push_back(step.Name);
    path.push_back(u".");
    AppendProperties(out, sub, *step.ValueSteps, nullptr, path);
    AppendPropData(out, sub, nullptr, path);
    path.resize(path.size() - 2);
}

void TfrxXMLSerializer::AppendObjectProperty(std::u16string& out, TSaveStep& step, platform::TObject* value,
                                             TPersistent* ancestor, TAttributePath& path)
{
    using TValueKind = TSaveStep::TValueKind;
    if (value == nullptr)
        return;
    platform::TStrings* list = nullptr;
    TPersistent* sub = nullptr;
    TfrxComponent* subComponent = nullptr;
    switch (ValueKindOf(step, value)) {
    case TValueKind::None:
    case TValueKind::WideStrings: return;
    case TValueKind::List: list = static_cast<platform::TStrings*>(value); break;
    case TValueKind::Persistent:
        sub = static_cast<TPersistent*>(value);
        // The rule, a sub-object without an ancestor's to compare with:
        // what AppendObjXML does for it, straight with its class's steps.
        if (ancestor == nullptr) {
            AppendSubObject(out, *sub, step, path);
            return;
        }
        break;
    case TValueKind::Component: sub = subComponent = static_cast<TfrxComponent*>(value); break;
    case TValueKind::Mixed:
        if (platform::DownCast<TfrxWideStrings>(value) != nullptr)
            return;
        list = platform::DownCast<platform::TStrings>(value);
        sub = list != nullptr ? nullptr : platform::DownCast<TPersistent>(value);
        subComponent = platform::DownCast<TfrxComponent>(sub);
        break;
    }
    if (list != nullptr) {
        if (ancestor != nullptr && !saveAncestorOnly_) {
            auto* other = platform::DownCast<platform::TStrings>(step.GetObject(*ancestor));
            if (other != nullptr && other->Text() == list->Text())
                return;
        }
        OpenAttribute(out, path, step.Name, u".Text");
        frxAppendEscapedXMLText(out, CutTrailingLineBreak(list->Text()));
        out += u'"';
        return;
    }
    if (sub != nullptr) {
        TPersistent* ancestorSub =
            ancestor != nullptr ? platform::DownCast<TPersistent>(step.GetObject(*ancestor)) : nullptr;
        path.push_back(step.Name);
        path.push_back(u".");
        AppendObjXML(out, sub, subComponent, path, ancestorSub);
        path.resize(path.size() - 2);
    }
}

QString TfrxXMLSerializer::ObjToXML(TPersistent* obj, const QString& prefix, TPersistent* ancestor)
{
    // Written into standard strings, whose appends cost a copy and little else.
    std::u16string out;
    TAttributePath path{prefix};
    AppendObjXML(out, obj, platform::DownCast<TfrxComponent>(obj), path, ancestor);
    return QString::fromUtf16(out.data(), static_cast<qsizetype>(out.size()));
}

void TfrxXMLSerializer::AppendObjXML(std::u16string& out, TPersistent* obj, TfrxComponent* component,
                                     TAttributePath& path, TPersistent* ancestor)
{
    if (obj == nullptr)
        return;
    if (component != nullptr && ancestor == nullptr && OnGetAncestor)
        ancestor = OnGetAncestor(component->Name());
    ancestor = UsableAncestor(obj, ancestor);
    auto* ancestorComponent = ancestor != nullptr ? platform::DownCast<TfrxComponent>(ancestor) : nullptr;

    // The writing flags are cleared on every way out.
    struct WritingFlags {
        TfrxComponent* a;
        TfrxComponent* b;
        WritingFlags(TfrxComponent* x, TfrxComponent* y) : a(x), b(y)
        {
            if (a)
                a->SetIsWriting(true);
            if (b)
                b->SetIsWriting(true);
        }
        ~WritingFlags()
        {
            if (a)
                a->SetIsWriting(false);
            if (b)
                b->SetIsWriting(false);
        }
    } flags(component, ancestorComponent);

    TPersistent* source = saveAncestorOnly_ && ancestorComponent != nullptr ? ancestor : obj;
    AppendProperties(out, *source, SaveSteps(source->ClassInfo()), ancestor, path);

    auto* textSource = source == obj ? component : platform::DownCast<TfrxComponent>(source);
    const bool compareText = ancestorComponent != nullptr && !saveAncestorOnly_;
    auto* memo = textSource != nullptr && !compareText ? platform::DownCast<TfrxCustomMemoView>(textSource) : nullptr;
    if (memo != nullptr) {
        AppendLinesAttribute(out, *memo->Memo());
    } else if (textSource != nullptr && textSource->HasSerializedText()) {
        const QString text = textSource->SerializedText();
        const bool same = compareText && ancestorComponent->SerializedText() == text;
        if (!same) {
            out += u" Text=\"";
            frxAppendEscapedXMLText(out, CutTrailingLineBreak(text));
            out += u'"';
        }
    }

    const bool nested =
        component != nullptr && handleNestedProperties_ && (component->frComponentStyle() & csHandlesNestedProperties);
    if (!nested)
        AppendPropData(out, *source, ancestor, path);
}

void TfrxXMLSerializer::AppendProperties(std::u16string& out, TPersistent& source, std::vector<TSaveStep>& steps,
                                         TPersistent* ancestor, TAttributePath& path)
{
    // Most properties hold their defaults: those are passed over here, before
    // the call that would write them.
    const bool againstDefaults = ancestor == nullptr && !serializeDefaultValues_;
    for (TSaveStep& step : steps) {
        if (!step.IsStored(source) || (againstDefaults && HoldsDefault(step, source)))
            continue;
        if (step.Way != TSaveStep::TWay::Object) {
            AppendProperty(out, source, step, ancestor, path);
            continue;
        }
        platform::TObject* value = step.GetObject(source);
        // A sub-object of the class met last, without an ancestor's: the
        // rule, written here rather than through the general way.
        if (value != nullptr && ancestor == nullptr && step.ValueKind == TSaveStep::TValueKind::Persistent
            && &typeid(*value) == step.ValueClass && dynamic_cast<const void*>(value) == value) {
            AppendSubObject(out, *static_cast<TPersistent*>(value), step, path);
            continue;
        }
        AppendObjectProperty(out, step, value, ancestor, path);
    }
}

void TfrxXMLSerializer::AppendPropData(std::u16string& out, TPersistent& source, TPersistent* ancestor,
                                       const TAttributePath& path)
{
    if (DefinedProperties(source).isEmpty())
        return;
    const QByteArray bytes = definedWriter_.Bytes();
    if (ancestor != nullptr && !saveAncestorOnly_ && DefinedProperties(*ancestor) == bytes)
        return;
    out += u' ';
    for (QStringView part : path)
        Append(out, part);
    out += u"PropData=\"";
    Append(out, HexText(bytes));
    out += u'"';
}

// --- reading attributes ----------------------------------------------------

void TfrxXMLSerializer::XMLToObj(QStringView text, TPersistent* obj)
{
    if (obj == nullptr)
        return;
    ForEachAttribute(text, [&](QStringView name, QStringView value) {
        try {
            ApplyAttribute(obj, name, value, nullptr);
        } catch (const platform::Exception& e) {
            AddError(attributeError_ ? attributeError_(name, value, e) : e.Message());
        }
    });
}

// One attribute of a text read for objects of one class. A plain one (a
// property of the object, or of the sub-object one of its properties holds,
// set to a number, enumeration or text) is parsed once and set as a value;
// every other one, and any whose parse fails, is applied as text, as
// XMLToObj applies it, so that it fails the same way each time.
struct TfrxAttributeStep {
    enum class TSet : quint8 { AsText, Ordinal, Float, String, Variant };
    QStringView Name;
    QStringView Value;
    // The property of the object holding the sub-object set, if any; the
    // sub-object's class is known once an object gives one, and the step is
    // worked out again for an object whose sub-object is of another class.
    const TPropInfo* Holder = nullptr;
    QStringView HeldName;
    const TClassInfo* HeldClass = nullptr;
    const TPropInfo* Prop = nullptr;
    TSet Set = TSet::AsText;
    qint64 Ordinal = 0;
    double Float = 0;
    QString String;
};

class TfrxAttributeSteps {
public:
    QString Source;
    const TClassInfo* Class = nullptr;
    // Filled in for sub-objects as objects come: the steps serve one store.
    mutable std::vector<TfrxAttributeStep> Steps;
};

namespace {

// Names XMLToObj reads apart from the properties: the one-letter geometry
// and text names, Text, PropData and Name.
bool ReadApart(QStringView name)
{
    return name.size() == 1 || Is(name, u"Text") || Is(name, u"PropData") || Is(name, u"Name");
}

// The value as ApplyValue would set it, parsed; false when the value is
// applied as text (its parse fails, or the property's kind sets nothing).
bool ParseStepValue(const TPropInfo& prop, QStringView value, TfrxAttributeStep& step)
{
    using TSet = TfrxAttributeStep::TSet;
    const TTypeKind kind = prop.Kind();
    try {
        switch (kind) {
        case TTypeKind::tkEnumeration: {
            qint64 v = 0;
            const bool named =
                !value.isEmpty() && (value[0].unicode() | 0x20) >= u'a' && (value[0].unicode() | 0x20) <= u'z';
            bool isNumber = !named && ParsePlainInteger(value, v);
            if (!named && !isNumber)
                v = value.trimmed().toLongLong(&isNumber, 10);
            if (!isNumber)
                v = prop.PropType().EnumValue(value.trimmed());
            if (isNumber ? !prop.PropType().HoldsOrdinal(v) : v < 0)
                return false;
            step.Ordinal = v;
            step.Set = TSet::Ordinal;
            return true;
        }
        case TTypeKind::tkInt64:
            step.Ordinal = qint32(quint32(quint64(ParseInteger(value))));
            step.Set = TSet::Ordinal;
            return true;
        case TTypeKind::tkFloat:
            step.Float = ParseFloat(value);
            step.Set = TSet::Float;
            return true;
        case TTypeKind::tkVariant:
            step.String = frxUnescapeXMLText(value);
            step.Set = TSet::Variant;
            return true;
        case TTypeKind::tkClass: return false;
        default: break;
        }
        if (platform::IsOrdinalKind(kind)) {
            step.Ordinal = ParseInteger(value);
            step.Set = TSet::Ordinal;
            return true;
        }
        if (platform::IsStringKind(kind)) {
            step.String = frxUnescapeXMLText(value);
            step.Set = TSet::String;
            return true;
        }
    } catch (const platform::Exception&) {
    }
    return false;
}

// Works out the property set on an object of class cls (the sub-object's
// class for a step with a holder: there a name is only read apart for a
// component, and "Name" is a property like any other).
void ResolveStep(const TClassInfo& cls, QStringView name, TfrxAttributeStep& step, bool held = false)
{
    step.Prop = nullptr;
    step.Set = TfrxAttributeStep::TSet::AsText;
    if (ReadApart(name) && !(held && Is(name, u"Name")))
        return;
    const TPropInfo* prop = cls.FindProperty(name);
    if (prop == nullptr || !prop->HasSetter() || !ParseStepValue(*prop, step.Value, step))
        return;
    step.Prop = prop;
}

// Whether attribute text sets a text object's text ("u", "x" or "Text").
bool SetsSerializedText(QStringView text)
{
    bool sets = false;
    ForEachAttribute(text, [&sets](QStringView name, QStringView) {
        if (name == u"u" || name == u"x" || Is(name, u"Text"))
            sets = true;
    });
    return sets;
}

} // namespace

std::shared_ptr<const TfrxAttributeSteps> TfrxXMLSerializer::ReadAttributeSteps(const TClassInfo& cls,
                                                                               const QString& text)
{
    auto steps = std::make_shared<TfrxAttributeSteps>();
    steps->Source = text;
    steps->Class = &cls;
    ForEachAttribute(QStringView(steps->Source), [&](QStringView name, QStringView value) {
        TfrxAttributeStep& step = steps->Steps.emplace_back();
        step.Name = name;
        step.Value = value;
        const auto dot = std::find(name.begin(), name.end(), u'.');
        if (dot == name.end()) {
            ResolveStep(cls, name, step);
            return;
        }
        // One level of sub-object: "Font.Name", "Frame.Typ"; deeper paths as text.
        const QStringView held = name.mid((dot - name.begin()) + 1);
        const TPropInfo* holder = cls.FindProperty(name.left(dot - name.begin()));
        if (held.contains(u'.') || holder == nullptr || holder->Kind() != TTypeKind::tkClass
            || IsComponentClass(*holder))
            return;
        step.Holder = holder;
        step.HeldName = held;
    });
    return steps;
}

void TfrxXMLSerializer::XMLToObj(const TfrxAttributeSteps& steps, TPersistent* obj)
{
    XMLToObj(steps, obj, steps.Steps.size());
}

void TfrxXMLSerializer::XMLToObj(const TfrxAttributeSteps& steps, TPersistent* obj, size_t count)
{
    if (obj == nullptr)
        return;
    using TSet = TfrxAttributeStep::TSet;
    const bool ofClass = &obj->ClassInfo() == steps.Class;
    // The sub-object the last step set a value on: the steps of one
    // sub-object ("Font.Color", "Font.Height", ...) follow each other, and
    // setting a value on it leaves it in its place.
    const TPropInfo* lastHolder = nullptr;
    TPersistent* lastHeld = nullptr;
    const TClassInfo* lastHeldClass = nullptr;
    for (size_t index = 0; index < count && index < steps.Steps.size(); ++index) {
        TfrxAttributeStep& step = steps.Steps[index];
        const TPropInfo* const holder = std::exchange(lastHolder, nullptr);
        try {
            TPersistent* target = obj;
            const TPropInfo* prop = ofClass && step.Holder == nullptr ? step.Prop : nullptr;
            TPersistent* held = nullptr;
            const TClassInfo* heldClass = nullptr;
            if (ofClass && step.Holder != nullptr) {
                if (step.Holder == holder) {
                    held = lastHeld;
                    heldClass = lastHeldClass;
                } else {
                    platform::TObject* sub = step.Holder->GetObject(*obj);
                    held = platform::DownCast<platform::TStrings>(sub) == nullptr ? platform::DownCast<TPersistent>(sub)
                                                                                  : nullptr;
                    heldClass = held != nullptr ? &held->ClassInfo() : nullptr;
                }
                if (held != nullptr) {
                    if (step.HeldClass != heldClass) {
                        ResolveStep(*heldClass, step.HeldName, step, true);
                        step.HeldClass = heldClass;
                    }
                    prop = step.Prop;
                    target = held;
                }
            }
            if (prop == nullptr) {
                ApplyAttribute(obj, step.Name, step.Value, nullptr);
                continue;
            }
            switch (step.Set) {
            case TSet::Ordinal: prop->SetOrd(*target, step.Ordinal); break;
            case TSet::Float: prop->SetFloat(*target, step.Float); break;
            case TSet::String: prop->SetStr(*target, step.String); break;
            case TSet::Variant: prop->SetVariant(*target, platform::Variant(step.String)); break;
            case TSet::AsText: ApplyAttribute(obj, step.Name, step.Value, nullptr); break;
            }
            if (held != nullptr && step.Set != TSet::AsText) {
                lastHolder = step.Holder;
                lastHeld = held;
                lastHeldClass = heldClass;
            }
        } catch (const platform::Exception& e) {
            AddError(e.Message());
        }
    }
}

void TfrxXMLSerializer::XMLToObj(const TfrxXMLItem& item, TPersistent* obj)
{
    if (item.OldFormatText().isEmpty()) {
        XMLToObj(item.Text(), obj);
        return;
    }
    if (obj == nullptr)
        return;
    ForEachAttribute(QByteArrayView(item.OldFormatText()), [&](QByteArrayView name, QByteArrayView view) {
        try {
            const QByteArray bytes = view.toByteArray();
            ApplyAttribute(obj, QString::fromLatin1(name), platform::CodePageToUnicode(bytes, platform::CP_ACP),
                           &bytes);
        } catch (const platform::Exception& e) {
            AddError(e.Message());
        }
    });
}

QString TfrxXMLSerializer::SerializedTextOf(QStringView value, const QByteArray* oldFormatBytes) const
{
    if (!oldFormat_)
        return frxUnescapeXMLText(value);
    // Text that was decoded already goes back to the bytes it came from.
    const QByteArray bytes =
        oldFormatBytes != nullptr ? *oldFormatBytes : platform::UnicodeToCodePage(value.toString(), platform::CP_ACP);
    return frxOldFormatUtf8Text(frxUnescapeXMLText(QString::fromLatin1(bytes)));
}

const TPropInfo* TfrxXMLSerializer::FindProperty(const TClassInfo& cls, QStringView name)
{
    if (name.isEmpty())
        return cls.FindProperty(name);
    // A slot per class, length and folded first and last letter; what a slot
    // holds is the class's answer for a name equal to the property's.
    const size_t slot = ((reinterpret_cast<quintptr>(&cls) >> 4) ^ (size_t(name.size()) * 31)
                         ^ (size_t(platform::FoldNameChar(name.front().unicode())) * 7)
                         ^ (size_t(platform::FoldNameChar(name.back().unicode())) * 131))
        % knownProperties_.size();
    KnownProperty& known = knownProperties_[slot];
    if (known.cls == &cls && platform::SameName(known.prop->Name(), name))
        return known.prop;
    const TPropInfo* prop = cls.FindProperty(name);
    if (prop != nullptr)
        known = KnownProperty{&cls, prop};
    return prop;
}

const TClassInfo* TfrxXMLSerializer::ClassOfElement(const QString& elementName)
{
    // The reader gives a run of elements of one name one text.
    for (const auto& [name, cls] : knownClasses_)
        if (name.size() == elementName.size() && (name.constData() == elementName.constData() || name == elementName))
            return cls;
    const TClassInfo* cls = platform::GetClass(elementName);
    constexpr size_t kKnownClasses = 16;
    if (knownClasses_.size() < kKnownClasses)
        knownClasses_.emplace_back(elementName, cls);
    return cls;
}

void TfrxXMLSerializer::ApplyAttribute(TPersistent* obj, QStringView name, QStringView value,
                                       const QByteArray* oldFormatBytes)
{
    TPersistent* current = obj;
    QStringView rest = name;
    // A plain search: the view's own sets up a string search for one character.
    auto findDot = [](QStringView text) {
        const auto at = std::find(text.begin(), text.end(), u'.');
        return at == text.end() ? qsizetype(-1) : qsizetype(at - text.begin());
    };
    for (qsizetype dot = findDot(rest); dot >= 0; dot = findDot(rest)) {
        const TPropInfo* prop = FindProperty(current->ClassInfo(), rest.left(dot));
        if (prop == nullptr || prop->Kind() != TTypeKind::tkClass || IsComponentClass(*prop))
            break;
        platform::TObject* sub = prop->GetObject(*current);
        if (auto* list = platform::DownCast<platform::TStrings>(sub)) {
            if (Is(rest.mid(dot + 1), u"Text"))
                list->SetText(frxUnescapeXMLText(value));
            return;
        }
        auto* persistent = platform::DownCast<TPersistent>(sub);
        if (persistent == nullptr)
            break;
        current = persistent;
        rest = rest.mid(dot + 1);
    }

    auto* component = platform::DownCast<TfrxComponent>(current);
    if (rest.size() == 1) {
        const char16_t letter = rest.at(0).unicode();
        if (letter == u'l' || letter == u't' || letter == u'w' || letter == u'h') {
            if (component == nullptr)
                return;
            const double v = ParseFloat(value);
            if (letter == u'l')
                component->SetLeft(v);
            else if (letter == u't')
                component->SetTop(v);
            else if (letter == u'w')
                component->SetWidth(v);
            else
                component->SetHeight(v);
            return;
        }
        if (letter == u'x' || letter == u'u') {
            if (component == nullptr || !component->HasSerializedText())
                return;
            component->SetSerializedText(letter == u'u' ? SerializedTextOf(value, oldFormatBytes)
                                                        : frxUnescapeXMLText(value));
            return;
        }
    }
    if (Is(rest, u"Text")) {
        if (auto* list = platform::DownCast<platform::TStrings>(current)) {
            list->SetText(frxUnescapeXMLText(value));
            return;
        }
    }
    if (Is(rest, u"Text") && component != nullptr && component->HasSerializedText()) {
        component->SetSerializedText(SerializedTextOf(value, oldFormatBytes));
        return;
    }
    if (Is(rest, u"PropData")) {
        auto* named = platform::DownCast<TComponent>(obj);
        const QString owner = named != nullptr && !named->Name().isEmpty() ? named->Name() : obj->ClassName();
        ReadPropData(*current, value, owner + QLatin1Char('.') + name.toString());
        return;
    }
    if (component != nullptr && Is(rest, u"Name") && component->IsReport())
        return;
    const TPropInfo* prop = FindProperty(current->ClassInfo(), rest);
    if (prop == nullptr || !prop->HasSetter())
        return;
    ApplyValue(*current, *prop, value);
}

void TfrxXMLSerializer::ApplyValue(TPersistent& obj, const TPropInfo& prop, QStringView value)
{
    const TTypeKind kind = prop.Kind();
    switch (kind) {
    case TTypeKind::tkEnumeration: {
        qint64 v = 0;
        // Enumerations are written by name; a name is never a number.
        const bool named = !value.isEmpty() && (value[0].unicode() | 0x20) >= u'a' && (value[0].unicode() | 0x20) <= u'z';
        bool isNumber = !named && ParsePlainInteger(value, v);
        if (!named && !isNumber)
            v = value.trimmed().toLongLong(&isNumber, 10);
        if (!isNumber)
            v = prop.PropType().EnumValue(value.trimmed());
        // A number outside the type is as unknown as a misspelt identifier.
        if (isNumber ? !prop.PropType().HoldsOrdinal(v) : v < 0)
            throw platform::EPropertyError(QStringLiteral("Invalid property element: %1").arg(value));
        prop.SetOrd(obj, v);
        return;
    }
    case TTypeKind::tkInt64:
        // Only the low 32 bits are stored, as the writer wrote them.
        prop.SetOrd(obj, qint32(quint32(quint64(ParseInteger(value)))));
        return;
    case TTypeKind::tkFloat: prop.SetFloat(obj, ParseFloat(value)); return;
    case TTypeKind::tkVariant: prop.SetVariant(obj, platform::Variant(frxUnescapeXMLText(value))); return;
    case TTypeKind::tkClass:
        if (IsComponentClass(prop))
            fixups_.push_back(TfrxFixupItem{&obj, &prop, frxUnescapeXMLText(value)});
        return;
    default: break;
    }
    if (platform::IsOrdinalKind(kind))
        prop.SetOrd(obj, ParseInteger(value));
    else if (platform::IsStringKind(kind))
        prop.SetStr(obj, frxUnescapeXMLText(value));
}

void TfrxXMLSerializer::ReadPropData(TPersistent& obj, QStringView hex, const QString& where)
{
    if (hex.size() % 2 != 0) {
        AddError(QStringLiteral("%1: invalid hexadecimal data").arg(where));
        return;
    }
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex.at(i));
        const int lo = HexDigit(hex.at(i + 1));
        if (hi < 0 || lo < 0) {
            AddError(QStringLiteral("%1: invalid hexadecimal data").arg(where));
            return;
        }
        bytes.append(char(hi * 16 + lo));
    }
    platform::TReader reader(bytes);
    reader.SetRoot(owner_);
    try {
        reader.ReadProperties(obj);
    } catch (const platform::Exception& e) {
        AddError(QStringLiteral("%1: %2").arg(where, e.Message()));
    }
}

// --- trees -----------------------------------------------------------------

void TfrxXMLSerializer::WriteElement(TfrxComponent* component, TfrxXMLItem* item, bool isRoot, bool saveChildren,
                                     bool streaming)
{
    item->SetName(component->IsAncestor() && !streaming ? QStringLiteral("inherited") : component->ClassName());
    std::u16string text;
    if (!isRoot) {
        text += u" Name=\"";
        Append(text, component->Name());
        text += u'"';
    }
    TAttributePath path;
    AppendObjXML(text, component, component, path, nullptr);
    item->SetText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    if (handleNestedProperties_ && (component->frComponentStyle() & csHandlesNestedProperties))
        component->WriteNestedProperties(item);
    if (saveChildren)
        for (TfrxComponent* child : component->Objects())
            WriteElement(child, item->Add(), false, true, streaming);
}

void TfrxXMLSerializer::StreamElement(TfrxXMLWriter& writer, TfrxComponent* component, int level, bool isRoot,
                                      bool saveChildren, bool streaming)
{
    const QString name = component->IsAncestor() && !streaming ? QStringLiteral("inherited") : component->ClassName();
    // One text for every element: it is written out before the children are made.
    std::u16string& text = elementText_;
    text.clear();
    if (!isRoot) {
        text += u" Name=\"";
        Append(text, component->Name());
        text += u'"';
    }
    TAttributePath& path = elementPath_;
    path.clear();
    AppendObjXML(text, component, component, path, nullptr);
    // Nested properties and custom data are few: they still go through items.
    std::optional<TfrxXMLItem> items;
    if (handleNestedProperties_ && (component->frComponentStyle() & csHandlesNestedProperties)) {
        items.emplace();
        component->WriteNestedProperties(&*items);
    }
    const int nested = items ? items->Count() : 0;
    const bool children = saveChildren && !component->Objects().empty();
    const bool custom = isRoot && OnSaveCustomDataEvent;
    const bool open = nested > 0 || children || custom;
    writer.WriteStartTag(name, QStringView(text.data(), qsizetype(text.size())), open, level);
    for (int i = 0; i < nested; ++i)
        writer.WriteItem(items->Items(i), level + 2);
    if (children)
        for (TfrxComponent* child : component->Objects())
            StreamElement(writer, child, level + 2, false, true, streaming);
    if (custom) {
        if (!items)
            items.emplace();
        TfrxXMLItem* data = items->Add(QStringLiteral("FrxCustomData"));
        OnSaveCustomDataEvent(data);
        writer.WriteItem(data, level + 2);
    }
    if (open)
        writer.WriteEndTag(name, level);
}

void TfrxXMLSerializer::WriteRootComponent(TfrxComponent* root, bool saveChildren, TfrxXMLItem* item, bool streaming)
{
    if (owner_ == nullptr)
        owner_ = root;
    if (item == nullptr) {
        // A document of our own is written as it is made, without building
        // the element tree of the whole report first; the stream gets it
        // only when whole, so a failed write leaves nothing in it.
        TfrxXMLWriter writer(*stream_);
        writer.SetAutoIndent(true);
        writer.SetHoldUntilFlush(true);
        // A report saved again is mostly as large as the last time: room
        // for that, with a little to spare, spares copying it as it grows.
        // Only for the same root, so that small saves after a large one do
        // not each hold the large one's room.
        thread_local std::pair<const TfrxComponent*, qsizetype> last{nullptr, 0};
        if (last.first == root)
            writer.Reserve(last.second + last.second / 16);
        writer.WriteHeader();
        StreamElement(writer, root, 0, true, saveChildren, streaming);
        last = {root, writer.BufferSize()};
        writer.Flush();
        return;
    }
    WriteElement(root, item, true, saveChildren, streaming);
    if (OnSaveCustomDataEvent)
        OnSaveCustomDataEvent(item->Add(QStringLiteral("FrxCustomData")));
}

namespace {

// The length first: the case-blind comparison is a call for every element.
bool IsElement(const QString& elementName, QLatin1String name)
{
    return elementName.size() == name.size() && elementName.compare(name, Qt::CaseInsensitive) == 0;
}

bool IsCustomData(const QString& elementName)
{
    return IsElement(elementName, QLatin1String("FrxCustomData"));
}

} // namespace

TfrxComponent* TfrxXMLSerializer::ElementObject(const TfrxXMLItem& item, TfrxComponent* parent, TfrxComponent* root)
{
    const QString& elementName = item.Name();
    const bool inherited = IsElement(elementName, QLatin1String("inherited"));
    const TClassInfo* cls = nullptr;
    if (!inherited) {
        cls = ClassOfElement(elementName);
        if (cls == nullptr) {
            AddError(frxResources().Get(QStringLiteral("xrCantFindClass")) + QLatin1Char(' ') + elementName);
            return nullptr;
        }
    }
    if (parent == nullptr)
        return root;
    // A name without references is looked up where the element holds it.
    const QStringView escaped = item.EscapedProp(QStringLiteral("Name"));
    const bool plain = std::find(escaped.begin(), escaped.end(), u'&') == escaped.end();
    const QString name = plain ? QString::fromRawData(escaped.data(), escaped.size()) : frxUnescapeXMLText(escaped);
    TComponent* existing = owner_ != nullptr ? owner_->FindComponent(name) : nullptr;
    if (existing != nullptr) {
        auto* obj = platform::DownCast<TfrxComponent>(existing);
        if (obj == nullptr)
            AddError(QStringLiteral("%1 is not a report component").arg(name));
        return obj;
    }
    if (inherited)
        return nullptr;
    TComponent* made = nullptr;
    try {
        made = cls->CreateComponent(parent);
    } catch (const platform::Exception& e) {
        AddError(e.Message());
        return nullptr;
    }
    auto* obj = platform::DownCast<TfrxComponent>(made);
    if (obj == nullptr) {
        delete made;
        AddError(QStringLiteral("%1 is not a report component").arg(elementName));
    }
    return obj;
}

bool TfrxXMLSerializer::StartReading(const TfrxXMLItem& item, TfrxComponent* obj, const TfrxComponent* root)
{
    obj->SetIsLoading(true);
    const size_t fixups = fixups_.size();
    XMLToObj(item, obj);
    // Finished while it is still in the cache, not in a walk over the whole
    // tree after the read.
    if (obj != root && fixups_.size() == fixups)
        return true;
    readObjects_.push_back(obj);
    return false;
}

void TfrxXMLSerializer::FinishReading(TfrxComponent* obj)
{
    obj->SetIsLoading(false);
    if (!obj->IsReport())
        obj->Loaded();
}

void TfrxXMLSerializer::ReadElement(TfrxXMLItem* item, TfrxComponent* parent, TfrxComponent* root)
{
    if (IsCustomData(item->Name())) {
        if (OnGetCustomDataEvent)
            OnGetCustomDataEvent(item);
        return;
    }
    TfrxComponent* obj = ElementObject(*item, parent, root);
    if (obj == nullptr)
        return;
    const bool finishHere = StartReading(*item, obj, root);
    const bool nested = handleNestedProperties_ && (obj->frComponentStyle() & csHandlesNestedProperties);
    for (int i = 0; i < item->Count(); ++i) {
        TfrxXMLItem* child = item->Items(i);
        if (nested && obj->ReadNestedProperty(child))
            continue;
        ReadElement(child, obj, root);
    }
    if (finishHere)
        FinishReading(obj);
}

void TfrxXMLSerializer::ReadStreamedElement(TfrxXMLReader& reader, TfrxXMLItem& tag, bool body, TfrxComponent* parent,
                                            TfrxComponent* root, int depth)
{
    if (IsCustomData(tag.Name())) {
        if (body)
            reader.ReadBody(&tag, depth);
        if (OnGetCustomDataEvent)
            OnGetCustomDataEvent(&tag);
        return;
    }
    TfrxComponent* obj = ElementObject(tag, parent, root);
    if (obj == nullptr) {
        if (body)
            reader.SkipBody(tag.Name(), depth);
        return;
    }
    const bool finishHere = StartReading(tag, obj, root);
    if (!body) {
        if (finishHere)
            FinishReading(obj);
        return;
    }
    const bool nested = handleNestedProperties_ && (obj->frComponentStyle() & csHandlesNestedProperties);
    while (true) {
        TfrxXMLItem child;
        bool childBody = false;
        if (!reader.ReadStartTag(&child, depth + 1, childBody))
            break;
        // An element named after a registered class is an object, never a
        // nested property; every other child of such an object goes to it whole.
        if (nested && ClassOfElement(child.Name()) == nullptr) {
            if (childBody)
                reader.ReadBody(&child, depth + 1);
            if (!obj->ReadNestedProperty(&child))
                ReadElement(&child, obj, root);
            continue;
        }
        ReadStreamedElement(reader, child, childBody, obj, root, depth + 1);
    }
    // The document was checked whole before: this holds unless the stream
    // changed under the reader.
    if (!tag.ClosedBy(reader.LastName()))
        reader.RaiseException();
    if (finishHere)
        FinishReading(obj);
}

void TfrxXMLSerializer::ReadRootComponent(TfrxComponent* root, TfrxXMLItem* item)
{
    if (owner_ == nullptr)
        owner_ = root;
    // A document of our own is checked whole, so that malformed input
    // changes nothing, and then read element by element without building
    // its element tree.
    std::optional<TfrxXMLReader> reader;
    if (item == nullptr) {
        reader.emplace(*stream_);
        reader->ReadHeader();
        const qint64 start = reader->Position();
        reader->CheckRootItem();
        oldFormat_ = reader->OldFormat();
        reader->SetPosition(start);
        // Each element mostly makes one component of the owner's.
        owner_->ReserveComponents(std::min<qint64>(reader->CheckedElements(), kMostReserved));
    }
    readObjects_.clear();
    // Classes registered since the last read count.
    knownClasses_.clear();
    // A read that fails leaves no half-made references behind.
    const platform::TScopeExit forget([this] {
        readObjects_.clear();
        fixups_.clear();
    });
    if (reader) {
        TfrxXMLItem tag;
        bool body = false;
        // A first tag that is an end tag still names the root element.
        if (!reader->ReadStartTag(&tag, 0, body))
            body = false;
        ReadStreamedElement(*reader, tag, body, nullptr, root, 0);
    } else {
        ReadElement(item, nullptr, root);
    }
    FixupReferences();
    for (TfrxComponent* obj : readObjects_)
        FinishReading(obj);
}

void TfrxXMLSerializer::FixupReferences()
{
    for (const TfrxFixupItem& f : fixups_) {
        try {
            // An ancestor's reference the descendant removed.
            if (f.Value.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) {
                f.Prop->SetObject(*f.Obj, nullptr);
                continue;
            }
            TComponent* found = nullptr;
            if (auto* report = platform::DownCast<TfrxComponent>(owner_))
                found = report->FindObject(f.Value);
            if (found == nullptr)
                found = frxFindComponentByName(owner_, f.Value);
            f.Prop->SetObject(*f.Obj, found);
        } catch (const platform::Exception& e) {
            AddError(e.Message());
        }
    }
    fixups_.clear();
}

// --- single components -----------------------------------------------------

QString TfrxXMLSerializer::WriteComponentStr(TfrxComponent* component)
{
    return component->ClassName() + ObjToXML(component);
}

void TfrxXMLSerializer::WriteComponent(TfrxComponent* component)
{
    const QByteArray bytes = "<" + WriteComponentStr(component).toUtf8() + "/>";
    stream_->WriteBuffer(bytes);
}

TfrxComponent* TfrxXMLSerializer::ReadComponentStr(TComponent* root, const QString& text, bool dontFixup)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QString className = blank < 0 ? trimmed : trimmed.left(blank);
    const QString attributes = blank < 0 ? QString() : trimmed.mid(blank);
    return ReadNewComponent(root, platform::FindClass(className), dontFixup,
                            [&](TfrxComponent* obj) { XMLToObj(attributes, obj); });
}

TfrxComponent* TfrxXMLSerializer::ReadComponentOf(TComponent* root, const TClassInfo& cls,
                                                  const TfrxAttributeSteps& attributes, QStringView more, bool dontFixup)
{
    return ReadNewComponent(root, cls, dontFixup, [&](TfrxComponent* obj) {
        // A text set last among the base's attributes and again among the
        // object's own is set only the second time: nothing in between
        // reads it.
        size_t count = attributes.Steps.size();
        if (count > 0 && !oldFormat_ && obj->HasSerializedText()) {
            const TfrxAttributeStep& last = attributes.Steps.back();
            if (last.Holder == nullptr && Is(last.Name, u"Text") && SetsSerializedText(more))
                --count;
        }
        XMLToObj(attributes, obj, count);
        XMLToObj(more, obj);
    });
}

template <class Read>
TfrxComponent* TfrxXMLSerializer::ReadNewComponent(TComponent* root, const TClassInfo& cls, bool dontFixup,
                                                   const Read& read)
{
    TComponent* made = cls.CreateComponent(root);
    auto* obj = platform::DownCast<TfrxComponent>(made);
    if (obj == nullptr) {
        delete made;
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    if (owner_ == nullptr)
        owner_ = root;
    obj->SetIsLoading(true);
    read(obj);
    if (dontFixup)
        fixups_.clear();
    else
        FixupReferences();
    FinishReading(obj);
    return obj;
}

TfrxComponent* TfrxXMLSerializer::ReadComponent(TComponent* root)
{
    TfrxXMLReader reader(*stream_);
    TfrxXMLItem item;
    reader.ReadRootItem(&item);
    return ReadComponentStr(root, item.Name() + QLatin1Char(' ') + item.Text());
}

void TfrxXMLSerializer::ReadPersistentStr(TComponent* root, TPersistent* obj, const QString& text)
{
    if (owner_ == nullptr)
        owner_ = root;
    XMLToObj(text, obj);
    FixupReferences();
}

void TfrxXMLSerializer::CopyFixupList(std::vector<TfrxFixupItem>& list) const
{
    list.insert(list.end(), fixups_.begin(), fixups_.end());
}

// --- names -----------------------------------------------------------------

QString frxGetFullName(TComponent* owner, TComponent* component)
{
    if (component == nullptr)
        return {};
    TComponent* componentOwner = component->Owner();
    if (componentOwner == nullptr || componentOwner == owner)
        return component->Name();
    if (owner != nullptr && IsReportObject(owner) && componentOwner == owner->Owner())
        return component->Name();
    return {};
}

TComponent* frxFindComponentByName(TComponent* owner, const QString& name)
{
    TComponent* found = nullptr;
    if (owner != nullptr && !name.contains(QLatin1Char('.'))) {
        found = owner->FindComponent(name);
        if (found == nullptr && IsReportObject(owner) && owner->Owner() != nullptr)
            found = owner->Owner()->FindComponent(name);
    }
    if (found == nullptr)
        throw platform::EClassNotFound(QStringLiteral("Missing ") + name);
    return found;
}

// --- collections -----------------------------------------------------------

namespace {

// The given serializer, or a temporary one owned by the holder.
TfrxXMLSerializer* SerializerFor(TfrxXMLSerializer* given, std::unique_ptr<TfrxXMLSerializer>& holder,
                                 TfrxComponent* component)
{
    if (given != nullptr)
        return given;
    holder = std::make_unique<TfrxXMLSerializer>(nullptr);
    holder->SetOwner(component != nullptr ? component->Report() : nullptr);
    return holder.get();
}

} // namespace

void frxCollectionToXML(TfrxCollection* collection, const QString& name, TfrxXMLItem* parent, TfrxCollection* ancestor,
                        TfrxComponent* component, TfrxXMLSerializer* serializer)
{
    TfrxXMLItem* element = parent->Add(name);
    std::unique_ptr<TfrxXMLSerializer> temporary;
    TfrxXMLSerializer* s = SerializerFor(serializer, temporary, component);
    for (int i = 0; i < collection->Count(); ++i) {
        TfrxCollectionItem* item = collection->Items(i);
        TfrxCollectionItem* ancestorItem = ancestor != nullptr ? ancestor->FindByName(item->InheritedName()) : nullptr;
        QString text;
        if (ancestorItem != nullptr)
            text = QStringLiteral(" InheritedName=\"%1\"").arg(frxEscapeXMLText(ancestorItem->InheritedName()));
        text += s->ObjToXML(item, QString(), ancestorItem);
        element->Add(QStringLiteral("item"))->SetText(text);
    }
}

void frxXMLToCollection(TfrxCollection* collection, TfrxXMLItem* item, TfrxComponent* component,
                        TfrxCollection* ancestor, TfrxXMLSerializer* serializer)
{
    std::unique_ptr<TfrxXMLSerializer> temporary;
    TfrxXMLSerializer* s = SerializerFor(serializer, temporary, component);
    // A temporary serializer resolves its references at once; the template's
    // own does so when the whole tree is read.
    auto apply = [&](TfrxCollectionItem* target, const QString& text) {
        if (temporary)
            s->ReadPersistentStr(s->Owner(), target, text);
        else
            s->XMLToObj(text, target);
    };
    for (int i = 0; i < item->Count(); ++i) {
        TfrxXMLItem* child = item->Items(i);
        if (component != nullptr && component->IsAncestor() && ancestor != nullptr) {
            const QString inheritedName = child->GetProp(QStringLiteral("InheritedName"));
            if (!inheritedName.isEmpty()) {
                if (TfrxCollectionItem* existing = collection->FindByName(inheritedName)) {
                    apply(existing, child->Text());
                    existing->SetIsInherited(true);
                }
                continue;
            }
        }
        apply(collection->Add(), child->Text());
    }
}

void frxWriteCollection(TfrxCollection* collection, platform::TWriter& writer, TfrxComponent* component)
{
    TfrxXMLSerializer s(nullptr);
    s.SetOwner(component != nullptr ? component->Report() : nullptr);
    writer.WriteListBegin();
    for (int i = 0; i < collection->Count(); ++i) {
        writer.WriteListBegin();
        writer.WriteString(s.ObjToXML(collection->Items(i)));
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

void frxReadCollection(TfrxCollection* collection, platform::TReader& reader, TfrxComponent* component,
                       TfrxXMLSerializer* serializer)
{
    std::unique_ptr<TfrxXMLSerializer> temporary;
    TfrxXMLSerializer* s = SerializerFor(serializer, temporary, component);
    reader.ReadListBegin();
    collection->Clear();
    while (!reader.EndOfList()) {
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            const QString text = reader.ReadString();
            TfrxCollectionItem* item = collection->Add();
            if (temporary)
                s->ReadPersistentStr(s->Owner(), item, text);
            else
                s->XMLToObj(text, item);
        }
        reader.ReadListEnd();
    }
    reader.ReadListEnd();
}

} // namespace vizadivive
