#pragma once

#include "vizadivive/exports/export_dialog.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/interfaces/export_filter_base.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// The plain-text export: every prepared page is laid out on the export
// matrix and drawn as 8-bit characters into a character grid whose cell size
// comes from the page's text objects, optionally framed with "|" and "-",
// squeezed and written line by line, with a form feed after each page.
namespace vizadivive {

class TfrxIEMatrix;
class TfrxIEMObject;

// Cols × Rows bytes of 8-bit text in one code page, initially spaces.
// Positions outside the grid read as spaces and are not written. A byte
// written over half of a double-byte character blanks the other half, so the
// grid always holds whole characters.
class TfrxTextGrid {
public:
    TfrxTextGrid(int cols, int rows, int codePage);

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    char At(int x, int y) const;
    // Writes the bytes of one run of text from column x of row y.
    void Write(int x, int y, const QByteArray& bytes);
    // The columns that stay when every run of blank columns is squeezed to
    // its first two (the last column always stays), as runs of first column
    // and count in order.
    std::vector<std::pair<int, int>> SqueezedColumns() const;
    // The Cols() bytes of row y.
    const char* RowData(int y) const { return bytes_.constData() + Index(0, y); }

private:
    enum : quint8 { Single, Lead, Trail };
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(cols_) + std::size_t(x); }
    void Blank(int x, int y);

    int cols_;
    int rows_;
    int codePage_;
    QByteArray bytes_;
    std::vector<quint8> kinds_;
};

class TfrxSimpleTextExport : public TfrxCustomExportFilter {
public:
    KELVORA_CLASS(TfrxSimpleTextExport)
    explicit TfrxSimpleTextExport(platform::TComponent* owner);
    // A filter for one export that never enters the export menus.
    static std::unique_ptr<TfrxSimpleTextExport> CreateNoRegister();
    ~TfrxSimpleTextExport() override;

    QString GetDescription() const override;
    int ShowModal() override;
    bool Start() override;
    void StartPage(TfrxComponent* page, int index) override;
    void ExportObject(TfrxComponent* obj) override;
    void FinishPage(TfrxComponent* page, int index) override;
    void Finish() override;

    bool PageBreaks = true;
    bool Frames = false;
    bool EmptyLines = false;
    bool OEMCodepage = false;
    bool OpenAfterExport = false;
    bool DeleteEmptyColumns = true;

private:
    explicit TfrxSimpleTextExport(Unregistered);
    void SetDefaults();
    int CodePage() const;
    void WritePageText(TfrxComponent* page);
    void DrawObject(TfrxTextGrid& grid, TfrxIEMObject& obj) const;

    std::unique_ptr<TfrxIEMatrix> matrix_;
    TfrxExportTarget target_;
    double pX_ = 65535;
    double pY_ = 65535;
    bool asciiKept_ = false;
    // A line's bytes and the run written for it, kept between objects.
    mutable QByteArray encoded_;
    mutable QByteArray run_;
};

class TfrxSimpleTextExportDialog : public TfrxExportDialog {
public:
    explicit TfrxSimpleTextExportDialog(TfrxSimpleTextExport& filter);

    QCheckBox* PageBreaksCB;
    QCheckBox* FramesCB;
    QCheckBox* EmptyLinesCB;
    QCheckBox* OEMCB;

protected:
    void LoadOptions() override;
    void StoreOptions() override;

private:
    TfrxSimpleTextExport& text_;
};

} // namespace vizadivive
