#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace platform {
class TBitmap;
class TClassInfo;
} // namespace platform

// The palette of report objects: what the designer can insert, on which
// page kinds, with which picture and hint. Module start-ups register their
// objects; the designer keeps positions of entries in its buttons' tags, so
// entries keep their places while it is open.
namespace vizadivive {

// Bits of TfrxObjectItem::Category: the page kinds that offer an entry.
enum TfrxObjectCategory : quint8 { ctData = 1, ctReport = 2, ctDialog = 4, ctDMP = 8 };

struct TfrxObjectItem {
    // The class an entry inserts; none for a category heading.
    const platform::TClassInfo* ClassRef = nullptr;
    // Not owned.
    platform::TBitmap* ButtonBmp = nullptr;
    int ButtonImageIndex = -1;
    // A user-text key; empty means the class's own description.
    QString ButtonHint;
    QString CategoryName;
    // Handed to the object the designer inserts (a shape's kind, say).
    quint16 Flags = 0;
    quint8 Category = 0;
};

class TfrxObjectCollection {
public:
    // An entry of an already registered class and flags is ignored; category
    // headings are never merged. A class is also entered into the class
    // registry, so templates can name it. An empty category set becomes
    // ctData for datasets and databases, ctDialog for dialog controls and
    // components, ctReport for everything else.
    void RegisterObject1(const platform::TClassInfo* classRef, platform::TBitmap* buttonBmp, const QString& buttonHint,
                         const QString& categoryName, int flags, int imageIndex, quint8 category);
    void RegisterObject(const platform::TClassInfo* classRef, platform::TBitmap* buttonBmp,
                        const QString& categoryName = {});
    void RegisterCategory(const QString& categoryName, platform::TBitmap* buttonBmp, const QString& buttonHint,
                          int imageIndex = -1);
    // Removes every entry of the class, whatever its flags.
    void Unregister(const platform::TClassInfo* classRef);

    int Count() const { return int(items_.size()); }
    // An index outside the list raises EListError "List index out of bounds (%d)".
    TfrxObjectItem& GetObjectItem(int index) const;
    // The first entry whose class is exactly classRef, or none.
    TfrxObjectItem* FindClassItem(const platform::TClassInfo& classRef) const;

private:
    std::vector<std::unique_ptr<TfrxObjectItem>> items_;
};

// The palette, created empty on first use.
TfrxObjectCollection& frxObjectCollection();
// Frees the palette at shut-down; the next use creates an empty one.
void frxFreeObjectCollection();

} // namespace vizadivive
