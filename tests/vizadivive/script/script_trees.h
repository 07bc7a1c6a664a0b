/*
 * Turns script variables and constants into designators, expressions and assignments that are
 * ready to run. The helpers nest from the inside out: Dsgn wraps variables, E collects operands
 * and operators in reading order, and Done finalizes the result for Assign or another statement.
 * Finished nodes are handed over as unique_ptr, while the variables they refer to belong to the
 * script and are held by raw pointer, so a tree must not be run after its variables are gone.
 */
#pragma once

#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_designator.h"
#include "vizadivive/script/script_expression.h"
#include "vizadivive/script/script_statements.h"

#include <memory>

// Builds run-time trees by hand, the way the compiler will build them from
// the XML program, so the run-time can be tested on its own.
namespace scripttrees {

using namespace vizadivive;

// The type names every test script needs; the system library registers the
// same set in the program.
inline void AddBasicTypes(TfsScript& s)
{
    s.AddType(QStringLiteral("Integer"), fvtInt);
    s.AddType(QStringLiteral("Int64"), fvtInt64);
    s.AddType(QStringLiteral("Boolean"), fvtBool);
    s.AddType(QStringLiteral("Extended"), fvtFloat);
    s.AddType(QStringLiteral("Double"), fvtFloat);
    s.AddType(QStringLiteral("String"), fvtString);
    s.AddType(QStringLiteral("Char"), fvtChar);
    s.AddType(QStringLiteral("Variant"), fvtVariant);
    s.AddType(QStringLiteral("Constructor"), fvtConstructor);
}

// The script takes ownership, and the returned pointer lasts as long as the script keeps the
// variable. A null value means no assignment, which leaves the variable as its constructor made
// it.
template <class V = TfsVariable>
V* NewVar(TfsScript& s, const QString& name, TfsVarType typ, const Variant& value = Variant::Null(),
          const QString& typeName = QString())
{
    auto v = std::make_unique<V>(name, typ, typeName);
    if (!value.IsNull())
        v->SetValue(value);
    V* raw = v.get();
    s.Add(name, std::move(v));
    return raw;
}

// One step per item; args[k] are the expressions of step k.
inline std::unique_ptr<TfsDesignator> Dsgn(TfsScript& s, std::vector<TfsCustomVariable*> items,
                                           std::vector<std::vector<std::unique_ptr<TfsCustomExpression>>> args = {})
{
    auto d = std::make_unique<TfsDesignator>(&s);
    for (size_t k = 0; k < items.size(); ++k) {
        TfsDesignatorItem* step = d->Add(std::make_unique<TfsDesignatorItem>(items[k]));
        // args may be shorter than items; the steps past its end get no arguments.
        if (k < args.size()) {
            for (auto& a : args[k])
                step->Add(std::move(a));
        }
    }
    // Must come after the last step is added and before Kind is read, since the kind decides which
    // form is built.
    d->Finalize();
    // The fast forms take over the steps of a finalised general designator.
    std::unique_ptr<TfsDesignator> fast;
    switch (d->Kind()) {
    case dkVariable: fast = std::make_unique<TfsVariableDesignator>(&s); break;
    case dkStringArray: fast = std::make_unique<TfsStringDesignator>(&s); break;
    case dkArray: fast = std::make_unique<TfsArrayDesignator>(&s); break;
    case dkOther: return d;
    }
    fast->Borrow(d.get());
    return fast;
}

inline std::unique_ptr<TfsDesignator> Dsgn(TfsScript& s, TfsCustomVariable* item)
{
    // The vector type is spelled out on purpose: with plain braces, {item} would match this
    // overload best and the function would call itself without end.
    return Dsgn(s, std::vector<TfsCustomVariable*>{item});
}

// Fluent expression builder: E(s).C(2).Op("+").V(x).Done().
class E {
public:
    explicit E(TfsScript& s) : s_(s), e_(std::make_unique<TfsExpression>(&s)) {}
    E& C(const Variant& v)
    {
        e_->AddConst(v);
        return *this;
    }
    E& V(TfsCustomVariable* item)
    {
        e_->AddDesignator(Dsgn(s_, item));
        return *this;
    }
    E& D(std::unique_ptr<TfsDesignator> d)
    {
        e_->AddDesignator(std::move(d));
        return *this;
    }
    E& Set(std::unique_ptr<TfsSetExpression> set)
    {
        e_->AddSet(std::move(set));
        return *this;
    }
    E& Op(const char* op)
    {
        e_->AddOperator(QString::fromLatin1(op));
        return *this;
    }
    E& At(const char* pos)
    {
        e_->SetSourcePos(QString::fromLatin1(pos));
        return *this;
    }
    std::unique_ptr<TfsExpression> Done()
    {
        // Finalizes once all operands are in and keeps the text it returns for LastError. The
        // expression is then moved out, so the builder cannot be used again.
        lastError_ = e_->Finalize();
        return std::move(e_);
    }
    // Needs a named E, because a temporary one is gone at the end of its statement.
    const QString& LastError() const { return lastError_; }

private:
    TfsScript& s_;
    std::unique_ptr<TfsExpression> e_;
    QString lastError_;
};

inline std::unique_ptr<TfsExpression> Const(TfsScript& s, const Variant& v)
{
    return E(s).C(v).Done();
}

inline std::unique_ptr<TfsAssignmentStmt> Assign(TfsScript& s, TfsCustomVariable* target,
                                                 std::unique_ptr<TfsCustomExpression> value)
{
    // Each assignment gets the position 1:1 and an empty unit name. A test that checks positions
    // has to build its statement itself.
    return std::make_unique<TfsAssignmentStmt>(&s, QString(), QStringLiteral("1:1"), Dsgn(s, target), std::move(value));
}

} // namespace scripttrees
