/*
 * Reads script units token by token and registers what they declare in the adapter, then runs
 * their functions from the stored text. Compile and Run reset with Init and fetch the first token.
 * ReadUnit then takes the heading and loops over ReadDeclaration, and a uses clause reenters
 * ReadUnit through LoadUnit. Calls from the host go through CallFunctionEx, calls from scripts
 * through GetValue and CallSourceFunction; both end in RunSourceFunction and pick the result up
 * from vResult_. The reading methods share the current token, curUnitName_ and unitSection_, so
 * whoever switches the source must put all of these back.
 */
#include "zivurozuzidev/script/interpreter_unit.h"

#include "platform/runtime/names.h"

namespace zivurozuzidev {

using platform::SameName;

TZsInterpreterUnit::TZsInterpreterUnit(platform::TComponent* owner) : TZsInterpreterFunction(owner) {}

TZsInterpreterUnit::~TZsInterpreterUnit() = default;

void TZsInterpreterUnit::Init()
{
    TZsInterpreterFunction::Init();
    // With clearUnits_ off, a reset keeps the registered sources, the event handlers and also the
    // last unitSection_; only the base class part is reset.
    if (clearUnits_) {
        Adapter().ClearSource();
        unitSection_ = usUnknown;
        eventHandlerList_.clear();
    }
}

bool TZsInterpreterUnit::GetUnitSource(const QString& unitName, QString& source)
{
    if (!OnGetUnitSource)
        return false;
    // done starts as false, so a host callback that does not touch it counts as "not found", which
    // LoadUnit turns into zeUnitNotFound.
    bool done = false;
    OnGetUnitSource(unitName, source, done);
    return done;
}

void TZsInterpreterUnit::Compile()
{
    const RunScope run(*this);
    Init();
    NextToken();
    try {
        if (TTyp() != ztUnit)
            ErrorExpected(QStringLiteral("'unit'"));
        ReadUnit();
        // Set only once the whole unit has been read; when ReadUnit throws, this line is not
        // reached, and CallFunctionEx decides by the flag whether to compile.
        compiled_ = true;
    } catch (...) {
        NoteLeavingException(Position());
        throw;
    }
}

void TZsInterpreterUnit::Run()
{
    const RunScope run(*this);
    Init();
    NextToken();
    try {
        switch (TTyp()) {
        case ztBegin:
        case ztVar: ExecuteFunctionBody(nullptr, nullptr); break;
        case ztProcedure:
        case ztFunction: ReadFunctionDeclaration(); break;
        case ztUnit: {
            ReadUnit();
            // Set before main is looked up: a unit without main raises zeMainUndefined here, yet
            // its functions are registered by then and CallFunctionEx need not compile again.
            compiled_ = true;
            const auto main = Adapter().FindSrcFunction(curUnitName_, QStringLiteral("main"), QString());
            if (!main)
                ZsRaiseError(zeMainUndefined, TokenStart());
            // The CallFunctionEx overload that takes a vector fills this same member; without
            // clearing it, values of an earlier host call would go to main as arguments.
            args_.Clear();
            RunSourceFunction(main, args_);
            break;
        }
        default: vResult_ = EvaluateExpression(); break;
        }
    } catch (...) {
        NoteLeavingException(Position());
        throw;
    }
    // Holds for a main block, a lone declaration and an expression as well. Otherwise a later
    // CallFunctionEx would go to Compile, which accepts only text that starts with "unit".
    compiled_ = true;
}

// ---- calls from the host ----------------------------------------------------------

Variant TZsInterpreterUnit::CallFunction(const QString& functionName, const std::vector<Variant>& params)
{
    return CallFunctionEx(nullptr, QString(), functionName, params);
}

Variant TZsInterpreterUnit::CallFunction(const QString& functionName, TZsInterpreterArgs& args)
{
    return CallFunctionEx(nullptr, QString(), functionName, args);
}

Variant TZsInterpreterUnit::CallFunctionEx(platform::TObject* instance, const QString& unitName,
                                           const QString& functionName, const std::vector<Variant>& params)
{
    // The parameters are copied into the shared args_, so values that var parameters end up with
    // do not reach the caller's vector. A host that needs them uses the overload with an argument
    // record.
    args_.Clear();
    for (const Variant& p : params)
        args_.Add(p);
    return CallFunctionEx(instance, unitName, functionName, args_);
}

Variant TZsInterpreterUnit::CallFunctionEx(platform::TObject* instance, const QString& unitName,
                                           const QString& functionName, TZsInterpreterArgs& args)
{
    const RunScope run(*this);
    if (!compiled_)
        Compile();
    const auto function = Adapter().FindSrcFunction(unitName, functionName, QString());
    if (!function)
        ZsRaiseError(zeUndeclaredIdentifier, -1, functionName);
    // The instance belongs to this call only. It is put back on both the normal and the failing
    // way out, so a host call made while another one is running leaves the outer call's instance
    // as it was.
    const quint64 instanceBefore = curInstance_;
    curInstance_ = platform::HandleOf(instance);
    // Clears what an earlier run may have left: pending break and continue flags, the last error
    // and the old result. With vResult_ emptied, a procedure gives Empty and not the value of the
    // function called before it.
    break_ = continue_ = false;
    ClearLastError();
    vResult_ = Variant();
    try {
        RunSourceFunction(function, args);
    } catch (...) {
        curInstance_ = instanceBefore;
        throw;
    }
    curInstance_ = instanceBefore;
    return vResult_;
}

bool TZsInterpreterUnit::FunctionExists(const QString& unitName, const QString& functionName) const
{
    // Looks only at what is registered now and does not compile, unlike CallFunctionEx; before the
    // first Compile or Run the source's own functions are not found.
    return Adapter().FindFunDesc(unitName, functionName, QString()) != nullptr;
}

void TZsInterpreterUnit::DeclareExternalFunction(const QString& declaration)
{
    const RunScope run(*this);
    const QString unit = curUnitName_;
    const std::shared_ptr<void> text = SaveText();
    // The state count marks where this method's own saved state lies. With 2 states before,
    // PushState makes 3; restore trims whatever reading left above them back to 3, and PopState
    // takes the third off again.
    const int states = StateCount();
    PushState();
    // The old text comes back before PopState, because the saved state describes a place in that
    // text and not in the declaration.
    const auto restore = [&] {
        RestoreText(text);
        curUnitName_ = unit;
        TrimStates(states + 1);
        PopState();
    };
    try {
        SwitchSource(declaration);
        SetPosition(0);
        NextToken();
        if (TTyp() != ztProcedure && TTyp() != ztFunction)
            ErrorExpected(QStringLiteral("'function' or 'procedure'"));
        TZsInterpreterFunctionDesc desc;
        desc.FUnitName = curUnitName_;
        ReadFunctionHeader(desc);
        NextToken();
        if (TTyp() != ztExternal)
            ErrorExpected(QStringLiteral("'external'"));
        ReadExternal(desc);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TZsInterpreterUnit::GetValue(const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // The base class goes first, so a script function is reached only by a name nothing else has
    // answered. Without an object the function is looked up from the current unit; after a unit
    // object, from that unit; after another kind of object there is no script function and the
    // result is false.
    if (TZsInterpreterFunction::GetValue(identifier, value, args))
        return true;
    std::shared_ptr<const TZsInterpreterSrcFunction> function;
    if (args.Obj.IsEmpty()) {
        function = Adapter().FindSrcFunction(curUnitName_, identifier, QString());
    } else if (ZsIsObject(args.Obj)) {
        if (const auto* unit = dynamic_cast<const TZsInterpreterSrcUnit*>(ZsVariantToObject(args.Obj))) {
            function = Adapter().FindSrcFunction(unit->Identifier, identifier, QString());
            // The lookup may come back with a function of another unit. A name written after a
            // unit must belong to that very unit, so such a find is dropped.
            if (function && !SameName(function->FFunctionDesc.FUnitName, unit->Identifier))
                function = nullptr;
        }
    }
    if (!function)
        return false;
    CallSourceFunction(function, identifier, value, args);
    // The hooks of the registries come before script functions; with any,
    // a name is looked up afresh every time.
    if (!Adapter().HasHooks() && !SharedAdapter().HasHooks())
        resolution_ = {TResolution::rsSrcFunction, -1, nullptr, nullptr, function};
    return true;
}

bool TZsInterpreterUnit::CallCachedFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>& function,
                                            const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // The host comes before script functions in the lookup order, so it is asked again on each
    // call even though the function is already resolved; when it sets done, the script function
    // does not run.
    if (OnGetValue) {
        bool done = false;
        OnGetValue(this, identifier, value, args, done);
        if (done)
            return true;
    }
    CallSourceFunction(function, identifier, value, args);
    return true;
}

void TZsInterpreterUnit::CallSourceFunction(const std::shared_ptr<const TZsInterpreterSrcFunction>& function,
                                            const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // The number of arguments must match the declaration exactly, as there are no default values:
    // a function with 2 parameters raises zeNotEnoughParameters for 1 argument and
    // zeTooManyParameters for 3.
    const TZsInterpreterFunctionDesc& desc = function->FFunctionDesc;
    if (args.Count > desc.FParamCount)
        ZsRaiseError(zeTooManyParameters, -1);
    if (args.Count < desc.FParamCount)
        ZsRaiseError(zeNotEnoughParameters, -1);
    args.Identifier = identifier;
    args.Types = desc.FParamTypes;
    // HasVars becomes true only if some argument has an entry in VarNames and stands at a var
    // parameter. A named argument at a plain parameter does not count, nor does an unnamed one at
    // a var parameter.
    args.HasVars = false;
    for (int i = 0; i < args.Count; ++i)
        if (!args.VarNames[size_t(i)].isEmpty() && (args.Types[size_t(i)] & ztfVarParam) != 0)
            args.HasVars = true;
    vResult_ = Variant();
    RunSourceFunction(function, args);
    // A result type of 0 marks a procedure. ReadFunctionHeader gives each function a non-zero one,
    // varVariant if nothing better is known, so this test is enough to tell the two apart.
    value = desc.FResTyp != 0 ? vResult_ : Variant();
}

// ---- reading units ----------------------------------------------------------------

void TZsInterpreterUnit::ReadHeading()
{
    NextToken();
    if (TTyp() != ztIdentifier)
        ErrorExpectedText(zeTextIdentifier);
    // The name in the heading replaces the one LoadUnit took from the uses clause, and the
    // declarations that follow are registered under it.
    curUnitName_ = TokenText();
    NextToken();
    if (TTyp() != ztSemicolon)
        ErrorExpected(QStringLiteral("';'"));
    NextToken();
}

void TZsInterpreterUnit::ReadUnit()
{
    ReadHeading();
    QStringList uses;
    // ztEndKeyword is the word "end" that closes the unit, while ztEnd is the end of the text.
    // Reading stops at the dot after "end", so text behind it is not looked at.
    for (;;) {
        if (ReadDeclaration(uses))
            continue;
        if (TTyp() == ztEndKeyword) {
            NextToken();
            if (TTyp() != ztDot)
                ErrorExpected(QStringLiteral("'.'"));
            // LoadUnit may have registered this unit before without text; this call brings the
            // source and the used units, for example "A,B" for "uses A, B;".
            Adapter().AddSrcUnit(curUnitName_, Source(), uses.join(u','));
            return;
        }
        if (TTyp() == ztEnd)
            ErrorExpected(QStringLiteral("'end'"));
        ErrorExpectedText(zeTextDeclaration);
    }
}

bool TZsInterpreterUnit::ReadDeclaration(QStringList& uses)
{
    // Each declaration must leave the first token of the next one as the current token, because
    // ReadUnit calls again without moving on. Words this switch does not list give false and end
    // up as an error there unless they close the unit.
    switch (TTyp()) {
    case ztUses: ReadUses(uses); return true;
    case ztVar:
        NextToken();
        ReadVarDeclarations(false);
        return true;
    case ztConst:
        NextToken();
        ReadConstDeclarations(false);
        return true;
    case ztType: ReadTypeDeclaration(); return true;
    case ztProcedure:
    case ztFunction:
        ReadFunctionDeclaration();
        // ReadFunctionDeclaration stops on the closing ";" in all its three cases (body, external,
        // forward), so the check and the step past it are made once here.
        if (TTyp() != ztSemicolon)
            ErrorExpected(QStringLiteral("';'"));
        NextToken();
        return true;
    case ztInterface:
        unitSection_ = usInterface;
        NextToken();
        return true;
    case ztImplementation:
        unitSection_ = usImplementation;
        NextToken();
        return true;
    default: return false;
    }
}

void TZsInterpreterUnit::ReadUses(QStringList& uses)
{
    NextToken();
    for (;;) {
        if (TTyp() != ztIdentifier && TTyp() != ztString)
            ErrorExpectedText(zeTextIdentifier);
        // A name in quotes goes to the host as it is written.
        const QString name = TTyp() == ztIdentifier ? TokenText() : TokenValue().AsString();
        // Taken before the reader moves on, so that zeUnitNotFound points at the unit's name and
        // not at the comma or semicolon after it.
        const qint32 namePos = TokenStart();
        NextToken();
        if (TTyp() == ztIn) {
            // Steps over "in" and the one token after it, which is not looked at. In "uses A in
            // 'a.pas', B;" unit A is requested by its name alone, and the current token is then
            // the comma before B.
            NextToken();
            NextToken();
        }
        LoadUnit(name, namePos);
        uses << name;
        if (TTyp() == ztSemicolon) {
            NextToken();
            return;
        }
        if (TTyp() != ztComma)
            ErrorExpected(QStringLiteral("','"));
        NextToken();
    }
}

void TZsInterpreterUnit::LoadUnit(const QString& unitName, qint32 namePos)
{
    // Each level of used units is a real recursion: LoadUnit, ReadUnit, ReadDeclaration, ReadUses
    // and LoadUnit again. The check comes before anything is changed.
    CheckStack();
    // The unit being read is registered first, without text, so that a unit
    // using it back (or itself) finds it and does not load it again.
    if (!curUnitName_.isEmpty())
        Adapter().AddSrcUnit(curUnitName_, QString(), QString());
    // Units of the host's libraries are registered in the global adapter.
    if (Adapter().UnitExists(unitName) || SharedAdapter().UnitExists(unitName))
        return;
    QString unitText;
    if (!GetUnitSource(unitName, unitText))
        ZsRaiseError(zeUnitNotFound, namePos, unitName);
    // Saved only after the text was found, so the failures above have nothing to put back. The
    // section is saved too, since the used unit passes through its own interface and
    // implementation.
    const QString unit = curUnitName_;
    const std::shared_ptr<void> text = SaveText();
    const TUnitSection section = unitSection_;
    const int states = StateCount();
    PushState();
    const auto restore = [&] {
        RestoreText(text);
        curUnitName_ = unit;
        unitSection_ = section;
        TrimStates(states + 1);
        PopState();
    };
    try {
        SwitchSource(unitText);
        SetPosition(0);
        curUnitName_ = unitName;
        // The using unit is often in its interface section here. If usInterface stayed set,
        // ReadFunctionDeclaration would take functions with bodies in a used unit without section
        // words for forward declarations.
        unitSection_ = usUnknown;
        NextToken();
        if (TTyp() != ztUnit)
            ErrorExpected(QStringLiteral("'unit'"));
        ReadUnit();
    } catch (...) {
        // Must come before restore, while Position() still refers to the used unit's text where
        // the error arose.
        NoteLeavingException(Position());
        restore();
        throw;
    }
    restore();
}

void TZsInterpreterUnit::ReadTypeDeclaration()
{
    // Reads a single type. A second name after the same "type" comes back to ReadDeclaration as an
    // identifier, which starts no declaration, so each type needs its own "type" word.
    NextToken();
    if (TTyp() != ztIdentifier)
        ErrorExpectedText(zeTextIdentifier);
    const QString name = TokenText();
    NextToken();
    if (TTyp() != ztEqual)
        ErrorExpected(QStringLiteral("'='"));
    NextToken();
    if (TTyp() == ztRecord)
        ReadRecordType(name);
    else if (TTyp() == ztClass)
        ReadClassType(name);
    else
        ErrorExpectedText(zeTextClassDeclaration);
}

void TZsInterpreterUnit::ReadRecordType(const QString& name)
{
    NextToken();
    std::vector<TZsInterpreterRecField> fields;
    // Names declared together share a type but get separate slots: "X, Y: Integer; Z: string;"
    // gives offsets 0, 16 and 32 and a record size of 48. The record is registered only after its
    // closing ";", so a faulty one leaves no entry.
    while (TTyp() == ztIdentifier) {
        const TDeclaredNames declared = ReadDeclaredNames();
        for (const auto& named : declared.Names) {
            const QString& field = named.first;
            // Every field is a Variant of its own, 16 bytes apart.
            TZsInterpreterRecField f = ZsMakeRecField(field, qint32(fields.size()) * 16, 0);
            f.DataType = declared.Type.DataType;
            fields.push_back(std::move(f));
            if (qsizetype(fields.size()) > platform::MaxZsScriptRecordFields)
                ZsRaiseError(zeInternal, TokenStart(), QStringLiteral("too many fields in record %1").arg(name));
        }
    }
    if (TTyp() != ztEndKeyword)
        ErrorExpected(QStringLiteral("'end'"));
    NextToken();
    if (TTyp() != ztSemicolon)
        ErrorExpected(QStringLiteral("';'"));
    NextToken();
    Adapter().AddRec(curUnitName_, name, qint32(fields.size()) * 16, fields);
}

void TZsInterpreterUnit::ReadClassType(const QString& name)
{
    NextToken();
    if (TTyp() != ztOpenParen)
        ErrorExpected(QStringLiteral("'('"));
    NextToken();
    if (TTyp() != ztIdentifier)
        ErrorExpectedText(zeTextIdentifier);
    // The ancestor's name has to be there but is not kept: the class registered below knows only
    // its unit, its own name and its fields.
    NextToken();
    if (TTyp() != ztCloseParen)
        ErrorExpected(QStringLiteral("')'"));
    NextToken();
    auto scriptClass = std::make_shared<TZsInterpreterClass>(curUnitName_, name);
    for (;;) {
        const TTokenKind kind = TTyp();
        if (kind == ztIdentifier) {
            const TDeclaredNames declared = ReadDeclaredNames();
            const TTypeSpec& type = declared.Type;
            for (const auto& named : declared.Names) {
                const QString& field = named.first;
                // A fresh value for each name: if the type is an array, "A, B" get an array each
                // and do not share one.
                Variant value;
                if (type.DataType)
                    type.DataType->Init(value);
                scriptClass->FClassFields.AddVar(curUnitName_, field, type.Name, type.Code, value, type.DataType);
            }
        } else if (kind == ztProcedure || kind == ztFunction) {
            // The header is read only to get past it and is then dropped. A method is registered
            // when its body is read as "TClass.Method" by ReadFunctionDeclaration, with the class
            // in FClassIdentifier.
            TZsInterpreterFunctionDesc method;
            ReadFunctionHeader(method);
            NextToken();
        } else if (kind == ztPublic || kind == ztPrivate || kind == ztProtected || kind == ztPublished) {
            NextToken();
        } else if (kind == ztEndKeyword) {
            break;
        } else if (kind == ztEnd) {
            ErrorExpected(QStringLiteral("'end'"));
        } else {
            ErrorExpectedText(zeTextDeclaration);
        }
    }
    NextToken();
    if (TTyp() != ztSemicolon)
        ErrorExpected(QStringLiteral("';'"));
    NextToken();
    Adapter().AddSrcClass(std::move(scriptClass));
}

void TZsInterpreterUnit::ReadFunctionHeader(TZsInterpreterFunctionDesc& desc)
{
    // Must be noted before the next token is read, since the word "function" or "procedure" is
    // gone after that.
    const bool isFunction = TTyp() == ztFunction;
    NextToken();
    if (TTyp() != ztIdentifier)
        ErrorExpectedText(zeTextIdentifier);
    desc.FIdentifier = TokenText();
    NextToken();
    if (TTyp() == ztDot) {
        NextToken();
        if (TTyp() != ztIdentifier)
            ErrorExpectedText(zeTextIdentifier);
        // In "TFoo.Bar" the first name turns out to be the class only when the dot appears, so it
        // is moved over and the second name becomes the identifier.
        desc.FClassIdentifier = desc.FIdentifier;
        desc.FIdentifier = TokenText();
        NextToken();
    }
    if (TTyp() == ztOpenParen) {
        NextToken();
        while (TTyp() != ztCloseParen) {
            // The flag starts anew with each group and covers all names in it: in "var A, B:
            // Integer; C: string" A and B are var parameters and C is not, and FParamCount ends as
            // 3.
            TVarType flags = 0;
            if (TTyp() == ztVar) {
                flags = ztfVarParam;
                NextToken();
            } else if (TTyp() == ztConst) {
                flags = ztfConstParam;
                NextToken();
            }
            QStringList names;
            for (;;) {
                if (TTyp() != ztIdentifier)
                    ErrorExpectedText(zeTextIdentifier);
                names << TokenText();
                NextToken();
                if (TTyp() != ztComma)
                    break;
                NextToken();
            }
            if (TTyp() != ztColon)
                ErrorExpected(QStringLiteral("':'"));
            NextToken();
            const QString typeName = TokenText();
            // Whatever follows the type name (array of …) is passed over.
            while (TTyp() != ztSemicolon && TTyp() != ztCloseParen) {
                // An unclosed parameter list has neither ";" nor ")" to stop at, so the end of the
                // text must end this loop with an error.
                if (TTyp() == ztEnd)
                    ErrorExpected(QStringLiteral("')'"));
                NextToken();
            }
            for (const QString& name : names) {
                // Tested before the index is used; the parameter arrays have room for kMaxParams
                // entries.
                if (desc.FParamCount >= TZsInterpreterFunctionDesc::kMaxParams)
                    ZsRaiseError(zeTooManyParameters, TokenStart());
                const size_t i = size_t(desc.FParamCount++);
                desc.FParamNames[i] = name;
                desc.FParamTypeNames[i] = typeName;
                desc.FParamTypes[i] = TVarType(ZsTypeNameToVarType(typeName) | flags);
            }
            if (TTyp() == ztSemicolon)
                NextToken();
        }
        NextToken();
    }
    if (isFunction) {
        desc.FResTyp = platform::varVariant;
        if (TTyp() == ztColon) {
            NextToken();
            const TTypeSpec type = ReadDataType();
            // A type without a code of its own also becomes varVariant, so that a function is not
            // mistaken for a procedure by its result type.
            desc.FResTyp = type.Code != 0 ? type.Code : platform::varVariant;
            desc.FResTypName = type.Name;
            desc.FResDataType = type.DataType;
        }
    }
    if (TTyp() != ztSemicolon)
        ErrorExpected(QStringLiteral("';'"));
    // The position just after the header's ";", so local declarations in front of "begin" lie
    // within the stored range.
    desc.FPosBeg = Position();
}

void TZsInterpreterUnit::ReadFunctionDeclaration()
{
    TZsInterpreterFunctionDesc desc;
    desc.FUnitName = curUnitName_;
    ReadFunctionHeader(desc);
    // Looks one token past the header to choose between three cases. For "external" and for a body
    // the saved state is dropped and reading goes on; for a forward declaration PopState returns
    // to the header's ";", which ReadDeclaration expects.
    const int states = StateCount();
    PushState();
    NextToken();
    if (TTyp() == ztExternal) {
        TrimStates(states);
        ReadExternal(desc);
        return;
    }
    if (unitSection_ == usInterface) {
        // A forward declaration: the body comes in the implementation.
        PopState();
        return;
    }
    TrimStates(states);
    // Local declarations are passed over without being interpreted, and so is the body up to the
    // "end" that closes it. Only the two positions are recorded, and the function is registered
    // once both are known.
    while (TTyp() != ztBegin) {
        if (TTyp() == ztEnd)
            ErrorExpected(QStringLiteral("'end'"));
        NextToken();
    }
    NextToken();
    SkipOut(skipToEnd);
    desc.FPosEnd = Position();
    NextToken();
    Adapter().AddSrcFun(desc);
}

void TZsInterpreterUnit::ReadExternal(const TZsInterpreterFunctionDesc& desc)
{
    NextToken();
    QString library;
    if (TTyp() == ztString) {
        library = TokenValue().AsString();
    } else if (TTyp() == ztIdentifier) {
        const QString name = TokenText();
        const qint32 start = TokenStart();
        Variant value;
        // The library may be given by name, for instance a constant declared earlier in the unit.
        // It goes through the usual GetValue lookup with an argument record of its own.
        const ArgsScope lookup(*this);
        if (!GetValue(name, value, lookup.Args()))
            ZsRaiseError(zeUndeclaredIdentifier, start, name);
        library = value.AsString();
    } else {
        ErrorExpectedText(zeTextStringConstant);
    }
    NextToken();
    QString functionName;
    // -1 stays when the entry point is given by name. "external 'my.dll' name 'Beep'" registers
    // "Beep" with -1, while "external 'my.dll' index 5" registers an empty name with 5.
    qint32 index = -1;
    if (TTyp() == ztIdentifier && SameName(TokenText(), QStringLiteral("name"))) {
        NextToken();
        if (TTyp() != ztString)
            ErrorExpectedText(zeTextStringConstant);
        functionName = TokenValue().AsString();
    } else if (TTyp() == ztIdentifier && SameName(TokenText(), QStringLiteral("index"))) {
        NextToken();
        if (TTyp() != ztInteger)
            ErrorExpectedText(zeTextIntegerConstant);
        index = TokenValue().AsInteger();
    } else {
        ErrorExpected(QStringLiteral("'name' or 'index'"));
    }
    NextToken();
    // The descriptor's array has a fixed length, so only the first FParamCount entries are handed
    // on.
    const TZsParamTypes types(desc.FParamTypes.begin(), desc.FParamTypes.begin() + desc.FParamCount);
    Adapter().AddExtFun(curUnitName_, desc.FIdentifier, 0, library, functionName, index, desc.FParamCount, types,
                        desc.FResTyp);
}

} // namespace zivurozuzidev
