/*
 * Builds a grid report from a tree of column definitions, where inner nodes are group titles and
 * leaves are data columns. The tree owns its nodes from the roots down and is stored as a
 * depth-first binary record that is read back into a separate tree first. To produce a report, the
 * tree is checked, the report is cleared, the titles and data cells are laid out recursively, and
 * then the bands are attached to the rows. Designing, showing and printing all go through that
 * rebuild first, so the report reflects the tree as it stands at the call.
 */
#include "zivurozuzidev/gridreport/model/report_master.h"

#include "platform/runtime/file_utils.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

// The fewest bytes a node record takes: the child count, two empty
// strings, two fonts with empty names, four alignment bytes, two colours
// and the width.
constexpr qint64 MinNodeRecordBytes = 4 + 2 + 14 + 1 + 1 + 4 + 2 + 14 + 1 + 1 + 4 + 4;

// Kept inside a function so that it exists by its first use, whichever unit sets it. It stays
// empty until RMSetReportMasterDesigner fills it.
TRMReportMasterDesigner& Designer()
{
    static TRMReportMasterDesigner designer;
    return designer;
}

[[noreturn]] void Refuse(const QString& why)
{
    throw ERMInvalidFileFormat(QStringLiteral("报表定义文件已损坏，无法读取：%1").arg(why));
}

TRMHAlign ReadHAlign(platform::TStream& stream)
{
    const quint8 value = RMReadByte(stream);
    // Tested before the cast, so that a damaged byte cannot become an alignment outside the
    // enumeration.
    if (value > quint8(TRMHAlign::rmhEuqal))
        Refuse(QStringLiteral("水平对齐值 %1 无效").arg(value));
    return TRMHAlign(value);
}

TRMVAlign ReadVAlign(platform::TStream& stream)
{
    const quint8 value = RMReadByte(stream);
    if (value > quint8(TRMVAlign::rmvBottom))
        Refuse(QStringLiteral("垂直对齐值 %1 无效").arg(value));
    return TRMVAlign(value);
}

// Writes one node without its children. The order and types of the fields must match what
// ReadGroup reads, and a field added here also changes MinNodeRecordBytes. The leading count tells
// the reader whether a group of children follows.
void WriteNode(platform::TStream& stream, const TRMTreeNode& node)
{
    const TRMColumnInfo& info = *node.ColumnInfo();
    RMWriteInt32(stream, node.Count());
    RMWriteString(stream, info.TitleCaption());
    RMWriteFont(stream, *info.TitleFont());
    RMWriteByte(stream, quint8(info.TitleHAlign()));
    RMWriteByte(stream, quint8(info.TitleVAlign()));
    RMWriteInt32(stream, info.TitleFillColor());
    RMWriteString(stream, info.DataFieldName());
    RMWriteFont(stream, *info.DataFont());
    RMWriteByte(stream, quint8(info.DataHAlign()));
    RMWriteByte(stream, quint8(info.DataVAlign()));
    RMWriteInt32(stream, info.DataFillColor());
    RMWriteInt32(stream, info.Width());
}

// Children of parent (roots of tree when parent is none), depth the level
// they stand on, counted from 1.
void ReadGroup(platform::TStream& stream, TRMTree& tree, TRMTreeNode* parent, int depth)
{
    // Limits the recursion, which a damaged file could otherwise drive as deep as its length
    // allows.
    if (depth > RMMaxReportMasterDepth)
        Refuse(QStringLiteral("标题层次超过 %1 层").arg(RMMaxReportMasterDepth));
    const qint32 count = RMReadInt32(stream);
    // A record takes at least 52 bytes, so a count of 100 needs 5200 bytes still to come. A wild
    // count is refused here before nodes are created for it. The product is taken in 64 bits to
    // keep it from overflowing.
    if (count < 0 || qint64(count) * MinNodeRecordBytes > stream.Size() - stream.Position())
        Refuse(QStringLiteral("节点数 %1 超出文件的剩余长度").arg(count));
    for (qint32 i = 0; i < count; ++i) {
        const qint32 children = RMReadInt32(stream);
        if (children < 0)
            Refuse(QStringLiteral("子节点数 %1 无效").arg(children));
        // The node joins the tree before its fields are read. A failure halfway leaves it
        // incomplete, which is harmless as LoadFromStream reads into a tree it then throws away.
        TRMTreeNode* node = tree.AddChild(parent, QString());
        TRMColumnInfo& info = *node->ColumnInfo();
        info.SetTitleCaption(RMReadString(stream));
        RMReadFont(stream, *info.TitleFont());
        info.SetTitleHAlign(ReadHAlign(stream));
        info.SetTitleVAlign(ReadVAlign(stream));
        info.SetTitleFillColor(RMReadInt32(stream));
        info.SetDataFieldName(RMReadString(stream));
        RMReadFont(stream, *info.DataFont());
        info.SetDataHAlign(ReadHAlign(stream));
        info.SetDataVAlign(ReadVAlign(stream));
        info.SetDataFillColor(RMReadInt32(stream));
        info.SetWidth(RMReadInt32(stream));
        if (children > 0) {
            // The group that follows states the count again; the record's
            // count is what the writer promised.
            const qint64 at = stream.Position();
            if (RMReadInt32(stream) != children)
                Refuse(QStringLiteral("子节点数与记录不符"));
            // Goes back to the count, because the nested call reads it again as the start of its
            // own group.
            stream.SetPosition(at);
            ReadGroup(stream, tree, node, depth + 1);
        }
    }
}

// A group: its count, then each node's record followed by its children's
// group, depth first.
void WriteGroup(platform::TStream& stream, const std::vector<const TRMTreeNode*>& nodes)
{
    RMWriteInt32(stream, qint32(nodes.size()));
    for (const TRMTreeNode* node : nodes) {
        WriteNode(stream, *node);
        // A leaf writes no group, not even an empty one; the reader likewise expects one only for
        // a count above 0.
        if (node->Count() == 0)
            continue;
        std::vector<const TRMTreeNode*> children;
        for (int i = 0; i < node->Count(); ++i)
            children.push_back(node->GetItem(i));
        WriteGroup(stream, children);
    }
}

// Levels in the subtree, the node included: a leaf gives 1, a node with leaf children 2.
int NodeDepth(const TRMTreeNode& node)
{
    int deepest = 0;
    for (int i = 0; i < node.Count(); ++i)
        deepest = std::max(deepest, NodeDepth(*node.GetItem(i)));
    return deepest + 1;
}

// A node without children counts as one leaf, so the result is the number of grid columns the
// subtree takes.
int NodeLeaves(const TRMTreeNode& node)
{
    if (node.Count() == 0)
        return 1;
    int leaves = 0;
    for (int i = 0; i < node.Count(); ++i)
        leaves += NodeLeaves(*node.GetItem(i));
    return leaves;
}

using TNodeList = std::vector<std::unique_ptr<TRMTreeNode>>;

int IndexIn(const TNodeList& list, const TRMTreeNode* node)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node)
            return int(i);
    return -1;
}

// Gives null for an index out of range, so asking an empty list for item 0 is allowed.
TRMTreeNode* ItemIn(const TNodeList& list, int index)
{
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

} // namespace

int RMMaxReportMasterColumnWidth()
{
    // Millimetres to pixels at 96 to the inch: a side of 254 mm would give 960.
    return int(std::lround(platform::MaxPaperSideMillimetres * 96 / 25.4));
}

void RMSetReportMasterDesigner(TRMReportMasterDesigner designer)
{
    Designer() = std::move(designer);
}

// --- TRMColumnInfo -----------------------------------------------------------

TRMColumnInfo::TRMColumnInfo()
    : dataFont_(std::make_unique<platform::TFont>()), titleFont_(std::make_unique<platform::TFont>())
{
}

// The fonts are copied by content, so the two infos go on owning separate font objects.
void TRMColumnInfo::Assign(const TRMColumnInfo& source)
{
    if (&source == this)
        return;
    dataFont_->Assign(source.dataFont_.get());
    dataHAlign_ = source.dataHAlign_;
    dataVAlign_ = source.dataVAlign_;
    dataFillColor_ = source.dataFillColor_;
    dataFieldName_ = source.dataFieldName_;
    titleFont_->Assign(source.titleFont_.get());
    titleCaption_ = source.titleCaption_;
    titleHAlign_ = source.titleHAlign_;
    titleVAlign_ = source.titleVAlign_;
    titleFillColor_ = source.titleFillColor_;
    width_ = source.width_;
    // Goes through the setter, because FormatFlag has to be worked out along with the text.
    SetDisplayFormat(source.displayFormat_);
}

void TRMColumnInfo::SetDisplayFormat(const QString& value)
{
    displayFormat_ = value;
    // The parser gets a copy it may change, and displayFormat_ keeps the text as it was given.
    QString text = value;
    RMParseDisplayFormat(text, FormatFlag);
}

// --- TRMTreeNode -------------------------------------------------------------

TRMTreeNode::TRMTreeNode(TRMTree* ownerTree, TRMTreeNode* parent, const QString& text)
    : ownerTree_(ownerTree), parentNode_(parent), text_(text), columnInfo_(std::make_unique<TRMColumnInfo>())
{
}

TRMTreeNode::~TRMTreeNode() = default;

TRMTreeNode* TRMTreeNode::GetItem(int index) const
{
    return ItemIn(list_, index);
}

// The list that owns this node: its parent's children, or the tree's roots if it has no parent. A
// node that Delete has detached has neither, so this and the sibling methods must not be called on
// it.
std::vector<std::unique_ptr<TRMTreeNode>>& TRMTreeNode::Siblings() const
{
    return parentNode_ != nullptr ? parentNode_->list_ : ownerTree_->list_;
}

int TRMTreeNode::Index() const
{
    // Searched for at each call, not stored, so insertions and removals have no numbering to
    // update.
    return IndexIn(Siblings(), this);
}

TRMTreeNode* TRMTreeNode::GetNextSibling() const
{
    const int index = Index();
    return index < 0 || index + 1 >= int(Siblings().size()) ? nullptr : Siblings()[size_t(index + 1)].get();
}

TRMTreeNode* TRMTreeNode::GetPrevSibling() const
{
    const int index = Index();
    return index <= 0 ? nullptr : Siblings()[size_t(index - 1)].get();
}

// The last node of the list, which may be this node itself.
TRMTreeNode* TRMTreeNode::GetLastSibling() const
{
    const auto& siblings = Siblings();
    return siblings.empty() ? nullptr : siblings.back().get();
}

int TRMTreeNode::GetSiblingCount() const
{
    return int(Siblings().size());
}

// Counted from 0 at the roots, whereas ReadGroup and the tree's Depth count from 1: the child of a
// root has level 1 and stands in the second level.
int TRMTreeNode::Level() const
{
    int level = 0;
    for (const TRMTreeNode* node = parentNode_; node != nullptr; node = node->parentNode_)
        ++level;
    return level;
}

// Drops the children, takes the node out of the list that owns it and hands it to the caller. A
// caller that ignores the result destroys the node, and pointers to it are dead from then on. For
// a node already detached, just the children go and the result is null.
std::unique_ptr<TRMTreeNode> TRMTreeNode::Delete()
{
    list_.clear();
    if (ownerTree_ == nullptr && parentNode_ == nullptr)
        return nullptr;
    auto& siblings = Siblings();
    const int index = Index();
    if (index < 0)
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the object this method is running
    // on.
    std::unique_ptr<TRMTreeNode> self = std::move(siblings[size_t(index)]);
    siblings.erase(siblings.begin() + index);
    // Cleared last, since Siblings and Index above depend on both pointers.
    parentNode_ = nullptr;
    ownerTree_ = nullptr;
    return self;
}

void TRMTreeNode::DeleteChild(int index)
{
    if (index >= 0 && index < Count())
        list_.erase(list_.begin() + index);
}

TRMTreeNode* TRMTreeNode::AppendChild(const QString& text)
{
    // The list holds pointers, so nodes handed out earlier stay valid when it grows.
    list_.push_back(std::make_unique<TRMTreeNode>(ownerTree_, this, text));
    return list_.back().get();
}

// Copies text, column info and the whole subtree. Owner tree and parent are not taken over: the
// copies belong to this node and its tree.
void TRMTreeNode::Assign(const TRMTreeNode& source)
{
    if (&source == this)
        return;
    text_ = source.text_;
    columnInfo_->Assign(*source.columnInfo_);
    // Copied first, so a source inside this node's subtree is read whole.
    std::vector<std::unique_ptr<TRMTreeNode>> copies;
    for (const auto& child : source.list_) {
        auto copy = std::make_unique<TRMTreeNode>(ownerTree_, this, QString());
        copy->Assign(*child);
        copies.push_back(std::move(copy));
    }
    // The old children are destroyed here, and pointers to them with them.
    list_ = std::move(copies);
}

// --- TRMTree -----------------------------------------------------------------

TRMTree::~TRMTree() = default;

TRMTreeNode* TRMTree::AddChild(TRMTreeNode* parent, const QString& text)
{
    if (parent != nullptr)
        return parent->AppendChild(text);
    list_.push_back(std::make_unique<TRMTreeNode>(this, nullptr, text));
    return list_.back().get();
}

// Adds a node on the same level as sibling, at the end of that list and not next to sibling.
// Without a sibling it becomes the last root.
TRMTreeNode* TRMTree::Add(TRMTreeNode* sibling, const QString& text)
{
    return AddChild(sibling != nullptr ? sibling->ParentNode() : nullptr, text);
}

// Puts the new node directly before target, on whatever level target stands: with roots A and B,
// inserting at B gives A, new, B. The target has to belong to this tree, because the new node is
// given this tree as its owner.
TRMTreeNode* TRMTree::Insert(TRMTreeNode* target, const QString& text)
{
    if (target == nullptr)
        return AddChild(nullptr, text);
    auto& siblings = target->Siblings();
    const int index = target->Index();
    auto node = std::make_unique<TRMTreeNode>(this, target->ParentNode(), text);
    TRMTreeNode* added = node.get();
    siblings.insert(siblings.begin() + index, std::move(node));
    return added;
}

void TRMTree::DeleteChild(int index)
{
    if (index >= 0 && index < Count())
        list_.erase(list_.begin() + index);
}

TRMTreeNode* TRMTree::GetItem(int index) const
{
    return ItemIn(list_, index);
}

int TRMTree::IndexOf(const TRMTreeNode* node) const
{
    return IndexIn(list_, node);
}

void TRMTree::Assign(const TRMTree& source)
{
    if (&source == this)
        return;
    std::vector<std::unique_ptr<TRMTreeNode>> copies;
    for (const auto& root : source.list_) {
        auto copy = std::make_unique<TRMTreeNode>(this, nullptr, QString());
        copy->Assign(*root);
        copies.push_back(std::move(copy));
    }
    list_ = std::move(copies);
}

// 0 for an empty tree; otherwise the number of title rows the grid needs.
int TRMTree::Depth() const
{
    int deepest = 0;
    for (const auto& root : list_)
        deepest = std::max(deepest, NodeDepth(*root));
    return deepest;
}

int TRMTree::LeafCount() const
{
    int leaves = 0;
    for (const auto& root : list_)
        leaves += NodeLeaves(*root);
    return leaves;
}

// Replaces the tree by one read from the stream. Reading goes into a separate tree, so a damaged
// file throws and leaves the present nodes alone. A first byte other than 1 gives an empty tree.
void TRMTree::LoadFromStream(platform::TStream& stream)
{
    TRMTree read;
    try {
        if (RMReadByte(stream) == 1)
            ReadGroup(stream, read, nullptr, 1);
    } catch (const ERMInvalidFileFormat&) {
        // Such a failure already has its full message and passes on as it is; wrapping it again
        // would repeat the opening words.
        throw;
    } catch (const platform::EReadError& failure) {
        // A stream that ends too early is reported in the same way as other damage.
        Refuse(failure.Message());
    }
    list_ = std::move(read.list_);
    for (auto& root : list_)
        root->ownerTree_ = this;
    // Nodes below the roots point at the tree that read them.
    std::vector<TRMTreeNode*> pending;
    for (auto& root : list_)
        pending.push_back(root.get());
    // The tree they point at ends with this call, so the owner must be changed on all levels. An
    // explicit list of pending nodes does the walk in place of recursion.
    while (!pending.empty()) {
        TRMTreeNode* node = pending.back();
        pending.pop_back();
        node->ownerTree_ = this;
        for (auto& child : node->list_)
            pending.push_back(child.get());
    }
}

void TRMTree::SaveToStream(platform::TStream& stream) const
{
    // An empty tree is the single byte 0, with no group after it.
    if (list_.empty()) {
        RMWriteByte(stream, 0);
        return;
    }
    RMWriteByte(stream, 1);
    std::vector<const TRMTreeNode*> roots;
    for (const auto& root : list_)
        roots.push_back(root.get());
    WriteGroup(stream, roots);
}

// --- TRMCustomReportMaster ---------------------------------------------------

const platform::TClassInfo& TRMCustomReportMaster::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomReportMaster>;
    using C = TRMCustomReportMaster;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomReportMaster"), platform::TComponent::StaticClassInfo(),
        {
            P::Object("DataSet", &C::DataSet, &C::SetDataSet),
            P::Object("DefaultFont", &C::DefaultFont, &C::SetDefaultFont),
            P::Bool("AutoAppendBlank", &C::AutoAppendBlank, &C::SetAutoAppendBlank).Default(false),
            P::Bool("AutoHCenter", &C::AutoHCenter, &C::SetAutoHCenter).Default(false),
            P::Bool("AutoVCenter", &C::AutoVCenter, &C::SetAutoVCenter).Default(false),
        });
    return info;
}

TRMCustomReportMaster::TRMCustomReportMaster(platform::TComponent* owner)
    : platform::TComponent(owner), defaultFont_(std::make_unique<platform::TFont>()),
      tree_(std::make_unique<TRMTree>())
{
}

// Both setters take this object off the notification lists, so that a data set or report freed
// later does not call a master that no longer exists.
TRMCustomReportMaster::~TRMCustomReportMaster()
{
    SetDataSet(nullptr);
    SetSourceReport(nullptr);
}

void TRMCustomReportMaster::SetReport(std::unique_ptr<TRMReport> report)
{
    report_ = std::move(report);
}

namespace {

// Points field at value, to be told when it is freed.
template <class T>
void Watch(platform::TComponent& watcher, T*& field, T* value)
{
    // Setting the same value again must not remove and renew the registration.
    if (value == field)
        return;
    if (field != nullptr)
        field->RemoveFreeNotification(&watcher);
    field = value;
    if (field != nullptr)
        field->FreeNotification(&watcher);
}

} // namespace

void TRMCustomReportMaster::SetDataSet(TRMDataset* value)
{
    Watch(*this, dataSet_, value);
}

// The report set from outside wins; otherwise it is the master's own, which is null until
// SetReport has been called.
TRMReport* TRMCustomReportMaster::SourceReport() const
{
    return sourceReport_ != nullptr ? sourceReport_ : report_.get();
}

void TRMCustomReportMaster::SetSourceReport(TRMReport* value)
{
    Watch(*this, sourceReport_, value);
}

// Called when a watched component is being freed. The pointers are just set to null: going through
// the setters would call back into the component on its way out.
void TRMCustomReportMaster::Notification(platform::TComponent* component, platform::TOperation operation)
{
    platform::TComponent::Notification(component, operation);
    if (operation != platform::TOperation::opRemove)
        return;
    if (component == dataSet_)
        dataSet_ = nullptr;
    if (component == sourceReport_)
        sourceReport_ = nullptr;
}

// The name by which the report's cells and bands refer to the data set. If the data set has an
// owner other than the source report's, the owner's name goes in front, as in Module1.Query1;
// otherwise it is plain Query1. Without a data set the name is empty.
QString TRMCustomReportMaster::DataSetReferenceName() const
{
    if (dataSet_ == nullptr)
        return QString();
    const TRMReport* source = SourceReport();
    const platform::TComponent* reportOwner = source != nullptr ? source->Owner() : nullptr;
    if (dataSet_->Owner() != nullptr && dataSet_->Owner() != reportOwner)
        return dataSet_->Owner()->Name() + QLatin1Char('.') + dataSet_->Name();
    return dataSet_->Name();
}

bool TRMCustomReportMaster::DesignTemplate()
{
    // With no designer set, this answers false and changes nothing.
    return Designer() ? Designer()(*this) : false;
}

// The report is built anew at each call, so changes made to it in an earlier session are not kept.
void TRMCustomReportMaster::DesignReport()
{
    if (CreateReport())
        report_->DesignReport();
}

void TRMCustomReportMaster::ShowReport()
{
    if (CreateReport())
        report_->ShowReport();
}

void TRMCustomReportMaster::PrintReport()
{
    if (CreateReport())
        report_->PrintReport();
}

namespace {

QString WithExtension(const QString& fileName)
{
    // A suffix already there is left alone: orders becomes orders.rmm, while orders.v2 stays as it
    // is.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".rmm") : fileName;
}

} // namespace

void TRMCustomReportMaster::LoadFromFile(const QString& fileName)
{
    const QString name = WithExtension(fileName);
    // A missing file is passed over without an exception and the definition stays unchanged.
    if (!QFileInfo::exists(name))
        return;
    platform::TFileStream file(name, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(file);
}

void TRMCustomReportMaster::SaveToFile(const QString& fileName) const
{
    // Uses the same extension rule as loading, so a name given without one finds its file again.
    platform::SaveFileAtomically(WithExtension(fileName), [this](platform::TStream& stream) { SaveToStream(stream); });
}

// --- TRMGridReportMaster -----------------------------------------------------

const platform::TClassInfo& TRMGridReportMaster::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMGridReportMaster>(
        QStringLiteral("TRMGridReportMaster"), TRMCustomReportMaster::StaticClassInfo(), {});
    return info;
}

TRMGridReportMaster::TRMGridReportMaster(platform::TComponent* owner) : TRMCustomReportMaster(owner)
{
    // CreateReport casts the report to TRMGridReport without a test, so a report of another class
    // must not be put in its place.
    SetReport(std::make_unique<TRMGridReport>(nullptr));
}

namespace {

// Characters a field name in a cell's reference cannot hold: the reference
// would end early or read back as another one.
bool FieldNameFits(const QString& name)
{
    for (const QChar c : name)
        if (c == u'"' || c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

// An expression the dialog's expression button gave: one bracketed
// reference, put into the cell as it stands.
bool IsBracketed(const QString& name)
{
    // The counts reject two references in a row: [A]+[B] starts and ends with the right brackets
    // but holds two of each.
    return name.startsWith(u'[') && name.endsWith(u']') && name.count(u'[') == 1 && name.count(u']') == 1;
}

// The name used in error messages: the title, or the field name for a column without one.
QString ColumnName(const TRMColumnInfo& info)
{
    return info.TitleCaption().isEmpty() ? info.DataFieldName() : info.TitleCaption();
}

// Checks a node, the siblings after it and, by recursion, their children. The first problem found
// throws.
void CheckNodes(const TRMTreeNode* node)
{
    for (; node != nullptr; node = node->GetNextSibling()) {
        const TRMColumnInfo& info = *node->ColumnInfo();
        const QString& field = info.DataFieldName();
        // Field names matter on leaves alone, as a group title fills no data cell. A bracketed
        // reference is not put in quotes, so its brackets are accepted.
        if (node->Count() == 0 && !field.isEmpty() && !IsBracketed(field) && !FieldNameFits(field))
            throw ERMReportMasterError(
                QStringLiteral("列“%1”的字段名“%2”含有引号、方括号或换行，无法作为字段").arg(ColumnName(info), field));
        if (info.Width() > RMMaxReportMasterColumnWidth())
            throw ERMReportMasterError(QStringLiteral("列“%1”的宽度 %2 超过最大值 %3")
                                           .arg(ColumnName(info))
                                           .arg(info.Width())
                                           .arg(RMMaxReportMasterColumnWidth()));
        CheckNodes(node->GetFirstChild());
    }
}

} // namespace

void TRMGridReportMaster::CheckTree() const
{
    const TRMTree& tree = *ReportDataTree();
    // Row and column 0 lie outside the report, and the data row comes below the titles. A root A
    // with children B and C beside a root D has depth 2 and 3 leaves, which makes 4 rows and 4
    // columns.
    const qint64 rows = qint64(tree.Depth()) + 2;
    const qint64 cols = qint64(tree.LeafCount()) + 1;
    if (rows > platform::MaxGridLines || cols > platform::MaxGridLines || rows * cols > platform::MaxGridCells)
        throw ERMReportMasterError(QStringLiteral("报表定义需要 %1 行 %2 列的表格，超过表格最多 %3 个单元格")
                                       .arg(rows)
                                       .arg(cols)
                                       .arg(platform::MaxGridCells));
    CheckNodes(tree.GetItem(0));
}

// Rebuilds the report from the tree. The order matters: the grid gets its size before LayOut
// writes to cells, the bands need the page, and naming comes last, when the cells have their final
// views. An empty tree still counts as success and gives a page with nothing laid out.
bool TRMGridReportMaster::CreateReport()
{
    // Comes before Clear, so a definition that is refused leaves the previous report as it was.
    CheckTree();
    auto& report = static_cast<TRMGridReport&>(*Report());
    report.Clear();
    TRMGridReportPage& page = *report.AddGridReportPage();
    page.SetAutoHCenter(AutoHCenter());
    const TRMTree& tree = *ReportDataTree();
    if (tree.Count() == 0)
        return true;

    const QString dataSetName = DataSetReferenceName();
    const int depth = tree.Depth();
    TRMGridEx& grid = *page.Grid();
    grid.SetRowCount(depth + 2);
    grid.SetColCount(tree.LeafCount() + 1);
    int col = 1;
    LayOut(page, tree.GetItem(0), 1, depth, depth, col, dataSetName);

    // Hands the band to the page, which owns it from then on, and names it afterwards against the
    // report. The pointer returned is for setting it up.
    const auto addBand = [&](TRMBandType kind) {
        auto band = RMCreateBand(kind);
        band->NeedCreateName = false;
        auto* placed = static_cast<TRMView*>(page.AddObject(std::move(band)));
        placed->CreateName(&report);
        return placed;
    };
    TRMView* header = addBand(TRMBandType::rmbtColumnHeader);
    // The title rows share one header band; the row below them, depth + 1, gets the data band.
    for (int row = 1; row <= depth; ++row)
        page.SetRowBandView(row, header);
    auto* data = static_cast<TRMBandMasterData*>(addBand(TRMBandType::rmbtMasterData));
    data->SetDataSetName(dataSetName);
    data->SetAutoAppendBlank(AutoAppendBlank());
    page.SetRowBandView(depth + 1, data);
    grid.CreateViewsName();
    return true;
}

// Lays out a list of siblings and, by recursion, what is below them. col is the next free column
// and is shared by the whole recursion; leaves alone advance it. row + remaining - 1 equals depth
// on all levels. For A over B and C beside D, B and C take row 2 in columns 1 and 2, A spans both
// in row 1, and D takes rows 1 to 2 in column 3.
void TRMGridReportMaster::LayOut(TRMGridReportPage& page, const TRMTreeNode* first, int row, int remaining, int depth,
                                 int& col, const QString& dataSetName) const
{
    TRMGridEx& grid = *page.Grid();
    for (const TRMTreeNode* node = first; node != nullptr; node = node->GetNextSibling()) {
        const TRMColumnInfo& info = *node->ColumnInfo();
        TRMGridRect title;
        if (node->Count() == 0) {
            // A leaf above the lowest level is stretched down to the last title row, leaving no
            // hole above the data row.
            title = {col, row, col, row + remaining - 1};
            FillDataCell(page, info, col, depth + 1, dataSetName);
            ++col;
        } else {
            const int start = col;
            // The children go first, because the width of a group is known only from how far they
            // have moved col.
            LayOut(page, node->GetFirstChild(), row + 1, remaining - 1, depth, col, dataSetName);
            title = {start, row, col - 1, row};
        }
        TRMCellInfo& cell = *grid.Cells(title.Left, title.Top);
        cell.SetFont(info.TitleFont());
        cell.SetHAlign(info.TitleHAlign());
        cell.SetVAlign(info.TitleVAlign());
        cell.SetFillColor(info.TitleFillColor());
        cell.SetText(info.TitleCaption());
        // Every cell of a range holds the top-left cell's copy.
        grid.MergeCell(title.Left, title.Top, title.Right, title.Bottom);
    }
}

// Sets width, format and field reference of one data column. A width above 0 in the definition is
// used as it is. Otherwise it is measured from the field's length, and if there is no data set or
// no length, the grid's present width stays.
void TRMGridReportMaster::FillDataCell(TRMGridReportPage& page, const TRMColumnInfo& info, int col, int row,
                                       const QString& dataSetName) const
{
    TRMGridEx& grid = *page.Grid();
    int width = info.Width();
    if (width <= 0 && DataSet() != nullptr) {
        const TRMReport* source = SourceReport();
        const QString real = source->Dictionary()->GetRealFieldName(DataSet(), info.DataFieldName());
        const qint64 letters = DataSet()->FieldWidth(real);
        if (letters > 0) {
            // A memo field may report millions of letters, and a text
            // column of a database thousands it never holds: a measured
            // column takes at most its share of the printed width (of the
            // longest paper when the page has no size yet), so every
            // column's text shows on the page.
            const int printable = page.PrinterInfo.ScreenPageWidth - page.spMargin(pmLeft) - page.spMargin(pmRight);
            const int columns = std::max(1, grid.ColCount() - 1);
            // With 700 pixels to print on and 7 columns, a measured column gets at most 100.
            const int widest = printable > 0 ? std::min(printable / columns, RMMaxReportMasterColumnWidth())
                                             : RMMaxReportMasterColumnWidth();
            // At least 1, since the next line divides by it.
            const int letter = std::max(1, RMScreenTextWidth(QStringLiteral("a"), *info.DataFont()));
            // Keeps the sample text short, however long the field is. With widest 100 and letters
            // 7 pixels wide, 15 letters already pass the limit and the width is cut to 100; a
            // field of 4 letters is measured with 4.
            const qint64 fit = std::min<qint64>(letters, widest / letter + 1);
            width = std::min(widest, RMScreenTextWidth(QString(qsizetype(fit), QLatin1Char('a')), *info.DataFont()));
        }
    }
    if (width > 0)
        grid.SetColWidths(col, width);
    TRMCellInfo& cell = *grid.Cells(col, row);
    cell.SetFont(info.DataFont());
    cell.SetHAlign(info.DataHAlign());
    cell.SetVAlign(info.DataVAlign());
    cell.SetFillColor(info.DataFillColor());
    const QString& field = info.DataFieldName();
    // A field Name of data set Query1 becomes [Query1."Name"]. CheckNodes has made sure that the
    // name holds nothing to end the quotes or brackets early.
    if (!field.isEmpty())
        cell.SetText(IsBracketed(field) ? field
                                        : QLatin1Char('[') + dataSetName + QStringLiteral(".\"") + field +
                                              QStringLiteral("\"]"));
    grid.MergeCell(col, row, col, row);
}

} // namespace zivurozuzidev
