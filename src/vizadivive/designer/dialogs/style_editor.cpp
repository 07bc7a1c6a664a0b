/*
 * Shows a set of named styles in an editable list and lets the user change them on a private copy,
 * so the report stays as it was until the dialog is accepted. The copy is filled on the first
 * show, and from then on list rows and style indexes run in parallel. Adding, deleting and loading
 * go through BuildList, which restores a selection and calls UpdateControls. UpdateControls
 * carries the selected style into the buttons, check boxes and sample, while the handlers carry
 * edits back into that style. On OK, done copies the set to the report.
 */
#include "vizadivive/designer/dialogs/style_editor.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/code_pages.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/save_dialogs.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/styles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vizadivive {

namespace {

// The sample: "样式范例" in a text object wearing the selected style.
class StyleSample : public QWidget {
public:
    // Takes a callback instead of a style pointer: the selection changes and styles get deleted,
    // so the current one is asked for anew at each paint.
    StyleSample(std::function<const TfrxStyleItem*()> style, QWidget* parent)
        : QWidget(parent), style_(std::move(style))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        frxPaintThroughCanvas(*this, [this](platform::TCanvas& canvas) {
            // The background is drawn before the style is looked up, so an empty framed box
            // remains when nothing is selected.
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(platform::clWindow);
            canvas.Pen()->SetColor(0x808080);
            canvas.Rectangle(0, 0, width(), height());
            const TfrxStyleItem* style = style_();
            if (style == nullptr)
                return;
            TfrxMemoView sample(nullptr);
            // Parts whose apply switch is off are left at the text object's own defaults, so the
            // sample shows just what the style would change.
            if (style->ApplyFont())
                sample.SetFont(style->Font());
            if (style->ApplyFill())
                sample.SetFill(style->Fill());
            if (style->ApplyFrame())
                sample.Frame()->Assign(style->Frame());
            sample.SetText(frxDesignerText(QStringLiteral("dsStyleSample"), QStringLiteral("样式范例")));
            sample.SetGapX(20);
            sample.SetGapY(10);
            const double w = sample.CalcWidth();
            const double h = sample.CalcHeight();
            // Centres the text object, measured after its text, font and gaps are set. In a widget
            // 220 wide, a sample 100 wide starts at (220 - 100) / 2 = 60.
            sample.SetBounds((width() - w) / 2, (height() - h) / 2, w, h);
            sample.Draw(&canvas, 1, 1, 0, 0);
        });
    }

private:
    std::function<const TfrxStyleItem*()> style_;
};

QString StyleFilter()
{
    return frxDesignerText(QStringLiteral("dsStyleFile"), QStringLiteral("样式")) + QStringLiteral(" (*.fs3)|*.fs3");
}

} // namespace

// Without a report argument the designer's report is used. That may be null too; the dialog then
// starts with an empty set, and done has nowhere to copy it. The base class is built first, which
// is why Designer() can be called in the initializer list.
TfrxStyleEditorForm::TfrxStyleEditorForm(QWidget* owner, TfrxReport* report)
    : TfrxEditorDialog(owner, "TfrxStyleEditorForm", frxKeyText(5100, "Style Editor"))
    , report_(report != nullptr ? report : frxReportOf(Designer()))
    , styles_(std::make_unique<TfrxStyles>())
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    QToolButton* addB = frxToolButton("AddB", 64, frxKeyText(5104, "Add"), bar);
    deleteB_ = frxToolButton("DeleteB", 51, frxKeyText(5105, "Delete"), bar);
    editB_ = frxToolButton("EditB", 68, frxKeyText(5106, "Edit"), bar);
    loadB_ = frxToolButton("LoadB", 1, frxKeyText(5107, "Load"), bar);
    QToolButton* saveB = frxToolButton("SaveB", 2, frxKeyText(5108, "Save"), bar);
    QToolButton* cancelB = frxToolButton("CancelB", -1, frxKeyText(2, "Cancel"), bar);
    QToolButton* okB = frxToolButton("OkB", -1, frxKeyText(1, "OK"), bar);
    for (QToolButton* b : {addB, deleteB_, editB_, loadB_, saveB, cancelB, okB})
        bar->addWidget(b);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("StylesTV"));
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    sample_ = new StyleSample([this] { return Selected(); }, this);
    sample_->setObjectName(QStringLiteral("PaintBox"));
    sample_->setMinimumSize(220, 80);

    auto* controls = new QWidget(this);
    auto* grid = new QGridLayout(controls);
    // Fills the two member pointers through references and puts the pair on one grid row. An empty
    // QGridLayout already counts one row, so the first pair lands in row 1.
    auto row = [this, grid](QCheckBox*& check, const char* checkName, QPushButton*& button, const char* buttonName,
                            int key, const char* fallback) {
        check = new QCheckBox(this);
        check->setObjectName(QLatin1String(checkName));
        button = frxNamedButton(buttonName, frxKeyText(key, fallback), this);
        const int r = grid->rowCount();
        grid->addWidget(check, r, 0);
        grid->addWidget(button, r, 1);
    };
    row(applyFillCB_, "ApplyFillCB", colorB_, "ColorB", 5101, "Color...");
    row(applyFontCB_, "ApplyFontCB", fontB_, "FontB", 5102, "Font...");
    row(applyFrameCB_, "ApplyFrameCB", frameB_, "FrameB", 5103, "Frame...");
    defCB_ = new QCheckBox(QStringLiteral("Default charset"), this);
    defCB_->setObjectName(QStringLiteral("DefCB"));
    defCB_->setChecked(true);
    grid->addWidget(defCB_, grid->rowCount(), 0, 1, 2);
    grid->addWidget(sample_, grid->rowCount(), 0, 1, 2);

    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addWidget(controls);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    // The name is made before BuildList, which reads it for the list. The new style is the last
    // one, so its row is Count() - 1, and its name is opened for editing at once.
    connect(addB, &QToolButton::clicked, this, [this] {
        TfrxStyleItem* style = styles_->Add();
        style->CreateUniqueStyleName();
        BuildList(styles_->Count() - 1);
        list_->editItem(list_->currentItem());
    });
    connect(deleteB_, &QToolButton::clicked, this, [this] {
        // The row is kept for after the deletion, when it selects the style that moved up.
        // Deleting row 2 of three styles leaves two, and BuildList falls back to row 1.
        const int row = list_->currentRow();
        if (Selected() == nullptr)
            return;
        styles_->Delete(row);
        BuildList(row);
    });
    connect(editB_, &QToolButton::clicked, this, [this] {
        if (list_->currentItem() != nullptr)
            list_->editItem(list_->currentItem());
    });
    connect(loadB_, &QToolButton::clicked, this, [this] { Load(); });
    connect(saveB, &QToolButton::clicked, this, [this] { Save(); });
    connect(okB, &QToolButton::clicked, this, &QDialog::accept);
    connect(cancelB, &QToolButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    // Fires when an in-place edit ends. BuildList and Renamed block the list's signals while they
    // write item texts themselves, so those writes do not come back here.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { Renamed(list_->row(item)); });
    connect(colorB_, &QPushButton::clicked, this, [this] { EditFill(); });
    connect(fontB_, &QPushButton::clicked, this, [this] { EditFont(); });
    connect(frameB_, &QPushButton::clicked, this, [this] { EditFrame(); });
    // Uses clicked, which setChecked does not emit, so UpdateControls can set this box without
    // touching the font. Unchecking changes nothing by itself; EditFont reads the box after the
    // font dialog.
    connect(defCB_, &QCheckBox::clicked, this, [this](bool on) {
        if (on && Selected() != nullptr) {
            Selected()->Font()->SetCharset(platform::DEFAULT_CHARSET);
            sample_->update();
        }
    });
    // Pairs each apply box with the setter of its switch, so that one handler body serves all
    // three.
    const std::pair<QCheckBox*, void (TfrxStyleItem::*)(bool)> flags[] = {
        {applyFillCB_, &TfrxStyleItem::SetApplyFill},
        {applyFontCB_, &TfrxStyleItem::SetApplyFont},
        {applyFrameCB_, &TfrxStyleItem::SetApplyFrame},
    };
    for (const auto& [box, setter] : flags) {
        // A lambda could not capture a structured binding before C++20, hence the plain copy.
        const auto setFlag = setter;
        connect(box, &QCheckBox::toggled, this, [this, setFlag](bool on) {
            // toggled also fires when UpdateControls sets the boxes; locked_ tells those changes
            // from the user's.
            if (locked_ || Selected() == nullptr)
                return;
            (Selected()->*setFlag)(on);
            // Brings the matching Color, Font or Frame button in line with the new switch and
            // repaints the sample.
            UpdateControls();
        });
    }
    resize(520, 360);
}

TfrxStyleEditorForm::~TfrxStyleEditorForm() = default;

// Maps the current row to the style with the same index, or null when no row is current. The
// pointer is borrowed from styles_ and should not be kept across a deletion or a load.
TfrxStyleItem* TfrxStyleEditorForm::Selected() const
{
    const int row = list_->currentRow();
    return row < 0 || row >= styles_->Count() ? nullptr : styles_->Items(row);
}

void TfrxStyleEditorForm::showEvent(QShowEvent* event)
{
    // The copy is taken once, so hiding and showing the dialog again keeps the edits made so far.
    if (!prepared_) {
        prepared_ = true;
        if (report_ != nullptr) {
            styles_->Assign(&report_->Styles());
            styles_->SetName(report_->Styles().Name());
        }
        BuildList(0);
    }
    TfrxEditorDialog::showEvent(event);
}

void TfrxStyleEditorForm::BuildList(int position)
{
    {
        // Clearing and refilling would otherwise send row and item changes while the list is half
        // built. Since the selection change is silenced too, UpdateControls is called by hand
        // afterwards.
        const QSignalBlocker block(list_);
        list_->clear();
        for (int i = 0; i < styles_->Count(); ++i) {
            auto* item = new QListWidgetItem(styles_->Items(i)->Name(), list_);
            // List items are not editable by default. Inherited styles get the flag as well;
            // Renamed puts their names back.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        // With three styles, position 3 becomes min(3, 2) = 2. An empty set selects nothing.
        list_->setCurrentRow(styles_->Count() == 0 ? -1 : std::min(position, styles_->Count() - 1));
    }
    UpdateControls();
}

void TfrxStyleEditorForm::UpdateControls()
{
    // Loading replaces the entire set, so the button is closed when the report's IsAncestor is
    // true. Without a report it stays open.
    loadB_->setEnabled(report_ == nullptr || !report_->IsAncestor());
    const TfrxStyleItem* style = Selected();
    // First enables these controls by whether there is a selection; the three buttons are narrowed
    // further below by their apply switches. The check boxes stay enabled so that a switch can be
    // turned on again.
    for (QWidget* w :
         std::initializer_list<QWidget*>{colorB_, fontB_, frameB_, applyFillCB_, applyFontCB_, applyFrameCB_})
        w->setEnabled(style != nullptr);
    // Inherited styles can be neither deleted nor renamed here, yet their fill, font and frame
    // stay open to editing.
    deleteB_->setEnabled(style != nullptr && !style->IsInherited());
    editB_->setEnabled(style != nullptr && !style->IsInherited());
    if (style != nullptr) {
        // setChecked emits toggled on a change. Without the lock the handler would write to the
        // style and call this method again from within itself.
        locked_ = true;
        applyFillCB_->setChecked(style->ApplyFill());
        applyFrameCB_->setChecked(style->ApplyFrame());
        applyFontCB_->setChecked(style->ApplyFont());
        locked_ = false;
        colorB_->setEnabled(style->ApplyFill());
        fontB_->setEnabled(style->ApplyFont());
        frameB_->setEnabled(style->ApplyFrame());
        defCB_->setChecked(style->Font()->Charset() == platform::DEFAULT_CHARSET);
    }
    sample_->update();
}

// Carries an edited list text into the style of the same row, or puts the old name back when the
// change is refused.
void TfrxStyleEditorForm::Renamed(int row)
{
    if (row < 0 || row >= styles_->Count())
        return;
    TfrxStyleItem* style = styles_->Items(row);
    QListWidgetItem* item = list_->item(row);
    // itemChanged is not limited to text changes, so an unchanged name ends here.
    if (item->text() == style->Name())
        return;
    // Restoring the text below would otherwise send itemChanged again and re-enter this method.
    const QSignalBlocker block(list_);
    // The edit key opens the in-place editor even while the Edit button is disabled, so the ban on
    // renaming inherited styles is enforced here.
    if (!editB_->isEnabled()) {
        item->setText(style->Name());
        return;
    }
    // SetName refuses a name by throwing; the row then returns to the name the style holds and the
    // user sees the message.
    try {
        style->SetName(item->text());
    } catch (const platform::Exception& e) {
        item->setText(style->Name());
        frxDesignerPrompts().ErrorMessage(e.Message());
    }
}

// Hands the style's fill to a modal dialog and takes the result back only on OK. EditFrame works
// the same way.
void TfrxStyleEditorForm::EditFill()
{
    TfrxStyleItem* style = Selected();
    if (style == nullptr)
        return;
    TfrxFillEditorForm dialog(this);
    dialog.SetFill(style->Fill());
    if (dialog.exec() == QDialog::Accepted)
        style->SetFill(dialog.Fill());
    sample_->update();
}

void TfrxStyleEditorForm::EditFont()
{
    TfrxStyleItem* style = Selected();
    if (style == nullptr)
        return;
    platform::TFontDialog dialog(nullptr);
    dialog.SetFont(style->Font());
    // Dialog options are bit positions, so the option is shifted into a mask and joined to those
    // already set.
    dialog.SetOptions(dialog.Options() | (1u << platform::fdForceFontExist));
    if (dialog.Execute())
        style->SetFont(dialog.Font());
    // The chosen font may bring another charset, and a checked box overrides it. After a cancelled
    // dialog this changes nothing, because a checked box already means the default charset.
    if (defCB_->isChecked())
        style->Font()->SetCharset(platform::DEFAULT_CHARSET);
    sample_->update();
}

void TfrxStyleEditorForm::EditFrame()
{
    TfrxStyleItem* style = Selected();
    if (style == nullptr)
        return;
    TfrxFrameEditorForm dialog(this);
    dialog.SetFrame(style->Frame());
    if (dialog.exec() == QDialog::Accepted)
        style->SetFrame(dialog.Frame());
    sample_->update();
}

void TfrxStyleEditorForm::Load()
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(StyleFilter());
    if (TfrxDesigner* component = frxDesignerComp())
        dialog.SetInitialDir(component->OpenDir);
    if (!dialog.Execute())
        return;
    // Read into a scratch set, so that a bad file leaves the working one.
    TfrxStyles loaded;
    // Both ways to fail share one exit: a read error throws by itself, and an XML file that loads
    // but has another root element is turned into the same kind of exception.
    try {
        loaded.LoadFromFile(dialog.FileName());
        if (frxXmlRootName(dialog.FileName()) != QLatin1String("style"))
            throw platform::Exception(
                frxDesignerText(QStringLiteral("dsNotStyleFile"), QStringLiteral("Not a style file")));
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
        return;
    }
    // The contents are taken over into the existing set, since loaded ends with this method. The
    // former styles are replaced, not merged.
    styles_->Assign(&loaded);
    styles_->SetName(loaded.Name());
    BuildList(0);
}

// Writes the working set as it stands, including edits that have not been accepted with OK.
void TfrxStyleEditorForm::Save()
{
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(StyleFilter());
    const TfrxDesigner* component = frxDesignerComp();
    platform::PrepareSaveDialog(dialog, component != nullptr ? component->SaveDir : QString(), {});
    if (!dialog.Execute())
        return;
    // An empty name ends the save without writing.
    const QString fileName = platform::ChosenFileAs(dialog, QStringLiteral(".fs3"));
    if (fileName.isEmpty())
        return;
    try {
        styles_->SaveToFile(fileName);
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
    }
}

void TfrxStyleEditorForm::keyPressEvent(QKeyEvent* event)
{
    // The list handles its edit key itself while it has the focus; this covers F2 pressed in the
    // dialog's other controls.
    if (event->key() == Qt::Key_F2 && list_->currentItem() != nullptr) {
        list_->editItem(list_->currentItem());
        return;
    }
    TfrxEditorDialog::keyPressEvent(event);
}

void TfrxStyleEditorForm::done(int result)
{
    // accept and reject both end in done, so this is the single place where the result is decided.
    // The copy is made before the base class closes the dialog, and the set's name is carried over
    // in a step of its own.
    if (result == QDialog::Accepted && report_ != nullptr) {
        report_->Styles().Assign(styles_.get());
        report_->Styles().SetName(styles_->Name());
    }
    TfrxEditorDialog::done(result);
}

} // namespace vizadivive
