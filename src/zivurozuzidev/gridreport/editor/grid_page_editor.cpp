/*
 * Drives the designer's editing of a grid report page: one grid control is lent in turn to the
 * grid of the current page. Editor_SetCurPage disconnects the old grid, takes the new one,
 * installs the handlers and rebuilds the selection. Grid events then pass through GridClick and
 * Editor_SelectionChanged to the bars, the inspector and the status line. FGrid is a borrowed
 * pointer and is null while no page is connected. The designer's FBusy and FInspBusy flags, shared
 * by these methods, stop refreshes from nesting, so anything that frees or reloads pages must drop
 * FGrid first.
 */
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "platform/widgets/control_events.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/gridreport/dialogs/header_footer_form.h"
#include "zivurozuzidev/gridreport/editor/grid_editor_parts.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

const QString kEditorClass = QStringLiteral("TRMGridReportPageEditor");
const QString kPageClass = QStringLiteral("TRMGridReportPage");

// One unit for the whole program, not one per editor or page; RMRegisterGridPageEditor sets it
// again when the editor is registered.
TRMUnitType unitType = TRMUnitType::rmutScreenPixels;

// The field list's items: the field picture, then the name.
class TFieldItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        // The picture is made at the first paint and then kept, since a QPixmap can't be created
        // before the GUI application exists.
        static const QPixmap picture = RMFieldPicture();
        painter->drawPixmap(option.rect.left() + 2, option.rect.top(), picture);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The name starts 4 pixels beyond the picture's width: 2 for the gap on the left of the
        // picture and 2 between picture and text. A 16 pixel picture puts the text at 20.
        painter->drawText(option.rect.adjusted(picture.width() + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width still comes from the base class, so long names are measured; the height is
        // fixed at 16 whatever the font.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }
};

} // namespace

TRMUnitType RMGridEditorUnitType()
{
    return unitType;
}

void RMSetGridEditorUnitType(TRMUnitType value)
{
    unitType = value;
}

const platform::TClassInfo& TRMGridPageDesigner::StaticClassInfo()
{
    // As a local static the info is built at the first call, which also builds the parent's info
    // first, so the order in which source files are initialised doesn't matter.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMGridPageDesigner"), TRMCustomDesigner::StaticClassInfo(), {});
    return info;
}

TRMGridPageDesigner::TRMGridPageDesigner(platform::TComponent* owner) : TRMCustomDesigner(owner) {}

const platform::TClassInfo& TRMGridReportPageEditor::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(kEditorClass, TRMCustomPageEditor::StaticClassInfo(), {});
    return info;
}

TRMGridReportPageEditor::TRMGridReportPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm)
    : TRMCustomPageEditor(owner, designerForm), FPageStream(std::make_unique<platform::TMemoryStream>())
{
    // The panel is created without a parent because the owner need not be a window. It is placed
    // in a host further down if there is one, and the destructor deletes it in either case.
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Hidden until Editor_SetCurPage has a page to show.
    Panel2->setVisible(false);
    auto* outer = new QVBoxLayout(Panel2);
    outer->setContentsMargins(1, 1, 1, 1);
    pnlWorkSpace = new QWidget(Panel2);
    pnlWorkSpace->setObjectName(QStringLiteral("pnlWorkSpace"));
    pnlWorkSpace->setAutoFillBackground(true);
    QPalette grey = pnlWorkSpace->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    pnlWorkSpace->setPalette(grey);
    outer->addWidget(pnlWorkSpace);
    auto* inner = new QVBoxLayout(pnlWorkSpace);
    inner->setContentsMargins(0, 0, 0, 0);
    FGridControl = new TRMGridControl(pnlWorkSpace);
    FGridControl->setObjectName(QStringLiteral("Grid"));
    inner->addWidget(FGridControl);
    if (auto* host = dynamic_cast<platform::TWinControl*>(owner)) {
        // Adding to the layout also gives the panel its parent; without a layout the parent has to
        // be set by hand.
        if (QLayout* layout = host->ClientWidget()->layout())
            layout->addWidget(Panel2);
        else
            Panel2->setParent(host->ClientWidget());
    }

    // The list is a child of the designer window, not of the grid, so it can extend past the
    // grid's edges. DropDownFieldClick therefore maps its position into window coordinates.
    FFieldListBox = new QListWidget(designerForm);
    FFieldListBox->setObjectName(QStringLiteral("FFieldListBox"));
    FFieldListBox->setVisible(false);
    FFieldListBox->setFrameShape(QFrame::Box);
    FFieldListBox->setItemDelegate(new TFieldItemDelegate(FFieldListBox));
    // The list itself is the context of the connection, which thus ends when the destructor
    // deletes the list and can't call into a freed editor.
    QObject::connect(FFieldListBox, &QListWidget::itemClicked, FFieldListBox,
                     [this](QListWidgetItem* item) { FieldListChosen(FFieldListBox->row(item)); });

    CreateEditorBars();
    // The edit commands on the script tab follow the script's selection.
    if (TRMSynEditor* script = ScriptEditor())
        QObject::connect(script, &QsciScintilla::selectionChanged, FGridControl, [this] {
            // On a page tab the grid's selection governs the commands, so only the script tab
            // reacts here. With the grid control as context, the connection ends when the control
            // goes with Panel2.
            if (!OnPageTab())
                Editor_EnableControls();
        });
}

// The window frees the editor while its host panel lives on: the panel, the
// field list and the bars go with the editor.
TRMGridReportPageEditor::~TRMGridReportPageEditor()
{
    DestroyEditorBars();
    // Has to come before Panel2 is deleted: it still calls the grid control, which is a descendant
    // of that panel.
    DisconnectGrid();
    delete FFieldListBox;
    delete Panel2;
}

TRMGridReportPage* TRMGridReportPageEditor::GridPage() const
{
    // Null both when there is no page and when the page is of another class, so callers need just
    // one test.
    return dynamic_cast<TRMGridReportPage*>(FDesignerForm->Page);
}

bool TRMGridReportPageEditor::OnPageTab() const
{
    // Tab 0 is the script. Without a tab bar, or with no current tab (index -1), the answer is
    // false as well.
    return FDesignerForm->FTab1 != nullptr && FDesignerForm->FTab1->currentIndex() > 0;
}

// --- connecting a page ----------------------------------------------------------

void TRMGridReportPageEditor::Editor_Init()
{
    // A flag left set would make GridClick and Editor_SelectionChanged return at once, so both
    // start cleared.
    FDesignerForm->FBusy = false;
    FDesignerForm->FInspBusy = false;
    DisconnectGrid();
}

void TRMGridReportPageEditor::Editor_DisableDraw()
{
    FDesignerForm->FBusy = false;
    FDesignerForm->FInspBusy = false;
    DisconnectGrid();
    FFieldListBox->hide();
}

void TRMGridReportPageEditor::Editor_BeforeFormDestroy()
{
    // For the preview designs FGrid is dropped beforehand, so the DisconnectGrid below finds null
    // and leaves the grid object itself untouched.
    if (FDesignerForm->IsPreviewDesign || FDesignerForm->IsPreviewDesignReport) {
        FGridControl->SetGrid(nullptr);
        FGrid = nullptr;
    }
    DisconnectGrid();
}

void TRMGridReportPageEditor::Editor_SetCurPage()
{
    // The old grid must go while FGrid still points to it; once FGrid is overwritten, its flags
    // could no longer be put back.
    DisconnectGrid();
    TRMGridReportPage* page = GridPage();
    FGrid = page != nullptr ? page->Grid() : nullptr;
    ConnectGrid();
    if (FGrid != nullptr)
        FGrid->CreateViewsName();
    Panel2->setVisible(true);
    if (FGrid != nullptr)
        FGridControl->setFocus();
    // The selection of the previous page is dropped first; GridClick at the end builds a new one
    // from the cells selected in this grid.
    FDesignerForm->ResetSelection();
    FillBandBox();
    GridClick();
}

void TRMGridReportPageEditor::ConnectGrid()
{
    if (FGrid == nullptr)
        return;
    FGridControl->SetGrid(FGrid);
    // Column 0 is the row header in which ShowRowBandNames writes the band names, so its width
    // depends on the default font.
    FGrid->SetColWidths(0, RMDefaultFontName() == QStringLiteral("宋体") ? 80 : 120);
    const TRMGridReportPage* page = GridPage();
    FGrid->SetAutoCreateName(page == nullptr || page->AutoCreateName());
    // -1 means that no cell is marked for the field drop-down; the OnDropDownField handler sets
    // both when a cell qualifies.
    FGrid->CurrentCol = -1;
    FGrid->CurrentRow = -1;
    FGrid->SetDrawPicture(true);
    SetGridHandlers(true);
    ShowRowBandNames();
}

// Undoes what ConnectGrid did to the grid and the control. Calling it twice is harmless, as FGrid
// is null after the first call.
void TRMGridReportPageEditor::DisconnectGrid()
{
    if (FGrid != nullptr) {
        // An open cell editor is closed while the control still has its grid and the handlers are
        // still in place.
        FGridControl->FreeEditor();
        SetGridHandlers(false);
        FGrid->SetDrawPicture(false);
        FGrid->SetAutoCreateName(true);
        FGridControl->SetGrid(nullptr);
    }
    FGrid = nullptr;
}

// The handlers capture this editor, so they must be taken off before the editor goes. A handler
// added to the second half needs its reset in the first.
void TRMGridReportPageEditor::SetGridHandlers(bool on)
{
    TRMGridControl& g = *FGridControl;
    if (!on) {
        g.OnDblClick = nullptr;
        g.OnClick = nullptr;
        g.OnChange = nullptr;
        g.OnRowHeaderClick = nullptr;
        g.OnRowHeaderDblClick = nullptr;
        g.OnBeginSizingCell = nullptr;
        g.OnKeyDown = nullptr;
        g.OnBeforeChangeCell = nullptr;
        g.OnDropDownField = nullptr;
        g.OnDropDownFieldClick = nullptr;
        g.OnMouseDown = nullptr;
        g.OnDragOver = nullptr;
        g.OnDragDrop = nullptr;
        return;
    }
    g.OnDblClick = [this] { EditCurrentCell(); };
    g.OnClick = [this] { GridClick(); };
    g.OnChange = [this] { FDesignerForm->SetModified(true); };
    g.OnRowHeaderClick = [this](int, int) { RowHeaderClick(); };
    g.OnRowHeaderDblClick = [this] { EditRowBand(); };
    // The undo step is taken as the sizing begins, while the old sizes are still there to be
    // recorded.
    g.OnBeginSizingCell = [this] { Editor_AddUndoAction(rmacChangeCellSize); };
    g.OnKeyDown = [this](int& key, Qt::KeyboardModifiers modifiers) { GridKeyDown(key, modifiers); };
    // Runs before the cell changes, so the undo step holds the old content. A merged cell is
    // addressed by its top left position.
    g.OnBeforeChangeCell = [this](TRMGridEx*, TRMCellInfo* cell) {
        FDesignerForm->SetModified(true);
        if (cell != nullptr)
            AddCellUndo(cell->StartCol(), cell->StartRow());
    };
    // Marks the cell only if its row's band has a real, named data set and its view has a
    // DataField property; otherwise the earlier mark stays.
    g.OnDropDownField = [this](int col, int row) {
        if (FGrid == nullptr || !RMShowDropDownField() || !FieldListQualifies(row))
            return;
        TRMCellInfo* cell = FGrid->Cells(col, row);
        if (cell != nullptr && cell->View() != nullptr && cell->View()->HasProperty(QStringLiteral("DataField"))) {
            FGrid->CurrentCol = col;
            FGrid->CurrentRow = row;
        }
    };
    g.OnDropDownFieldClick = [this](bool dropDown, int x, int y) { DropDownFieldClick(dropDown, x, y); };
    // The answer decides whether a drop is accepted: the data must be a field reference and the
    // designer must be allowed to create objects.
    g.OnDragOver = [this](const QMimeData& data) {
        return data.hasFormat(QString::fromLatin1(RMFieldReferenceMimeType)) &&
               (FDesignerForm->DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontCreateObj)) == 0;
    };
    g.OnDragDrop = [this](const QMimeData& data, int x, int y) { FieldDropped(data, x, y); };
    g.OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        // A header press selects a whole row or column without a click of
        // the cells: the selection follows it here.
        if (button == Qt::LeftButton && FGridControl->HeaderClick())
            GridClick();
        // Menus open at screen positions, while the press is reported relative to the viewport.
        if (button == Qt::RightButton)
            ShowSelectionMenu(FGridControl->viewport()->mapToGlobal(QPoint(x, y)));
    };
}

void TRMGridReportPageEditor::ShowRowBandNames()
{
    TRMGridReportPage* page = GridPage();
    if (FGrid == nullptr || page == nullptr)
        return;
    const QStringList& names = RMBandNames();
    // Row 0 is the column header and is skipped. Rows at or beyond RowBandCount get an empty text,
    // as do rows without a band: with 8 rows and a count of 5, rows 1 to 4 are looked up and rows
    // 5 to 7 are blanked.
    for (int row = 1; row < FGrid->RowCount(); ++row) {
        TRMCellInfo* header = FGrid->Cells(0, row);
        if (header == nullptr)
            continue;
        const auto* band = row < page->RowBandCount()
                               ? dynamic_cast<const TRMCustomBandView*>(page->GetRowBandView(row))
                               : nullptr;
        header->SetText(band != nullptr ? names.value(int(band->BandType())) : QString());
    }
    FGrid->InvalidateGrid();
}

// --- objects and selection --------------------------------------------------------

const std::vector<TRMView*>* TRMGridReportPageEditor::Editor_PageObjects()
{
    // The list is a member refilled on every call, so a returned pointer shows the latest
    // contents, and a loop over it must not call this method again. The views are not owned. The
    // page's own objects come first, then the views of the cells.
    FPageObjectList.clear();
    TRMCustomPage* page = FDesignerForm->Page;
    if (page != nullptr)
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                FPageObjectList.push_back(view);
    if (FGrid != nullptr)
        RMWalkTopLeftCells(*FGrid, [this](TRMCellInfo& cell) {
            if (cell.View() != nullptr)
                FPageObjectList.push_back(cell.View());
        });
    return &FPageObjectList;
}

// Turns the grid's cell selection into the designer's object selection. A press on a header takes
// another path: it selects the row's band, or, without one, recounts what is still selected.
void TRMGridReportPageEditor::GridClick()
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.FBusy || FGrid == nullptr || FGrid->Col() < 1 || FGrid->Row() < 1)
        return;
    // While this is set, a nested GridClick or Editor_SelectionChanged returns at once.
    d.FBusy = true;
    TRMView* band = RowBand(FGrid->Row());
    ShowBandInBox(band);
    // Only a band with a real, named data set updates the remembered name; a click on any other
    // row keeps the previous one.
    if (const auto* master = dynamic_cast<const TRMBandMasterData*>(band);
        master != nullptr && !master->IsVirtualDataSet() && !master->DataSetName().isEmpty())
        RMLastDataSetName() = master->DataSetName();
    if (FGridControl->HeaderClick()) {
        // This path leaves before the scope guard below exists, so the flag has to be cleared by
        // hand.
        d.FBusy = false;
        if (band != nullptr) {
            d.InspSelectionChanged(band->Name());
            return;
        }
        // Without a band the designer keeps the objects it had selected, but
        // a command since the press (a deletion of lines, a merge) may have
        // freed some of them: the selection counts what is left and the
        // inspector shows that, never the freed cells.
        d.SelNum = 0;
        for (const TRMView* view : d.PageObjects())
            if (view->Selected)
                ++d.SelNum;
        d.ShowPosition();
        return;
    }
    {
        // The order inside matters: Editor_SelectionChanged does nothing while FBusy is set.
        // Running at the end of the block, it also sees the final SelNum.
        const platform::TScopeExit done([&] {
            d.FBusy = false;
            Editor_SelectionChanged(true);
        });
        d.UnSelectAll();
        const TRMGridRect sel = FGrid->Selection();
        for (int col = sel.Left; col <= sel.Right; ++col)
            for (int row = sel.Top; row <= sel.Bottom; ++row) {
                TRMCellInfo* cell = FGrid->Cells(col, row);
                // A merged cell turns up at every position it covers and is counted only at its
                // top left. One spanning columns 2 to 3 and rows 4 to 5 is met four times and
                // counted at column 2, row 4. If that corner lies outside the selection, the cell
                // isn't counted.
                if (cell != nullptr && cell->StartCol() == col && cell->StartRow() == row && cell->View() != nullptr) {
                    ++d.SelNum;
                    cell->View()->Selected = true;
                }
            }
    }
}

void TRMGridReportPageEditor::RowHeaderClick()
{
    TRMDesignerForm& d = *FDesignerForm;
    if (d.FBusy || FGrid == nullptr)
        return;
    // A row without a band leaves the selection as it is.
    if (TRMView* band = RowBand(FGrid->Row())) {
        d.UnSelectAll();
        d.SelNum = 1;
        band->Selected = true;
        d.ShowPosition();
    }
}

TRMView* TRMGridReportPageEditor::RowBand(int row) const
{
    const TRMGridReportPage* page = GridPage();
    // Rows outside the page's band list give null instead of an access out of range, so callers
    // may pass any row of the grid.
    if (page == nullptr || row < 0 || row >= page->RowBandCount())
        return nullptr;
    return page->GetRowBandView(row);
}

void TRMGridReportPageEditor::Editor_SetObjectsID()
{
    // Numbering starts afresh and runs through all pages with a single counter, so the ids depend
    // on the order of pages and objects.
    FDesignerForm->ObjID = 0;
    const TRMPages& pages = FDesignerForm->Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        TRMCustomPage* page = pages.Pages(p);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                FDesignerForm->SetObjectID(view);
    }
}

// Sums up the selection as one number: 0 for none, 8 for several objects, 1 for a band, 2 for a
// memo and 4 for anything else. The count is tested first, so two selected memos give 8, not 2.
int TRMGridReportPageEditor::SelectionKind() const
{
    const TRMDesignerForm& d = *FDesignerForm;
    if (FGrid == nullptr || d.SelNum == 0)
        return 0;
    if (d.SelNum > 1)
        return 8;
    const TRMCellInfo* cell = FGrid->Cells(FGrid->Col(), FGrid->Row());
    const TRMView* view = cell != nullptr ? cell->View() : nullptr;
    // A band picked by its row header is the selection, not the cell.
    for (const TRMView* object : const_cast<TRMGridReportPageEditor*>(this)->SelectedPageObjects())
        if (object->IsBand())
            return 1;
    if (dynamic_cast<const TRMCustomBandView*>(view) != nullptr)
        return 1;
    if (dynamic_cast<const TRMCustomMemoView*>(view) != nullptr)
        return 2;
    // A single selection whose current cell has no view ends here too, because both casts give
    // null.
    return 4;
}

// Looks only at the page's own objects and not at the cells' views; SelectionKind uses this to
// tell a band picked by its row header from the current cell.
std::vector<TRMView*> TRMGridReportPageEditor::SelectedPageObjects()
{
    std::vector<TRMView*> selected;
    if (TRMCustomPage* page = FDesignerForm->Page)
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)); view != nullptr && view->Selected)
                selected.push_back(view);
    return selected;
}

void TRMGridReportPageEditor::Editor_SelectionChanged(bool refreshInspector)
{
    TRMDesignerForm& d = *FDesignerForm;
    // FBusy blocks nested refreshes, while FSelectionHeld lets this editor suppress them for a
    // time of its own.
    if (d.FBusy || FSelectionHeld)
        return;
    d.FBusy = true;
    {
        // The inner block ends the busy state before ShowPosition runs, and clears it even if an
        // exception is thrown.
        const platform::TScopeExit done([&] { d.FBusy = false; });
        d.EnableControls();
        if (FGrid != nullptr) {
            const TRMGridRect sel = FGrid->Selection();
            // The bars show a single set of values, so the top left cell stands for the whole
            // selection.
            const TRMCellInfo* cell = FGrid->GetCellInfo(sel.Left, sel.Top);
            if (cell != nullptr)
                ShowCellInBars(*cell);
        }
    }
    if (refreshInspector)
        d.ShowPosition();
    if (FGrid != nullptr)
        FGrid->InvalidateRect(FGrid->Selection());
    Editor_ShowContent();
}

void TRMGridReportPageEditor::Editor_ShowPosition()
{
    if (!OnPageTab()) {
        ShowScriptPosition();
        return;
    }
    FDesignerForm->SetStatusText(1, QString());
    // With FInspBusy set the inspector is already being worked on, and filling it now would
    // interfere.
    if (!FDesignerForm->FInspBusy)
        Editor_FillInspFields();
}

void TRMGridReportPageEditor::Editor_ShowContent()
{
    TRMDesignerForm& d = *FDesignerForm;
    QString text;
    if (d.SelNum == 1) {
        const std::vector<TRMView*>& objects = d.PageObjects();
        // The index is checked against the list because nothing here guarantees that a selected
        // object was found. A band shows its name and kind, another view its name and first memo
        // line, such as "Memo1: Total".
        const int top = d.TopSelected();
        if (top >= 0 && top < int(objects.size())) {
            const TRMView* view = objects[size_t(top)];
            if (const auto* band = dynamic_cast<const TRMCustomBandView*>(view))
                text = view->Name() + QStringLiteral(": ") + RMBandNames().value(int(band->BandType()));
            else if (view->Memo()->Count() > 0)
                text = view->Name() + QStringLiteral(": ") + view->Memo()->Strings(0);
        }
    }
    // Also set when the text is empty, which clears the panel when nothing, or more than one
    // object, is selected.
    d.SetStatusText(2, text);
    if (FGrid != nullptr)
        if (const TRMCellInfo* cell = FGrid->GetCellInfo(FGrid->Col(), FGrid->Row()))
            ShowCellText(cell->Text());
}

void TRMGridReportPageEditor::Editor_OnInspGetObjects(platform::TStrings* list)
{
    list->Clear();
    const auto line = [](const QString& name, const QString& className) {
        // Padding never shortens a name. "Memo1" gets 7 blanks and the separator, so the class
        // name follows after 13 characters; a name of 15 characters stays whole and pushes the
        // class name to the right.
        return name.leftJustified(12) + QLatin1Char(' ') + className;
    };
    if (TRMCustomPage* page = FDesignerForm->Page)
        for (int i = 0; i < page->Count(); ++i)
            list->Add(line(page->Objects(i)->Name(), page->Objects(i)->ClassName()));
    const TRMPages& pages = FDesignerForm->Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p)
        list->Add(line(pages.Pages(p)->Name(), pages.Pages(p)->ClassName()));
    if (FGrid == nullptr)
        return;
    const TRMGridRect sel = FGrid->Selection();
    for (int col = sel.Left; col <= sel.Right; ++col)
        for (int row = sel.Top; row <= sel.Bottom; ++row) {
            TRMCellInfo* cell = FGrid->Cells(col, row);
            // Listing the cells selects nothing: the inspector refills its
            // list whenever it shows, and the designer's selection may be a
            // row's band by then.
            if (cell != nullptr && cell->StartCol() == col && cell->StartRow() == row && cell->View() != nullptr)
                list->Add(line(cell->View()->Name(), cell->View()->ClassName()));
        }
}

void TRMGridReportPageEditor::Editor_SelectObject(const QString& objectName)
{
    TRMDesignerForm& d = *FDesignerForm;
    // Names are compared without regard to case and the first match wins. Views are searched
    // before pages, so a view hides a page of the same name.
    for (TRMView* view : *Editor_PageObjects())
        if (view->Name().compare(objectName, Qt::CaseInsensitive) == 0) {
            d.UnSelectAll();
            d.SelNum = 1;
            view->Selected = true;
            Editor_SelectionChanged(true);
            return;
        }
    const TRMPages& pages = d.Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        if (pages.Pages(p)->Name().compare(objectName, Qt::CaseInsensitive) != 0)
            continue;
        // The page already shown needs no switch, just a refresh with a selection count of zero.
        if (p == d.FCurPage) {
            d.SelNum = 0;
            Editor_SelectionChanged(true);
        } else {
            d.SetCurPage(p);
        }
        return;
    }
}

void TRMGridReportPageEditor::Editor_OnInspAfterModify(platform::TObject*, const QString&, const platform::Variant&)
{
    TRMDesignerForm& d = *FDesignerForm;
    // The property just edited may have been the page's AutoCreateName, of which the grid keeps
    // its own setting.
    if (const TRMGridReportPage* page = GridPage(); page != nullptr && FGrid != nullptr)
        FGrid->SetAutoCreateName(page->AutoCreateName());
    d.SetModified(true);
    d.SetPageTabs();
    // False leaves out ShowPosition, since the change came from the inspector itself.
    Editor_SelectionChanged(false);
}

void TRMGridReportPageEditor::RefreshAfterEdit()
{
    if (FGrid != nullptr)
        FGrid->InvalidateGrid();
    // The selection's refresh fills the inspector when it can; filling it
    // twice cost as much as the command over a large selection.
    const TRMDesignerForm& d = *FDesignerForm;
    // These are the cases in which Editor_SelectionChanged would not fill the inspector: FBusy
    // makes it return early, FInspBusy stops Editor_ShowPosition, and off the page tabs the script
    // position is shown instead.
    if (d.FBusy || d.FInspBusy || !OnPageTab())
        Editor_FillInspFields();
    Editor_SelectionChanged(true);
}

void TRMGridReportPageEditor::EditCurrentCell()
{
    if (FGrid == nullptr)
        return;
    const TRMGridRect sel = FGrid->Selection();
    TRMCellInfo* cell = FGrid->GetCellInfo(sel.Left, sel.Top);
    if (cell == nullptr || cell->View() == nullptr)
        return;
    if (const auto* sub = dynamic_cast<const TRMSubReportView*>(cell->View())) {
        // SubPage is a page index kept in the view, so it can name a page that isn't there; valid
        // values run from 0 to the page count less one.
        if (sub->SubPage < 0 || sub->SubPage >= FDesignerForm->Report()->Pages().Count()) {
            platform::MessageBox(QStringLiteral("该子报表单元格所指的页不存在。"), QStringLiteral("确认"),
                                 platform::MB_OK | platform::MB_ICONINFORMATION);
            return;
        }
        // A band page replaces this editor and the grid the double click is
        // being delivered to.
        FDesignerForm->SetCurPageAfterEvent(sub->SubPage);
        return;
    }
    // Called before the view's editor opens, while the cell still has its old content; AfterChange
    // closes the pair.
    FDesignerForm->BeforeChange();
    cell->View()->ShowEditor();
    FDesignerForm->AfterChange();
    FGrid->InvalidateCell(cell->StartCol(), cell->StartRow());
}

void TRMGridReportPageEditor::Editor_SetFocus()
{
    if (FGrid != nullptr && FGridControl->isEnabled() && FGridControl->isVisible())
        FGridControl->setFocus();
}

// --- keys -----------------------------------------------------------------------

void TRMGridReportPageEditor::Editor_KeyDown(platform::TObject*, quint16& key, platform::TShiftState shift)
{
    // Only the modifier keys count, not the mouse buttons.
    const platform::TShiftState keys = shift & (platform::ssShift | platform::ssAlt | platform::ssCtrl);
    // The modifiers must match exactly: Ctrl+Shift+Insert is neither the copy nor the paste key.
    const bool shiftOnly = keys == platform::ssShift;
    // The window hands the keys over as virtual-key codes.
    if (key == platform::VK_F1 + 10 && keys == 0)
        ToggleInspector();
    if (key == platform::VK_RETURN && FontSizeBoxActive()) {
        // The key is passed by reference, so the caller sees 0 and has no Return left to act on.
        key = 0;
        ApplyFontSizeBox();
        return;
    }
    // Each shortcut also asks whether its command is possible at the moment, so a key can't do
    // what its button would refuse.
    if (key == platform::VK_DELETE && shiftOnly && CanCutNow())
        Editor_BtnCutClick(FDesignerForm);
    else if (key == platform::VK_INSERT && keys == platform::ssCtrl && CanCopyNow())
        Editor_BtnCopyClick(FDesignerForm);
    else if (key == platform::VK_INSERT && shiftOnly && CanPasteNow())
        Editor_BtnPasteClick(FDesignerForm);
}

// Unlike Editor_KeyDown, this gets Qt key codes. Setting the key to 0 tells the grid control that
// it has been dealt with.
void TRMGridReportPageEditor::GridKeyDown(int& key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::NoModifier) {
        // Return opens the editor only if the grid doesn't edit in place; with rmgoEditing on, the
        // key is left to the grid, while F2 opens the editor in both cases.
        if (key == Qt::Key_F2 ||
            ((key == Qt::Key_Return || key == Qt::Key_Enter) && FGrid != nullptr && !FGrid->HasOption(rmgoEditing))) {
            key = 0;
            EditCurrentCell();
        }
        return;
    }
    if (modifiers == Qt::AltModifier) {
        // Alt with an arrow changes sizes by one step: up and down act on rows by -1 and +1, left
        // and right on columns in the same way.
        const auto size = [&](bool rows, int delta) {
            key = 0;
            ChangeSizes(rows, delta);
        };
        switch (key) {
        case Qt::Key_Up: size(true, -1); break;
        case Qt::Key_Down: size(true, 1); break;
        case Qt::Key_Left: size(false, -1); break;
        case Qt::Key_Right: size(false, 1); break;
        default: break;
        }
    }
}

// --- page deletion ------------------------------------------------------------------

void TRMGridReportPageEditor::Editor_BtnDeletePageClick(platform::TObject*)
{
    TRMDesignerForm& d = *FDesignerForm;
    TRMPages& pages = d.Report()->Pages();
    if (d.DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontDeletePage))
        return;
    if (d.ShownPageMustStay())
        return;
    if (platform::MessageBox(RMLoadStr(47005), RMLoadStr(47006), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    d.SetModified(true);
    const int index = d.FCurPage;
    if (index < 0 || index >= pages.Count())
        return;
    // The grid belongs to the page, so the control and FGrid must let go of it before the page is
    // deleted. The designer's page and selection pointers below are cleared for the same reason.
    DisconnectGrid();
    d.FirstSelected = nullptr;
    d.SelNum = 0;
    d.Page = nullptr;
    pages.Delete(index);
    // Sub-report views hold page indexes, and a deletion moves the later pages down: with page 1
    // gone, the former page 3 is page 2.
    d.DoAlignmentSubReports(index);
    d.SetPageTabs();
    d.SetCurPage(0);
}

// --- template preview -----------------------------------------------------------------

void TRMGridReportPageEditor::Editor_MenuFilePreview1Click(platform::TObject*)
{
    // Shows the report as a bare template. The live report is saved to memory, stripped of bands
    // and script, shown, and then loaded back by the scope guard, so every change made in between
    // is temporary.
    TRMDesignerForm& d = *FDesignerForm;
    if (d.DesignerRestrictions() & RMDesignerRestrictionBit(rmdrDontPreviewReport))
        return;
    TRMReport& report = *d.Report();
    // The pages are about to be altered and reloaded, so the grid is released first; no grid event
    // may reach this editor while messages are processed. SetCurPage in the guard connects the
    // grid again.
    FGridControl->SetGrid(nullptr);
    SetGridHandlers(false);
    FGrid = nullptr;
    const bool modalPreview = report.ModalPreview();
    platform::ProcessMessages();
    report.SetModalPreview(true);
    d.FBusy = true;
    d.FInspBusy = true;
    d.Page = nullptr;
    // Noted before the stripping and the reload, which are not the user's changes, and put back at
    // the end.
    const bool modified = d.Modified();
    // The reloaded objects get back the ids they had before the preview.
    const std::vector<qint32> ids = RMNoteObjectIds(report);
    platform::TMemoryStream saved;
    // Stays false if saving throws. The guard then skips the reload, which would read an
    // incomplete stream over a report that is still unchanged.
    bool haveSaved = false;
    // Runs on exceptions too. The report is loaded first, so that SetCurPage finds the restored
    // pages, and the busy flags are cleared before it, because GridClick and
    // Editor_SelectionChanged do nothing while FBusy is set.
    const platform::TScopeExit restore([&] {
        if (haveSaved) {
            saved.SetPosition(0);
            report.LoadFromStream(saved);
            RMGiveObjectIdsBack(report, ids);
        }
        report.SetModalPreview(modalPreview);
        d.FInspBusy = false;
        d.FBusy = false;
        d.SetModified(modified);
        d.SetCurPage(d.FCurPage);
        Editor_SelectionChanged(true);
        platform::Screen().SetCursor(platform::crDefault);
        if (GridPage() != nullptr)
            Editor_SetFocus();
    });
    report.SaveToStream(saved);
    haveSaved = true;
    TRMPages& pages = report.Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        TRMCustomPage* page = pages.Pages(p);
        if (auto* gridPage = dynamic_cast<TRMGridReportPage*>(page)) {
            TRMGridEx& grid = *gridPage->Grid();
            // The rows let go of their bands before the loop further down deletes those from the
            // page; otherwise the rows would point to freed objects.
            for (int row = 1; row < gridPage->RowBandCount(); ++row)
                gridPage->SetRowBandView(row, nullptr);
            RMWalkTopLeftCells(grid, [](TRMCellInfo& cell) {
                if (auto* view = dynamic_cast<TRMReportView*>(cell.View()))
                    view->SetTextOnly(true);
            });
        }
        // Goes backwards because a deletion shifts the objects after it. Of three objects with a
        // band at 1, deleting it moves the one at 2 to 1, and that one has already been visited.
        for (int i = page->Count() - 1; i >= 0; --i) {
            auto* view = dynamic_cast<TRMView*>(page->Objects(i));
            if (view == nullptr)
                continue;
            if (view->IsBand())
                page->Delete(i);
            else if (auto* reportView = dynamic_cast<TRMReportView*>(view))
                reportView->SetTextOnly(true);
        }
    }
    // The template is shown without running its script; the text comes back with the reload.
    report.Script()->Clear();
    report.SetPreview(nullptr);
    report.ShowReport();
}

// --- page header and footer --------------------------------------------------------------

void TRMGridReportPageEditor::Editor_MenuFileHeaderFooterClick(platform::TObject*)
{
    TRMGridReportPage* page = GridPage();
    if (page == nullptr)
        return;
    TRMFormEditorHF form(FDesignerForm);
    form.LoadFrom(*page->PageHeaderMsg(), *page->PageFooterMsg(), *page->PageCaptionMsg());
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted)
        return;
    // The undo step is taken only once the dialog is accepted, and before SaveTo overwrites the
    // page, so cancelling leaves no step and undoing finds the old texts.
    Editor_AddUndoAction(rmacChangePage);
    form.SaveTo(*page->PageHeaderMsg(), *page->PageFooterMsg(), *page->PageCaptionMsg());
    FDesignerForm->SetModified(true);
}

// --- the field list --------------------------------------------------------------------------

bool TRMGridReportPageEditor::FieldListQualifies(int row) const
{
    // The cast also gives null for a row without a band. A true result proves that the row has a
    // master data band, and the static casts in DropDownFieldClick and FieldListChosen rely on
    // that.
    const auto* band = dynamic_cast<const TRMBandMasterData*>(RowBand(row));
    return band != nullptr && !band->IsVirtualDataSet() && !band->DataSetName().isEmpty();
}

void TRMGridReportPageEditor::DropDownFieldClick(bool dropDown, int x, int y)
{
    if (!dropDown || FGrid == nullptr || !RMShowDropDownField()) {
        FFieldListBox->hide();
        return;
    }
    if (!FieldListQualifies(FGrid->Row()))
        return;
    TRMCellInfo* cell = FGrid->GetCellInfo(FGrid->Col(), FGrid->Row());
    if (cell == nullptr)
        return;
    const platform::TRect r = FGridControl->GetCellRect(*cell);
    // Only the 16 pixel square in the cell's top right corner opens the list: with a right edge of
    // 200 and a top of 50, x must be within 184 to 200 and y within 50 to 66.
    if (x < r.Right - 16 || x > r.Right || y < r.Top || y > r.Top + 16)
        return;
    const auto* band = static_cast<const TRMBandMasterData*>(RowBand(FGrid->Row()));
    platform::TStringList fields;
    FDesignerForm->Report()->Dictionary()->GetDataSetFields(band->DataSetName(), fields);
    FFieldListBox->clear();
    for (int i = 0; i < fields.Count(); ++i)
        FFieldListBox->addItem(fields.Strings(i));
    // Preselects the field that the cell's first line names; a name that isn't in the data set
    // finds no item and selects none.
    if (cell->View() != nullptr && cell->View()->Memo()->Count() > 0) {
        QString field;
        RMExtractFieldName(cell->View()->Memo()->Strings(0), field);
        const QList<QListWidgetItem*> found = FFieldListBox->findItems(field, Qt::MatchExactly);
        if (!found.isEmpty())
            FFieldListBox->setCurrentItem(found.first());
    }
    const QPoint at = FGridControl->viewport()->mapTo(FDesignerForm, QPoint(r.Left, r.Top + 18));
    // The list starts 18 pixels below the cell's top, just under the drop-down square. It is as
    // wide as the column but at least 140: a column of 90 gives 140, one of 220 gives 220.
    FFieldListBox->setGeometry(at.x(), at.y(), std::max(140, FGrid->ColWidths(FGrid->Col())), 200);
    FFieldListBox->show();
    FFieldListBox->raise();
}

void TRMGridReportPageEditor::FieldListChosen(int index)
{
    // The grid takes the focus back first: a list that goes with the focus
    // passes it along the window's chain to the toolbars' size box, whose
    // end of editing, once left, applied the shown size as a second step.
    if (FFieldListBox->hasFocus() || FDesignerForm->focusWidget() == FFieldListBox)
        FGridControl->setFocus();
    FFieldListBox->hide();
    // Checked again because the current row or its band may have changed since the list was
    // opened.
    if (FGrid == nullptr || index < 0 || !FieldListQualifies(FGrid->Row()))
        return;
    TRMCellInfo* cell = FGrid->GetCellInfo(FGrid->Col(), FGrid->Row());
    if (cell == nullptr || cell->View() == nullptr)
        return;
    const auto* band = static_cast<const TRMBandMasterData*>(RowBand(FGrid->Row()));
    const QString field = FFieldListBox->item(index)->text();
    QString reference;
    // Leaves before the undo step, so a field that yields no reference changes nothing.
    if (!RMFieldReference(band->DataSetName(), field, reference))
        return;
    AddCellUndo(cell->StartCol(), cell->StartRow());
    FDesignerForm->SetModified(true);
    // The property is set by name, so any view that publishes DataField can take the field; a memo
    // is also marked as holding nothing but a field.
    RMSetPublishedPropValue(cell->View(), QStringLiteral("DataField"), reference);
    if (auto* memo = dynamic_cast<TRMCustomMemoView*>(cell->View()))
        memo->SetDBFieldOnly(true);
    FDesignerForm->AfterChange();
    FGrid->InvalidateCell(cell->StartCol(), cell->StartRow());
}

void TRMGridReportPageEditor::FieldDropped(const QMimeData& data, int x, int y)
{
    if (FGrid == nullptr)
        return;
    const platform::TPoint at = FGridControl->MouseCoord(x, y);
    // Column 0 and row 0 are the headers, and neither takes a field.
    if (at.X <= 0 || at.Y <= 0)
        return;
    TRMCellInfo* cell = FGrid->GetCellInfo(at.X, at.Y);
    if (cell == nullptr || dynamic_cast<TRMCustomMemoView*>(cell->View()) == nullptr)
        return;
    // Any program can drag data of the type: a reference that would not
    // read back as the same field is refused.
    const QString reference = QString::fromUtf8(data.data(QString::fromLatin1(RMFieldReferenceMimeType)));
    if (reference.isEmpty() || !RMFieldReferenceReadsBack(reference)) {
        RMRefuseFieldReference(reference);
        return;
    }
    // The target becomes the selection before the change begins, with its whole merged extent.
    // GridClick then brings the designer's selected objects into line.
    if (FGrid->Col() != cell->StartCol() || FGrid->Row() != cell->StartRow()) {
        FGrid->SetSelection({cell->StartCol(), cell->StartRow(), cell->EndCol(), cell->EndRow()});
        GridClick();
    }
    FDesignerForm->BeforeChange();
    // The brackets make the text an expression: a reference A.B is stored as [A.B].
    cell->SetText(QLatin1Char('[') + reference + QLatin1Char(']'));
    static_cast<TRMCustomMemoView*>(cell->View())->SetDBFieldOnly(true);
    FGrid->InvalidateCell(cell->StartCol(), cell->StartRow());
    FDesignerForm->AfterChange();
}

// --- registration ----------------------------------------------------------------------------

void RMRegisterGridPageEditor()
{
    // The factory is stored under the editor's class name and the page class is tied to that name
    // below, so both calls must use the same constant. Each call gives the caller a new editor to
    // own.
    RMRegisterPageEditorFactory(kEditorClass, [](platform::TComponent* owner, TRMDesignerForm* form) {
        return std::make_unique<TRMGridReportPageEditor>(owner, form);
    });
    RMRegisterPageEditor(kPageClass, kEditorClass);
    RMRegisterPageTool(QStringLiteral("45945"), QStringLiteral("28"), true, kPageClass);
    RMSetGridEditorUnitType(TRMUnitType::rmutScreenPixels);
}

void RMUnregisterGridPageEditor()
{
    RMUnregisterPageEditorFactory(kEditorClass);
}

} // namespace zivurozuzidev
