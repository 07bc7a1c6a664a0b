/*
 * Builds the runtime type descriptions through which the test classes' properties can be read and
 * written by name. Each function returns a reference to a function-local static, built on the
 * first call and shared by later ones. A class description takes its parent's StaticClassInfo() as
 * an argument, so asking for a leaf class first builds its ancestors. The properties are listed
 * once, on the base class.
 */
#include "test_classes.h"

namespace zztest {

namespace {

const platform::TTypeInfo& StyleElement()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TZsTestStyleItem"), {QStringLiteral("tsBold"), QStringLiteral("tsItalic"), QStringLiteral("tsUnder")});
    return info;
}

const platform::TTypeInfo& StyleSet()
{
    // Calling StyleElement() here ensures the element enumeration exists before the set that
    // refers to it, whichever is asked for first.
    static const platform::TTypeInfo info = platform::TTypeInfo::Set(QStringLiteral("TZsTestStyle"), StyleElement());
    return info;
}

// procedure (Sender: TObject; var Value: Integer)
const platform::TTypeInfo& ChangeEvent()
{
    // Sender carries no flags, while pfVar marks Value as passed by reference, so a handler can
    // change the caller's integer.
    static const platform::TTypeInfo info = platform::TTypeInfo::Method(
        QStringLiteral("TZsTestChangeEvent"), platform::TMethodKind::mkProcedure,
        {{0, QStringLiteral("Sender"), QStringLiteral("TObject")},
         {platform::pfVar, QStringLiteral("Value"), QStringLiteral("Integer")}});
    return info;
}

} // namespace

const platform::TClassInfo& TZsTestBase::StaticClassInfo()
{
    using P = platform::TPropBuilder<TZsTestBase>;
    // Big and ReadOnly are given a getter but no setter, which makes them read-only through this
    // table.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TZsTestBase"), platform::TObject::StaticClassInfo(),
        {
            P::Integer("Count", &TZsTestBase::Count, &TZsTestBase::SetCount),
            P::Bool("Visible", &TZsTestBase::Visible, &TZsTestBase::SetVisible),
            P::String("Caption", &TZsTestBase::Caption, &TZsTestBase::SetCaption),
            P::Char("Letter", &TZsTestBase::Letter, &TZsTestBase::SetLetter),
            P::Float("Ratio", &TZsTestBase::Ratio, &TZsTestBase::SetRatio),
            P::Set("Style", StyleSet(), &TZsTestBase::Style, &TZsTestBase::SetStyle),
            P::Object("Child", &TZsTestBase::Child, &TZsTestBase::SetChild),
            P::Int64("Big", &TZsTestBase::Big),
            P::Integer("ReadOnly", &TZsTestBase::ReadOnly),
            P::Method("OnChange", ChangeEvent(), &TZsTestBase::OnChange, &TZsTestBase::SetOnChange),
        });
    return info;
}

const platform::TClassInfo& TZsTestDerived::StaticClassInfo()
{
    // The empty list means this class adds no properties of its own.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TZsTestDerived"), TZsTestBase::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TZsTestOther::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TZsTestOther"), TZsTestBase::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TZsTestGrandchild::StaticClassInfo()
{
    // The parent is TZsTestDerived, giving the chain TZsTestGrandchild, TZsTestDerived,
    // TZsTestBase, TObject; TZsTestOther sits on a separate branch.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TZsTestGrandchild"), TZsTestDerived::StaticClassInfo(), {});
    return info;
}

} // namespace zztest
