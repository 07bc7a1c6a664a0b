/*
 * Builds the designer window's standard toolbar: buttons for files, printing, the clipboard, undo,
 * pages and the grid, and a zoom box. The constructor adds the controls one after another between
 * BeginUpdate and EndUpdate, then Localize fills in the caption and hints. Clicks go either to the
 * window or to the editor of the shown page, which is looked up at each click. The zoom box passes
 * its text to ScaleChanged, which checks it and keeps it in range before the window's factor
 * changes.
 */
#include "zivurozuzidev/designer/window/standard_toolbar.h"

#include "platform/runtime/typeinfo.h"
#include "platform/widgets/image_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_editor.h"
#include "zivurozuzidev/preview/controls/edit_controls.h"
#include "zivurozuzidev/preview/controls/toolbars.h"
#include "zivurozuzidev/preview/controls/button_strips.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QLineEdit>
#include <QToolBar>
#include <algorithm>
#include <utility>

// Q_INIT_RESOURCE names a function of the global namespace.
static void InitZzDesignerResources()
{
    // Registers the compiled-in resources explicitly, because those linked in from a static
    // library are not sure to register themselves.
    Q_INIT_RESOURCE(zz_designer_resources);
}

namespace zivurozuzidev {

bool RMLoadStandardButtons(platform::TImageList& list)
{
    // The static initialiser runs once, on the first call, so the resources are registered before
    // any strip is loaded here.
    static const bool registered = [] {
        InitZzDesignerResources();
        return true;
    }();
    (void)registered;
    return RMLoadButtonStrip(RMStandardButtonsResource, list);
}

const platform::TClassInfo& TRMToolbarStandard::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMToolbarStandard"), TRMDockableToolbar::StaticClassInfo(), {});
    return info;
}

TRMToolbarStandard::TRMToolbarStandard(TRMDesignerForm& form) : TRMDockableToolbar(&form), FDesignerForm(&form)
{
    SetName(QStringLiteral("ToolbarStandard"));
    SetBounds(0, 0, 2000, 10);
    // In its place first: a toolbar shown at the end of its update before
    // it has a parent would show as a window of its own.
    QToolBar* bar = FDesignerForm->AddToolbar(this);
    bar->setMovable(false);
    BeginUpdate();
    // The handlers capture d by reference, which binds them to the form itself and not to this
    // local name. They stay valid after the constructor returns, as long as the form lives.
    TRMDesignerForm& d = *FDesignerForm;
    const auto makeButton = [this](const QString& name, int image, std::function<void()> action) {
        auto* button = new TRMToolbarButton(this);
        button->SetName(name);
        button->SetImages(FDesignerForm->ImageListStand);
        button->SetImageIndex(image);
        // The sender is dropped, so the actions take no argument.
        button->OnClick = [action = std::move(action)](platform::TObject*) { action(); };
        // Each control is added as soon as it is made, so the order of the calls below is the
        // order in which the bar receives its controls.
        AddControl(button);
        return button;
    };
    const auto makeSep = [this](const QString& name) {
        auto* sep = new TRMToolbarSep(this);
        sep->SetName(name);
        AddControl(sep);
        return sep;
    };
    // Commands of the shown page go to its editor, when there is one.
    const auto editor = [&d](void (TRMCustomPageEditor::*command)(platform::TObject*)) {
        // The editor is looked up at click time because a page switch may replace it; without one
        // the click does nothing. The command is captured by value, since the parameter is gone
        // when the handler runs.
        return [&d, command] {
            if (TRMCustomPageEditor* pageEditor = d.PageEditor())
                (pageEditor->*command)(nullptr);
        };
    };
    BtnFileNew = makeButton(QStringLiteral("BtnFileNew"), 0, [&d] { d.CreateNewReport(); });
    btnFileOpen = makeButton(QStringLiteral("btnFileOpen"), 1, [&d] { d.Open(QString()); });
    btnFileOpen->SetDropdownCombo(true);
    btnFileOpen->SetDropdownAlways(true);
    btnFileSave = makeButton(QStringLiteral("btnFileSave"), 2, [&d] { d.SaveReport(); });
    ToolbarSep1 = makeSep(QStringLiteral("ToolbarSep1"));
    btnPrint = makeButton(QStringLiteral("btnPrint"), 3, [&d] { d.Print(); });
    btnPreview = makeButton(QStringLiteral("btnPreview"), 4, [&d] { d.Preview(); });
    btnPreview1 = makeButton(QStringLiteral("btnPreview1"), 45, editor(&TRMCustomPageEditor::Editor_MenuFilePreview1Click));
    ToolbarSep2 = makeSep(QStringLiteral("ToolbarSep2"));
    btnCut = makeButton(QStringLiteral("btnCut"), 5, editor(&TRMCustomPageEditor::Editor_BtnCutClick));
    btnCopy = makeButton(QStringLiteral("btnCopy"), 6, editor(&TRMCustomPageEditor::Editor_BtnCopyClick));
    btnPaste = makeButton(QStringLiteral("btnPaste"), 7, editor(&TRMCustomPageEditor::Editor_BtnPasteClick));
    ToolbarSep3 = makeSep(QStringLiteral("ToolbarSep3"));
    // The window's own undo also takes back its page moves before asking
    // the page editor.
    btnRedo = makeButton(QStringLiteral("btnRedo"), 9, [&d] { d.Redo(); });
    btnUndo = makeButton(QStringLiteral("btnUndo"), 8, [&d] { d.Undo(); });
    ToolbarSep4 = makeSep(QStringLiteral("ToolbarSep4"));
    btnBringtoFront =
        makeButton(QStringLiteral("btnBringtoFront"), 10, editor(&TRMCustomPageEditor::Editor_btnBringtoFrontClick));
    btnSendtoBack =
        makeButton(QStringLiteral("btnSendtoBack"), 11, editor(&TRMCustomPageEditor::Editor_btnSendtoBackClick));
    btnSelectAll = makeButton(QStringLiteral("btnSelectAll"), 12, [&d] { d.SelectAll(); });
    ToolbarSep5 = makeSep(QStringLiteral("ToolbarSep5"));
    // Two passes put the tools for report pages before the others. If tools 0 and 2 make report
    // pages and tool 1 does not, the buttons come in the order 0, 2, 1.
    for (const bool reportPages : {true, false})
        for (int i = 0; i < RMPageToolCount(); ++i) {
            const TRMToolsInfo* tool = RMPageToolItem(i);
            if (tool->IsReportPage != reportPages)
                continue;
            // ButtonBmpRes holds the image index as text. The handler keeps its own copy of i, the
            // tool's index, which can differ from the button's place on the bar.
            TRMToolbarButton* button = makeButton(QStringLiteral("btnAddPage%1").arg(i), tool->ButtonBmpRes.toInt(),
                                                  [&d, i] { d.AddPageByTool(i); });
            // Localize finds the tool's caption through this tag, so it must stay the tool's
            // index.
            button->SetTag(i);
            FAryButton.push_back(button);
        }
    btnDeletePage = makeButton(QStringLiteral("btnDeletePage"), 15, editor(&TRMCustomPageEditor::Editor_BtnDeletePageClick));
    btnPageSetup = makeButton(QStringLiteral("btnPageSetup"), 16, [&d] { d.PageSetupCommand(); });
    ToolbarSep6 = makeSep(QStringLiteral("ToolbarSep6"));
    // The handler reads the button through this, because btnShowGrid is assigned only after
    // makeButton returns.
    btnShowGrid = makeButton(QStringLiteral("btnShowGrid"), 17, [this, &d] {
        d.GridOptions.ShowGrid = btnShowGrid->Down();
        if (TRMCustomPageEditor* pageEditor = d.PageEditor())
            pageEditor->Editor_RedrawPage();
    });
    // A group of its own with all buttons allowed up makes this an on-off switch, separate from
    // btnAlignToGrid in group 2.
    btnShowGrid->SetGroupIndex(1);
    btnShowGrid->SetAllowAllUp(true);
    btnShowGrid->SetTag(55);
    btnAlignToGrid = makeButton(QStringLiteral("btnAlignToGrid"), 18, [this, &d] {
        d.GridOptions.GridAlign = btnAlignToGrid->Down();
        d.EnableControls();
    });
    btnAlignToGrid->SetGroupIndex(2);
    btnAlignToGrid->SetAllowAllUp(true);
    btnAlignToGrid->SetTag(56);
    btnSetToGrid = makeButton(QStringLiteral("btnSetToGrid"), 19, [&d] {
        if (TRMCustomPageEditor* pageEditor = d.PageEditor())
            pageEditor->Editor_SetObjectsToAlign();
    });
    btnSetToGrid->SetTag(57);
    ToolbarSep7 = makeSep(QStringLiteral("ToolbarSep7"));
    PanelScale = new TRMToolBarPanel(this);
    PanelScale->SetName(QStringLiteral("PanelScale"));
    cmbScale = new TRMComboBox97(PanelScale->Widget());
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    // Fifty pixels, or as much as shows "1000%" whole beside the arrow in
    // the font the box has here.
    const int scaleWidth =
        std::max(50, cmbScale->fontMetrics().horizontalAdvance(QStringLiteral("1000%")) + 36);
    // A text 40 pixels wide gives 40 + 36 = 76, while one of 10 gives 46 and the minimum of 50
    // holds. The panel and the box share this width.
    PanelScale->SetWidth(scaleWidth);
    cmbScale->setGeometry(0, 0, scaleWidth, 22);
    cmbScale->setFocusPolicy(Qt::ClickFocus);
    cmbScale->setEditable(true);
    // Otherwise Return would add each typed zoom to the list.
    cmbScale->setInsertPolicy(QComboBox::NoInsert);
    for (const char* text : {"25%", "50%", "75%", "100%", "150%", "200%", "400%"})
        cmbScale->addItem(QString::fromLatin1(text));
    cmbScale->setCurrentText(QStringLiteral("100%"));
    // Return in the box runs the change once or twice (also as activated
    // when the text names an item); the refusal of a text is told once.
    QObject::connect(cmbScale, &QComboBox::activated, cmbScale, [this](int) { ScaleChanged(); });
    QObject::connect(cmbScale->lineEdit(), &QLineEdit::returnPressed, cmbScale, [this] { ScaleChanged(); });
    // Any edit forgets the refused text, so typing the same wrong text again brings the message
    // again.
    QObject::connect(cmbScale->lineEdit(), &QLineEdit::textEdited, cmbScale, [this] { refusedScale_.clear(); });
    AddControl(PanelScale);
    ToolbarSep8 = makeSep(QStringLiteral("ToolbarSep8"));
    btnExit = makeButton(QStringLiteral("btnExit"), 20, [&d] { d.Exit(); });
    EndUpdate();
    SetHeight(btnPreview->Height());
    Localize();
    // Read after Localize, which sets the caption.
    bar->setWindowTitle(Caption());
}

void TRMToolbarStandard::ScaleChanged()
{
    // The focus leaves the box in every case, even when the zoom is not changed.
    FDesignerForm->setFocus();
    // Only a report page is zoomed; on another page the text is not even checked.
    if (dynamic_cast<TRMReportPage*>(FDesignerForm->Page) == nullptr)
        return;
    // "150 %" loses its sign and then, in the second trim, the space before it, leaving 150.
    QString text = cmbScale->currentText().trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool ok = false;
    // Only whole numbers pass: "12.5" is refused like a word. A number such as 5 passes and is
    // raised to 10 below, and 5000 is lowered to 1000.
    const int factor = text.trimmed().toInt(&ok);
    if (!ok) {
        if (refusedScale_ == cmbScale->currentText())
            return;
        // Kept before the message box opens, so a second signal from the same Return finds the
        // text already refused and stays silent.
        refusedScale_ = cmbScale->currentText();
        platform::MessageBox(QStringLiteral("“%1”不是有效的整数。").arg(cmbScale->currentText()), RMLoadStr(47006),
                             platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // Zooms outside what the page view can draw are brought to its range.
    FDesignerForm->SetFactor(std::clamp(factor, 10, 1000));
}

void TRMToolbarStandard::Localize()
{
    SetCaption(RMLoadStr(45081));
    // An id without a text leaves the button's present hint alone.
    const auto hint = [](TRMToolbarButton* button, int id) {
        const QString text = RMLoadStr(id);
        if (!text.isEmpty())
            button->SetHint(text);
    };
    // A new fixed button needs a row here to get its hint. The page tool buttons are missing
    // because their number depends on the registered tools; the last loop serves them.
    const std::pair<TRMToolbarButton*, int> hints[] = {
        {BtnFileNew, 45087},      {btnFileOpen, 45088},   {btnFileSave, 45089},   {btnPrint, 45937},
        {btnPreview, 45090},      {btnPreview1, 45877},   {btnCut, 45091},        {btnCopy, 45092},
        {btnPaste, 45093},        {btnRedo, 45095},       {btnUndo, 45094},       {btnBringtoFront, 45096},
        {btnSendtoBack, 45097},   {btnSelectAll, 45098},  {btnDeletePage, 45100}, {btnPageSetup, 45101},
        {btnShowGrid, 45102},     {btnAlignToGrid, 45103}, {btnSetToGrid, 45104}, {btnExit, 45106},
    };
    for (const auto& [button, id] : hints)
        hint(button, id);
    // The tool's Caption holds the number of a string resource as text, not the caption itself.
    for (TRMToolbarButton* button : FAryButton)
        hint(button, RMPageToolItem(button->Tag())->Caption.toInt());
}

} // namespace zivurozuzidev
