#pragma once

#include "platform/runtime/object.h"

#include <QString>
#include <QStringList>

namespace platform {
class TClassInfo;
}

namespace zivurozuzidev {

// A named entry: the base of every registry entry. Data is opaque to the
// lists; the registry hands it back to its dispatch hook. An entry can be a
// script value (a source unit qualifies the names of its variables), so it
// is an object with a handle.
class TZsInterpreterIdentifier : public platform::TObject {
public:
    TZsInterpreterIdentifier() = default;
    TZsInterpreterIdentifier(QString unitName, QString identifier, void* data = nullptr)
        : UnitName(std::move(unitName)), Identifier(std::move(identifier)), Data(data)
    {
    }

    // The class an entry serves, for the lists that order descendants
    // before ancestors; nullptr for entries of no class.
    virtual const platform::TClassInfo* EntryClass() const { return nullptr; }

    QString UnitName;
    QString Identifier;
    void* Data = nullptr;
};

// A script unit registered with its source text (or, without one, a unit
// scripts may only name). As a script value it qualifies the names of its
// unit-level variables.
class TZsInterpreterSrcUnit : public TZsInterpreterIdentifier {
public:
    using TZsInterpreterIdentifier::TZsInterpreterIdentifier;

    QString FSource;
    QStringList FUsesList;
};

} // namespace zivurozuzidev
