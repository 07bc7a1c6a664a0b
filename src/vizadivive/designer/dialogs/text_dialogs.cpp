/*
 * Holds the dialogs for string lists, pictures, system texts and aggregates, hyperlinks, and the
 * text of a memo. The first three keep their result for the caller to fetch, while the hyperlink
 * dialog writes into its View when accepted. Dialogs that depend on the designer, view or memo
 * fill their controls in Prepare on show, so these must be set beforehand. The memo dialog borrows
 * the others: it opens the system text dialog for aggregates and hosts the format and highlight
 * editors in its tabs until done hands their controls back.
 */
#include "vizadivive/designer/dialogs/text_dialogs.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/cursors.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/text_boxes.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/data/variables.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

// Ctrl+Enter accepts and Escape rejects the dialog from inside a memo.
bool CloseKey(QDialog& dialog, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Covers the main and the keypad Enter key. Without Ctrl the key passes through, and the memo
    // starts a new line as usual.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
        dialog.accept();
        return true;
    }
    // Returning true tells the calling event filter that the key is used up, so the memo does not
    // see it.
    if (key->key() == Qt::Key_Escape) {
        dialog.reject();
        return true;
    }
    return false;
}

// OK and Cancel as tool buttons that set the modal result.
void AddResultButtons(QDialog& dialog, QToolBar& bar)
{
    QToolButton* cancel = frxToolButton("CancelB", -1, frxKeyText(2, "Cancel"), &bar);
    QToolButton* ok = frxToolButton("OkB", -1, frxKeyText(1, "OK"), &bar);
    bar.addWidget(cancel);
    bar.addWidget(ok);
    QObject::connect(ok, &QToolButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QToolButton::clicked, &dialog, &QDialog::reject);
}

// Creates the field without an action for its button; each caller sets OnButtonClick itself.
TfrxComboEdit* ExpressionEdit(const char* name, QWidget* parent)
{
    auto* edit = new TfrxComboEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QComboBox* NamedCombo(const char* name, QWidget* parent, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    return box;
}

// A report's variable names without the category headings.
QStringList VariableNames(TfrxReport& report)
{
    QStringList names;
    TfrxVariables& vars = report.Variables();
    // A leading space marks a category heading: " Totals" is skipped while "Sum" is kept.
    for (int i = 0; i < vars.Count(); ++i)
        if (!vars.Items(i)->Name().startsWith(u' '))
            names << vars.Items(i)->Name();
    return names;
}

} // namespace

// --- lines ---------------------------------------------------------------

TfrxStringsEditorForm::TfrxStringsEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxStringsEditorForm", frxKeyText(4800, "String List"))
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    AddResultButtons(*this, *bar);
    memo_ = new platform::TPlainTextBox(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    // Without wrapping, each visible row is exactly one string of the list.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(memo_);
    resize(400, 300);
}

// Lets TStringList split the text, so its rules decide where a line ends.
QStringList TfrxStringsEditorForm::Lines() const
{
    platform::TStringList lines;
    lines.SetText(memo_->toPlainText());
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i)
        out << lines.Strings(i);
    return out;
}

void TfrxStringsEditorForm::SetLines(const QStringList& lines)
{
    memo_->setPlainText(lines.join(u'\n'));
}

bool TfrxStringsEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys sent to the memo are looked at; events of other watched objects go to the base
    // class.
    if (watched == memo_ && CloseKey(*this, event))
        return true;
    return TfrxEditorDialog::eventFilter(watched, event);
}

// --- picture -------------------------------------------------------------

TfrxPictureEditorForm::TfrxPictureEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxPictureEditorForm", frxKeyText(4000, "Picture"))
    , picture_(std::make_unique<platform::TPicture>())
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    QToolButton* load = frxToolButton("LoadB", 1, frxKeyText(4001, "Load"), bar);
    QToolButton* copy = frxToolButton("CopyB", 7, frxKeyText(4002, "Copy"), bar);
    QToolButton* paste = frxToolButton("PasteB", 8, frxKeyText(4003, "Paste"), bar);
    QToolButton* clear = frxToolButton("ClearB", 51, frxKeyText(4004, "Clear"), bar);
    for (QToolButton* b : {load, copy, paste, clear})
        bar->addWidget(b);
    bar->addSeparator();
    AddResultButtons(*this, *bar);
    connect(load, &QToolButton::clicked, this, [this] { Load(); });
    connect(copy, &QToolButton::clicked, this, [this] {
        // An empty picture leaves the clipboard as it was.
        if (picture_->Graphic() != nullptr && !picture_->Graphic()->Empty())
            QApplication::clipboard()->setImage(picture_->Graphic()->ToImage());
    });
    connect(paste, &QToolButton::clicked, this, [this] { Paste(); });
    connect(clear, &QToolButton::clicked, this, [this] {
        // The cast selects the overload that takes a plain pointer; Paste uses the one that takes
        // over ownership.
        picture_->SetGraphic(static_cast<const platform::TGraphic*>(nullptr));
        UpdateImage();
    });

    auto* box = new QScrollArea(this);
    box->setObjectName(QStringLiteral("ScrollBox"));
    box->setFrameShape(QFrame::StyledPanel);
    // The label is stretched over the visible area, which lets UpdateImage take the label's size
    // as the room for the picture.
    box->setWidgetResizable(true);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("Image"));
    image_->setAlignment(Qt::AlignCenter);
    box->setWidget(image_);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar"));
    status_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(box, 1);
    layout->addWidget(status_);
    resize(400, 330);
    UpdateImage();
}

TfrxPictureEditorForm::~TfrxPictureEditorForm() = default;

void TfrxPictureEditorForm::SetPicture(const platform::TPicture* value)
{
    picture_->Assign(value);
    UpdateImage();
}

void TfrxPictureEditorForm::UpdateImage()
{
    const platform::TGraphic* graphic = picture_->Graphic();
    // No graphic and an empty graphic are treated alike: the image is cleared and the status line
    // says so.
    if (graphic == nullptr || graphic->Empty()) {
        image_->setPixmap(QPixmap());
        status_->showMessage(frxDesignerText(QStringLiteral("piEmpty"), QStringLiteral("Empty")));
        return;
    }
    // Gives the graphic's own size, read before any shrinking for display.
    status_->showMessage(QStringLiteral("%1 x %2").arg(graphic->Width()).arg(graphic->Height()));
    QPixmap pixmap = QPixmap::fromImage(graphic->ToImage());
    // Larger pictures are shrunk into the box; smaller ones stay as they are.
    const QSize room = image_->size();
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image_->setPixmap(pixmap);
}

void TfrxPictureEditorForm::Load()
{
    platform::TOpenDialog dialog(nullptr);
    // The masks go in twice: once inside the label the user reads, and once after the bar as the
    // pattern that filters the files.
    const QString masks = QStringLiteral("*.bmp;*.jpg;*.png;*.ico;*.wmf;*.emf");
    dialog.SetFilter(frxDesignerText(QStringLiteral("ftPictures"), QStringLiteral("Pictures")) + QStringLiteral(" (")
                     + masks + QStringLiteral(")|") + masks + u'|'
                     + frxDesignerText(QStringLiteral("ftAllFiles"), QStringLiteral("All files"))
                     + QStringLiteral("|*.*"));
    if (!dialog.Execute())
        return;
    // A file that cannot be read leaves the picture as it was.
    platform::TPicture loaded;
    try {
        loaded.LoadFromFile(dialog.FileName());
    } catch (const platform::Exception& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
        return;
    }
    picture_->Assign(&loaded);
    UpdateImage();
}

void TfrxPictureEditorForm::Paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data at all or data without an image. Both end as a null QImage,
    // so the one test below covers them and an unreadable image too.
    const QImage image = data != nullptr && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (image.isNull()) {
        frxDesignerPrompts().ErrorMessage(frxResources().Get(QStringLiteral("erInvalidImg")));
        return;
    }
    // Ownership of the bitmap passes to the picture, so the local pointer must not be used after
    // the move.
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetImage(image);
    picture_->SetGraphic(std::move(bitmap));
    UpdateImage();
}

// --- system text ---------------------------------------------------------

namespace {

// These strings serve both as list entries and as the texts that Prepare compares with the
// object's whole text. A combined text such as "[PAGE#] of [TOTALPAGES#]" is recognized because it
// is an entry of its own.
const char* const kSysVariables[] = {"[DATE]", "[TIME]", "[PAGE#]", "[TOTALPAGES#]", "[PAGE#] of [TOTALPAGES#]",
                                     "[LINE#]"};

} // namespace

TfrxSysMemoEditorForm::TfrxSysMemoEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxSysMemoEditorForm", frxKeyText(3300, "System Memo"))
{
    groupBox1_ = new QGroupBox(this);
    groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    sysVariableRB_ = new QRadioButton(frxKeyText(3307, "System variable"), this);
    sysVariableRB_->setObjectName(QStringLiteral("SysVariableRB"));
    aggregateRB_ = new QRadioButton(frxKeyText(3306, "Aggregate value"), this);
    aggregateRB_->setObjectName(QStringLiteral("AggregateRB"));
    textRB_ = new QRadioButton(frxKeyText(3309, "Text"), this);
    textRB_->setObjectName(QStringLiteral("TextRB"));
    sysVariableCB_ = NamedCombo("SysVariableCB", groupBox1_, false);
    for (const char* v : kSysVariables)
        sysVariableCB_->addItem(QLatin1String(v));
    auto* box1 = new QVBoxLayout(groupBox1_);
    box1->addWidget(sysVariableRB_);
    box1->addWidget(sysVariableCB_);

    aggregatePanel_ = new QWidget(this);
    aggregatePanel_->setObjectName(QStringLiteral("AggregatePanel"));
    dataBandCB_ = NamedCombo("DataBandCB", aggregatePanel_, false);
    dataSetCB_ = NamedCombo("DataSetCB", aggregatePanel_, false);
    dataFieldCB_ = NamedCombo("DataFieldCB", aggregatePanel_, false);
    functionCB_ = NamedCombo("FunctionCB", aggregatePanel_, false);
    functionCB_->addItems({QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("AVG"),
                           QStringLiteral("COUNT")});
    expressionE_ = ExpressionEdit("ExpressionE", aggregatePanel_);
    countInvisibleCB_ = new QCheckBox(frxKeyText(3308, "Count invisible bands"), aggregatePanel_);
    countInvisibleCB_->setObjectName(QStringLiteral("CountInvisibleCB"));
    runningTotalCB_ = new QCheckBox(frxKeyText(3310, "Running total"), aggregatePanel_);
    runningTotalCB_->setObjectName(QStringLiteral("RunningTotalCB"));
    sampleL_ = frxNamedLabel("SampleL", QString(), aggregatePanel_);
    // A label does not paint its background unless asked to; without this the tooltip colour set
    // below would not show.
    sampleL_->setAutoFillBackground(true);
    QPalette info = sampleL_->palette();
    info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
    sampleL_->setPalette(info);
    auto* grid = new QGridLayout(aggregatePanel_);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {frxNamedLabel("FunctionL", frxKeyText(3304, "Function:"), aggregatePanel_), functionCB_},
        {frxNamedLabel("DataBandL", frxKeyText(3301, "Data band:"), aggregatePanel_), dataBandCB_},
        {frxNamedLabel("DataSetL", frxKeyText(3302, "DataSet:"), aggregatePanel_), dataSetCB_},
        {frxNamedLabel("DataFieldL", frxKeyText(3303, "DataField:"), aggregatePanel_), dataFieldCB_},
        {frxNamedLabel("ExpressionL", frxKeyText(3305, "Expression:"), aggregatePanel_), expressionE_},
    };
    // The label and field share a row because the counter is raised in the second call. The five
    // pairs take rows 0 to 4, the check boxes 5 and 6, and the sample 7.
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(countInvisibleCB_, row++, 0, 1, 2);
    grid->addWidget(runningTotalCB_, row++, 0, 1, 2);
    grid->addWidget(sampleL_, row, 0, 1, 2);

    groupBox2_ = new QGroupBox(this);
    groupBox2_->setObjectName(QStringLiteral("GroupBox2"));
    textE_ = new QLineEdit(groupBox2_);
    textE_->setObjectName(QStringLiteral("TextE"));
    auto* box2 = new QVBoxLayout(groupBox2_);
    box2->addWidget(textRB_);
    box2->addWidget(textE_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groupBox1_);
    layout->addWidget(aggregateRB_);
    layout->addWidget(aggregatePanel_);
    layout->addWidget(groupBox2_);
    AddButtons(*layout);

    // activated reports choices made by the user and not those made by setCurrentIndex. Prepare
    // can therefore fill the boxes without setting off these handlers, and DataBandChanged has to
    // call DataSetChanged itself.
    connect(dataBandCB_, &QComboBox::activated, this, [this] { DataBandChanged(); });
    connect(dataSetCB_, &QComboBox::activated, this, [this] { DataSetChanged(); });
    // AggregateText prefers the expression to the field, so a newly chosen field would have no
    // effect unless the expression were cleared.
    connect(dataFieldCB_, &QComboBox::activated, this, [this] {
        expressionE_->clear();
        UpdateSample();
    });
    connect(functionCB_, &QComboBox::activated, this, [this] { UpdateSample(); });
    // textEdited covers typing but not setText, which is why the button handler below updates the
    // sample itself.
    connect(expressionE_, &QLineEdit::textEdited, this, [this] { UpdateSample(); });
    expressionE_->OnButtonClick = [this](QObject*) {
        const QString answer = AskExpression(expressionE_->text());
        // An empty answer keeps the present expression instead of wiping it.
        if (!answer.isEmpty())
            expressionE_->setText(answer);
        UpdateSample();
    };
    for (QCheckBox* box : {countInvisibleCB_, runningTotalCB_})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateSample(); });
    // The three choices sit in different boxes but exclude each other.
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* radio : {sysVariableRB_, aggregateRB_, textRB_}) {
        modes->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateSample(); });
    }
}

void TfrxSysMemoEditorForm::showEvent(QShowEvent* event)
{
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Fills the lists from the designer and chooses the mode that fits the text given. It runs once,
// on the first show, when the designer, the text and the aggregate-only setting are in place.
void TfrxSysMemoEditorForm::Prepare()
{
    prepared_ = true;
    dataBandCB_->clear();
    if (Designer() != nullptr)
        for (TfrxComponent* c : Designer()->Objects())
            if (dynamic_cast<TfrxDataBand*>(c) != nullptr)
                dataBandCB_->addItem(c->Name());
    // The first item added to a combo box becomes current by itself. Resetting to -1 leaves the
    // band open, and AggregateText then leaves it out.
    dataBandCB_->setCurrentIndex(-1);
    dataSetCB_->clear();
    if (TfrxReport* report = frxReportOf(Designer())) {
        platform::TStringList list;
        report->GetDataSetList(list);
        for (int i = 0; i < list.Count(); ++i)
            dataSetCB_->addItem(list.Strings(i));
    }
    dataSetCB_->setCurrentIndex(-1);

    // The object's text ends with the line break of its last line.
    QString text = text_;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);

    if (aggregateOnly_) {
        setWindowTitle(frxDesignerText(QStringLiteral("agAggregate"), QStringLiteral("插入合计")));
        // The radio button is hidden just below but must still be checked, since UpdateSample and
        // done read the mode from it.
        aggregateRB_->setChecked(true);
        for (QWidget* w : std::initializer_list<QWidget*>{sysVariableRB_, aggregateRB_, textRB_, sysVariableCB_, textE_,
                                                          groupBox1_, groupBox2_})
            w->hide();
        // Shrinks the window to the aggregate panel once the other controls are hidden.
        adjustSize();
    } else if (!text.isEmpty() && sysVariableCB_->findText(text) < 0) {
        // A text that matches no system variable exactly is edited as plain text. This includes an
        // aggregate inserted earlier, such as [SUM(...)], which is not taken apart into the
        // panel's fields.
        textRB_->setChecked(true);
        textE_->setText(text);
        textE_->setFocus();
    } else {
        sysVariableRB_->setChecked(true);
        // An empty text also ends up here; it is not in the list, so findText gives -1 and no
        // variable is selected.
        sysVariableCB_->setCurrentIndex(sysVariableCB_->findText(text));
    }
    UpdateSample();
}

// Finds the band with the chosen name and, where it can, selects that band's data set so that its
// fields are ready to pick.
void TfrxSysMemoEditorForm::DataBandChanged()
{
    if (Designer() == nullptr)
        return;
    for (TfrxComponent* c : Designer()->Objects()) {
        auto* band = dynamic_cast<TfrxDataBand*>(c);
        if (band == nullptr || band->Name() != dataBandCB_->currentText())
            continue;
        TfrxDataSet* dataSet = band->DataSet();
        TfrxReport* report = frxReportOf(Designer());
        // A band with no data set, or with a user data set, leaves the present data set choice
        // alone.
        if (dataSet != nullptr && dynamic_cast<TfrxUserDataSet*>(dataSet) == nullptr && report != nullptr) {
            dataSetCB_->setCurrentIndex(dataSetCB_->findText(report->GetAlias(dataSet)));
            // Called by hand because setCurrentIndex does not emit activated. It reloads the
            // fields and clears the expression.
            DataSetChanged();
        }
        break;
    }
    UpdateSample();
}

void TfrxSysMemoEditorForm::DataSetChanged()
{
    dataFieldCB_->clear();
    TfrxReport* report = frxReportOf(Designer());
    // Without a report, or when no data set is found under the name, the field list stays empty.
    if (TfrxDataSet* dataSet = report == nullptr ? nullptr : report->GetDataset(dataSetCB_->currentText())) {
        platform::TStringList fields;
        dataSet->GetFieldList(fields);
        for (int i = 0; i < fields.Count(); ++i)
            dataFieldCB_->addItem(fields.Strings(i));
    }
    dataFieldCB_->setCurrentIndex(-1);
    // An expression written for the former data set is dropped, as it would take precedence over
    // the fields now listed.
    expressionE_->clear();
    UpdateSample();
}

// Builds the aggregate call without its outer square brackets; the sample shows it in this form
// and done adds the brackets.
QString TfrxSysMemoEditorForm::AggregateText() const
{
    // Two switches in one number: counting invisible bands adds 1 and a running total adds 2, so
    // both together give 3.
    const int flags = (countInvisibleCB_->isChecked() ? 1 : 0) + (runningTotalCB_->isChecked() ? 2 : 0);
    const QString band = dataBandCB_->currentText();
    const QString function = functionCB_->currentText();
    // COUNT takes a band and no value. With band MasterData1 and both switches on, the result is
    // COUNT(MasterData1,3).
    if (function == QLatin1String("COUNT"))
        return QStringLiteral("COUNT(") + band + (flags != 0 ? u',' + QString::number(flags) : QString()) + u')';
    QString text = function + u'(';
    // A typed expression wins over the data set and field. Without one, data set Sales and field
    // Amount give <Sales."Amount">.
    if (!expressionE_->text().isEmpty())
        text += expressionE_->text();
    else
        text += u'<' + dataSetCB_->currentText() + QStringLiteral(".\"") + dataFieldCB_->currentText()
            + QStringLiteral("\">");
    // The flags are the third argument, so without a band they are left out too. SUM of that field
    // over MasterData1 with a running total gives SUM(<Sales."Amount">,MasterData1,2).
    if (!band.isEmpty()) {
        text += u',' + band;
        if (flags != 0)
            text += u',' + QString::number(flags);
    }
    return text + u')';
}

void TfrxSysMemoEditorForm::UpdateSample()
{
    sampleL_->setText(aggregateRB_->isChecked() ? AggregateText() : QString());
}

void TfrxSysMemoEditorForm::done(int result)
{
    // text_ changes only on OK, so after any other ending Text() still gives what it held before.
    if (result == QDialog::Accepted) {
        if (sysVariableRB_->isChecked())
            text_ = sysVariableCB_->currentText();
        else if (aggregateRB_->isChecked())
            text_ = u'[' + AggregateText() + u']';
        else if (textRB_->isChecked())
            text_ = textE_->text();
    }
    TfrxEditorDialog::done(result);
}

// --- hyperlink -----------------------------------------------------------

namespace {

// One row describes a hyperlink kind: its radio button, its panel and its hint. The numbers are
// resource keys and the texts beside them the fallbacks. Row numbers are cast to and from
// TfrxHyperlinkKind, so the table must keep the order of that enum and match kinds_.
struct KindRow {
    const char* radio;
    int radioKey;
    const char* radioText;
    const char* panel;
    int hintKey;
    const char* hint;
};

// Indexed by TfrxHyperlinkKind.
const KindRow kKindRows[] = {
    {"UrlRB", 6202, "URL", "UrlP", 6223, "Specified URL will be opened."},
    {"AnchorRB", 6204, "Anchor", "AnchorP", 6225, "You will go to the object that contains specified anchor."},
    {"PageNumberRB", 6203, "Page number", "PageNumberP", 6224, "You will go to the specified page."},
    {"ReportRB", 6205, "Detail report", "ReportP", 6226,
     "Specified report will be generated and opened in a separate preview tab."},
    {"ReportPageRB", 6206, "Detail page", "ReportPageP", 6227,
     "Specified page will be generated and opened in a separate preview tab."},
    {"CustomRB", 6207, "Custom", "CustomP", 6228, "You should create OnClick event handler to define a custom action."},
};

// The labelled fields of a panel, one row each.
void AddRow(QGridLayout& grid, QLabel* label, QWidget* field)
{
    // The row is read once before adding: placing the label raises rowCount, so a second call
    // would put the field one row lower.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(field, row, 1);
}

QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

// Builds a radio button and a panel for each kind from kKindRows, then fills the panels with
// fields. Every kind must get a value and an expression field in kinds_, because Prepare and done
// use both for whichever kind is chosen.
TfrxHyperlinkEditorForm::TfrxHyperlinkEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxHyperlinkEditorForm", frxKeyText(6200, "Hyperlink"))
{
    auto* kindGB = new QGroupBox(frxKeyText(6201, "Hyperlink kind"), this);
    kindGB->setObjectName(QStringLiteral("KindGB"));
    auto* kindGrid = new QGridLayout(kindGB);
    auto* propertiesGB = new QGroupBox(frxKeyText(6208, "Properties"), this);
    propertiesGB->setObjectName(QStringLiteral("PropertiesGB"));
    auto* propertiesLayout = new QVBoxLayout(propertiesGB);

    for (int k = 0; k < 6; ++k) {
        const KindRow& row = kKindRows[k];
        KindControls& kind = kinds_[k];
        kind.radio = new QRadioButton(frxKeyText(row.radioKey, row.radioText), kindGB);
        kind.radio->setObjectName(QLatin1String(row.radio));
        // Fills two columns of three from top to bottom: kind 4 goes to row 4 % 3 = 1, column 4 /
        // 3 = 1.
        kindGrid->addWidget(kind.radio, k % 3, k / 3);
        // clicked is not emitted by setChecked, so the constructor and Prepare call KindClicked
        // themselves after checking a button.
        connect(kind.radio, &QRadioButton::clicked, this, [this] { KindClicked(); });
        kind.panel = new QWidget(propertiesGB);
        kind.panel->setObjectName(QLatin1String(row.panel));
        propertiesLayout->addWidget(kind.panel);
    }
    // Serves the kinds that need no more than a value and an expression. Kinds 3 and 4 have extra
    // fields and are built by hand below.
    auto simplePanel = [this](int k, const char* label, int labelKey, const char* labelText, const char* value,
                              const char* exprLabel, int exprKey, const char* exprText, const char* expr) {
        auto* grid = new QGridLayout(kinds_[k].panel);
        kinds_[k].value = NamedEdit(value, kinds_[k].panel);
        kinds_[k].expression = ExpressionEdit(expr, kinds_[k].panel);
        AddRow(*grid, frxNamedLabel(label, frxKeyText(labelKey, labelText), kinds_[k].panel), kinds_[k].value);
        AddRow(*grid, frxNamedLabel(exprLabel, frxKeyText(exprKey, exprText), kinds_[k].panel), kinds_[k].expression);
        return grid;
    };
    simplePanel(0, "UrlL", 6209, "URL:", "UrlE", "UrlExprL", 6210, "Expression:", "UrlExprE");
    simplePanel(1, "AnchorL", 6213, "Anchor name:", "AnchorE", "AnchorExprL", 6214, "Expression:", "AnchorExprE");
    simplePanel(2, "PageNumberL", 6211, "Page number:", "PageNumberE", "PageNumberExprL", 6212,
                "Expression:", "PageNumberExprE");
    simplePanel(5, "CustomL", 6220, "Value:", "CustomE", "CustomExprL", 6221, "Expression:", "CustomExprE");

    QWidget* reportP = kinds_[3].panel;
    auto* reportGrid = new QGridLayout(reportP);
    auto* reportName = ExpressionEdit("ReportNameE", reportP);
    reportName->OnButtonClick = [this](QObject*) { BrowseReport(); };
    reportNameE_ = reportName;
    // Editable, so a variable name can still be typed when the detail file could not be read and
    // the list is empty.
    reportParamCB_ = NamedCombo("ReportParamCB", reportP, true);
    kinds_[3].value = NamedEdit("ReportValueE", reportP);
    kinds_[3].expression = ExpressionEdit("ReportExprE", reportP);
    AddRow(*reportGrid, frxNamedLabel("ReportNameL", frxKeyText(6215, "Report name:"), reportP), reportNameE_);
    AddRow(*reportGrid, frxNamedLabel("ReportParamL", frxKeyText(6216, "Report variable:"), reportP), reportParamCB_);
    AddRow(*reportGrid, frxNamedLabel("ReportValueL", frxKeyText(6217, "Variable value:"), reportP), kinds_[3].value);
    AddRow(*reportGrid, frxNamedLabel("ReportExprL", frxKeyText(6218, "Expression:"), reportP), kinds_[3].expression);

    QWidget* pageP = kinds_[4].panel;
    auto* pageGrid = new QGridLayout(pageP);
    // Not editable: the target has to be one of the pages that Prepare lists.
    reportPageCB_ = NamedCombo("ReportPageCB", pageP, false);
    reportPageParamCB_ = NamedCombo("ReportPageParamCB", pageP, true);
    kinds_[4].value = NamedEdit("ReportPageValueE", pageP);
    kinds_[4].expression = ExpressionEdit("ReportPageExprE", pageP);
    AddRow(*pageGrid, frxNamedLabel("ReportPageL", frxKeyText(6219, "Report page:"), pageP), reportPageCB_);
    AddRow(*pageGrid, frxNamedLabel("ReportPageParamL", frxKeyText(6216, "Report variable:"), pageP),
           reportPageParamCB_);
    AddRow(*pageGrid, frxNamedLabel("ReportPageValueL", frxKeyText(6217, "Variable value:"), pageP), kinds_[4].value);
    AddRow(*pageGrid, frxNamedLabel("ReportPageExprL", frxKeyText(6218, "Expression:"), pageP), kinds_[4].expression);

    for (KindControls& kind : kinds_) {
        // The closure outlives the loop, so it captures a copy of the field pointer and not the
        // loop's reference.
        TfrxComboEdit* expression = kind.expression;
        expression->OnButtonClick = [this, expression](QObject*) {
            const QString answer = AskExpression(expression->text());
            if (!answer.isEmpty())
                expression->setText(answer);
        };
    }

    auto* hint1L = frxNamedLabel("Hint1L", frxKeyText(6222, "Hint:"), propertiesGB);
    hint2L_ = frxNamedLabel("Hint2L", QString(), propertiesGB);
    hint2L_->setWordWrap(true);
    propertiesLayout->addWidget(hint1L);
    propertiesLayout->addWidget(hint2L_);
    modifyAppearanceCB_ = new QCheckBox(frxKeyText(6229, "Modify appearance"), this);
    modifyAppearanceCB_->setObjectName(QStringLiteral("ModifyAppearanceCB"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindGB);
    layout->addWidget(propertiesGB);
    layout->addWidget(modifyAppearanceCB_);
    AddButtons(*layout);
    // Starts with the first kind chosen, so that a single panel shows even when there is no View
    // to read from.
    kinds_[0].radio->setChecked(true);
    KindClicked();
}

// The radio buttons share one parent box and so exclude each other; the first checked index is the
// kind. The URL kind is returned if none is checked.
TfrxHyperlinkKind TfrxHyperlinkEditorForm::SelectedKind() const
{
    for (int k = 0; k < 6; ++k)
        if (kinds_[k].radio->isChecked())
            return static_cast<TfrxHyperlinkKind>(k);
    return TfrxHyperlinkKind::hkURL;
}

void TfrxHyperlinkEditorForm::KindClicked()
{
    const int chosen = static_cast<int>(SelectedKind());
    // Hides all panels but the chosen one. Hidden panels keep what was typed, so switching back
    // and forth loses nothing before OK.
    for (int k = 0; k < 6; ++k)
        kinds_[k].panel->setVisible(k == chosen);
    hint2L_->setText(frxKeyText(kKindRows[chosen].hintKey, kKindRows[chosen].hint));
}

void TfrxHyperlinkEditorForm::showEvent(QShowEvent* event)
{
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Reads the View's link into the controls. Without a View the dialog keeps the constructor's
// state, and done writes nothing.
void TfrxHyperlinkEditorForm::Prepare()
{
    prepared_ = true;
    if (View == nullptr)
        return;
    // A designer set by the caller is kept; otherwise it is found through the View.
    if (Designer() == nullptr)
        SetDesigner(frxDesignerOf(View));
    auto* report = dynamic_cast<TfrxReport*>(View->Report());
    if (report != nullptr) {
        reportPageParamCB_->addItems(VariableNames(*report));
        const TfrxComponent* editedPage = View->Page();
        for (int i = 0; i < report->PagesCount(); ++i) {
            TfrxComponent* page = report->Pages(i);
            // Offers report pages only, and leaves out the page that holds the View, so a link
            // cannot be pointed at its own page here.
            if (dynamic_cast<TfrxReportPage*>(page) != nullptr && page != editedPage)
                reportPageCB_->addItem(page->Name());
        }
    }
    const TfrxHyperlink& link = *View->Hyperlink();
    const int k = static_cast<int>(link.Kind());
    // The link's value and expression go into the fields of its own kind; those of the other kinds
    // stay blank.
    kinds_[k].radio->setChecked(true);
    kinds_[k].value->setText(link.Value());
    kinds_[k].expression->setText(link.Expression());
    if (link.Kind() == TfrxHyperlinkKind::hkDetailReport) {
        reportNameE_->setText(link.DetailReport());
        // Loading the variables clears the combo box along with its text, so it has to come before
        // the link's variable is set.
        LoadDetailVariables(link.DetailReport());
        reportParamCB_->setCurrentText(link.ReportVariable());
    } else if (link.Kind() == TfrxHyperlinkKind::hkDetailPage) {
        // A page that is no longer listed gives -1, which leaves the box without a selection.
        reportPageCB_->setCurrentIndex(reportPageCB_->findText(link.DetailPage()));
        reportPageParamCB_->setCurrentText(link.ReportVariable());
    }
    KindClicked();
}

// The variables of another report file, read without running its script;
// a file that cannot be read lists nothing.
void TfrxHyperlinkEditorForm::LoadDetailVariables(const QString& fileName)
{
    reportParamCB_->clear();
    if (fileName.isEmpty())
        return;
    TfrxReport detail(nullptr);
    // Set before the load so that silent mode is already in force while the file is read.
    detail.EngineOptions()->SetNewSilentMode(simSilent);
    try {
        // Loading can fail by returning false or by throwing. Either way the list, cleared above,
        // stays empty and the user gets no message.
        if (!detail.LoadFromFile(fileName))
            return;
    } catch (const platform::Exception&) {
        return;
    }
    // The names are copied into the box as strings, so the temporary report can go at the end of
    // this method.
    reportParamCB_->addItems(VariableNames(detail));
}

void TfrxHyperlinkEditorForm::BrowseReport()
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetFilter(frxKeyText(2471, "Report (*.fr3)|*.fr3"));
    // Options are bit positions and are added to those already set. ofNoChangeDir keeps browsing
    // from moving the program's current directory.
    dialog.SetOptions(dialog.Options() | (1u << platform::ofReadOnly) | (1u << platform::ofNoChangeDir)
                      | (1u << platform::ofEnableSizing));
    if (!dialog.Execute())
        return;
    // The detail report's variables depend on its file, so the variable list is reloaded along
    // with the new name.
    reportNameE_->setText(dialog.FileName());
    reportParamCB_->setCurrentText(QString());
    LoadDetailVariables(dialog.FileName());
}

void TfrxHyperlinkEditorForm::done(int result)
{
    // The View's link is written here directly and not on a copy, so nothing may be stored before
    // the result is known to be OK.
    if (result == QDialog::Accepted && View != nullptr) {
        TfrxHyperlink& link = *View->Hyperlink();
        const TfrxHyperlinkKind kind = SelectedKind();
        // Only the chosen kind's fields are read; text typed into other panels is dropped.
        const KindControls& chosen = kinds_[static_cast<int>(kind)];
        link.SetKind(kind);
        link.SetValue(chosen.value->text());
        link.SetExpression(chosen.expression->text());
        if (kind == TfrxHyperlinkKind::hkDetailReport) {
            link.SetDetailReport(reportNameE_->text());
            link.SetReportVariable(reportParamCB_->currentText());
        } else if (kind == TfrxHyperlinkKind::hkDetailPage) {
            link.SetDetailPage(reportPageCB_->currentText());
            link.SetReportVariable(reportPageParamCB_->currentText());
            // A detail page prints only when a click asks for it.
            auto* report = dynamic_cast<TfrxReport*>(View->Report());
            // The name is looked up among all of the report's objects, so the type is checked
            // before something is hidden.
            if (TfrxComponent* page = report == nullptr ? nullptr : report->FindObject(link.DetailPage()))
                if (dynamic_cast<TfrxReportPage*>(page) != nullptr)
                    page->SetVisible(false);
        }
        if (modifyAppearanceCB_->isChecked()) {
            // The hand cursor is set for every kind of view, while the colour and underline need a
            // font and so apply to memos alone.
            View->SetCursor(platform::crHandPoint);
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(View)) {
                memo->Font()->SetColor(0x800000);
                // The underline is added to the present style, so bold or italic text stays as it
                // is.
                memo->Font()->SetStyle(memo->Font()->Style() | platform::fsUnderline);
            }
        }
    }
    TfrxEditorDialog::done(result);
}

// --- text ----------------------------------------------------------------

TfrxMemoEditorForm::TfrxMemoEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxMemoEditorForm", frxKeyText(3900, "Memo"))
{
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(520, 352);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    QToolButton* exprB = frxToolButton("ExprB", 70, frxKeyText(3901, "Insert Expression"), bar);
    QToolButton* aggregateB = frxToolButton("AggregateB", 71, frxKeyText(3902, "Insert Aggregate"), bar);
    wordWrapB_ = frxToolButton("WordWrapB", 72, frxKeyText(3904, "Word Wrap"), bar);
    wordWrapB_->setCheckable(true);
    for (QToolButton* b : {exprB, aggregateB, wordWrapB_})
        bar->addWidget(b);
    connect(exprB, &QToolButton::clicked, this, [this] { InsertExpression(); });
    connect(aggregateB, &QToolButton::clicked, this, [this] { InsertAggregate(); });
    connect(wordWrapB_, &QToolButton::toggled, this, [this](bool on) { SetWordWrap(on); });

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setMinimumSize(324, 252);
    auto tab = [this](const char* name, int key, const char* fallback) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        // The layout attaches itself to its parent page, where the code below reaches it through
        // layout().
        new QVBoxLayout(page);
        pages_->addTab(page, frxKeyText(key, fallback));
        return page;
    };
    QWidget* textTS = tab("TextTS", 3905, "Text");
    formatTS_ = tab("FormatTS", 3906, "Format");
    highlightTS_ = tab("HighlightTS", 3907, "Highlight");
    edit_ = new platform::TPlainTextBox(textTS);
    edit_->setObjectName(QStringLiteral("Memo"));
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->installEventFilter(this);
    textTS->layout()->addWidget(bar);
    textTS->layout()->addWidget(edit_);
    // Sets the starting state by hand. The button begins unchecked, and toggled does not fire for
    // a setChecked(false) that changes nothing, so Prepare alone would not set it.
    SetWordWrap(false);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        // The expression list follows the text as edited so far.
        if (pages_->widget(index) == formatTS_ && format_ != nullptr) {
            // format_ exists only between Prepare and done, hence the null check above. The box's
            // present text is passed, as the memo itself does not have the edits yet.
            format_->SetMemoText(edit_->toPlainText());
            format_->Reload();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    AddButtons(*layout);
    resize(520, 352);
}

TfrxMemoEditorForm::~TfrxMemoEditorForm() = default;

void TfrxMemoEditorForm::SetMemoView(TfrxCustomMemoView* value)
{
    // The pointer is borrowed, so the memo must outlive the dialog's use. It has to be set before
    // the dialog is shown, or showEvent skips Prepare.
    memo_ = value;
    if (Designer() == nullptr)
        SetDesigner(frxDesignerOf(value));
}

void TfrxMemoEditorForm::showEvent(QShowEvent* event)
{
    // format_ doubles as the sign that Prepare has run. done resets it, so showing the same dialog
    // again prepares it afresh.
    if (format_ == nullptr && memo_ != nullptr)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

void TfrxMemoEditorForm::Prepare()
{
    // Both editors get the memo before their controls move into the tabs. They stay owned by this
    // dialog, which runs them without showing them as windows of their own.
    format_ = std::make_unique<TfrxFormatEditorForm>();
    format_->SetMemo(memo_);
    format_->HostControls(formatTS_);
    highlight_ = std::make_unique<TfrxHighlightEditorForm>();
    highlight_->SetMemoView(memo_);
    // Without a designer the highlight editor is left without this callback for asking an
    // expression.
    if (Designer() != nullptr)
        highlight_->InsertExpression = [this](const QString& text) { return AskExpression(text); };
    highlight_->HostControls(highlightTS_);

    if (auto* report = dynamic_cast<TfrxReport*>(memo_->Report())) {
        std::unique_ptr<platform::TCustomIniFile> ini = report->GetIniFile();
        const QString section = QStringLiteral("Form5.TfrxMemoEditorForm");
        ini->WriteBool(section, QStringLiteral("Visible"), true);
        // Checking the button emits toggled, which runs SetWordWrap; an unchecked result matches
        // the state set in the constructor.
        wordWrapB_->setChecked(ini->ReadBool(section, QStringLiteral("WordWrap"), false));
        frxRestoreFormPosition(*ini, this, QStringLiteral("TfrxMemoEditorForm"), nullptr);
    }
    QFont font = edit_->font();
    // The object's own font comes first if the designer asks for it, then the designer's memo font
    // if one is named, and otherwise the box keeps its font.
    if (Designer() != nullptr && Designer()->UseObjectFont()) {
        font.setFamily(memo_->Font()->Name());
        // QFont accepts only point sizes above zero, so a size of 0 or less is raised to 1.
        font.setPointSize(std::max(1, memo_->Font()->Size()));
    } else if (Designer() != nullptr && !Designer()->MemoFontName().isEmpty()) {
        font.setFamily(Designer()->MemoFontName());
        font.setPointSize(std::max(1, Designer()->MemoFontSize()));
    }
    edit_->setFont(font);
    // A text given by the caller takes precedence over the one in the memo.
    QString text = textGiven_ ? text_ : memo_->Text();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // The box works with plain \n breaks. "a\r\nb\r\n" loses its final break above and is shown as
    // "a\nb".
    edit_->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    edit_->setFocus();
    edit_->moveCursor(QTextCursor::Start);
    edit_->ensureCursorVisible();
}

void TfrxMemoEditorForm::SetWordWrap(bool on)
{
    edit_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Wrapped lines fit the width, so the horizontal scroll bar is not needed then.
    edit_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TfrxMemoEditorForm::InsertExpression()
{
    QString answer = AskExpression(QString());
    if (answer.isEmpty() || memo_ == nullptr)
        return;
    const QString delimiters = memo_->ExpressionDelimiters();
    // The delimiters are held as one string, opening part, comma, closing part: "[,]" gives "["
    // and "]". Without a comma the whole string opens and nothing closes.
    const qsizetype comma = delimiters.indexOf(u',');
    const QString open = comma < 0 ? delimiters : delimiters.left(comma);
    const QString close = comma < 0 ? QString() : delimiters.mid(comma + 1);
    // A single field reference goes in without its angle brackets.
    if (answer.startsWith(u'<') && answer.endsWith(u'>') && answer.count(u'<') == 1)
        answer = answer.mid(1, answer.size() - 2);
    // With "[,]" the answer <Sales."Amount"> goes in as [Sales."Amount"], while <A> + <B> has two
    // opening brackets and keeps them all. The text lands at the cursor and replaces a selection.
    edit_->insertPlainText(open + answer + close);
}

void TfrxMemoEditorForm::InsertAggregate()
{
    TfrxSysMemoEditorForm dialog(this);
    // The designer and the mode must be set before exec, since showing the dialog runs its
    // Prepare, which reads both.
    dialog.SetDesigner(Designer());
    dialog.SetAggregateOnly(true);
    // The dialog's text already comes wrapped in square brackets, so it is inserted as it is.
    if (dialog.exec() == QDialog::Accepted)
        edit_->insertPlainText(dialog.Text());
}

bool TfrxMemoEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && CloseKey(*this, event))
        return true;
    return TfrxEditorDialog::eventFilter(watched, event);
}

void TfrxMemoEditorForm::done(int result)
{
    // The window position and word wrap are saved whatever the result, so they survive a cancel as
    // well.
    if (memo_ != nullptr) {
        if (auto* report = dynamic_cast<TfrxReport*>(memo_->Report())) {
            std::unique_ptr<platform::TCustomIniFile> ini = report->GetIniFile();
            frxSaveFormPosition(*ini, this, QStringLiteral("TfrxMemoEditorForm"), nullptr);
            ini->WriteBool(QStringLiteral("Form5.TfrxMemoEditorForm"), QStringLiteral("WordWrap"),
                           wordWrapB_->isChecked());
        }
    }
    // Taken on every ending, with \n as the line break, so it is the result and not text_ that
    // tells whether the edit was accepted.
    text_ = edit_->toPlainText();
    if (format_ != nullptr) {
        // The hosted editors get the same result as this dialog. Their controls are handed back
        // before the editors are destroyed, and both steps come before the base class closes the
        // window.
        format_->UnhostControls(result);
        format_.reset();
    }
    if (highlight_ != nullptr) {
        highlight_->UnhostControls(result);
        highlight_.reset();
    }
    TfrxEditorDialog::done(result);
}

} // namespace vizadivive
