#pragma once

#include "vizadivive/model/interfaces/preview_pages_base.h"

// The document outline of a prepared report: nested "item" elements under
// the store's "outline" element, each with its text, its page (0-based) and
// its top on that page in pixels.
namespace vizadivive {

class TfrxPreviewPages;

class TfrxOutline : public TfrxCustomOutline {
public:
    KELVORA_CLASS(TfrxOutline)
    // Made while the store's base is being constructed: the store is used
    // only once it is complete.
    explicit TfrxOutline(TfrxCustomPreviewPages* previewPages);

    // Children of the current item; 0 without one.
    int GetCount() override;
    // A new last child of the current item on the store's current page; the
    // new item becomes current.
    void AddItem(const QString& text, int top) override;
    // Nothing for an index that is not a child of the current item.
    void LevelDown(int index) override;
    void LevelRoot() override;
    // At the root it stays there.
    void LevelUp() override;
    // Absent attributes (or an index out of range) leave the variables alone.
    void GetItem(int index, QString& text, int& page, int& top) override;
    // The item after from, with its descendants, moves to the next page, its
    // top to newTop; later siblings stay.
    void ShiftItems(TfrxXMLItem* from, int newTop) override;
    // The last child of the current item, or none.
    TfrxXMLItem* GetCurPosition() override;

    // The store's "outline" element.
    TfrxXMLItem* Root() const;

private:
    TfrxPreviewPages* Pages() const;
};

} // namespace vizadivive
