/*
 * Evaluates script expressions token by token and resolves the names in them. Evaluation starts
 * with the first token already current: Evaluate climbs by operator priority and hands names to
 * Designator, which follows calls, indexes and dots. Names are looked up in the private registry,
 * then the shared one, then the host's hook, and what a registry finds is remembered per token in
 * the parsed text. Argument lists evaluate expressions again, so argument records, evaluation
 * depth and parser states nest and must be put back when an error passes through.
 */
#include "zivurozuzidev/script/interpreter_expression.h"

#include "platform/runtime/names.h"
#include "zivurozuzidev/script/script_arrays.h"
#include "zivurozuzidev/script/script_records.h"

#include <pthread.h>

namespace zivurozuzidev {

using platform::TVarOp;

namespace {

// Relies on the token enum keeping the kinds from ztIdentifier to ztString together; a kind
// inserted between them would count as an operand here.
bool IsOperand(TTokenKind kind)
{
    return (kind >= ztIdentifier && kind <= ztString) || kind == ztTrue || kind == ztFalse;
}

// The same dependence on enum order: the kinds from ztNot to ztXor must stay contiguous.
bool IsOperator(TTokenKind kind)
{
    return kind >= ztNot && kind <= ztXor;
}

// ---- the native stack budget of a script run

// The lowest address the stack of this thread may reach, found once per thread.
std::uintptr_t StackLimit()
{
    // Querying the thread's attributes is too slow to repeat on each entry, and the limit does not
    // move while the thread lives.
    thread_local const std::uintptr_t limit = [] {
        pthread_attr_t attr;
        void* low = nullptr;
        size_t size = 0;
        // Zero means the limit is unknown; EntryScope then uses the plain budget without comparing
        // it with the stack that is left.
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return std::uintptr_t(0);
        pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        return reinterpret_cast<std::uintptr_t>(low);
    }();
    return limit;
}

// Counts the script runs nested on this thread, for instance when a host routine called by a
// script starts another evaluation.
thread_local int entryDepth = 0;

std::uintptr_t Here()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

} // namespace

// Below this address the script has used its budget.
[[gnu::tls_model("initial-exec")]] thread_local std::uintptr_t TZsInterpreterExpression::stackFloor_ = 0;

// Sets the stack floor for the outermost run on the thread. A nested run keeps the floor already
// set, because a fresh budget at each level would let mutual recursion between host and script use
// up the native stack.
TZsInterpreterExpression::EntryScope::EntryScope()
{
    if (entryDepth++ == 0) {
        // The budget, or half of the stack that is left when that is less.
        const std::uintptr_t here = Here();
        const std::uintptr_t low = StackLimit();
        std::uintptr_t budget = std::uintptr_t(platform::MaxScriptStackBytes);
        // The stack grows downwards, so here - low is what remains. With 600 KB left and a larger
        // configured budget, the script gets 300 KB and the other half stays for host code.
        if (low != 0 && here > low && (here - low) / 2 < budget)
            budget = (here - low) / 2;
        // An address smaller than the budget would wrap around in the unsigned subtraction, so the
        // floor becomes 0 instead.
        stackFloor_ = here > budget ? here - budget : 0;
    }
}

TZsInterpreterExpression::EntryScope::~EntryScope()
{
    --entryDepth;
}

// Reports exhaustion as an ordinary script error at the current token, so it unwinds through the
// same handlers as other errors.
void TZsInterpreterExpression::StackExhausted() const
{
    ZsRaiseError(zeExpressionTooComplex, TokenStart());
}

// Makes a separate argument record current while the arguments of a call are read. Records are
// reused by depth: the first scope takes pool entry 0, a scope inside it entry 1. Scopes must end
// in reverse order, which holds as long as they are local variables.
TZsInterpreterExpression::ArgsScope::ArgsScope(TZsInterpreterExpression& owner)
    : owner_(owner), previous_(owner.currArgs_)
{
    // The pool holds pointers, so growing it does not move the records that enclosing calls still
    // refer to.
    if (size_t(owner.argsDepth_) == owner.argsPool_.size())
        owner.argsPool_.push_back(std::make_unique<TZsInterpreterArgs>());
    TZsInterpreterArgs* args = owner.argsPool_[size_t(owner.argsDepth_++)].get();
    args->Clear();
    args->HasResult = false;
    args->Assignment = false;
    owner.currArgs_ = args;
}

// Runs during unwinding as well, so an error inside an argument list leaves the enclosing call's
// record current again.
TZsInterpreterExpression::ArgsScope::~ArgsScope()
{
    --owner_.argsDepth_;
    owner_.currArgs_ = previous_;
}

// The private registry belongs to this object, while the shared one is the global registry and is
// merely pointed to. The -1, -1 pair in lastError_ stands for no error, which ClearLastError tests
// for.
TZsInterpreterExpression::TZsInterpreterExpression(platform::TComponent* owner)
    : platform::TComponent(owner)
    , currArgs_(&args_)
    , adapter_(std::make_unique<TZsInterpreterAdapter>(this))
    , sharedAdapter_(&ZsGlobalAdapter())
    , lastError_(-1, -1)
{
}

TZsInterpreterExpression::~TZsInterpreterExpression() = default;

// Stores the text without parsing it; AttachSource does that later. The token pointer moves to the
// shared empty token, because the released text may own the token it pointed to.
void TZsInterpreterExpression::SetSource(const QString& source)
{
    source_ = source;
    text_.reset();
    backed_ = false;
    tokIndex_ = -1;
    tok_ = &NoToken();
    tTyp_ = ztEnd;
}

// Hands out the parsed text as an untyped pointer. Sharing ownership keeps it alive even when
// Attach drops it from the kept texts in the meantime.
std::shared_ptr<void> TZsInterpreterExpression::SaveText() const
{
    Parser();
    return text_;
}

// Takes what SaveText returned and nothing else, since the cast is unchecked. The token state is
// left as it is; a state saved in this text must be popped after this call, because PopState looks
// its token up in the current parser.
void TZsInterpreterExpression::RestoreText(const std::shared_ptr<void>& text)
{
    text_ = std::static_pointer_cast<TText>(text);
    source_ = text_->Parser.Source();
}

// A kept text still has its parser where the last reading stopped, hence the rewind to 0.
TZsInterpreterParser& TZsInterpreterExpression::AttachSource() const
{
    Attach(source_);
    text_->Parser.SetPos(0);
    return text_->Parser;
}

// Unlike SetSource, this attaches at once and leaves the token state alone, so the caller has to
// set a position or restore a state before reading on.
void TZsInterpreterExpression::SwitchSource(const QString& text)
{
    source_ = text;
    Attach(text);
}

// Makes text_ the parsed form of text, reusing a kept one so that neither the tokens nor the
// remembered name lookups have to be built again.
void TZsInterpreterExpression::Attach(const QString& text) const
{
    const auto same = [&text](const TText& t) {
        const QString& s = t.Parser.Source();
        // Copies of a QString share their data, so equal pointers settle the usual case without
        // comparing characters.
        return s.data_ptr().data() == text.data_ptr().data() || s == text;
    };
    if (text_ && same(*text_))
        return;
    for (const auto& t : texts_) {
        if (same(*t)) {
            text_ = t;
            return;
        }
    }
    // A handful of texts is what a script with its units reads; an edited
    // text pushes the oldest out.
    constexpr size_t kKept = 16;
    // With 16 texts kept, a 17th drops the one added first, even if it was used recently. The text
    // may still live on through text_ or a pointer from SaveText.
    if (texts_.size() >= kKept)
        texts_.erase(texts_.begin());
    text_ = std::make_shared<TText>();
    text_->Parser.SetSource(text);
    texts_.push_back(text_);
}

// Passes the setting on to the private registry; the shared registry is not touched.
void TZsInterpreterExpression::SetDisableExternalFunctions(bool value)
{
    disableExternalFunctions_ = value;
    adapter_->SetDisableExternalFunctions(value);
}

// ---- tokens ----------------------------------------------------------------------

void TZsInterpreterExpression::PushBack()
{
    // One flag can hold back a single token, so a second push without a read in between would lose
    // a token and is refused.
    if (backed_)
        ZsRaiseError(zeInternal, Position(), QStringLiteral("token pushed back twice"));
    backed_ = true;
}

// A token still held back belongs to the old place; without clearing the flag the next read would
// deliver it instead of the one at pos.
void TZsInterpreterExpression::SetPosition(qint32 pos)
{
    Parser().SetPos(pos);
    backed_ = false;
}

// Before a first token is read there is no start to report, so errors fall back to the parser's
// position.
qint32 TZsInterpreterExpression::TokenStart() const
{
    return tokIndex_ >= 0 ? tok_->Start : Position();
}

const TZsToken& TZsInterpreterExpression::NoToken()
{
    static const TZsToken none;
    return none;
}

const Variant& TZsInterpreterExpression::TokenValue() const
{
    return Parser().TokenValueAt(tokIndex_);
}

// The token found is quoted, as in 'then', while the end of the text is named by its table text
// without quotes.
void TZsInterpreterExpression::ErrorExpected(const QString& exp) const
{
    const QString found =
        tTyp_ == ztEnd ? ZsErrorText(zeTextEndOfFile) : QLatin1Char('\'') + TokenText() + QLatin1Char('\'');
    ZsRaiseError(zeExpected, TokenStart(), exp, found);
}

void TZsInterpreterExpression::ErrorExpectedText(qint32 textCode) const
{
    ErrorExpected(ZsErrorText(textCode));
}

// Saves the reading state so that a caller can look ahead or repeat a stretch of script. PopState
// returns to it, DropState gives it up and reads on from the current place.
void TZsInterpreterExpression::PushState()
{
    if (stateStackPtr_ + 1 >= kStackSize)
        ZsRaiseError(zeInternal, TokenStart(), QStringLiteral("parser state stack overflow"));
    TParserState& s = stateStack_[size_t(++stateStackPtr_)];
    s.CurPos = Position();
    s.Token = tokIndex_;
    s.TTyp = tTyp_;
    s.PrevTTyp = prevTTyp_;
    s.Backed = backed_;
    s.AllowAssignment = allowAssignment_;
}

// Must run with the same text attached as the matching PushState, because positions and token
// indexes mean nothing in another text.
void TZsInterpreterExpression::PopState()
{
    if (stateStackPtr_ < 0)
        ZsRaiseError(zeInternal, Position(), QStringLiteral("parser state stack empty"));
    const TParserState& s = stateStack_[size_t(stateStackPtr_--)];
    TZsInterpreterParser& parser = Parser();
    parser.SetPos(s.CurPos);
    tokIndex_ = s.Token;
    // The state holds an index rather than a pointer, so the token is looked up again here.
    tok_ = &parser.TokenAt(s.Token);
    tTyp_ = s.TTyp;
    prevTTyp_ = s.PrevTTyp;
    backed_ = s.Backed;
    allowAssignment_ = s.AllowAssignment;
}

void TZsInterpreterExpression::DropState()
{
    if (stateStackPtr_ < 0)
        ZsRaiseError(zeInternal, Position(), QStringLiteral("parser state stack empty"));
    --stateStackPtr_;
}

// Prepares a fresh evaluation from the start of the text, dropping the last result, leftover
// arguments and the last error. No token is read yet; the caller fetches the first.
void TZsInterpreterExpression::Init()
{
    vResult_ = Variant();
    expStackPtr_ = -1;
    evalBase_ = -1;
    SetPosition(0);
    tokIndex_ = -1;
    tok_ = &NoToken();
    tTyp_ = prevTTyp_ = ztEnd;
    currArgs_ = &args_;
    args_.Clear();
    adapter_->ClearNonSource();
    ClearLastError();
}

void TZsInterpreterExpression::ClearLastError()
{
    // Made once: every call from the host clears the last error.
    static const EZsInterpreterError none(-1, -1);
    // The comparison spares the copying of several strings when no error has been recorded.
    if (lastError_.ErrCode() != -1 || lastError_.ErrPos() != -1 || lastError_.ExceptionPos())
        lastError_ = none;
}

// Callers catch by const reference and then rethrow with a bare throw. The cast changes the
// exception object in flight itself, so the position travels on with it.
void TZsInterpreterExpression::NoteErrorPosition(const EZsInterpreterError& error, qint32 pos)
{
    const_cast<EZsInterpreterError&>(error).NotePosition(pos);
}

// Call it from within a catch block: the bare throw picks up the exception being handled, and
// without one the program would terminate. The rethrown exception is swallowed here but stays
// active for the caller, who decides whether to pass it on.
void TZsInterpreterExpression::NoteLeavingException(qint32 pos)
{
    try {
        throw;
    } catch (const EZsInterpreterError& e) {
        // The place is added before the copy, so that lastError_ and the travelling exception
        // agree on unit and line.
        const_cast<EZsInterpreterError&>(e).AddUnitAndLine(source_, pos, curUnitName_, baseErrLine_);
        lastError_ = e;
    } catch (const std::exception& e) {
        // A foreign exception has no room for unit and line, so these go into lastError_ and the
        // exception itself stays unchanged.
        lastError_.NoteExternalError(e, source_, pos, curUnitName_, baseErrLine_);
    } catch (...) {
    }
}

// The scope comes first so that the stack budget covers the whole run. The first token is read
// before evaluating, because EvaluateExpression starts from the current token.
void TZsInterpreterExpression::Run()
{
    const EntryScope entry;
    Init();
    NextToken();
    vResult_ = EvaluateExpression();
}

// ---- name resolution -----------------------------------------------------------

void TZsInterpreterExpression::NoteRegistryAnswer(TZsInterpreterAdapter& registry, TResolution& resolution)
{
    using R = TResolution;
    // Holds the registry's latest answer, so it must be read before another lookup in that
    // registry. The entry pointers copied below belong to the registry; its generation number
    // tells later whether they may still be used.
    const TZsInterpreterAdapter::TZsResolution& answer = registry.LastResolution();
    switch (answer.Kind) {
    case TZsInterpreterAdapter::TZsResolution::rkConst:
        resolution = {R::rsConst, -1, answer.Entry, &registry, {}};
        break;
    case TZsInterpreterAdapter::TZsResolution::rkFunction:
        resolution = {R::rsFunction, -1, answer.Entry, &registry, {}};
        break;
    case TZsInterpreterAdapter::TZsResolution::rkSrcVar:
        resolution = {R::rsUnitVar, -1, answer.Entry, &registry, {}};
        break;
    case TZsInterpreterAdapter::TZsResolution::rkNone: resolution = {}; break;
    }
}

// Asks the private registry first, so its names hide equal ones in the shared registry. Returns
// the registry that answered, or nullptr.
template <typename Ask>
TZsInterpreterAdapter* TZsInterpreterExpression::AskRegistries(Ask&& ask)
{
    if (ask(*adapter_))
        return adapter_.get();
    // Both pointers may name the same registry, which should not be asked twice.
    if (sharedAdapter_ != adapter_.get() && ask(*sharedAdapter_))
        return sharedAdapter_;
    return nullptr;
}

bool TZsInterpreterExpression::GetValue(const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    if (TZsInterpreterAdapter* registry =
            AskRegistries([&](TZsInterpreterAdapter& r) { return r.GetValue(this, identifier, args, value); })) {
        NoteRegistryAnswer(*registry, resolution_);
        return true;
    }
    // An answer from the host's hook leaves the resolution empty. ReadName therefore does not
    // remember it, and the hook is asked again on the next read.
    resolution_ = {};
    if (OnGetValue) {
        bool done = false;
        OnGetValue(this, identifier, value, args, done);
        return done;
    }
    return false;
}

// Same order as GetValue: registries, then the host's hook. Script errors raised on the way, which
// may carry no place, get the current token's start.
bool TZsInterpreterExpression::SetValue(const QString& identifier, const Variant& value, TZsInterpreterArgs& args)
{
    try {
        if (TZsInterpreterAdapter* registry =
                AskRegistries([&](TZsInterpreterAdapter& r) { return r.SetValue(this, identifier, args, value); })) {
            NoteRegistryAnswer(*registry, resolution_);
            return true;
        }
        resolution_ = {};
        if (OnSetValue) {
            bool done = false;
            OnSetValue(this, identifier, value, args, done);
            return done;
        }
        return false;
    } catch (const EZsInterpreterError& e) {
        NoteErrorPosition(e, TokenStart());
        throw;
    }
}

// Turns the script's index, counted from 1, into a QString index counted from 0. For "abc", 3
// gives 2, while 0 and 4 raise a range error.
qsizetype TZsInterpreterExpression::CharacterIndex(const QString& text, const TZsInterpreterArgs& args) const
{
    if (args.Count != 1)
        ZsRaiseError(zeTooManyArrayBounds, Position());
    const qint64 index = args.Values[0].AsInt64();
    if (index < 1 || index > text.size())
        throw platform::ERangeError(QStringLiteral("Range check error"));
    return qsizetype(index - 1);
}

std::vector<int> TZsInterpreterExpression::ElementIndexes(const Variant& variable, const TZsInterpreterArgs& args) const
{
    // Script arrays check their own bounds; Variant arrays are checked here.
    const bool variantArray = variable.IsArray();
    if (variantArray) {
        const int dims = platform::VarArrayDimCount(variable);
        // A Variant array needs exactly one index per dimension: for two dimensions, one index
        // raises error 173 and three raise error 172.
        if (args.Count > dims)
            ZsRaiseError(zeTooManyArrayBounds, Position());
        if (args.Count < dims)
            ZsRaiseError(zeNotEnoughArrayBounds, Position());
    }
    std::vector<int> indexes;
    for (int i = 0; i < args.Count; ++i) {
        const int index = args.Values[size_t(i)].AsInteger();
        // The Variant array functions number dimensions from 1, hence i + 1.
        if (variantArray
            && (index < platform::VarArrayLowBound(variable, i + 1)
                || index > platform::VarArrayHighBound(variable, i + 1)))
            ZsRaiseError(zeArrayIndexOutOfBounds, Position());
        indexes.push_back(index);
    }
    return indexes;
}

// Applies the indexes in args to a value already read. False means the value cannot be indexed,
// which Designator turns into error 176; the kind of value decides who does the work.
bool TZsInterpreterExpression::GetElement(const Variant& variable, Variant& value, TZsInterpreterArgs& args)
{
    if (args.Count == 0)
        return false;
    if (variable.VarType() == platform::varString) {
        const QString s = variable.AsString();
        value = Variant(QString(s[CharacterIndex(s, args)]));
        return true;
    }
    if (const TZsInterpreterArrayRec* a = ZsVariantToArray(variable)) {
        try {
            value = ZsArrayGetElement(*a, ElementIndexes(variable, args));
        } catch (const EZsInterpreterError& e) {
            NoteErrorPosition(e, Position());
            throw;
        }
        return true;
    }
    // For an object or class the brackets can only mean an indexed member that a registry knows,
    // so the question goes there.
    if (ZsIsObject(variable) || ZsIsClass(variable)) {
        return AskRegistries([&](TZsInterpreterAdapter& r) { return r.GetElement(this, variable, args, value); })
            != nullptr;
    }
    if (variable.IsArray()) {
        // Elements of a Variant array may come from the host and are converted to the script's own
        // form.
        value = ZsScriptValue(platform::VarArrayGet(variable, ElementIndexes(variable, args)));
        return true;
    }
    return false;
}

// Counterpart of GetElement. The variable is passed by reference because a changed string is
// written back whole.
bool TZsInterpreterExpression::SetElement(Variant& variable, const Variant& value, TZsInterpreterArgs& args)
{
    if (args.Count == 0)
        return false;
    if (variable.VarType() == platform::varString) {
        QString s = variable.AsString();
        const qsizetype index = CharacterIndex(s, args);
        const QString c = ZsVarAsType(value, platform::varString).AsString();
        // One character is replaced by the first of the new value: with s = 'abc', storing 'xy' at
        // index 2 gives 'axc'. An empty value leaves the text as it was.
        if (!c.isEmpty())
            s[index] = c[0];
        variable = Variant::FromString(s, platform::varString);
        return true;
    }
    if (TZsInterpreterArrayRec* a = ZsVariantToArray(variable)) {
        try {
            ZsArraySetElement(*a, ElementIndexes(variable, args), value);
        } catch (const EZsInterpreterError& e) {
            NoteErrorPosition(e, Position());
            throw;
        }
        return true;
    }
    if (ZsIsObject(variable) || ZsIsClass(variable)) {
        return AskRegistries([&](TZsInterpreterAdapter& r) { return r.SetElement(this, variable, args, value); })
            != nullptr;
    }
    if (variable.IsArray()) {
        platform::VarArrayPut(variable, value, ElementIndexes(variable, args));
        return true;
    }
    return false;
}

// Gives the type of a value that may stand before a dot, or 0 for one that has no members;
// Designator raises error 109 on 0.
TVarType TZsInterpreterExpression::ObjTypeOf(const Variant& value)
{
    if (ZsIsObject(value) || ZsIsClass(value) || ZsIsRecord(value))
        return value.VarType();
    if (value.VarType() == platform::varDispatch || value.VarType() == platform::varUnknown)
        return value.VarType();
    return 0;
}

// ---- evaluation -------------------------------------------------------------------

// The evaluator keeps every value it computes on its stack until the
// expression is done, which bounds how complex an expression may be. The
// value on top is always the step's latest result, which the step still
// holds, so only the depth is kept.
void TZsInterpreterExpression::Push()
{
    // The pointer is the index of the top value and -1 when empty, so exactly kStackSize values
    // fit.
    if (expStackPtr_ + 1 >= kStackSize)
        ZsRaiseError(zeExpressionTooComplex, TokenStart());
    ++expStackPtr_;
}

void TZsInterpreterExpression::Pop()
{
    // Values below the expression being evaluated belong to an enclosing one.
    if (expStackPtr_ <= evalBase_)
        ZsRaiseError(zeInternal, TokenStart(), QStringLiteral("expression stack empty"));
    --expStackPtr_;
}

// Evaluates one complete expression starting at the current token and stops at the token that
// cannot continue it. Depth and base are restored on each way out, because a script handler may
// catch the error and evaluation then goes on at the enclosing level.
Variant TZsInterpreterExpression::EvaluateExpression()
{
    const int saved = expStackPtr_;
    const int savedBase = evalBase_;
    // Values up to here belong to the enclosing expression, and Pop refuses to go below this mark.
    evalBase_ = saved;
    Variant result = Variant::Null();
    try {
        Evaluate(-1, result);
    } catch (const platform::EVariantError&) {
        expStackPtr_ = saved;
        evalBase_ = savedBase;
        // Failed Variant conversions and operations reach the script as error 53 with a position,
        // not as a platform exception.
        ZsRaiseError(zeTypeMismatch, Position());
    } catch (...) {
        expStackPtr_ = saved;
        evalBase_ = savedBase;
        throw;
    }
    expStackPtr_ = saved;
    evalBase_ = savedBase;
    return result;
}

// For places that need one exact type. No conversion takes place, so a value of another integer
// type than typ is refused too.
Variant TZsInterpreterExpression::EvaluateTyped(TVarType typ)
{
    // Kept before evaluating, so the error points at the beginning of the expression and not
    // behind it.
    const qint32 start = TokenStart();
    const bool allow = allowAssignment_;
    // With assignments allowed, a name followed by a colon would be taken as a target and yield
    // its own name instead of its value.
    allowAssignment_ = false;
    Variant v;
    try {
        v = EvaluateExpression();
    } catch (...) {
        allowAssignment_ = allow;
        throw;
    }
    allowAssignment_ = allow;
    if (v.VarType() != typ) {
        const qint32 code = typ == platform::varInteger ? zeIntegerRequired
            : typ == platform::varBoolean               ? zeBooleanRequired
                                                        : zeUnknown;
        ZsRaiseError(code, start);
    }
    return v;
}

// The left operand decides between set and Variant arithmetic for plus and minus. On sets these
// are union and difference of masks: 7 - 2 keeps bits 0 and 2, which is 5.
Variant TZsInterpreterExpression::Binary(TTokenKind op, const Variant& left, const Variant& right) const
{
    switch (op) {
    case ztPlus:
        if (ZsIsSet(left))
            return ZsSetToVariant(ZsVariantToSet(left) | ZsVariantToSet(right));
        return left + right;
    case ztMinus:
        if (ZsIsSet(left))
            return ZsSetToVariant(ZsVariantToSet(left) & ~ZsVariantToSet(right));
        return left - right;
    case ztMultiply: return left * right;
    case ztDivide: return platform::VarOp(left, right, TVarOp::opDivide);
    case ztDiv: return platform::VarIntDiv(left, right);
    case ztMod: return left % right;
    case ztShl: return left << right;
    case ztShr: return left >> right;
    case ztAnd: return left & right;
    case ztOr: return left | right;
    case ztXor: return left ^ right;
    case ztEqual: return Variant(left == right);
    case ztNotEqual: return Variant(left != right);
    case ztLess: return Variant(left < right);
    case ztGreater: return Variant(left > right);
    case ztLessEqual: return Variant(left <= right);
    case ztGreaterEqual: return Variant(left >= right);
    default: ZsRaiseError(zeInternal, TokenStart(), QStringLiteral("operator %1").arg(op));
    }
}

// Reads one operand and the operators that bind tighter than opKind, the operator to its left; -1
// starts an expression with priority 0. If * ranks above +, 1 + 2 * 3 reads 1, then Evaluate for +
// reads 2, sees * and computes 6 before returning, which makes 7.
void TZsInterpreterExpression::Evaluate(TTokenKind opKind, Variant& result)
{
    CheckStack();
    // Emptiness shows at the end of the loop whether a value has been read, so an old value must
    // not remain.
    if (!result.IsEmpty())
        result = Variant();
    if (opKind != -1)
        NextToken();
    // A variable may legitimately hold an empty value; this tells that case apart from a missing
    // expression.
    const bool firstIsIdentifier = tTyp_ == ztIdentifier;
    const int opPriority = opKind == -1 ? 0 : TZsInterpreterParser::TokenPriority(opKind);
    // Whether this step has a value on the stack yet.
    bool pushed = false;
    for (;;) {
        const TTokenKind kind = tTyp_;
        if (IsOperand(kind)) {
            if (kind == ztIdentifier) {
                // The quick route for a lone variable seen before; calls, members, indexes and
                // first reads go through Designator.
                if (!ReadPlainVariable(result)) {
                    QString name = TokenText();
                    // False means an assignment target. Its name becomes the result, and for a
                    // path such as a.b that is the last name, b; the object it belongs to waits in
                    // the argument record.
                    if (!Designator(name, tokIndex_, TokenStart(), allowAssignment_, result))
                        result = Variant(name);
                }
            } else {
                result = TokenValue();
            }
            // Designator has pushed back the token after the name, so this read delivers it.
            NextToken();
            // Two operands in a row, as in a b, have no operator between them.
            if (IsOperand(tTyp_))
                ZsRaiseError(zeMissingOperator, TokenStart());
            Push();
            pushed = true;
            if (TZsInterpreterParser::TokenPriority(tTyp_) < opPriority)
                return;
            continue;
        }
        // Tells a sign from an operator: in 2 * -3 the token before the minus is no operand, in 5
        // - 3 it is.
        const bool afterOperand = IsOperand(prevTTyp_) || prevTTyp_ == ztCloseParen || prevTTyp_ == ztCloseBracket;
        if ((kind == ztPlus || kind == ztMinus) && !afterOperand) {
            Variant operand;
            // The sign binds as tightly as not, so the operand ends before an operator of lower
            // priority.
            Evaluate(ztNot, operand);
            result = kind == ztMinus ? platform::VarNeg(operand) : std::move(operand);
            Push();
            pushed = true;
            continue;
        }
        if (kind == ztNot) {
            Variant operand;
            Evaluate(ztNot, operand);
            result = platform::VarNot(operand);
            Push();
            pushed = true;
            continue;
        }
        if (IsOperator(kind)) {
            const int p = TZsInterpreterParser::TokenPriority(kind);
            // An equal priority returns as well, which groups from the left: 7 - 2 - 1 is (7 - 2)
            // - 1 = 4.
            if (opPriority >= p)
                return;
            if (!pushed)
                ZsRaiseError(zeInternal, TokenStart(), QStringLiteral("expression stack empty"));
            Pop();
            const Variant left = std::move(result);
            Variant right;
            Evaluate(kind, right);
            result = Binary(kind, left, right);
            // The right operand's value is still counted, so the depth grows by one for each
            // binary operator: 1 + 2 ends at two values, 1 + 2 + 3 at three.
            Push();
            continue;
        }
        if (kind == ztOpenParen) {
            Evaluate(ztOpenParen, result);
            if (tTyp_ != ztCloseParen)
                ErrorExpected(QStringLiteral("')'"));
            NextToken();
            if (IsOperand(tTyp_))
                ZsRaiseError(zeMissingOperator, TokenStart());
            Push();
            pushed = true;
            continue;
        }
        if (kind == ztOpenBracket) {
            // A bracket in operand position is a set; open arrays are recognized in
            // ReadArgumentList before evaluation gets here.
            result = ReadSet();
            if (tTyp_ != ztCloseBracket)
                ErrorExpected(QStringLiteral("']'"));
            NextToken();
            Push();
            pushed = true;
            continue;
        }
        if (!result.IsEmpty() || firstIsIdentifier)
            return;
        ErrorExpectedText(zeTextExpression);
    }
}

// Builds a 32-bit mask and stops on the closing bracket, which the caller skips. An empty pair of
// brackets gives 0.
Variant TZsInterpreterExpression::ReadSet()
{
    quint32 mask = 0;
    NextToken();
    while (tTyp_ == ztIdentifier || tTyp_ == ztInteger) {
        if (tTyp_ == ztInteger) {
            // A literal is taken as the mask bits it stands for: [1, 2] is 3.
            mask |= quint32(TokenValue().AsInt64());
            NextToken();
        } else {
            const qint32 start = TokenStart();
            const qint32 token = tokIndex_;
            QString name = TokenText();
            Variant element;
            const bool allow = allowAssignment_;
            // Index or argument expressions inside the element's designator read this flag, and a
            // colon there must not turn a name into a target.
            allowAssignment_ = false;
            try {
                Designator(name, token, start, false, element);
            } catch (...) {
                allowAssignment_ = allow;
                throw;
            }
            allowAssignment_ = allow;
            NextToken();
            if (!ZsIsIntegerType(element.VarType()) && element.VarType() != platform::varBoolean)
                ZsRaiseError(zeIntegerRequired, start);
            // A named element sets the bit of its ordinal: 2 adds 4 to the mask. Five bits of the
            // ordinal count, so 33 lands on bit 1.
            mask |= 1u << (element.AsInteger() & 31);
        }
        if (tTyp_ != ztComma)
            break;
        NextToken();
    }
    if (tTyp_ != ztCloseBracket)
        ErrorExpected(QStringLiteral("']'"));
    return ZsSetToVariant(qint32(mask));
}

// Reads a bracketed argument as a Variant array, from the opening bracket to the token after the
// closing one. The items are full expressions, so a bracket nested inside one is read as a set.
Variant TZsInterpreterExpression::ReadOpenArray()
{
    std::vector<Variant> items;
    NextToken();
    if (tTyp_ != ztCloseBracket) {
        for (;;) {
            // Checked before an item is evaluated, so an oversized list stops without running
            // further script code.
            if (qint64(items.size()) >= platform::MaxVariantArrayElements)
                ZsRaiseError(zeInvalidArrayRange, TokenStart());
            items.push_back(EvaluateExpression());
            if (tTyp_ == ztComma) {
                NextToken();
                continue;
            }
            if (tTyp_ == ztCloseBracket)
                break;
            ErrorExpected(QStringLiteral("']'"));
        }
    }
    NextToken();
    return platform::VarArrayOf(items);
}

// Fills outer with the arguments of a call or index and stops on the closing token. While f(1,
// g(2)) is read, the call of g works in the fresh record and cannot overwrite the 1 already stored
// for f.
void TZsInterpreterExpression::ReadArgumentList(TZsInterpreterArgs& outer)
{
    const TTokenKind close = tTyp_ == ztOpenParen ? ztCloseParen : ztCloseBracket;
    const ArgsScope fresh(*this);
    int count = 0;
    NextToken();
    if (tTyp_ != close) {
        for (;;) {
            if (count >= TZsInterpreterArgs::kMaxArgs)
                ZsRaiseError(zeTooManyParameters, TokenStart());
            // Taken before evaluation moves on; Designator needs the variable's name to write a
            // var parameter back.
            outer.VarNames[size_t(count)] = tTyp_ == ztIdentifier ? TokenText() : QString();
            outer.Names[size_t(count)].clear();
            outer.Values[size_t(count)] = tTyp_ == ztOpenBracket ? ReadOpenArray() : EvaluateExpression();
            ++count;
            if (tTyp_ == ztComma) {
                NextToken();
                continue;
            }
            if (tTyp_ == close)
                break;
            ErrorExpected(close == ztCloseParen ? QStringLiteral("')'") : QStringLiteral("']'"));
        }
    }
    // Set last, once the whole list has been read.
    outer.Count = count;
}

// Follows a name through its calls, indexes and dots, one round per name. On entry the name is the
// current token; on return the token after the path is pushed back. For a target it returns false
// and leaves object, indexes and their count in the argument record for the assignment; name then
// holds the last name.
bool TZsInterpreterExpression::Designator(QString& name, qint32 nameToken, qint32 nameStart, bool assignTarget,
                                          Variant& result)
{
    CheckStack();
    Variant obj;
    TVarType objTyp = 0;
    for (;;) {
        NextToken();
        TZsInterpreterArgs& args = *currArgs_;
        const bool indexed = tTyp_ == ztOpenBracket;
        if (tTyp_ == ztOpenParen || tTyp_ == ztOpenBracket) {
            ReadArgumentList(args);
            NextToken();
        } else {
            args.Count = 0;
        }
        args.Indexed = indexed;
        // Skips the Variant assignment when both sides are empty, which is the common case of a
        // plain name.
        if (!obj.IsEmpty() || !args.Obj.IsEmpty())
            args.Obj = obj;
        args.ObjTyp = objTyp;
        if (tTyp_ == ztColon && assignTarget) {
            if (objTyp == platform::varUnknown)
                args.ObjRefHolder = obj;
            PushBack();
            return false;
        }
        // Tells the called routine whether its result is used: in F + 1 it is, in a statement that
        // is just F it is not.
        args.HasResult =
            IsOperator(tTyp_) || tTyp_ == ztCloseParen || tTyp_ == ztComma || tTyp_ == ztDot || args.Assignment;
        args.ReturnIndexed = false;
        Variant value;
        bool found = false;
        try {
            // The remembered lookup serves the first name alone; what a member means depends on
            // the object before the dot.
            found = obj.IsEmpty() ? ReadName(nameToken, name, value, args) : GetValue(name, value, args);
        } catch (const EZsInterpreterError& e) {
            NoteErrorPosition(e, nameStart);
            throw;
        }
        if (!found)
            ZsRaiseError(zeUndeclaredIdentifier, nameStart, name);
        // A record value without its record yet gets one from the registries before its fields can
        // be reached.
        if (TZsInterpreterRecHolder* holder = ZsRecordHolder(value); holder && !holder->ZsInterpreterRecord()) {
            if (!AskRegistries([&](TZsInterpreterAdapter& r) { return r.SetRecord(value); }))
                ZsRaiseError(zeRecordNotDefined, nameStart, QStringLiteral("Unknown RecordType"));
        }
        // Copies var parameters back into the variables named in the call. The same record serves
        // for writing, so object, type and count are cleared first; otherwise the write would look
        // like one to a member or an indexed element.
        if (args.HasVars) {
            const int count = args.Count;
            args.Obj = Variant();
            args.ObjTyp = 0;
            args.ObjRefHolder = Variant();
            args.Count = 0;
            args.HasVars = false;
            for (int i = 0; i < count; ++i) {
                if (args.VarNames[size_t(i)].isEmpty() || (args.Types[size_t(i)] & ztfVarParam) == 0)
                    continue;
                // Name and value are copied because SetValue receives the very record they are
                // stored in.
                const QString varName = args.VarNames[size_t(i)];
                const Variant written = args.Values[size_t(i)];
                SetValue(varName, written, args);
            }
            args.Count = count;
        }
        // The lookup may have used up the indexes itself, as for an indexed property, and says so
        // in ReturnIndexed. Otherwise they apply to the value: S[2] first reads all of S, then its
        // second character.
        if (indexed && !args.ReturnIndexed) {
            Variant element;
            if (!GetElement(value, element, args))
                ZsRaiseError(zeArrayTypeRequired, Position());
            value = std::move(element);
        }
        // The next round uses this record again, and a leftover object would also stay referenced
        // longer than needed.
        if (!args.Obj.IsEmpty())
            args.Obj = Variant();
        args.ObjTyp = 0;
        args.Count = 0;
        args.Indexed = false;
        if (tTyp_ != ztDot) {
            result = std::move(value);
            PushBack();
            return true;
        }
        NextToken();
        if (tTyp_ != ztIdentifier)
            ErrorExpectedText(zeTextIdentifier);
        objTyp = ObjTypeOf(value);
        if (objTyp == 0)
            ZsRaiseError(zeRecordObjectOrClassRequired, TokenStart());
        obj = std::move(value);
        // Writes through the caller's reference, so the caller ends up with the last name of the
        // path.
        name = TokenText();
        nameToken = tokIndex_;
        nameStart = TokenStart();
    }
}

// ---- names read again ---------------------------------------------------------------

bool TZsInterpreterExpression::UseResolution(const TResolution& r, const QString& name, Variant& value,
                                             TZsInterpreterArgs& args)
{
    // The caller must have compared the generations and the locals tag first, since the entry
    // pointers are used unchecked. False sends ReadName back to the full lookup.
    switch (r.Kind) {
    case TResolution::rsLocal: {
        const TZsInterpreterVar* var = LocalAt(r.LocalIndex);
        // An index alone does not prove that the same variable sits there, so the name is compared
        // too.
        if (var == nullptr || !platform::SameName(var->Identifier, name))
            return false;
        value = var->Value;
        return true;
    }
    case TResolution::rsUnitVar: value = static_cast<const TZsInterpreterVar*>(r.Entry)->Value; return true;
    case TResolution::rsConst: value = static_cast<const TZsInterpreterConst*>(r.Entry)->Value; return true;
    case TResolution::rsFunction:
        return r.Registry->CallFunctionEntry(this, *static_cast<const TZsInterpreterMethod*>(r.Entry), args, value);
    case TResolution::rsSrcFunction: return CallCachedFunction(r.Function, name, value, args);
    case TResolution::rsNone: break;
    }
    return false;
}

// Answers from what ReadName remembered for this token, without consuming a token or running
// script code. Whatever does not fit returns false, and Designator then does the full work.
bool TZsInterpreterExpression::ReadPlainVariable(Variant& value)
{
    // Only a name that stands alone: nothing after it makes it a call, a
    // member access, an index or the target of an assignment.
    TTokenKind next = ztEnd;
    if (backed_ || tokIndex_ < 0 || !Parser().PeekKind(next) || next == ztOpenParen || next == ztOpenBracket
        || next == ztDot || next == ztColon)
        return false;
    const TNameCacheEntry* entry = CacheEntry(text_->Reads, tokIndex_);
    if (entry->PrivateGeneration != adapter_->Generation() || entry->SharedGeneration != sharedAdapter_->Generation()
        || entry->Locals != LocalsTag())
        return false;
    const TResolution& r = entry->Resolution;
    switch (r.Kind) {
    case TResolution::rsLocal:
        if (const TZsInterpreterVar* var = LocalAt(r.LocalIndex);
            var != nullptr && platform::SameName(var->Identifier, TokenText())) {
            value = var->Value;
            return true;
        }
        return false;
    case TResolution::rsUnitVar: value = static_cast<const TZsInterpreterVar*>(r.Entry)->Value; return true;
    case TResolution::rsConst: value = static_cast<const TZsInterpreterConst*>(r.Entry)->Value; return true;
    // Functions need an argument record and may have side effects, so they are left to Designator.
    default: return false;
    }
}

// Looks a name up through the entry remembered for its token. An entry counts only while both
// registries have the same generation and the locals tag is unchanged; otherwise the full lookup
// runs and refreshes it.
bool TZsInterpreterExpression::ReadName(qint32 token, const QString& name, Variant& value, TZsInterpreterArgs& args)
{
    Parser();
    TNameCacheEntry* entry = CacheEntry(text_->Reads, token);
    // Taken before the lookup: if a function called by it changes a registry, the entry is stored
    // under the old number and will not match next time.
    const quint64 privateGeneration = adapter_->Generation();
    const quint64 sharedGeneration = sharedAdapter_->Generation();
    const int locals = LocalsTag();
    if (entry != nullptr && entry->PrivateGeneration == privateGeneration && entry->SharedGeneration == sharedGeneration
        && entry->Locals == locals) {
        const TResolution& r = entry->Resolution;
        if (r.Kind == TResolution::rsFunction || r.Kind == TResolution::rsSrcFunction) {
            // A copy: the call runs code that may remember names here and
            // move the entries.
            const TResolution call = r;
            if (UseResolution(call, name, value, args))
                return true;
        } else if (UseResolution(r, name, value, args)) {
            return true;
        }
    }
    // Cleared so that a result left by an earlier lookup cannot be stored for this name.
    resolution_ = {};
    const bool found = GetValue(name, value, args);
    if (found && resolution_.Kind != TResolution::rsNone) {
        // The texts may have changed meanwhile; the entry is found again.
        Parser();
        if (TNameCacheEntry* e = CacheEntry(text_->Reads, token)) {
            e->PrivateGeneration = privateGeneration;
            e->SharedGeneration = sharedGeneration;
            e->Locals = locals;
            e->Resolution = resolution_;
        }
    }
    return found;
}

// The writing twin of ReadName, with entries of its own. It remembers variables alone; targets of
// other kinds go through SetValue each time.
bool TZsInterpreterExpression::WriteName(qint32 token, const QString& name, const Variant& value,
                                         TZsInterpreterArgs& args)
{
    Parser();
    TNameCacheEntry* entry = CacheEntry(text_->Writes, token);
    const quint64 privateGeneration = adapter_->Generation();
    const quint64 sharedGeneration = sharedAdapter_->Generation();
    const int locals = LocalsTag();
    if (entry != nullptr && entry->PrivateGeneration == privateGeneration && entry->SharedGeneration == sharedGeneration
        && entry->Locals == locals) {
        const TResolution& r = entry->Resolution;
        TZsInterpreterVar* var = nullptr;
        if (r.Kind == TResolution::rsLocal) {
            var = LocalAt(r.LocalIndex);
            // Another variable now occupies the slot, so the full lookup decides.
            if (var != nullptr && !platform::SameName(var->Identifier, name))
                var = nullptr;
        } else if (r.Kind == TResolution::rsUnitVar) {
            var = const_cast<TZsInterpreterVar*>(static_cast<const TZsInterpreterVar*>(r.Entry));
        }
        if (var != nullptr) {
            try {
                ZsAssignVar(*var, value);
            } catch (const EZsInterpreterError& e) {
                // The assignment helper does not know the script position, so it is supplied here,
                // as SetValue does on the slow route.
                NoteErrorPosition(e, TokenStart());
                throw;
            }
            return true;
        }
    }
    resolution_ = {};
    const bool found = SetValue(name, value, args);
    // Other kinds of resolution have no variable to assign to directly and are not stored.
    if (found && (resolution_.Kind == TResolution::rsLocal || resolution_.Kind == TResolution::rsUnitVar)) {
        if (TNameCacheEntry* e = CacheEntry(text_->Writes, token)) {
            e->PrivateGeneration = privateGeneration;
            e->SharedGeneration = sharedGeneration;
            e->Locals = locals;
            e->Resolution = resolution_;
        }
    }
    return found;
}

} // namespace zivurozuzidev
