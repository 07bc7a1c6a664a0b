#pragma once

#include "vizadivive/script/script_items.h"

#include <QPoint>
#include <QString>
#include <memory>

// Small routines the run-time and the compiler share: type names to kinds,
// the compatibility rules between kinds, literal texts to values, and the
// parser of the declaration texts with which functions and methods register.
namespace vizadivive {

class TfsScript;

// The kind of the item named TypeName in the script's chain, or fvtClass.
TfsVarType fsTypeNameToVarType(const QString& TypeName, const TfsScript* Script);
// Both names are classes of the chain and Class2 is Class1 or derives from it.
bool fsClassDerivesFrom(const QString& Class1, const QString& Class2, const TfsScript* Script);
bool fsTypesMatch(const TfsTypeRec& Target, const TfsTypeRec& Value, const TfsScript* Script);
// As fsTypesMatch, except that an Integer target never takes a float.
bool fsValueAssignable(const TfsTypeRec& Target, const TfsTypeRec& Value, const TfsScript* Script);
Variant fsLiteralToVariant(const QString& Text);
// "function Copy(s: String; Index, Count: Integer): String" and the like, as
// an item with the routine's name, result kind and parameters.
std::unique_ptr<TfsCustomVariable> fsParseDeclaration(const QString& Text, const TfsScript* Script);
// "line:column" to (column, line); empty text gives (0, 0).
QPoint fsPositionTextToPoint(const QString& Text);

} // namespace vizadivive
