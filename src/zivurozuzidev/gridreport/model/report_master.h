#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/styles.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The report master: a tree of column definitions for one dataset (nested
// column titles over the dataset's fields) that becomes a ready grid report
// with a column-header band over the titles and a master-data band on the
// row of data cells. The tree loads and saves as a ".rmm" file.
//
// ".rmm" files come from outside and carry neither signature nor version:
// the reader checks every count against the bytes left, caps the nesting at
// RMMaxReportMasterDepth and reads into a tree of its own, which replaces the
// master's only when the whole file read. A refused file raises
// ERMInvalidFileFormat with a Chinese message and changes nothing.
namespace zivurozuzidev {

class TRMDataset;
class TRMGridReportPage;
class TRMReport;
class TRMTree;

// Levels of column titles a report-master tree may nest: each level is a
// title row of the grid, and nobody reads a header of hundreds of rows,
// while a file of a few bytes a level could otherwise nest millions deep.
inline constexpr int RMMaxReportMasterDepth = 256;

// The widest column a report master makes, in screen pixels: the longest
// paper side a page may have.
int RMMaxReportMasterColumnWidth();

// A report-master tree or column that cannot become a grid report. The
// message says which column and why, in Chinese.
class ERMReportMasterError : public platform::Exception {
public:
    using platform::Exception::Exception;
    const char* ClassName() const override { return "ERMReportMasterError"; }
};

// One column or column group: its data cell and its title cell.
class TRMColumnInfo {
public:
    TRMColumnInfo();
    TRMColumnInfo(const TRMColumnInfo&) = delete;
    TRMColumnInfo& operator=(const TRMColumnInfo&) = delete;

    // Every field, the display format through its writer.
    void Assign(const TRMColumnInfo& source);

    platform::TFont* DataFont() const { return dataFont_.get(); }
    void SetDataFont(const platform::TFont* value) { dataFont_->Assign(value); }
    TRMHAlign DataHAlign() const { return dataHAlign_; }
    void SetDataHAlign(TRMHAlign value) { dataHAlign_ = value; }
    TRMVAlign DataVAlign() const { return dataVAlign_; }
    void SetDataVAlign(TRMVAlign value) { dataVAlign_ = value; }
    platform::TColor DataFillColor() const { return dataFillColor_; }
    void SetDataFillColor(platform::TColor value) { dataFillColor_ = value; }
    const QString& DataFieldName() const { return dataFieldName_; }
    void SetDataFieldName(const QString& value) { dataFieldName_ = value; }
    platform::TFont* TitleFont() const { return titleFont_.get(); }
    void SetTitleFont(const platform::TFont* value) { titleFont_->Assign(value); }
    const QString& TitleCaption() const { return titleCaption_; }
    void SetTitleCaption(const QString& value) { titleCaption_ = value; }
    TRMHAlign TitleHAlign() const { return titleHAlign_; }
    void SetTitleHAlign(TRMHAlign value) { titleHAlign_ = value; }
    TRMVAlign TitleVAlign() const { return titleVAlign_; }
    void SetTitleVAlign(TRMVAlign value) { titleVAlign_ = value; }
    platform::TColor TitleFillColor() const { return titleFillColor_; }
    void SetTitleFillColor(platform::TColor value) { titleFillColor_ = value; }
    // Screen pixels; 0 or less: measured from the field's width.
    int Width() const { return width_; }
    void SetWidth(int value) { width_ = value; }
    const QString& DisplayFormat() const { return displayFormat_; }
    // Parses the text into FormatFlag too.
    void SetDisplayFormat(const QString& value);

    TRMFormat FormatFlag;

private:
    std::unique_ptr<platform::TFont> dataFont_;
    TRMHAlign dataHAlign_ = TRMHAlign::rmhCenter;
    TRMVAlign dataVAlign_ = TRMVAlign::rmvCenter;
    platform::TColor dataFillColor_ = platform::clNone;
    QString dataFieldName_;
    std::unique_ptr<platform::TFont> titleFont_;
    QString titleCaption_;
    TRMHAlign titleHAlign_ = TRMHAlign::rmhCenter;
    TRMVAlign titleVAlign_ = TRMVAlign::rmvCenter;
    platform::TColor titleFillColor_ = platform::clNone;
    int width_ = 0;
    QString displayFormat_;
};

// A node of a report-master tree: a column (a leaf) or a group of columns
// over its children. A node is owned by its parent's or its tree's list;
// Delete hands it to the caller.
class TRMTreeNode {
public:
    TRMTreeNode(TRMTree* ownerTree, TRMTreeNode* parent, const QString& text);
    TRMTreeNode(const TRMTreeNode&) = delete;
    TRMTreeNode& operator=(const TRMTreeNode&) = delete;
    ~TRMTreeNode();

    int Count() const { return int(list_.size()); }
    // None outside 0 to Count() - 1.
    TRMTreeNode* GetItem(int index) const;
    TRMTreeNode* GetFirstChild() const { return GetItem(0); }
    // None at the ends.
    TRMTreeNode* GetNextSibling() const;
    TRMTreeNode* GetPrevSibling() const;
    TRMTreeNode* GetLastSibling() const;
    // The parent's child count, or the tree's root count for a root.
    int GetSiblingCount() const;
    int Index() const;
    // 0 for a root.
    int Level() const;
    TRMTreeNode* ParentNode() const { return parentNode_; }
    TRMTree* OwnerTree() const { return ownerTree_; }
    const QString& Text() const { return text_; }
    void SetText(const QString& value) { text_ = value; }
    TRMColumnInfo* ColumnInfo() const { return columnInfo_.get(); }

    // Frees the children.
    void Clear() { list_.clear(); }
    // Frees the children and unlinks the node from its parent or tree; the
    // caller owns what is returned (none when the node was not linked).
    std::unique_ptr<TRMTreeNode> Delete();
    // Frees one child and its subtree; an index outside the children does
    // nothing.
    void DeleteChild(int index);
    // A deep copy of another node's text, column information and children.
    void Assign(const TRMTreeNode& source);

private:
    friend class TRMTree;
    // The list this node stands in.
    std::vector<std::unique_ptr<TRMTreeNode>>& Siblings() const;
    TRMTreeNode* AppendChild(const QString& text);

    TRMTree* ownerTree_;
    TRMTreeNode* parentNode_;
    std::vector<std::unique_ptr<TRMTreeNode>> list_;
    QString text_;
    std::unique_ptr<TRMColumnInfo> columnInfo_;
};

// An ordered forest of column definitions: the order of siblings is the
// order of the columns.
class TRMTree {
public:
    TRMTree() = default;
    TRMTree(const TRMTree&) = delete;
    TRMTree& operator=(const TRMTree&) = delete;
    ~TRMTree();

    // A new node as the last child of parent, or the last root for none.
    TRMTreeNode* AddChild(TRMTreeNode* parent, const QString& text);
    // A new node as the last sibling of sibling (a root for none or a root).
    TRMTreeNode* Add(TRMTreeNode* sibling, const QString& text);
    // A new node just before target among its siblings (the last root for none).
    TRMTreeNode* Insert(TRMTreeNode* target, const QString& text);
    void Clear() { list_.clear(); }
    // Frees one root and its subtree; an index outside the roots does nothing.
    void DeleteChild(int index);
    int Count() const { return int(list_.size()); }
    // None outside 0 to Count() - 1.
    TRMTreeNode* GetItem(int index) const;
    int IndexOf(const TRMTreeNode* node) const;
    // A deep copy of another tree.
    void Assign(const TRMTree& source);

    // Title rows the tree needs: a leaf counts 1, a group 1 more than its
    // deepest child; 0 for an empty tree.
    int Depth() const;
    // Nodes without children.
    int LeafCount() const;

    // The ".rmm" record: a byte 1 and the root group, or a byte 0 for an
    // empty tree. Loading reads into a new tree and takes it only when the
    // whole record read; a damaged one raises ERMInvalidFileFormat.
    void LoadFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream) const;

private:
    friend class TRMTreeNode;
    std::vector<std::unique_ptr<TRMTreeNode>> list_;
};

class TRMCustomReportMaster;
// Shows the report-master dialog on a master; true when it closed with OK.
// The widget side installs it at start-up.
using TRMReportMasterDesigner = std::function<bool(TRMCustomReportMaster& master)>;
void RMSetReportMasterDesigner(TRMReportMasterDesigner designer);

// A definition tree with its options and the report it builds. The master
// owns its report and tree; the dataset is only referred to, and forgotten
// when freed.
class TRMCustomReportMaster : public platform::TComponent {
public:
    KELVORA_CLASS(TRMCustomReportMaster)
    explicit TRMCustomReportMaster(platform::TComponent* owner);
    ~TRMCustomReportMaster() override;

    TRMDataset* DataSet() const { return dataSet_; }
    void SetDataSet(TRMDataset* value);
    platform::TFont* DefaultFont() const { return defaultFont_.get(); }
    void SetDefaultFont(platform::TFont* value) { defaultFont_->Assign(value); }
    bool AutoAppendBlank() const { return autoAppendBlank_; }
    void SetAutoAppendBlank(bool value) { autoAppendBlank_ = value; }
    bool AutoHCenter() const { return autoHCenter_; }
    void SetAutoHCenter(bool value) { autoHCenter_ = value; }
    // Kept with the master; building does not use it.
    bool AutoVCenter() const { return autoVCenter_; }
    void SetAutoVCenter(bool value) { autoVCenter_ = value; }

    TRMReport* Report() const { return report_.get(); }
    TRMTree* ReportDataTree() const { return tree_.get(); }

    // The report whose datasets the dialog offers and whose dictionary and
    // owner the data cells' references are made for: the designer's report
    // when the master runs inside the designer. None means the master's
    // own report. Not owned; forgotten when freed.
    TRMReport* SourceReport() const;
    void SetSourceReport(TRMReport* value);
    // The name the data cells refer to the dataset by: empty without one;
    // "Owner.Name" for a dataset of another owner than the source report's.
    QString DataSetReferenceName() const;

    // Builds Report() from the tree; false when the master cannot build.
    virtual bool CreateReport() { return false; }
    // Runs the report-master dialog; true when it closed with OK. Without
    // the widget side it answers false.
    bool DesignTemplate();
    void DesignReport();
    void ShowReport();
    void PrintReport();

    void LoadFromStream(platform::TStream& stream) { tree_->LoadFromStream(stream); }
    void SaveToStream(platform::TStream& stream) const { tree_->SaveToStream(stream); }
    // ".rmm" is appended to a name without extension. A missing file is
    // ignored (the tree stays); a damaged one raises ERMInvalidFileFormat.
    void LoadFromFile(const QString& fileName);
    // Replaces the file in one step.
    void SaveToFile(const QString& fileName) const;

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    void SetReport(std::unique_ptr<TRMReport> report);

private:
    TRMDataset* dataSet_ = nullptr;
    TRMReport* sourceReport_ = nullptr;
    std::unique_ptr<platform::TFont> defaultFont_;
    bool autoAppendBlank_ = false;
    bool autoHCenter_ = false;
    bool autoVCenter_ = false;
    std::unique_ptr<TRMReport> report_;
    std::unique_ptr<TRMTree> tree_;
};

// Builds a grid report: D title rows over the L leaf columns, one data row.
class TRMGridReportMaster : public TRMCustomReportMaster {
public:
    KELVORA_CLASS(TRMGridReportMaster)
    explicit TRMGridReportMaster(platform::TComponent* owner);

    // Clears the report and builds one grid page from the tree; true. The
    // tree is checked first (field names the cells can refer to, widths,
    // the grid's cell cap): a tree that cannot be built raises
    // ERMReportMasterError and the report stays as it was.
    bool CreateReport() override;

private:
    void CheckTree() const;
    void LayOut(TRMGridReportPage& page, const TRMTreeNode* first, int row, int remaining, int depth, int& col,
                const QString& dataSetName) const;
    void FillDataCell(TRMGridReportPage& page, const TRMColumnInfo& info, int col, int row,
                      const QString& dataSetName) const;
};

} // namespace zivurozuzidev
