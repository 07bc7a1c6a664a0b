/*
 * Turns a script's table of items into XML entries for display. One pass over the table sorts
 * entries by their dynamic type: functions go under their category, classes get a child per
 * member, and the remaining named variables split into enumeration values, constants and
 * variables. Enumeration values gather in a hash first, and a second pass over the type elements
 * writes them out. The member list of a single class uses the same member texts, filtered by class
 * ancestry.
 */
#include "vizadivive/script/script_contents.h"

#include "platform/runtime/names.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_xml.h"

namespace vizadivive {

namespace {

// Entries carry one attribute; its value is escaped so that a quote in a
// description or a constant cannot cut the entry short.
void SetEntryText(TfsXMLItem* item, const QString& text)
{
    // Clearing the old attribute text first keeps one "text" per entry, since a category is set
    // again for each function in it.
    item->SetText(QString());
    item->SetProp(QStringLiteral("text"), text);
}

TfsXMLItem* AddEntry(TfsXMLItem* parent, const QString& text)
{
    TfsXMLItem* item = parent->Add();
    item->SetName(QStringLiteral("item"));
    SetEntryText(item, text);
    return item;
}

QString MemberText(TfsCustomHelper* member)
{
    if (auto* method = dynamic_cast<TfsMethodHelper*>(member)) {
        QString syntax = method->Syntax();
        // Only the first word of the declaration is replaced: "function Cell(I: Integer): String"
        // becomes "index property Cell(I: Integer): String". A text without a blank leaves just
        // "index property".
        if (method->IndexMethod()) {
            const qsizetype blank = syntax.indexOf(QLatin1Char(' '));
            syntax = QStringLiteral("index property") + (blank < 0 ? QString() : syntax.mid(blank));
        }
        return syntax;
    }
    if (dynamic_cast<TfsEventHelper*>(member))
        return QStringLiteral("event ") + member->Name();
    return QStringLiteral("property ") + member->Name() + QStringLiteral(": ") + member->GetFullTypeName();
}

void AddMembers(TfsXMLItem* parent, TfsClassVariable* cls)
{
    for (int i = 0; i < cls->MembersCount(); ++i)
        AddEntry(parent, MemberText(cls->Members(i)));
}

// A class counts as derived from itself. A null cls gives false before any comparison, so a null
// base never matches.
bool DerivesFrom(const platform::TClassInfo* cls, const platform::TClassInfo* base)
{
    for (; cls; cls = cls->ClassParent()) {
        if (cls == base)
            return true;
    }
    return false;
}

} // namespace

void fsBuildScriptContentsXML(TfsScript* Script, TfsXMLItem* Root, bool FunctionsOnly)
{
    TfsXMLItem* functions = Root->FindItem(QStringLiteral("Functions"));
    TfsXMLItem* classes = Root->FindItem(QStringLiteral("Classes"));
    TfsXMLItem* types = Root->FindItem(QStringLiteral("Types"));
    TfsXMLItem* variables = Root->FindItem(QStringLiteral("Variables"));
    TfsXMLItem* constants = Root->FindItem(QStringLiteral("Constants"));
    // Values of an enumeration are collected per type before they become one entry.
    QHash<TfsXMLItem*, QStringList> enumValues;

    for (int i = 0; i < Script->Count(); ++i) {
        platform::TObject* entry = Script->Items(i);
        if (auto* method = dynamic_cast<TfsMethodHelper*>(entry)) {
            TfsXMLItem* category = functions->FindItem(method->Category());
            SetEntryText(category, method->Category());
            TfsXMLItem* item = AddEntry(category, method->Syntax());
            item->SetProp(QStringLiteral("description"), method->Description());
            continue;
        }
        if (FunctionsOnly)
            continue;
        if (auto* cls = dynamic_cast<TfsClassVariable*>(entry)) {
            AddMembers(AddEntry(classes,
                                cls->Name() + QStringLiteral(" = class(") + cls->Ancestor() + QLatin1Char(')')),
                       cls);
            continue;
        }
        // Methods and classes were handled above; other helpers, type entries, script procedures
        // and unnamed items get no entry of their own.
        auto* variable = dynamic_cast<TfsCustomVariable*>(entry);
        if (!variable || dynamic_cast<TfsCustomHelper*>(entry) || dynamic_cast<TfsTypeVariable*>(entry)
            || dynamic_cast<TfsProcVariable*>(entry) || variable->Name().isEmpty())
            continue;
        if (variable->Typ() == fvtEnum) {
            // The entry named like its type is the type itself and is not listed among its values.
            if (!platform::SameName(variable->Name(), variable->TypeName()))
                enumValues[types->FindItem(variable->TypeName())].append(variable->Name());
            continue;
        }
        QString text = variable->Name() + QStringLiteral(": ") + variable->GetFullTypeName();
        // A constant is evaluated here, so its entry shows the value at the time the tree is
        // built.
        if (variable->IsReadOnly())
            text += QStringLiteral(" = ") + platform::VarToStr(variable->GetValue());
        AddEntry(variable->IsReadOnly() ? constants : variables, text);
    }

    // Renaming has to wait until the table is done, because types are looked up by name while
    // values are collected. A type T with values a and b ends as an "item" with the text "T:
    // (a,b)".
    for (int i = 0; i < types->Count(); ++i) {
        TfsXMLItem* type = types->Items(i);
        if (type->Name() == QLatin1String("item"))
            continue;
        SetEntryText(type,
                     type->Name() + QStringLiteral(": (") + enumValues.value(type).join(QLatin1Char(','))
                         + QLatin1Char(')'));
        type->SetName(QStringLiteral("item"));
    }
}

void fsBuildClassMembersXML(TfsScript* Script, const platform::TClassInfo* ClassRef, TfsXMLItem* Root)
{
    for (int i = 0; i < Script->Count(); ++i) {
        auto* cls = dynamic_cast<TfsClassVariable*>(Script->Items(i));
        // Ancestors registered in this script contribute their members too, in table order rather
        // than by inheritance depth.
        if (cls && DerivesFrom(ClassRef, cls->ClassRef()))
            AddMembers(Root, cls);
    }
}

} // namespace vizadivive
