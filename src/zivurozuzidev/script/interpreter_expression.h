#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/limits.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/interpreter_parser.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The expression evaluator, base of the script interpreter. There is no
// syntax tree: an expression is evaluated while its tokens are read, by
// precedence climbing over a fixed value stack, and names are resolved as
// they come (the interpreter's own registry, then the global one, then the
// host). Statements, units and programs build on it (interpreter_function.h,
// interpreter_unit.h, interpreter_program.h).
namespace zivurozuzidev {

// Where reading stood: saved around loops, calls and unit loads.
struct TParserState {
    qint32 CurPos = 0;
    qint32 Token = -1;
    TTokenKind TTyp = ztEnd;
    TTokenKind PrevTTyp = ztEnd;
    bool Backed = false;
    bool AllowAssignment = true;
};

class TZsInterpreterExpression : public platform::TComponent, public IZsInterpreter {
public:
    static constexpr int kStackSize = platform::MaxZsScriptStackEntries;

    explicit TZsInterpreterExpression(platform::TComponent* owner = nullptr);
    ~TZsInterpreterExpression() override;

    // The script text; writing it goes to its start.
    const QString& Source() const { return source_; }
    virtual void SetSource(const QString& source);
    // The result of the last run or function call.
    const Variant& VResult() const { return vResult_; }
    // The interpreter's own registry, for what its scripts declare, and the
    // process-wide one.
    TZsInterpreterAdapter& Adapter() const { return *adapter_; }
    TZsInterpreterAdapter& SharedAdapter() const { return *sharedAdapter_; }
    // Added to every line number an error reports.
    qint32 BaseErrLine() const { return baseErrLine_; }
    void SetBaseErrLine(qint32 value) { baseErrLine_ = value; }
    // The last error that left the script, with unit and line; code -1
    // while there is none.
    const EZsInterpreterError& LastError() const { return lastError_; }
    bool DisableExternalFunctions() const { return disableExternalFunctions_; }
    void SetDisableExternalFunctions(bool value);
    bool Compiled() const { return compiled_; }

    // Host hooks, asked for names that nothing else resolves.
    TZsInterpreterGetValue OnGetValue;
    TZsInterpreterSetValue OnSetValue;

    // Evaluates the text as one expression into VResult.
    virtual void Run();

    // Name resolution: the interpreter's registry, the global one, then the
    // host hook. True when the name was resolved.
    virtual bool GetValue(const QString& identifier, Variant& value, TZsInterpreterArgs& args);
    virtual bool SetValue(const QString& identifier, const Variant& value, TZsInterpreterArgs& args);
    // Indexing: characters of 8-bit strings, script arrays, Variant arrays
    // and the default indexed property of objects. False when the value
    // cannot be indexed.
    virtual bool GetElement(const Variant& variable, Variant& value, TZsInterpreterArgs& args);
    virtual bool SetElement(Variant& variable, const Variant& value, TZsInterpreterArgs& args);

protected:
    // ---- tokens. The current token is the one read last; a pushed-back
    // token is read again by the next NextToken.
    void NextToken()
    {
        if (backed_) {
            backed_ = false;
            return;
        }
        TZsInterpreterParser& parser = Parser();
        prevTTyp_ = tTyp_;
        tok_ = &parser.NextToken();
        tTyp_ = tok_->Kind;
        tokIndex_ = parser.LastIndex();
    }
    void PushBack();
    qint32 Position() const { return Parser().Pos(); }
    void SetPosition(qint32 pos);
    // Where the current token starts.
    qint32 TokenStart() const;
    TTokenKind TTyp() const { return tTyp_; }
    TTokenKind PrevTTyp() const { return prevTTyp_; }
    const QString& TokenText() const { return tok_->Text; }
    const Variant& TokenValue() const;
    // Error 103: exp expected but the current token (or "End of File") found.
    [[noreturn]] void ErrorExpected(const QString& exp) const;
    [[noreturn]] void ErrorExpectedText(qint32 textCode) const;

    // Makes text the source being read without going to its start; a text
    // read before keeps the tokens read from it.
    void SwitchSource(const QString& text);
    // The text being read, with what was read from it, to be made the
    // current one again (at the position it has then) after other texts.
    std::shared_ptr<void> SaveText() const;
    void RestoreText(const std::shared_ptr<void>& text);

    void PushState();
    void PopState();
    void DropState();
    int StateCount() const { return stateStackPtr_ + 1; }
    // Drops states down to count, after an exception left some behind.
    void TrimStates(int count) { stateStackPtr_ = count - 1; }

    // The reset before every run.
    virtual void Init();

    // ---- evaluation. Both start at the current token and leave the first
    // token they did not take as the current one.
    Variant EvaluateExpression();
    // With assignments off; the value must have exactly the type code typ
    // (error 108 for integers, 105 for Booleans, 1 otherwise).
    Variant EvaluateTyped(TVarType typ);

    // Reads a designator whose name (the identifier token nameToken,
    // starting at nameStart) was the current token. With assignTarget it stops before the ":" of an
    // assignment and returns false, leaving the member's owner in the
    // current argument record and its name in name; otherwise it resolves
    // the whole designator into result. The token after it is pushed back.
    bool Designator(QString& name, qint32 nameToken, qint32 nameStart, bool assignTarget, Variant& result);

    // Gives a script error with no position yet pos, where it passed an
    // index, an assignment or a host routine; unit and line are added only
    // where it leaves a function, unit or event (NoteLeavingException).
    static void NoteErrorPosition(const EZsInterpreterError& error, qint32 pos);
    // Records the exception being handled as the last error, adding its
    // place where it has none.
    void NoteLeavingException(qint32 pos);
    void ClearLastError();

    // The argument record in use, and a fresh one for the duration of a
    // scope (argument lists, function bodies, assignments).
    TZsInterpreterArgs& CurrArgs() const { return *currArgs_; }
    class ArgsScope {
    public:
        explicit ArgsScope(TZsInterpreterExpression& owner);
        ~ArgsScope();
        ArgsScope(const ArgsScope&) = delete;
        ArgsScope& operator=(const ArgsScope&) = delete;
        TZsInterpreterArgs& Args() const { return *owner_.currArgs_; }

    private:
        TZsInterpreterExpression& owner_;
        TZsInterpreterArgs* previous_;
    };
    // Makes args the current record for the duration of a scope.
    class ArgsSwap {
    public:
        ArgsSwap(TZsInterpreterExpression& owner, TZsInterpreterArgs& args) : owner_(owner), previous_(owner.currArgs_)
        {
            owner.currArgs_ = &args;
        }
        ~ArgsSwap() { owner_.currArgs_ = previous_; }
        ArgsSwap(const ArgsSwap&) = delete;
        ArgsSwap& operator=(const ArgsSwap&) = delete;

    private:
        TZsInterpreterExpression& owner_;
        TZsInterpreterArgs* previous_;
    };

    // Native recursion of the evaluator, the statements and the skipping
    // routines: past the stack budget of the outermost entry, error 8
    // instead of a native stack overflow. An EntryScope marks the public
    // entry points.
    class EntryScope {
    public:
        EntryScope();
        ~EntryScope();
        EntryScope(const EntryScope&) = delete;
        EntryScope& operator=(const EntryScope&) = delete;
    };
    void CheckStack() const
    {
        if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < stackFloor_) [[unlikely]]
            StackExhausted();
    }

    // The value kind code of an object, class or record value (and 9, 13
    // for automation values), 0 for any other value.
    static TVarType ObjTypeOf(const Variant& value);

    // ---- names read again. Code is read again for every loop pass and
    // every call, so where a plain name was found is remembered by the
    // token it was read from: a local of the running function by its place,
    // a unit variable, a constant or a function of a registry by its entry,
    // a script function by its entry. What is remembered holds while both
    // registries are unchanged and the running function has the same
    // locals; anything the host answers is asked for every time.
    struct TResolution {
        enum TKind : quint8 { rsNone, rsLocal, rsUnitVar, rsConst, rsFunction, rsSrcFunction };
        TKind Kind = rsNone;
        qint32 LocalIndex = -1;
        const void* Entry = nullptr;
        TZsInterpreterAdapter* Registry = nullptr;
        std::shared_ptr<const TZsInterpreterSrcFunction> Function;
    };
    struct TNameCacheEntry {
        quint64 PrivateGeneration = 0;
        quint64 SharedGeneration = 0;
        qint32 Locals = -2;
        TResolution Resolution;
    };
    // The index of the current token, for the name caches.
    qint32 CurrentToken() const { return tokIndex_; }
    // The value of the current token when it names a variable or constant
    // found before and is followed by nothing that makes more of it.
    bool ReadPlainVariable(Variant& value);
    // GetValue and SetValue of a plain name (no object) read from token.
    bool ReadName(qint32 token, const QString& name, Variant& value, TZsInterpreterArgs& args);
    bool WriteName(qint32 token, const QString& name, const Variant& value, TZsInterpreterArgs& args);
    // Set by the layer of GetValue or SetValue that answered a plain name.
    TResolution resolution_;
    // What a registry's answer to a plain name lets the interpreter remember.
    static void NoteRegistryAnswer(TZsInterpreterAdapter& registry, TResolution& resolution);
    // Asks the interpreter's own registry, then the shared one when that is
    // another; the registry that answered, or null.
    template <typename Ask>
    TZsInterpreterAdapter* AskRegistries(Ask&& ask);
    // The count of the running function's locals (-1 without one), and one
    // of them by its place from the oldest.
    virtual int LocalsTag() const { return -1; }
    virtual TZsInterpreterVar* LocalAt(int) const { return nullptr; }
    // Calls a script function found before; false when the host answers
    // the name now.
    virtual bool CallCachedFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>&, const QString&, Variant&,
                                    TZsInterpreterArgs&)
    {
        return false;
    }

    // Fields the statement and unit layers share.
    QString curUnitName_;
    Variant vResult_;
    bool compiled_ = false;
    bool allowAssignment_ = true;
    TZsInterpreterArgs args_;

private:
    void Evaluate(TTokenKind opKind, Variant& result);
    void Push();
    void Pop();
    // The 0-based character an index list names in an 8-bit string, and
    // the indexes of an array element.
    qsizetype CharacterIndex(const QString& text, const TZsInterpreterArgs& args) const;
    std::vector<int> ElementIndexes(const Variant& variable, const TZsInterpreterArgs& args) const;
    static const TZsToken& NoToken();
    void ReadArgumentList(TZsInterpreterArgs& outer);
    Variant ReadOpenArray();
    Variant ReadSet();
    Variant Binary(TTokenKind op, const Variant& left, const Variant& right) const;

    // The parser of the current text, made on first use: a host that sets
    // the text line by line makes no parser for every line.
    TZsInterpreterParser& Parser() const { return text_ ? text_->Parser : AttachSource(); }
    TZsInterpreterParser& AttachSource() const;
    [[noreturn]] void StackExhausted() const;
    // Read at every step of the evaluator: the library is linked into the
    // program, so the fast thread-local model serves.
    [[gnu::tls_model("initial-exec")]] static thread_local std::uintptr_t stackFloor_;
    void Attach(const QString& text) const;

    // A text being read: its tokens, and where its plain names were found
    // when read (Reads) and assigned (Writes), by the token of the name.
    struct TText {
        TZsInterpreterParser Parser;
        std::vector<TNameCacheEntry> Reads;
        std::vector<TNameCacheEntry> Writes;
    };
    static TNameCacheEntry* CacheEntry(std::vector<TNameCacheEntry>& cache, qint32 token)
    {
        if (token < 0)
            return nullptr;
        if (size_t(token) >= cache.size())
            cache.resize(size_t(token) + 1);
        return &cache[size_t(token)];
    }
    bool UseResolution(const TResolution& r, const QString& name, Variant& value, TZsInterpreterArgs& args);

    QString source_;
    mutable std::shared_ptr<TText> text_;
    // The texts read before (used units), so that switching between units
    // keeps what was read.
    mutable std::vector<std::shared_ptr<TText>> texts_;
    int expStackPtr_ = -1;
    // The stack top when the innermost expression began.
    int evalBase_ = -1;
    qint32 tokIndex_ = -1;
    // The current token (an empty one before the first).
    const TZsToken* tok_ = &NoToken();
    bool backed_ = false;
    TTokenKind tTyp_ = ztEnd;
    TTokenKind prevTTyp_ = ztEnd;
    TZsInterpreterArgs* currArgs_;
    std::vector<std::unique_ptr<TZsInterpreterArgs>> argsPool_;
    int argsDepth_ = 0;
    std::unique_ptr<TZsInterpreterAdapter> adapter_;
    TZsInterpreterAdapter* sharedAdapter_;
    qint32 baseErrLine_ = 0;
    EZsInterpreterError lastError_;
    bool disableExternalFunctions_ = false;
    std::array<TParserState, kStackSize> stateStack_;
    int stateStackPtr_ = -1;
};

} // namespace zivurozuzidev
