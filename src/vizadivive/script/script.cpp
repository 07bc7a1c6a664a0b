/*
 * Holds a script's symbol table and drives its compile, run, call and evaluate cycle. Entries keep
 * registration order and, for variables, a folded-name index; lookup goes from a script up through
 * its parents. Source lines go through a compiler from the installed factory into an intermediate
 * form, and from there into the statement tree that Execute runs. Each table change gives the
 * script a new generation number, which Evaluate uses to tell whether a cached compiled expression
 * still fits. Items carry an owner tag, so host items, module items and compiled items can be
 * removed separately. A compiler factory must be installed before anything is compiled.
 */
#include "vizadivive/script/script.h"


#include "platform/runtime/exceptions.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_statements.h"
#include "vizadivive/script/script_tools.h"
#include "vizadivive/script/script_xml.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <new>
#include <optional>

namespace vizadivive {

using platform::TObject;

// ------------------------------------------------------------------ messages

TfsMessages& fsMessages()
{
    static TfsMessages messages;
    return messages;
}

namespace {

// Pairs a message's key with a pointer to the member holding its text, so one table serves both
// setting by key and listing the keys.
struct MessageKey {
    const char* key;
    QString TfsMessages::*text;
};

const MessageKey kMessageKeys[] = {
    {"SLangNotFound", &TfsMessages::SLangNotFound},
    {"SInvalidLanguage", &TfsMessages::SInvalidLanguage},
    {"SIdRedeclared", &TfsMessages::SIdRedeclared},
    {"SUnknownType", &TfsMessages::SUnknownType},
    {"SIncompatibleTypes", &TfsMessages::SIncompatibleTypes},
    {"SIdUndeclared", &TfsMessages::SIdUndeclared},
    {"SClassRequired", &TfsMessages::SClassRequired},
    {"SIndexRequired", &TfsMessages::SIndexRequired},
    {"SStringError", &TfsMessages::SStringError},
    {"SClassError", &TfsMessages::SClassError},
    {"SArrayRequired", &TfsMessages::SArrayRequired},
    {"SVarRequired", &TfsMessages::SVarRequired},
    {"SNotEnoughParams", &TfsMessages::SNotEnoughParams},
    {"STooManyParams", &TfsMessages::STooManyParams},
    {"SLeftCantAssigned", &TfsMessages::SLeftCantAssigned},
    {"SForError", &TfsMessages::SForError},
    {"SEventError", &TfsMessages::SEventError},
};

// Held by pointer because null has two meanings: not created yet, or already freed.
// ModuleListFreed tells them apart.
std::unique_ptr<std::vector<TfsRTTIModuleClass>>& ModuleList()
{
    static std::unique_ptr<std::vector<TfsRTTIModuleClass>> list;
    return list;
}

bool& ModuleListFreed()
{
    static bool freed = false;
    return freed;
}

TfsCompilerFactory& CompilerFactory()
{
    static TfsCompilerFactory factory;
    return factory;
}

} // namespace

// The key must match exactly, including case. An unknown key changes nothing and gives false.
bool fsSetMessage(const QString& key, const QString& text)
{
    for (const MessageKey& k : kMessageKeys) {
        if (key == QLatin1String(k.key)) {
            fsMessages().*k.text = text;
            return true;
        }
    }
    return false;
}

QStringList fsMessageKeys()
{
    QStringList keys;
    for (const MessageKey& k : kMessageKeys)
        keys << QLatin1String(k.key);
    return keys;
}

// Creates the list on first use. After fsFreeRegisteredRTTIModules it stays null, so callers must
// check the result, as AddRTTI does.
std::vector<TfsRTTIModuleClass>* fsRegisteredRTTIModules()
{
    if (!ModuleList() && !ModuleListFreed())
        ModuleList() = std::make_unique<std::vector<TfsRTTIModuleClass>>();
    return ModuleList().get();
}

void fsFreeRegisteredRTTIModules()
{
    ModuleList().reset();
    // Without this flag the next request would quietly build a new, empty list.
    ModuleListFreed() = true;
}

void fsSetCompilerFactory(TfsCompilerFactory factory)
{
    CompilerFactory() = std::move(factory);
}

// ----------------------------------------------------------------- TfsScript

const platform::TClassInfo& TfsScript::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfsScript"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

namespace {

// One counter serves all scripts, so no two ever share a number. A new script that happens to get
// the address of a destroyed one therefore still differs from it in Evaluate's cache check.
quint64 NextGeneration()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

size_t qHash(const TfsTextKey& key, size_t seed) noexcept
{
    // FNV-1a over the UTF-16 units.
    quint64 hash = 14695981039346656037ull ^ seed;
    for (const QChar c : key.text) {
        // Mixes a whole 16-bit unit per step rather than single bytes. The key is expected to be
        // folded already if names are to match regardless of case.
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return size_t(hash);
}

// One cached expression. The function pointer points into the script held beside it, so the two
// must live and die together.
struct TfsScript::EvaluateEntry {
    std::unique_ptr<TfsScript> script;
    TfsProcVariable* function = nullptr;
    QString language;
    // The scripts the expression was compiled against, base first, each
    // with the generation it had.
    std::vector<std::pair<const TfsScript*, quint64>> chain;
};

TfsScript::TfsScript(platform::TComponent* AOwner)
    : platform::TComponent(AOwner)
    , statement_(std::make_unique<TfsStatement>(this, QString(), QString()))
    , includePath_{QString()}
    , generation_(NextGeneration())
{
}

// Must run on every change to the table; otherwise Evaluate could reuse an expression bound to
// items that are gone or now hidden.
void TfsScript::Changed()
{
    generation_ = NextGeneration();
}

TfsScript::~TfsScript()
{
    // Clear leaves module items in place, so ClearRTTI has to follow to take those out.
    Clear();
    ClearRTTI();
    // What is left (references, items of other owners) goes in reverse order of adding.
    while (!entries_.empty())
        entries_.pop_back();
}

void TfsScript::Index(const QString& nameKey, TObject* object)
{
    Changed();
    // Objects that are not variables, such as the modules themselves, stay reachable by position
    // through Items but never by name.
    if (auto* v = dynamic_cast<TfsCustomVariable*>(object))
        index_[TfsTextKey{nameKey}].push_back(v);
}

// Removing the newest holder of a name makes the one before it visible again: with a and b both
// under one name, lookup gives b, and after b is removed it gives a.
void TfsScript::Unindex(const QString& nameKey, TObject* object)
{
    Changed();
    auto it = index_.find(TfsTextKey{nameKey});
    if (it == index_.end())
        return;
    auto& list = it.value();
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    if (list.empty())
        index_.erase(it);
}

void TfsScript::Add(const QString& Name, std::unique_ptr<TObject> Item)
{
    // The tag current at this moment decides which later RemoveItems, Clear or ClearRTTI call
    // takes the item out.
    if (auto* v = dynamic_cast<TfsCustomVariable*>(Item.get()))
        v->SetAddedBy(addedBy_);
    // The raw pointer is taken first, because Item is empty once ownership has moved into the
    // entry.
    TObject* object = Item.get();
    entries_.push_back({platform::NameKey(Name), object, std::move(Item)});
    Index(entries_.back().nameKey, object);
}

// The entry has no owner pointer, so the caller keeps ownership and must keep the item alive while
// it is listed. Clear and RemoveItems leave such entries alone, and the item's owner tag is not
// touched.
void TfsScript::AddReference(const QString& Name, TfsCustomVariable* Item)
{
    entries_.push_back({platform::NameKey(Name), Item, nullptr});
    Index(entries_.back().nameKey, Item);
}

// Gives ownership back to the caller. Null means either that the item was not found or that it was
// listed only by reference; in the second case the entry is still removed.
std::unique_ptr<TObject> TfsScript::Remove(TObject* Item)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->object == Item) {
            std::unique_ptr<TObject> owned = std::move(it->owned);
            Unindex(it->nameKey, Item);
            entries_.erase(it);
            return owned;
        }
    }
    return nullptr;
}

TObject* TfsScript::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        platform::RaiseListIndexError<platform::EListError>(Index);
    return entries_[size_t(Index)].object;
}

namespace {

// The folded name (platform::NameKey) as the table's key. Hosts look names
// up for every row, so a short name is folded on the stack, not allocated.
class FoldedName {
public:
    explicit FoldedName(const QString& name)
    {
        const qsizetype size = name.size();
        // Names of up to 64 units fit the buffer; a name of 65 takes the allocating path.
        if (size > qsizetype(std::size(buffer_))) {
            key_ = platform::NameKey(name);
            return;
        }
        const QChar* text = name.constData();
        for (qsizetype i = 0; i < size; ++i)
            buffer_[i] = platform::FoldNameChar(text[i].unicode());
        // fromRawData does not copy: the key reads straight from buffer_, so it must not be used
        // after this object is gone.
        key_ = QString::fromRawData(reinterpret_cast<const QChar*>(buffer_), size);
    }
    // A copy's key would still point into the buffer of the object it was copied from.
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;
    const QString& Key() const { return key_; }

private:
    char16_t buffer_[64];
    QString key_;
};

} // namespace

// Looks in this script alone. When several items share the name, the last one added wins.
TfsCustomVariable* TfsScript::FindLocal(const QString& Name) const
{
    const FoldedName folded(Name);
    auto it = index_.constFind(TfsTextKey{folded.Key()});
    return it == index_.constEnd() || it->empty() ? nullptr : it->back();
}

TfsCustomVariable* TfsScript::Find(const QString& Name) const
{
    // Folded once and reused for every script on the way up. An item in a nearer script hides one
    // of the same name in a parent.
    const FoldedName name(Name);
    const TfsTextKey key{name.Key()};
    for (const TfsScript* s = this; s; s = s->parent_) {
        auto it = s->index_.constFind(key);
        if (it != s->index_.constEnd() && !it->empty())
            return it->back();
    }
    return nullptr;
}

TfsClassVariable* TfsScript::FindClass(const QString& Name) const
{
    // The search stops at the first item with that name. If that is not a class, the result is
    // null even when a parent has a class so named.
    return dynamic_cast<TfsClassVariable*>(Find(Name));
}

void TfsScript::EraseEntries(const std::function<bool(const Entry&)>& select)
{
    // Goes backwards, so erasing an entry does not shift those still to be visited, and later
    // additions are freed before earlier ones.
    for (size_t i = entries_.size(); i-- > 0;) {
        // Freeing an entry may remove others through its destructor, so the index is checked
        // again. If ten entries shrink to four while i is 9, the steps 8 down to 4 are skipped.
        if (i >= entries_.size() || !select(entries_[i]))
            continue;
        Entry entry = std::move(entries_[i]);
        entries_.erase(entries_.begin() + qsizetype(i));
        Unindex(entry.nameKey, entry.object);
        // The entry is freed here, after it left the table, so that nothing
        // its destructor does can find it again.
    }
}

namespace {

// Memory that runs out outside any try … except leaves the script as the
// same error the string cap raises, not as a bare std::bad_alloc.
template <class F>
decltype(auto) OutOfMemoryAsError(F&& run)
{
    // Other exceptions pass through unchanged.
    try {
        return run();
    } catch (const std::bad_alloc&) {
        platform::RaiseOutOfMemory();
    }
}

} // namespace

void TfsScript::ClearStatements()
{
    statement_->FreeAllItems();
    // The recorded line numbers belong to the statements just freed, so they go with them.
    unitLines_.clear();
}

// Drops what the script owns except the modules and their items, so a following compile need not
// register those again. References stay too.
void TfsScript::Clear()
{
    EraseEntries([](const Entry& e) {
        if (!e.owned)
            return false;
        if (dynamic_cast<TfsRTTIModule*>(e.object))
            return false;
        auto* v = dynamic_cast<TfsCustomVariable*>(e.object);
        // An owned object that is not a variable gives a null v and is therefore erased.
        return !(v && v->AddedBy() == TfsModuleMarker);
    });
    ClearStatements();
    errorPos_.clear();
    errorMsg_.clear();
    errorUnit_.clear();
}

void TfsScript::ClearRTTI()
{
    if (!rttiAdded_)
        return;
    // Selects by type and tag and, unlike Clear, does not ask whether the entry owns its object.
    EraseEntries([](const Entry& e) {
        if (dynamic_cast<TfsRTTIModule*>(e.object))
            return true;
        auto* v = dynamic_cast<TfsCustomVariable*>(e.object);
        return v && v->AddedBy() == TfsModuleMarker;
    });
    rttiAdded_ = false;
}

// Takes out only owned variables with this tag. Statements stay, so use ClearItems when the
// compiled program may refer to the removed items.
void TfsScript::RemoveItems(TfsOwnerTag Owner)
{
    EraseEntries([Owner](const Entry& e) {
        auto* v = dynamic_cast<TfsCustomVariable*>(e.object);
        return e.owned && v && v->AddedBy() == Owner;
    });
}

void TfsScript::ClearItems(TfsOwnerTag Owner)
{
    RemoveItems(Owner);
    ClearStatements();
}

void TfsScript::AddRTTI()
{
    if (rttiAdded_)
        return;
    // The modules' items carry the module marker; whatever the host had set
    // before is its own again afterwards, also when a module raised.
    const QScopedValueRollback<TfsOwnerTag> owner(addedBy_, TfsModuleMarker);
    // A null list, after the modules were freed at shutdown, is not an error: nothing is added,
    // yet the script still counts as having its RTTI.
    if (std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules()) {
        // The factory call finishes before Add starts, so whatever a module registers while being
        // created stands before the module itself in the table.
        for (const TfsRTTIModuleClass& moduleClass : *modules)
            Add(QString(), moduleClass(this));
    }
    rttiAdded_ = true;
}

// ---------------------------------------------------------- compile and run

bool TfsScript::CompileWith(TfsCompiler& compiler, bool buildObjects)
{
    QString text = lines_.join(QStringLiteral("\r\n"));
    // Every line ends with a break, the last one too: lines a and b become "a\r\nb\r\n". An empty
    // list stays empty text.
    if (!lines_.isEmpty())
        text += QStringLiteral("\r\n");
    // With buildObjects false the work stops at the intermediate form, which is all GetILCode
    // needs.
    if (compiler.MakeILScript(text) && buildObjects)
        compiler.ParseILScript();
    // Success is judged by the error text rather than by return values, so callers must clear
    // errorMsg_ before they start.
    if (!errorMsg_.isEmpty())
        return false;
    errorPos_.clear();
    return true;
}

namespace {

std::unique_ptr<TfsCompiler> CompilerFor(TfsScript* script)
{
    std::unique_ptr<TfsCompiler> compiler = CompilerFactory() ? CompilerFactory()(script) : nullptr;
    // A missing factory, a factory that gives null and a language the compiler does not know all
    // end in the same error.
    if (!compiler || !compiler->SelectLanguage(script->SyntaxType())) {
        // Works on a copy, because replace changes the string in place and the shared message must
        // keep its placeholder for the next error.
        QString message = fsMessages().SLangNotFound;
        throw platform::Exception(message.replace(QStringLiteral("%s"), script->SyntaxType()));
    }
    return compiler;
}

} // namespace

bool TfsScript::Compile()
{
    errorMsg_.clear();
    std::unique_ptr<TfsCompiler> compiler = CompilerFor(this);
    return CompileWith(*compiler, true);
}

void TfsScript::ResetControlFlags()
{
    breakCalled_ = false;
    continueCalled_ = false;
    exitCalled_ = false;
    terminated_ = false;
}

void TfsScript::Execute()
{
    // Also discards an earlier Terminate: one called before the run starts does not stop it.
    ResetControlFlags();
    isRunning_ = true;
    mainProg_ = true;
    // A break or continue outside any loop ends the main program; nothing of
    // it may reach the next run.
    const platform::TScopeExit reset([this] {
        ResetControlFlags();
        isRunning_ = false;
    });
    OutOfMemoryAsError([this] { statement_->Execute(); });
}

// False means the compile failed and nothing was executed; the reason is in the error text. Errors
// raised while running leave as exceptions.
bool TfsScript::Run()
{
    const bool ok = Compile();
    if (ok)
        Execute();
    return ok;
}

bool TfsScript::GetILCode(platform::TStream& Stream)
{
    errorMsg_.clear();
    std::unique_ptr<TfsCompiler> compiler = CompilerFor(this);
    const bool ok = CompileWith(*compiler, false);
    // The stream is not written to when the compile fails.
    if (ok)
        compiler->ILScript().SaveToStream(Stream);
    return ok;
}

// Skips the source text and builds the statements from stored intermediate code. The syntax type
// must still name a known language, as CompilerFor raises otherwise.
bool TfsScript::SetILCode(platform::TStream& Stream)
{
    errorMsg_.clear();
    std::unique_ptr<TfsCompiler> compiler = CompilerFor(this);
    compiler->ILScript().LoadFromStream(Stream);
    compiler->ParseILScript();
    if (!errorMsg_.isEmpty())
        return false;
    errorPos_.clear();
    return true;
}

void TfsScript::Terminate()
{
    exitCalled_ = true;
    terminated_ = true;
    // Each procedure's program keeps its own control flags, so setting them here alone would not
    // reach a procedure that is running. Parent scripts are not touched.
    for (const Entry& e : entries_) {
        if (auto* proc = dynamic_cast<TfsProcVariable*>(e.object))
            proc->Prog()->Terminate();
    }
}

namespace {

// Null when the name is missing or belongs to something other than a script procedure.
TfsProcVariable* ProcOf(const TfsScript* script, const QString& name, bool global)
{
    return dynamic_cast<TfsProcVariable*>(global ? script->Find(name) : script->FindLocal(name));
}

void AssignParams(TfsProcVariable* func, const Variant& params)
{
    // Anything but an array means no arguments, and the parameters keep the values they had.
    if (!params.IsArray())
        return;
    const int low = platform::VarArrayLowBound(params, 1);
    const int high = platform::VarArrayHighBound(params, 1);
    // Array bounds need not start at 0: with bounds 1 to 3, elements 1, 2 and 3 go to parameters
    // 0, 1 and 2.
    for (int i = low; i <= high; ++i)
        func->Params(i - low)->SetValue(platform::VarArrayGet(params, {i}));
}

} // namespace

Variant TfsScript::CallFunction(const QString& Name, const Variant& Params, bool sGlobal)
{
    return CallFunction2(ProcOf(this, Name, sGlobal), Params);
}

Variant TfsScript::CallFunction1(const QString& Name, Variant& Params, bool sGlobal)
{
    TfsProcVariable* func = ProcOf(this, Name, sGlobal);
    const Variant result = CallFunction2(func, Params);
    // Copies every parameter back into the array after the call, not just those declared as var,
    // so the caller sees what the function changed.
    if (func && Params.IsArray()) {
        const int low = platform::VarArrayLowBound(Params, 1);
        const int high = platform::VarArrayHighBound(Params, 1);
        for (int i = low; i <= high; ++i)
            platform::VarArrayPut(Params, func->Params(i - low)->GetValue(), {i});
    }
    return result;
}

Variant TfsScript::CallFunction2(TfsProcVariable* Func, const Variant& Params)
{
    // An unknown function gives Null, which the caller cannot tell from a function that returned
    // Null.
    if (!Func)
        return Variant::Null();
    return OutOfMemoryAsError([Func, &Params] {
        AssignParams(Func, Params);
        // Reading the value is what runs the function, so the parameters must be set before it.
        return Func->GetValue();
    });
}

namespace {

// Wraps an expression in a function of the given language, whose name must match the one Evaluate
// looks up. In pascalscript, "1 + 2" becomes "function fsEvaluateFUNC: Variant; begin Result := 1
// + 2 end; begin end.". The language must come in lower case; an unknown one gives empty text.
QString EvaluateFunctionText(const QString& language, const QString& expression)
{
    if (language == QLatin1String("pascalscript"))
        return QStringLiteral("function fsEvaluateFUNC: Variant; begin Result := ") + expression
            + QStringLiteral(" end; begin end.");
    if (language == QLatin1String("c++script"))
        return QStringLiteral("Variant fsEvaluateFUNC() { return ") + expression + QStringLiteral("; } {}");
    if (language == QLatin1String("basicscript"))
        return QStringLiteral("function fsEvaluateFUNC\r\nreturn ") + expression + QStringLiteral("\r\nend function");
    if (language == QLatin1String("jscript"))
        return QStringLiteral("function fsEvaluateFUNC() { return (") + expression + QStringLiteral("); }");
    return QString();
}

} // namespace

// Compiles the expression as a function in a child script, so that it sees the names of the base
// script and its parents, then calls it. The compiled child is cached under the expression's text.
Variant TfsScript::Evaluate(const QString& Expression)
{
    evaluteRiseError_ = false;
    // While a procedure is running, its program is the base, so the expression can use that
    // procedure's local names.
    TfsScript* base = progRunning_ ? progRunning_ : this;
    // The compiled form holds items of the scripts it was compiled against;
    // it serves while each of them still has the generation it had then.
    const auto compiledAgainstBase = [base](const EvaluateEntry& entry) {
        size_t i = 0;
        for (const TfsScript* s = base; s; s = s->parent_, ++i) {
            // Recorded pointers are only compared, never followed, so a script destroyed since
            // then does no harm here.
            if (i >= entry.chain.size() || entry.chain[i].first != s || entry.chain[i].second != s->generation_)
                return false;
        }
        // Catches a chain that has become shorter: three scripts recorded and two found now leaves
        // i at 2, which is no match.
        return i == entry.chain.size();
    };

    // A shared copy keeps the compiled script alive during the call, even if a nested Evaluate
    // pushes it out of the cache.
    std::shared_ptr<EvaluateEntry> entry;
    if (const std::shared_ptr<EvaluateEntry>* cached = evaluateCache_.object(TfsTextKey{Expression}))
        entry = *cached;
    if (!entry || entry->language != syntaxType_ || !compiledAgainstBase(*entry)) {
        entry.reset();
        std::vector<std::pair<const TfsScript*, quint64>> chain;
        // Recorded before compiling, so any change the compile might make to these scripts leaves
        // the entry outdated rather than wrongly current.
        for (const TfsScript* s = base; s; s = s->parent_)
            chain.emplace_back(s, s->generation_);
        auto fresh = std::make_unique<TfsScript>();
        fresh->SetParent(base);
        fresh->SetOnGetVarValue(base->OnGetVarValue());
        // Otherwise the child finds the module items through its parent, and a second set would be
        // wasted work.
        if (!base->RTTIAdded())
            fresh->AddRTTI();
        fresh->SetSyntaxType(syntaxType_);
        const QString text = EvaluateFunctionText(syntaxType_.toLower(), Expression);
        fresh->SetLines(text.isEmpty() ? QStringList() : QStringList{text});
        {
            const QScopedValueRollback<TfsRunLineEvent> runLine(onRunLine_, nullptr);
            if (!fresh->Compile()) {
                // A failed compile is reported through this flag, with the error text as the
                // result. Callers must check it, since the text alone looks like an ordinary
                // string value.
                evaluteRiseError_ = true;
                evaluateCache_.remove(TfsTextKey{Expression});
                return Variant(fresh->ErrorMsg());
            }
        }
        auto compiled = std::make_shared<EvaluateEntry>();
        // Moving the unique_ptr below does not move the script itself, so this pointer stays
        // valid. If it is null, the final call gives Null.
        compiled->function = dynamic_cast<TfsProcVariable*>(fresh->FindLocal(QStringLiteral("fsEvaluateFUNC")));
        compiled->script = std::move(fresh);
        compiled->language = syntaxType_;
        compiled->chain = std::move(chain);
        entry = compiled;
        evaluateCache_.insert(TfsTextKey{Expression}, new std::shared_ptr<EvaluateEntry>(std::move(compiled)));
    }
    // The expression's own lines are not reported to this script's handler.
    std::optional<QScopedValueRollback<TfsRunLineEvent>> runLine;
    if (onRunLine_)
        runLine.emplace(onRunLine_, nullptr);
    return CallFunction2(entry->function, Variant::Null());
}

Variant TfsScript::Variables(const QString& Name) const
{
    TfsCustomVariable* item = Find(Name);
    return item ? item->GetValue() : Variant::Null();
}

// Assigns to the nearest item of that name, which may belong to a parent script. Only an unknown
// name creates a new variable, and that one is added here.
void TfsScript::SetVariables(const QString& Name, const Variant& Value)
{
    if (TfsCustomVariable* item = Find(Name))
        item->SetValue(Value);
    else
        AddVariable(Name, QStringLiteral("Variant"), Value);
}

void TfsScript::AddCodeLine(const QString& UnitName, const QString& APos)
{
    bool ok = false;
    // The line is the part before the colon, so "12:5" gives 12. A position without a leading
    // number is ignored.
    const int line = APos.section(QLatin1Char(':'), 0, 0).toInt(&ok);
    if (ok)
        unitLines_[UnitName].insert(line);
}

bool TfsScript::IsExecutableLine(int LineN, const QString& UnitName) const
{
    auto it = unitLines_.constFind(UnitName);
    return it != unitLines_.constEnd() && it->contains(LineN);
}

void TfsScript::LoopPassed()
{
    // The clock is read every 64 passes, the handler called every 20 ms.
    if ((++loopPasses_ & 63) != 0)
        return;
    // The steady clock is unaffected by changes to the system time, which could otherwise hold the
    // handler back or call it too often.
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (now - lastBusyMs_ < 20)
        return;
    // Stored before the call, so the 20 ms count from the start of the handler.
    lastBusyMs_ = now;
    // Only the nearest handler up the parent chain is called.
    for (TfsScript* s = this; s; s = s->parent_) {
        if (s->onBusy_) {
            s->onBusy_();
            return;
        }
    }
}

void TfsScript::NotifyRunLine(const QString& UnitName, const QString& SourcePos)
{
    for (TfsScript* s = this; s; s = s->parent_) {
        if (s->onRunLine_) {
            // Passes this rather than s, so a parent's handler learns which script is actually
            // running the line.
            s->onRunLine_(this, UnitName, SourcePos);
            return;
        }
    }
}

// -------------------------------------------------------------- registration

void TfsScript::AddType(const QString& TypeName, TfsVarType ParentType)
{
    // Find also searches the parents, so a name known there blocks the new type; the first
    // registration stands.
    if (Find(TypeName))
        return;
    Add(TypeName, std::make_unique<TfsTypeVariable>(TypeName, ParentType, TypeName));
}

// Gives null when the name is already taken by any item, class or not, here or in a parent.
TfsClassVariable* TfsScript::AddClass(const platform::TClassInfo& AClass, const QString& Ancestor)
{
    if (Find(AClass.ClassName()))
        return nullptr;
    auto cls = std::make_unique<TfsClassVariable>(AClass, Ancestor, this);
    TfsClassVariable* result = cls.get();
    Add(AClass.ClassName(), std::move(cls));
    // The default property is copied at this moment, so an ancestor has to be registered before
    // its descendants.
    if (auto* ancestor = dynamic_cast<TfsClassVariable*>(Find(Ancestor)))
        result->SetDefProperty(ancestor->DefProperty());
    return result;
}

void TfsScript::AddConst(const QString& Name, const QString& Typ, const Variant& Value)
{
    if (Find(Name))
        return;
    auto v = std::make_unique<TfsVariable>(Name, fsTypeNameToVarType(Typ, this), Typ);
    // Null registers a value not yet known; only a real value is converted to the kind.
    if (!Value.IsNull())
        v->SetValue(Value);
    v->SetIsReadOnly(true);
    Add(Name, std::move(v));
}

void TfsScript::AddVariable(const QString& Name, const QString& Typ, const Variant& Value)
{
    if (Find(Name))
        return;
    auto v = std::make_unique<TfsVariable>(Name, fsTypeNameToVarType(Typ, this), Typ);
    if (!Value.IsNull())
        v->SetValue(Value);
    v->SetOnGetVarValue(onGetVarValue_);
    Add(Name, std::move(v));
}

void TfsScript::AddObject(const QString& Name, TObject* Obj)
{
    // A null object is still registered, typed as TObject. As with AddVariable, a name already in
    // use makes this do nothing.
    AddVariable(Name, Obj ? Obj->ClassName() : QStringLiteral("TObject"), fsObjectValue(Obj));
}

namespace {

void AddEnumValues(TfsScript* script, const QString& Typ, const QString& Names, bool asSet)
{
    // There is no check for an existing name, unlike AddConst: a value added again hides the
    // earlier one.
    script->Add(Typ, std::make_unique<TfsVariable>(Typ, fvtEnum, Typ));
    int i = 0;
    for (const QString& raw : Names.split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        Variant value;
        if (!asSet)
            value = Variant(i);
        else if (i < 31)
            value = Variant(1 << i);
        else
            value = Variant(i < 63 ? qint64(1) << i : qint64(0));
        auto v = std::make_unique<TfsVariable>(name, fvtEnum, Typ);
        v->SetValue(value);
        v->SetIsReadOnly(true);
        script->Add(name, std::move(v));
        ++i;
    }
}

} // namespace

void TfsScript::AddEnum(const QString& Typ, const QString& Names)
{
    AddEnumValues(this, Typ, Names, false);
}

void TfsScript::AddEnumSet(const QString& Typ, const QString& Names)
{
    AddEnumValues(this, Typ, Names, true);
}

void TfsScript::AddMethod(const QString& Syntax, TfsCallMethodNewEvent CallEvent, const QString& Category,
                          const QString& Description)
{
    auto m = std::make_unique<TfsMethodHelper>(Syntax, this, nullptr);
    m->SetOnCallNew(std::move(CallEvent));
    m->SetDescription(Description.isEmpty() ? m->Name() : Description);
    m->SetCategory(Category);
    // The name is copied out first. Inside the call, the order of the arguments is not fixed, and
    // m could already be empty when its name is read.
    const QString name = m->Name();
    Add(name, std::move(m));
}

void TfsScript::AddMethod(const QString& Syntax, TfsCallMethodEvent CallEvent, const QString& Category,
                          const QString& Description)
{
    // Differs from the overload above only in the kind of handler it stores.
    auto m = std::make_unique<TfsMethodHelper>(Syntax, this, nullptr);
    m->SetOnCall(std::move(CallEvent));
    m->SetDescription(Description.isEmpty() ? m->Name() : Description);
    m->SetCategory(Category);
    const QString name = m->Name();
    Add(name, std::move(m));
}

// Makes a form and its child components known to scripts. Form must not be null, because its class
// name is read at once.
void TfsScript::AddComponent(platform::TComponent* Form)
{
    TfsClassVariable* cls = FindClass(Form->ClassName());
    if (!cls) {
        const platform::TClassInfo& info = Form->ClassInfo();
        static const char* const containers[] = {"TForm", "TDataModule", "TFrame"};
        for (const char* container : containers) {
            if (info.InheritsFrom(QLatin1String(container))) {
                // An unregistered class is added as a descendant of the first container type it
                // inherits from.
                cls = AddClass(info, QLatin1String(container));
                break;
            }
        }
        // Reached when the class descends from none of the containers, or when its name is taken
        // by something that is not a class. Nothing is registered then.
        if (!cls)
            return;
    }
    // The children become members of the class, not of this one object, so forms of the same class
    // share them.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        cls->AddComponentMember(Form->Components(i));
    AddObject(Form->Name(), Form);
}

void TfsScript::AddForm(platform::TComponent* Form)
{
    AddComponent(Form);
}

// ------------------------------------------------------------ created objects

TObject* TfsScript::AdoptObject(std::unique_ptr<TObject> object)
{
    createdObjects_.push_back(std::move(object));
    return createdObjects_.back().get();
}

// Passes ownership to the caller. Null means the script does not own the object.
std::unique_ptr<TObject> TfsScript::ReleaseObject(TObject* object)
{
    for (auto it = createdObjects_.begin(); it != createdObjects_.end(); ++it) {
        if (it->get() == object) {
            // Moved out before the erase, which would otherwise destroy the object.
            std::unique_ptr<TObject> released = std::move(*it);
            createdObjects_.erase(it);
            return released;
        }
    }
    return nullptr;
}

bool TfsScript::FreeObject(TObject* object)
{
    // The returned owner is a temporary, so the object is destroyed at the end of this statement,
    // after it has left the list. An object the script does not own is left alone and gives false.
    return ReleaseObject(object) != nullptr;
}

} // namespace vizadivive
