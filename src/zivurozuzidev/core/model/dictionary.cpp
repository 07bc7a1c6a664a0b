/*
 * Keeps a report's dictionary: named variables, display names for datasets and fields, and lists
 * of enabled and disabled datasets, all saved as one versioned record. A name is first resolved by
 * IsVariable, which leaves the dataset and field it found in a cache; GetValue then reads the
 * field from that cache, or else evaluates a variable as an expression through the report's
 * parser. Display names translate both ways, to real names when resolving and to shown names when
 * listing. The last part takes field display names from a user-supplied table.
 */
#include "zivurozuzidev/core/model/dictionary.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/typeinfo.h"
#include "platform/runtime/messages.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QFileInfo>
#include <cfloat>
#include <cmath>
#include <QScopedValueRollback>
#include <algorithm>

using platform::Variant;

namespace zivurozuzidev {

namespace {

// The trailing character 26 is part of the signature, so ReadRecord compares it too. Changing any
// character here makes every dictionary saved so far unreadable.
const QString& Signature()
{
    static const QString text = QStringLiteral("ZivuroZuzidev Dictionary File 30") + QChar(26);
    return text;
}

// The dictionary file's name: ".rmd" added when it has no extension.
QString WithExtension(const QString& fileName)
{
    // "sales" becomes "sales.rmd", while "sales.v2" stays as it is, because "v2" already counts as
    // an extension.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".rmd") : fileName;
}

// Works on a copy of the global settings with the separators pinned, so a record written under one
// locale reads back the same under another.
platform::TFormatSettings FixedSettings()
{
    platform::TFormatSettings settings = platform::FormatSettings();
    settings.DecimalSeparator = QLatin1Char('.');
    settings.ThousandSeparator = QLatin1Char(',');
    return settings;
}

// The value as the record stores it: numbers with ".", dates as day numbers.
QString ValueText(const Variant& value)
{
    // Only types whose text depends on the decimal separator need the fixed settings; the rest go
    // through the general conversion. Each type written in its own way here needs a matching case
    // in ValueFromText.
    switch (value.VarType()) {
    case platform::varSingle:
    case platform::varDouble:
    case platform::varDate: return platform::FloatToStr(value.AsDouble(), FixedSettings());
    case platform::varCurrency: return platform::CurrToStr(value.AsCurrency(), FixedSettings());
    default: return platform::VarToStr(value);
    }
}

// Reports damage as a read error that names the entry and its text, so the user can tell which
// variable or alias stopped the load.
[[noreturn]] void BadValue(const QString& name, const QString& text)
{
    throw platform::EReadError(QStringLiteral("数据字典中“%1”的值“%2”与其类型不符").arg(name, text));
}

// A stored text back as a value of its type; numbers with either decimal
// separator.
Variant ValueFromText(const QString& name, const QString& text, platform::TVarType type)
{
    // Turns a comma into a point before parsing, so "12,5" and "12.5" both give 12.5. A comma is
    // therefore never a thousand separator here. Infinite and not-a-number results are refused as
    // well.
    const auto number = [&]() {
        QString normal = text.trimmed();
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        double value = 0;
        if (!platform::TryStrToFloat(normal, value, FixedSettings()) || !std::isfinite(value))
            BadValue(name, text);
        return value;
    };
    // A number the type cannot hold is damage, not a value to wrap.
    const auto within = [&](double value, double limit) {
        // The limit applies to both signs. For a Single it is FLT_MAX, about 3.4e38, so a stored
        // 1e39 raises an error instead of turning into infinity in the cast.
        if (std::fabs(value) > limit)
            BadValue(name, text);
        return value;
    };
    try {
        switch (type) {
        case platform::varEmpty: return {};
        case platform::varNull: return Variant::Null();
        case platform::varSingle: return Variant::FromSingle(float(within(number(), FLT_MAX)));
        case platform::varDouble: return Variant(number());
        // Currency is handed over as an integer count of ten-thousandths, so 12.5 becomes 125000.
        // The limit of 9.2e14 becomes 9.2e18 after scaling, just below the 64-bit maximum of about
        // 9.22e18, which keeps the rounding from overflowing.
        case platform::varCurrency: return Variant::FromCurrency(platform::Round(within(number(), 9.2e14) * 10000));
        case platform::varDate: {
            double days = 0;
            // A written date is tried first and a plain day number second, so both forms are
            // accepted. Text that is neither ends in BadValue through number().
            if (platform::TryStrToDateTime(text, days))
                return Variant::FromDateTime(days);
            return Variant::FromDateTime(number());
        }
        case platform::varOleStr:
        case platform::varString: return Variant::FromString(text, type);
        default: return platform::VarAsType(Variant(text), type);
        }
    } catch (const platform::EReadError&) {
        // Errors raised by BadValue already name the entry and pass through unchanged. This
        // handler must stay ahead of the general one, which rewrites other conversion failures
        // into the same message.
        throw;
    } catch (const platform::Exception&) {
        BadValue(name, text);
    }
}

// A leading space is the only thing that marks a category header, and headers sit in the same list
// as the variables. The variables of a category are the entries between its header and the next
// one.
bool IsCategory(const QString& name)
{
    return name.startsWith(QLatin1Char(' '));
}

} // namespace

// --- the record --------------------------------------------------------------

struct TRMDictionary::TRecord {
    // One entry as read from the stream, used for variables and aliases alike. For an alias the
    // name is the real dataset or field name and the value is the text shown to the user.
    struct TEntry {
        QString name;
        Variant value;
        bool isConstString = false;
    };
    std::vector<TEntry> variables;
    std::vector<TEntry> aliases;
    // Tells a record without an enabled list from one whose list is empty. The first leaves the
    // current list alone, the second clears it.
    bool hasEnabled = false;
    QStringList enabled;
};

TRMDictionary::TRMDictionary(TRMReport* report)
    : report_(report)
    , variables_(std::make_unique<TRMVariables>(nullptr))
    , fieldAliases_(std::make_unique<TRMVariables>(nullptr))
    , disabledDatasets_(std::make_unique<platform::TStringList>())
    , enabledDatasets_(std::make_unique<platform::TStringList>())
{
}

TRMDictionary::~TRMDictionary() = default;

// Empties all four lists and then the caches, since cached references and compiled expressions
// were derived from the old contents.
void TRMDictionary::Clear()
{
    variables_->Clear();
    fieldAliases_->Clear();
    disabledDatasets_->Clear();
    enabledDatasets_->Clear();
    ClearCaches();
}

// Must run after a change that can alter how a name resolves; otherwise CachedField keeps
// answering with the earlier dataset and field. It also ends the life of pointers that CachedField
// returned.
void TRMDictionary::ClearCaches()
{
    cache_.clear();
    recent_.clear();
    exprCache_.clear();
}

// Fills only the caller's record and leaves the dictionary itself alone. A wrong signature, a bad
// count or a bad value therefore raises before any current entry has been replaced.
void TRMDictionary::ReadRecord(platform::TStream& stream, TRecord& record) const
{
    const quint16 version = RMReadWord(stream);
    if (RMReadString(stream) != Signature())
        throw ERMDictionarySignatureError(RMLoadStr(47500));
    const auto readList = [&](std::vector<TRecord::TEntry>& entries) {
        // The check stops a damaged count before memory is reserved for it: 1000 entries need at
        // least 4000 bytes, so with 3999 left the read fails. Widening to 64 bits keeps the
        // product from overflowing.
        const qint32 count = RMReadInt32(stream);
        // Every entry takes at least its two length words.
        if (count < 0 || qint64(count) * 4 > stream.Remaining())
            platform::RaiseReadError();
        entries.reserve(size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            TRecord::TEntry entry;
            entry.name = RMReadString(stream);
            // Records up to version 60 have no type word, so their values keep this default and
            // are stored as text. The order of the reads below must mirror the order of writes in
            // SaveToStream.
            platform::TVarType type = platform::varUString;
            if (version > 60)
                type = RMReadWord(stream);
            const QString text = RMReadString(stream);
            // The constant flag exists from version 67 on. Entries of older records keep false,
            // and ApplyRecord then treats such dictionary variables as expressions.
            if (version >= 67)
                entry.isConstString = RMReadBoolean(stream);
            // Category headers and UTF-16 texts stay text.
            if (version > 60 && type < platform::varUString && !entry.name.isEmpty() && !IsCategory(entry.name))
                entry.value = ValueFromText(entry.name, text, type);
            else
                entry.value = Variant(text);
            entries.push_back(std::move(entry));
        }
    };
    readList(record.variables);
    readList(record.aliases);
    // The enabled list was added after version 68. Reading it from an older record would run past
    // that record's end or into whatever follows it in the stream.
    if (version > 68) {
        platform::TStringList enabled;
        RMReadMemo(stream, enabled);
        record.hasEnabled = true;
        for (int i = 0; i < enabled.Count(); ++i)
            record.enabled << enabled.Strings(i);
    }
}

// Puts a fully read record into the lists. With merge the present variables and aliases stay and
// the new ones are added to them, but the enabled list is still replaced as a whole when the
// record brings one.
void TRMDictionary::ApplyRecord(TRecord& record, bool merge)
{
    if (!merge)
        Clear();
    const auto apply = [](TRMVariables& list, std::vector<TRecord::TEntry>& entries, bool expressions) {
        const platform::TUpdateGuard<TRMVariables> update(list);
        for (TRecord::TEntry& entry : entries) {
            // A negative index means the list did not take the entry, so there is no item whose
            // flags could be set.
            const int index = list.Add(entry.name, entry.value);
            if (index < 0)
                continue;
            TRMVariableItem* item = list.Items(index);
            item->SetIsConstString(entry.isConstString);
            // The record keeps no expression flag: a dictionary variable is
            // an expression unless it is a constant string.
            item->SetIsExpression(expressions && !IsCategory(entry.name) && !entry.isConstString);
        }
    };
    // Only variables may be expressions. Aliases pass false because their values are display
    // names, which must not be evaluated.
    apply(*variables_, record.variables, true);
    apply(*fieldAliases_, record.aliases, false);
    if (record.hasEnabled) {
        enabledDatasets_->Clear();
        for (const QString& name : record.enabled)
            enabledDatasets_->Add(name);
    }
    // Needed for a merge, which skips Clear: a name resolved earlier may now have another variable
    // or alias behind it.
    ClearCaches();
}

// Reads the whole record before applying it, so an exception while reading leaves the current
// dictionary as it was. MergeFromStream works in the same two steps.
void TRMDictionary::LoadFromStream(platform::TStream& stream)
{
    TRecord record;
    ReadRecord(stream, record);
    ApplyRecord(record, false);
}

void TRMDictionary::MergeFromStream(platform::TStream& stream)
{
    TRecord record;
    ReadRecord(stream, record);
    ApplyRecord(record, true);
}

// Writes the version first because ReadRecord decides from it which parts to expect. A change to
// the layout needs a new version number and a matching condition there.
void TRMDictionary::SaveToStream(platform::TStream& stream) const
{
    RMWriteWord(stream, kVersion);
    RMWriteString(stream, Signature());
    const auto writeList = [&](const TRMVariables& list) {
        RMWriteInt32(stream, list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            const TRMVariableItem* item = list.Items(i);
            RMWriteString(stream, item->Name());
            // The mask keeps the basic type and drops the modifier bits, so the reader's type
            // switch sees a plain type code.
            RMWriteWord(stream, item->Value().VarType() & platform::varTypeMask);
            RMWriteString(stream, ValueText(item->Value()));
            RMWriteBoolean(stream, item->IsConstString());
        }
    };
    writeList(*variables_);
    writeList(*fieldAliases_);
    RMWriteMemo(stream, *enabledDatasets_);
}

namespace {

// Reads a dictionary file through read; a wrong signature is shown to the
// user instead of raised, as a file the user picked is simply not one.
void ReadDictionaryFile(const QString& fileName, const std::function<void(platform::TStream&)>& read)
{
    // A missing file is passed over without a message, and the dictionary keeps its contents.
    if (!QFileInfo::exists(fileName))
        return;
    // Other programs may still read the file while it is open here, but not write to it, so the
    // record cannot change halfway through.
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    try {
        read(file);
    } catch (const ERMDictionarySignatureError& e) {
        // Only the signature error is shown here. Read errors from a damaged record go on to the
        // caller.
        platform::MessageBox(e.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
    }
}

} // namespace

void TRMDictionary::LoadFromFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    ReadDictionaryFile(WithExtension(fileName), [this](platform::TStream& stream) { LoadFromStream(stream); });
}

void TRMDictionary::MergeFromFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    // A file that exists under the exact name given wins, even without an extension. LoadFromFile
    // differs: it goes straight to the name with the extension.
    const QString name = QFileInfo::exists(fileName) ? fileName : WithExtension(fileName);
    ReadDictionaryFile(name, [this](platform::TStream& stream) { MergeFromStream(stream); });
}

void TRMDictionary::SaveToFile(const QString& fileName) const
{
    // The record goes through an atomic save, so a failure while writing does not leave a
    // half-written dictionary in place of the old file.
    platform::SaveFileAtomically(WithExtension(fileName), [this](platform::TStream& stream) { SaveToStream(stream); });
}

void TRMDictionary::LoadFromBlobField(const platform::TField& field)
{
    platform::TMemoryStream stream;
    field.SaveToStream(stream);
    // Filling the stream leaves its position at the end, so it must be rewound before the record
    // can be read.
    stream.SetPosition(0);
    try {
        LoadFromStream(stream);
    } catch (const ERMDictionarySignatureError& e) {
        platform::MessageBox(e.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
    }
}

void TRMDictionary::SaveToBlobField(platform::TField& field) const
{
    platform::TMemoryStream stream;
    SaveToStream(stream);
    field.SetAsBytes(stream.Bytes());
}

// --- variables and fields ----------------------------------------------------

bool TRMDictionary::ResolveAndCache(const QString& name, const QString& reference)
{
    // The current dataset goes in as the starting value, so a reference that holds just a field
    // name can resolve against it. The call may put another dataset in its place.
    TRMDataset* dataset = report_ != nullptr ? report_->CurrentDataset : nullptr;
    QString field;
    RMResolveDatasetAndField(report_, reference, dataset, field);
    if (dataset == nullptr || field.isEmpty())
        return false;
    // The cache holds bare dataset pointers. Once the global list reports a removal, any of them
    // may point to a destroyed object, so all are dropped before the new one goes in.
    if (const quint64 removals = RMDataSetList().Removals(); removals != removalsSeen_) {
        cache_.clear();
        removalsSeen_ = removals;
    }
    cache_.insert(platform::NameKey(name), TFieldRef{dataset, field});
    // The recent list holds copies of cache entries. An older copy under this name would otherwise
    // hide the reference just stored.
    recent_.clear();
    return true;
}

// Looks in a short list of recent names first and in the full cache after that. The returned
// pointer leads into the recent list and is valid only until the next call that changes that list,
// so callers should use it at once and not keep it.
const TRMDictionary::TFieldRef* TRMDictionary::CachedField(const QString& name)
{
    constexpr size_t kRecent = 32;
    // The removal count is checked before either list is searched, so a reference to a dataset
    // that has been destroyed is not handed out.
    if (const quint64 removals = RMDataSetList().Removals(); removals != removalsSeen_) {
        cache_.clear();
        recent_.clear();
        removalsSeen_ = removals;
    }
    for (size_t i = 0; i < recent_.size(); ++i) {
        // Compares the exact spelling, which avoids building a key for each lookup. Another
        // spelling of the same name falls through to the keyed cache.
        if (recent_[i].first != name)
            continue;
        // A hit moves up one place, so names in steady use drift to the front. A hit at index 3
        // changes places with index 2, and the returned address is then that of index 2.
        if (i > 0)
            std::swap(recent_[i], recent_[i - 1]);
        return &recent_[i > 0 ? i - 1 : 0].second;
    }
    const auto cached = cache_.constFind(platform::NameKey(name));
    if (cached == cache_.constEnd())
        return nullptr;
    // With 32 names held, the last one makes room. It stays in the full cache, so losing it costs
    // only a slower lookup.
    if (recent_.size() == kRecent)
        recent_.pop_back();
    recent_.insert(recent_.begin(), {name, *cached});
    return &recent_.front().second;
}

bool TRMDictionary::VariableField(const QString& name, TRMDataset*& dataset, QString& field)
{
    // IsVariable has to run first, because it is what fills the cache read next. A plain variable
    // passes this test but has no cached field, so the method still returns false for it.
    if (!IsVariable(name))
        return false;
    const TFieldRef* ref = CachedField(name);
    if (ref == nullptr || ref->dataset == nullptr)
        return false;
    dataset = ref->dataset;
    field = ref->field;
    return true;
}

// Answers whether a name means anything here and caches the field behind it as a side effect. The
// order is: cache, dictionary variable, qualified field name, then a field of the current dataset.
bool TRMDictionary::IsVariable(const QString& name)
{
    if (CachedField(name) != nullptr)
        return true;
    const int index = variables_->IndexOfName(name);
    if (index >= 0) {
        const Variant& value = variables_->Items(index)->Value();
        if (!value.IsNull()) {
            const QString text = platform::VarToStr(value);
            // A value such as Orders."Total" makes the variable stand for a field. If the
            // reference does not resolve, the name still counts as a variable and GetValue works
            // with its text.
            if (text.contains(QStringLiteral(".\"")))
                ResolveAndCache(name, text);
        }
        return true;
    }
    // Finds the last dot outside double quotes. In Orders."Unit.Price" that is the dot at index 6,
    // which gives the dataset Orders and the field Unit.Price; the dot inside the quotes is
    // skipped.
    const qsizetype dot = [&name] {
        bool quoted = false;
        qsizetype last = -1;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name.at(i) == u'"')
                quoted = !quoted;
            else if (name.at(i) == u'.' && !quoted)
                last = i;
        }
        return last;
    }();
    if (dot >= 0) {
        const QString datasetPart = GetRealDataSetName(name.left(dot));
        QString fieldPart = RMStripDoubleQuotes(name.mid(dot + 1).left(255));
        const QString prefix = datasetPart.toUpper();
        for (int i = 0; i < fieldAliases_->Count(); ++i) {
            const TRMVariableItem* alias = fieldAliases_->Items(i);
            // The name may carry the field's display name. An alias whose value equals it gives
            // back the real field name, taken from the part after the last dot of the alias name.
            if (RMSameText(platform::VarToStr(alias->Value()), fieldPart) && alias->Name().toUpper().startsWith(prefix)
                && alias->Name().contains(QLatin1Char('.'))) {
                fieldPart = RMStripDoubleQuotes(alias->Name().mid(alias->Name().lastIndexOf(QLatin1Char('.')) + 1));
                break;
            }
        }
        // A name whose alias no longer resolves is not found; the alias stays
        // for the user to mend.
        return ResolveAndCache(name, datasetPart + QStringLiteral(".\"") + fieldPart + QLatin1Char('"'));
    }
    // A name without a dot can only be a field of the current dataset, so without one the search
    // ends here.
    if (report_ == nullptr || report_->CurrentDataset == nullptr)
        return false;
    TRMDataset* current = report_->CurrentDataset;
    QString fieldName = name;
    const QString key = current->AliasName().isEmpty() ? current->Name() : current->AliasName();
    for (int i = 0; i < fieldAliases_->Count(); ++i) {
        const TRMVariableItem* alias = fieldAliases_->Items(i);
        const qsizetype aliasDot = alias->Name().lastIndexOf(QLatin1Char('.'));
        // The part before the dot must match the current dataset, because two datasets may show
        // different fields under the same display name.
        if (aliasDot > 0 && RMSameText(alias->Name().left(aliasDot), key)
            && RMSameText(platform::VarToStr(alias->Value()), name)) {
            fieldName = RMStripDoubleQuotes(alias->Name().mid(aliasDot + 1));
            break;
        }
    }
    return ResolveAndCache(name, fieldName);
}

// Reads the field at the dataset's current row, opening the dataset if needed. The report's null
// setting applies only to this read; the guard puts the dataset's own back even when the read
// throws.
Variant TRMDictionary::FieldValue(const TFieldRef& ref) const
{
    TRMDataset* dataset = ref.dataset;
    if (!dataset->Active())
        dataset->Open();
    const bool kept = dataset->ConvertNulls();
    const platform::TScopeExit restore([dataset, kept] { dataset->SetConvertNulls(kept); });
    dataset->SetConvertNulls(report_ != nullptr && report_->ConvertNulls());
    return dataset->GetFieldValue(ref.field);
}

// Compiles the text with the report's parser and calculates it. GetValue calls this only when
// there is a report, which the code here relies on.
Variant TRMDictionary::EvaluateVariable(const QString& name, const QString& text)
{
    const QString key = platform::NameKey(name);
    // Catches a variable that leads back to itself. With A defined as B + 1 and B as A, evaluating
    // A asks for B, which asks for A again; that inner request sets the report's error and yields
    // null instead of recursing without end.
    if (evaluating_.contains(key)) {
        report_->SetError(QStringLiteral("数据字典变量“%1”的表达式又用到了它自己").arg(name));
        return Variant::Null();
    }
    evaluating_.insert(key);
    const platform::TScopeExit leave([this, key] { evaluating_.remove(key); });
    QScopedValueRollback inDictionary(report_->InDictionary, true);
    TRMParser& parser = *report_->Parser();
    Variant value(text);
    try {
        QString compiled;
        // The cache is keyed by the expression text, not by the variable name, so variables with
        // equal texts share one compiled form.
        if (CachedExpression(text, compiled))
            return parser.CalcOPZ(compiled);
        compiled = parser.Str2OPZ(text);
        const QString plain = text + QLatin1Char(' ');
        // A quoted literal that compiles to itself plus a space needs no calculation: 'abc'
        // returns abc. The length test keeps a lone quote from counting as both the opening and
        // the closing one.
        if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'' && compiled == plain)
            return Variant(text.mid(1, text.size() - 2));
        // Text that the parser left unchanged is not cached, so it is compiled again at the next
        // evaluation.
        if (compiled != text && compiled != plain)
            CacheExpression(text, compiled);
        value = parser.CalcOPZ(compiled);
    } catch (const platform::Exception&) {
        // A variable that cannot be evaluated reads as its text.
    }
    return value;
}

// Tries the cached field, the dictionary's variables, the library's variables and last the
// report's own. It does not resolve a field name itself: unless IsVariable has cached the name
// before, a field is not found here.
Variant TRMDictionary::GetValue(const QString& name)
{
    if (const TFieldRef* cached = CachedField(name))
        return FieldValue(*cached);
    const int index = variables_->IndexOfName(name);
    if (index >= 0) {
        const TRMVariableItem* item = variables_->Items(index);
        const Variant value = item->Value();
        // Constant strings, empty texts and values that are not strings are returned as stored. So
        // is everything when there is no report, since there is no parser to use.
        if (!item->IsConstString() && value.IsString() && !value.AsString().isEmpty() && report_ != nullptr)
            return EvaluateVariable(item->Name(), value.AsString());
        return value;
    }
    const int library = RMVariables().IndexOfName(name);
    if (library >= 0)
        return RMVariables().Items(library)->Value();
    if (report_ != nullptr)
        return report_->Variables()->GetVariable(name);
    return Variant::Null();
}

bool TRMDictionary::CachedExpression(const QString& text, QString& compiled) const
{
    const auto found = exprCache_.constFind(text);
    if (found == exprCache_.constEnd())
        return false;
    compiled = *found;
    return true;
}

void TRMDictionary::CacheExpression(const QString& text, const QString& compiled)
{
    exprCache_.insert(text, compiled);
}

// --- names -------------------------------------------------------------------

QString TRMDictionary::GetRealDataSetName(const QString& shownName) const
{
    // Cuts off an addition in parentheses, so "Orders (Sales)" is looked up as "Orders". When no
    // alias shows that name, the shortened name itself is returned.
    const qsizetype paren = shownName.indexOf(QStringLiteral(" ("));
    const QString shown = paren >= 0 ? shownName.left(paren) : shownName;
    for (int i = 0; i < fieldAliases_->Count(); ++i)
        if (RMSameText(platform::VarToStr(fieldAliases_->Items(i)->Value()), shown))
            return fieldAliases_->Items(i)->Name();
    return shown;
}

QString TRMDictionary::GetRealFieldName(TRMDataset* dataset, const QString& shownName) const
{
    const QString real = GetRealDataSetName(shownName);
    const qsizetype dot = real.lastIndexOf(QLatin1Char('.'));
    // The alias named a field in full, so the part after the last dot is the field. Without a dot
    // the dataset's own translation decides, if there is a dataset.
    if (dot >= 0)
        return RMStripDoubleQuotes(real.mid(dot + 1));
    return dataset != nullptr ? dataset->GetRealFieldName(real) : real;
}

// Lists the headers of the library first and then those of the dictionary, without their leading
// space. It can also change the dictionary, as seen below.
void TRMDictionary::GetCategoryList(platform::TStrings& list)
{
    list.Clear();
    for (const TRMVariables* source : {static_cast<const TRMVariables*>(&RMVariables()), static_cast<const TRMVariables*>(variables_.get())})
        for (int i = 0; i < source->Count(); ++i)
            if (IsCategory(source->Items(i)->Name()))
                list.Add(source->Items(i)->Name().mid(1));
    if (variables_->Count() > 0) {
        bool hasHeader = false;
        for (int i = 0; i < variables_->Count() && !hasHeader; ++i)
            hasHeader = IsCategory(variables_->Items(i)->Name());
        if (!hasHeader) {
            // Variables without any header would belong to no category and could not be listed.
            // The new header goes in at index 0 so that it covers all of them.
            variables_->Insert(0, QStringLiteral(" Category1"), Variant(QString()));
            list.Add(QStringLiteral("Category1"));
        }
    }
}

void TRMDictionary::GetVariablesList(const QString& category, platform::TStrings& list) const
{
    list.Clear();
    const QString header = QLatin1Char(' ') + category;
    for (const TRMVariables* source : {static_cast<const TRMVariables*>(&RMVariables()), static_cast<const TRMVariables*>(variables_.get())}) {
        const int start = source->IndexOfName(header);
        if (start < 0)
            continue;
        // Takes the entries after the header up to the next one, so the order of the list decides
        // which category a variable belongs to. Both sources add to the result when both have the
        // category.
        for (int i = start + 1; i < source->Count() && !IsCategory(source->Items(i)->Name()); ++i)
            list.Add(source->Items(i)->Name());
    }
}

void TRMDictionary::GetRMVariablsList(platform::TStrings& list) const
{
    list.Clear();
    const TRMVariables& library = RMVariables();
    // Stops at the first header, so only library variables that belong to no category are listed.
    for (int i = 0; i < library.Count() && !IsCategory(library.Items(i)->Name()); ++i)
        list.Add(library.Items(i)->Name());
}

bool TRMDictionary::IsDisabled(const QString& name) const
{
    const QString upper = name.toUpper();
    for (int i = 0; i < disabledDatasets_->Count(); ++i) {
        const QString entry = disabledDatasets_->Strings(i);
        // An entry ending in "*" matches by prefix without regard to case: "tmp*" disables
        // "TmpOrders". A lone "*" leaves an empty prefix and so disables every dataset.
        if (entry.endsWith(QLatin1Char('*'))) {
            if (upper.startsWith(entry.left(entry.size() - 1).toUpper()))
                return true;
        } else if (RMSameText(entry, name)) {
            return true;
        }
    }
    return false;
}

void TRMDictionary::GetDataSets(platform::TStrings& list, bool all) const
{
    GetDataSets(list, *fieldAliases_, all);
}

// Gathers the candidates, filters them by the disabled and enabled lists, and then applies the
// aliases. The alias list is a parameter, so a list other than the dictionary's own can be used.
void TRMDictionary::GetDataSets(platform::TStrings& list, const TRMVariables& aliases, bool all) const
{
    platform::TStringList found;
    platform::TComponent* owner = report_ != nullptr ? report_->Owner() : nullptr;
    RMGetComponentsOfClass(owner, QStringLiteral("TRMDataset"), found, nullptr);
    if (!all) {
        TRMDataSetList& datasets = RMDataSetList();
        // The lock is held while walking the global dataset list, so that it does not change
        // between reading the count and reading an item.
        const QMutexLocker guard(&datasets.Lock());
        for (int i = 0; i < datasets.Count(); ++i) {
            auto* dataset = platform::DownCast<TRMDataset>(datasets.Items(i));
            if (dataset != nullptr && report_ != nullptr && dataset->ParentReport() == report_
                && found.IndexOfObject(dataset) < 0)
                found.AddObject(dataset->AliasName().isEmpty() ? dataset->Name() : dataset->AliasName(), dataset);
        }
    }
    // Runs backwards because entries are deleted on the way; the indexes still to be visited do
    // not shift. An empty enabled list sets no limit.
    for (int i = found.Count() - 1; i >= 0; --i) {
        const QString name = found.Strings(i);
        if (IsDisabled(name) || (!all && enabledDatasets_->Count() > 0 && enabledDatasets_->IndexOf(name) < 0)) {
            found.Delete(i);
            continue;
        }
        if (aliases.Count() > 0) {
            const int alias = aliases.IndexOfName(name);
            // As soon as there are any aliases, the list also works as a selection: a dataset
            // without an entry is left out, and one with an empty display name keeps its own.
            if (alias < 0) {
                found.Delete(i);
                continue;
            }
            const QString shown = platform::VarToStr(aliases.Items(alias)->Value());
            if (!shown.isEmpty())
                found.SetStrings(i, shown);
        }
    }
    found.Sort();
    list.Assign(found);
}

void TRMDictionary::GetDataSetFields(const QString& name, platform::TStrings& list) const
{
    GetDataSetFields(name, list, *fieldAliases_);
}

// Builds the shown field names in three steps: the data dictionary table, the given aliases, then
// the dataset's own alias lines. Later steps look fields up by the name the first step left, which
// may already be a replaced one.
void TRMDictionary::GetDataSetFields(const QString& name, platform::TStrings& list,
                                     const TRMVariables& aliases) const
{
    list.Clear();
    QString shownName;
    TRMDataset* dataset = FindDataSet(name, report_ != nullptr ? report_->Owner() : nullptr, shownName);
    if (dataset == nullptr)
        return;
    platform::TStringList fields;
    dataset->GetFieldsList(fields);
    if (!dataset->DictionaryKey().isEmpty() && report_ != nullptr && report_->DataDictionary() != nullptr)
        report_->DataDictionary()->GetVirtualFieldsName(dataset->DictionaryKey(), fields);
    struct TShown {
        QString name;
        QString display;
    };
    std::vector<TShown> shown;
    for (int i = 0; i < fields.Count(); ++i)
        shown.push_back({fields.Strings(i), QString()});
    if (aliases.Count() > 0) {
        for (int i = int(shown.size()) - 1; i >= 0; --i) {
            const int alias = aliases.IndexOfName(shownName + QStringLiteral(".\"") + shown[size_t(i)].name + '"');
            if (alias < 0)
                continue;
            const QString display = platform::VarToStr(aliases.Items(alias)->Value());
            // An empty display name hides the field, unlike in GetDataSets, where it keeps the
            // dataset under its own name. A field without an alias entry stays.
            if (display.isEmpty())
                shown.erase(shown.begin() + i);
            else
                shown[size_t(i)].display = display;
        }
    }
    const platform::TStrings& own = *dataset->FieldAlias();
    if (own.Count() > 0) {
        for (int i = int(shown.size()) - 1; i >= 0; --i) {
            const int line = own.IndexOfName(shown[size_t(i)].name);
            const QString value = line >= 0 ? own.ValueFromIndex(line).trimmed() : QString();
            // Once the dataset has alias lines of its own, they decide which fields remain: a
            // missing line, an empty value or one starting with "-" removes the field.
            if (line < 0 || value.isEmpty() || value.startsWith(QLatin1Char('-')))
                shown.erase(shown.begin() + i);
            else
                shown[size_t(i)].name = value;
        }
    }
    platform::TStringList result;
    // The dictionary's display name wins over the dataset's own alias when a field has both.
    for (const TShown& field : shown)
        result.Add(field.display.isEmpty() ? field.name : field.display);
    result.Sort();
    list.Assign(result);
}

TRMDataset* TRMDictionary::FindDataSet(const QString& name, platform::TComponent* owner, QString& shownName) const
{
    shownName = name;
    const auto lookup = [owner](const QString& path) -> platform::TComponent* {
        try {
            // A class-not-found error counts as not found here, so the search can go on with the
            // other names.
            return RMFindComponent(owner, path);
        } catch (const platform::EClassNotFound&) {
            return nullptr;
        }
    };
    const QString real = GetRealDataSetName(name);
    // The name is tried as given before its translation, so a component whose real name equals
    // another dataset's display name is found first. The alias search comes last.
    platform::TComponent* component = lookup(name);
    if (component == nullptr)
        component = lookup(real);
    auto* dataset = platform::DownCast<TRMDataset>(component);
    if (dataset == nullptr)
        dataset = RMFindDatasetByAlias(report_, real);
    if (dataset == nullptr)
        return nullptr;
    shownName = dataset->AliasName().isEmpty() ? dataset->Name() : dataset->AliasName();
    return dataset;
}

void TRMDictionary::AddDataSet(const TRMDataset& dataset, const QString& displayName)
{
    fieldAliases_->SetVariable(dataset.Name(), Variant(displayName));
}

void TRMDictionary::AddField(const TRMDataset& dataset, const QString& fieldName, const QString& displayName)
{
    // The key has the form Orders."Total", with the field in double quotes, which is how a dot
    // inside a field name stays apart from the separating one.
    fieldAliases_->SetVariable(dataset.Name() + QStringLiteral(".\"") + fieldName + QLatin1Char('"'),
                               Variant(displayName));
}

void TRMDictionary::Pack()
{
    PackAliasList(report_, *fieldAliases_);
}

void TRMDictionary::PackAliasList(TRMReport* report, TRMVariables& aliases)
{
    // Walks backwards so that a deletion does not make the loop skip an entry.
    for (int i = aliases.Count() - 1; i >= 0; --i) {
        const QString name = aliases.Items(i)->Name();
        const QString value = platform::VarToStr(aliases.Items(i)->Value());
        TRMDataset* dataset = nullptr;
        QString field;
        if (!value.isEmpty() && name.contains(QLatin1Char('.'))) {
            RMResolveDatasetAndField(report, name, dataset, field);
            if (dataset == nullptr || field.isEmpty())
                aliases.Delete(i);
        } else if (value.isEmpty()) {
            // The field "aa" is only a filler that completes the reference so that it can be
            // parsed. The test looks at the dataset alone and ignores the field.
            RMResolveDatasetAndField(report, name + QStringLiteral(".\"aa\""), dataset, field);
            if (dataset == nullptr)
                aliases.Delete(i);
        }
    }
}

// --- TRMDataDictionary -------------------------------------------------------

const platform::TClassInfo& TRMFieldFieldNames::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMFieldFieldNames>;
    // Built on the first call and shared by all later ones. The quoted names are the published
    // property names, so renaming one changes what stored forms must contain.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMFieldFieldNames"), platform::TPersistent::StaticClassInfo(),
        {
            P::String("TableName", &TRMFieldFieldNames::TableName, &TRMFieldFieldNames::SetTableName),
            P::String("FieldName", &TRMFieldFieldNames::FieldName, &TRMFieldFieldNames::SetFieldName),
            P::String("FieldAlias", &TRMFieldFieldNames::FieldAlias, &TRMFieldFieldNames::SetFieldAlias),
            P::Object("DataSet", &TRMFieldFieldNames::DataSet, &TRMFieldFieldNames::SetDataSet),
        });
    return info;
}

// Copies the dataset pointer as it is, without registering for its removal. An owner that needs to
// hear of the removal must set the dataset through its own setter, as TRMDataDictionary does.
void TRMFieldFieldNames::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMFieldFieldNames>(source)) {
        tableName_ = other->tableName_;
        fieldName_ = other->fieldName_;
        fieldAlias_ = other->fieldAlias_;
        dataSet_ = other->dataSet_;
        return;
    }
    platform::TPersistent::Assign(source);
}

const platform::TClassInfo& TRMDataDictionary::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMDataDictionary>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMDataDictionary>(
        QStringLiteral("TRMDataDictionary"), platform::TComponent::StaticClassInfo(),
        {
            P::Object("FieldFieldNames", &TRMDataDictionary::FieldFieldNames, &TRMDataDictionary::SetFieldFieldNames),
        });
    return info;
}

TRMDataDictionary::TRMDataDictionary(platform::TComponent* owner)
    : platform::TComponent(owner)
    , fieldFieldNames_(std::make_unique<TRMFieldFieldNames>())
{
}

TRMDataDictionary::~TRMDataDictionary() = default;

void TRMDataDictionary::SetFieldFieldNames(TRMFieldFieldNames* value)
{
    if (value == nullptr || value == fieldFieldNames_.get())
        return;
    // Assign would overwrite the dataset pointer, and SetDataSet would then no longer know which
    // one to release. The old pointer is therefore put back first, and SetDataSet makes the change
    // from old to new.
    const platform::TDataSet* old = fieldFieldNames_->DataSet();
    fieldFieldNames_->Assign(value);
    fieldFieldNames_->SetDataSet(const_cast<platform::TDataSet*>(old));
    SetDataSet(value->DataSet());
}

void TRMDataDictionary::SetDataSet(platform::TDataSet* value)
{
    platform::TDataSet* table = fieldFieldNames_->DataSet();
    RMReplaceReference(this, table, value);
    fieldFieldNames_->SetDataSet(table);
}

void TRMDataDictionary::Notification(platform::TComponent* component, platform::TOperation operation)
{
    platform::TComponent::Notification(component, operation);
    // Drops the pointer when the dataset is being removed; otherwise the next lookup would use a
    // destroyed object.
    if (operation == platform::TOperation::opRemove && component == fieldFieldNames_->DataSet())
        fieldFieldNames_->SetDataSet(nullptr);
}

namespace {

// Moves the table to the first row whose two columns equal the two texts.
bool LocateRow(platform::TDataSet& table, const QString& column1, const QString& value1, const QString& column2,
               const QString& value2, Qt::CaseSensitivity cs)
{
    const platform::TField* first = table.FindField(column1);
    const platform::TField* second = table.FindField(column2);
    if (first == nullptr || second == nullptr)
        return false;
    // A plain scan from the first row that leaves the table on the match, which callers rely on to
    // read other columns. After a failed search the table stands at its end, and its earlier
    // position is not restored.
    for (table.First(); !table.Eof(); table.Next())
        if (first->AsString().compare(value1, cs) == 0 && second->AsString().compare(value2, cs) == 0)
            return true;
    return false;
}

} // namespace

bool TRMDataDictionary::GetRealFieldName(const QString& key, const QString& displayName, QString& realName) const
{
    platform::TDataSet* table = fieldFieldNames_->DataSet();
    // A closed table counts as no answer here, whereas GetVirtualFieldsName opens it.
    if (table == nullptr || !table->Active())
        return false;
    if (!LocateRow(*table, fieldFieldNames_->TableName(), key, fieldFieldNames_->FieldAlias(), displayName,
                   Qt::CaseInsensitive))
        return false;
    const platform::TField* field = table->FindField(fieldFieldNames_->FieldName());
    if (field == nullptr)
        return false;
    realName = field->AsString();
    return true;
}

void TRMDataDictionary::GetVirtualFieldsName(const QString& key, platform::TStrings& list) const
{
    platform::TDataSet* table = fieldFieldNames_->DataSet();
    if (table == nullptr)
        return;
    if (!table->Active())
        table->Open();
    const platform::TField* alias = table->FindField(fieldFieldNames_->FieldAlias());
    if (alias == nullptr)
        return;
    // Replaces real names by display names in place; names without a row stay as they are. Each
    // name starts a new scan, so the work grows with fields times rows. The alias field reads
    // whichever row LocateRow stopped on.
    for (int i = 0; i < list.Count(); ++i)
        if (LocateRow(*table, fieldFieldNames_->TableName(), key, fieldFieldNames_->FieldName(), list.Strings(i),
                      Qt::CaseSensitive))
            list.SetStrings(i, alias->AsString());
}

} // namespace zivurozuzidev
