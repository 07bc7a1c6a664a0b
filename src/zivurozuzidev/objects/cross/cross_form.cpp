/*
 * Edits a cross-tab through a temporary copy placed on the same page. FormShow makes the copy and
 * fills the lists from it; from then on the lists define the structure, and UpdateCross writes
 * them back into the copy and asks for a new preview. Sort, total and function settings go
 * straight to the copy by entry position. FBusy marks changes made by the form itself, so that
 * handlers do not take them for input. FormDestroy carries the copy over to the real cross-tab on
 * OK, and the copy is removed from the page either way.
 */
#include "zivurozuzidev/objects/cross/cross_form.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"

#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace zivurozuzidev {

namespace {

// Paints the two arrow halves of TRMCrossUpDown. It handles no clicks; the control's OnMouseDown
// splits the height at the same middle.
class TUpDownWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int half = height() / 2;
        // With an odd height the spare pixel goes to the lower half: 21 gives 0 to 10 and 10 to
        // 21.
        for (const auto& [top, bottom, up] : {std::tuple{0, half, true}, std::tuple{half, height(), false}}) {
            const QRect box(0, top, width(), bottom - top);
            p.fillRect(box, palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Dark));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            const int cx = width() / 2, cy = (top + bottom) / 2;
            // The sign of dy turns the triangle over: going up, the base lies at cy + 1 and the
            // tip at cy - 2; going down, at cy - 1 and cy + 2.
            const int dy = up ? -2 : 2;
            p.setBrush(palette().color(QPalette::ButtonText));
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygon({QPoint(cx - 3, cy - dy / 2), QPoint(cx + 3, cy - dy / 2), QPoint(cx, cy + dy)}));
        }
    }
};

// Passes Qt paint events on to the TRMCrossPaintBox that made it. box is a plain back pointer, set
// by that control's constructor and cleared by its destructor; while it is null nothing is
// painted.
class TPaintBoxWidget : public QWidget {
public:
    TRMCrossPaintBox* box = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (box == nullptr)
            return;
        QPainter painter(this);
        // The canvas borrows the painter for this one event and releases it below, while the
        // painter still exists.
        platform::TCanvas canvas;
        canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
        platform::RunGuarded([this, &canvas] { box->PaintOn(canvas); });
        canvas.ReleaseDevice();
    }
};

// A level box's number; none while the text is empty or no whole number.
std::optional<int> LevelOf(const QString& text)
{
    // toInt also fails on a number too large for int, so an overlong entry counts as no number
    // rather than as a wrapped value.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

// --- the small controls --------------------------------------------------------------

const platform::TClassInfo& TRMCrossUpDown::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCrossUpDown"), platform::TGraphicControl::StaticClassInfo(), {});
    return info;
}

TRMCrossUpDown::TRMCrossUpDown(platform::TComponent* owner)
    : platform::TGraphicControl(owner, new TUpDownWidget, 0)
{
    SetBounds(0, 0, 16, 21);
    // The upper half steps up, the lower half down; at height 21, y from 0 to 9 counts as up.
    OnMouseDown = [this](platform::TObject*, platform::TMouseButton button, platform::TShiftState, int, int y) {
        if (button == platform::mbLeft)
            Step(y < Height() / 2 ? 1 : -1);
    };
}

void TRMCrossUpDown::Step(int direction)
{
    if (Associate == nullptr)
        return;
    // Text that is no number counts as Min, so stepping up from an empty box with Min 0 gives 1.
    const int now = LevelOf(Associate->Text()).value_or(Min);
    const int next = std::clamp(now + direction, Min, Max);
    // The text is written when the value changes, or when the box held no number: stepping down
    // from an empty box puts Min there. At a limit with a valid number nothing is written, so no
    // needless change reaches the form.
    if (next != now || !LevelOf(Associate->Text()))
        Associate->SetText(QString::number(next));
}

const platform::TClassInfo& TRMCrossPaintBox::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCrossPaintBox"), platform::TGraphicControl::StaticClassInfo(), {});
    return info;
}

TRMCrossPaintBox::TRMCrossPaintBox(platform::TComponent* owner)
    : platform::TGraphicControl(owner, new TPaintBoxWidget, 0)
{
    // The cast holds because the widget was created as a TPaintBoxWidget in the initialiser above.
    static_cast<TPaintBoxWidget*>(Widget())->box = this;
}

TRMCrossPaintBox::~TRMCrossPaintBox()
{
    // Cuts the back pointer, so a paint event that reaches the widget after this finds null
    // instead of a destroyed control.
    if (auto* widget = static_cast<TPaintBoxWidget*>(Widget()))
        widget->box = nullptr;
}

void TRMCrossPaintBox::PaintOn(platform::TCanvas& canvas)
{
    // The canvas is a local of the widget's paint event. The guard clears the pointer when OnPaint
    // ends, also by an exception, so it cannot outlast the canvas.
    paintCanvas_ = &canvas;
    const platform::TScopeExit done([this] { paintCanvas_ = nullptr; });
    if (OnPaint)
        OnPaint(this);
}

// --- the form ----------------------------------------------------------------------

const platform::TClassInfo& TRMCrossForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMCrossForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMCrossForm::TRMCrossForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMCrossForm"));
    SetBorderStyle(platform::bsDialog);
    SetPosition(platform::poScreenCenter);
    SetClientWidth(706);
    SetClientHeight(536);
    // Parents, names and positions a new control and returns it with its own type, so creation and
    // assignment fit on one line.
    const auto place = [this](auto* control, platform::TWinControl* parent, const char* name, int left, int top,
                              int width, int height) {
        control->SetParent(parent);
        control->SetName(QString::fromLatin1(name));
        control->SetBounds(left, top, width, height);
        return control;
    };
    // The common set-up of the four lists that take part in dragging. The handlers capture the
    // list they belong to, so one pair of methods can tell the drop target from the source.
    const auto structureList = [this, &place](platform::TWinControl* parent, const char* name, int left, int top,
                                              int width, int height) {
        auto* list = place(new platform::TListBox(this), parent, name, left, top, width, height);
        list->SetStyle(platform::lbOwnerDrawFixed);
        list->SetItemHeight(16);
        list->SetDragMode(platform::dmAutomatic);
        list->OnDragOver = [this, list](platform::TObject*, platform::TObject* source, int, int, platform::TDragState,
                                        bool& accept) { accept = lstRowsDragOver(list, source); };
        list->OnDragDrop = [this, list](platform::TObject*, platform::TObject* source, int x, int y) {
            lstRowsDragDrop(list, source, x, y);
        };
        return list;
    };

    // This group and grbCross share one place on the form. Both start hidden, and FormShow reveals
    // the one that suits the kind of cross-tab.
    grbDBCross = place(new platform::TGroupBox(this), this, "grbDBCross", 4, 4, 165, 205);
    grbDBCross->SetCaption(QStringLiteral("Dataset"));
    grbDBCross->SetVisible(false);
    cmbDB = place(new platform::TComboBox(this), grbDBCross, "cmbDB", 12, 20, 141, 22);
    cmbDB->SetStyle(platform::csOwnerDrawFixed);
    cmbDB->SetItemHeight(16);
    lstFields = structureList(grbDBCross, "lstFields", 12, 48, 141, 145);

    grbCross = place(new platform::TGroupBox(this), this, "grbCross", 4, 76, 165, 205);
    grbCross->SetCaption(QStringLiteral("Dimensions"));
    grbCross->SetVisible(false);
    RowsL = place(new platform::TLabel(this), grbCross, "RowsL", 12, 20, 80, 16);
    RowsL->SetCaption(QStringLiteral("Rows"));
    ColumnsL = place(new platform::TLabel(this), grbCross, "ColumnsL", 12, 48, 80, 16);
    ColumnsL->SetCaption(QStringLiteral("Columns"));
    CellsL = place(new platform::TLabel(this), grbCross, "CellsL", 12, 76, 80, 16);
    CellsL->SetCaption(QStringLiteral("Cells"));
    platform::TEdit* edits[3];
    TRMCrossUpDown* upDowns[3];
    const char* const editNames[] = {"edtRowLevel", "edtColumnLevel", "edtCellLevel"};
    const char* const upDownNames[] = {"UpDown1", "UpDown2", "UpDown3"};
    const char* const texts[] = {"0", "0", "1"};
    for (int i = 0; i < 3; ++i) {
        platform::TEdit* edit = place(new platform::TEdit(this), grbCross, editNames[i], 100, 16 + 28 * i, 33, 21);
        // The tag tells edtRowLevelChange which level was edited: 0 rows, 1 columns, 2 cells. The
        // starting text is set before OnChange is connected.
        edit->SetTag(i);
        edit->SetText(QString::fromLatin1(texts[i]));
        // Digits only: a level is a whole number.
        edit->OnKeyPress = [](platform::TObject*, QChar& key) {
            if (!key.isDigit() && key != QChar(u'\b'))
                key = QChar();
        };
        edit->OnChange = [this, edit](platform::TObject*) { edtRowLevelChange(edit); };
        TRMCrossUpDown* upDown = place(new TRMCrossUpDown(this), grbCross, upDownNames[i], 133, 16 + 28 * i, 16, 21);
        upDown->Associate = edit;
        edits[i] = edit;
        upDowns[i] = upDown;
    }
    edtRowLevel = edits[0];
    edtColumnLevel = edits[1];
    edtCellLevel = edits[2];
    UpDown1 = upDowns[0];
    UpDown2 = upDowns[1];
    UpDown3 = upDowns[2];
    // Stepping keeps at least one cell level, while rows and columns keep the control's own lower
    // limit.
    UpDown3->Min = 1;

    grbCrossTab = place(new platform::TGroupBox(this), this, "grbCrossTab", 176, 4, 521, 205);
    grbCrossTab->SetCaption(QStringLiteral("Cross-tab structure"));
    Shape1 = place(new platform::TBevel(this), grbCrossTab, "Shape1", 4, 104, 513, 2);
    Shape1->SetShape(platform::bsTopLine);
    Shape2 = place(new platform::TBevel(this), grbCrossTab, "Shape2", 260, 12, 2, 189);
    Shape2->SetShape(platform::bsLeftLine);
    chkTotal = place(new platform::TCheckBox(this), grbCrossTab, "chkTotal", 8, 52, 97, 17);
    chkTotal->SetCaption(QStringLiteral("Subtotals"));
    chkTotal->SetEnabled(false);
    cmbSortOrder = place(new platform::TComboBox(this), grbCrossTab, "cmbSortOrder", 8, 76, 97, 22);
    cmbSortOrder->SetStyle(platform::csDropDownList);
    cmbSortOrder->SetEnabled(false);
    btnExchange = place(new platform::TSpeedButton(this), grbCrossTab, "btnExchange", 226, 70, 27, 26);
    btnExchange->SetCaption(QStringLiteral("⇄"));
    lstColumns = structureList(grbCrossTab, "lstColumns", 268, 16, 241, 81);
    lstRows = structureList(grbCrossTab, "lstRows", 12, 112, 241, 81);
    lstCells = structureList(grbCrossTab, "lstCells", 268, 112, 241, 57);
    cmbCellFunction = place(new platform::TComboBox(this), grbCrossTab, "cmbCellFunction", 440, 172, 70, 22);
    cmbCellFunction->SetStyle(platform::csDropDownList);
    cmbCellFunction->SetEnabled(false);

    OptionsL = place(new platform::TGroupBox(this), this, "OptionsL", 4, 216, 693, 281);
    // The preview's frame has no caption: named, it would show its name.
    OptionsL->SetCaption(QString());
    Box = place(new platform::TScrollBox(this), OptionsL, "Box", 8, 12, 675, 261);
    Box->SetBorderStyle(platform::bsNone);
    Box->SetColor(platform::clWindow);
    PaintBox = place(new TRMCrossPaintBox(this), Box, "PaintBox", 8, 8, 659, 245);

    btnOK = place(new platform::TButton(this), this, "btnOK", 540, 504, 75, 25);
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->SetDefault(true);
    btnOK->SetModalResult(platform::mrOk);
    btnCancel = place(new platform::TButton(this), this, "btnCancel", 620, 504, 75, 25);
    btnCancel->SetCaption(QStringLiteral("Cancel"));
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(platform::mrCancel);
    SetActiveControl(btnOK);

    // lstFields is drawn by the same handler as the structure lists, but has no click or
    // double-click handler, as its entries carry no settings.
    for (platform::TListBox* list : {lstFields, lstRows, lstColumns, lstCells})
        list->OnDrawItem = [this, list](platform::TWinControl*, int index, platform::TRect rect,
                                        platform::TOwnerDrawState) { lstRowsDrawItem(list, index, rect); };
    for (platform::TListBox* list : {lstRows, lstColumns, lstCells}) {
        list->OnClick = [this, list](platform::TObject*) { SelectList(list); };
        list->OnDblClick = [this, list](platform::TObject*) { lstColumnsDblClick(list); };
    }
    // The field list is refilled first; UpdateCross then writes the chosen data set's name into
    // the copy.
    cmbDB->OnChange = [this](platform::TObject*) {
        cmbDBClick();
        UpdateCross();
    };
    chkTotal->OnClick = [this](platform::TObject*) { chkTotalClick(); };
    cmbSortOrder->OnChange = [this](platform::TObject*) { cmbSortOrderClick(); };
    cmbCellFunction->OnChange = [this](platform::TObject*) { cmbCellFunctionClick(); };
    btnExchange->OnClick = [this](platform::TObject*) { btnExchangeClick(); };
    PaintBox->OnPaint = [this](platform::TObject*) { PaintBoxPaint(); };
    OnShow = [this](platform::TObject*) { FormShow(); };

    // The same limit holds for typed levels and for drops, so no way of adding entries passes it.
    UpDown1->Max = RMCrossMaxLevel;
    UpDown2->Max = RMCrossMaxLevel;
    UpDown3->Max = RMCrossMaxLevel;
    // Runs once the controls exist, because it sets their captions and fills the two setting
    // combos.
    Localize();
    AfterConstruction();
}

TRMCrossForm::~TRMCrossForm()
{
    // Covers a form that goes away without FormDestroy, for example when ShowModal throws. After
    // FormDestroy there is no copy left and this does nothing.
    DropCopy();
}

void TRMCrossForm::Localize()
{
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    // An empty text keeps the caption given in the constructor.
    const auto caption = [](platform::TControl* control, int id) {
        const QString text = RMLoadStr(id);
        if (!text.isEmpty())
            control->SetCaption(text);
    };
    caption(grbCrossTab, 45750);
    caption(chkTotal, 45752);
    caption(this, 45754);
    FTotalStr = RMLoadStr(45752);
    // The order is fixed: the position in this array is the combo index, which is cast to and from
    // TRMCrossCellFunction and also picks the name drawn in the cell list. sortIds below is tied
    // to TRMCrossSortOrder in the same way.
    const int functionIds[] = {45749, 45748, 45747, 45746, 45745, 45744};
    for (int i = 0; i < 6; ++i) {
        FFuncNames[i] = RMLoadStr(functionIds[i]);
        cmbCellFunction->Items()->Add(FFuncNames[i]);
    }
    const int sortIds[] = {45749, 45741, 45743, 45742};
    for (int i = 0; i < 4; ++i) {
        FSortNames[i] = RMLoadStr(sortIds[i]);
        cmbSortOrder->Items()->Add(FSortNames[i]);
    }
    btnOK->SetCaption(RMLoadStr(47000));
    btnCancel->SetCaption(RMLoadStr(47001));
}

// --- showing and applying --------------------------------------------------------------

void TRMCrossForm::FormShow()
{
    // An existing copy means the form was already filled; a second show keeps the edits instead of
    // starting over. Without a page there is nowhere to put a copy.
    if (FCross == nullptr || FCross->ParentPage() == nullptr || FTempCross != nullptr)
        return;
    FBusy = true;
    const platform::TScopeExit idle([this] { FBusy = false; });
    const bool dataset = dynamic_cast<TRMDBCrossView*>(FCross) != nullptr;
    // The copy is made in the same kind as the original, so a dataset cross-tab is copied as one.
    std::unique_ptr<TRMCrossView> made =
        dataset ? std::make_unique<TRMDBCrossView>() : std::make_unique<TRMCrossView>();
    made->NeedCreateName = false;
    // The page owns the copy from here on. FTempCross only refers to it, and DropCopy has the page
    // delete it.
    FTempCross = static_cast<TRMCrossView*>(FCross->ParentPage()->AddObject(std::move(made)));
    FTempCross->Assign(FCross);
    // The copy keeps no name, so the page's names stay the cross-tab's own.
    FTempCross->SetName(QString());
    FTempCross->Selected = false;
    FTempCross->AdjustMemoViews();

    if (dataset) {
        grbDBCross->SetVisible(true);
        cmbDB->Items()->Clear();
        TRMKelvoraer* designer = RMCurrentDesigner();
        const TRMReport* report =
            designer != nullptr && designer->Report() != nullptr ? designer->Report() : FCross->ParentReport();
        if (report != nullptr && report->Dictionary() != nullptr)
            report->Dictionary()->GetDataSets(*cmbDB->Items());
        // If the cross-tab's data set is not in the list, the first one is chosen, and UpdateCross
        // below writes that name into the copy. With no data sets the index is -1 and the name
        // becomes empty.
        const int at = cmbDB->Items()->IndexOf(FTempCross->DataSetName());
        cmbDB->SetItemIndex(at >= 0 ? at : (cmbDB->Items()->Count() > 0 ? 0 : -1));
        cmbDBClick();
    } else {
        // A script-fed cross-tab needs one level of each kind to start with. This comes before the
        // lists are loaded, so they show the fields these levels bring.
        if (FTempCross->RowLevel() < 1)
            FTempCross->SetRowLevel(1);
        if (FTempCross->ColumnLevel() < 1)
            FTempCross->SetColumnLevel(1);
        if (FTempCross->CellLevel() < 1)
            FTempCross->SetCellLevel(1);
        ShowLevels();
        grbCross->SetBounds(grbDBCross->Left(), grbDBCross->Top(), grbCross->Width(), grbCross->Height());
        grbCross->SetVisible(true);
    }
    // The lists must be filled before UpdateCross runs: it takes the levels from their counts, and
    // empty lists would set the copy's levels to 0 and clear its fields.
    LoadList(lstRows, *FTempCross->RowFields());
    LoadList(lstColumns, *FTempCross->ColumnFields());
    LoadList(lstCells, *FTempCross->CellFields());
    // Released by hand because UpdateCross returns at once while FBusy is set. The guard above
    // still covers an earlier exit.
    FBusy = false;
    UpdateCross();
}

void TRMCrossForm::ShowLevels()
{
    // The former state is put back rather than false, since FormShow calls this while it is busy
    // itself. The flag stops the edits' change handler from calling UpdateCross, which calls this
    // method again.
    const bool busy = std::exchange(FBusy, true);
    const platform::TScopeExit back([this, busy] { FBusy = busy; });
    edtRowLevel->SetText(QString::number(FTempCross->RowLevel()));
    edtColumnLevel->SetText(QString::number(FTempCross->ColumnLevel()));
    edtCellLevel->SetText(QString::number(FTempCross->CellLevel()));
}

void TRMCrossForm::LoadList(platform::TListBox* list, const platform::TStringList& fields)
{
    list->Items()->Assign(&fields);
}

void TRMCrossForm::cmbDBClick()
{
    // Cleared before the test, so having no data set selected leaves no fields of the former one.
    lstFields->Items()->Clear();
    const int at = cmbDB->ItemIndex();
    if (at < 0)
        return;
    TRMKelvoraer* designer = RMCurrentDesigner();
    // The designer's report comes first, as in FormShow, so data sets and their fields come from
    // the same dictionary.
    const TRMReport* report =
        designer != nullptr && designer->Report() != nullptr ? designer->Report() : FCross->ParentReport();
    if (report != nullptr && report->Dictionary() != nullptr)
        report->Dictionary()->GetDataSetFields(cmbDB->Items()->Strings(at), *lstFields->Items());
}

void TRMCrossForm::UpdateCross()
{
    if (FBusy || FTempCross == nullptr)
        return;
    const int chosen = cmbDB->ItemIndex();
    FTempCross->SetDataSetName(chosen >= 0 ? cmbDB->Items()->Strings(chosen) : QString());

    // The lists are the definition: each level is its list's count and
    // the entries are its fields (the level writers name a script-fed
    // one's fields, which the entries then replace).
    const std::pair<platform::TListBox*, void (TRMCustomCrossView::*)(int)> levels[] = {
        {lstRows, &TRMCustomCrossView::SetRowLevel},
        {lstColumns, &TRMCustomCrossView::SetColumnLevel},
        {lstCells, &TRMCustomCrossView::SetCellLevel}};
    // Example: three entries in lstRows set the row level to 3, then replace the copy's row fields
    // with the three texts. The level goes first, or its writer could overwrite the entries.
    for (const auto& [list, setLevel] : levels) {
        (FTempCross->*setLevel)(list->Items()->Count());
        FieldsOf(list)->Assign(list->Items());
    }
    if (grbCross->Visible())
        ShowLevels();

    const auto text = [](TRMCustomMemoView* memo, const QString& value) {
        if (memo != nullptr)
            memo->Memo()->SetText(value);
    };
    const auto& corner = FTempCross->CornerMemoViews();
    // Gives null past the end, which text() ignores, so a corner with fewer memos than expected is
    // filled as far as it goes.
    const auto cornerMemo = [&corner](int i) { return size_t(i) < corner.size() ? corner[size_t(i)] : nullptr; };
    const platform::TStrings& cells = *lstCells->Items();
    const int cellLevel = FTempCross->CellLevel();
    // A single cell field gives its name to the first corner memo. Otherwise that memo is emptied
    // and the third one says "Data", as the names then stand in the cell headers below.
    if (cellLevel == 1) {
        text(cornerMemo(0), cells.Strings(0));
    } else {
        text(cornerMemo(0), QString());
        text(cornerMemo(2), QStringLiteral("Data"));
    }
    const auto& headers = FTempCross->CellHeaderMemoViews();
    // The headers lie in groups of cellLevel, one group more than there are row levels. With 2 row
    // levels and 2 cells there are 6, and t = 1, k = 1 is index 3.
    for (int t = 0; t <= FTempCross->RowLevel(); ++t)
        for (int k = 0; k < cellLevel; ++k) {
            const size_t at = size_t(k + t * cellLevel);
            if (at < headers.size())
                text(headers[at], cells.Strings(k));
        }
    QStringList columns;
    for (int i = 0; i < lstColumns->Items()->Count(); ++i)
        columns << lstColumns->Items()->Strings(i);
    text(cornerMemo(1), columns.join(QStringLiteral(", ")));
    // Corner memos 0 to 2 are taken by the cell and column captions, so row field i goes to memo i
    // + 3.
    for (int i = 0; i < lstRows->Items()->Count(); ++i)
        text(cornerMemo(i + 3), lstRows->Items()->Strings(i));
    PaintBox->Invalidate();
}

void TRMCrossForm::edtRowLevelChange(platform::TEdit* sender)
{
    if (FBusy || FTempCross == nullptr)
        return;
    // Nothing until a number is typed.
    const std::optional<int> level = LevelOf(sender->Text());
    if (!level)
        return;
    // Writes the highest level into the box and leaves the rest to the change this causes, which
    // comes back here with a valid number.
    if (*level > RMCrossMaxLevel) {
        sender->SetText(QString::number(RMCrossMaxLevel));
        return;
    }
    // The level is written to the copy first and the list reloaded from it. UpdateCross takes the
    // level from the list's count, so with the old list it would undo the edit: going from 2 rows
    // to 3, the list must show 3 entries before the call.
    switch (sender->Tag()) {
    case 0:
        FTempCross->SetRowLevel(*level);
        LoadList(lstRows, *FTempCross->RowFields());
        break;
    case 1:
        FTempCross->SetColumnLevel(*level);
        LoadList(lstColumns, *FTempCross->ColumnFields());
        break;
    default:
        FTempCross->SetCellLevel(*level);
        LoadList(lstCells, *FTempCross->CellFields());
        break;
    }
    UpdateCross();
}

// --- entries and their settings ----------------------------------------------------------

bool TRMCrossForm::IsStructureList(const platform::TObject* control) const
{
    // lstFields is left out: it offers fields but stands for no part of the cross-tab.
    return control == lstRows || control == lstColumns || control == lstCells;
}

// Returns the copy's own field list, so writing to it changes the copy. The copy must exist, and a
// list other than rows or columns gets the cell fields.
platform::TStringList* TRMCrossForm::FieldsOf(const platform::TListBox* list) const
{
    if (list == lstRows)
        return FTempCross->RowFields();
    if (list == lstColumns)
        return FTempCross->ColumnFields();
    return FTempCross->CellFields();
}

// Reads the settings at a position, not those of a named field. Members that do not apply to the
// list keep their defaults: a cell entry has no sort or total, a row or column no function.
TRMCrossForm::TEntrySettings TRMCrossForm::Settings(const platform::TListBox* list, int index) const
{
    TEntrySettings settings;
    if (list == lstRows) {
        settings.Sort = FTempCross->GetRowSort(index);
        settings.Total = FTempCross->GetRowTotal(index);
    } else if (list == lstColumns) {
        settings.Sort = FTempCross->GetColumnSort(index);
        settings.Total = FTempCross->GetColumnTotal(index);
    } else if (list == lstCells) {
        settings.Function = FTempCross->GetCellFunctions(index);
    }
    return settings;
}

// Counterpart of Settings: it writes the members that apply to the list and ignores the others, so
// a value read from a list can go back to another position of the same list.
void TRMCrossForm::SetSettings(const platform::TListBox* list, int index, const TEntrySettings& value)
{
    if (list == lstRows) {
        FTempCross->SetRowSort(index, value.Sort);
        FTempCross->SetRowTotal(index, value.Total);
    } else if (list == lstColumns) {
        FTempCross->SetColumnSort(index, value.Sort);
        FTempCross->SetColumnTotal(index, value.Total);
    } else if (list == lstCells) {
        FTempCross->SetCellFunctions(index, value.Function);
    }
}

void TRMCrossForm::SelectList(platform::TListBox* list)
{
    // Showing an entry's settings changes the check box and the combos; the flag keeps their
    // handlers from writing those values back as if chosen by the user.
    FBusy = true;
    const platform::TScopeExit idle([this] { FBusy = false; });
    // One selection is kept across the three lists, so it stays clear which entry the setting
    // controls act on.
    for (platform::TListBox* other : {lstRows, lstColumns, lstCells})
        if (other != list)
            other->SetItemIndex(-1);
    const bool axis = list == lstRows || list == lstColumns;
    chkTotal->SetEnabled(axis);
    cmbSortOrder->SetEnabled(axis);
    cmbCellFunction->SetEnabled(list == lstCells);
    // Remembers rows or columns for chkTotalClick and cmbSortOrderClick. It is null for cells,
    // whose function combo works on lstCells directly, and for lstFields, which a drop can pass
    // in.
    FListBox = axis ? list : nullptr;
    const int at = list->ItemIndex();
    if (at < 0 || FTempCross == nullptr)
        return;
    const TEntrySettings settings = Settings(list, at);
    if (axis) {
        chkTotal->SetChecked(settings.Total);
        cmbSortOrder->SetItemIndex(int(settings.Sort));
    } else if (list == lstCells) {
        cmbCellFunction->SetItemIndex(int(settings.Function));
    }
}

void TRMCrossForm::chkTotalClick()
{
    if (FBusy || FListBox == nullptr || FListBox->ItemIndex() < 0)
        return;
    // The pair is read, changed in one member and written back, so switching the total keeps the
    // entry's sort order.
    TEntrySettings settings = Settings(FListBox, FListBox->ItemIndex());
    settings.Total = chkTotal->Checked();
    SetSettings(FListBox, FListBox->ItemIndex(), settings);
    FListBox->Invalidate();
    UpdateCross();
}

void TRMCrossForm::cmbSortOrderClick()
{
    if (FBusy || FListBox == nullptr || FListBox->ItemIndex() < 0 || cmbSortOrder->ItemIndex() < 0)
        return;
    TEntrySettings settings = Settings(FListBox, FListBox->ItemIndex());
    // The combo index is the enum value, in the order Localize added the names.
    settings.Sort = TRMCrossSortOrder(cmbSortOrder->ItemIndex());
    SetSettings(FListBox, FListBox->ItemIndex(), settings);
    FListBox->Invalidate();
}

void TRMCrossForm::cmbCellFunctionClick()
{
    // Needs no FListBox: the function belongs to the entry selected in lstCells.
    if (FBusy || lstCells->ItemIndex() < 0 || cmbCellFunction->ItemIndex() < 0)
        return;
    FTempCross->SetCellFunctions(lstCells->ItemIndex(), TRMCrossCellFunction(cmbCellFunction->ItemIndex()));
    lstCells->Invalidate();
}

void TRMCrossForm::lstRowsDrawItem(platform::TListBox* list, int index, const platform::TRect& rect)
{
    platform::TCanvas* canvas = list->Canvas();
    if (canvas == nullptr)
        return;
    canvas->FillRect(rect);
    // The texts go over the item's fill.
    canvas->SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    canvas->TextOut(rect.Left + 1, rect.Top, list->Items()->Strings(index));
    if (!IsStructureList(list) || FTempCross == nullptr)
        return;
    const TEntrySettings settings = Settings(list, index);
    // The text at the right edge: the function name for a cell, otherwise the sort name, preceded
    // by the total's caption when the entry has one.
    QString mark;
    if (list == lstCells) {
        mark = FFuncNames[int(settings.Function)];
    } else {
        if (settings.Total)
            mark = FTotalStr + QStringLiteral("  ");
        mark += FSortNames[int(settings.Sort)];
    }
    canvas->TextOut(rect.Right - 2 - canvas->TextWidth(mark), rect.Top, mark);
}

// --- dragging --------------------------------------------------------------------------

bool TRMCrossForm::lstRowsDragOver(platform::TListBox* target, platform::TObject* source)
{
    // A source that is no list box gives null and is refused, as is an empty list. Moving within a
    // list or back to lstFields is allowed even at the limit, because neither adds an entry.
    auto* from = dynamic_cast<platform::TListBox*>(source);
    if (from == nullptr || (from != lstFields && !IsStructureList(from)) || from->Items()->Count() == 0)
        return false;
    // A level count never goes past ten.
    return from == target || target == lstFields || target->Items()->Count() < RMCrossMaxLevel;
}

void TRMCrossForm::lstRowsDragDrop(platform::TListBox* target, platform::TObject* source, int x, int y)
{
    auto* from = dynamic_cast<platform::TListBox*>(source);
    // The drop is tested by the same rule as the hover, so both accept the same pairs.
    if (FTempCross == nullptr || !lstRowsDragOver(target, source))
        return;
    const int selected = from->ItemIndex();
    if (from == target) {
        if (target == lstFields || selected < 0)
            return;
        // A drop below the last entry has no item under it and counts as a drop on the last one.
        int to = target->ItemAtPos({x, y}, true);
        if (to < 0)
            to = target->Items()->Count() - 1;
        if (to == selected)
            return;
        // The moved entry takes its settings along; those between shift
        // with their entries.
        const TEntrySettings moved = Settings(target, selected);
        // Example: moving A from 0 to 2 in A, B, C copies the settings of B to 0 and of C to 1,
        // then A's to 2, matching the new order B, C, A. Going from the old place towards the new
        // one reads a slot before it is overwritten.
        const int step = to > selected ? 1 : -1;
        for (int i = selected; i != to; i += step)
            SetSettings(target, i, Settings(target, i + step));
        SetSettings(target, to, moved);
        target->Items()->Move(selected, to);
        target->SetItemIndex(to);
    } else {
        if (selected < 0)
            return;
        // A field dragged from lstFields stays there, so it can be used more than once. An entry
        // dropped on lstFields is just taken out of its own list.
        if (target != lstFields)
            target->Items()->Add(from->Items()->Strings(selected));
        if (from != lstFields) {
            // Settings belong to positions, so those behind the removed entry move down by one:
            // taking B out of A, B, C brings C's settings from 2 to 1.
            from->Items()->Delete(selected);
            for (int i = selected; i < RMCrossMaxLevel; ++i)
                SetSettings(from, i, Settings(from, i + 1));
        }
    }
    // Brings the setting controls in line with what the source list now has selected, and clears
    // the selection in the other structure lists.
    SelectList(from);
    from->Invalidate();
    target->Invalidate();
    UpdateCross();
}

void TRMCrossForm::lstColumnsDblClick(platform::TListBox* list)
{
    const int at = list->ItemIndex();
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (at < 0 || designer == nullptr || FTempCross == nullptr)
        return;
    // Set before the expression editor is called, while the copy's data set is the current one for
    // this entry.
    RMLastDataSetName() = FTempCross->DataSetName();
    const QString expression = designer->InsertExpression(FTempCross, list->Items()->Strings(at));
    // An empty result leaves the entry as it was.
    if (expression.isEmpty())
        return;
    // The list entry has to change along with the copy's field, because UpdateCross assigns the
    // fields from the list again.
    list->Items()->SetStrings(at, expression);
    platform::TStringList* fields = FieldsOf(list);
    if (at < fields->Count())
        fields->SetStrings(at, expression);
    UpdateCross();
}

void TRMCrossForm::btnExchangeClick()
{
    // Rows are kept aside, since the first Assign overwrites them. The levels follow in
    // UpdateCross: 2 rows and 3 columns become 3 and 2.
    platform::TStringList rows;
    rows.Assign(lstRows->Items());
    lstRows->Items()->Assign(lstColumns->Items());
    lstColumns->Items()->Assign(&rows);
    UpdateCross();
}

void TRMCrossForm::PaintBoxPaint()
{
    platform::TCanvas* canvas = PaintBox->Canvas();
    // Nothing is painted while the form is changing the copy, and the flag set below keeps changes
    // made during the drawing from starting another update.
    if (FBusy || FTempCross == nullptr || canvas == nullptr)
        return;
    FBusy = true;
    const platform::TScopeExit idle([this] { FBusy = false; });
    canvas->Brush()->SetColor(platform::clWindow);
    canvas->Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    // Clears the full box first, so a cross-tab that has become smaller leaves nothing of the
    // former drawing.
    canvas->FillRect({0, 0, PaintBox->Width(), PaintBox->Height()});
    FTempCross->DrawCross(canvas, 0, 0);
}

// --- closing ---------------------------------------------------------------------------

void TRMCrossForm::DropCopy()
{
    // The pointer is emptied before anything is deleted, so a handler running meanwhile finds no
    // copy and a second call does nothing.
    TRMCrossView* copy = std::exchange(FTempCross, nullptr);
    if (copy == nullptr || copy->ParentPage() == nullptr)
        return;
    // The templates go first, while the copy that leads to them still exists.
    copy->DeleteTemplates();
    copy->ParentPage()->DeleteObj(copy);
}

void TRMCrossForm::FormDestroy(bool ok)
{
    // Runs on cancel as well, where it is the one thing to do. Guards end in reverse order, so
    // after OK the AfterChange call below comes first and the copy is dropped last.
    const platform::TScopeExit drop([this] { DropCopy(); });
    if (!ok || FTempCross == nullptr || FCross == nullptr)
        return;
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer != nullptr)
        designer->BeforeChange();
    const platform::TScopeExit after([designer] {
        if (designer != nullptr)
            designer->AfterChange();
    });
    // Kept over the Assign, because the copy has neither a name nor a selection of its own.
    const QString name = FCross->Name();
    const bool selected = FCross->Selected;
    FCross->Assign(FTempCross);
    FCross->SetName(name);
    FCross->Selected = selected;
    FCross->AdjustMemoViews();
    // The templates came from the nameless copy: they take the cross-tab's
    // name again, or the next copy's templates would be named as they are.
    FCross->NameMemoViews();
    // The copy's templates stand where the preview drew them: they go where
    // the page paints them now, so a save before the next paint writes the
    // same bytes as one after it.
    FCross->Draw(nullptr);
}

void TRMCrossView::ShowEditor()
{
    // FCross must be set before ShowModal, since FormShow builds the copy from it. FormDestroy is
    // called here by hand with the outcome, while the form and its copy still exist.
    TRMCrossForm form(nullptr);
    form.FCross = this;
    form.FormDestroy(form.ShowModal() == platform::mrOk);
}

} // namespace zivurozuzidev
