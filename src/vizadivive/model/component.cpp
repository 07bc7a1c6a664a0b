/*
 * Implements the base node of a report's object tree. A node's parent holds it in its child list
 * and gives it its origin and, on request, its font, while the enclosing report is its platform
 * owner and indexes it by name. Copying and loading go through the XML serializer: a component is
 * written to a stream and read back into a cleared target. The difference methods instead write
 * short attributes for what deviates from another component. Alignment moves and resizes child
 * views through the same setters that enforce design-time restrictions. At the end, a subclass for
 * report objects saves and restores bounds around printing.
 */
#include "vizadivive/model/component.h"

#include "platform/formatting.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/model/shared_objects.h"
#include "vizadivive/model/xml_document.h"
#include "vizadivive/model/xml_serializer.h"

#include <QMutexLocker>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vizadivive {

using platform::TComponent;
using platform::TPropBuilder;

namespace {

// Set by DesignCreate for the constructor it runs, so that constructors and
// property writers already see design mode.
thread_local bool designCreating = false;

// Tests by class name through the runtime class info, so page, band and view classes are
// recognised here without including their headers. Null gives false, which lets callers pass a
// parent unchecked.
bool IsA(const platform::TObject* object, const char* className)
{
    return object != nullptr && object->ClassInfo().InheritsFrom(QString::fromLatin1(className));
}

// The leading blank lets pieces be appended to one another directly. The value goes in as it is,
// so text that may hold markup characters has to be escaped by the caller, as Font.Name is.
QString Attr(const char* name, const QString& value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(name), value);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Built on the first call and kept until the program ends, so the reference handed out stays
// valid; the other type infos below work the same way.
const platform::TTypeInfo& TypeInfoTfrxRestriction()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
        QStringLiteral("TfrxRestriction"), {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"});
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxRestrictions()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Set(QStringLiteral("TfrxRestrictions"), TypeInfoTfrxRestriction());
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxNotifyEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxNotifyEvent"));
    return t;
}

const platform::TTypeInfo& TypeInfoTfrxPreviewClickEvent()
{
    static const platform::TTypeInfo t = platform::TTypeInfo::String(QStringLiteral("TfrxPreviewClickEvent"));
    return t;
}

// --- TfrxComponent ---------------------------------------------------------

const platform::TClassInfo& TfrxComponent::StaticClassInfo()
{
    // The empty list means no property is published at this level; derived classes add their own,
    // as TfrxReportComponent does with Description.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxComponent"), TComponent::StaticClassInfo(), {});
    return info;
}

// A component owner is replaced by the report above it, so objects deep in the tree belong to the
// report and not to their parent. Without a report the result is null and the new object has no
// platform owner, only a parent. An owner of another kind is kept.
TComponent* TfrxComponent::PlatformOwner(TComponent* owner)
{
    if (auto* c = dynamic_cast<TfrxComponent*>(owner))
        return c->Report();
    return owner;
}

TfrxComponent::TfrxComponent(TComponent* owner)
    : TComponent(PlatformOwner(owner))
    , font_(std::make_unique<platform::TFont>(96))
{
    // The design flag and the font handler must be in place before SetParent, which may already
    // copy the parent's font into this object.
    isDesigning_ = designCreating;
    font_->OnChange = [this] { DoFontChange(); };
    if (auto* parent = dynamic_cast<TfrxComponent*>(owner))
        SetParent(parent);
}

// Leaving the parent first keeps a dead pointer out of its child list. Clear has to run while
// objects_ still exists, because each child deleted there erases itself from that list. The font
// handler goes last, since it captures this object.
TfrxComponent::~TfrxComponent()
{
    Destroying();
    DetachFromParent();
    Clear();
    font_->OnChange = nullptr;
}

// The flag is reset on the exception path too; otherwise later components created on this thread
// would start in design mode. A class that yields nothing, or something other than a
// TfrxComponent, ends in EInvalidCast, after the stray object is deleted.
TfrxComponent* TfrxComponent::DesignCreate(const platform::TClassInfo& cls, TComponent* owner, quint16)
{
    designCreating = true;
    TComponent* made = nullptr;
    try {
        made = cls.CreateComponent(owner);
    } catch (...) {
        designCreating = false;
        throw;
    }
    designCreating = false;
    auto* result = dynamic_cast<TfrxComponent*>(made);
    if (result == nullptr) {
        delete made;
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    return result;
}

// A stored base name wins. Otherwise the first "Tfrx" and the first "View" are cut from the class
// name: TfrxCustomMemoView gives "CustomMemo", to which CreateUniqueName appends a number.
QString TfrxComponent::BaseName() const
{
    if (!baseName_.isEmpty())
        return baseName_;
    QString name = ClassName();
    const int tfrx = name.indexOf(QLatin1String("Tfrx"));
    if (tfrx >= 0)
        name.remove(tfrx, 4);
    const int view = name.indexOf(QLatin1String("View"));
    if (view >= 0)
        name.remove(view, 4);
    return name;
}

// --- tree ------------------------------------------------------------------

void TfrxComponent::DetachFromParent()
{
    // Only the parent link and the list entry go; the platform owner stays as it was. Erasing
    // keeps the siblings in order and moves the later ones down by one, which Clear relies on.
    if (parent_ == nullptr)
        return;
    auto& list = parent_->objects_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
    parent_ = nullptr;
}

void TfrxComponent::SetParent(TfrxComponent* value)
{
    // Setting the same parent again returns early, so the child keeps its place among its
    // siblings; with a new parent it goes to the end of the list.
    if (value == parent_)
        return;
    DetachFromParent();
    if (value != nullptr)
        value->objects_.push_back(this);
    parent_ = value;
    // Passing the current flag back in copies the new parent's font if this object follows it, and
    // leaves an own font alone.
    if (parent_ != nullptr)
        SetParentFont(parentFont_);
}

// Lists all descendants depth first, each parent before its children; the object itself is left
// out.
std::vector<TfrxComponent*> TfrxComponent::AllObjects() const
{
    std::vector<TfrxComponent*> out;
    std::function<void(const TfrxComponent*)> walk = [&](const TfrxComponent* c) {
        for (TfrxComponent* child : c->objects_) {
            out.push_back(child);
            walk(child);
        }
    };
    walk(this);
    return out;
}

TfrxComponent* TfrxComponent::Page() const
{
    for (const TfrxComponent* c = this; c != nullptr; c = c->parent_)
        if (IsA(c, "TfrxPage"))
            return const_cast<TfrxComponent*>(c);
    return nullptr;
}

// The search starts at the object itself, so a report answers with itself, and an object outside
// any report gives null. Page works the same way.
TfrxComponent* TfrxComponent::Report() const
{
    for (const TfrxComponent* c = this; c != nullptr; c = c->parent_)
        if (c->IsReport())
            return const_cast<TfrxComponent*>(c);
    return nullptr;
}

bool TfrxComponent::IsReport() const
{
    return IsA(this, "TfrxReport");
}

// Children marked as coming from an ancestor stay, but their own subtrees are cleared in turn.
// With an ancestor child A followed by B and C, the index moves past A to 1, B is deleted, C
// slides to 1 and is deleted, and A remains.
void TfrxComponent::Clear()
{
    size_t i = 0;
    while (i < objects_.size()) {
        TfrxComponent* child = objects_[i];
        if (child->HasState(platform::csAncestor)) {
            child->Clear();
            ++i;
        } else {
            // The child leaves our list as it is freed, so the index stays.
            delete child;
        }
    }
}

TfrxComponent* TfrxComponent::FindObject(const QString& name) const
{
    // A report owns the objects of its tree, so its name index answers
    // at once when the object found lies below this one.
    if (TfrxComponent* report = Report()) {
        // The walk starts at the found object's parent, so a component never finds itself. A match
        // outside this subtree is not returned; the tree search then decides, which also covers
        // objects the report does not own, such as those created before they had one.
        if (auto* owned = dynamic_cast<TfrxComponent*>(report->FindComponent(name))) {
            for (const TfrxComponent* p = owned->parent_; p != nullptr; p = p->parent_)
                if (p == this)
                    return owned;
        }
    }
    return FindObjectInTree(name);
}

TfrxComponent* TfrxComponent::FindObjectInTree(const QString& name) const
{
    // The same order as AllObjects, without building the list: loading calls
    // this once per named object.
    for (TfrxComponent* child : objects_) {
        if (platform::SameName(child->Name(), name))
            return child;
        if (TfrxComponent* found = child->FindObjectInTree(name))
            return found;
    }
    return nullptr;
}

// --- bounds ----------------------------------------------------------------

void TfrxComponent::SetLeft(double value)
{
    // Restrictions bind only in design mode. A refused change is dropped silently, so a caller
    // that needs the new value must read it back; the other three setters behave alike.
    if (!isDesigning_ || !(restrictions_ & rfDontMove))
        left_ = value;
}

void TfrxComponent::SetTop(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontMove))
        top_ = value;
}

void TfrxComponent::SetWidth(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontSize))
        width_ = value;
}

void TfrxComponent::SetHeight(double value)
{
    if (!isDesigning_ || !(restrictions_ & rfDontSize))
        height_ = value;
}

// Each part passes its own check: a design-time object with rfDontMove but not rfDontSize keeps
// its position and still takes the new size.
void TfrxComponent::SetBounds(double left, double top, double width, double height)
{
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

// Adds up the offsets to the root: a view at 25 in a parent whose absolute left is 10 gives 35.
// Directly on a dialog page the sum stops, so the page's own position does not count.
double TfrxComponent::AbsLeft() const
{
    if (parent_ == nullptr || IsA(parent_, "TfrxDialogPage"))
        return left_;
    return parent_->AbsLeft() + left_;
}

double TfrxComponent::AbsTop() const
{
    if (parent_ == nullptr || IsA(parent_, "TfrxDialogPage"))
        return top_;
    return parent_->AbsTop() + top_;
}

// --- font ------------------------------------------------------------------

void TfrxComponent::SetFont(const platform::TFont* value)
{
    // A font given explicitly ends the following of the parent's font; SetParentFont relies on
    // setting the flag again afterwards.
    font_->Assign(value);
    parentFont_ = false;
}

void TfrxComponent::SetParentFont(bool value)
{
    if (value && parent_ != nullptr)
        SetFont(parent_->Font());
    // Must come after SetFont, which clears the flag.
    parentFont_ = value;
}

void TfrxComponent::DoFontChange()
{
    // A change made directly on the font object also ends the following. Children that still
    // follow copy the new font, and their own change handlers carry it further down.
    parentFont_ = false;
    for (TfrxComponent* child : objects_)
        if (child->ParentFont())
            child->SetParentFont(true);
}

// --- names -----------------------------------------------------------------

void TfrxComponent::SetName(const QString& value)
{
    if (platform::SameName(value, Name()))
        return;
    // An empty name skips both checks. They also need a report above, as uniqueness is judged
    // within its tree; without one the name goes straight to the platform.
    if (!value.isEmpty()) {
        if (TfrxComponent* report = Report()) {
            TfrxComponent* other = report->FindObject(value);
            if (other != nullptr && other != this)
                throw platform::EComponentError(frxResources().Get(QStringLiteral("prDupl")));
            if (IsAncestor())
                throw platform::EComponentError(
                    frxResources().Get(QStringLiteral("clCantRen")).replace(QLatin1String("%s"), Name()));
        }
    }
    TComponent::SetName(value);
}

// Names are compared in upper case, and the lowest free number is taken: with Memo1 and MEMO3
// present, base "Memo" gives Memo2. The object's present name counts as taken if it is in the
// scope, so a second call gives it another one.
void TfrxComponent::CreateUniqueName()
{
    const TfrxComponent* scope = Report();
    if (scope == nullptr)
        scope = parent_;
    if (scope == nullptr)
        throw platform::EInvalidOperation(
            QStringLiteral("%1 has neither report nor parent to be named in").arg(ClassName()));
    QSet<QString> taken;
    for (const TfrxComponent* c : scope->AllObjects())
        taken.insert(c->Name().toUpper());
    const QString base = BaseName();
    for (qint64 i = 1;; ++i) {
        const QString candidate = base + QString::number(i);
        if (!taken.contains(candidate.toUpper())) {
            SetName(candidate);
            return;
        }
    }
}

// --- copying, loading, saving ----------------------------------------------

void TfrxComponent::Assign(const platform::TPersistent* source)
{
    // A null source or one of another kind changes nothing. Default values are written as well, so
    // that a property at its default in the source overwrites a differing one here. The source's
    // children are not copied, yet loading clears this object's own unless ancestorOnlyStream_ is
    // set.
    const auto* other = dynamic_cast<const TfrxComponent*>(source);
    if (other == nullptr)
        return;
    platform::TMemoryStream stream;
    const_cast<TfrxComponent*>(other)->SaveToStream(stream, false, true, false);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

// Like Assign, but the source's children come along, and the caller chooses the serializer's
// streaming mode.
void TfrxComponent::AssignAll(const TfrxComponent* source, bool streaming)
{
    if (source == nullptr)
        return;
    platform::TMemoryStream stream;
    const_cast<TfrxComponent*>(source)->SaveToStream(stream, true, true, streaming);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void TfrxComponent::LoadFromStream(platform::TStream& stream)
{
    // An ancestor-only stream is read over the existing tree, so the children must survive; any
    // other load starts from an empty one.
    if (!ancestorOnlyStream_)
        Clear();
    TfrxXMLSerializer serializer(&stream);
    serializer.SetHandleNestedProperties(true);
    TfrxComponent* report = Report();
    serializer.SetOwner(report);
    if (report != nullptr)
        report->BeginTemplateRead(serializer);
    try {
        // The lock covers only the reading itself and is released before EndTemplateRead, on the
        // exception path as well.
        if (report != nullptr && report->TemplateReadNeedsLock()) {
            QMutexLocker guard(&frxTemplateLock());
            serializer.ReadRootComponent(this, nullptr);
        } else {
            serializer.ReadRootComponent(this, nullptr);
        }
    } catch (...) {
        // The report gets its closing call and the errors gathered so far even when reading fails,
        // so each BeginTemplateRead that returned is matched.
        if (report != nullptr)
            report->EndTemplateRead(serializer.Errors());
        throw;
    }
    if (report != nullptr)
        report->EndTemplateRead(serializer.Errors());
}

void TfrxComponent::SaveToStream(platform::TStream& stream, bool saveChildren, bool saveDefaultValues,
                                 bool streaming)
{
    TfrxXMLSerializer serializer(&stream);
    serializer.SetHandleNestedProperties(true);
    serializer.SetSaveAncestorOnly(ancestorOnlyStream_);
    serializer.SetOwner(Report());
    serializer.SetSerializeDefaultValues(saveDefaultValues);
    // Writing a single object inside a report skips the report's preparation; only a whole report
    // or an ancestor-only stream needs it.
    if (IsReport() || ancestorOnlyStream_) {
        if (TfrxComponent* report = Report())
            report->PrepareTemplateWrite(serializer);
    }
    serializer.WriteRootComponent(this, saveChildren, nullptr, streaming);
}

// --- differences -----------------------------------------------------------

QString TfrxComponent::Diff(const TfrxComponent* other) const
{
    return DiffCommonProperties(other);
}

// Builds attributes for this object's values where they differ from the other's, each with a
// leading blank. Coordinates within 0.0001 count as equal, so 10 against 10.00005 writes nothing.
QString TfrxComponent::DiffCommonProperties(const TfrxComponent* other) const
{
    QString out;
    if (frxFloatsDiffer(left_, other->left_))
        out += Attr("l", platform::FloatToStr(left_));
    // A band's top is written even when equal, so a reader finds it on each band.
    if (IsA(this, "TfrxBand") || frxFloatsDiffer(top_, other->top_))
        out += Attr("t", platform::FloatToStr(top_));
    if (frxFloatsDiffer(width_, other->width_)) {
        bool autoWidth = false;
        // A memo that sizes its own width leaves "w" out. The property is looked up by name, and a
        // class without it counts as not sizing itself.
        if (IsA(this, "TfrxCustomMemoView")) {
            const platform::TPropInfo* p = ClassInfo().FindProperty(QStringLiteral("AutoWidth"));
            autoWidth = p != nullptr && p->GetOrd(*this) != 0;
        }
        if (!autoWidth)
            out += Attr("w", platform::FloatToStr(width_));
    }
    if (frxFloatsDiffer(height_, other->height_))
        out += Attr("h", platform::FloatToStr(height_));
    if (visible_ != other->visible_)
        out += Attr("Visible", BoolText(visible_));
    // An inherited font is not written, as it comes from the parent; an own one is written
    // attribute by attribute.
    if (!parentFont_) {
        const platform::TFont& f = *font_;
        const platform::TFont& g = *other->font_;
        if (f.Name() != g.Name())
            out += Attr("Font.Name", frxEscapeXMLText(f.Name()));
        if (f.Size() != g.Size())
            out += Attr("Font.Size", QString::number(f.Size()));
        if (f.Color() != g.Color())
            out += Attr("Font.Color", QString::number(f.Color()));
        if (f.Style() != g.Style())
            out += Attr("Font.Style", QString::number(f.Style()));
        if (f.Charset() != g.Charset())
            out += Attr("Font.Charset", QString::number(f.Charset()));
    }
    if (parentFont_ != other->parentFont_)
        out += Attr("ParentFont", BoolText(parentFont_));
    if (Tag() != other->Tag())
        out += Attr("Tag", QString::number(Tag()));
    return out;
}

// Serializes the object alone and keeps the attributes: from <TfrxMemoView Name="Memo1"/> the part
// after the first blank, less the two closing characters, is Name="Memo1". A text without a blank
// gives an empty start.
QString TfrxComponent::AllDiff(const TfrxComponent* other) const
{
    platform::TMemoryStream stream;
    TfrxXMLSerializer serializer(&stream);
    serializer.SetOwner(Report());
    serializer.WriteComponent(const_cast<TfrxComponent*>(this));
    const QString text = QString::fromUtf8(stream.Bytes());
    const int blank = text.indexOf(u' ');
    QString out = blank < 0 ? QString() : text.mid(blank + 1).chopped(2);
    if (other != nullptr)
        out += QStringLiteral(" ") + DiffCommonProperties(other);
    if (IsA(this, "TfrxNullBand"))
        out += Attr("l", platform::FloatToStr(left_)) + Attr("t", platform::FloatToStr(top_));
    return out;
}

// --- alignment -------------------------------------------------------------

namespace {

// TfrxAlign, as views publish it.
enum Alignment { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };

// Reads the published Align property by name. A view without it, or with one that is not an
// enumeration, counts as baNone. The ordinal is compared with the enum above, whose order must
// therefore match the published one.
int AlignmentOf(const TfrxComponent& view)
{
    const platform::TPropInfo* p = view.ClassInfo().FindProperty(QStringLiteral("Align"));
    if (p == nullptr || p->Kind() != platform::TTypeKind::tkEnumeration)
        return baNone;
    return int(p->GetOrd(view));
}

// The tolerance keeps edges that merely touch from counting: a view from 0 to 20 and one starting
// at 20 do not overlap, so neither limits the other sideways.
bool OverlapVertically(const TfrxComponent& a, const TfrxComponent& b)
{
    const bool aAbove = a.AbsTop() + a.Height() <= b.AbsTop() + 0.0001;
    const bool bAbove = b.AbsTop() + b.Height() <= a.AbsTop() + 0.0001;
    return !aAbove && !bAbove;
}

} // namespace

// Works in three passes whose order matters: left edges from left to right, right edges from right
// to left, then centre, bottom and client alignment against this object alone. A baWidth view gets
// its left edge in the first pass and its width in the second. The sort order is fixed beforehand,
// even though views move meanwhile.
void TfrxComponent::AlignChildren()
{
    struct Entry {
        QString key;
        size_t order;
        TfrxComponent* view;
    };
    std::vector<Entry> list;
    for (TfrxComponent* c : objects_) {
        if (!IsA(c, "TfrxView"))
            continue;
        // A text key that sorts like a number: padding to nine characters puts 5.00 before 40.00,
        // since a blank sorts before a digit. The leading "0" puts negative positions before the
        // rest; among themselves they order by magnitude.
        const QString key = (c->Left() >= 0 ? QStringLiteral("1") : QStringLiteral("0"))
            + QString::asprintf("%9.2f", std::abs(c->Left()));
        list.push_back(Entry{key, list.size(), c});
    }
    // A sorted list that accepts duplicates puts a newcomer before its equals.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        const int c = a.key.compare(b.key, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.order > b.order;
    });

    for (size_t i = 0; i < list.size(); ++i) {
        TfrxComponent* v = list[i].view;
        const int align = AlignmentOf(*v);
        if (align != baLeft && align != baWidth)
            continue;
        double left = 0;
        // Looks back for the nearest view in the same row, which has already been placed. Two
        // baLeft views at 5 and 40, the first 30 wide, end up at 0 and 30. Without a neighbour the
        // view goes to the container's edge at 0.
        for (size_t j = i; j-- > 0;) {
            const TfrxComponent* n = list[j].view;
            if (OverlapVertically(*v, *n) && (align != baWidth || n->Left() <= v->Left())) {
                left = n->Left() + n->Width();
                break;
            }
        }
        v->SetLeft(left);
    }
    for (size_t i = list.size(); i-- > 0;) {
        TfrxComponent* v = list[i].view;
        const int align = AlignmentOf(*v);
        if (align != baRight && align != baWidth)
            continue;
        // In a container 200 wide, a baRight view of width 50 moves to 150. A baWidth view to its
        // left that the first pass put at 30 then ends at 150 and becomes 120 wide.
        double limit = Width();
        for (size_t j = i + 1; j < list.size(); ++j) {
            const TfrxComponent* n = list[j].view;
            if (OverlapVertically(*v, *n)
                && (align != baWidth || n->Left() + n->Width() >= v->Left() + v->Width())) {
                limit = n->Left();
                break;
            }
        }
        if (align == baRight)
            v->SetLeft(limit - v->Width());
        else
            v->SetWidth(limit - v->Left());
    }
    for (TfrxComponent* c : objects_) {
        if (!IsA(c, "TfrxView"))
            continue;
        // Neighbours play no part here, and positions are relative to the container: a centred
        // view 50 wide in a width of 200 gets left 75.
        switch (AlignmentOf(*c)) {
        case baCenter:
            c->SetLeft((Width() - c->Width()) / 2);
            break;
        case baBottom:
            c->SetTop(Height() - c->Height());
            break;
        case baClient:
            c->SetLeft(0);
            c->SetTop(0);
            c->SetWidth(Width());
            c->SetHeight(Height());
            break;
        default:
            break;
        }
    }
}

void TfrxComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    // The callback must not add or remove children, as that would invalidate the loop over the
    // list.
    for (TfrxComponent* child : objects_)
        proc(child);
}

// --- TfrxReportComponent ---------------------------------------------------

const platform::TClassInfo& TfrxReportComponent::StaticClassInfo()
{
    using P = TPropBuilder<TfrxReportComponent>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxReportComponent"), TfrxComponent::StaticClassInfo(),
        {
            P::String("Description", &TfrxReportComponent::Description, &TfrxReportComponent::SetDescription),
        });
    return info;
}

TfrxReportComponent::TfrxReportComponent(TComponent* owner)
    : TfrxComponent(owner)
{
}

// Has no drawing of its own; a class whose objects are drawn must override it.
void TfrxReportComponent::Draw(platform::TObject*, double, double, double, double)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxReportComponent::BeforePrint()
{
    // Right and Bottom hold the width and height here, not edges as in GetRealBounds. AfterPrint
    // hands them to SetBounds in that sense, so both have to change together, and BeforePrint has
    // to run first.
    FOriginalRect = TfrxRect{Left(), Top(), Width(), Height()};
}

void TfrxReportComponent::AfterPrint()
{
    SetBounds(FOriginalRect.Left, FOriginalRect.Top, FOriginalRect.Right, FOriginalRect.Bottom);
}

TfrxRect TfrxReportComponent::GetRealBounds() const
{
    return TfrxRect{AbsLeft(), AbsTop(), AbsLeft() + Width(), AbsTop() + Height()};
}

// --- helpers ---------------------------------------------------------------

bool frxFloatsDiffer(double a, double b)
{
    // A NaN on either side compares as not different, since the comparison is then false.
    return std::abs(a - b) > 0.0001;
}

// Scales, rounds to a whole number and scales back: 1.234567891 becomes 123456789.1, then
// 123456789, then 1.23456789. Exact halves go to the even neighbour in the default rounding mode.
double frxRoundTo8Decimals(double x)
{
    return std::nearbyint(x * 100000000.0) / 100000000.0;
}

} // namespace vizadivive
