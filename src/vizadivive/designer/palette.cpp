/*
 * Turns the registry of report objects into toolbar buttons, and clicks on them into objects and
 * bands on the current page. An object click only hands the workspace a class and a size;
 * InsertObject later reads that insertion back with its position and creates the object. Bands
 * skip that step, since InsertBand creates them at once. Both leave the new object as the sole
 * selection, which AddChildBand relies on. The formatting bars work apart from this: their
 * controls carry tag numbers, and one handler applies the chosen tag to the selected objects.
 */
#include "vizadivive/designer/palette.h"

#include "platform/formatting.h"
#include "platform/image_list.h"
#include "vizadivive/designer/designer_component.h"
#include "vizadivive/designer/designer_form.h"
#include "vizadivive/designer/designer_prompts.h"
#include "vizadivive/designer/designer_workspace.h"
#include "vizadivive/model/bands.h"
#include "vizadivive/model/dialog_component.h"
#include "vizadivive/model/dialog_control.h"
#include "vizadivive/model/dot_matrix.h"
#include "vizadivive/model/fills.h"
#include "vizadivive/model/frame.h"
#include "vizadivive/model/memo_view.h"
#include "vizadivive/model/object_registry.h"
#include "vizadivive/model/pages.h"
#include "vizadivive/model/report.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/model/utils.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace vizadivive {

namespace {

// Falls back to an empty icon when there is no image list or the index lies outside it, so a
// registry entry without a usable image still gets a button.
QIcon ObjectIcon(int index)
{
    platform::TImageList* images = frxResources().ObjectImages();
    if (images == nullptr || index < 0 || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

// Tries the resource text of the hint first, then the class name. Only an entry with neither,
// which is a category, shows its category name.
QString EntryHint(const TfrxObjectItem& item)
{
    if (!item.ButtonHint.isEmpty())
        return frxResources().Get(item.ButtonHint);
    if (item.ClassRef != nullptr)
        return item.ClassRef->ClassName();
    return item.CategoryName;
}

// The band classes of the bands menu by tag modulo 100.
const platform::TClassInfo* BandClass(int kind)
{
    // These numbers are shared with the menu tags, with kOnce in PrepareBandsPopup and with the
    // literal 14 in AddChildBand, so renumbering a case means changing those too. An unknown
    // number gives null, and InsertBand then does nothing.
    switch (kind) {
    case 0: return &TfrxReportTitle::StaticClassInfo();
    case 1: return &TfrxReportSummary::StaticClassInfo();
    case 2: return &TfrxPageHeader::StaticClassInfo();
    case 3: return &TfrxPageFooter::StaticClassInfo();
    case 4: return &TfrxHeader::StaticClassInfo();
    case 5: return &TfrxFooter::StaticClassInfo();
    case 6: return &TfrxMasterData::StaticClassInfo();
    case 7: return &TfrxDetailData::StaticClassInfo();
    case 8: return &TfrxSubdetailData::StaticClassInfo();
    case 9: return &TfrxDataBand4::StaticClassInfo();
    case 10: return &TfrxDataBand5::StaticClassInfo();
    case 11: return &TfrxDataBand6::StaticClassInfo();
    case 12: return &TfrxGroupHeader::StaticClassInfo();
    case 13: return &TfrxGroupFooter::StaticClassInfo();
    case 14: return &TfrxChild::StaticClassInfo();
    case 15: return &TfrxColumnHeader::StaticClassInfo();
    case 16: return &TfrxColumnFooter::StaticClassInfo();
    case 17: return &TfrxOverlay::StaticClassInfo();
    default: return nullptr;
    }
}

// The starting height of a horizontal band or width of a vertical one, in pixels at 96 per inch.
// Each unit gets a round figure of its own: 6 mm is 6 * 3.77953 = 22.67718 pixels, 0.3 inch is
// 28.8, and one character row is 17.
double BandSize(TfrxDesignerUnits units)
{
    switch (units) {
    case TfrxDesignerUnits::duCM: return 6 * 3.77953;
    case TfrxDesignerUnits::duInches: return 3 * 9.6;
    case TfrxDesignerUnits::duPixels: return 20;
    case TfrxDesignerUnits::duChars: return 17;
    }
    return 20;
}

} // namespace

// --- the formatting sample -----------------------------------------------------

TSampleFormat::TSampleFormat() : memo_(std::make_unique<TfrxMemoView>(nullptr))
{
    // Without a designer component the sample memo keeps the defaults of its own constructor.
    if (TfrxDesigner* comp = frxDesignerComp()) {
        memo_->SetFont(comp->DefaultFont());
        memo_->SetRTLReading(comp->RTLLanguage);
        memo_->SetParentFont(comp->MemoParentFont);
    }
}

TSampleFormat::~TSampleFormat() = default;

// Copies the sample's look onto a new text object; anything that is not a memo is left untouched.
// InsertObject calls this after the bounds are set, and only the look is copied, never text or
// size.
void TSampleFormat::ApplySample(TfrxComponent* object) const
{
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
    if (memo == nullptr)
        return;
    memo->SetFillType(memo_->FillType());
    memo->SetFill(memo_->Fill());
    // A dot matrix memo keeps its own font, both here and when it serves as the sample itself.
    if (dynamic_cast<TfrxDMPMemoView*>(memo) == nullptr)
        memo->SetFont(memo_->Font());
    memo->SetFrame(memo_->Frame());
    memo->SetHAlign(memo_->HAlign());
    memo->SetVAlign(memo_->VAlign());
    memo->SetRTLReading(memo_->RTLReading());
    memo->SetParentFont(memo_->ParentFont());
}

// Takes over the look of an existing memo, so that later calls of ApplySample hand it to newly
// inserted text objects.
void TSampleFormat::SetAsSample(TfrxComponent* object)
{
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
    if (memo == nullptr)
        return;
    memo_->SetFillType(memo->FillType());
    memo_->SetFill(memo->Fill());
    if (dynamic_cast<TfrxDMPMemoView*>(memo) == nullptr)
        memo_->SetFont(memo->Font());
    memo_->SetFrame(memo->Frame());
    memo_->SetHAlign(memo->HAlign());
    memo_->SetVAlign(memo->VAlign());
    memo_->SetRTLReading(memo->RTLReading());
    memo->SetParentFont(memo_->ParentFont());
}

// --- the palette ------------------------------------------------------------------

TfrxPalette::TfrxPalette(TfrxDesignerForm& form, QToolBar* toolbar) : form_(form), toolbar_(toolbar)
{
    // The select button must stay first: the other methods reach it as tools_.front() and fall
    // back to it when no other tool is active.
    static const std::pair<const char*, int> kTools[] = {{"ObjectSelectB", 0}, {"HandToolB", 27},   {"ZoomToolB", 28},
                                                         {"TextToolB", 29},    {"FormatToolB", 30}, {"ObjectBandB", 1}};
    for (const auto& [name, image] : kTools) {
        QToolButton* b = AddButton(QString::fromLatin1(name), image, kToolTag);
        tools_.push_back(b);
        if (b->objectName() == QLatin1String("ObjectBandB")) {
            // The bands button opens a menu instead of staying pressed, so it is not checkable and
            // never goes through ToolClick.
            b->setCheckable(false);
            QObject::connect(b, &QToolButton::clicked, b,
                             [this, b] { form_.BandsPopup()->popup(b->mapToGlobal(QPoint(b->width(), 0))); });
        } else {
            QObject::connect(b, &QToolButton::clicked, b, [this, b] { ToolClick(b); });
        }
    }
    tools_.front()->setChecked(true);
    TfrxObjectCollection& registry = frxObjectCollection();
    std::vector<std::pair<QToolButton*, int>> categories;
    // One pass sorts the registry into three groups: objects without a category get a button of
    // their own, categories get a menu button, and objects inside a category get no button because
    // CategoryClick lists them. The handlers and entries_ keep the registry index, so the
    // registry's order must not change while the palette lives.
    for (int i = 0; i < registry.Count(); ++i) {
        const TfrxObjectItem& item = registry.GetObjectItem(i);
        if (item.ClassRef != nullptr && item.CategoryName.isEmpty()) {
            QToolButton* b = AddButton(item.ClassRef->ClassName(), item.ButtonImageIndex, i);
            QObject::connect(b, &QToolButton::clicked, b, [this, i] { ObjectClick(i); });
            entries_.emplace_back(b, i);
        } else if (item.ClassRef == nullptr) {
            // A category is kept only when some object belongs to it.
            bool used = false;
            for (int j = 0; j < registry.Count() && !used; ++j)
                used = registry.GetObjectItem(j).ClassRef != nullptr
                    && registry.GetObjectItem(j).CategoryName == item.CategoryName;
            if (!used)
                continue;
            QToolButton* b = AddButton(item.CategoryName, item.ButtonImageIndex, i);
            b->setCheckable(false);
            // The handler needs its own copy of the name, because item is only a reference into
            // the registry for this turn of the loop.
            const QString category = item.CategoryName;
            QObject::connect(b, &QToolButton::clicked, b, [this, b, category] { CategoryClick(b, category); });
            categories.emplace_back(b, i);
        }
    }
    // Category buttons were held back until now so that they follow the object buttons both in
    // entries_ and on the toolbar, wherever they stand in the registry.
    entries_.insert(entries_.end(), categories.begin(), categories.end());
    for (const auto& [button, index] : categories)
        placed_.insert(button, toolbar_->addWidget(button));
}

// Builds one button as a child of the toolbar, which is how Button finds it by name. The tag is a
// registry index, or kToolTag for a tool, which has no registry entry and so gets no hint.
// Auto-exclusion is off because ToolClick, ObjectClick and SelectTool set the checked states
// themselves.
QToolButton* TfrxPalette::AddButton(const QString& name, int imageIndex, int tag)
{
    auto* b = new QToolButton(toolbar_);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setAutoExclusive(false);
    b->setAutoRaise(true);
    b->setIcon(ObjectIcon(imageIndex));
    b->setProperty("tag", tag);
    if (tag != kToolTag)
        b->setToolTip(EntryHint(frxObjectCollection().GetObjectItem(tag)));
    // Categories are placed after every object button, by the caller.
    if (tag == kToolTag || frxObjectCollection().GetObjectItem(tag).ClassRef != nullptr)
        placed_.insert(b, toolbar_->addWidget(b));
    return b;
}

QToolButton* TfrxPalette::Button(const QString& name) const
{
    return toolbar_->findChild<QToolButton*>(name);
}

// The category is a set of bits, so one object can be offered on several page kinds: with ctReport
// and ctDialog both set it shows on report and dialog pages but not on data pages. For tool
// buttons the bits are ignored, and only report and dot matrix pages offer them.
bool TfrxPalette::Offered(quint8 category, bool toolButton, TfrxPageKind kind)
{
    switch (kind) {
    case TfrxPageKind::pkDialog: return !toolButton && (category & ctDialog) != 0;
    case TfrxPageKind::pkDMP: return toolButton || (category & ctDMP) != 0;
    case TfrxPageKind::pkReport: return toolButton || (category & ctReport) != 0;
    case TfrxPageKind::pkData: return !toolButton && (category & ctData) != 0;
    case TfrxPageKind::pkCode: return false;
    }
    return false;
}

void TfrxPalette::UpdateVisibility(TfrxPageKind kind)
{
    // The active tool may be about to disappear, so the palette goes back to selecting before any
    // button is hidden.
    SelectTool();
    for (QToolButton* b : tools_)
        if (b != tools_.front())
            SetShown(b, Offered(0, true, kind));
    // The select button is shown on dialog and data pages too, where Offered refuses the other
    // tools, so it gets a rule of its own.
    SetShown(tools_.front(), kind != TfrxPageKind::pkCode);
    TfrxObjectCollection& registry = frxObjectCollection();
    for (const auto& [button, index] : entries_) {
        const TfrxObjectItem& item = registry.GetObjectItem(index);
        quint8 category = item.Category;
        // A category button has no class, so it takes the bits of the first registered object that
        // belongs to it. That one object decides on which pages the whole category appears.
        if (item.ClassRef == nullptr)
            for (int j = 0; j < registry.Count(); ++j)
                if (registry.GetObjectItem(j).ClassRef != nullptr
                    && registry.GetObjectItem(j).CategoryName == item.CategoryName) {
                    category = registry.GetObjectItem(j).Category;
                    break;
                }
        SetShown(button, Offered(category, false, kind));
    }
}

// Works on the action that the toolbar returned for the widget, because a toolbar shows and hides
// an added widget through its action, not through the widget itself. A button that was never
// placed has no action and is skipped.
void TfrxPalette::SetShown(QToolButton* button, bool shown)
{
    if (QAction* placed = placed_.value(button))
        placed->setVisible(shown);
}

// Puts buttons and workspace back to selecting together, so that they cannot disagree. It does not
// touch the pending insertion itself, which is why InsertObject clears that in a separate call.
void TfrxPalette::SelectTool()
{
    for (QToolButton* b : tools_)
        b->setChecked(b == tools_.front());
    for (const auto& [button, index] : entries_)
        button->setChecked(false);
    form_.Workspace()->SetTool(TfrxDesignTool::dtSelect);
}

void TfrxPalette::ToolClick(QToolButton* button)
{
    // The click has already toggled the button, so its state is read before the loop below
    // rewrites it. False means the user clicked the active tool again to leave it.
    const bool down = button->isChecked();
    for (QToolButton* b : tools_)
        b->setChecked(b == button && down);
    for (const auto& [b, index] : entries_)
        b->setChecked(false);
    TfrxDesignTool tool = TfrxDesignTool::dtSelect;
    const QString name = button->objectName();
    if (down && name == QLatin1String("HandToolB"))
        tool = TfrxDesignTool::dtHand;
    else if (down && name == QLatin1String("ZoomToolB"))
        tool = TfrxDesignTool::dtZoom;
    else if (down && name == QLatin1String("TextToolB"))
        tool = TfrxDesignTool::dtText;
    else if (down && name == QLatin1String("FormatToolB"))
        tool = TfrxDesignTool::dtFormat;
    // Reached when the tool was switched off or the select button itself was clicked. A second
    // click on the select button has just unchecked it, so it must be checked again here.
    if (tool == TfrxDesignTool::dtSelect)
        tools_.front()->setChecked(true);
    form_.Workspace()->SetTool(tool);
}

// Prepares an insertion but creates nothing lasting; InsertObject does that once the workspace has
// a position. It also serves the category menu, whose objects have no entry in entries_, so
// choosing one there leaves every object button unchecked.
void TfrxPalette::ObjectClick(int registryIndex)
{
    TfrxComponent* page = form_.Page();
    const TfrxObjectItem& item = frxObjectCollection().GetObjectItem(registryIndex);
    form_.Workspace()->SetTool(TfrxDesignTool::dtSelect);
    for (QToolButton* b : tools_)
        b->setChecked(false);
    for (const auto& [b, index] : entries_)
        b->setChecked(index == registryIndex);
    if (page == nullptr || item.ClassRef == nullptr)
        return;
    double width = 0, height = 0;
    try {
        // A throwaway object is created just to learn the default size of its class, with the same
        // flags the real one will get. The unique_ptr destroys it at the end of the try block, so
        // it does not stay on the page.
        const std::unique_ptr<TfrxComponent> probe(TfrxComponent::DesignCreate(*item.ClassRef, page, item.Flags));
        width = probe->Width();
        height = probe->Height();
    } catch (const std::exception&) {
        return;
    }
    // Only a size of zero in both directions counts as no default. An object with a width but no
    // height, such as 100 by 0, keeps its size.
    if (width == 0 && height == 0) {
        const QPointF size = form_.GetDefaultObjectSize();
        width = size.x();
        height = size.y();
    }
    form_.Workspace()->SetInsertion(item.ClassRef, width, height, item.Flags);
}

void TfrxPalette::CategoryClick(QToolButton* button, const QString& category)
{
    // One menu is reused for all categories, found again by its object name, and emptied before
    // each use so that entries of the last category do not remain.
    auto* menu = form_.findChild<QMenu*>(QStringLiteral("ObjectsPopup"));
    if (menu == nullptr) {
        menu = new QMenu(&form_);
        menu->setObjectName(QStringLiteral("ObjectsPopup"));
    }
    menu->clear();
    const bool dmp = dynamic_cast<TfrxDMPPage*>(form_.Page()) != nullptr;
    TfrxObjectCollection& registry = frxObjectCollection();
    for (int i = 0; i < registry.Count(); ++i) {
        const TfrxObjectItem& item = registry.GetObjectItem(i);
        if (item.ClassRef == nullptr || item.CategoryName != category)
            continue;
        // On a dot matrix page the menu is cut down to the two cross-tab classes named here and
        // the dialog components.
        if (dmp && item.ClassRef->ClassName() != QLatin1String("TfrxCrossView")
            && item.ClassRef->ClassName() != QLatin1String("TfrxDBCrossView")
            && !item.ClassRef->InheritsFrom(TfrxDialogComponent::StaticClassInfo()))
            continue;
        QAction* a = menu->addAction(ObjectIcon(item.ButtonImageIndex), EntryHint(item));
        a->setData(i);
        QObject::connect(a, &QAction::triggered, menu, [this, i] { ObjectClick(i); });
    }
    menu->popup(button->mapToGlobal(QPoint(button->width(), 0)));
}

// --- insertion ------------------------------------------------------------------------

void TfrxPalette::InsertObject()
{
    TDesignerWorkspace* ws = form_.Workspace();
    const TfrxInsertion ins = ws->CurrentInsertion();
    TfrxComponent* page = form_.Page();
    // A forbidden insertion, a negative top, or a missing page or class cancels everything: the
    // pending insertion is dropped and the select tool returns.
    if (!form_.CheckOp(drDontInsertObject) || ins.Top < 0 || page == nullptr || ins.ComponentClass == nullptr) {
        ws->SetInsertion(nullptr, 0, 0, 0);
        SelectTool();
        return;
    }
    // An empty rectangle is not a cancel; the insertion stays pending so that it can still be
    // completed.
    if (ins.Width == 0 && ins.Height == 0)
        return;
    const bool subreport = ins.ComponentClass->InheritsFrom(TfrxSubreport::StaticClassInfo());
    // A sub-report needs a page of its own, which the restriction forbids.
    if (subreport && !form_.CheckOp(drDontCreatePage)) {
        ws->SetInsertion(nullptr, 0, 0, 0);
        SelectTool();
        return;
    }
    TfrxComponent* made = TfrxComponent::DesignCreate(*ins.ComponentClass, page, ins.Flags);
    made->SetBounds(ins.Left, ins.Top, ins.Width, ins.Height);
    made->CreateUniqueName();
    const bool line = ins.ComponentClass->InheritsFrom(TfrxCustomLineView::StaticClassInfo());
    // Lines keep their insertion, so several can be drawn one after another. Other objects end it,
    // but the text tool stays active for the next text object.
    if (!line) {
        ws->SetInsertion(nullptr, 0, 0, 0);
        if (ws->Tool() != TfrxDesignTool::dtText)
            SelectTool();
    }
    if (dynamic_cast<TfrxCustomMemoView*>(made) != nullptr) {
        form_.SampleFormat()->ApplySample(made);
        if (dynamic_cast<TfrxDataPage*>(page) != nullptr)
            if (auto* memo = dynamic_cast<TfrxMemoView*>(made))
                memo->SetWysiwyg(false);
    }
    // The first container in the designer's list that encloses the new object is asked to take it,
    // and no other is tried. A container at 100, 50 sized 200 by 100 encloses an object at 120, 60
    // sized 80 by 20, since 200 <= 300 and 80 <= 150. Its absolute position is used because it may
    // itself lie inside another object.
    bool contained = false;
    for (TfrxComponent* c : form_.Objects()) {
        if (c == made || (c->frComponentStyle() & csContainer) == 0)
            continue;
        if (made->Left() >= c->AbsLeft() && made->Top() >= c->AbsTop()
            && made->Left() + made->Width() <= c->AbsLeft() + c->Width()
            && made->Top() + made->Height() <= c->AbsTop() + c->Height()) {
            contained = c->ContainerAdd(made);
            break;
        }
    }
    // An object that found no container, or was refused by it, is added to the designer's own
    // list.
    if (!contained)
        form_.Objects().push_back(made);
    form_.SelectedObjects().assign(1, made);
    if (TfrxDesigner* comp = frxDesignerComp(); comp != nullptr && comp->OnInsertObject)
        comp->OnInsertObject(made);
    if (subreport) {
        TfrxReport* report = form_.FReport();
        auto* current = dynamic_cast<TfrxReportPage*>(page);
        auto* newPage = new TfrxReportPage(report);
        newPage->CreateUniqueName();
        // Defaults come first so that the page is complete even when the current page is not a
        // report page; otherwise the copies below override them and give the sub-report the paper,
        // margins and columns of the page it stands on.
        newPage->SetDefaults();
        if (current != nullptr) {
            newPage->SetOrientation(current->Orientation());
            newPage->SetPaperSize(current->PaperSize());
            newPage->SetPaperWidth(current->PaperWidth());
            newPage->SetPaperHeight(current->PaperHeight());
            newPage->SetLeftMargin(current->LeftMargin());
            newPage->SetRightMargin(current->RightMargin());
            newPage->SetTopMargin(current->TopMargin());
            newPage->SetBottomMargin(current->BottomMargin());
            newPage->SetBin(current->Bin());
            newPage->SetBinOtherPages(current->BinOtherPages());
            newPage->SetColumns(current->Columns());
            newPage->SetColumnWidth(current->ColumnWidth());
            newPage->SetColumnPositions(current->ColumnPositions());
            newPage->SetPrintOnPreviousPage(current->PrintOnPreviousPage());
            newPage->SetMirrorMargins(current->MirrorMargins());
            newPage->SetEndlessWidth(current->EndlessWidth());
            newPage->SetEndlessHeight(current->EndlessHeight());
            newPage->SetLargeDesignHeight(current->LargeDesignHeight());
            newPage->SetDuplex(current->Duplex());
        }
        // The link is made before the pages are reloaded, and the cast relies on the class check
        // above. The reload is given the index of the last page, counted after the new one was
        // created.
        static_cast<TfrxSubreport*>(made)->SetSubPage(newPage);
        form_.SetModified(true);
        form_.ReloadPages(report->PagesCount() - 1);
    } else {
        form_.ModifiedBy = nullptr;
        form_.SetModified(true);
        form_.SelectionChanged(&form_);
        // Dialog controls and components are left out, so only report objects open their editor
        // straight after insertion.
        if (form_.EditAfterInsert && dynamic_cast<TfrxDialogControl*>(made) == nullptr
            && dynamic_cast<TfrxDialogComponent*>(made) == nullptr)
            form_.EditSelectedObject();
    }
    ws->raise();
}

// Creates a band at once, without a pending insertion. The tag holds kind and direction: 6 is a
// horizontal master data band and 106 the same band placed vertically. Data and dialog pages take
// no bands.
void TfrxPalette::InsertBand(int tag)
{
    TfrxComponent* page = form_.Page();
    if (page == nullptr || dynamic_cast<TfrxDataPage*>(page) != nullptr || dynamic_cast<TfrxDialogPage*>(page))
        return;
    const platform::TClassInfo* cls = BandClass(tag % 100);
    if (cls == nullptr)
        return;
    auto* band = static_cast<TfrxBand*>(TfrxComponent::DesignCreate(*cls, page, 0));
    band->CreateUniqueName();
    const bool vertical = tag >= 100;
    band->SetVertical(vertical);
    TDesignerWorkspace* ws = form_.Workspace();
    const double size = BandSize(form_.Units());
    if (vertical) {
        band->SetLeft(size);
        band->SetWidth(size);
    } else {
        // With free placement off the band keeps this position far down the page, below the bands
        // already there in any ordinary layout.
        double top = 10000;
        if (ws->FreeBandsPlacement()) {
            double bottom = 0;
            // Looks for the lowest edge among the horizontal bands. The new band was created on
            // this page and must not measure itself, and vertical bands do not take part in the
            // stacking.
            for (TfrxComponent* c : page->Objects())
                if (auto* b = dynamic_cast<TfrxBand*>(c); b != nullptr && b != band && !b->Vertical())
                    bottom = std::max(bottom, b->Top() + b->Height());
            const double step = ws->GridY();
            // Leaves room for the band's header plus 4 pixels, then snaps to the nearest grid
            // line. With a bottom of 100, a header of 20 and a step of 3.77953, 124 / 3.77953 is
            // about 32.81, which rounds to 33 and gives 124.72449. The outer rounding to eight
            // decimals trims floating-point noise.
            top = std::round(std::round((bottom + ws->BandHeader() + 4) / step) * step * 1e8) / 1e8;
        }
        band->SetTop(top);
        band->SetHeight(size);
    }
    form_.Objects().push_back(band);
    form_.SelectedObjects().assign(1, band);
    form_.SetModified(true);
    form_.SelectionChanged(&form_);
    SelectTool();
    if (form_.EditAfterInsert)
        form_.EditSelectedObject();
}

// Inserts a child band between the selected band and the child it already has: A with child X
// becomes A, new band, X.
void TfrxPalette::AddChildBand()
{
    if (form_.SelectedObjects().empty())
        return;
    auto* band = dynamic_cast<TfrxBand*>(form_.SelectedObjects().front());
    if (band == nullptr)
        return;
    // The old child must be read before InsertBand replaces the selection and before SetChild
    // overwrites the link. InsertBand returns nothing, so the new band is picked up from the
    // selection afterwards.
    TfrxChild* oldChild = band->Child();
    InsertBand(14);
    auto* child = dynamic_cast<TfrxChild*>(form_.SelectedObjects().front());
    if (child == nullptr)
        return;
    band->SetChild(child);
    child->SetChild(oldChild);
    form_.SetModified(true);
}

// Disables the menu entries of bands a page may hold only once when the page already has one. The
// class must match exactly, so a derived class would not count.
void TfrxPalette::PrepareBandsPopup()
{
    static const std::pair<const char*, int> kOnce[] = {{"ReportTitleMI", 0},   {"ReportSummaryMI", 1},
                                                        {"PageHeaderMI", 2},    {"PageFooterMI", 3},
                                                        {"ColumnHeaderMI", 15}, {"ColumnFooterMI", 16}};
    TfrxComponent* page = form_.Page();
    for (const auto& [name, kind] : kOnce) {
        QAction* a = form_.BandsPopup()->findChild<QAction*>(QString::fromLatin1(name));
        if (a == nullptr)
            continue;
        bool present = false;
        if (page != nullptr)
            for (TfrxComponent* c : page->Objects())
                present = present || &c->ClassInfo() == BandClass(kind);
        a->setEnabled(!present);
    }
}

// --- formatting ---------------------------------------------------------------------

QStringList frxFrameWidthTexts()
{
    const QString point = QLocale::system().decimalPoint();
    QStringList texts;
    for (const char* w : {"0.1", "0.5", "1", "1.5", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        texts << QString::fromLatin1(w).replace(QLatin1Char('.'), point);
    return texts;
}

void TfrxPalette::BuildFormattingBars(QToolBar* text, QToolBar* frame)
{
    // The tag is the only link between a control and its effect, so the numbers passed below must
    // agree with the switch in ToolButtonClick. Checkable buttons report their new state there;
    // the others act once for each click.
    const auto button = [this](QToolBar* bar, const char* name, int tag, const char* caption, bool checkable) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setProperty("tag", tag);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        bar->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, [this, b] { ToolButtonClick(b); });
        return b;
    };
    const auto combo = [this](QToolBar* bar, const char* name, int tag, int width) {
        auto* c = new QComboBox(bar);
        c->setObjectName(QString::fromLatin1(name));
        c->setProperty("tag", tag);
        c->setEditable(true);
        c->setMinimumWidth(width);
        bar->addWidget(c);
        // The activated signal comes from a choice by the user, not from code that sets the box,
        // and returnPressed covers a value typed in by hand.
        QObject::connect(c, &QComboBox::activated, c, [this, c] { ToolButtonClick(c); });
        QObject::connect(c->lineEdit(), &QLineEdit::returnPressed, c, [this, c] { ToolButtonClick(c); });
        return c;
    };
    auto* style = new QComboBox(text);
    style->setObjectName(QStringLiteral("StyleCB"));
    text->addWidget(style);
    QComboBox* fontName = combo(text, "FontNameCB", 0, 120);
    fontName->addItems({QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Tahoma"),
                        QStringLiteral("Times New Roman"), QString::fromUtf8("\u5b8b\u4f53")});
    QComboBox* fontSize = combo(text, "FontSizeCB", 1, 50);
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        fontSize->addItem(QString::number(size));
    button(text, "BoldB", 2, "B", true);
    button(text, "ItalicB", 3, "I", true);
    button(text, "UnderlineB", 4, "U", true);
    button(text, "FontColorB", 5, "A", false);
    button(text, "TextAlignLeftB", 7, "L", true);
    button(text, "TextAlignCenterB", 8, "C", true);
    button(text, "TextAlignRightB", 9, "R", true);
    button(text, "TextAlignBlockB", 10, "J", true);
    button(text, "TextAlignTopB", 11, "T", true);
    button(text, "TextAlignMiddleB", 12, "M", true);
    button(text, "TextAlignBottomB", 13, "B", true);
    button(frame, "FrameTopB", 20, "\u2594", true);
    button(frame, "FrameBottomB", 21, "\u2581", true);
    button(frame, "FrameLeftB", 22, "\u258f", true);
    button(frame, "FrameRightB", 23, "\u2595", true);
    button(frame, "FrameAllB", 24, "\u25a1", false);
    button(frame, "FrameNoB", 25, "\u2b1a", false);
    button(frame, "FillColorB", 26, "\u25a0", false);
    button(frame, "FrameColorB", 27, "\u25a2", false);
    QComboBox* width = combo(frame, "FrameWidthCB", 29, 50);
    width->addItems(frxFrameWidthTexts());
}

void TfrxPalette::ToolButtonClick(QWidget* sender)
{
    // While the form is loading the selection's values into these controls, their signals must not
    // write the values back to the objects.
    if (form_.UpdatingControls())
        return;
    // A sender without a tag property would read as 0 and act as the font name box, so every
    // control connected here must carry one.
    const int tag = sender->property("tag").toInt();
    const auto down = [sender] {
        auto* b = qobject_cast<QToolButton*>(sender);
        return b != nullptr && b->isChecked();
    };
    const auto boxText = [sender] {
        auto* c = qobject_cast<QComboBox*>(sender);
        return c != nullptr ? c->currentText().trimmed() : QString();
    };
    // The colour commands ask for the colour first; a cancel changes nothing.
    if (tag == 5 || tag == 26 || tag == 27) {
        // The dialog runs before the loop, so it asks once for the whole selection. The last
        // colour chosen is kept in Color and offered first the next time, whichever of the three
        // commands asks.
        platform::TColor color = Color;
        if (!frxDesignerPrompts().ChooseColor(color))
            return;
        Color = color;
    }
    bool changed = false;
    for (TfrxComponent* c : form_.SelectedObjects()) {
        if ((c->Restrictions() & rfDontModify) != 0)
            continue;
        auto* view = dynamic_cast<TfrxView*>(c);
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
        auto* page = dynamic_cast<TfrxReportPage*>(c);
        // Views and report pages both have a frame; for other objects it stays null and the frame
        // commands skip them.
        TfrxFrame* frame = view != nullptr ? view->Frame() : page != nullptr ? page->Frame() : nullptr;
        platform::TFont* font = c->Font();
        switch (tag) {
        case 0:
            if (!boxText().isEmpty())
                font->SetName(boxText());
            break;
        case 1:
            // Text that is not a whole number converts to 0, so both "abc" and "10.5" leave the
            // size as it is.
            if (boxText().toInt() > 0)
                font->SetSize(boxText().toInt());
            break;
        case 2:
        case 3:
        case 4: {
            // Sets or clears a single bit, so turning bold off on bold italic text leaves it
            // italic. The frame sides below work the same way.
            const quint8 bit = tag == 2 ? platform::fsBold : tag == 3 ? platform::fsItalic : platform::fsUnderline;
            font->SetStyle(down() ? quint8(font->Style() | bit) : quint8(font->Style() & ~bit));
            break;
        }
        case 5: font->SetColor(Color); break;
        case 7:
        case 8:
        case 9:
        case 10:
            if (memo != nullptr)
                memo->SetHAlign(tag == 7       ? TfrxHAlign::haLeft
                                    : tag == 8 ? TfrxHAlign::haCenter
                                    : tag == 9 ? TfrxHAlign::haRight
                                               : TfrxHAlign::haBlock);
            break;
        case 11:
        case 12:
        case 13:
            if (memo != nullptr)
                memo->SetVAlign(tag == 11       ? TfrxVAlign::vaTop
                                    : tag == 12 ? TfrxVAlign::vaCenter
                                                : TfrxVAlign::vaBottom);
            break;
        case 20:
        case 21:
        case 22:
        case 23:
            if (frame != nullptr) {
                const quint8 bit = tag == 20 ? ftTop : tag == 21 ? ftBottom : tag == 22 ? ftLeft : ftRight;
                frame->SetTyp(down() ? quint8(frame->Typ() | bit) : quint8(frame->Typ() & ~bit));
            }
            break;
        case 24:
        case 25:
            // These two replace the whole set of sides instead of changing one bit: 24 draws all
            // four and 25 none.
            if (frame != nullptr)
                frame->SetTyp(tag == 24 ? quint8(ftLeft | ftRight | ftTop | ftBottom) : quint8(0));
            break;
        case 26:
            if (view != nullptr) {
                // The fill type is switched first, so that the fill fetched next is a brush fill
                // with a background colour to set. A gradient or other fill is replaced by this.
                view->SetFillType(TfrxFillType::ftBrush);
                if (auto* fill = dynamic_cast<TfrxBrushFill*>(view->Fill()))
                    fill->SetBackColor(Color);
            } else if (page != nullptr) {
                page->SetColor(Color);
            }
            break;
        case 27:
            if (frame != nullptr)
                frame->SetColor(Color);
            break;
        case 29: {
            double value = 0;
            // Text that does not parse as a number leaves the width unchanged.
            if (frame != nullptr
                && platform::TryStrToFloat(QString(boxText()).replace(QLatin1Char(','), QLatin1Char('.')), value))
                frame->SetWidth(value);
            break;
        }
        default: break;
        }
        changed = true;
    }
    if (changed)
        form_.SetModified(true);
}

} // namespace vizadivive
