#pragma once

#include "platform/runtime/components.h"
#include "platform/graphics/font.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/rare_value.h"
#include "vizadivive/model/texts/utils.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <typeinfo>
#include <vector>

namespace platform {
class TCanvas;
class TWinControl;
} // namespace platform

// The report component tree: every object of a template (report, pages,
// bands, views, dialog controls, datasets) is a TfrxComponent with a parent,
// ordered children, floating-point bounds in document units (pixels at 96 per
// inch), a font that can follow the parent's, design restrictions and names
// unique within the report. TfrxReportComponent is the base of everything
// that prints. Objects a report owns do not hear of each other through it:
// an object that keeps a reference to another registers with
// FreeNotification and is told when that one is freed.
namespace vizadivive {

class TfrxDataSet;
class TfrxXMLItem;
class TfrxXMLSerializer;

// Component style bits (frComponentStyle).
enum TfrxComponentStyleFlag : quint8 {
    csContainer = 1,
    csPreviewVisible = 2,
    csDefaultDiff = 4,
    csHandlesNestedProperties = 8,
};

// Design restrictions (bits of Restrictions).
enum TfrxRestriction : quint8 {
    rfDontModify = 1,
    rfDontSize = 2,
    rfDontMove = 4,
    rfDontDelete = 8,
    rfDontEdit = 16,
};

const platform::TTypeInfo& TypeInfoTfrxRestriction();
const platform::TTypeInfo& TypeInfoTfrxRestrictions();
// Script event types: strings naming a script procedure (empty = none).
const platform::TTypeInfo& TypeInfoTfrxNotifyEvent();
const platform::TTypeInfo& TypeInfoTfrxPreviewClickEvent();

class TfrxComponent : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxComponent)

    // The platform owner is the report of owner when owner is a
    // TfrxComponent (none when it has no report), else owner itself; a
    // TfrxComponent owner also becomes the parent.
    explicit TfrxComponent(platform::TComponent* owner);
    ~TfrxComponent() override;

    // Creates an object of the class as the designer does: IsDesigning is
    // already true while its constructor runs. flags are for descendants.
    static TfrxComponent* DesignCreate(const platform::TClassInfo& cls, platform::TComponent* owner, quint16 flags = 0);
    // The palette entry's flags, handed over by DesignCreate once the object
    // exists: one class may have several entries (each shape kind, each line).
    virtual void ApplyDesignFlags(quint16) {}

    // --- tree ---
    TfrxComponent* Parent() const { return parent_; }
    virtual void SetParent(TfrxComponent* value);
    // Moves a child to the first place, so it is drawn beneath its siblings.
    void MoveObjectToFront(TfrxComponent* child);
    // Moves a child to place index among its siblings (clamped to the
    // list), the others keeping their order; nothing for a stranger.
    void MoveObject(TfrxComponent* child, int index);
    const std::vector<TfrxComponent*>& Objects() const { return objects_; }
    // Room for that many more children, for a caller that knows how many come.
    void ReserveObjects(size_t count) { objects_.reserve(objects_.size() + count); }
    // Every descendant depth-first, parents before children; rebuilt on every call.
    std::vector<TfrxComponent*> AllObjects() const;
    virtual std::vector<TfrxComponent*> ContainerObjects() const { return objects_; }
    // The nearest object of that kind up the parent chain, self included.
    TfrxComponent* Page() const;
    TfrxComponent* Report() const;
    // Asked of every object up the tree on each rename and each new object:
    // the answer is kept for the dynamic type it was worked out for.
    bool IsReport() const { return &typeid(*this) == kindType_ ? isReport_ : LearnIsReport(); }
    // Frees the children, last first, except inherited ones, which are
    // cleared themselves.
    virtual void Clear();
    // First object of AllObjects with that name (ASCII case ignored). The
    // top of the tree keeps an index of its descendants' names, so this
    // takes constant time.
    TfrxComponent* FindObject(const QString& name) const;
    // For the top of a tree that is built, walked and freed and mostly never
    // asked for a name (a prepared page rebuilt for one walk): the index of
    // its descendants' names is made only when a name is first looked up or
    // a unique one is made below it, and kept from then on. Nothing else
    // changes: look-ups and unique names come out as with the index kept
    // all along. Joining another tree ends it.
    void DeferNameIndex();
    // The dataset of that user name for this object's report: in the global
    // list (the report's default, or without a report) or in the report's
    // dataset list; dataSet when the global list has none of that name.
    TfrxDataSet* FindDataSet(TfrxDataSet* dataSet, const QString& name) const;

    // --- bounds ---
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    virtual void SetLeft(double value);
    virtual void SetTop(double value);
    virtual void SetWidth(double value);
    virtual void SetHeight(double value);
    void SetBounds(double left, double top, double width, double height);
    // Page positions; a dialog page starts a new origin.
    double AbsLeft() const;
    double AbsTop() const;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value) { visible_ = value; }

    // --- font ---
    platform::TFont* Font() const { return &font_; }
    virtual void SetFont(const platform::TFont* value);
    bool ParentFont() const { return parentFont_; }
    virtual void SetParentFont(bool value);

    // --- state ---
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    bool IsDesigning() const { return isDesigning_; }
    void SetIsDesigning(bool value) { isDesigning_ = value; }
    bool IsLoading() const { return isLoading_ || HasState(platform::csLoading); }
    void SetIsLoading(bool value) { isLoading_ = value; }
    bool IsPrinting() const { return isPrinting_; }
    void SetIsPrinting(bool value) { isPrinting_ = value; }
    bool IsWriting() const { return isWriting_; }
    void SetIsWriting(bool value) { isWriting_ = value; }
    quint8 Restrictions() const { return restrictions_; }
    void SetRestrictions(quint8 value) { restrictions_ = value; }
    quint8 frComponentStyle() const { return componentStyle_; }
    void SetfrComponentStyle(quint8 value) { componentStyle_ = value; }
    const QString& Description() const { return description_; }
    void SetDescription(const QString& value) { description_ = value; }
    bool AncestorOnlyStream() const { return ancestorOnlyStream_; }
    void SetAncestorOnlyStream(bool value) { ancestorOnlyStream_ = value; }
    // The class name without "Tfrx" and "View", unless a class sets its own.
    QString BaseName() const;
    bool IsAncestor() const { return HasState(platform::csAncestor) || FAncestor; }

    // --- names ---
    // Raises the "prDupl" text for a name another object of the report has,
    // and the "clCantRen" text when renaming an inherited object.
    void SetName(const QString& value) override;
    // BaseName followed by the first free number in the report (or parent).
    // The top of the tree remembers per base name up to where the numbers
    // are taken, so naming n new objects is linear.
    void CreateUniqueName();
    // SetName(source.Name()), with the name's key and identifier check
    // taken over from source instead of being worked out again.
    void TakeName(const TfrxComponent& source);

    // --- copying, loading, saving ---
    // Copies source's own properties; loading clears this object's
    // non-inherited children first.
    void Assign(const platform::TPersistent* source) override;
    void AssignAll(const TfrxComponent* source, bool streaming = false);
    virtual void LoadFromStream(platform::TStream& stream);
    virtual void SaveToStream(platform::TStream& stream, bool saveChildren = true, bool saveDefaultValues = false,
                              bool streaming = false);

    // --- prepared-page differences ---
    virtual QString Diff(const TfrxComponent* other) const;
    QString DiffCommonProperties(const TfrxComponent* other) const;
    QString AllDiff(const TfrxComponent* other) const;

    // Places the children that are views by their published Align
    // (baLeft, baRight, baWidth against their neighbours on the same row;
    // baCenter, baBottom, baClient inside this object).
    virtual void AlignChildren();

    // --- hooks ---
    virtual QString GetDescription() const { return ClassName(); }
    virtual void AddSourceObjects() {}
    virtual void BeforeStartReport() {}
    virtual void OnNotify(platform::TObject*) {}
    virtual void OnPaste() {}
    virtual void WriteNestedProperties(TfrxXMLItem*) {}
    virtual bool ReadNestedProperty(TfrxXMLItem*) { return false; }
    virtual bool ContainerAdd(TfrxComponent*) { return false; }
    virtual bool ContainerMouseDown(platform::TObject*, int, int) { return false; }
    virtual void ContainerMouseMove(platform::TObject*, int, int) {}
    virtual void ContainerMouseUp(platform::TObject*, int, int) {}
    // The platform window that dialog controls placed in this object sit on
    // (a dialog page's form, a panel's own control); none for the rest.
    virtual platform::TWinControl* DialogParentControl() const { return nullptr; }

    // The report's side of a template read and write: it points its
    // current-serializer reference at the serializer, lends its custom-data
    // and ancestor events, and takes the collected error lines afterwards.
    // Only the report overrides them; the base does nothing.
    virtual void BeginTemplateRead(TfrxXMLSerializer&) {}
    virtual void EndTemplateRead(const QStringList&) {}
    virtual void PrepareTemplateWrite(TfrxXMLSerializer&) {}
    // True when template reads must hold frxTemplateLock (thread-safe engine).
    virtual bool TemplateReadNeedsLock() const { return false; }

    // Text objects answer true and hand their text to the serializer, which
    // writes it as the "Text" attribute after the other properties.
    virtual bool HasSerializedText() const { return false; }
    virtual QString SerializedText() const { return {}; }
    virtual void SetSerializedText(const QString&) {}

    // Children for platform component streaming.
    void GetChildren(const std::function<void(platform::TComponent*)>& proc, platform::TComponent* root) override;
    platform::TComponent* GetChildOwner() override { return this; }

    bool FAncestor = false;

private:
    // In the room the platform base leaves after its last field.
    bool parentFont_ = true;
    int groupIndex_ = 0;

public:
    TfrxComponent* FOriginalComponent = nullptr;
    TfrxRect FOriginalRect;
    TfrxComponent* FOriginalBand = nullptr;

protected:
    virtual void DoFontChange();
    void SetBaseName(const QString& value) { baseName_ = value; }

private:
    struct TNameIndex;

    // Where a new object goes: its parent, and its platform owner, which is
    // the parent's report when the owner given is a TfrxComponent.
    struct TPlace {
        TfrxComponent* parent;
        platform::TComponent* owner;
    };
    explicit TfrxComponent(TPlace place);
    static TPlace PlaceOf(platform::TComponent* owner);
    TfrxComponent* FindObjectInTree(const QString& name) const;
    // FindObject with the name's key already worked out.
    TfrxComponent* FindObject(const QString& name, const platform::TNameKey& key) const;
    // FindObject for a name whose key is worked out, root being Root() and
    // keeping its index.
    TfrxComponent* FindIndexed(const TfrxComponent* root, const QString& name, const platform::TNameKey& key) const;
    void LeavingOwner() override;
    void DetachFromParent();
    TfrxComponent* Root() const;
    // Whether the tree's index answers for this root: a tree being freed
    // stops keeping it.
    bool KeepsIndex() const { return names_ != nullptr && !indexesDropped_ && !HasState(platform::csDestroying); }
    // Whether this object and its descendants are at least half of what the
    // indexes of root, the top of their tree, hold.
    bool IsMostOf(const TfrxComponent* root) const;
    // While many objects of the tree are freed, the name indexes of this
    // object, its top, are dropped, and rebuilt from what is left after.
    void DropIndexes();
    void RebuildIndexes();
    // Hands this object's name and its descendants' names to the root's
    // index after attaching, or takes them out before detaching.
    void JoinRootIndex();
    void LeaveRootIndex();
    bool IsBelow(const TfrxComponent* ancestor) const;
    // IsReport for a type not asked about before: works it out and keeps it.
    bool LearnIsReport() const;
    // The rename of SetName with the new name's key; known: CreateUniqueName
    // found it free in the report; isIdent: it is known to be an identifier.
    void RenameTo(const platform::TNameKey& key, bool known, bool isIdent);
    // Enters every descendant in this top's new name index.
    void IndexDescendants();
    // Makes the name index DeferNameIndex put off, if it still is; const
    // because look-ups make it.
    void MakeDeferredIndex() const;

    // In the object, one allocation fewer per component; mutable because the
    // type information edits it through the const getter.
    mutable platform::TFont font_{96};
    std::vector<TfrxComponent*> objects_;
    TfrxComponent* parent_ = nullptr;
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double height_ = 0;
    // The names below this object while it is the top of a tree.
    std::unique_ptr<TNameIndex> names_;
    // IsReport for the dynamic type it was worked out for: while
    // constructors run, the class is still the base's.
    mutable const std::type_info* kindType_ = nullptr;
    // The flags last, packed together; what the tree's subclasses add first
    // takes the room left after them.
    bool isDesigning_ = false;
    bool isLoading_ = false;
    bool isPrinting_ = false;
    bool isWriting_ = false;
    quint8 restrictions_ = 0;
    bool visible_ = true;
    quint8 componentStyle_ = csPreviewVisible;
    bool ancestorOnlyStream_ = false;
    // The top of the tree also owns this object, so its own name index holds
    // the name and the tree's index need not.
    bool ownerHoldsName_ = false;
    bool indexesDropped_ = false;
    mutable bool isReport_ = false;
    // DeferNameIndex is in force: this top keeps no name index yet.
    mutable bool namesDeferred_ = false;
    // One byte each (rare_value.h), so with the flags.
    TfrxRareString description_;
    TfrxRareString baseName_;

public:
    TfrxRareString FAliasName;
};

// Printable print-on bits.
enum TfrxPrintOnType : quint8 {
    ptFirstPage = 1,
    ptLastPage = 2,
    ptOddPages = 4,
    ptEvenPages = 8,
    ptRepeatedBand = 16,
};

class TfrxReportComponent : public TfrxComponent {
public:
    KELVORA_CLASS(TfrxReportComponent)
    explicit TfrxReportComponent(platform::TComponent* owner);

    // Every printable class supplies Draw; the base raises EAbstractError.
    virtual void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    virtual void BeforePrint();
    virtual void GetData() {}
    virtual void AfterPrint();
    virtual QString GetComponentText() const { return {}; }
    virtual TfrxRect GetRealBounds() const;
    // The text whose bracketed expressions the object works out when it
    // prints, and its delimiters ("[,]"); false when it works out none. The
    // totals called in it are collected before a report builds.
    virtual bool ExpressionSource(QString&, QString&) const { return false; }

    // First, in the room the base's last fields leave.
    quint8 PrintOn = 0;
    // Script procedure names, which most objects leave empty.
    TfrxRareString OnAfterData;
    TfrxRareString OnAfterPrint;
    TfrxRareString OnBeforePrint;
    TfrxRareString OnPreviewClick;
    TfrxRareString OnPreviewDblClick;
    double ShiftAmount = 0;
    std::vector<TfrxReportComponent*> ShiftChildren;
};

// Two floats differ by more than 0.0001.
bool frxFloatsDiffer(double a, double b);
// Rounded to 8 decimals, ties to even (paper sizes).
double frxRoundTo8Decimals(double x);
// The low byte of a shift-state set, as scripts receive it.
inline quint8 frxShiftStateToByte(quint32 shift)
{
    return quint8(shift & 0xFF);
}

} // namespace vizadivive
