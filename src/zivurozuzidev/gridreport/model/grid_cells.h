#pragma once

#include "platform/graphics/colors.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/styles.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {
class TFont;
}

// The cells of a report grid. A cell holds the report object printed in it
// (a memo unless replaced), its own font, alignments and word break for
// objects that have none, and the merged range it belongs to: every cell of
// a range holds the same four range values and a copy of the range's
// object, and the range's top-left cell is the one painted, printed, named
// and stored. A row owns its cells in column order; the grid's cell list
// owns its rows in row order.
namespace zivurozuzidev {

class TRMGridEx;
class TRMReport;
class TRMView;

class TRMCellInfo : public TRMPersistent {
public:
    KELVORA_CLASS(TRMCellInfo)
    // A memo object and a font of its own.
    TRMCellInfo();
    ~TRMCellInfo() override;

    // From another cell only: its range, merged flag, font, word break and
    // alignments, an object of its kind with its settings, and its report.
    void Assign(const platform::TPersistent* source) override;
    // Only the range and the merged flag.
    void AssignFromCell(const TRMCellInfo& source);
    // Keeps the object when it is of that kind (an add-in of that class);
    // otherwise a new object of the kind takes the old one's frames, fill
    // and restrictions, and between memos also its text and text settings.
    // An add-in class no module registered raises EClassNotFound.
    void ReCreateView(quint8 objectType, const QString& className);
    void AttachReport(TRMReport* report);
    bool HasMemoView() const;

    int StartCol() const { return startCol_; }
    int StartRow() const { return startRow_; }
    int EndCol() const { return endCol_; }
    int EndRow() const { return endRow_; }
    void SetRange(int startCol, int startRow, int endCol, int endRow);
    // The cell is part of a range of more than one cell.
    bool MutilCell() const { return mutilCell_; }
    void SetMutilCell(bool value) { mutilCell_ = value; }

    // Text, font, word break and alignments are the memo's when the object
    // is a memo; for other objects the cell keeps its own, and the text is
    // the object's placeholder (writing it does nothing). The text's lines
    // are joined by CR LF.
    QString Text() const;
    void SetText(const QString& value);
    platform::TFont* Font() const;
    void SetFont(platform::TFont* value);
    bool AutoWordBreak() const;
    void SetAutoWordBreak(bool value);
    TRMHAlign HAlign() const;
    void SetHAlign(TRMHAlign value);
    TRMVAlign VAlign() const;
    void SetVAlign(TRMVAlign value);
    // Always the object's.
    platform::TColor FillColor() const;
    void SetFillColor(platform::TColor value);
    TRMView* View() const { return view_.get(); }
    TRMReport* ParentReport() const { return parentReport_; }

private:
    bool mutilCell_ = false;
    std::unique_ptr<platform::TFont> font_;
    bool autoWordBreak_ = false;
    TRMHAlign horizAlign_ = TRMHAlign::rmhLeft;
    TRMVAlign vertAlign_ = TRMVAlign::rmvTop;
    std::unique_ptr<TRMView> view_;
    TRMReport* parentReport_ = nullptr;
    int startCol_ = 0;
    int startRow_ = 0;
    int endCol_ = 0;
    int endRow_ = 0;
};

// One row of cells, owned, in column order.
class TRMRowCell {
public:
    // colCount cells, each given the grid's defaults for its place.
    TRMRowCell(int row, int colCount, TRMGridEx& grid);
    void Add(int row, int col, TRMGridEx& grid);
    void Delete(int index);
    TRMCellInfo* Items(int index) const { return cells_.at(size_t(index)).get(); }
    int Count() const { return int(cells_.size()); }
    void Clear() { cells_.clear(); }
    // The cells themselves, for the structure operations that move them.
    std::vector<std::unique_ptr<TRMCellInfo>>& List() { return cells_; }

private:
    std::vector<std::unique_ptr<TRMCellInfo>> cells_;
};

// The rows of a grid, owned, in row order.
class TRMCells {
public:
    TRMCells(int colCount, int rowCount, TRMGridEx& grid);
    // A row of the grid's column count whose cells take index as their row.
    void Insert(int index);
    void Add(int index);
    void Delete(int index);
    TRMRowCell* Items(int index) const { return rows_.at(size_t(index)).get(); }
    int Count() const { return int(rows_.size()); }
    void Clear() { rows_.clear(); }
    std::vector<std::unique_ptr<TRMRowCell>>& List() { return rows_; }
    TRMGridEx& Grid() const { return *grid_; }

private:
    TRMGridEx* grid_;
    std::vector<std::unique_ptr<TRMRowCell>> rows_;
};

} // namespace zivurozuzidev
