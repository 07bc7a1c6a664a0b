#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_replay.h"
#include "zivurozuzidev/gridreport/editor/grid_editor_parts.h"
#include "zivurozuzidev/gridreport/editor/grid_page_bars.h"
#include "zivurozuzidev/gridreport/editor/grid_page_editor.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"

#include <algorithm>

// The grid page editor's undo and redo steps and its cell and page
// clipboard. Images of cells, grids and pages are deflated at the fastest
// level; the sizes image is small and kept plain.
namespace zivurozuzidev {

namespace {

// The cells an edit step saved, by row and column. A grid step whose
// command turned cells into sub-reports made their pages (MadePages): its
// undo takes them away, and the redo step keeps them in Pages to put back.
class TRMGridUndoObject : public TRMRemovedPages {
public:
    std::vector<qint32> Rows;
    std::vector<qint32> Cols;
    bool MadePages = false;
};

// The pages the grid's sub-report cells show, each once, in order.
std::vector<int> SubReportPages(TRMGridEx& grid)
{
    std::vector<int> pages;
    RMWalkTopLeftCells(grid, [&](TRMCellInfo& cell) {
        if (const auto* sub = dynamic_cast<const TRMSubReportView*>(cell.View()); sub != nullptr && sub->SubPage >= 0)
            pages.push_back(sub->SubPage);
    });
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

const QString kDamaged = QStringLiteral("撤销记录已损坏");

// A pasted sub-report cell shows the page its original showed, where that
// page stands now. A page deleted since refuses the paste, and so do the
// grid's own page and a page that prints it: the cell would print inside
// itself without end.
void CheckPastedSubReport(TRMDesignerForm& d, const QByteArray& block, TRMView& view)
{
    auto* sub = dynamic_cast<TRMSubReportView*>(&view);
    if (sub == nullptr || sub->SubPage < 0)
        return;
    const TRMPages& pages = d.Report()->Pages();
    if (!d.CopiedPages.Follow(block, view) || sub->SubPage >= pages.Count())
        throw ERMInvalidGridOperation(QStringLiteral("复制的子报表单元格显示的页已不在报表中，未粘贴。"));
    if (RMPageShowsPage(pages, sub->SubPage, d.FCurPage))
        throw ERMInvalidGridOperation(
            QStringLiteral("子报表单元格不能显示页“%1”：该页就是单元格所在的页或显示该页，打印时会无限嵌套，未粘贴。")
                .arg(pages.Pages(sub->SubPage)->Name()));
}

bool UndoSwitchedOff()
{
    const TRMDesigner* component = RMActiveDesignerComponent();
    return component != nullptr && !component->UseUndoRedo();
}

// An object's entry: kind, class name, the byte length of its record and
// the record, so a reader can pass over an entry it has no object for. head
// holds what goes before the entry (a cell's row and column, an object's
// id) and goes out with the entry's start.
void WriteViewEntry(TRMRecordWriter& head, platform::TStream& stream, TRMView& view)
{
    head.Byte(view.Typ);
    head.String(view.ClassName());
    head.Int32(0);
    head.Flush();
    const qint64 lengthAt = stream.Position() - 4;
    view.StreamMode = TRMStreamMode::rmsmDesigning;
    view.SaveToStream(stream);
    const qint64 end = stream.Position();
    stream.SetPosition(lengthAt);
    RMWriteInt32(stream, qint32(end - lengthAt - 4));
    stream.SetPosition(end);
}

struct TViewEntry {
    quint8 Typ = 0;
    QString ClassName;
    qint64 Start = 0;
    qint64 End = 0;
};

// in stands at the entry; the stream is left at the entry's record.
TViewEntry ReadViewEntryHead(TRMRecordReader& in, platform::TStream& stream)
{
    TViewEntry entry;
    entry.Typ = in.Byte();
    entry.ClassName = in.String();
    const qint32 length = in.Int32();
    in.Done();
    entry.Start = stream.Position();
    if (length < 0 || length > stream.Size() - entry.Start)
        throw platform::EReadError(kDamaged);
    entry.End = entry.Start + length;
    return entry;
}

// Reads an entry's record into view and leaves the stream after the entry.
void LoadViewEntry(platform::TStream& stream, const TViewEntry& entry, TRMView& view)
{
    view.NeedCreateName = false;
    view.StreamMode = TRMStreamMode::rmsmDesigning;
    view.LoadFromStream(stream);
    stream.SetPosition(entry.End);
}

TRMView* FindByID(TRMCustomPage& page, qint32 id)
{
    for (int i = 0; i < page.Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(page.Objects(i)); view != nullptr && view->ObjectID == id)
            return view;
    return nullptr;
}

void Compress(platform::TMemoryStream& image, TRMUndoRec& rec)
{
    rec.Stream = std::make_unique<platform::TMemoryStream>();
    image.SetPosition(0);
    RMCompressStream(image, *rec.Stream, 1);
}

std::unique_ptr<platform::TMemoryStream> Inflate(const TRMUndoRec& rec)
{
    if (!rec.Stream)
        throw platform::EReadError(kDamaged);
    auto image = std::make_unique<platform::TMemoryStream>();
    rec.Stream->SetPosition(0);
    RMDecompressStream(*rec.Stream, *image);
    image->SetPosition(0);
    return image;
}

// The grid's sub-report cells, as a step saves them or loads them back.
void NoteCellSubPages(TRMUndoRec& rec, TRMGridEx& grid)
{
    RMWalkTopLeftCells(grid, [&](TRMCellInfo& cell) {
        if (cell.View() != nullptr)
            RMNoteSubPage(rec, *cell.View());
    });
}

void FollowCellSubPages(const TRMUndoRec& rec, TRMGridEx& grid)
{
    RMWalkTopLeftCells(grid, [&](TRMCellInfo& cell) {
        if (cell.View() != nullptr)
            RMFollowSubPage(rec, *cell.View());
    });
}

// The grid and the band each row is assigned to, by name.
void WriteGridImage(platform::TStream& stream, TRMGridReportPage& page)
{
    page.Grid()->SaveToStream(stream);
    RMWriteInt32(stream, page.RowBandCount());
    for (int row = 0; row < page.RowBandCount(); ++row) {
        const TRMView* band = page.GetRowBandView(row);
        RMWriteString(stream, band != nullptr ? band->Name() : QString());
    }
}

void ReadGridImage(platform::TStream& stream, TRMGridReportPage& page)
{
    page.Grid()->LoadFromStream(stream);
    const qint32 count = RMReadInt32(stream);
    if (count < 0 || count > stream.Size())
        throw platform::EReadError(kDamaged);
    for (int row = 0; row < count; ++row) {
        const QString name = RMReadString(stream);
        if (row == 0 || row >= page.RowBandCount())
            continue;
        const int index = name.isEmpty() ? -1 : page.IndexOf(name);
        auto* band = index >= 0 ? dynamic_cast<TRMView*>(page.Objects(index)) : nullptr;
        page.SetRowBandView(row, band != nullptr && band->IsBand() ? band : nullptr);
    }
}

} // namespace

// --- writing a step -------------------------------------------------------------------

void TRMGridReportPageEditor::Editor_AddUndoAction(TRMUndoAction action)
{
    if (UndoSwitchedOff())
        return;
    FDesignerForm->ClearRedoBuffer();
    AddAction(FDesignerForm->UndoBuffer, action, nullptr);
    FDesignerForm->EnableControls();
}

void TRMGridReportPageEditor::NoteLastStepMadePages()
{
    TRMUndoBuffer& buffer = FDesignerForm->UndoBuffer;
    if (buffer.Length() == 0 || buffer.Last().Action != rmacChangeGrid)
        return;
    if (auto* own = dynamic_cast<TRMGridUndoObject*>(buffer.Last().AddObj.get()))
        own->MadePages = true;
}

void TRMGridReportPageEditor::AddCellUndo(int col, int row)
{
    if (UndoSwitchedOff() || FGrid == nullptr)
        return;
    TRMUndoRec cells;
    auto named = std::make_unique<TRMGridUndoObject>();
    named->Rows.push_back(row);
    named->Cols.push_back(col);
    cells.AddObj = std::move(named);
    FDesignerForm->ClearRedoBuffer();
    AddAction(FDesignerForm->UndoBuffer, rmacEdit, &cells);
    FDesignerForm->EnableControls();
}

void TRMGridReportPageEditor::AddAction(TRMUndoBuffer& buffer, TRMUndoAction action, const TRMUndoRec* source)
{
    if (FUndoBusy)
        return;
    TRMGridReportPage* page = GridPage();
    if (page == nullptr)
        return;
    FUndoBusy = true;
    const platform::TScopeExit done([this] {
        FUndoBusy = false;
        FDesignerForm->SetModified(true);
    });
    TRMUndoRec rec;
    rec.Action = action;
    rec.Page = FDesignerForm->FCurPage;
    rec.AddObj = std::make_unique<TRMGridUndoObject>();
    switch (action) {
    case rmacChangeCellSize: {
        TRMGridEx& grid = *page->Grid();
        rec.Stream = std::make_unique<platform::TMemoryStream>();
        RMWriteInt32(*rec.Stream, grid.RowCount());
        RMWriteInt32(*rec.Stream, grid.ColCount());
        for (int row = 1; row < grid.RowCount(); ++row)
            RMWriteInt32(*rec.Stream, grid.RowHeights(row));
        for (int col = 1; col < grid.ColCount(); ++col)
            RMWriteInt32(*rec.Stream, grid.ColWidths(col));
        break;
    }
    case rmacChangeGrid: {
        platform::TMemoryStream image;
        WriteGridImage(image, *page);
        Compress(image, rec);
        NoteCellSubPages(rec, *page->Grid());
        break;
    }
    case rmacChangePage: {
        platform::TMemoryStream image;
        WritePageImage(image, false);
        Compress(image, rec);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                RMNoteSubPage(rec, *view);
        NoteCellSubPages(rec, *page->Grid());
        break;
    }
    default:
        // Every other step saves cells and objects as they are now.
        rec.Action = rmacEdit;
        FillEditRecord(rec, source);
        break;
    }
    buffer.Add(std::move(rec));
}

void TRMGridReportPageEditor::FillEditRecord(TRMUndoRec& rec, const TRMUndoRec* source)
{
    TRMGridReportPage& page = *GridPage();
    TRMGridEx& grid = *page.Grid();
    auto& named = static_cast<TRMGridUndoObject&>(*rec.AddObj);
    platform::TMemoryStream image;
    const auto writeCell = [&](TRMCellInfo& cell) {
        TRMRecordWriter head(image);
        head.Int32(cell.StartRow());
        head.Int32(cell.StartCol());
        WriteViewEntry(head, image, *cell.View());
        RMNoteSubPage(rec, *cell.View());
        named.Rows.push_back(cell.StartRow());
        named.Cols.push_back(cell.StartCol());
    };
    RMWriteInt32(image, 0);
    int cells = 0;
    const auto* sourceCells = source != nullptr ? dynamic_cast<const TRMGridUndoObject*>(source->AddObj.get()) : nullptr;
    if (sourceCells != nullptr) {
        for (size_t i = 0; i < sourceCells->Rows.size(); ++i) {
            TRMCellInfo* cell = grid.GetCellInfo(sourceCells->Cols[i], sourceCells->Rows[i]);
            if (cell != nullptr && cell->View() != nullptr) {
                writeCell(*cell);
                ++cells;
            }
        }
    } else if (source == nullptr) {
        RMWalkTopLeftCells(grid, [&](TRMCellInfo& cell) {
            if (cell.View() != nullptr && cell.View()->Selected) {
                writeCell(cell);
                ++cells;
            }
        });
    }
    std::vector<TRMView*> objects;
    if (source != nullptr) {
        for (const qint32 id : source->ObjectIDs)
            if (TRMView* view = FindByID(page, id))
                objects.push_back(view);
    } else {
        objects = SelectedPageObjects();
    }
    RMWriteInt32(image, qint32(objects.size()));
    for (TRMView* view : objects) {
        TRMRecordWriter head(image);
        head.Int32(view->ObjectID);
        WriteViewEntry(head, image, *view);
        RMNoteSubPage(rec, *view);
        rec.ObjectIDs.push_back(view->ObjectID);
    }
    image.SetPosition(0);
    RMWriteInt32(image, cells);
    Compress(image, rec);
}

void TRMGridReportPageEditor::WritePageImage(platform::TStream& stream, bool skipSubReports)
{
    TRMGridReportPage& page = *GridPage();
    std::vector<TRMView*> objects;
    for (int i = 0; i < page.Count(); ++i)
        if (auto* view = dynamic_cast<TRMView*>(page.Objects(i));
            view != nullptr && !(skipSubReports && dynamic_cast<TRMSubReportView*>(view) != nullptr))
            objects.push_back(view);
    RMWriteInt32(stream, qint32(objects.size()));
    for (TRMView* view : objects) {
        TRMRecordWriter head(stream);
        head.Int32(view->ObjectID);
        WriteViewEntry(head, stream, *view);
    }
    page.SaveToStream(stream);
}

void TRMGridReportPageEditor::ReadPageImage(platform::TStream& stream, bool dropSubReports, const TRMUndoRec* step)
{
    TRMGridReportPage& page = *GridPage();
    const qint32 count = RMReadInt32(stream);
    if (count < 0 || count > stream.Size())
        throw platform::EReadError(kDamaged);
    // Everything is read before the page changes, so a damaged image leaves
    // the page as it was.
    std::vector<std::unique_ptr<TRMView>> objects;
    for (qint32 i = 0; i < count; ++i) {
        TRMRecordReader in(stream);
        const qint32 id = in.Int32();
        const TViewEntry entry = ReadViewEntryHead(in, stream);
        std::unique_ptr<TRMView> view = RMCreateObject(entry.Typ, entry.ClassName);
        if (!view)
            throw platform::EReadError(kDamaged);
        LoadViewEntry(stream, entry, *view);
        view->ObjectID = id;
        if (step != nullptr)
            RMFollowSubPage(*step, *view);
        if (!(dropSubReports && dynamic_cast<TRMSubReportView*>(view.get()) != nullptr))
            objects.push_back(std::move(view));
    }
    const qint64 pageRecord = stream.Position();
    if (FGrid != nullptr)
        FGridControl->FreeEditor();
    FDesignerForm->UnSelectAll();
    FDesignerForm->FirstSelected = nullptr;
    page.Clear();
    for (std::unique_ptr<TRMView>& view : objects)
        page.AddObject(std::move(view));
    stream.SetPosition(pageRecord);
    page.LoadFromStream(stream);
    if (step != nullptr)
        FollowCellSubPages(*step, *page.Grid());
    page.AfterLoad();
}

// --- undo and redo ---------------------------------------------------------------------

void TRMGridReportPageEditor::Editor_BtnUndoClick(platform::TObject*)
{
    if (RunScriptCommand(TScriptCommand::Undo))
        return;
    ReplayStep(FDesignerForm->UndoBuffer);
}

void TRMGridReportPageEditor::Editor_BtnRedoClick(platform::TObject*)
{
    if (RunScriptCommand(TScriptCommand::Redo))
        return;
    ReplayStep(FDesignerForm->RedoBuffer);
}

void TRMGridReportPageEditor::ReplayStep(TRMUndoBuffer& buffer)
{
    // A step of another page is replayed by that page's editor, after this
    // command: this one may be gone by then.
    const bool here = buffer.Length() == 0 || buffer.Last().Page == FDesignerForm->FCurPage;
    UndoAction(buffer);
    if (!here)
        return;
    // The replayed cells and objects are new: the window's selection is
    // taken from the grid's again. Taking it, the refresh and AfterChange
    // each show the selection, which fills the inspector over every
    // selected cell; it is shown once, by AfterChange.
    {
        FSelectionHeld = true;
        const platform::TScopeExit held([this] { FSelectionHeld = false; });
        GridClick();
        RefreshAfterEdit();
    }
    FDesignerForm->AfterChange();
}

void TRMGridReportPageEditor::UndoAction(TRMUndoBuffer& buffer)
{
    TRMDesignerForm& d = *FDesignerForm;
    if (UndoSwitchedOff() || buffer.Length() == 0)
        return;
    const bool undoing = &buffer == &d.UndoBuffer;
    TRMUndoBuffer& other = undoing ? d.RedoBuffer : d.UndoBuffer;
    // A step of another page is replayed on its page, so the command always
    // does what it shows; the switch frees this editor, so it comes after
    // this command.
    if (buffer.Last().Page != d.FCurPage) {
        RMReplayStepOnItsPage(d, undoing);
        return;
    }
    TRMGridReportPage* page = GridPage();
    if (page == nullptr)
        return;
    FGridControl->FreeEditor();
    TRMUndoRec rec = buffer.TakeLast();
    const platform::TScopeExit release([&] {
        RMReleaseAction(rec);
        d.EnableControls();
    });
    switch (rec.Action) {
    case rmacEdit:
        AddAction(other, rmacEdit, &rec);
        ApplyEditRecord(rec);
        break;
    case rmacChangeCellSize: {
        AddAction(other, rmacChangeCellSize, nullptr);
        platform::TMemoryStream& image = *rec.Stream;
        image.SetPosition(0);
        TRMGridEx& grid = *page->Grid();
        const qint32 rows = RMReadInt32(image);
        const qint32 cols = RMReadInt32(image);
        if (rows < 1 || cols < 1 || (qint64(rows) + cols) * 4 + 8 > image.Size() + 8)
            throw platform::EReadError(kDamaged);
        grid.SetRowCount(rows);
        grid.SetColCount(cols);
        for (int row = 1; row < rows; ++row)
            grid.SetRowHeights(row, RMReadInt32(image));
        for (int col = 1; col < cols; ++col)
            grid.SetColWidths(col, RMReadInt32(image));
        break;
    }
    case rmacChangeGrid: {
        const int steps = other.Length();
        AddAction(other, rmacChangeGrid, nullptr);
        auto* counter = other.Length() > steps ? dynamic_cast<TRMGridUndoObject*>(other.Last().AddObj.get()) : nullptr;
        auto* own = dynamic_cast<TRMGridUndoObject*>(rec.AddObj.get());
        const std::unique_ptr<platform::TMemoryStream> image = Inflate(rec);
        TRMGridEx& grid = *page->Grid();
        const int width = grid.Width();
        const int height = grid.Height();
        const platform::TScopeExit after([&] {
            grid.SetBounds(width, height);
            ShowRowBandNames();
        });
        d.UnSelectAll();
        const std::vector<int> shown = SubReportPages(grid);
        ReadGridImage(*image, *page);
        FollowCellSubPages(rec, grid);
        // Undoing it: the pages its sub-report cells made go with them, the
        // last first so that the others keep their places.
        if (own != nullptr && own->MadePages && counter != nullptr) {
            const std::vector<int> kept = SubReportPages(grid);
            for (auto it = shown.rbegin(); it != shown.rend(); ++it)
                if (!std::binary_search(kept.begin(), kept.end(), *it))
                    if (std::unique_ptr<TRMRemovedPage> removed = RMTakePageAway(d, *it))
                        counter->Pages.push_back(std::move(removed));
        }
        // Redoing a step that made pages: they come back after the cells,
        // which show them after the last page until then, at their places.
        if (own != nullptr && !own->Pages.empty()) {
            for (auto it = own->Pages.rbegin(); it != own->Pages.rend(); ++it)
                RMPutPageBack(d, **it);
            if (counter != nullptr)
                counter->MadePages = true;
        }
        break;
    }
    case rmacChangePage: {
        AddAction(other, rmacChangePage, nullptr);
        const std::unique_ptr<platform::TMemoryStream> image = Inflate(rec);
        ReadPageImage(*image, false, &rec);
        ConnectGrid();
        FillBandBox();
        break;
    }
    default:
        AddAction(other, rmacEdit, nullptr);
        break;
    }
}

void TRMGridReportPageEditor::ApplyEditRecord(const TRMUndoRec& rec)
{
    TRMGridReportPage& page = *GridPage();
    TRMGridEx& grid = *page.Grid();
    const std::unique_ptr<platform::TMemoryStream> image = Inflate(rec);
    const qint32 cells = RMReadInt32(*image);
    if (cells < 0 || cells > image->Size())
        throw platform::EReadError(kDamaged);
    for (qint32 i = 0; i < cells; ++i) {
        TRMRecordReader in(*image);
        const qint32 row = in.Int32();
        const qint32 col = in.Int32();
        const TViewEntry entry = ReadViewEntryHead(in, *image);
        TRMCellInfo* cell = grid.GetCellInfo(col, row);
        // A cell no longer there (the grid shrank since) is read past.
        if (cell == nullptr || cell->StartCol() != col || cell->StartRow() != row) {
            image->SetPosition(entry.End);
            continue;
        }
        cell->ReCreateView(entry.Typ, entry.ClassName);
        if (cell->View() == nullptr)
            throw platform::EReadError(kDamaged);
        LoadViewEntry(*image, entry, *cell->View());
        RMFollowSubPage(rec, *cell->View());
    }
    // One repaint of the grid: a box per cell costs a walk along both axes
    // each, which over a whole page's cells took longer than the step.
    if (cells > 0)
        grid.InvalidateGrid();
    const qint32 objects = RMReadInt32(*image);
    if (objects < 0 || objects > image->Size())
        throw platform::EReadError(kDamaged);
    for (qint32 i = 0; i < objects; ++i) {
        TRMRecordReader in(*image);
        const qint32 id = in.Int32();
        const TViewEntry entry = ReadViewEntryHead(in, *image);
        // An object that has left the page since is read past.
        if (TRMView* view = FindByID(page, id)) {
            LoadViewEntry(*image, entry, *view);
            view->ObjectID = id;
            RMFollowSubPage(rec, *view);
        } else {
            image->SetPosition(entry.End);
        }
    }
}

// --- the cell clipboard ---------------------------------------------------------------------

bool TRMGridReportPageEditor::CanCutNow() const
{
    return OnPageTab() && FGrid != nullptr && FGrid->CanCut();
}

bool TRMGridReportPageEditor::CanCopyNow() const
{
    return OnPageTab() && FGrid != nullptr && FGrid->CanCopy();
}

bool TRMGridReportPageEditor::CanPasteNow() const
{
    return OnPageTab() && FGrid != nullptr && FGrid->CanPaste();
}

void TRMGridReportPageEditor::Editor_BtnCutClick(platform::TObject*)
{
    if (RunScriptCommand(TScriptCommand::Cut) || FGrid == nullptr)
        return;
    Editor_AddUndoAction(rmacChangeGrid);
    FDesignerForm->CopiedPages.Note(FGrid->CutCells(FGrid->Selection()), FDesignerForm->Report()->Pages().Count());
    RefreshAfterEdit();
}

void TRMGridReportPageEditor::Editor_BtnCopyClick(platform::TObject*)
{
    if (RunScriptCommand(TScriptCommand::Copy))
        return;
    if (FGrid != nullptr)
        FDesignerForm->CopiedPages.Note(FGrid->CopyCells(FGrid->Selection()),
                                        FDesignerForm->Report()->Pages().Count());
    Editor_EnableControls();
}

void TRMGridReportPageEditor::Editor_BtnPasteClick(platform::TObject*)
{
    if (RunScriptCommand(TScriptCommand::Paste) || FGrid == nullptr)
        return;
    const QByteArray block = FGrid->ClipboardBlock();
    if (block.isEmpty())
        return;
    TRMDesignerForm& d = *FDesignerForm;
    const int steps = d.UndoBuffer.Length();
    Editor_AddUndoAction(rmacChangeGrid);
    const TRMGridRect sel = FGrid->Selection();
    try {
        FGrid->PasteBlock(platform::TPoint{sel.Left, sel.Top}, block,
                          [&d, &block](TRMView& view) { CheckPastedSubReport(d, block, view); });
    } catch (const platform::Exception& error) {
        // Nothing was pasted: the step taken for it goes again.
        if (d.UndoBuffer.Length() > steps) {
            TRMUndoRec dropped = d.UndoBuffer.TakeLast();
            RMReleaseAction(dropped);
        }
        platform::MessageBox(error.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    FGrid->CreateViewsName();
    FGrid->InvalidateGrid();
    // The pasted cells are the grid's selection now, whatever header the
    // last press hit: they become the designer's selection and what the
    // inspector shows, in place of the cells the paste freed.
    FGridControl->ForgetHeaderClick();
    GridClick();
}

// --- the page clipboard -----------------------------------------------------------------------

void TRMGridReportPageEditor::CopyPage()
{
    if (GridPage() == nullptr)
        return;
    FPageStream->Clear();
    WritePageImage(*FPageStream, false);
    Editor_EnableControls();
}

void TRMGridReportPageEditor::PastePage()
{
    TRMGridReportPage* page = GridPage();
    if (page == nullptr || FPageStream->Size() == 0)
        return;
    TRMDesignerForm& d = *FDesignerForm;
    const QString name = page->Name();
    Editor_AddUndoAction(rmacChangePage);
    FPageStream->SetPosition(0);
    ReadPageImage(*FPageStream, true, nullptr);
    page->SetName(name);
    ConnectGrid();
    d.SetModified(true);
    FillBandBox();
    GridClick();
    d.SetObjectsID();
    ShowRowBandNames();
}

} // namespace zivurozuzidev
