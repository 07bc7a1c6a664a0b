/*
 * Builds the page editor's surface, rulers, palette and toolbars inside the designer window and
 * answers the window's Editor_ calls. The page, the zoom and the selection live in the designer
 * form; the methods here read them from there and bring the widgets into line. The work space has
 * two homes: the white paper for ordinary pages and a dialog host for dialog pages.
 * Editor_SetCurPage moves it between them, and ReleaseDialogForm has to bring it back before the
 * host is destroyed. The editor's FBusy stops page switches and host resizes from calling back
 * into themselves, while the form's FBusy does the same for selection changes.
 */
#include "zivurozuzidev/designer/page/report_page_editor.h"

#include "platform/graphics/colors.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "platform/widgets/controls.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/find_replace_form.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/inspector/property_inspector.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/preview/controls/menu_items.h"
#include "zivurozuzidev/designer/page/page_order.h"
#include "zivurozuzidev/designer/page/toolbar_component.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/preview/controls/designer_ruler.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QGridLayout>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>

namespace zivurozuzidev {

namespace {

// Registering and unregistering the factory both use this key, so the two have to stay the same.
const QString kEditorClass = QStringLiteral("TRMReportPageEditor");
constexpr int kWheelStep = 16;
constexpr int kRulerStrip = 29;
// The editor's settings: the selection shape and whether the palette shows.
const QString kSettingsKey = QStringLiteral("\\RMReport");
const QString kEditorName = QStringLiteral("RMReportPageEditor");
const QString kSelectionValue = QStringLiteral("Selection");
const QString kPaletteVisibleValue = QStringLiteral("TRMToolbarComponent_Visible");

QString SettingsSection()
{
    return QStringLiteral("Form\\") + kEditorName;
}

} // namespace

const platform::TClassInfo& TRMReportPageEditor::StaticClassInfo()
{
    // Made at the first call and kept, so the returned reference stays valid.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMReportPageEditor"), TRMCustomPageEditor::StaticClassInfo(), {});
    return info;
}

TRMReportPageEditor::TRMReportPageEditor(platform::TComponent* owner, TRMDesignerForm* designerForm)
    : TRMCustomPageEditor(owner, designerForm)
{
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("Panel2"));
    auto* grid = new QGridLayout(panel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* hStrip = new QWidget(panel_);
    hStrip->setObjectName(QStringLiteral("pnlHorizontalRuler"));
    hStrip->setFixedHeight(kRulerStrip);
    auto* vStrip = new QWidget(panel_);
    vStrip->setObjectName(QStringLiteral("pnlVerticalRuler"));
    vStrip->setFixedWidth(kRulerStrip);
    FHRuler = new TRMDesignerRuler(hStrip);
    FHRuler->setObjectName(QStringLiteral("HRuler"));
    FHRuler->SetOrientation(roHorizontal);
    FVRuler = new TRMDesignerRuler(vStrip);
    FVRuler->setObjectName(QStringLiteral("VRuler"));
    FVRuler->SetOrientation(roVertical);
    FScrollBox = new TRMNewScrollBox(panel_);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FScrollBox->setBackgroundRole(QPalette::Dark);
    // Column 0 is left for the palette, which spans both rows; the vertical ruler stands in column
    // 1, the horizontal ruler and the scroll box in column 2.
    grid->addWidget(hStrip, 0, 2);
    grid->addWidget(vStrip, 1, 1);
    grid->addWidget(FScrollBox, 1, 2);
    paper_ = new QWidget;
    paper_->setObjectName(QStringLiteral("pnlWorkSpace"));
    paper_->setAutoFillBackground(true);
    QPalette white = paper_->palette();
    white.setColor(QPalette::Window, Qt::white);
    paper_->setPalette(white);
    FWorkSpace = new TRMWorkSpace(*designerForm, paper_);
    // The pointer's position can be passed on unchanged because PlaceRulers keeps each ruler's
    // origin level with the work space's.
    FWorkSpace->OnPointerMoved = [this](const QPoint& at) {
        FHRuler->SetGuides(at.x());
        FVRuler->SetGuides(at.y());
    };
    // The scroll box owns the paper from here on, so deleting panel_ in the destructor takes the
    // paper with it.
    FScrollBox->setWidget(paper_);
    // Has no parent until PlacePositionDisplay puts it into the status bar; the destructor deletes
    // it separately from panel_.
    Panel7 = new QWidget;
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setFixedSize(256, 15);
    PBox1 = new TRMPositionBox(Panel7);
    PBox1->setGeometry(0, 0, 256, 15);
    Panel7->hide();
    FPopupMenu = new QMenu(panel_);
    FPopupMenu->setObjectName(QStringLiteral("FPopupMenu"));
    FPopupMenu->setTitle(QStringLiteral("对象"));
    FToolbarComponent = new TRMToolbarComponent(*this, panel_);
    grid->addWidget(FToolbarComponent, 0, 0, 2, 1);
    FWorkSpace->OnToolDone = [this] { FToolbarComponent->ClickNoSelect(); };
    FScrollBox->OnScroll = [this] { PlaceRulers(); };
    // The panel joins the host's layout when there is one and is otherwise just made its child.
    // With an owner of another kind it stays without a parent.
    if (auto* host = dynamic_cast<platform::TWinControl*>(owner)) {
        if (QLayout* layout = host->ClientWidget()->layout())
            layout->addWidget(panel_);
        else
            panel_->setParent(host->ClientWidget());
    }
    // Rows below the window's own bar: text and border, then alignment,
    // size and tools. In one row they were wider than the screen, and the
    // window's right side, the insert-fields window with it, was cut off.
    designerForm->addToolBarBreak(Qt::TopToolBarArea);
    FToolbarEdit = new TRMToolbarEdit(*this);
    FToolbarBorder = new TRMToolbarBorder(*this);
    designerForm->addToolBarBreak(Qt::TopToolBarArea);
    FToolbarAlign = new TRMToolbarAlign(*this);
    FToolbarSize = new TRMToolbarSize(*this);
    FToolbarAddinTools = new TRMToolbarAddinTools(*this);
    if (designerForm->IsPreviewDesign)
        FToolbarModifyPrepared = new TRMToolbarModifyPrepared(*this);
    CreateMenus();
    SetName(kEditorName);
    // Comes last because it sets the palette's visibility and so needs FToolbarComponent to exist.
    LoadSettings();
}

void TRMReportPageEditor::LoadSettings()
{
    const platform::TRegistryIniFile ini(RMRegistryBaseKey() + kSettingsKey);
    const int shape = ini.ReadInteger(SettingsSection(), kSelectionValue, smFrame);
    // A stored number other than smAll falls back to smFrame, so an unknown value never reaches
    // FShapeMode.
    FShapeMode = shape == smAll ? smAll : smFrame;
    FToolbarComponent->setVisible(ini.ReadBool(SettingsSection(), kPaletteVisibleValue, true));
}

void TRMReportPageEditor::SaveSettings() const
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + kSettingsKey);
    ini.WriteInteger(SettingsSection(), kSelectionValue, FShapeMode);
    // isHidden tells whether the palette itself was hidden. isVisible would also be false while
    // the window around it is not on screen, and the palette would then be stored as switched off.
    ini.WriteBool(SettingsSection(), kPaletteVisibleValue, !FToolbarComponent->isHidden());
}

// The window frees the editor while its host panel lives on: the panel
// goes with the editor.
TRMReportPageEditor::~TRMReportPageEditor()
{
    // Reads the palette's state, so it has to run before panel_ and the palette inside it are
    // deleted.
    SaveSettings();
    delete FFindReplaceForm;
    delete barEdit;
    delete barTools;
    // The row breaks belong to the window and are found through the first bar of each row, so they
    // are removed while those bars still exist.
    for (QToolBar* rowStart : {FToolbarEdit->Bar(), FToolbarAlign->Bar()})
        FDesignerForm->removeToolBarBreak(rowStart);
    delete FToolbarModifyPrepared;
    delete FToolbarAddinTools;
    delete FToolbarSize;
    delete FToolbarAlign;
    delete FToolbarBorder;
    delete FToolbarEdit;
    // Must come before panel_ is deleted: the dialog host stands inside the scroll box and would
    // go with it, leaving FDialogForm pointing at a freed widget.
    ReleaseDialogForm();
    delete panel_;
    delete Panel7;
}

// The base class handles the event first. OnBoundsChanged is empty while the host is being set up
// or released, and nothing is reported then.
void TRMDialogHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (OnBoundsChanged)
        OnBoundsChanged();
}

void TRMDialogHost::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (OnBoundsChanged)
        OnBoundsChanged();
}

// Maps the work space's origin through screen coordinates into each ruler's strip and puts the
// ruler there. Scrolled 40 pixels to the right, the surface starts 40 pixels further left, and so
// does the horizontal ruler. It has to run again after each scroll, resize or zoom.
void TRMReportPageEditor::PlaceRulers()
{
    const QPoint surface = FWorkSpace->mapToGlobal(QPoint(0, 0));
    const int left = FHRuler->parentWidget()->mapFromGlobal(surface).x();
    const int top = FVRuler->parentWidget()->mapFromGlobal(surface).y();
    const double scale = FDesignerForm->Factor() / 100.0;
    for (TRMDesignerRuler* ruler : {FHRuler, FVRuler}) {
        ruler->SetUnits(FDesignerForm->Report()->UnitType());
        ruler->SetScale(scale);
        // The ruler's position already carries the scrolling; an offset as well would count it
        // twice.
        ruler->SetScrollOffset(0);
    }
    FHRuler->setGeometry(left, 0, FWorkSpace->width(), kRulerStrip);
    FVRuler->setGeometry(0, top, kRulerStrip, FWorkSpace->height());
}

void TRMReportPageEditor::Editor_BeforeFormDestroy()
{
    FWorkSpace->FDisableDraw = true;
}

void TRMReportPageEditor::Editor_OnFormMouseWheelUp(bool up)
{
    QScrollBar* bar = FScrollBox->verticalScrollBar();
    // The scroll bar keeps the value within its range, so no check is needed at either end.
    bar->setValue(bar->value() + (up ? -kWheelStep : kWheelStep));
}

// Editor_EnableDraw takes back only the flag and the rulers: the tool dropped here is not chosen
// again, nor is the field list shown.
void TRMReportPageEditor::Editor_DisableDraw()
{
    FWorkSpace->FDisableDraw = true;
    FWorkSpace->ForgetCurrentView();
    FToolbarComponent->ClickNoSelect();
    FHRuler->setEnabled(false);
    FVRuler->setEnabled(false);
    FWorkSpace->FieldListBox()->hide();
}

void TRMReportPageEditor::Editor_EnableDraw()
{
    FWorkSpace->FDisableDraw = false;
    FWorkSpace->update();
    EnableRulers();
}

void TRMReportPageEditor::EnableRulers()
{
    FHRuler->setEnabled(true);
    FVRuler->setEnabled(true);
    FHRuler->update();
    FVRuler->update();
}

void TRMReportPageEditor::Editor_InitToolbarComponent()
{
    FToolbarComponent->ClickNoSelect();
}

void TRMReportPageEditor::Editor_RedrawPage()
{
    FWorkSpace->update();
}

void TRMReportPageEditor::Editor_Resize()
{
    FScrollBox->horizontalScrollBar()->setValue(0);
    FScrollBox->verticalScrollBar()->setValue(0);
    FWorkSpace->SetPage();
    // Takes the work space's position and size, so it follows both the scrolling and SetPage.
    PlaceRulers();
    PlacePositionDisplay();
}

void TRMReportPageEditor::Editor_Init()
{
    // While this flag is set Editor_SelectionChanged returns at once, so it is cleared before the
    // editor is used.
    FDesignerForm->FBusy = false;
    FDesignerForm->FInspBusy = false;
    PlacePositionDisplay();
}

void TRMReportPageEditor::Editor_SetCurPage()
{
    // Changing the zoom shows the page again: that call finds the page
    // being switched and leaves it to this one.
    if (FBusy)
        return;
    FBusy = true;
    // Clears the flag on every way out, exceptions included; left set, it would block all later
    // page switches.
    const platform::TScopeExit done([this] { FBusy = false; });
    FWorkSpace->ForgetCurrentView();
    FToolbarComponent->CreateObjects();
    // Brings the work space back to the paper, so that the new page starts from the same state
    // whether the last one was a dialog or not.
    ReleaseDialogForm();
    auto* dialog = dynamic_cast<TRMDialogPage*>(FDesignerForm->Page);
    // The zoom is remembered only when none is waiting. From a page at 150 the first dialog stores
    // 150 and sets 100; a second dialog finds 150 stored and does not write 100 over it; the next
    // ordinary page gets 150 back.
    if (dialog != nullptr) {
        // A dialog is designed at its own size; the zoom comes back with
        // the next band page.
        if (FOldFactor <= 0)
            FOldFactor = FDesignerForm->Factor();
        FDesignerForm->SetFactor(100);
        HostDialogForm(*dialog);
    } else if (FOldFactor > 0) {
        const int factor = FOldFactor;
        // Zero means that no zoom is waiting. Left set, the old value would override a zoom chosen
        // later at the next page switch.
        FOldFactor = 0;
        FDesignerForm->SetFactor(factor);
    }
    FHRuler->parentWidget()->setVisible(dialog == nullptr);
    FVRuler->parentWidget()->setVisible(dialog == nullptr);
    FScrollBox->horizontalScrollBar()->setValue(0);
    FScrollBox->verticalScrollBar()->setValue(0);
    FWorkSpace->SetPage();
    // The work space stands in the dialog host now, so the empty paper is shrunk to nothing. This
    // comes after SetPage, which works on the surface's size.
    if (dialog != nullptr)
        paper_->setFixedSize(0, 0);
    PlaceRulers();
    // Lifts the flag that Editor_DisableDraw may have left set for the page before.
    FWorkSpace->FDisableDraw = false;
    FDesignerForm->ResetSelection();
    EnableRulers();
    FWorkSpace->update();
    PlacePositionDisplay();
}

void TRMReportPageEditor::HostDialogForm(TRMDialogPage& page)
{
    FDialogForm = new TRMDialogHost(FScrollBox->viewport());
    FDialogForm->setObjectName(QStringLiteral("DialogForm"));
    FDialogForm->setAutoFillBackground(true);
    SetUpDialogForm(page);
    FWorkSpace->setParent(FDialogForm);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    FWorkSpace->show();
    FDialogForm->show();
    // Connected last, so that the geometry set above is not taken for a resize made by the user.
    FDialogForm->OnBoundsChanged = [this] { DialogFormResized(); };
}

// Used for a new host and again after an inspector change. In the second case the host is already
// connected and setGeometry leads back to DialogFormResized, which is why that caller sets FBusy
// around the call.
void TRMReportPageEditor::SetUpDialogForm(TRMDialogPage& page)
{
    FDialogForm->setGeometry(page.Left, page.Top, page.Width, page.Height);
    FDialogForm->setWindowTitle(page.Caption);
    QPalette colour = FDialogForm->palette();
    colour.setColor(QPalette::Window, platform::ColorToQColor(page.Color));
    FDialogForm->setPalette(colour);
}

// Does nothing when no dialog is hosted, so callers need not ask first.
void TRMReportPageEditor::ReleaseDialogForm()
{
    if (FDialogForm == nullptr)
        return;
    FDialogForm->OnBoundsChanged = nullptr;
    // The work space has to leave the host before it is deleted, as Qt deletes children with their
    // parent and FWorkSpace would be left dangling.
    FWorkSpace->setParent(paper_);
    FWorkSpace->show();
    delete FDialogForm;
    FDialogForm = nullptr;
}

// Carries a move or resize of the host back into the page. Changes the editor makes itself, under
// FBusy, are passed over.
void TRMReportPageEditor::DialogFormResized()
{
    auto* page = dynamic_cast<TRMDialogPage*>(FDesignerForm->Page);
    if (FBusy || page == nullptr || FDialogForm == nullptr)
        return;
    const QRect bounds = FDialogForm->geometry();
    // Compared before the page takes the new bounds: afterwards the two would always be equal and
    // the report would never be marked as changed.
    if (bounds != QRect(page->Left, page->Top, page->Width, page->Height))
        FDesignerForm->SetModified(true);
    page->Left = bounds.x();
    page->Top = bounds.y();
    page->Width = bounds.width();
    page->Height = bounds.height();
    FWorkSpace->SetPage();
    if (FDesignerForm->SelNum == 0)
        Editor_ShowPosition();
    FDesignerForm->EnableControls();
}

void TRMReportPageEditor::Editor_OnInspAfterModify(platform::TObject*, const QString& propName,
                                                  const platform::Variant& value)
{
    TRMDesignerForm& d = *FDesignerForm;
    TRMInspForm* inspector = d.FInspForm;
    platform::TObject* first =
        inspector != nullptr && inspector->Insp()->ObjectCount() > 0 ? inspector->Insp()->Objects(0) : nullptr;
    if (auto* page = dynamic_cast<TRMDialogPage*>(first); page != nullptr && page == d.Page && FDialogForm != nullptr) {
        // Keeps DialogFormResized out while the host takes the page's values. Otherwise a move
        // reported before the resize could write the host's old size over the new one in the page.
        FBusy = true;
        SetUpDialogForm(*page);
        FBusy = false;
        FWorkSpace->SetPage();
    }
    // Has to run before Editor_SelectionChanged, which notes the bands' places afresh. A band
    // noted at top 100 and now at 130 takes its unselected contents 30 down; with the places noted
    // first the difference would be 0.
    MoveBandContents();
    // The inspector still shows the object under its old name after a rename, so it is given the
    // new one.
    if (inspector != nullptr && propName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && first != nullptr)
        inspector->SetCurrentObject(first->ClassInfo().ClassName(), value.AsString());
    d.SetModified(true);
    FWorkSpace->update();
    if (dynamic_cast<TRMCustomPage*>(first) != nullptr)
        d.SetPageTabs();
    Editor_ShowContent();
    Editor_ShowPosition();
    // False leaves the inspector unfilled, as the change being handled came from it.
    Editor_SelectionChanged(false);
    if (d.FFieldForm != nullptr && d.FFieldForm->Visible())
        d.FFieldForm->RefreshData();
}

// Only the next Editor_SetCurPage hosts a dialog again.
void TRMReportPageEditor::Editor_Tab1Changed()
{
    ReleaseDialogForm();
}

void TRMReportPageEditor::Editor_BeforeShowReport()
{
    ReleaseDialogForm();
}

const std::vector<TRMView*>* TRMReportPageEditor::Editor_PageObjects()
{
    return &FDesignerForm->Objects();
}

void TRMReportPageEditor::Editor_AfterChange()
{
    FWorkSpace->update();
}

void TRMReportPageEditor::Editor_SetObjectsID()
{
    // The counter starts again, and the objects of all pages are numbered in page order, then list
    // order. Undo steps name objects by these identifiers, so steps recorded earlier do not fit
    // the new numbers.
    FDesignerForm->ObjID = 0;
    const TRMPages& pages = FDesignerForm->Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        TRMCustomPage* page = pages.Pages(p);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                FDesignerForm->SetObjectID(view);
    }
}

void TRMReportPageEditor::Editor_SetFocus()
{
    if (FScrollBox->isEnabled() && FScrollBox->isVisible())
        FScrollBox->setFocus();
}

TRMSelectionStatus TRMReportPageEditor::SelStatus() const
{
    if (FDesignerForm->SelNum == 0)
        return 0;
    if (FDesignerForm->SelNum > 1)
        return rmssMultiple;
    const int top = FDesignerForm->TopSelected();
    const std::vector<TRMView*>& objects = FDesignerForm->Objects();
    // Stays null when the index lies past the list; both casts below then fail and the answer is
    // rmssOther.
    const TRMView* view = top < int(objects.size()) ? objects[size_t(top)] : nullptr;
    if (dynamic_cast<const TRMCustomBandView*>(view) != nullptr)
        return rmssBand;
    if (dynamic_cast<const TRMCustomMemoView*>(view) != nullptr)
        return rmssMemo;
    return rmssOther;
}

void TRMReportPageEditor::SendBandsToDown()
{
    if (FDesignerForm->Page != nullptr)
        RMSendBandsToDown(*FDesignerForm->Page);
}

// Brings toolbars, inspector and status texts into line with the form's selection. Code that
// changes the selection calls this afterwards; with refreshInspector false the inspector and the
// position display are left alone.
void TRMReportPageEditor::Editor_SelectionChanged(bool refreshInspector)
{
    if (FDesignerForm->FBusy)
        return;
    // Nothing below changes the selection: it is read once for all of them.
    const TRMSelectionHold hold(*FDesignerForm);
    // The bands' places as shown now: what the inspector changes next is
    // measured from them.
    NoteBandPlaces(FDesignerForm->Objects(), hold.Selected());
    // Filling the controls may report changes of its own; a call that comes back here meanwhile
    // returns at once.
    FDesignerForm->FBusy = true;
    FDesignerForm->EnableControls();
    const std::vector<TRMView*>& objects = FDesignerForm->Objects();
    const int top = FDesignerForm->TopSelected();
    // The text toolbar follows the top selected object and is told whether there are others; for
    // an object that is not a memo ShowSelection is not called.
    if (FDesignerForm->SelNum > 0 && top < int(objects.size()))
        if (const auto* memo = dynamic_cast<const TRMCustomMemoView*>(objects[size_t(top)]))
            FToolbarEdit->ShowSelection(*memo, FDesignerForm->SelNum > 1);
    FDesignerForm->FBusy = false;
    if (refreshInspector) {
        Editor_ShowPosition();
        FDesignerForm->InspFill();
    }
    Editor_ShowContent();
    FToolbarBorder->Refresh();
}

void TRMReportPageEditor::Editor_FillInspFields()
{
    FDesignerForm->InspFill();
}

// Shows the name of a single selected object, followed by a band's kind or the first line of its
// text. With none or several selected the empty text clears the field.
void TRMReportPageEditor::Editor_ShowContent()
{
    QString text;
    if (FDesignerForm->SelNum == 1) {
        const std::vector<TRMView*>& objects = FDesignerForm->Objects();
        const int top = FDesignerForm->TopSelected();
        if (top < int(objects.size())) {
            TRMView* view = objects[size_t(top)];
            text = view->Name();
            if (const auto* band = dynamic_cast<const TRMCustomBandView*>(view)) {
                // value gives an empty string for a type outside the list, where indexing would
                // fail.
                const QStringList& names = RMBandNames();
                text += QStringLiteral(": ") + names.value(int(band->BandType()));
            } else if (view->Memo()->Count() > 0) {
                text += QStringLiteral(": ") + view->Memo()->Strings(0);
            }
        }
    }
    FDesignerForm->SetStatusText(1, text);
}

void TRMReportPageEditor::Editor_OnInspGetObjects(platform::TStrings* list)
{
    list->Clear();
    const auto line = [](const QString& name, const QString& className) {
        // Pads the name to 12 characters, so that the class names line up: Memo1 gets 7 spaces and
        // then the separating one. Longer names are not cut and push their class name to the
        // right.
        return name.leftJustified(12) + QLatin1Char(' ') + className;
    };
    if (FDesignerForm->Page != nullptr)
        for (int i = 0; i < FDesignerForm->Page->Count(); ++i) {
            const TRMCustomView* view = FDesignerForm->Page->Objects(i);
            list->Add(line(view->Name(), view->ClassName()));
        }
    // The current page's objects come first, then all pages of the report, the current one among
    // them.
    const TRMPages& pages = FDesignerForm->Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p)
        list->Add(line(pages.Pages(p)->Name(), pages.Pages(p)->ClassName()));
}

// The object's own flag, the count and FirstSelected describe one selection and have to be set
// together, after the old selection is cleared and before anything is told of the change.
void TRMReportPageEditor::SelectOnly(TRMView* view)
{
    FDesignerForm->UnSelectAll();
    view->Selected = true;
    FDesignerForm->SelNum = 1;
    FDesignerForm->FirstSelected = view;
    Editor_SelectionChanged(true);
    FWorkSpace->update();
}

// Objects of the current page are searched before the pages, so an object wins over a page of the
// same name. Object names must match in case, page names need not.
void TRMReportPageEditor::Editor_SelectObject(const QString& objectName)
{
    for (TRMView* view : FDesignerForm->Objects())
        if (view->Name() == objectName) {
            SelectOnly(view);
            return;
        }
    FDesignerForm->UnSelectAll();
    const TRMPages& pages = FDesignerForm->Report()->Pages();
    for (int p = 0; p < pages.Count(); ++p) {
        if (pages.Pages(p)->Name().compare(objectName, Qt::CaseInsensitive) != 0)
            continue;
        // The page is already shown, so a switch is not needed; with nothing selected, refreshing
        // is enough.
        if (p == FDesignerForm->FCurPage) {
            Editor_SelectionChanged(true);
            FWorkSpace->update();
        } else {
            FDesignerForm->SetCurPage(p);
        }
        return;
    }
}

// The factory hands each new editor to its caller as a unique_ptr, so the caller owns it.
void RMRegisterReportPageEditor()
{
    RMRegisterPageEditorFactory(kEditorClass, [](platform::TComponent* owner, TRMDesignerForm* form) {
        return std::make_unique<TRMReportPageEditor>(owner, form);
    });
}

void RMUnregisterReportPageEditor()
{
    RMUnregisterPageEditorFactory(kEditorClass);
}

} // namespace zivurozuzidev
