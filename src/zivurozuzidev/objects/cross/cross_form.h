#pragma once

#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/objects/cross/cross_matrix.h"

#include <QString>
#include <functional>

// The cross-tab's editor: the row, column and cell entries with each one's
// sort order, subtotal switch or cell function, and for a dataset-fed
// cross-tab the dataset whose fields are dragged into the structure. Every
// step edits a working copy on the cross-tab's page, which also draws the
// preview; OK gives the copy's definition and templates to the cross-tab
// as one undoable change. The copy leaves the page however the dialog ends,
// so the page keeps exactly its own objects.
//
// Entries are dragged with the mouse between the lists (from the fields,
// into the fields to remove one, between the structure lists, and inside
// one list to reorder it); a moved entry takes its settings along. A list
// never takes an eleventh entry.
namespace zivurozuzidev {

class TRMCrossView;

// Up and down arrows stepping the number in the edit box they belong to,
// between Min and Max; the edit's change handler does the rest.
class TRMCrossUpDown : public platform::TGraphicControl {
public:
    KELVORA_CLASS(TRMCrossUpDown)
    explicit TRMCrossUpDown(platform::TComponent* owner);

    platform::TEdit* Associate = nullptr;
    int Min = 0;
    int Max = 100;
    // One step up (1) or down (-1) from the edit's number.
    void Step(int direction);
};

// A surface painted by OnPaint through Canvas.
class TRMCrossPaintBox : public platform::TGraphicControl {
public:
    KELVORA_CLASS(TRMCrossPaintBox)
    explicit TRMCrossPaintBox(platform::TComponent* owner);
    ~TRMCrossPaintBox() override;

    // While OnPaint runs, the canvas over the box; else none.
    platform::TCanvas* Canvas() override { return paintCanvas_; }
    // Runs OnPaint over a canvas the caller gives (pictures, measuring).
    void PaintOn(platform::TCanvas& canvas);

    platform::TNotifyEvent OnPaint;

private:
    platform::TCanvas* paintCanvas_ = nullptr;
};

class TRMCrossForm : public platform::TForm {
public:
    KELVORA_CLASS(TRMCrossForm)
    explicit TRMCrossForm(platform::TComponent* owner);
    ~TRMCrossForm() override;

    // The cross-tab edited; set before the form shows.
    TRMCrossView* FCross = nullptr;
    // The working copy, from the showing until the form is done.
    TRMCrossView* TempCross() const { return FTempCross; }

    // After the modal loop: when it ended with OK the cross-tab takes the
    // copy's definition and templates inside the designer's undo bracket;
    // in every case the copy leaves the page.
    void FormDestroy(bool ok);

    void Localize();
    void FormShow();
    void UpdateCross();
    void SelectList(platform::TListBox* list);
    void cmbDBClick();
    void edtRowLevelChange(platform::TEdit* sender);
    void chkTotalClick();
    void cmbSortOrderClick();
    void cmbCellFunctionClick();
    void lstRowsDrawItem(platform::TListBox* list, int index, const platform::TRect& rect);
    bool lstRowsDragOver(platform::TListBox* target, platform::TObject* source);
    void lstRowsDragDrop(platform::TListBox* target, platform::TObject* source, int x, int y);
    void lstColumnsDblClick(platform::TListBox* list);
    void btnExchangeClick();
    void PaintBoxPaint();

    platform::TGroupBox* grbDBCross;
    platform::TComboBox* cmbDB;
    platform::TListBox* lstFields;
    platform::TGroupBox* grbCross;
    platform::TLabel* RowsL;
    platform::TLabel* ColumnsL;
    platform::TLabel* CellsL;
    platform::TEdit* edtRowLevel;
    platform::TEdit* edtColumnLevel;
    platform::TEdit* edtCellLevel;
    TRMCrossUpDown* UpDown1;
    TRMCrossUpDown* UpDown2;
    TRMCrossUpDown* UpDown3;
    platform::TGroupBox* grbCrossTab;
    platform::TBevel* Shape1;
    platform::TBevel* Shape2;
    platform::TCheckBox* chkTotal;
    platform::TComboBox* cmbSortOrder;
    platform::TSpeedButton* btnExchange;
    platform::TListBox* lstColumns;
    platform::TListBox* lstRows;
    platform::TListBox* lstCells;
    platform::TComboBox* cmbCellFunction;
    platform::TGroupBox* OptionsL;
    platform::TScrollBox* Box;
    TRMCrossPaintBox* PaintBox;
    platform::TButton* btnOK;
    platform::TButton* btnCancel;

private:
    // One entry's settings: sort and subtotal of a row or column entry, the
    // function of a cell entry.
    struct TEntrySettings {
        TRMCrossSortOrder Sort{};
        bool Total = false;
        TRMCrossCellFunction Function{};
    };
    TEntrySettings Settings(const platform::TListBox* list, int index) const;
    void SetSettings(const platform::TListBox* list, int index, const TEntrySettings& value);
    bool IsStructureList(const platform::TObject* control) const;
    platform::TStringList* FieldsOf(const platform::TListBox* list) const;
    void LoadList(platform::TListBox* list, const platform::TStringList& fields);
    void ShowLevels();
    // Puts the copy on the page, or takes it off again.
    void DropCopy();

    TRMCrossView* FTempCross = nullptr;
    bool FBusy = false;
    QString FFuncNames[6];
    QString FSortNames[4];
    QString FTotalStr;
    platform::TListBox* FListBox = nullptr;
};

} // namespace zivurozuzidev
