/*
 * Turns the XML tree of a parsed program into the objects the script runs: variables, procedures,
 * statements, expressions and designators. ParseILScript starts Build on the root; Build first
 * declares the procedures and then walks the children through BuildStatement, so a call may stand
 * above the routine it names. The statement builders use DoExpression for values and DoDesignator
 * for name paths, and these two call each other for arguments and operands. The work shares
 * unitName_, builderErrorPos_, withList_ and progRoot_, which nested builds change and put back,
 * while errors leave as exceptions caught in ParseILScript. A path whose members can't be settled
 * yet keeps a copy of its XML and is bound when it runs.
 */
#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/script/il_grammar_walk.h"
#include "vizadivive/script/il_parser.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_designator.h"
#include "vizadivive/script/script_expression.h"
#include "vizadivive/script/script_statements.h"
#include "vizadivive/script/script_tools.h"

#include <algorithm>

// The second step of a compile: the XML program becomes variables,
// procedures, statements, expressions and designators in the script. Every
// name is resolved here, once; a problem is raised as an exception that
// ParseILScript turns into the script's compile error, at the position of
// the last element visited.
namespace vizadivive {

namespace {

// Element names are compared without regard to case, which matches the lower-cased names that
// BuildStatement and DoDesignator choose by.
bool Named(const TfsXMLItem* xi, const char* name)
{
    return xi->Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString TextOf(const TfsXMLItem* xi)
{
    return xi->GetProp(QStringLiteral("text"));
}

QString PosOf(const TfsXMLItem* xi)
{
    return xi->GetProp(QStringLiteral("pos"));
}

QString Quoted(const QString& name)
{
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

// The value a variable holds before anything is assigned. A class type takes the default case and
// starts as 0, which AddClassMember reads as "no object".
Variant DefaultValueOf(TfsVarType typ)
{
    switch (typ) {
    case fvtBool: return Variant(false);
    case fvtChar:
    case fvtString: return Variant(QString());
    case fvtArray:
    case fvtVariant:
    case fvtEnum:
    case fvtConstructor: return Variant::Null();
    default: return Variant(0);
    }
}

} // namespace

// False is returned both for a missing script and for a failed build; only the failed build leaves
// a message, a position and a unit in the script.
bool TfsILParser::ParseILScript()
{
    // Without a script there is nothing to build into.
    if (!program_)
        return false;
    // An exception leaves BuildWith before it shortens withList_, so entries of a failed compile
    // may still be here. They refer to statements of that compile and must not take part in the
    // lookup of names in this one.
    withList_.clear();
    unitName_.clear();
    builderErrorPos_.clear();
    program_->SetErrorUnit(QString());
    try {
        Build(ilScript_->Root(), program_);
        // A successful build leaves no error position behind, whatever elements SetErrorPos
        // visited on the way.
        program_->SetErrorPos(QString());
        return true;
    } catch (const platform::Exception& e) {
        // The unit is the one being built when the error came, so it is not
        // restored on the way out.
        program_->SetErrorMsg(e.Message());
        program_->SetErrorPos(builderErrorPos_);
        program_->SetErrorUnit(unitName_);
        return false;
    }
}

// An element without a position keeps that of the last element that had one, so an error still
// points close to its cause instead of nowhere.
void TfsILParser::SetErrorPos(const TfsXMLItem* xi)
{
    if (xi->PropExists(QStringLiteral("pos")))
        builderErrorPos_ = PosOf(xi);
}

// Must run before Items is called with a fixed index. The count is a minimum: further children are
// allowed and are judged by the builder itself.
void TfsILParser::CheckCount(const TfsXMLItem* xi, int count)
{
    if (xi->Count() < count)
        throw platform::EListError(QStringLiteral("Element '%1' lacks a part it needs").arg(xi->Name()));
}

// Does not return. Callers such as FindClassOrRaise and AddFreeStep use their pointer right after
// the call and rely on this.
void TfsILParser::RaiseNamed(const QString& message, const QString& name)
{
    throw platform::Exception(message + Quoted(name));
}

// Runs for the whole program, for a used unit and for a procedure body. The declaring pass must
// come first, because BuildProcedureBody looks up the item that this pass made.
void TfsILParser::Build(TfsXMLItem* element, TfsScript* prog)
{
    TfsXMLItem* savedRoot = progRoot_;
    // ResolveType starts its search for types at this element. The outer root is put back at the
    // end, so declarations after a unit or a procedure find their own types again.
    progRoot_ = element;
    DeclareProcedures(element, prog);
    for (int i = 0; i < element->Count(); ++i)
        BuildStatement(element->Items(i), prog, prog->Statement());
    progRoot_ = savedRoot;
}

// Looks at the direct children and through compound statements, but not into procedures. Routines
// nested in a procedure are declared later, when Build runs on that procedure with the procedure's
// own script.
void TfsILParser::DeclareProcedures(TfsXMLItem* element, TfsScript* prog)
{
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* child = element->Items(i);
        if (Named(child, "procedure") || Named(child, "function"))
            DeclareProcedure(child, prog);
        else if (Named(child, "compoundstmt"))
            DeclareProcedures(child, prog);
    }
}

// Asks FindLocal and not Find, the call that resolves names in use, so the test concerns the
// script that receives the declaration.
void TfsILParser::CheckRedeclared(TfsScript* prog, const QString& name)
{
    if (prog->FindLocal(name))
        RaiseNamed(fsMessages().SIdRedeclared, name);
}

// Makes the procedure item from the head of the element: name, result type and parameters. Its
// statements are left to BuildProcedureBody, when the names of its siblings are known too.
void TfsILParser::DeclareProcedure(TfsXMLItem* xi, TfsScript* prog)
{
    SetErrorPos(xi);
    const bool isFunction = Named(xi, "function");
    QString name;
    QString typeName;
    // A plain procedure keeps the type Int with isFunc false. A function that states no type
    // returns a Variant.
    TfsVarType typ = isFunction ? fvtVariant : fvtInt;
    bool isFunc = isFunction;
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        if (Named(child, "name") && name.isEmpty()) {
            SetErrorPos(child);
            name = TextOf(child);
        } else if (isFunction && Named(child, "type") && typeName.isEmpty()) {
            SetErrorPos(child);
            typeName = TextOf(child);
            // Tested before ResolveType, which may replace typeName with the name it is mapped to;
            // afterwards the word "void" could be gone. A "void" function is treated as a
            // procedure.
            isFunc = typeName.compare(QLatin1String("void"), Qt::CaseInsensitive) != 0;
            typ = ResolveType(typeName);
        }
    }
    if (name.isEmpty())
        throw platform::EListError(QStringLiteral("Element '%1' lacks a part it needs").arg(xi->Name()));
    CheckRedeclared(prog, name);

    auto proc = std::make_unique<TfsProcVariable>(name, typ, typeName, prog, isFunc);
    proc->SetSourcePos(PosOf(xi));
    proc->SetSourceUnit(unitName_);
    // The script owns the item after Add, so a plain pointer is kept for adding the parameters.
    TfsProcVariable* procedure = proc.get();
    prog->Add(name, std::move(proc));
    for (int i = 0; i < xi->Count(); ++i) {
        if (Named(xi->Items(i), "parameters"))
            DeclareParameters(xi->Items(i), procedure);
    }
}

// Passing by reference is marked in two ways. A "varparams" element applies to the whole "var"
// group after it: varparams, var(a, b), var(c) gives a and b by reference and c by value. A
// "varparam" inside a group applies to the next name alone.
void TfsILParser::DeclareParameters(TfsXMLItem* xi, TfsProcVariable* proc)
{
    bool groupByRef = false;
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* group = xi->Items(i);
        SetErrorPos(group);
        if (Named(group, "varparams")) {
            groupByRef = true;
            continue;
        }
        if (!Named(group, "var"))
            continue;
        // With the children varparam, a, b, the flag is true for a and is cleared before b, so b
        // goes by value unless the whole group is by reference.
        bool nextByRef = false;
        for (int j = 0; j < group->Count(); ++j) {
            TfsXMLItem* child = group->Items(j);
            if (Named(child, "varparam")) {
                nextByRef = true;
                continue;
            }
            if (!Named(child, "ident"))
                continue;
            SetErrorPos(child);
            const QString name = TextOf(child);
            CheckRedeclared(proc->Prog(), name);
            // The null list means that no statement is made for an initial value; for a parameter
            // that value becomes its default. The "true" for isParam makes the result a
            // TfsParamItem, which the casts below depend on.
            std::unique_ptr<TfsCustomVariable> item =
                CreateVariable(group, name, true, groupByRef || nextByRef, proc->Prog(), nullptr);
            nextByRef = false;
            // Taken before ownership moves. The procedure owns the parameter, and the procedure's
            // script gets a reference under its name, through which the body finds it.
            auto* param = static_cast<TfsParamItem*>(item.get());
            proc->AddParam(std::unique_ptr<TfsParamItem>(static_cast<TfsParamItem*>(item.release())));
            proc->Prog()->AddReference(name, param);
        }
        groupByRef = false;
    }
}

void TfsILParser::BuildChildren(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list)
{
    for (int i = 0; i < xi->Count(); ++i)
        BuildStatement(xi->Items(i), prog, list);
}

// Chooses the builder by element name. A name that isn't listed is passed over without an error,
// and this is relied on: Build walks all children of a procedure element, its "name", "type" and
// "parameters" included.
void TfsILParser::BuildStatement(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list)
{
    SetErrorPos(xi);
    const QString name = xi->Name().toLower();
    // Read before the children are built, because they move builderErrorPos_ on while this
    // statement must keep its own position.
    const QString pos = PosOf(xi);
    // Elements that make one statement give it back; the others add what
    // they make themselves (or declare, and add nothing).
    std::unique_ptr<TfsStatement> statement;
    if (name == QLatin1String("assignstmt"))
        BuildAssignment(xi, prog, list);
    else if (name == QLatin1String("callstmt"))
        statement = BuildCall(xi, prog, pos);
    else if (name == QLatin1String("ifstmt"))
        statement = BuildIf(xi, prog, pos);
    else if (name == QLatin1String("casestmt"))
        statement = BuildCase(xi, prog, pos);
    else if (name == QLatin1String("forstmt"))
        BuildFor(xi, prog, list, false);
    else if (name == QLatin1String("vbforstmt"))
        BuildFor(xi, prog, list, true);
    else if (name == QLatin1String("cppforstmt"))
        BuildCppFor(xi, prog, list);
    else if (name == QLatin1String("whilestmt"))
        statement = BuildWhile(xi, prog, pos);
    else if (name == QLatin1String("repeatstmt"))
        statement = BuildRepeat(xi, prog, pos);
    else if (name == QLatin1String("trystmt"))
        statement = BuildTry(xi, prog, pos);
    else if (name == QLatin1String("break"))
        statement = std::make_unique<TfsBreakStmt>(prog, unitName_, pos);
    else if (name == QLatin1String("continue"))
        statement = std::make_unique<TfsContinueStmt>(prog, unitName_, pos);
    else if (name == QLatin1String("exit"))
        statement = std::make_unique<TfsExitStmt>(prog, unitName_, pos);
    else if (name == QLatin1String("return"))
        statement = BuildReturn(xi, prog, list, pos);
    else if (name == QLatin1String("with"))
        BuildWith(xi, prog, list);
    else if (name == QLatin1String("delete"))
        statement = BuildDelete(xi, prog, pos);
    else if (name == QLatin1String("compoundstmt"))
        BuildChildren(xi, prog, list);
    else if (name == QLatin1String("uses"))
        BuildUses(xi, prog);
    else if (name == QLatin1String("var"))
        BuildVar(xi, prog, list);
    else if (name == QLatin1String("const"))
        BuildConst(xi, prog);
    else if (name == QLatin1String("procedure") || name == QLatin1String("function"))
        BuildProcedureBody(xi, prog);

    // A statement goes into the list after its parts are complete, and its position is recorded as
    // a code line. Builders that receive the list and return nothing do both themselves, so their
    // statements aren't recorded twice.
    if (statement) {
        list->Add(std::move(statement));
        program_->AddCodeLine(unitName_, pos);
    }
}

// The first child is the path to call. A second child is a modificator for it, such as an operator
// that changes the value, and its text is handed to the statement.
std::unique_ptr<TfsStatement> TfsILParser::BuildCall(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    CheckCount(xi, 1);
    std::unique_ptr<TfsDesignator> designator = DoDesignator(xi->Items(0), prog, emNone);
    QString modificator;
    if (xi->Count() > 1) {
        SetErrorPos(xi->Items(1));
        modificator = TextOf(xi->Items(1));
        // A modificator makes the call change its target, so a read-only target is refused here as
        // it is on the left of an assignment.
        if (designator->IsReadOnly())
            throw platform::Exception(fsMessages().SLeftCantAssigned);
    }
    return std::make_unique<TfsCallStmt>(prog, unitName_, pos, std::move(designator), modificator);
}

// The statements of the "then" part go into the if statement's own list, those of the "else" part
// into ElseStmt. The parts are told apart by name, so either may be missing.
std::unique_ptr<TfsStatement> TfsILParser::BuildIf(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    CheckCount(xi, 1);
    auto ifStmt = std::make_unique<TfsIfStmt>(prog, unitName_, pos, DoExpression(xi->Items(0), prog));
    for (int i = 1; i < xi->Count(); ++i) {
        TfsXMLItem* branch = xi->Items(i);
        if (Named(branch, "thenstmt"))
            BuildChildren(branch, prog, ifStmt.get());
        else if (Named(branch, "elsestmt"))
            BuildChildren(branch, prog, ifStmt->ElseStmt());
    }
    return ifStmt;
}

std::unique_ptr<TfsStatement> TfsILParser::BuildCase(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    CheckCount(xi, 1);
    auto caseStmt = std::make_unique<TfsCaseStmt>(prog, unitName_, pos, DoExpression(xi->Items(0), prog));
    // Whether "break" ends the switch or concerns a loop around it depends on the language, so the
    // grammar's setting is handed to the statement.
    caseStmt->SetBreakLeavesSwitch(grammar_->switchTakesBreak);
    for (int i = 1; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        if (Named(child, "caseselector")) {
            SetErrorPos(child);
            // An element without children has no values to match and no set to build from, so it
            // adds no selector.
            if (child->Count() < 1)
                continue;
            // A selector without a statement still matches its values and runs nothing.
            auto selector =
                std::make_unique<TfsCaseSelector>(prog, unitName_, PosOf(child), DoSet(child->Items(0), prog));
            // Child 0 held the values; whatever follows is the code of this selector.
            for (int k = 1; k < child->Count(); ++k)
                BuildStatement(child->Items(k), prog, selector.get());
            caseStmt->AddSelector(std::move(selector));
        } else if (i == xi->Count() - 1) {
            // The else part has no element name of its own: it is the last child when that child
            // isn't a selector. With the children expr, caseselector, caseselector, assignstmt the
            // assignment at index 3 is the else part. With a selector in the last place, ElseStmt
            // stays empty.
            BuildStatement(child, prog, caseStmt->ElseStmt());
        }
    }
    return caseStmt;
}

// The condition is required and the body is not, as in "while x do ;". A body of several
// statements arrives as one compound statement, which BuildStatement spreads into the loop's list.
std::unique_ptr<TfsStatement> TfsILParser::BuildWhile(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    CheckCount(xi, 1);
    auto whileStmt = std::make_unique<TfsWhileStmt>(prog, unitName_, pos, DoExpression(xi->Items(0), prog));
    if (xi->Count() > 1)
        BuildStatement(xi->Items(1), prog, whileStmt.get());
    return whileStmt;
}

// The condition stands behind the body, and an "inverse" element may follow it. For assignstmt,
// expr, inverse the index goes from 2 to 1 and the body is child 0; for assignstmt, expr the
// condition is at 1 straight away.
std::unique_ptr<TfsStatement> TfsILParser::BuildRepeat(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    CheckCount(xi, 1);
    int conditionIndex = xi->Count() - 1;
    const bool inverse = Named(xi->Items(conditionIndex), "inverse");
    if (inverse) {
        // An "inverse" element on its own passes the first check, but would leave the condition at
        // index -1.
        CheckCount(xi, 2);
        --conditionIndex;
    }
    auto repeatStmt =
        std::make_unique<TfsRepeatStmt>(prog, unitName_, pos, DoExpression(xi->Items(conditionIndex), prog), inverse);
    for (int i = 0; i < conditionIndex; ++i)
        BuildStatement(xi->Items(i), prog, repeatStmt.get());
    return repeatStmt;
}

// Children that are neither an except nor a finally part form the protected block, in their order.
std::unique_ptr<TfsStatement> TfsILParser::BuildTry(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    auto tryStmt = std::make_unique<TfsTryStmt>(prog, unitName_, pos);
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        if (Named(child, "exceptstmt")) {
            tryStmt->SetIsExcept(true);
            BuildChildren(child, prog, tryStmt->ExceptStmt());
        } else if (Named(child, "finallystmt")) {
            // Except and finally statements share one list, and the flag tells the statement which
            // of the two it holds.
            tryStmt->SetIsExcept(false);
            BuildChildren(child, prog, tryStmt->ExceptStmt());
        } else {
            BuildStatement(child, prog, tryStmt.get());
        }
    }
    return tryStmt;
}

// For "return E" two statements result: the assignment goes into the list here, and the exit is
// given back for BuildStatement to add behind it. A bare "return" gives the exit alone.
std::unique_ptr<TfsStatement> TfsILParser::BuildReturn(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list,
                                                       const QString& pos)
{
    if (xi->Count() > 0) {
        // "return E" is "Result := E" followed by an exit. The target goes
        // into the element for the assignment and out again afterwards.
        TfsXMLItem* expression = xi->Items(0);
        auto target = std::make_unique<TfsXMLItem>();
        target->SetName(QStringLiteral("dsgn"));
        // The made-up target has no place in the text, so it takes that of the returned
        // expression; an error about Result then points there.
        target->SetProp(QStringLiteral("pos"), PosOf(expression));
        TfsXMLItem* node = target->Add();
        node->SetName(QStringLiteral("node"));
        node->SetProp(QStringLiteral("text"), QStringLiteral("Result"));
        node->SetProp(QStringLiteral("pos"), PosOf(expression));
        // The new element is added at the end and then moved to the front, since BuildAssignment
        // expects the target as child 0 and the expression as child 1.
        xi->InsertItem(0, xi->AddItem(std::move(target)));
        // Runs also when BuildAssignment raises, so the element has its former children in either
        // case. A target left behind would be taken for the expression in another build of the
        // same tree.
        const platform::TScopeExit removeTarget([xi] { xi->Delete(0); });
        BuildAssignment(xi, prog, list);
    }
    return std::make_unique<TfsExitStmt>(prog, unitName_, pos);
}

// "delete x" becomes a call: emFree makes DoDesignator put the Free method at the end of the path.
std::unique_ptr<TfsStatement> TfsILParser::BuildDelete(TfsXMLItem* xi, TfsScript* prog, const QString& pos)
{
    CheckCount(xi, 1);
    return std::make_unique<TfsCallStmt>(prog, unitName_, pos, DoDesignator(xi->Items(0), prog, emFree));
}

// Compares the declared types and type names and not the values, so it can be used while
// compiling. Assignments, loop bounds, initial values and call arguments all come through here,
// and the message names both types, the target first.
void TfsILParser::CheckAssignable(TfsCustomVariable* target, TfsCustomVariable* value)
{
    if (!fsValueAssignable({target->Typ(), target->TypeName()}, {value->Typ(), value->TypeName()}, program_))
        throw platform::Exception(fsMessages().SIncompatibleTypes + QStringLiteral(": ")
                                  + Quoted(target->GetFullTypeName()) + QStringLiteral(", ")
                                  + Quoted(value->GetFullTypeName()));
}

// The children are the target, an optional modificator and the expression. Without a modificator
// the expression is child 1; with one it is child 2, and then three children are needed.
void TfsILParser::BuildAssignment(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list)
{
    CheckCount(xi, 2);
    std::unique_ptr<TfsDesignator> designator = DoDesignator(xi->Items(0), prog, emNone);
    QString modificator;
    int expressionIndex = 1;
    if (Named(xi->Items(1), "modificator")) {
        modificator = TextOf(xi->Items(1));
        expressionIndex = 2;
        CheckCount(xi, 3);
    }
    std::unique_ptr<TfsExpression> expression = DoExpression(xi->Items(expressionIndex), prog);
    // Tested after both sides are built, so an undeclared name in the expression is reported ahead
    // of a read-only target.
    if (designator->IsReadOnly())
        throw platform::Exception(fsMessages().SLeftCantAssigned);
    CheckAssignable(designator.get(), expression.get());
    if (modificator.isEmpty()) {
        // Without a written modificator the expression is asked whether, given this target, it can
        // take the form of a compound assignment. The answer is the operator, or a single space
        // for none.
        const QString optimized = expression->Optimize(designator.get());
        if (optimized != QLatin1String(" "))
            modificator = optimized;
    }

    const QString pos = PosOf(xi);
    std::unique_ptr<TfsAssignmentStmt> statement;
    // The first character decides, so "+" and "+=" select the same statement. An empty modificator
    // gives a null character, which matches no operator and ends in the plain assignment.
    const QChar op = modificator.isEmpty() ? QChar() : modificator.at(0);
    if (op == QLatin1Char('+'))
        statement =
            std::make_unique<TfsAssignPlusStmt>(prog, unitName_, pos, std::move(designator), std::move(expression));
    else if (op == QLatin1Char('-'))
        statement =
            std::make_unique<TfsAssignMinusStmt>(prog, unitName_, pos, std::move(designator), std::move(expression));
    else if (op == QLatin1Char('*'))
        statement =
            std::make_unique<TfsAssignMulStmt>(prog, unitName_, pos, std::move(designator), std::move(expression));
    else if (op == QLatin1Char('/'))
        statement =
            std::make_unique<TfsAssignDivStmt>(prog, unitName_, pos, std::move(designator), std::move(expression));
    else
        statement =
            std::make_unique<TfsAssignmentStmt>(prog, unitName_, pos, std::move(designator), std::move(expression));
    statement->Optimize();
    list->Add(std::move(statement));
    program_->AddCodeLine(unitName_, pos);
}

// Serves two layouts. The basic form is variable, begin, end, optional step, body; the other is
// variable, begin, optional "downto", end, body. The two share the checks on the variable and the
// begin value.
void TfsILParser::BuildFor(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list, bool basic)
{
    CheckCount(xi, 3);
    SetErrorPos(xi->Items(0));
    // Where names need no declaration, an unknown loop variable is created here as a Variant, a
    // type that the test below admits.
    TfsCustomVariable* variable = FindVar(prog, TextOf(xi->Items(0)));
    const TfsVarType typ = variable->Typ();
    if (!dynamic_cast<TfsVariable*>(variable)
        || !(typ == fvtInt || typ == fvtFloat || typ == fvtVariant || typ == fvtInt64))
        throw platform::Exception(fsMessages().SForError);

    std::unique_ptr<TfsExpression> beginValue = DoExpression(xi->Items(1), prog);
    CheckAssignable(variable, beginValue.get());
    const QString pos = PosOf(xi);
    int bodyIndex;
    std::unique_ptr<TfsStatement> loop;
    if (basic) {
        std::unique_ptr<TfsExpression> endValue = DoExpression(xi->Items(2), prog);
        CheckAssignable(variable, endValue.get());
        std::unique_ptr<TfsExpression> step;
        bodyIndex = 3;
        // The step is optional, so the fourth child is one only if it is an expression; otherwise
        // it is the body. Without a step the loop gets a null pointer for it.
        if (xi->Count() >= 4 && Named(xi->Items(3), "expr")) {
            step = DoExpression(xi->Items(3), prog);
            CheckAssignable(variable, step.get());
            bodyIndex = 4;
        }
        loop = std::make_unique<TfsVbForStmt>(prog, unitName_, pos, variable, std::move(beginValue),
                                              std::move(endValue), std::move(step));
    } else {
        const bool down = Named(xi->Items(2), "downto");
        // For i, 10, downto, 1, body the end value is at 3 and the body at 4. For i, 1, 10, body
        // they are at 2 and 3.
        const int endIndex = down ? 3 : 2;
        // The check for three children above counts "downto" as one of them, so the end value
        // needs a check of its own.
        CheckCount(xi, endIndex + 1);
        std::unique_ptr<TfsExpression> endValue = DoExpression(xi->Items(endIndex), prog);
        CheckAssignable(variable, endValue.get());
        bodyIndex = endIndex + 1;
        loop = std::make_unique<TfsForStmt>(prog, unitName_, pos, variable, std::move(beginValue), std::move(endValue),
                                            down);
    }
    // A loop without a body element is valid and gets an empty list.
    if (bodyIndex < xi->Count())
        BuildStatement(xi->Items(bodyIndex), prog, loop.get());
    list->Add(std::move(loop));
    program_->AddCodeLine(unitName_, pos);
}

void TfsILParser::BuildCppFor(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list)
{
    // The initialisation is everything before the condition: one statement
    // in C++Script's compound form, or several "var" groups in JScript's
    // "var i = 0, j = 0". A missing body is an empty one.
    int condition = 0;
    // The first "expr" child is the condition. With two "var" groups in front it is at index 2,
    // the step statement at 3 and the body at 4.
    while (condition < xi->Count() && !Named(xi->Items(condition), "expr"))
        ++condition;
    // At least one element must stand before the condition, so a condition at index 0 is refused
    // like a missing one.
    if (condition >= xi->Count() || condition == 0)
        throw platform::EListError(QStringLiteral("Element '%1' lacks a part it needs").arg(xi->Name()));
    const QString pos = PosOf(xi);
    auto loop = std::make_unique<TfsCppForStmt>(prog, unitName_, pos);
    // Built before the condition, because a "var" group declares names here that the condition,
    // the step and the body may use.
    for (int i = 0; i < condition; ++i)
        BuildStatement(xi->Items(i), prog, loop->FirstStmt());
    loop->SetExpression(DoExpression(xi->Items(condition), prog));
    if (condition + 1 < xi->Count())
        BuildStatement(xi->Items(condition + 1), prog, loop->SecondStmt());
    if (condition + 2 < xi->Count())
        BuildStatement(xi->Items(condition + 2), prog, loop.get());
    list->Add(std::move(loop));
    program_->AddCodeLine(unitName_, pos);
}

// Each designator's value is put in a hidden variable by a statement of its own, and the body's
// statements follow in the same list. While the body is built, withList_ tells AddFirstName which
// hidden variables to try for a name.
void TfsILParser::BuildWith(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list)
{
    CheckCount(xi, 1);
    // "with x do ;" has no body element: then every child is a designator.
    const bool hasBody = !Named(xi->Items(xi->Count() - 1), "dsgn");
    const int designators = hasBody ? xi->Count() - 1 : xi->Count();
    const size_t withMark = withList_.size();
    for (int i = 0; i < designators; ++i) {
        TfsXMLItem* child = xi->Items(i);
        std::unique_ptr<TfsDesignator> designator = DoDesignator(child, prog, emNone);
        if (designator->Typ() != fvtClass && designator->Typ() != fvtVariant)
            throw platform::Exception(fsMessages().SClassRequired);
        QString name;
        // Takes the first free number. The hidden variable stays in the script after its with
        // statement, so a later one in the same script gets the next number: _WithList_0, then
        // _WithList_1. A name that an open with statement uses is passed over as well.
        for (int n = 0;; ++n) {
            name = QStringLiteral("_WithList_%1").arg(n);
            const bool inList = std::any_of(withList_.begin(), withList_.end(), [&](const WithEntry& e) {
                return e.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!prog->FindLocal(name) && !inList)
                break;
        }
        auto variable = std::make_unique<TfsVariable>(name, designator->Typ(), designator->TypeName());
        TfsVariable* hidden = variable.get();
        prog->Add(name, std::move(variable));
        auto withStmt = std::make_unique<TfsWithStmt>(prog, unitName_, PosOf(xi), std::move(designator), hidden);
        // Entered inside the loop, so in "with a, b do" the name b may already be a member of a.
        withList_.push_back({name, withStmt.get()});
        list->Add(std::move(withStmt));
        program_->AddCodeLine(unitName_, PosOf(xi));
    }
    if (hasBody)
        BuildStatement(xi->Items(xi->Count() - 1), prog, list);
    // Drops the entries made here and keeps those of with statements around this one.
    withList_.resize(withMark);
}

// The unit's contents are built into the script that uses it. unitName_ is changed meanwhile, so
// that variables, statements and errors carry the unit's name, and is put back for units that use
// other units.
void TfsILParser::BuildUses(TfsXMLItem* xi, TfsScript* prog)
{
    const QString savedUnit = unitName_;
    unitName_ = xi->GetProp(QStringLiteral("unit"));
    QString ilText;
    // The handler may fill ilText with the unit in its XML form. If it doesn't, or there is no
    // handler, the children of this element are built instead.
    if (const TfsGetUnitEvent& handler = program_->OnGetILUnit())
        handler(program_, unitName_, ilText);
    if (!ilText.isEmpty()) {
        TfsXMLDocument document;
        platform::TMemoryStream stream(ilText.toUtf8());
        document.LoadFromStream(stream);
        // The document lives until the end of this block. What the build creates must not point to
        // its elements, which is why late-bound paths store a copy of theirs.
        Build(document.Root(), prog);
    } else {
        for (int i = 0; i < xi->Count(); ++i)
            Build(xi->Items(i), prog);
    }
    unitName_ = savedUnit;
}

// One group may declare several names, which share its type. With the list passed on, an initial
// value becomes an assignment at this place in the code.
void TfsILParser::BuildVar(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list)
{
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        if (!Named(child, "ident"))
            continue;
        SetErrorPos(child);
        const QString name = TextOf(child);
        CheckRedeclared(prog, name);
        // CreateVariable finishes before the name is added, so the initial value is resolved
        // without the new variable in the script.
        prog->Add(name, CreateVariable(xi, name, false, false, prog, list));
    }
}

// The expression is evaluated here, once, while compiling; the constant keeps the result and takes
// its type from the expression. The name is added last, so the value can't refer to the constant
// itself.
void TfsILParser::BuildConst(TfsXMLItem* xi, TfsScript* prog)
{
    CheckCount(xi, 2);
    SetErrorPos(xi->Items(0));
    const QString name = TextOf(xi->Items(0));
    CheckRedeclared(prog, name);
    std::unique_ptr<TfsExpression> expression = DoExpression(xi->Items(1), prog);
    auto constant = std::make_unique<TfsVariable>(name, expression->Typ(), expression->TypeName());
    constant->SetValue(expression->GetValue());
    constant->SetIsReadOnly(true);
    constant->SetSourcePos(PosOf(xi));
    constant->SetSourceUnit(unitName_);
    prog->Add(name, std::move(constant));
}

void TfsILParser::BuildProcedureBody(TfsXMLItem* xi, TfsScript* prog)
{
    QString name;
    for (int i = 0; i < xi->Count() && name.isEmpty(); ++i) {
        if (Named(xi->Items(i), "name"))
            name = TextOf(xi->Items(i));
    }
    auto* proc = dynamic_cast<TfsProcVariable*>(FindVar(prog, name));
    // A routine declared where the first pass does not look (inside a branch)
    // has no procedure item to build into.
    if (!proc)
        RaiseNamed(fsMessages().SIdUndeclared, name);
    // The procedure's own script receives the body, so its variables and nested routines are kept
    // apart from those of the script around it.
    Build(xi, proc->Prog());
}

// The element is the whole group, and the name picks which of its idents to build. The result
// belongs to the caller, which adds it to a script or a procedure.
std::unique_ptr<TfsCustomVariable> TfsILParser::CreateVariable(TfsXMLItem* xi, const QString& name, bool isParam,
                                                               bool isVarParam, TfsScript* prog, TfsStatement* list)
{
    int typeIndex = -1;
    for (int i = 0; i < xi->Count() && typeIndex < 0; ++i) {
        if (Named(xi->Items(i), "type"))
            typeIndex = i;
    }
    QString typeName = typeIndex >= 0 ? TextOf(xi->Items(typeIndex)) : QStringLiteral("Variant");
    // This may also replace typeName with the mapped name. The items below must be made after it,
    // so that they store the name the program knows.
    const TfsVarType typ = ResolveType(typeName);
    Variant value = DefaultValueOf(typ);

    // The parts of this name: after its ident, up to the end, or up to the
    // next ident when the type came first (C++Script).
    int identIndex = -1;
    for (int i = 0; i < xi->Count() && identIndex < 0; ++i) {
        if (Named(xi->Items(i), "ident") && TextOf(xi->Items(i)).compare(name, Qt::CaseInsensitive) == 0)
            identIndex = i;
    }
    // In type, a, init, b, init the search for a stops at b, so a gets the first init and b the
    // second. In a, b, type, init it goes on to the end, and both names get the same init.
    const bool typeFirst = typeIndex >= 0 && typeIndex < identIndex;
    TfsXMLItem* arrayElement = nullptr;
    TfsXMLItem* initElement = nullptr;
    for (int i = identIndex + 1; identIndex >= 0 && i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        if (typeFirst && Named(child, "ident"))
            break;
        if (Named(child, "array"))
            arrayElement = child;
        else if (Named(child, "init"))
            initElement = child;
    }

    bool optional = false;
    std::unique_ptr<TfsExpression> initial;
    if (initElement) {
        CheckCount(initElement, 1);
        initial = DoExpression(initElement->Items(0), prog);
        // A parameter's initial value is evaluated while compiling and kept as the default that
        // CheckArguments fills in for a missing argument. The parameter doesn't exist yet, so a
        // nameless variable of its type stands in for the type check.
        if (isParam) {
            TfsVariable probe(QString(), typ, typeName);
            CheckAssignable(&probe, initial.get());
            value = initial->GetValue();
            optional = true;
        }
    }

    std::unique_ptr<TfsCustomVariable> item;
    if (isParam) {
        auto param = std::make_unique<TfsParamItem>(name, typ, typeName, optional, isVarParam);
        if (optional)
            param->SetDefValue(value);
        item = std::move(param);
    } else if (typ == fvtChar || typ == fvtString) {
        item = std::make_unique<TfsStringVariable>(name, typ, typeName);
    } else {
        item = std::make_unique<TfsVariable>(name, typ, typeName);
    }
    // Comes before MakeArray, which replaces this start value with the array.
    item->SetValue(value);
    if (arrayElement)
        MakeArray(arrayElement, item.get(), prog);
    item->SetSourcePos(PosOf(xi));
    item->SetSourceUnit(unitName_);
    item->SetOnGetVarValue(program_->OnGetVarValue());

    // A variable's initial value is a statement and not a stored value, so it is evaluated again
    // whenever control passes the declaration. Without a list there is nowhere to put it, and no
    // assignment is made.
    if (initial && !isParam && list) {
        auto designator = std::make_unique<TfsVariableDesignator>(prog);
        // The designator refers to the item by address. The caller takes over ownership without
        // moving the object, so the address holds.
        designator->Add(std::make_unique<TfsDesignatorItem>(item.get(), PosOf(xi)));
        designator->Finalize();
        CheckAssignable(item.get(), initial.get());
        auto assignment =
            std::make_unique<TfsAssignmentStmt>(prog, unitName_, PosOf(xi), std::move(designator), std::move(initial));
        assignment->Optimize();
        list->Add(std::move(assignment));
        program_->AddCodeLine(unitName_, PosOf(xi));
    }
    return item;
}

// Collects the bounds as a flat list of low and high pairs, evaluated while compiling. The
// dimension 1..5 adds 1 and 5; a single size of 10 adds 0 and 9.
void TfsILParser::MakeArray(TfsXMLItem* xi, TfsCustomVariable* variable, TfsScript* prog)
{
    std::vector<int> bounds;
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* dim = xi->Items(i);
        if (!Named(dim, "dim"))
            continue;
        SetErrorPos(dim);
        std::vector<int> values;
        for (int j = 0; j < dim->Count(); ++j) {
            if (Named(dim->Items(j), "expr"))
                values.push_back(DoExpression(dim->Items(j), prog)->GetValue().AsInteger());
        }
        if (values.size() == 2) {
            bounds.push_back(values[0]);
            bounds.push_back(values[1]);
        } else if (values.size() == 1) {
            bounds.push_back(0);
            bounds.push_back(values[0] - 1);
        }
    }
    // An array without a stated dimension begins with one element, index 0.
    if (bounds.empty())
        bounds = {0, 0};
    // Made before the type changes to fvtArray, because the helper takes the type of the elements
    // from the variable. In the other order the element type would be lost.
    auto helper =
        std::make_unique<TfsArrayHelper>(QString(), int(bounds.size() / 2), variable->Typ(), variable->TypeName());
    variable->SetTyp(fvtArray);
    variable->SetValue(platform::VarArrayCreate(bounds, platform::varVariant));
    variable->SetRefItem(helper.get());
    // The variable has just a pointer to the helper, and the script owns it. It goes in without a
    // name, since scripts reach it through the variable, as AddMemberName does with RefItem.
    prog->Add(QString(), std::move(helper));
}

// The argument is both input and output: a name found in a table of types is replaced by the one
// it stands for. With an entry "int" of type "Integer", the caller's "int" becomes "Integer". A
// name in no table stays as it is.
TfsVarType TfsILParser::ResolveType(QString& typeName)
{
    // The types of the program being built, then those of the grammar: a
    // program loaded from its XML form carries its language's types itself.
    bool mapped = false;
    // Goes outwards from the element being built, so the innermost table that has the name
    // decides.
    for (TfsXMLItem* element = progRoot_; element && !mapped; element = element->Parent()) {
        const int typesIndex = element->Find(QStringLiteral("types"));
        if (typesIndex < 0)
            continue;
        TfsXMLItem* types = element->Items(typesIndex);
        const int index = types->Find(typeName);
        if (index >= 0) {
            typeName = types->Items(index)->GetProp(QStringLiteral("type"));
            mapped = true;
        }
    }
    if (!mapped) {
        const int typesIndex = grammarRoot_->Find(QStringLiteral("types"));
        if (typesIndex >= 0) {
            TfsXMLItem* types = grammarRoot_->Items(typesIndex);
            const int index = types->Find(typeName);
            if (index >= 0)
                typeName = types->Items(index)->GetProp(QStringLiteral("type"));
        }
    }
    const TfsVarType typ = fsTypeNameToVarType(typeName, program_);
    // An unknown class is reported at its declaration and not at the first use of a member.
    if (typ == fvtClass)
        FindClassOrRaise(typeName);
    return typ;
}

// Doesn't return null: the name is found, refused or created. Code that must tell a missing name
// from a known one calls Find instead.
TfsCustomVariable* TfsILParser::FindVar(TfsScript* prog, const QString& name)
{
    if (TfsCustomVariable* item = prog->Find(name))
        return item;
    if (needDeclareVars_)
        RaiseNamed(fsMessages().SIdUndeclared, name);
    // An undeclared name becomes a global Variant, also inside a procedure.
    auto variable = std::make_unique<TfsVariable>(name, fvtVariant, QString());
    variable->SetOnGetVarValue(program_->OnGetVarValue());
    TfsVariable* result = variable.get();
    program_->Add(name, std::move(variable));
    return result;
}

TfsClassVariable* TfsILParser::FindClassOrRaise(const QString& name)
{
    TfsClassVariable* cls = program_->FindClass(name);
    if (!cls)
        RaiseNamed(fsMessages().SUnknownType, name);
    return cls;
}

// The source text is extra information, so any doubt about the positions gives an empty string and
// not an error.
QString TfsILParser::ExpressionSource(const TfsXMLItem* xi) const
{
    // Positions of a unit's code refer to the unit's text, which the builder
    // no longer has; its expressions go without their source.
    if (!unitName_.isEmpty() || sourceText_.isEmpty())
        return QString();
    const QString pos = xi->GetProp(QStringLiteral("pos"));
    const QString pos1 = xi->GetProp(QStringLiteral("pos1"));
    if (pos.isEmpty() || pos1.isEmpty())
        return QString();
    // Plain positions count from 1, and the end is one past the last character. From 5 to 9 takes
    // mid(4, 4), the characters 5 to 8.
    const int from = parser_->GetPlainPosition(fsPositionTextToPoint(pos));
    const int to = parser_->GetPlainPosition(fsPositionTextToPoint(pos1));
    if (from < 1 || to < from || to - 1 > sourceText_.size())
        return QString();
    return sourceText_.mid(from - 1, to - from);
}

// The parts are added in document order, and Finalize then ties them together and checks their
// types. It reports a clash by returning a position, and an empty text means success.
std::unique_ptr<TfsExpression> TfsILParser::DoExpression(TfsXMLItem* xi, TfsScript* prog)
{
    SetErrorPos(xi);
    auto expression = std::make_unique<TfsExpression>(program_);
    AddExpressionItems(expression.get(), xi, prog);
    expression->SetSource(ExpressionSource(xi));
    const QString errorPos = expression->Finalize();
    if (!errorPos.isEmpty()) {
        // The last element visited may lie behind the operand that doesn't fit, so the position
        // from Finalize replaces it.
        builderErrorPos_ = errorPos;
        throw platform::Exception(fsMessages().SIncompatibleTypes);
    }
    return expression;
}

// A nested "expr" adds its parts to the same expression through a call of this method. Grouping
// therefore depends on the bracket operators and not on the nesting of the elements.
void TfsILParser::AddExpressionItems(TfsExpression* expression, TfsXMLItem* xi, TfsScript* prog)
{
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        SetErrorPos(child);
        // Set before the part is added, so each part carries its place. It comes from
        // builderErrorPos_ and not from the child, so a child without a position gets the last one
        // known.
        expression->SetSourcePos(builderErrorPos_);
        const QString name = child->Name().toLower();
        // Every bracket goes in, the closing one of "(a) and (b)" included:
        // it is the only thing that closes the second bracket.
        if (name == QLatin1String("op"))
            expression->AddOperator(TextOf(child).toLower());
        else if (name == QLatin1String("number") || name == QLatin1String("string"))
            expression->AddConst(fsLiteralToVariant(TextOf(child)));
        else if (name == QLatin1String("dsgn"))
            expression->AddDesignator(DoDesignator(child, prog, emNone));
        else if (name == QLatin1String("set"))
            expression->AddSet(DoSet(child, prog));
        else if (name == QLatin1String("new")) {
            // The path to create is the child of "new". emCreate makes AddFirstName add the
            // constructor behind the class name.
            CheckCount(child, 1);
            expression->AddDesignator(DoDesignator(child->Items(0), prog, emCreate));
        } else if (name == QLatin1String("expr"))
            AddExpressionItems(expression, child, prog);
    }
}

// A null entry marks a range between its neighbours: the children expr 1, expr 3, range, expr 5
// give 1, 3, null, 5, which is the set 1, 3..5. The case selectors and the set operands both use
// this form.
std::unique_ptr<TfsSetExpression> TfsILParser::DoSet(TfsXMLItem* xi, TfsScript* prog)
{
    SetErrorPos(xi);
    auto set = std::make_unique<TfsSetExpression>();
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        if (Named(child, "expr"))
            set->Add(DoExpression(child, prog));
        else if (Named(child, "range"))
            set->Add(nullptr);
    }
    return set;
}

namespace {

std::unique_ptr<TfsXMLItem> CopyOf(const TfsXMLItem* item)
{
    auto copy = std::make_unique<TfsXMLItem>();
    copy->Assign(item);
    return copy;
}

bool Callable(TfsCustomVariable* item)
{
    return dynamic_cast<TfsProcVariable*>(item) || dynamic_cast<TfsCustomHelper*>(item);
}

[[noreturn]] void RaiseLacksPart(const TfsXMLItem* xi)
{
    throw platform::EListError(QStringLiteral("Element '%1' lacks a part it needs").arg(xi->Name()));
}

// The class item an untyped value's members come from: that of the object's
// class or, when the script does not know that class (a host's own subclass),
// of its nearest ancestor the script knows.
QString NearestRegisteredClass(const TfsScript& program, const platform::TObject& object)
{
    // Starts with the object's own class, so an exact match wins over an ancestor.
    for (const platform::TClassInfo* c = &object.ClassInfo(); c != nullptr; c = c->ClassParent()) {
        if (program.FindClass(c->ClassName()) != nullptr)
            return c->ClassName();
    }
    // With no known ancestor the object's own class name is given back, and the error raised in
    // FindClassOrRaise then names that class.
    return object.ClassName();
}

} // namespace

Variant TfsILParser::ProbeValue(TfsCustomVariable* item) const
{
    // Callable items are not run for a look at their value while compiling;
    // once bound late, the values exist and a call's result may be asked for.
    return Callable(item) && !lateBinding_ ? Variant::Null() : item->GetValue();
}

// Ends the path as far as it has been built and stores a copy of its whole element. A copy is
// needed because the tree, a unit's document for one, may be gone when the statement runs.
void TfsILParser::MarkLateBound(TfsDesignator* designator, const TfsXMLItem* xi)
{
    designator->Finalize();
    designator->SetLateBindingXmlSource(CopyOf(xi));
}

// Uses Find and not FindVar, so a missing helper is an error even where undeclared names would
// otherwise become Variants.
TfsCustomVariable* TfsILParser::HelperOrRaise(TfsScript* prog, const QString& name)
{
    TfsCustomVariable* helper = prog->Find(name);
    if (!helper)
        RaiseNamed(fsMessages().SIdUndeclared, name);
    return helper;
}

// Resolves the first name of a path: members of open with statements come first, then the ordinary
// lookup. It returns true when the path is left to late binding, and the caller then takes no
// further steps.
bool TfsILParser::AddFirstName(TfsDesignator* designator, const TfsXMLItem* xi, const TfsXMLItem* node, TfsScript* prog,
                               TfsEmitOp emitOp)
{
    const QString s = TextOf(node);
    const QString pos = PosOf(node);
    bool resolved = false;
    // Goes from the newest entry to the oldest, so the innermost with statement wins when several
    // have a member of this name.
    for (auto entry = withList_.rbegin(); entry != withList_.rend() && !resolved; ++entry) {
        // The hidden variable belongs to the script its with statement stands in. An entry from
        // another script isn't found here and is skipped.
        TfsCustomVariable* v = prog->FindLocal(entry->name);
        if (!v)
            continue;
        if (v->Typ() == fvtVariant) {
            // A name the script already knows is preferred to a possible member of the Variant,
            // and the with statements further out are no longer asked either.
            if (prog->Find(s))
                break;
            // The members of a Variant with-expression are found when the
            // statement runs: the path is bound late, with the with-variable first.
            designator->Add(std::make_unique<TfsDesignatorItem>(v, pos));
            std::unique_ptr<TfsXMLItem> source = CopyOf(xi);
            auto withNode = std::make_unique<TfsXMLItem>();
            withNode->SetName(QStringLiteral("node"));
            withNode->SetProp(QStringLiteral("text"), entry->name);
            withNode->SetProp(QStringLiteral("pos"), pos);
            // The stored path must be complete in itself: a lone "Caption" inside the with
            // statement becomes _WithList_0 followed by "Caption".
            source->InsertItem(0, source->AddItem(std::move(withNode)));
            designator->Finalize();
            designator->SetLateBindingXmlSource(std::move(source));
            return true;
        }
        if (TfsClassVariable* cls = program_->FindClass(v->TypeName())) {
            if (TfsCustomHelper* member = cls->Find(s)) {
                // A member found through a with statement takes two steps, the hidden variable and
                // then the member, as if the object had been written out.
                designator->Add(std::make_unique<TfsDesignatorItem>(v, pos));
                designator->Add(std::make_unique<TfsDesignatorItem>(member, pos));
                resolved = true;
            }
        }
    }
    if (!resolved)
        designator->Add(std::make_unique<TfsDesignatorItem>(FindVar(prog, s), pos));
    // For "new T(x)" the path becomes T, Create. DoDesignator gives arguments to the last step, so
    // x goes to Create and not to the class.
    if (emitOp == emCreate) {
        auto* cls = dynamic_cast<TfsClassVariable*>(designator->Items(designator->Count() - 1)->Ref());
        if (!cls)
            throw platform::Exception(fsMessages().SClassRequired);
        TfsCustomHelper* create = cls->Find(QStringLiteral("Create"));
        if (!create)
            RaiseNamed(fsMessages().SIdUndeclared, QStringLiteral("Create"));
        designator->Add(std::make_unique<TfsDesignatorItem>(create, pos));
    }
    return false;
}

// The type of the last step decides what may follow it. The designator is passed by reference to
// its owner because AddClassMember may put a different one in its place. True means that the path
// is left to late binding.
bool TfsILParser::AddMemberName(std::unique_ptr<TfsDesignator>& designator, const TfsXMLItem* xi,
                                const TfsXMLItem* node, TfsScript* prog)
{
    const QString s = TextOf(node);
    const QString pos = PosOf(node);
    TfsDesignatorItem* previous = designator->Items(designator->Count() - 1);
    TfsCustomVariable* r = previous->Ref();
    TfsVarType k = r->Typ();
    QString typeName = r->TypeName();
    auto* method = dynamic_cast<TfsMethodHelper*>(r);
    // An indexed method needs its bracket before anything else may follow. The flag says that the
    // bracket has been seen: the first "[" belongs to the method, and a second one applies to its
    // result.
    const bool indexed = method && method->IndexMethod() && !previous->Flag();

    if (k == fvtVariant && !indexed) {
        // The value the name holds decides what its members are.
        const Variant value = ProbeValue(r);
        if (value.IsNull() || value.IsEmpty()) {
            // Without a value nothing tells which members exist, so the decision waits until the
            // statement runs.
            MarkLateBound(designator.get(), xi);
            return true;
        }
        // A path bound from a value suits that value, and the guard notes at which step the choice
        // was made and by what.
        if (lateBinding_)
            designator->AddGuard(designator->Count() - 1, value);
        if (value.IsString()) {
            k = fvtString;
        } else if (value.IsArray()) {
            if (s != QLatin1String("["))
                throw platform::Exception(fsMessages().SIndexRequired);
            designator->Add(
                std::make_unique<TfsDesignatorItem>(HelperOrRaise(prog, QStringLiteral("__ArrayHelper")), pos));
            // Returns at once, as k is still fvtVariant and would end in the error for types that
            // can't be indexed.
            return false;
        } else {
            platform::TObject* object = fsObjectOf(value);
            typeName = object ? NearestRegisteredClass(*program_, *object) : QString();
            k = fvtClass;
        }
    }

    if (indexed) {
        // The bracket adds no step of its own. The expressions after it go to the last step, which
        // is still the method, as its arguments.
        previous->SetFlag(true);
        // An index that is missing is reported at the member that needs it and not at the name
        // that came instead.
        builderErrorPos_ = previous->SourcePos();
        if (s != QLatin1String("["))
            throw platform::Exception(fsMessages().SIndexRequired);
    } else if (k == fvtString) {
        if (s != QLatin1String("["))
            throw platform::Exception(fsMessages().SStringError);
        designator->Add(
            std::make_unique<TfsDesignatorItem>(HelperOrRaise(prog, QStringLiteral("__StringHelper")), pos));
    } else if (k == fvtClass) {
        return AddClassMember(designator, xi, s, pos, typeName, prog);
    } else if (k == fvtArray) {
        designator->Add(std::make_unique<TfsDesignatorItem>(r->RefItem(), pos));
    } else {
        throw platform::Exception(fsMessages().SArrayRequired);
    }
    return false;
}

// Looks for a member in this order: the default property for "[" or the named member of the class,
// then an owned component of that name, then late binding if it is allowed. If none applies, the
// name is undeclared.
bool TfsILParser::AddClassMember(std::unique_ptr<TfsDesignator>& designator, const TfsXMLItem* xi, const QString& s,
                                 const QString& pos, const QString& typeName, TfsScript* prog)
{
    TfsCustomVariable* r = designator->Items(designator->Count() - 1)->Ref();
    TfsClassVariable* cls = FindClassOrRaise(typeName);
    TfsCustomVariable* member = nullptr;
    bool flag = false;
    if (s == QLatin1String("[")) {
        member = cls->DefProperty();
        if (!member) {
            QString message = fsMessages().SClassError;
            throw platform::Exception(message.replace(QStringLiteral("%s"), cls->Name()));
        }
        // The bracket that led here has already been used up, so the step is marked at once.
        // Otherwise AddMemberName would ask for another one.
        flag = true;
    } else {
        member = cls->Find(s);
    }
    if (!member) {
        const Variant value = ProbeValue(r);
        // No object is held if the value is null, empty or 0. Strings are left out of the
        // comparison so that their text isn't read as a number.
        const bool nothing = value.IsNull() || value.IsEmpty() || (!value.IsString() && value.AsInt64() == 0);
        if (!nothing) {
            // A component the object owns, by its name.
            auto* owner = dynamic_cast<platform::TComponent*>(fsObjectOf(value));
            if (platform::TComponent* owned = owner ? owner->FindComponent(s) : nullptr) {
                // The component is stored in a nameless variable that the script owns, because a
                // step of a designator needs an item to refer to.
                auto item = std::make_unique<TfsCustomVariable>(QString(), fvtClass, owned->ClassName());
                item->SetValue(fsObjectValue(owned));
                member = item.get();
                prog->Add(QString(), std::move(item));
            }
        } else if (!program_->IsRunning() && program_->UseClassLateBinding()) {
            // Only the first step stays; the whole path is built again from
            // its element when the statement runs.
            auto first = std::make_unique<TfsDesignator>(prog);
            TfsDesignatorItem* head = designator->Items(0);
            first->Add(std::make_unique<TfsDesignatorItem>(head->Ref(), head->SourcePos()));
            // This destroys the old designator and its steps, so the head was read before it.
            designator = std::move(first);
            MarkLateBound(designator.get(), xi);
            // What the path ends in isn't known until it is bound, so it counts as a Variant in
            // the type checks.
            designator->SetTyp(fvtVariant);
            return true;
        }
    }
    if (!member)
        RaiseNamed(fsMessages().SIdUndeclared, s);
    TfsDesignatorItem* step = designator->Add(std::make_unique<TfsDesignatorItem>(member, pos));
    step->SetFlag(flag);
    return false;
}

// The address of a routine is its name as a string: "@Run" gives the text "Run". The element must
// consist of the "addr" mark and one target, so a longer path is refused.
void TfsILParser::AddAddress(TfsDesignator* designator, const TfsXMLItem* xi, TfsScript* prog)
{
    if (xi->Count() != 2)
        throw platform::Exception(fsMessages().SVarRequired);
    TfsXMLItem* target = xi->Items(1);
    SetErrorPos(target);
    auto text = std::make_unique<TfsStringVariable>(QString(), fvtString, QStringLiteral("String"));
    text->SetValue(Variant(TextOf(target)));
    designator->Add(std::make_unique<TfsDesignatorItem>(text.get(), PosOf(target)));
    prog->Add(QString(), std::move(text));
}

// Free is taken from TObject, so it can also be added behind a Variant, whose class isn't known
// here. The step has no element of its own and uses the last position visited.
void TfsILParser::AddFreeStep(TfsDesignator* designator)
{
    const TfsVarType k = designator->Items(designator->Count() - 1)->Ref()->Typ();
    if (k != fvtClass && k != fvtVariant)
        throw platform::Exception(fsMessages().SClassRequired);
    TfsClassVariable* base = FindClassOrRaise(QStringLiteral("TObject"));
    TfsCustomHelper* freeMember = base->Find(QStringLiteral("Free"));
    if (!freeMember)
        RaiseNamed(fsMessages().SIdUndeclared, QStringLiteral("Free"));
    designator->Add(std::make_unique<TfsDesignatorItem>(freeMember, builderErrorPos_));
}

// Chooses a specialised class for plain variables, string indexing and array indexing. The kind is
// read after Finalize, and a path of another kind is given back as it came.
std::unique_ptr<TfsDesignator> TfsILParser::FastForm(std::unique_ptr<TfsDesignator> designator)
{
    designator->Finalize();
    std::unique_ptr<TfsDesignator> fast;
    switch (designator->Kind()) {
    case dkVariable: fast = std::make_unique<TfsVariableDesignator>(designator->Program()); break;
    case dkStringArray: fast = std::make_unique<TfsStringDesignator>(designator->Program()); break;
    case dkArray: fast = std::make_unique<TfsArrayDesignator>(designator->Program()); break;
    default: return designator;
    }
    fast->Borrow(designator.get());
    return fast;
}

// Checks the arguments of a finished path step by step and fills in the defaults, so that a call
// has a value for each parameter. It may add to the steps and so must run on the designator that
// is returned.
void TfsILParser::CheckArguments(TfsDesignator* designator)
{
    for (int i = 0; i < designator->Count(); ++i) {
        TfsDesignatorItem* step = designator->Items(i);
        TfsCustomVariable* item = step->Ref();
        if (dynamic_cast<TfsDesignator*>(item))
            continue;
        builderErrorPos_ = step->SourcePos();
        if (step->Count() < item->GetNumberOfRequiredParams())
            throw platform::Exception(fsMessages().SNotEnoughParams);
        if (step->Count() > item->Count())
            throw platform::Exception(fsMessages().STooManyParams);
        // With three parameters of which one is required, a single argument passes both counts,
        // and the defaults of parameters 1 and 2 are added. The type check below then covers all
        // three.
        for (int p = step->Count(); p < item->Count(); ++p) {
            auto constant = std::make_unique<TfsExpression>(program_);
            constant->AddConst(item->Params(p)->DefValue());
            constant->Finalize();
            step->Add(std::move(constant));
        }
        for (int p = 0; p < step->Count(); ++p) {
            TfsCustomExpression* argument = step->Items(p);
            // An argument without a position leaves the one set before it, so the error still
            // falls within this call.
            if (!argument->SourcePos().isEmpty())
                builderErrorPos_ = argument->SourcePos();
            CheckAssignable(item->Params(p), argument);
        }
    }
}

// Builds a path from its children in order: a "node" adds a step or chooses how to continue, and
// an "expr" is an argument of the last step. In a, b, [, expr 1 the index therefore goes to the
// step that the bracket led to.
std::unique_ptr<TfsDesignator> TfsILParser::DoDesignator(TfsXMLItem* xi, TfsScript* Prog, TfsEmitOp EmitOp)
{
    auto designator = std::make_unique<TfsDesignator>(Prog);
    for (int i = 0; i < xi->Count(); ++i) {
        TfsXMLItem* child = xi->Items(i);
        SetErrorPos(child);
        const QString name = child->Name().toLower();
        if (name == QLatin1String("node")) {
            const bool late = designator->Count() == 0 ? AddFirstName(designator.get(), xi, child, Prog, EmitOp)
                                                       : AddMemberName(designator, xi, child, Prog);
            // A path bound late is finished when it first runs.
            if (late)
                return designator;
        } else if (name == QLatin1String("expr")) {
            // An argument needs a step to belong to, so a path can't begin with one.
            if (designator->Count() == 0)
                RaiseLacksPart(xi);
            designator->Items(designator->Count() - 1)->Add(DoExpression(child, Prog));
        } else if (name == QLatin1String("addr")) {
            AddAddress(designator.get(), xi, Prog);
            // AddAddress has already used the second child, which would otherwise be resolved as a
            // name and called.
            break;
        }
    }
    if (designator->Count() == 0)
        RaiseLacksPart(xi);
    // Added before FastForm, so that the kind is determined for the whole path, the call of Free
    // included.
    if (EmitOp == emFree)
        AddFreeStep(designator.get());
    designator = FastForm(std::move(designator));
    CheckArguments(designator.get());
    return designator;
}

} // namespace vizadivive
