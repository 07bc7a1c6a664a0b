/*
 * Keeps named text styles in memory and turns them to and from XML. Each style owns its font,
 * frame and fill; a set looks styles up by name, ignoring case, and a sheet owns several sets that
 * have no report. Loading goes from stream to document, then through a check of the root element's
 * name, and then the serializer fills one new style per "item" child. A set with a report finishes
 * by handing its text objects their styles again, which has to wait until the whole set is read.
 * Saving walks the same path backwards.
 */
#include "vizadivive/model/texts/styles.h"

#include "platform/runtime/exceptions.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

namespace vizadivive {

using O = platform::TObject;

// The property table through which the serializer reads and writes a style. The defaults repeat
// the values a new item starts with, so change the two together.
const platform::TClassInfo& TfrxStyleItem::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxStyleItem>;
    using T = TfrxStyleItem;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxStyleItem"), TfrxCollectionItem::StaticClassInfo(),
        {
            P::String("Name", &T::Name, &T::SetName),
            P::Ordinal("Color", platform::TypeInfoTColor(), &T::Color, &T::SetColor).Stored([](const O&) {
                // The colour lives inside the fill, which is a property of its own, so it is not
                // stored a second time.
                return false;
            }),
            P::Object("Font", &T::Font, &T::SetFont),
            P::Object("Frame", &T::Frame, &T::SetFrame),
            P::Bool("ApplyFont", &T::ApplyFont, &T::SetApplyFont).Default(true),
            P::Bool("ApplyFill", &T::ApplyFill, &T::SetApplyFill).Default(true),
            P::Bool("ApplyFrame", &T::ApplyFrame, &T::SetApplyFrame).Default(true),
            P::Enum("FillType", TypeInfoTfrxFillType(), &T::FillType, &T::SetFillType).Default(0),
            P::Object("Fill", &T::Fill, &T::SetFill),
        });
    return info;
}

// A new style starts with a brush fill. SetFillType replaces it only with another non-null fill,
// so the other methods use fill_ without a check.
TfrxStyleItem::TfrxStyleItem()
    : font_(std::make_unique<platform::TFont>())
    , frame_(std::make_unique<TfrxFrame>())
    , fill_(frxNewFillOfKind(TfrxFillType::ftBrush))
{
    font_->SetName(QStringLiteral("Arial"));
    font_->SetSize(10);
    font_->SetCharset(1);
}

TfrxStyleItem::~TfrxStyleItem() = default;

// The item skips itself in the search, so it may be given its own name again or change its letter
// case: "Title" can become "TITLE" unless another style has that name. An item outside a set takes
// any name.
void TfrxStyleItem::SetName(const QString& value)
{
    if (const TfrxCollection* set = Collection()) {
        for (int i = 0; i < set->Count(); ++i) {
            const auto* other = static_cast<const TfrxStyleItem*>(set->Items(i));
            if (other != this && other->name_.compare(value, Qt::CaseInsensitive) == 0)
                throw platform::Exception(frxResources().Get(QStringLiteral("clDupName")));
        }
    }
    name_ = value;
}

platform::TColor TfrxStyleItem::Color() const
{
    if (const auto* brush = dynamic_cast<const TfrxBrushFill*>(fill_.get()))
        return brush->BackColor();
    if (const auto* gradient = dynamic_cast<const TfrxGradientFill*>(fill_.get()))
        return gradient->GetColor();
    return platform::clNone;
}

// Only a brush fill takes the colour. With a gradient or another kind the call changes nothing,
// although Color can read a gradient.
void TfrxStyleItem::SetColor(platform::TColor value)
{
    if (auto* brush = dynamic_cast<TfrxBrushFill*>(fill_.get()))
        brush->SetBackColor(value);
}

// Asking for the present kind returns early, which keeps the settings of the fill. A change of
// kind destroys the old fill, so a pointer got from Fill() earlier must not be used afterwards.
void TfrxStyleItem::SetFillType(TfrxFillType value)
{
    if (value == FillType())
        return;
    // A kind for which no fill is made leaves the old one in place.
    if (auto fill = frxNewFillOfKind(value))
        fill_ = std::move(fill);
}

void TfrxStyleItem::SetFill(const TfrxCustomFill* value)
{
    if (value == nullptr)
        return;
    // The kind is matched first so that Assign copies between fills of the same kind.
    SetFillType(frxFillKindOf(value));
    fill_->Assign(value);
}

QString TfrxStyleItem::InheritedName() const
{
    return name_.isEmpty() ? TfrxCollectionItem::InheritedName() : name_;
}

// A source that is null or not a style is ignored. The name is copied straight into the field,
// without the duplicate check of SetName, so a style can be copied within its own set.
void TfrxStyleItem::Assign(const platform::TPersistent* source)
{
    const auto* s = dynamic_cast<const TfrxStyleItem*>(source);
    if (s == nullptr)
        return;
    name_ = s->name_;
    // SetFill is used here, and not a plain Assign, because the two styles may have fills of
    // different kinds.
    SetFill(s->fill_.get());
    font_->Assign(s->font_.get());
    frame_->Assign(s->frame_.get());
    applyFont_ = s->applyFont_;
    applyFill_ = s->applyFill_;
    applyFrame_ = s->applyFrame_;
    SetIsInherited(s->IsInherited());
}

// Counts up from 1 until Find misses: with "Style1" and "style3" in the set the result is
// "Style2". Without a set the first try, "Style1", is taken.
void TfrxStyleItem::CreateUniqueStyleName()
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Style%1").arg(n);
        const auto* set = static_cast<const TfrxStyles*>(Collection());
        if (set == nullptr || set->Find(name) == nullptr) {
            SetName(name);
            return;
        }
    }
}

const platform::TClassInfo& TfrxStyles::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxStyles"), TfrxCollection::StaticClassInfo(), {});
    return info;
}

// The factory makes every item a TfrxStyleItem, and the static casts in Add, Items and SetName
// rely on that.
TfrxStyles::TfrxStyles(TfrxComponent* report)
    : TfrxCollection([] { return std::make_unique<TfrxStyleItem>(); }), report_(report)
{
}

TfrxStyleItem* TfrxStyles::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return Items(i);
    }
    return nullptr;
}

void TfrxStyles::GetList(platform::TStrings& list) const
{
    list.Clear();
    for (int i = 0; i < Count(); ++i)
        list.Add(Items(i)->Name());
}

QStringList TfrxStyles::GetList() const
{
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names << Items(i)->Name();
    return names;
}

// Passing a memo its own style name again makes it take up the style's present settings. Sets
// without a report, such as those of a sheet, leave here at once.
void TfrxStyles::Apply()
{
    if (report_ == nullptr)
        return;
    for (TfrxComponent* c : report_->AllObjects()) {
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
            memo->SetStyle(Find(memo->Style()) != nullptr ? memo->Style() : QString());
    }
}

// Names the element itself, so a caller can pass a freshly added child or a document root.
void TfrxStyles::SaveToXMLItem(TfrxXMLItem* item)
{
    item->SetName(QStringLiteral("style"));
    item->SetProp(QStringLiteral("Name"), name_);
    TfrxXMLSerializer serializer(nullptr);
    for (int i = 0; i < Count(); ++i)
        item->Add(QStringLiteral("item"))->SetText(serializer.ObjToXML(Items(i)));
}

// Replaces the whole set. Children with a name other than "item" are skipped.
void TfrxStyles::LoadFromXMLItem(TfrxXMLItem* item, bool oldXMLFormat)
{
    Clear();
    name_ = item->Prop(QStringLiteral("Name"));
    TfrxXMLSerializer serializer(nullptr);
    serializer.SetOldFormat(oldXMLFormat);
    for (int i = 0; i < item->Count(); ++i) {
        TfrxXMLItem* child = item->Items(i);
        if (child->Name().compare(QLatin1String("item"), Qt::CaseInsensitive) == 0)
            serializer.XMLToObj(*child, Add());
    }
    // Must come after the loop: a memo whose style had not been read yet would lose its style
    // name.
    Apply();
}

void TfrxStyles::SaveToStream(platform::TStream& stream)
{
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    SaveToXMLItem(doc.Root());
    doc.SaveToStream(stream);
}

void TfrxStyles::LoadFromStream(platform::TStream& stream)
{
    // Emptied before parsing, so a malformed document or another root element leaves no styles
    // behind. Apply does not run in those cases, and the memos keep their style names.
    Clear();
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream);
    if (doc.Root()->Name().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
        LoadFromXMLItem(doc.Root(), doc.OldVersion());
}

void TfrxStyles::SaveToFile(const QString& fileName)
{
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
}

void TfrxStyles::LoadFromFile(const QString& fileName)
{
    // The file is opened before anything is cleared, so a missing file leaves the present set
    // untouched.
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(file);
}

// --- TfrxStyleSheet ----------------------------------------------------------

TfrxStyleSheet::TfrxStyleSheet() = default;

TfrxStyleSheet::~TfrxStyleSheet() = default;

void TfrxStyleSheet::Clear()
{
    items_.clear();
}

// Destroys the set and moves the later ones down by one. The index must lie between 0 and Count()
// - 1.
void TfrxStyleSheet::Delete(int index)
{
    items_.erase(items_.begin() + index);
}

// The sheet owns the new set. The returned pointer survives further calls of Add, since the vector
// holds pointers, but not Delete of that set or Clear.
TfrxStyles* TfrxStyleSheet::Add()
{
    items_.push_back(std::make_unique<TfrxStyles>(nullptr));
    return items_.back().get();
}

// The sheet does not keep names unique; with duplicates the first set wins, here and in Find.
int TfrxStyleSheet::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItems(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TfrxStyles* TfrxStyleSheet::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i >= 0 ? GetItems(i) : nullptr;
}

void TfrxStyleSheet::GetList(platform::TStrings& list) const
{
    list.Clear();
    for (const auto& set : items_)
        list.Add(set->Name());
}

void TfrxStyleSheet::LoadFromStream(platform::TStream& stream)
{
    Clear();
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream);
    TfrxXMLItem* root = doc.Root();
    if (root->Name().compare(QLatin1String("stylesheet"), Qt::CaseInsensitive) != 0)
        return;
    for (int i = 0; i < root->Count(); ++i) {
        TfrxXMLItem* child = root->Items(i);
        // Each set gets the document's format flag, because the old format is known only to the
        // document.
        if (child->Name().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
            Add()->LoadFromXMLItem(child, doc.OldVersion());
    }
}

void TfrxStyleSheet::SaveToStream(platform::TStream& stream)
{
    TfrxXMLDocument doc;
    doc.SetAutoIndent(true);
    doc.Root()->SetName(QStringLiteral("stylesheet"));
    for (const auto& set : items_)
        set->SaveToXMLItem(doc.Root()->Add());
    doc.SaveToStream(stream);
}

void TfrxStyleSheet::LoadFromFile(const QString& fileName)
{
    platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(file);
}

void TfrxStyleSheet::SaveToFile(const QString& fileName)
{
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
}

} // namespace vizadivive
