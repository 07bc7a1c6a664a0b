#pragma once

#include "vizadivive/script/script_items.h"

#include <functional>
#include <memory>
#include <vector>

// Designators: the compiled form of a name path such as a.b[c].d(e), a chain
// of steps each naming an item and carrying its argument or index
// expressions. Reading walks the chain left to right, handing each step the
// value of the steps before it; writing does the same and assigns to the last
// step. Set constructors serve "in" and the case selectors.
namespace vizadivive {

class TfsScript;
class TfsXMLItem;
class TfsCustomHelper;
class TfsProcVariable;
class TfsStringVariable;

enum TfsDesignatorKind { dkOther, dkVariable, dkStringArray, dkArray };

class TfsDesignatorItem : public platform::TObject {
public:
    explicit TfsDesignatorItem(TfsCustomVariable* ARef, const QString& ASourcePos = QString())
        : ref_(ARef), sourcePos_(ASourcePos)
    {
    }

    // The argument or index expressions, owned, in order.
    void Add(std::unique_ptr<TfsCustomExpression> expression) { items_.push_back(std::move(expression)); }
    int Count() const { return int(items_.size()); }
    TfsCustomExpression* Items(int index) const { return items_.at(size_t(index)).get(); }

    bool Flag() const { return flag_; }
    void SetFlag(bool value) { flag_ = value; }
    TfsCustomVariable* Ref() const { return ref_; }
    void SetRef(TfsCustomVariable* value) { ref_ = value; }
    const QString& SourcePos() const { return sourcePos_; }

private:
    bool flag_ = false;
    std::vector<std::unique_ptr<TfsCustomExpression>> items_;
    TfsCustomVariable* ref_;
    QString sourcePos_;
};

class TfsDesignator : public TfsCustomVariable {
public:
    explicit TfsDesignator(TfsScript* AProgram);
    ~TfsDesignator() override;

    TfsDesignatorItem* Add(std::unique_ptr<TfsDesignatorItem> step);
    // Called after the last step was added.
    void Finalize();
    // Exchanges the steps with ADesignator and takes over its kind and links.
    void Borrow(TfsDesignator* ADesignator);

    Variant GetValue() override;
    void SetValue(const Variant& value) override;

    // Late binding: the step at StepIndex was resolved for the kind of value
    // (and the object's class) it held then. When it later holds a value of
    // another kind or class, the path is resolved again from its element.
    void AddGuard(int StepIndex, const Variant& value);

    int Count() const { return int(steps_.size()); }
    TfsDesignatorItem* Items(int index) const { return steps_.at(size_t(index)).get(); }
    TfsDesignatorKind Kind() const { return kind_; }
    TfsScript* Program() const { return program_; }
    TfsXMLItem* LateBindingXmlSource() const { return lateBindingXmlSource_.get(); }
    void SetLateBindingXmlSource(std::unique_ptr<TfsXMLItem> source);
    // The variable (or parameter) that expressions and assignments may read
    // and write in place of this designator; none when the chain has to be
    // walked. A path still to be resolved when it runs (late binding) starts
    // with a plain variable too, but reading that variable alone would lose
    // the members.
    TfsCustomVariable* DirectVariable() const
    {
        return kind_ == dkVariable && !lateBindingXmlSource_ ? RefItem() : nullptr;
    }

protected:
    // What a value looked like to the builder: its kind, and its class for an object.
    struct ValueShape {
        enum Kind : quint8 { Nothing, Text, Array, Object, Other };
        Kind kind = Nothing;
        const platform::TClassInfo* cls = nullptr;
        bool operator==(const ValueShape&) const = default;
    };
    static ValueShape ShapeOf(const Variant& value);

    // Each step's item by its kind, read once from the finished chain, so
    // that walking it tests no types.
    struct StepPlan {
        enum Kind : quint8 { Inner, Proc, Helper, Plain };
        Kind kind = Plain;
        TfsDesignator* inner = nullptr;
        TfsProcVariable* proc = nullptr;
        TfsCustomHelper* helper = nullptr;
        bool passArguments = false;
        bool hasVarParams = false;
        // A macro receives the source text of its arguments; empty otherwise.
        std::vector<Variant> argumentTexts;
        bool guarded = false;
        ValueShape shape;
    };
    void PlanSteps();
    void ForgetPlan() { planned_ = false; }
    Variant ResolveChain(const Variant* assigned);
    void RunStep(TfsDesignatorItem* step, const StepPlan& plan, TfsCustomVariable* previous, Variant& running,
                 bool last, const Variant* assigned);
    Variant RunLateBound(const Variant* assigned);

    TfsDesignatorKind kind_ = dkOther;
    TfsScript* mainProg_;
    TfsScript* program_;
    TfsCustomVariable* ref1_ = nullptr;
    TfsDesignatorItem* ref2_ = nullptr;
    std::vector<std::unique_ptr<TfsDesignatorItem>> steps_;
    std::unique_ptr<TfsXMLItem> lateBindingXmlSource_;
    std::vector<StepPlan> plan_;
    bool planned_ = false;
    std::vector<std::pair<int, ValueShape>> guards_;
    // The path as resolved late, kept while its guards hold. Shared, so a
    // resolution that replaces it cannot free the one an outer run of this
    // designator (a recursive call) still walks.
    std::shared_ptr<TfsDesignator> lateResolved_;
};

// The fast forms the compiler turns a finalised designator into.
class TfsVariableDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
};

class TfsStringDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;

private:
    // The 0-based place of the indexed character; raises outside the text.
    int CharIndex(const QString& text);
    TfsStringVariable* Text();
};

class TfsArrayDesignator : public TfsDesignator {
public:
    using TfsDesignator::TfsDesignator;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;

private:
    TfsCustomHelper* PrepareAccessor();
};

// Builds a designator again from its XML element at run time, for members
// that could only be resolved once the values exist. Installed by the
// compiler; without one, late binding raises the undeclared-identifier error.
using TfsLateBinder = std::function<std::unique_ptr<TfsDesignator>(TfsXMLItem* source, TfsScript* program)>;
void fsSetLateBinder(TfsLateBinder binder);

// "[1, 3..5, 9]": expressions, where an empty entry between two marks a range.
class TfsSetExpression : public TfsCustomVariable {
public:
    TfsSetExpression();
    ~TfsSetExpression() override;

    // Null adds the range marker.
    void Add(std::unique_ptr<TfsCustomExpression> expression) { items_.push_back(std::move(expression)); }
    int Count() const { return int(items_.size()); }
    TfsCustomExpression* Items(int index) const { return items_.at(size_t(index)).get(); }

    bool Check(const Variant& value);
    // One element per entry, Null for the range markers.
    Variant GetValue() override;

private:
    std::vector<std::unique_ptr<TfsCustomExpression>> items_;
};

} // namespace vizadivive
