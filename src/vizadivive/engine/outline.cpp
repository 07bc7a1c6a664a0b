/*
 * Keeps the outline as a tree of XML elements in the page store and walks it with one cursor. The
 * cursor is the base class's current item, and null stands for the root element, which is looked
 * up afresh on use. Adding an item moves the cursor onto it, so a caller that wants siblings must
 * call LevelUp or LevelRoot between additions. For reading, GetCount and GetItem look at the
 * cursor's children, LevelDown enters one of them and LevelUp comes back.
 */
#include "vizadivive/engine/outline.h"

#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/xml/xml_document.h"

namespace vizadivive {

namespace {

void SetIntProp(TfrxXMLItem* item, const QString& name, int value)
{
    item->SetProp(name, QString::number(value));
}

// Text that is not a number reads as 0, since toInt gives 0 on failure. A caller that must tell a
// missing attribute from 0 asks PropExists first.
int IntProp(const TfrxXMLItem* item, const QString& name)
{
    return item->GetProp(name).trimmed().toInt();
}

// Page + 1 and top + delta for the item and everything below it.
void ShiftItem(TfrxXMLItem* item, int delta)
{
    const QString page = QStringLiteral("page");
    const QString top = QStringLiteral("top");
    // Attributes are changed where present and not created, so an element without a page or top
    // gains none.
    if (item->PropExists(page))
        SetIntProp(item, page, IntProp(item, page) + 1);
    if (item->PropExists(top))
        SetIntProp(item, top, IntProp(item, top) + delta);
    for (int i = 0; i < item->Count(); ++i)
        ShiftItem(item->Items(i), delta);
}

} // namespace

const platform::TClassInfo& TfrxOutline::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxOutline"), TfrxCustomOutline::StaticClassInfo(), {});
    return info;
}

TfrxOutline::TfrxOutline(TfrxCustomPreviewPages* previewPages) : TfrxCustomOutline(previewPages) {}

TfrxPreviewPages* TfrxOutline::Pages() const
{
    return static_cast<TfrxPreviewPages*>(PreviewPages());
}

TfrxXMLItem* TfrxOutline::Root() const
{
    return Pages()->Section(QStringLiteral("outline"));
}

// No current item stands for the root: the element is made only when an
// outline is used, and the store's document may be replaced meanwhile.
int TfrxOutline::GetCount()
{
    TfrxXMLItem* current = CurItem() != nullptr ? CurItem() : Root();
    return current->Count();
}

void TfrxOutline::AddItem(const QString& text, int top)
{
    TfrxXMLItem* current = CurItem() != nullptr ? CurItem() : Root();
    TfrxXMLItem* item = current->Add(QStringLiteral("item"));
    item->SetProp(QStringLiteral("text"), text);
    SetIntProp(item, QStringLiteral("page"), Pages()->CurPage());
    SetIntProp(item, QStringLiteral("top"), top);
    // The next AddItem nests under this item unless the level is changed in between.
    SetCurItem(item);
}

void TfrxOutline::LevelDown(int index)
{
    TfrxXMLItem* current = CurItem() != nullptr ? CurItem() : Root();
    if (index >= 0 && index < current->Count())
        SetCurItem(current->Items(index));
}

void TfrxOutline::LevelRoot()
{
    SetCurItem(nullptr);
}

void TfrxOutline::LevelUp()
{
    TfrxXMLItem* current = CurItem();
    // From a child of the root the cursor goes to null, the same state LevelRoot leaves, and not
    // to the root element itself.
    if (current == nullptr || current == Root() || current->Parent() == Root())
        SetCurItem(nullptr);
    else
        SetCurItem(current->Parent());
}

void TfrxOutline::GetItem(int index, QString& text, int& page, int& top)
{
    TfrxXMLItem* current = CurItem() != nullptr ? CurItem() : Root();
    if (index < 0 || index >= current->Count())
        return;
    const TfrxXMLItem* item = current->Items(index);
    text = item->GetProp(QStringLiteral("text"));
    if (item->PropExists(QStringLiteral("page")))
        page = IntProp(item, QStringLiteral("page"));
    if (item->PropExists(QStringLiteral("top")))
        top = IntProp(item, QStringLiteral("top"));
}

void TfrxOutline::ShiftItems(TfrxXMLItem* from, int newTop)
{
    if (from == nullptr || from->Parent() == nullptr)
        return;
    TfrxXMLItem* parent = from->Parent();
    // With from at index 2 of 5 children, next is 3. With from last, next equals Count and nothing
    // moves.
    const int next = parent->IndexOf(from) + 1;
    if (next <= 0 || next >= parent->Count())
        return;
    TfrxXMLItem* sibling = parent->Items(next);
    // The delta comes from the sibling's own top, so its descendants keep their distance to it: a
    // sibling at 300 with a child at 340 and newTop 20 gives -280, and they land at 20 and 60.
    ShiftItem(sibling, newTop - IntProp(sibling, QStringLiteral("top")));
}

TfrxXMLItem* TfrxOutline::GetCurPosition()
{
    TfrxXMLItem* current = CurItem() != nullptr ? CurItem() : Root();
    return current->Count() > 0 ? current->Items(current->Count() - 1) : nullptr;
}

} // namespace vizadivive
