/*
 * Builds and runs the designer's object palette, its formatting bars and the wizard toolbar.
 * Picking an object arms an insertion in the workspace, which InsertObject later turns into a
 * component on the page; bands go in at once through InsertBand. Formatting controls carry a
 * numeric tag, and Dispatch uses that number to decide what to change on the selected objects.
 * Colour and line pickers first store their choice in the palette, then call Dispatch, which reads
 * it from there. A hidden sample text remembers the last formatting, so the next inserted text
 * starts with the same look. Widgets and menus are found again by object name, so those names tie
 * the building code to the later lookups.
 */
#include "vizadivive/designer/trees/palette.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/image_list.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/interfaces/wizard_base.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace vizadivive {

namespace {

// Returns an empty icon when there is no image list or the index is outside it, so callers can
// pass a registry entry's image index unchecked and the button just stays without a picture.
QIcon ObjectIcon(int index)
{
    platform::TImageList* images = frxResources().ObjectImages();
    if (images == nullptr || index < 0 || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

// Falls through from the most specific text to the least: the entry's own resource key, the
// description of a throwaway instance, the class name, and for an entry without a class the
// category name.
QString EntryHint(const TfrxObjectItem& item)
{
    if (!item.ButtonHint.isEmpty())
        return frxResources().Get(item.ButtonHint);
    // Built without an owner and held by the unique_ptr, the instance is gone on return; the
    // description comes back as a separate string.
    if (item.ClassRef != nullptr) {
        // The object's own description ("文本对象"), not its class name.
        const std::unique_ptr<platform::TComponent> probe(item.ClassRef->CreateComponent(nullptr));
        if (const auto* object = dynamic_cast<const TfrxComponent*>(probe.get()))
            return object->GetDescription();
        return item.ClassRef->ClassName();
    }
    return item.CategoryName;
}

// The band classes of the bands menu by tag modulo 100.
const platform::TClassInfo* BandClass(int kind)
{
    // These numbers are also written out elsewhere: AddChildBand inserts kind 14, and
    // PrepareBandsPopup lists 0 to 3, 15 and 16. Renumbering a case means changing those places
    // too. An unknown kind gives null, which InsertBand answers by doing nothing.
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

// The starting thickness of a new band, used as the height of a horizontal band and the width of a
// vertical one. Centimetres give 6 * 3.77953 = 22.68 and inches 3 * 9.6 = 28.8.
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

// A tool button whose arrow part opens a picker of ours instead of its menu:
// the menu only gives the button its arrow and its name.
class TDropDownButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Runs on a left press on the arrow. When it is empty the press is still swallowed, so the
    // attached menu does not open.
    std::function<void()> OnDropDown;

protected:
    // The style is asked where it draws the arrow, so the hit test fits whatever style is in use.
    // A press there must not reach QToolButton, which would pop up the placeholder menu; a press
    // elsewhere goes on to the base class and ends in the usual clicked signal.
    void mousePressEvent(QMouseEvent* event) override
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
        if (event->button() == Qt::LeftButton && arrow.contains(event->position().toPoint())) {
            event->accept();
            if (OnDropDown)
                OnDropDown();
            return;
        }
        QToolButton::mousePressEvent(event);
    }
};

} // namespace

// --- the formatting sample -----------------------------------------------------

TSampleFormat::TSampleFormat() : memo_(std::make_unique<TfrxMemoView>(nullptr))
{
    // Without a designer component the sample keeps the defaults a new TfrxMemoView has.
    if (TfrxDesigner* comp = frxDesignerComp()) {
        memo_->SetFont(comp->DefaultFont());
        memo_->SetRTLReading(comp->RTLLanguage);
        memo_->SetParentFont(comp->MemoParentFont);
    }
}

TSampleFormat::~TSampleFormat() = default;

// Gives a text object the remembered look; InsertObject calls it on every new text. Other
// components are left alone, so the caller need not sort them out first.
void TSampleFormat::ApplySample(TfrxComponent* object) const
{
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
    if (memo == nullptr)
        return;
    memo->SetFillType(memo_->FillType());
    memo->SetFill(memo_->Fill());
    // A dot-matrix text keeps its own font, because its look comes from printer styles rather than
    // from a font.
    if (dynamic_cast<TfrxDMPMemoView*>(memo) == nullptr)
        memo->SetFont(memo_->Font());
    memo->SetFrame(memo_->Frame());
    memo->SetHAlign(memo_->HAlign());
    memo->SetVAlign(memo_->VAlign());
    memo->SetRTLReading(memo_->RTLReading());
    memo->SetParentFont(memo_->ParentFont());
}

// Takes over the look of a text object as the sample for later inserts. Dispatch calls it for each
// text it has changed, so with several texts selected the last one in selection order sets the
// sample.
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
    // A dot-matrix text taking its page's font would lose the printer styles
    // just given to it.
    if (dynamic_cast<TfrxDMPMemoView*>(memo) == nullptr)
        memo->SetParentFont(memo_->ParentFont());
}

// --- the palette ------------------------------------------------------------------

TfrxPalette::TfrxPalette(TfrxDesignerForm& form, QToolBar* toolbar) : form_(form), toolbar_(toolbar)
{
    // The selection tool must stay first: the rest of the class reaches it as tools_.front(). The
    // names matter as well, since ToolClick tells the tools apart by object name.
    static const std::pair<const char*, int> kTools[] = {{"ObjectSelectB", 0}, {"HandToolB", 27},   {"ZoomToolB", 28},
                                                         {"TextToolB", 29},    {"FormatToolB", 30}, {"ObjectBandB", 1}};
    for (const auto& [name, image] : kTools) {
        QToolButton* b = AddButton(QString::fromLatin1(name), image, kToolTag);
        tools_.push_back(b);
        // The band button is no tool mode but opens a menu, so it must not stay pressed after a
        // click.
        if (b->objectName() == QLatin1String("ObjectBandB")) {
            b->setCheckable(false);
            QObject::connect(b, &QToolButton::clicked, b,
                             [this, b] { form_.BandsPopup()->popup(b->mapToGlobal(QPoint(b->width(), 0))); });
        } else {
            // The button is the context of the connection, so the connection ends with the button.
            // The lambda also holds this, so the palette has to live as long as its buttons can be
            // clicked.
            QObject::connect(b, &QToolButton::clicked, b, [this, b] { ToolClick(b); });
        }
    }
    tools_.front()->setChecked(true);
    TfrxObjectCollection& registry = frxObjectCollection();
    std::vector<std::pair<QToolButton*, int>> categories;
    // An object without a category gets a button of its own, while one with a category is reached
    // through that category's menu. The registry index i serves as the identity throughout: it is
    // stored in the tag, in entries_ and in the click handler, so the registry order must not
    // change while the palette exists.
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
            // Copied because item refers into the registry, while the handler keeps the name for
            // the life of the button.
            const QString category = item.CategoryName;
            QObject::connect(b, &QToolButton::clicked, b, [this, b, category] { CategoryClick(b, category); });
            categories.emplace_back(b, i);
        }
    }
    // Categories are collected apart and appended last, whatever the registry order. With category
    // A at index 0, a plain object at 1 and a member of A at 2, entries_ becomes the object (1)
    // and then A (0); the member gets no button.
    entries_.insert(entries_.end(), categories.begin(), categories.end());
    for (const auto& [button, index] : categories)
        placed_.insert(button, toolbar_->addWidget(button));
}

// Makes a checkable button whose checked state the palette manages itself, hence no
// auto-exclusion. The tag is either kToolTag or a registry index; an index must be valid because
// it is looked up here. Addressed later by name, object buttons carry their class name and
// category buttons their category name.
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

// Gives null when the toolbar has no button of that name.
QToolButton* TfrxPalette::Button(const QString& name) const
{
    return toolbar_->findChild<QToolButton*>(name);
}

// Decides by page kind whether an entry is shown. Tools ignore the category mask and appear on
// report and dot-matrix pages; objects need the bit of the page kind. An object with ctReport and
// ctDMP set is thus offered on those two kinds, but not on a dialog or data page, and a code page
// offers nothing.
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
    // Comes first so that a tool or object about to be hidden is not left active with no button to
    // release it.
    SelectTool();
    for (QToolButton* b : tools_)
        if (b != tools_.front())
            SetShown(b, Offered(0, true, kind));
    // The selection tool is handled apart because Offered would refuse it on dialog and data
    // pages, where it is still needed to pick objects.
    SetShown(tools_.front(), kind != TfrxPageKind::pkCode);
    TfrxObjectCollection& registry = frxObjectCollection();
    for (const auto& [button, index] : entries_) {
        const TfrxObjectItem& item = registry.GetObjectItem(index);
        quint8 category = item.Category;
        // A category is judged by the mask of the first registered object that belongs to it, so
        // that object decides for the whole category.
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

// A QToolBar controls its widgets through the action that addWidget returned, and hiding the
// button directly would not hold. A button that was never placed has no action and is skipped.
void TfrxPalette::SetShown(QToolButton* button, bool shown)
{
    if (QAction* placed = placed_.value(button))
        placed->setVisible(shown);
}

// Returns the palette to its resting state: the selection tool down, everything else up, and the
// workspace in select mode. Category buttons are not checkable, so unchecking them has no effect.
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
    // The click has already toggled the button, so this is the new state. A first click on
    // HandToolB gives true and selects dtHand; a second gives false, so the tool stays dtSelect
    // and the selection button goes down again below.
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
    // Clicking the selection button while it is down would otherwise leave no button pressed, as
    // the click itself released it.
    if (tool == TfrxDesignTool::dtSelect)
        tools_.front()->setChecked(true);
    form_.Workspace()->SetTool(tool);
}

// Arms the workspace to place an object; nothing is added to the page until InsertObject runs.
// Both the palette buttons and the category menus lead here.
void TfrxPalette::ObjectClick(int registryIndex)
{
    TfrxComponent* page = form_.Page();
    const TfrxObjectItem& item = frxObjectCollection().GetObjectItem(registryIndex);
    form_.Workspace()->SetTool(TfrxDesignTool::dtSelect);
    for (QToolButton* b : tools_)
        b->setChecked(false);
    // For an object chosen from a category menu no entry has its index, since entries_ holds the
    // category's own index, so no button is pressed.
    for (const auto& [b, index] : entries_)
        b->setChecked(index == registryIndex);
    if (page == nullptr || item.ClassRef == nullptr)
        return;
    double width = 0, height = 0;
    try {
        // A trial object, created with the same page and flags as the real one, tells the default
        // size and is destroyed at once. If it cannot be created, no insertion is armed.
        const std::unique_ptr<TfrxComponent> probe(TfrxComponent::DesignCreate(*item.ClassRef, page, item.Flags));
        width = probe->Width();
        height = probe->Height();
    } catch (const std::exception&) {
        return;
    }
    // The form's default size steps in only when both sides are zero. An object of width 0 and
    // height 50 keeps those values, which suits shapes that are flat in one direction.
    if (width == 0 && height == 0) {
        const QPointF size = form_.GetDefaultObjectSize();
        width = size.x();
        height = size.y();
    }
    // The flags travel with the class so that InsertObject creates the same variant of it.
    form_.Workspace()->SetInsertion(item.ClassRef, width, height, item.Flags);
}

// Fills one shared menu with the objects of the category. It is found by name under the form, made
// on first use and refilled on each click; clearing it deletes the old actions and with them their
// connections.
void TfrxPalette::CategoryClick(QToolButton* button, const QString& category)
{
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
        // A dot-matrix page offers just the two cross-tab classes and dialog components. The class
        // names must match exactly, whereas descendants of TfrxDialogComponent pass too.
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
    // Turns the armed insertion into a component. The steps build on each other: bounds are set
    // before the fit and the container test, and the selection is set before the host's
    // OnInsertObject and the form are told.
    TDesignerWorkspace* ws = form_.Workspace();
    const TfrxInsertion ins = ws->CurrentInsertion();
    TfrxComponent* page = form_.Page();
    // A forbidden insertion, a negative top, a missing page or a missing class cancels the
    // insertion and returns to the selection tool.
    if (!form_.CheckOp(drDontInsertObject) || ins.Top < 0 || page == nullptr || ins.ComponentClass == nullptr) {
        ws->SetInsertion(nullptr, 0, 0, 0);
        SelectTool();
        return;
    }
    // An empty rectangle creates nothing but does not cancel either, so the insertion stays armed
    // for another try.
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
    ws->FitNewObject(made);
    // A line keeps its insertion armed, so several can be drawn in a row. Other objects clear it
    // and go back to the selection tool, unless the text tool is active, which stays on for the
    // next text.
    const bool line = ins.ComponentClass->InheritsFrom(TfrxCustomLineView::StaticClassInfo());
    if (!line) {
        ws->SetInsertion(nullptr, 0, 0, 0);
        if (ws->Tool() != TfrxDesignTool::dtText)
            SelectTool();
    }
    // Runs after creation so that the remembered look replaces the defaults of the new text. On a
    // data page WYSIWYG is switched off as well.
    if (dynamic_cast<TfrxCustomMemoView*>(made) != nullptr) {
        form_.SampleFormat()->ApplySample(made);
        if (dynamic_cast<TfrxDataPage*>(page) != nullptr)
            if (auto* memo = dynamic_cast<TfrxMemoView*>(made))
                memo->SetWysiwyg(false);
    }
    bool contained = false;
    // Looks for the first container that encloses the new object completely, edges included. With
    // a container from 100 to 300, an object at 120 that is 60 wide ends at 180 and fits; one 190
    // wide ends at 310 and does not. The new object's position can be compared with absolute ones
    // because it was just placed on the page itself.
    for (TfrxComponent* c : form_.Objects()) {
        if (c == made || (c->frComponentStyle() & csContainer) == 0)
            continue;
        if (made->Left() >= c->AbsLeft() && made->Top() >= c->AbsTop()
            && made->Left() + made->Width() <= c->AbsLeft() + c->Width()
            && made->Top() + made->Height() <= c->AbsTop() + c->Height()) {
            // The search stops at this container even if it refuses the object, which then goes
            // into the form's list like an uncontained one.
            contained = c->ContainerAdd(made);
            break;
        }
    }
    if (!contained)
        form_.Objects().push_back(made);
    form_.SelectedObjects().assign(1, made);
    if (TfrxDesigner* comp = frxDesignerComp(); comp != nullptr && comp->OnInsertObject)
        comp->OnInsertObject(made);
    // A sub-report shows the contents of another page, so one is created and linked here. The cast
    // below relies on the InheritsFrom test that set this flag.
    if (subreport) {
        TfrxReport* report = form_.FReport();
        auto* current = dynamic_cast<TfrxReportPage*>(page);
        auto* newPage = new TfrxReportPage(report);
        newPage->CreateUniqueName();
        // The defaults come before the copying, so the current page's layout overrides them. If
        // the current page is not a report page, the defaults stand.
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
        static_cast<TfrxSubreport*>(made)->SetSubPage(newPage);
        form_.SetModified(true);
        // Reloading with the last page index brings up the page just added; with three pages that
        // index is 2.
        form_.ReloadPages(report->PagesCount() - 1);
    } else {
        form_.ModifiedBy = nullptr;
        form_.SetModified(true);
        form_.SelectionChanged(&form_);
        // A text drawn with the text tool opens its editor too; the tool then
        // edits it in place.
        if (form_.EditAfterInsert && dynamic_cast<TfrxDialogControl*>(made) == nullptr
            && dynamic_cast<TfrxDialogComponent*>(made) == nullptr)
            form_.EditSelectedObject();
    }
    ws->raise();
}

// The tag packs two values: the remainder modulo 100 is the band kind, and 100 or more means a
// vertical band. Tag 106 is a vertical TfrxMasterData, tag 6 the horizontal one. Data and dialog
// pages take no bands.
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
        // A large top puts the band below the existing ones. With free placement an exact position
        // is worked out instead.
        double top = 10000;
        if (ws->FreeBandsPlacement()) {
            double bottom = 0;
            // The page's list already holds the new band, so it must be skipped, as are vertical
            // bands, which do not take up height in the stack.
            for (TfrxComponent* c : page->Objects())
                if (auto* b = dynamic_cast<TfrxBand*>(c); b != nullptr && b != band && !b->Vertical())
                    bottom = std::max(bottom, b->Top() + b->Height());
            const double step = ws->GridY();
            // Leaves room for the band header and 4 more, then rounds to the nearest grid line:
            // bottom 95, header 18 and grid 10 give 117 / 10, rounded to 12, so 120. The outer
            // rounding to eight decimals removes floating-point noise. GridY must not be zero, as
            // it is the divisor.
            top = std::round(std::round((bottom + ws->BandHeader() + 4) / step) * step * 1e8) / 1e8;
        }
        band->SetTop(top);
        band->SetHeight(size);
    }
    form_.Objects().push_back(band);
    // The new band becomes the sole selection, which is also how AddChildBand gets hold of it.
    form_.SelectedObjects().assign(1, band);
    form_.SetModified(true);
    form_.SelectionChanged(&form_);
    SelectTool();
    if (form_.EditAfterInsert)
        form_.EditSelectedObject();
}

// Puts a new child band directly under the selected band. An existing child is not lost but moves
// down one place: A followed by B becomes A, the new band, then B.
void TfrxPalette::AddChildBand()
{
    if (form_.SelectedObjects().empty())
        return;
    auto* band = dynamic_cast<TfrxBand*>(form_.SelectedObjects().front());
    if (band == nullptr)
        return;
    // Read before InsertBand, which replaces the selection. The pointer to the parent band was
    // taken earlier for the same reason.
    TfrxChild* oldChild = band->Child();
    InsertBand(14);
    auto* child = dynamic_cast<TfrxChild*>(form_.SelectedObjects().front());
    if (child == nullptr)
        return;
    band->SetChild(child);
    child->SetChild(oldChild);
    form_.SetModified(true);
}

// Disables the menu items of bands that a page holds once, when the current page already has one.
// Meant to run before the menu is shown, since it reflects the page at that moment.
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
        // Class infos are compared by address, so the class must match exactly and a descendant
        // does not count. Without a page nothing is found and the items are enabled.
        if (page != nullptr)
            for (TfrxComponent* c : page->Objects())
                present = present || &c->ClassInfo() == BandClass(kind);
        a->setEnabled(!present);
    }
}

// --- formatting ---------------------------------------------------------------------

QStringList frxFrameWidthTexts()
{
    // The widths are shown with the system's decimal separator, and Dispatch turns a comma back
    // into a point before parsing. Where a comma is used, 1.5 is listed as 1,5 and still read as
    // 1.5.
    const QString point = QLocale::system().decimalPoint();
    QStringList texts;
    for (const char* w : {"0.1", "0.5", "1", "1.5", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        texts << QString::fromLatin1(w).replace(QLatin1Char('.'), point);
    return texts;
}

// Creates the controls of both bars and links them to Dispatch through their tags. A tag given
// here must match the case in Dispatch that carries out the command.
void TfrxPalette::BuildFormattingBars(QToolBar* text, QToolBar* frame)
{
    const auto place = [this](QToolBar* bar, QToolButton* b, const char* name, int tag, const char* caption,
                              bool checkable) {
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setProperty("tag", tag);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    const auto button = [this, place](QToolBar* bar, const char* name, int tag, const char* caption, bool checkable) {
        QToolButton* b = place(bar, new QToolButton(bar), name, tag, caption, checkable);
        QObject::connect(b, &QToolButton::clicked, b, [this, b] { ToolButtonClick(b); });
        return b;
    };
    // The main part applies the last colour of its kind, the arrow opens the
    // colour picker.
    const auto colorButton = [this, place](QToolBar* bar, const char* name, int tag, const char* caption,
                                           const char* menuName) {
        auto* b = new TDropDownButton(bar);
        place(bar, b, name, tag, caption, false);
        auto* menu = new QMenu(&form_);
        menu->setObjectName(QString::fromLatin1(menuName));
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->OnDropDown = [this, b, tag] { DropDownColor(b, tag); };
        QObject::connect(b, &QToolButton::clicked, b, [this, b, tag] {
            // Dispatch applies the shared Color, so the colour remembered for this kind has to be
            // loaded first. Otherwise the button would apply whichever colour was used last,
            // perhaps that of another button.
            Color = tag == 5 ? FontColor : tag == 26 ? FillColor : FrameColor;
            ToolButtonClick(b);
        });
        return b;
    };
    const auto combo = [this](QToolBar* bar, const char* name, int tag, int width) {
        auto* c = new QComboBox(bar);
        c->setObjectName(QString::fromLatin1(name));
        c->setProperty("tag", tag);
        c->setEditable(true);
        c->setMinimumWidth(width);
        bar->addWidget(c);
        // A choice from the list applies at once, while typed text applies when Enter is pressed.
        QObject::connect(c, &QComboBox::activated, c, [this, c] { ToolButtonClick(c); });
        QObject::connect(c->lineEdit(), &QLineEdit::returnPressed, c, [this, c] { ToolButtonClick(c); });
        return c;
    };
    // Built apart from the other boxes because it is not editable: a style can be chosen from the
    // list but not typed.
    auto* style = new QComboBox(text);
    style->setObjectName(QStringLiteral("StyleCB"));
    style->setProperty("tag", 33);
    style->setMinimumWidth(100);
    text->addWidget(style);
    QObject::connect(style, &QComboBox::activated, style, [this, style] { ToolButtonClick(style); });
    QComboBox* fontName = combo(text, "FontNameCB", 0, 120);
    fontName->addItems({QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Tahoma"),
                        QStringLiteral("Times New Roman"), QString::fromUtf8("\u5b8b\u4f53")});
    QComboBox* fontSize = combo(text, "FontSizeCB", 1, 50);
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        fontSize->addItem(QString::number(size));
    // Matches the 19 sizes above, so the list opens without scrolling.
    fontSize->setMaxVisibleItems(19);
    button(text, "BoldB", 2, "B", true);
    button(text, "ItalicB", 3, "I", true);
    button(text, "UnderlineB", 4, "U", true);
    colorButton(text, "FontColorB", 5, "A", "FontColorPopupMenu");

    // In a dot-matrix report the font button drops down the printer styles;
    // otherwise it opens the font dialog.
    QToolButton* font = place(text, new QToolButton(text), "FontB", 43, "F", false);
    auto* dmp = new QMenu(&form_);
    dmp->setObjectName(QStringLiteral("DMPPopup"));
    static const char* const kDMPItems[] = {"BoldMI",      "ItalicMI", "UnderlineMI", "SuperScriptMI", "SubScriptMI",
                                            "CondensedMI", "WideMI",   "N12cpiMI",    "N15cpiMI"};
    // The position in this menu is the bit number in the printer style. SuperScriptMI is item 3,
    // so it gets tag 37, and Dispatch turns that into 1 << 3 = 8. ShowDMPStyles relies on the same
    // order, so items must not be inserted or moved alone.
    for (int bit = 0; bit < 9; ++bit) {
        QAction* item = dmp->addAction(QString::fromLatin1(kDMPItems[bit]));
        item->setObjectName(QString::fromLatin1(kDMPItems[bit]));
        item->setCheckable(true);
        item->setProperty("tag", 34 + bit);
        QObject::connect(item, &QAction::triggered, dmp, [this, item] { ToolButtonClick(item); });
    }
    QObject::connect(dmp, &QMenu::aboutToShow, dmp, [this] { ShowDMPStyles(); });
    // The report kind is checked at the click, so the button follows a report that has changed
    // since the bars were built.
    QObject::connect(font, &QToolButton::clicked, font, [this, font, dmp] {
        if (form_.FReport()->DotMatrixReport())
            PopupUnder(dmp, font);
        else
            ToolButtonClick(font);
    });

    // Tag 0 is the font name command in Dispatch, but this button never gets there: its click
    // opens the highlight editor directly. The rotate button below has tag 0 too and just opens
    // its menu.
    QToolButton* highlight = place(text, new QToolButton(text), "HighlightB", 0, "H", false);
    QObject::connect(highlight, &QToolButton::clicked, highlight, [this] { EditHighlight(); });
    QToolButton* rotate = place(text, new QToolButton(text), "RotateB", 0, "\u21bb", false);
    auto* rotation = new QMenu(&form_);
    rotation->setObjectName(QStringLiteral("RotationPopup"));
    for (int angle : {0, 45, 90, 180, 270}) {
        QAction* item = rotation->addAction(QString::number(angle) + QChar(0xB0));
        item->setObjectName(QStringLiteral("R%1MI").arg(angle));
        // The angles share one tag, and the angle itself travels in the action's data, where
        // Dispatch reads it.
        item->setProperty("tag", 30);
        item->setData(angle);
        QObject::connect(item, &QAction::triggered, rotation, [this, item] { ToolButtonClick(item); });
    }
    QObject::connect(rotate, &QToolButton::clicked, rotate, [this, rotate, rotation] { PopupUnder(rotation, rotate); });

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
    button(frame, "FrameEditB", 32, "\u2026", false);
    colorButton(frame, "FillColorB", 26, "\u25a0", "FillColorPopupMenu");
    button(frame, "FillEditB", 44, "\u25a7", false);
    colorButton(frame, "FrameColorB", 27, "\u25a2", "FrameColorPopupMenu");
    QToolButton* lineStyle = place(frame, new QToolButton(frame), "FrameStyleB", 28, "\u2504", false);
    QObject::connect(lineStyle, &QToolButton::clicked, lineStyle, [this, lineStyle] { DropDownLineStyle(lineStyle); });
    QComboBox* width = combo(frame, "FrameWidthCB", 29, 50);
    width->addItems(frxFrameWidthTexts());
    // Needs the three colour buttons to exist, because it looks them up by name.
    DrawStripes();
}

// Sets hints and captions from the string resources, and can be called again to refresh them. A
// control that does not exist yet is passed over.
void TfrxPalette::ApplyTexts()
{
    const auto hint = [this](const char* name, int key) {
        if (auto* w = form_.findChild<QWidget*>(QString::fromLatin1(name)))
            w->setToolTip(frxResources().Get(QString::number(key)));
    };
    static const char* const kText[] = {"StyleCB",         "FontNameCB",     "FontSizeCB",       "BoldB",
                                        "ItalicB",         "UnderlineB",     "FontColorB",       "HighlightB",
                                        "RotateB",         "TextAlignLeftB", "TextAlignCenterB", "TextAlignRightB",
                                        "TextAlignBlockB", "TextAlignTopB",  "TextAlignMiddleB", "TextAlignBottomB"};
    // The hints use consecutive resource keys, so the order of the array matters: BoldB at index 3
    // takes key 2324. The frame array works the same way from 2338, ending with FrameWidthCB at
    // 2348.
    for (int i = 0; i < 16; ++i)
        hint(kText[i], 2321 + i);
    static const char* const kFrame[] = {"FrameTopB",   "FrameBottomB", "FrameLeftB",  "FrameRightB",
                                         "FrameAllB",   "FrameNoB",     "FrameEditB",  "FillColorB",
                                         "FrameColorB", "FrameStyleB",  "FrameWidthCB"};
    for (int i = 0; i < 11; ++i)
        hint(kFrame[i], 2338 + i);
    hint("FillEditB", 2479);
    hint("FontB", 2461);
    const auto caption = [this](const char* name, int key) {
        if (auto* a = form_.findChild<QAction*>(QString::fromLatin1(name)))
            a->setText(frxResources().Get(QString::number(key)));
    };
    static const char* const kRotation[] = {"R0MI", "R45MI", "R90MI", "R180MI", "R270MI"};
    // R90MI at index 2 takes key 2458. The printer style captions follow from 2462, in the same
    // order as the menu was built.
    for (int i = 0; i < 5; ++i)
        caption(kRotation[i], 2456 + i);
    static const char* const kDMP[] = {"BoldMI",      "ItalicMI", "UnderlineMI", "SuperScriptMI", "SubScriptMI",
                                       "CondensedMI", "WideMI",   "N12cpiMI",    "N15cpiMI"};
    for (int i = 0; i < 9; ++i)
        caption(kDMP[i], 2462 + i);
}

// Lists the report's styles after a first entry that stands for no style. That entry must stay at
// index 0, where Dispatch takes it as removing the style. Refilling the box applies nothing, since
// activated fires on user action alone.
void TfrxPalette::FillStyles()
{
    auto* box = form_.findChild<QComboBox*>(QStringLiteral("StyleCB"));
    if (box == nullptr)
        return;
    box->clear();
    box->addItem(frxDesignerText(QStringLiteral("dsNoStyle"), QStringLiteral("No style")));
    box->addItems(form_.FReport()->Styles().GetList());
}

void TfrxPalette::PopupUnder(QMenu* menu, QToolButton* button)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Redraws the three colour buttons with a stripe in the colour they would apply. It has to run
// again whenever one of those colours changes.
void TfrxPalette::DrawStripes()
{
    platform::TImageList* images = frxResources().MainButtonImages();
    const struct {
        const char* name;
        int image;
        platform::TColor color;
    } stripes[] = {{"FontColorB", 23, FontColor}, {"FillColorB", 38, FillColor}, {"FrameColorB", 39, FrameColor}};
    for (const auto& stripe : stripes) {
        auto* b = form_.findChild<QToolButton*>(QString::fromLatin1(stripe.name));
        if (b == nullptr)
            continue;
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        if (images != nullptr && stripe.image < images->Count())
            painter.drawImage(0, 0, images->Image(stripe.image));
        // The stripe covers columns 1 to 15 and rows 13 to 15 of the 16 by 16 picture, over the
        // lower edge of the image.
        painter.fillRect(QRect(1, 13, 15, 3), platform::ColorToQColor(stripe.color));
        // Painting must be finished before the picture is converted, while the painter still
        // exists in this scope.
        painter.end();
        b->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

void TfrxPalette::DropDownColor(QToolButton* button, int tag)
{
    // The press that closed a picker does not open the next one.
    if (frxTickCount() - PopupCloseTick() <= 50)
        return;
    TfrxColorSelector* selector = TfrxColorSelector::Open(button);
    selector->SetBtnCaption(frxResources().Get(QStringLiteral("dsColorOth")));
    // The picker starts with the colour of the first selected object. For a fill this works with a
    // brush fill alone; with other kinds the picker keeps its own colour.
    const std::vector<TfrxComponent*>& selected = form_.SelectedObjects();
    if (auto* view = selected.empty() ? nullptr : dynamic_cast<TfrxView*>(selected.front())) {
        if (tag == 5)
            selector->SetColor(view->Font()->Color());
        else if (tag == 27)
            selector->SetColor(view->Frame()->Color());
        else if (auto* brush = dynamic_cast<TfrxBrushFill*>(view->Fill()))
            selector->SetColor(brush->BackColor());
    }
    // A window closed while its picker was open takes no colour.
    selector->OnColorChanged = [this, tag, owner = QPointer<QToolButton>(button)](TfrxColorSelector* sender) {
        if (owner == nullptr)
            return;
        // The choice is kept both as the current colour and under its kind, so a later click on
        // the main part of the button repeats it. The tag is passed on directly because the sender
        // is the picker, not the tagged button.
        Color = sender->Color();
        (tag == 5 ? FontColor : tag == 26 ? FillColor : FrameColor) = Color;
        DrawStripes();
        Dispatch(tag, sender);
    };
}

void TfrxPalette::DropDownLineStyle(QToolButton* button)
{
    TfrxLineSelector* selector = TfrxLineSelector::Open(button);
    selector->OnStyleChanged = [this, owner = QPointer<QToolButton>(button)](TfrxLineSelector* sender) {
        if (owner == nullptr)
            return;
        // Stored before the dispatch, since tag 28 takes the style from LineStyle and not from the
        // sender.
        LineStyle = TfrxFrameStyle(sender->Style());
        Dispatch(28, sender);
    };
}

// Sets the check marks from the first selected object as the menu opens; an object without printer
// styles clears them. A style of 5 has bits 0 and 2 set and so checks BoldMI and UnderlineMI.
// Setting a mark in code does not trigger the action, so nothing is applied.
void TfrxPalette::ShowDMPStyles()
{
    const std::vector<TfrxComponent*>& selected = form_.SelectedObjects();
    TfrxComponent* first = selected.empty() ? nullptr : selected.front();
    quint16 style = 0;
    if (auto* memo = dynamic_cast<TfrxDMPMemoView*>(first))
        style = memo->FontStyle();
    else if (auto* line = dynamic_cast<TfrxDMPLineView*>(first))
        style = line->FontStyle();
    else if (auto* page = dynamic_cast<TfrxDMPPage*>(first))
        style = page->FontStyle();
    auto* menu = form_.findChild<QMenu*>(QStringLiteral("DMPPopup"));
    const QList<QAction*> items = menu->actions();
    for (int bit = 0; bit < items.size(); ++bit)
        items[bit]->setChecked((style & (1u << bit)) != 0);
}

// Edits the highlights of the first selected text and, once accepted, copies them to the other
// selected texts that allow modification. Nothing happens if the first object is not a text, and
// cancelling copies nothing.
void TfrxPalette::EditHighlight()
{
    // A copy of the selection, so the loop after the modal dialog works on the objects that were
    // selected when it opened.
    const std::vector<TfrxComponent*> selected = form_.SelectedObjects();
    auto* first = selected.empty() ? nullptr : dynamic_cast<TfrxCustomMemoView*>(selected.front());
    if (first == nullptr)
        return;
    TfrxHighlightEditorForm editor(&form_);
    editor.SetMemoView(first);
    if (editor.exec() != QDialog::Accepted)
        return;
    for (TfrxComponent* c : selected) {
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
        if (memo != nullptr && memo != first && (c->Restrictions() & rfDontModify) == 0)
            memo->Highlights()->Assign(first->Highlights());
    }
    form_.SetModified(true);
}

// Adds a button for each wizard that wants one and can be created, and hides the bar when there is
// none. It can be called again: buttons already present are recognised by class name and not
// doubled.
void TfrxPalette::BuildExtraTools(QToolBar* bar)
{
    TfrxWizardCollection& wizards = frxWizardCollection();
    bool any = false;
    for (int i = 0; i < wizards.Count(); ++i) {
        TfrxWizardItem& item = wizards.GetWizardItem(i);
        if (!item.IsToolbarWizard || item.ClassRef == nullptr || !item.ClassRef->CanCreate())
            continue;
        // Set before the check for an existing button, so the bar stays visible on a repeated call
        // that adds nothing new.
        any = true;
        if (bar->findChild<QToolButton*>(item.ClassRef->ClassName()) != nullptr)
            continue;
        // The picture joins the designer's images once for the program's life.
        platform::TImageList* images = frxResources().MainButtonImages();
        // An index of -1 marks a picture not yet added; afterwards the stored index in the
        // registry entry keeps it from being added twice.
        if (item.ButtonBmp != nullptr && item.ToolBarButtonImageIndex == -1 && images != nullptr)
            item.ToolBarButtonImageIndex = images->Add(item.ButtonBmp, nullptr);
        auto* b = new QToolButton(bar);
        b->setObjectName(item.ClassRef->ClassName());
        b->setProperty("tag", i);
        b->setFixedSize(22, 22);
        b->setAutoRaise(true);
        if (images != nullptr && item.ToolBarButtonImageIndex >= 0 && item.ToolBarButtonImageIndex < images->Count())
            b->setIcon(QIcon(QPixmap::fromImage(images->Image(item.ToolBarButtonImageIndex))));
        const std::unique_ptr<platform::TComponent> probe(item.ClassRef->CreateComponent(nullptr));
        if (auto* wizard = dynamic_cast<TfrxCustomWizard*>(probe.get()))
            b->setToolTip(wizard->GetDescription());
        bar->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, [this, i] { RunExtraTool(i); });
    }
    bar->setVisible(any);
}

// The wizard lives for this one call. The document counts as modified only if Execute reports
// success. The index comes from a button made by BuildExtraTools, which passes over entries
// without a class.
void TfrxPalette::RunExtraTool(int registryIndex)
{
    const TfrxWizardItem& item = frxWizardCollection().GetWizardItem(registryIndex);
    const std::unique_ptr<platform::TComponent> made(item.ClassRef->CreateComponent(&form_));
    auto* wizard = dynamic_cast<TfrxCustomWizard*>(made.get());
    if (wizard != nullptr && wizard->Execute())
        form_.SetModified(true);
}

void TfrxPalette::ToolButtonClick(QObject* sender)
{
    // A sender without a tag property yields 0, which is the font name command, so controls
    // connected here must have their tag set.
    Dispatch(sender->property("tag").toInt(), sender);
}

// Applies one formatting command in three steps: ask through a dialog if the tag needs one, change
// each selected object that allows it, then report the change. Objects to which a command does not
// apply pass through their case untouched.
void TfrxPalette::Dispatch(int tag, QObject* sender)
{
    // While the form sets its controls to match the selection, their signals must not be written
    // back to the objects.
    if (form_.UpdatingControls())
        return;
    // Taken as a copy because the dialogs below run their own event loop and the changes may reach
    // the form's list.
    const std::vector<TfrxComponent*> selected = form_.SelectedObjects();
    TfrxComponent* first = selected.empty() ? nullptr : selected.front();
    // Reads the new state from a button or a menu action, as both can send the same kind of
    // command. Other senders, such as the pickers, count as not pressed.
    const auto down = [sender] {
        if (auto* b = qobject_cast<QAbstractButton*>(sender))
            return b->isChecked();
        auto* a = qobject_cast<QAction*>(sender);
        return a != nullptr && a->isChecked();
    };
    const auto boxText = [sender] {
        auto* c = qobject_cast<QComboBox*>(sender);
        return c != nullptr ? c->currentText().trimmed() : QString();
    };
    // The dialog buttons ask first; a cancel changes nothing.
    std::unique_ptr<platform::TFont> chosenFont;
    std::unique_ptr<TfrxFrame> editedFrame;
    std::unique_ptr<TfrxCustomFill> editedFill;
    auto* firstView = dynamic_cast<TfrxView*>(first);
    if (tag == 43) {
        platform::TFontDialog dialog(nullptr);
        dialog.SetOptions(1u << platform::fdForceFontExist);
        if (first != nullptr && first->Font() != nullptr)
            dialog.Font()->Assign(first->Font());
        if (!dialog.Execute())
            return;
        // The dialog ends with this block, so its font is copied to outlive it until the loop. The
        // frame and fill branches do the same.
        chosenFont = std::make_unique<platform::TFont>();
        chosenFont->Assign(dialog.Font());
    } else if (tag == 32) {
        TfrxFrameEditorForm editor(&form_);
        if (firstView != nullptr)
            editor.SetFrame(firstView->Frame());
        else if (auto* page = dynamic_cast<TfrxReportPage*>(first))
            editor.SetFrame(page->Frame());
        if (editor.exec() != QDialog::Accepted)
            return;
        editedFrame = std::make_unique<TfrxFrame>();
        editedFrame->Assign(editor.Frame());
    } else if (tag == 44) {
        TfrxFillEditorForm editor(&form_);
        editor.SetIsSimpleFill(dynamic_cast<TfrxShapeView*>(first) != nullptr);
        if (firstView != nullptr)
            editor.SetFill(firstView->Fill());
        if (editor.exec() != QDialog::Accepted)
            return;
        // A fill of the same kind is created first, so that Assign copies between matching types.
        editedFill = frxNewFillOfKind(frxFillKindOf(editor.Fill()));
        editedFill->Assign(editor.Fill());
    }
    auto* styleBox = form_.findChild<QComboBox*>(QStringLiteral("StyleCB"));
    // Changing the font, frame or fill directly detaches a text from its named style. Alignment (7
    // to 13), rotation (30) and printer styles (34 to 42) leave it attached. Tag 33 must stay out,
    // or the style just chosen would be removed again below.
    const bool dropsStyle = (tag >= 0 && tag <= 5) || (tag >= 20 && tag <= 29) || tag == 32 || tag == 44;
    bool changed = false;
    for (TfrxComponent* c : selected) {
        if ((c->Restrictions() & rfDontModify) != 0)
            continue;
        auto* view = dynamic_cast<TfrxView*>(c);
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
        auto* page = dynamic_cast<TfrxReportPage*>(c);
        // Views and report pages both have a frame, so the frame commands work on either. For
        // other components it is null and those cases do nothing.
        TfrxFrame* frame = view != nullptr ? view->Frame() : page != nullptr ? page->Frame() : nullptr;
        platform::TFont* font = c->Font();
        switch (tag) {
        case 0:
            if (font != nullptr && !boxText().isEmpty())
                font->SetName(boxText());
            break;
        case 1:
            // Text that is not a whole number converts to 0 and is ignored, so entering 10.5
            // leaves the size as it was.
            if (font != nullptr && boxText().toInt() > 0)
                font->SetSize(boxText().toInt());
            break;
        case 2:
        case 3:
        case 4: {
            const quint8 bit = tag == 2 ? platform::fsBold : tag == 3 ? platform::fsItalic : platform::fsUnderline;
            // Sets or clears just the one bit, so bold, italic and underline can be combined
            // freely.
            if (font != nullptr)
                font->SetStyle(down() ? quint8(font->Style() | bit) : quint8(font->Style() & ~bit));
            break;
        }
        case 5:
            if (font != nullptr)
                font->SetColor(Color);
            break;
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
            // Replaces the whole side mask at once, unlike the four side buttons, which change one
            // bit each.
            if (frame != nullptr)
                frame->SetTyp(tag == 24 ? quint8(ftLeft | ftRight | ftTop | ftBottom) : quint8(0));
            break;
        case 26:
            if (view != nullptr) {
                // The fill becomes a brush first, because a background colour can be set on that
                // kind; another kind of fill is replaced by it.
                view->SetFillType(TfrxFillType::ftBrush);
                if (auto* fill = dynamic_cast<TfrxBrushFill*>(view->Fill()))
                    fill->SetBackColor(Color);
            } else if (page != nullptr) {
                page->SetColor(Color);
            } else if (auto* dialog = dynamic_cast<TfrxDialogPage*>(c)) {
                dialog->SetColor(Color);
                // The workspace takes the colour as well, since it is the surface on which the
                // dialog page is being designed.
                form_.Workspace()->SetColor(Color);
            } else if (auto* control = dynamic_cast<TfrxDialogControl*>(c)) {
                control->SetColor(Color);
            }
            break;
        case 27:
            if (frame != nullptr)
                frame->SetColor(Color);
            break;
        case 28:
            if (frame != nullptr)
                frame->SetStyle(LineStyle);
            break;
        case 29: {
            double value = 0;
            // Text that cannot be read as a number leaves the width unchanged.
            if (frame != nullptr
                && platform::TryStrToFloat(QString(boxText()).replace(QLatin1Char(','), QLatin1Char('.')), value))
                frame->SetWidth(value);
            break;
        }
        case 30:
            // This tag must come from a menu action carrying the angle; the cast is not checked.
            if (memo != nullptr)
                memo->SetRotation(qobject_cast<QAction*>(sender)->data().toInt());
            break;
        case 32:
            if (frame != nullptr)
                frame->Assign(editedFrame.get());
            break;
        case 33:
            // The text object takes the style's look itself; none removes the style.
            if (memo != nullptr && styleBox != nullptr)
                memo->SetStyle(styleBox->currentIndex() == 0 ? QString() : styleBox->currentText());
            break;
        case 34:
        case 35:
        case 36:
        case 37:
        case 38:
        case 39:
        case 40:
        case 41:
        case 42: {
            // The item's check mark has already turned: checked now means the
            // bit was clear.
            const quint16 bit = quint16(1u << (tag - 34));
            const auto turn = [&](quint16 style) { return down() ? quint16(style | bit) : quint16(style & ~bit); };
            if (auto* dmpMemo = dynamic_cast<TfrxDMPMemoView*>(c))
                dmpMemo->SetFontStyle(turn(dmpMemo->FontStyle()));
            else if (auto* line = dynamic_cast<TfrxDMPLineView*>(c))
                line->SetFontStyle(turn(line->FontStyle()));
            else if (auto* dmpPage = dynamic_cast<TfrxDMPPage*>(c))
                dmpPage->SetFontStyle(turn(dmpPage->FontStyle()));
            break;
        }
        case 43:
            if (font != nullptr)
                font->Assign(chosenFont.get());
            break;
        case 44:
            if (view != nullptr)
                view->SetFill(editedFill.get());
            break;
        default: break;
        }
        if (memo != nullptr) {
            // Done after the command itself, so the new look remains on the text as its own
            // formatting. Resetting the box in code does not emit activated, so it does not start
            // another dispatch.
            if (dropsStyle) {
                memo->SetStyle(QString());
                if (styleBox != nullptr)
                    styleBox->setCurrentIndex(0);
            }
            form_.SampleFormat()->SetAsSample(memo);
        }
        changed = true;
    }
    // With nothing selected, or only objects that forbid modification, the report is not marked as
    // modified.
    if (!changed)
        return;
    form_.ModifiedBy = &form_;
    form_.SetModified(true);
    // These commands change states shown by controls other than the one clicked: tag 24, for
    // example, turns on all four sides without touching their buttons. The controls are therefore
    // brought up to date here.
    if (tag == 24 || tag == 25 || (tag >= 34 && tag <= 44))
        form_.Commands().RefreshCommandStates();
}

} // namespace vizadivive
