/*
 * Builds the report preview window and connects its toolbar, menus, status bar and keys to one
 * preview control, which does the actual work. The constructor creates the controls, and Init
 * later tailors them to the options of the report attached to the preview, so the report must be
 * attached before Init is called. Afterwards the preview drives the window through callbacks that
 * refresh enabled states, page text and zoom text. Commands and closing both depend on whether the
 * preview is busy: closing during a run cancels it first and completes once the run has stopped.
 */
#include "vizadivive/engine/preview_form.h"

#include "platform/runtime/formatting.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/process.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/texts/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace vizadivive {

namespace {

// Bits of PreviewOptions.Buttons.
enum : quint16 {
    // A set bit normally shows a control, but pbNoClose and pbNoFullScreen work the other way
    // round and hide one. With Buttons = 16 the zoom group and the full-screen button appear; with
    // 16 + 8192 = 8208 the zoom group stays and the full-screen button goes.
    pbPrint = 1 << 0,
    pbLoad = 1 << 1,
    pbSave = 1 << 2,
    pbExport = 1 << 3,
    pbZoom = 1 << 4,
    pbFind = 1 << 5,
    pbOutline = 1 << 6,
    pbPageSetup = 1 << 7,
    pbEdit = 1 << 9,
    pbNavigator = 1 << 10,
    pbExportQuick = 1 << 11,
    pbNoClose = 1 << 12,
    pbNoFullScreen = 1 << 13,
};

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// A missing image list or an index outside it gives an empty icon, so the button or menu item is
// still created, just without a picture.
QIcon PreviewImage(int index)
{
    platform::TImageList* images = frxResources().PreviewButtonImages();
    if (images == nullptr || index < 0 || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

// Stops at the first matching header, but a report without one is scanned completely on every idle
// call of UpdateControls.
bool HasDrillDownHeader(TfrxReport* report)
{
    for (TfrxComponent* object : report->AllObjects()) {
        auto* header = dynamic_cast<TfrxGroupHeader*>(object);
        if (header != nullptr && header->DrillDown())
            return true;
    }
    return false;
}

} // namespace

// The order of creation is the order on the toolbar, and FillRightMenu relies on it: Sep1 must be
// the first separator and Sep2 the second. FPreview is created near the end, so nothing before
// that point may call Report(), which dereferences it.
TfrxPreviewForm::TfrxPreviewForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frxPreviewForm"));
    setWindowTitle(frxGetResourceByID(100));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(803, 584);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    // A right click on the bar itself is neither answered with the main window's toolbar menu nor
    // passed on to contextMenuEvent.
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(ToolBar);

    PrintB = AddButton("PrintB", 2, 101, 102);
    OpenB = AddButton("OpenB", 0, 103, 104);
    SaveB = AddButton("SaveB", 1, 105, 106);
    ExportPopup = new QMenu(this);
    ExportPopup->setObjectName(QStringLiteral("ExportPopup"));
    SaveB->setMenu(ExportPopup);
    // A press opens ExportPopup at once, which is why SaveB has no clicked handler; the popup's
    // entries are filled in by Init.
    SaveB->setPopupMode(QToolButton::InstantPopup);
    PdfB = AddButton("PdfB", 24, 0, 151);
    // Stays hidden until Init has found a PDF filter and the quick export bit is set.
    SetShown(PdfB, false);
    FindB = AddButton("FindB", 4, 109, 110);
    Sep1 = ToolBar->addSeparator();
    Sep1->setObjectName(QStringLiteral("Sep1"));
    ZoomPlusB = AddButton("ZoomPlusB", 15, 124, 125);
    // A plain container: the toolbar knows Sep3 and not the combo box inside it, so the zoom box
    // is shown and hidden through Sep3.
    Sep3 = new QWidget(ToolBar);
    Sep3->setObjectName(QStringLiteral("Sep3"));
    ZoomCB = new TfrxComboBox(Sep3);
    ZoomCB->setObjectName(QStringLiteral("ZoomCB"));
    ZoomCB->setEditable(true);
    // Wide enough for "1000%" beside the arrow: the toolbar's pixel size was
    // a minimum, and it cut "100%".
    const int zoomWidth = std::max(49, ZoomCB->fontMetrics().horizontalAdvance(QStringLiteral("1000%")) + 32);
    ZoomCB->setGeometry(3, 0, zoomWidth, 21);
    // The 7 pixels are the 3 to the left of the box plus 4 to its right. With a zoomWidth of 62
    // the container is 69 wide.
    Sep3->setFixedWidth(zoomWidth + 7);
    ZoomCB->SetListWidth(100);
    ZoomCB->setToolTip(frxGetResourceByID(119));
    // ZoomCBClick recognises the last two entries by their indexes 6 and 7, so adding, removing or
    // moving an entry means changing it as well.
    ZoomCB->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("150%"), QStringLiteral("200%"), Res("zmPageWidth"), Res("zmWholePage")});
    ZoomCB->setCurrentIndex(3);
    // Typed values must not become list entries, because that would shift the indexes ZoomCBClick
    // tests. Without a completer, a typed "1" is not extended to "100%" either.
    ZoomCB->setInsertPolicy(QComboBox::NoInsert);
    ZoomCB->setCompleter(nullptr);
    connect(ZoomCB, &QComboBox::activated, this, [this] { ZoomCBClick(); });
    // Covers typed values that match no entry, for which the combo box does not emit activated.
    connect(ZoomCB->lineEdit(), &QLineEdit::returnPressed, this, [this] { ZoomCBClick(); });
    actions_.insert(Sep3, ToolBar->addWidget(Sep3));
    ZoomMinusB = AddButton("ZoomMinusB", 16, 126, 127);
    FullScreenBtn = AddButton("FullScreenBtn", 22, 0, 150);
    Sep2 = ToolBar->addSeparator();
    Sep2->setObjectName(QStringLiteral("Sep2"));
    OutlineB = AddButton("OutlineB", 12, 128, 129);
    OutlineB->setCheckable(true);
    ThumbB = AddButton("ThumbB", 5, 130, 131);
    ThumbB->setCheckable(true);
    PageSettingsB = AddButton("PageSettingsB", 7, 120, 121);
    DesignerB = AddButton("DesignerB", 21, 132, 133);
    Sep5 = ToolBar->addSeparator();
    Sep5->setObjectName(QStringLiteral("Sep5"));
    FirstB = AddButton("FirstB", 8, 134, 135);
    PriorB = AddButton("PriorB", 9, 136, 137);
    Sep4 = new QWidget(ToolBar);
    Sep4->setObjectName(QStringLiteral("Sep4"));
    Sep4->setFixedWidth(73);
    PageE = new QLineEdit(QStringLiteral("1"), Sep4);
    PageE->setObjectName(QStringLiteral("PageE"));
    PageE->setFrame(false);
    PageE->setGeometry(0, 2, 37, 18);
    PageE->setToolTip(frxGetResourceByID(142));
    // Only digits can be typed, but an empty field is also acceptable and still emits
    // returnPressed.
    PageE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), PageE));
    connect(PageE, &QLineEdit::returnPressed, this, [this] { PageEClick(); });
    OfNL = new QLabel(QStringLiteral("of N"), Sep4);
    OfNL->setObjectName(QStringLiteral("OfNL"));
    OfNL->move(41, 4);
    actions_.insert(Sep4, ToolBar->addWidget(Sep4));
    NextB = AddButton("NextB", 10, 138, 139);
    LastB = AddButton("LastB", 11, 140, 141);
    frTBPanel1 = new QWidget(ToolBar);
    frTBPanel1->setObjectName(QStringLiteral("frTBPanel1"));
    frTBPanel1->setFixedWidth(35);
    actions_.insert(frTBPanel1, ToolBar->addWidget(frTBPanel1));
    CancelB = new QPushButton(Res("clClose"), ToolBar);
    CancelB->setObjectName(QStringLiteral("CancelB"));
    CancelB->setFixedSize(68, 23);
    CancelB->setFocusPolicy(Qt::NoFocus);
    connect(CancelB, &QPushButton::clicked, this, [this] { CancelBClick(); });
    actions_.insert(CancelB, ToolBar->addWidget(CancelB));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
    // The first panel keeps its width; the other two share the rest equally.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(i == 0 ? 200 : 50);
        // The text does not influence the width, so a long message cannot push the window wider.
        StatusPanels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        StatusBar->addWidget(StatusPanels[i], i == 0 ? 0 : 1);
    }
    StatusPanels[0]->setFixedWidth(200);

    HiddenMenu = new QMenu(this);
    HiddenMenu->setObjectName(QStringLiteral("HiddenMenu"));
    Showtemplate1 = HiddenMenu->addAction(frxResources().Get(QStringLiteral("prShowTemplate")));
    Showtemplate1->setObjectName(QStringLiteral("Showtemplate1"));
    RightMenu = new QMenu(this);
    RightMenu->setObjectName(QStringLiteral("RightMenu"));
    CollapseMI = RightMenu->addAction(PreviewImage(13), frxGetResourceByID(601), this, [this] { SetDrillDown(false); });
    CollapseMI->setObjectName(QStringLiteral("CollapseMI"));
    ExpandMI = RightMenu->addAction(PreviewImage(14), frxGetResourceByID(600), this, [this] { SetDrillDown(true); });
    ExpandMI->setObjectName(QStringLiteral("ExpandMI"));
    N1 = RightMenu->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));

    FPreview = new TfrxPreview(this);
    FPreview->setObjectName(QStringLiteral("Preview"));
    FPreview->SetPreviewForm(this);
    setCentralWidget(FPreview);
    FPreview->OnPageChanged = [this](TfrxPreview*, int pageNo) { UpdatePageInfo(pageNo); };
    // A double click only leaves full-screen mode; in the normal window it does nothing here.
    FPreview->OnDblClick = [this](TfrxPreview*) {
        if (FFullScreen)
            SwitchToFullScreen();
    };
    FPreview->OnStateChanged = [this] {
        // Closed from the event loop, after the build has left the stack.
        if (closeWhenStopped_ && !FPreview->Busy())
            QTimer::singleShot(0, this, [this] { close(); });
        UpdateControls();
        UpdateZoomText();
        // setChecked does not emit clicked, so mirroring the preview's state here does not call
        // back into SetOutlineVisible or SetThumbnailVisible.
        OutlineB->setChecked(FPreview->OutlineVisible());
        ThumbB->setChecked(FPreview->ThumbnailVisible());
    };

    connect(PrintB, &QToolButton::clicked, this, [this] { TfrxPreview::RunCommand([this] { FPreview->Print(); }); });
    connect(OpenB, &QToolButton::clicked, this, [this] {
        TfrxPreview::RunCommand([this] { FPreview->LoadFromFile(); });
        // The report is fetched again after the load command, and an unnamed or absent report
        // falls back to the default title.
        TfrxReport* report = Report();
        const QString name = report ? report->ReportOptions()->Name() : QString();
        setWindowTitle(name.isEmpty() ? frxGetResourceByID(100) : name);
    });
    connect(PdfB, &QToolButton::clicked, this, [this] {
        if (FPDFExport != nullptr)
            TfrxPreview::RunCommand([this] { FPreview->Export(FPDFExport); });
    });
    connect(FindB, &QToolButton::clicked, this, [this] { FPreview->Find(); });
    connect(ZoomPlusB, &QToolButton::clicked, this, [this] {
        // The new zoom goes through the box text and ZoomCBClick, which applies it again in whole
        // percent and restores the page. From 1.0 the text becomes "125%" and the zoom 1.25; from
        // 0.333 the sum 0.583 becomes "58%" and ends as 0.58.
        FPreview->SetZoom(FPreview->Zoom() + 0.25);
        ZoomCB->setEditText(QStringLiteral("%1%").arg(qRound(FPreview->Zoom() * 100)));
        ZoomCBClick();
    });
    connect(ZoomMinusB, &QToolButton::clicked, this, [this] {
        FPreview->SetZoom(FPreview->Zoom() - 0.25);
        ZoomCB->setEditText(QStringLiteral("%1%").arg(qRound(FPreview->Zoom() * 100)));
        ZoomCBClick();
    });
    connect(FullScreenBtn, &QToolButton::clicked, this, [this] { SwitchToFullScreen(); });
    connect(OutlineB, &QToolButton::clicked, this, [this] { FPreview->SetOutlineVisible(OutlineB->isChecked()); });
    connect(ThumbB, &QToolButton::clicked, this, [this] { FPreview->SetThumbnailVisible(ThumbB->isChecked()); });
    connect(PageSettingsB, &QToolButton::clicked, this, [this] { FPreview->PageSetupDlg(); });
    connect(DesignerB, &QToolButton::clicked, this, [this] { FPreview->Edit(); });
    connect(Showtemplate1, &QAction::triggered, this, [this] { FPreview->ShowTemplate(); });
    // Needed for eventFilter to see right clicks on this button.
    DesignerB->installEventFilter(this);
    connect(FirstB, &QToolButton::clicked, this, [this] { FPreview->First(); });
    connect(PriorB, &QToolButton::clicked, this, [this] { FPreview->Prior(); });
    connect(NextB, &QToolButton::clicked, this, [this] { FPreview->Next(); });
    connect(LastB, &QToolButton::clicked, this, [this] { FPreview->Last(); });
    FPreview->setFocus();
}

TfrxPreviewForm::~TfrxPreviewForm() = default;

bool TfrxPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DesignerB)
        return QMainWindow::eventFilter(watched, event);
    // The context-menu event is swallowed, otherwise it would travel up to the form and open
    // RightMenu in addition to HiddenMenu.
    if (event->type() == QEvent::ContextMenu)
        return true;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        HiddenMenu->popup(DesignerB->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    return false;
}

// Creates a button and records its toolbar action in actions_, without which SetShown has no
// effect on it. A caption of 0 leaves the text empty. The hint serves twice, as tooltip and as the
// item text in FillRightMenu.
QToolButton* TfrxPreviewForm::AddButton(const char* name, int image, int caption, int hint)
{
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(PreviewImage(image));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(23);
    if (caption != 0)
        button->setText(frxGetResourceByID(caption));
    button->setToolTip(frxGetResourceByID(hint));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    actions_.insert(button, ToolBar->addWidget(button));
    return button;
}

// Visibility goes through the action because the toolbar lays out its widgets by their actions;
// hiding the widget directly would not last. A control without an entry in actions_ is silently
// ignored.
void TfrxPreviewForm::SetShown(QWidget* control, bool shown)
{
    if (QAction* action = actions_.value(control))
        action->setVisible(shown);
}

// Reads the action's own flag and not the widget's visibility, so the answer is right even before
// the window is shown or while full-screen mode hides the toolbar.
bool TfrxPreviewForm::ShownOnToolBar(QWidget* control) const
{
    QAction* action = actions_.value(control);
    return action != nullptr && action->isVisible();
}

// Null when the preview has no report or one of another type, so callers check the result.
TfrxReport* TfrxPreviewForm::Report() const
{
    return dynamic_cast<TfrxReport*>(FPreview->Report());
}

void TfrxPreviewForm::Init()
{
    TfrxReport* report = Report();
    if (report == nullptr)
        return;
    FPreview->Init(report, report->PreviewPages());
    const TfrxPreviewOptions* options = report->PreviewOptions();
    // An explicit zoom mode takes precedence; the numeric Zoom option counts only when the mode is
    // zmDefault.
    if (options->ZoomMode != zmDefault)
        FPreview->SetZoomMode(options->ZoomMode);
    else
        FPreview->SetZoom(options->Zoom);
    DesignerB->setEnabled(options->AllowEdit);
    FPreview->Workspace()->SetRTLLanguage(options->RTLPreview);

    const quint16 buttons = options->Buttons;
    const bool zoom = buttons & pbZoom;
    SetShown(PrintB, buttons & pbPrint);
    SetShown(OpenB, buttons & pbLoad);
    // One button carries both saving and exporting, so either bit is enough to show it; the popup
    // built below holds only what the bits allow.
    SetShown(SaveB, buttons & (pbSave | pbExport));
    SetShown(FindB, buttons & pbFind);
    SetShown(ZoomPlusB, zoom);
    SetShown(ZoomMinusB, zoom);
    SetShown(Sep3, zoom);
    SetShown(FullScreenBtn, zoom && !(buttons & pbNoFullScreen));
    Sep1->setVisible(zoom);
    SetShown(OutlineB, buttons & pbOutline);
    SetShown(ThumbB, buttons & pbOutline);
    SetShown(PageSettingsB, buttons & pbPageSetup);
    SetShown(DesignerB, buttons & pbEdit);
    // Must follow the SetShown calls for both buttons, since it asks for their resulting state.
    Sep2->setVisible(ShownOnToolBar(PageSettingsB) || ShownOnToolBar(DesignerB));
    for (QWidget* control : {static_cast<QWidget*>(FirstB), static_cast<QWidget*>(PriorB),
                             static_cast<QWidget*>(NextB), static_cast<QWidget*>(LastB), Sep4})
        SetShown(control, buttons & pbNavigator);
    Sep5->setVisible(buttons & pbNavigator);
    SetShown(CancelB, !(buttons & pbNoClose));
    ToolBar->setToolButtonStyle(options->ShowCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);

    // Emptied first so that a repeated call does not list the entries twice.
    ExportPopup->clear();
    if (buttons & pbSave) {
        QAction* save = ExportPopup->addAction(Res("clFP3files") + QStringLiteral("..."), this,
                                               [this] { TfrxPreview::RunCommand([this] { FPreview->SaveToFile(); }); });
        save->setObjectName(QStringLiteral("SaveMI"));
        if (buttons & pbExport)
            ExportPopup->addSeparator();
    }
    const std::vector<TfrxCustomExportFilter*>& filters = frxExportFilters();
    for (size_t i = 0; i < filters.size(); ++i) {
        TfrxCustomExportFilter* filter = filters[i];
        const QString className = filter->ClassInfo().ClassName();
        // The dot-matrix filter writes dot-matrix pages only: it is offered
        // for a dot-matrix report.
        if (className == QStringLiteral("TfrxDotMatrixExport") && !report->DotMatrixReport())
            continue;
        if (buttons & pbExport) {
            // The entry keeps the filter's index and looks it up again when triggered. If the list
            // has become shorter by then, the bounds check turns the command into a no-op.
            QAction* item = ExportPopup->addAction(filter->GetDescription() + QStringLiteral("..."), this, [this, i] {
                if (i < frxExportFilters().size())
                    TfrxPreview::RunCommand([this, i] { FPreview->Export(frxExportFilters()[i]); });
            });
            item->setData(int(i));
        }
        // Remembered even when pbExport is clear, because the quick PDF button depends on its own
        // bit and on this pointer, not on the popup.
        if (className == QStringLiteral("TfrxPDFExport"))
            FPDFExport = filter;
    }
    SetShown(PdfB, (buttons & pbExportQuick) && FPDFExport != nullptr);

    const QString name = report->ReportOptions()->Name();
    if (!name.isEmpty())
        setWindowTitle(name);
    if (options->RTLPreview)
        setLayoutDirection(Qt::RightToLeft);
    // The order matters: FillRightMenu copies the buttons visible now and the popup entries
    // present now, and UpdateControls then passes the enabled states on to the copied items.
    FillRightMenu();
    UpdateControls();
    UpdatePageInfo(FPreview->PageNo());
    UpdateZoomText();
}

void TfrxPreviewForm::FillRightMenu()
{
    // The toolbar's commands up to its second separator, in order.
    int separators = 0;
    for (QAction* action : ToolBar->actions()) {
        if (action->isSeparator()) {
            // Hidden separators count too, so the walk ends at Sep2 whatever the options show. The
            // copied range thus runs from PrintB to FullScreenBtn.
            if (++separators == 2)
                break;
            RightMenu->addSeparator();
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
        // The cast fails for containers such as Sep3, which leaves the zoom box out of the menu;
        // hidden buttons are left out as well.
        if (button == nullptr || !action->isVisible() || button->isCheckable() || button->toolTip().isEmpty())
            continue;
        QAction* item = RightMenu->addAction(button->icon(), button->toolTip());
        item->setObjectName(button->objectName() + QStringLiteral("MI"));
        if (QMenu* menu = button->menu()) {
            auto* sub = new QMenu(RightMenu);
            for (QAction* entry : menu->actions()) {
                if (entry->isSeparator())
                    sub->addSeparator();
                else
                    connect(sub->addAction(entry->text()), &QAction::triggered, entry, &QAction::trigger);
            }
            item->setMenu(sub);
        } else {
            // Going through click() gives the item the same path as the button, and a disabled
            // button ignores it.
            connect(item, &QAction::triggered, button, &QToolButton::click);
        }
        menuItems_.insert(button, item);
    }
}

// Brings buttons, menu items and captions in line with the preview. Pages alone are not enough:
// with 5 pages ready while a build still runs, printing, saving and searching stay disabled.
void TfrxPreviewForm::UpdateControls()
{
    TfrxReport* report = Report();
    const bool running = FPreview->Busy();
    const bool pages = !running && FPreview->PageCount() > 0;
    for (QToolButton* button : {PrintB, SaveB, PdfB, FindB, PageSettingsB}) {
        button->setEnabled(pages);
        // Clears a pressed look that could remain when the state changes in the middle of a click.
        button->setDown(false);
    }
    OpenB->setEnabled(!running);
    DesignerB->setEnabled(!running && report != nullptr && report->PreviewOptions()->AllowEdit);
    // Runs after the buttons are set, because each item copies the state of its button.
    for (auto it = menuItems_.begin(); it != menuItems_.end(); ++it)
        it.value()->setEnabled(it.key()->isEnabled());
    // The object scan comes last in the condition, so it is skipped during a run.
    const bool drill = !running && report != nullptr && HasDrillDownHeader(report);
    ExpandMI->setVisible(drill);
    CollapseMI->setVisible(drill);
    N1->setVisible(drill);
    // The caption follows the same Busy() test as CancelBClick, so it names what a click will do.
    CancelB->setText(Res(running ? "clCancel" : "clClose"));
    if (!running)
        StatusPanels[1]->clear();
}

// Until the final pass of a running build the total is not settled, so the first panel shows only
// the number of pages so far; otherwise it shows page and total.
void TfrxPreviewForm::UpdatePageInfo(int pageNo)
{
    TfrxReport* report = Report();
    const int count = FPreview->PageCount();
    if (report != nullptr && FPreview->Running() && !report->Engine().FinalPass()) {
        StatusPanels[0]->setText(Res("clFirstPass") + QStringLiteral(" ") + QString::number(count));
    } else {
        StatusPanels[0]->setText(platform::Format(Res("clPageOf"), {pageNo, count}));
        OfNL->setText(platform::Format(Res("clOf"), {count}));
        // The label must take its new size before its geometry is read. As right() is x + width -
        // 1, a 30-pixel label at x = 41 gives 70, and the container becomes 70 + 1 + 4 = 75 wide.
        OfNL->adjustSize();
        Sep4->setFixedWidth(OfNL->geometry().right() + 1 + 4);
    }
    PageE->setText(QString::number(pageNo));
}

void TfrxPreviewForm::UpdateZoomText()
{
    // A typed zoom stays until the zoom box routine writes it back.
    if (!applyingZoom_ && !ZoomCB->lineEdit()->hasFocus())
        ZoomCB->setEditText(QStringLiteral("%1%").arg(qRound(FPreview->Zoom() * 100)));
}

// Applies the zoom box, whether an entry was picked, a value typed or the text set by the zoom
// buttons. While it runs, applyingZoom_ keeps UpdateZoomText from overwriting the text; the
// rollback object resets the flag on leaving.
void TfrxPreviewForm::ZoomCBClick()
{
    const QScopedValueRollback<bool> applying(applyingZoom_, true);
    FPreview->setFocus();
    // A new zoom changes the layout and may move the view, so the page is noted first and restored
    // in the deferred step.
    const int keep = FPreview->PageNo();
    const int index = ZoomCB->currentIndex();
    const QString current = ZoomCB->currentText();
    // The index alone is not enough, since typing does not change it: after choosing page width
    // and typing "80" it is still 6, and only the differing text sends the value to the number
    // branch.
    if (index == 6 && current == ZoomCB->itemText(6)) {
        FPreview->SetZoomMode(zmPageWidth);
    } else if (index == 7 && current == ZoomCB->itemText(7)) {
        FPreview->SetZoomMode(zmWholePage);
    } else {
        QString text = current;
        // Turns the first percent sign into a space, and the next line removes all spaces. "62,5
        // %" becomes "62,5", then "62.5", and sets the zoom to 0.625. Text that is empty or not a
        // number leaves the zoom as it was.
        text.replace(text.indexOf(QChar('%')), text.contains(QChar('%')) ? 1 : 0, QStringLiteral(" "));
        text.remove(QChar(' '));
        double value = 0;
        if (!text.isEmpty()) {
            text.replace(QChar(','), QChar('.'));
            if (platform::TryStrToFloat(text, value))
                FPreview->SetZoom(value / 100);
        }
    }
    // The layout is done: write the zoom back and return to the page kept.
    QTimer::singleShot(0, this, [this, keep] {
        // Also replaces a mode name or rejected input with the actual percentage: a zoom of 0.873
        // reads "87%".
        ZoomCB->setEditText(QStringLiteral("%1%").arg(qRound(FPreview->Zoom() * 100)));
        FPreview->SetPageNo(keep);
    });
}

void TfrxPreviewForm::PageEClick()
{
    // An empty field or a number too large for int converts to 0, which is passed on like any
    // other value.
    FPreview->SetPageNo(PageE->text().toInt());
    FPreview->setFocus();
}

void TfrxPreviewForm::CancelBClick()
{
    if (FPreview->Busy())
        FPreview->Cancel();
    else
        close();
}

// Sets all drill-down headers to the same state and rebuilds the report. The header flags and the
// emptied DrillState have to be in place before RefreshReport.
void TfrxPreviewForm::SetDrillDown(bool expanded)
{
    TfrxReport* report = Report();
    if (report == nullptr)
        return;
    FPreview->Lock();
    for (TfrxComponent* object : report->AllObjects()) {
        auto* header = dynamic_cast<TfrxGroupHeader*>(object);
        if (header != nullptr && header->DrillDown())
            header->SetExpandDrillDown(expanded);
    }
    report->DrillState.clear();
    FPreview->RefreshReport();
    // Collapsing can leave fewer pages than before, so the view returns to the start.
    if (!expanded)
        FPreview->SetPosition(1, 0);
}

// Hints go to the third panel and other messages to the second. An empty hint over an already
// empty panel is skipped, which avoids needless updates.
void TfrxPreviewForm::SetMessageText(const QString& text, bool isHint)
{
    if (!isHint)
        StatusPanels[1]->setText(text);
    else if (!text.isEmpty() || !StatusPanels[2]->text().isEmpty())
        StatusPanels[2]->setText(text);
    // Lets the window respond during a long run. Handlers may therefore execute inside this call,
    // so callers must expect the state to have changed on return.
    platform::ProcessMessages();
}

void TfrxPreviewForm::SwitchToFullScreen()
{
    if (!FFullScreen) {
        StatusBar->hide();
        ToolBar->hide();
        // Flags and state are saved before either is altered, as the other branch restores exactly
        // these values.
        FOldBS = windowFlags();
        FOldState = windowState();
        setWindowFlags(FOldBS | Qt::FramelessWindowHint);
        showMaximized();
        FFullScreen = true;
    } else {
        // Changing window flags hides a window in Qt, hence the explicit show() below, just as
        // showMaximized() brings it back in the branch above.
        setWindowFlags(FOldBS);
        setWindowState(FOldState);
        show();
        StatusBar->show();
        ToolBar->show();
        FFullScreen = false;
    }
}

void TfrxPreviewForm::UseDesignedPosition()
{
    // Adds the maximized bit and keeps the other state bits.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Blocks until closeEvent accepts a close. A close refused because the preview is busy leaves the
// loop running.
void TfrxPreviewForm::ShowModal()
{
    QEventLoop loop;
    // Holds a reference to the local loop, so it must be cleared before this method returns.
    closed_ = [&loop] { loop.quit(); };
    // Set before show(), because a change of modality has no effect on a window already visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec();
    closed_ = nullptr;
}

void TfrxPreviewForm::ShowModeless(bool ownTaskbarButton)
{
    FFreeOnClose = true;
    // Qt deletes the form after an accepted close, so pointers to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    if (ownTaskbarButton)
        setParent(nullptr, windowFlags() | Qt::Window);
    show();
}

void TfrxPreviewForm::closeEvent(QCloseEvent* event)
{
    // A build, a search, a print or an export on the stack (an endless
    // script among them) would run on behind a closed window: it is
    // cancelled, and the window goes after it.
    if (FPreview->Busy()) {
        // Set before CancelAll, so that a state change reported during the cancelling already
        // finds the request to close.
        closeWhenStopped_ = true;
        FPreview->CancelAll();
        event->ignore();
        return;
    }
    closeWhenStopped_ = false;
    event->accept();
    // Set only while ShowModal is waiting; a modeless window has nothing to notify.
    if (closed_)
        closed_();
}

void TfrxPreviewForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape takes the button's path, so it cancels a run first and closes the window only
        // when idle, even while full-screen mode hides the toolbar.
        CancelB->click();
        return;
    case Qt::Key_F11:
        SwitchToFullScreen();
        return;
    case Qt::Key_F1:
        frxResources().Help(QStringLiteral("TfrxPreviewForm"));
        return;
    default:
        // The preview gets the other keys first, and the main window sees only those it did not
        // handle.
        if (!FPreview->HandleKey(event))
            QMainWindow::keyPressEvent(event);
    }
}

void TfrxPreviewForm::contextMenuEvent(QContextMenuEvent* event)
{
    RightMenu->exec(event->globalPos());
}

} // namespace vizadivive
