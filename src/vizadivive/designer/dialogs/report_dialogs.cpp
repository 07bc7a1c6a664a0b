/*
 * Builds and runs three modal editors for a report: one for an expression, one for the report's
 * settings, and one for its data sets or its connection. The expression editor joins a one-line
 * memo to an embedded data tree, which supplies field names on double-click or drop. The two
 * report dialogs fill their controls once, on first show, and write to the report in done() when
 * the result is Accepted. Sizes and the tree's scroll position outlive a dialog through
 * function-local statics or the report's ini file.
 */
#include "vizadivive/designer/dialogs/report_dialogs.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/text_boxes.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace vizadivive {

namespace {

// The designer's data tree window, its controls moved into a dialog.
class DesignerDataTree : public TfrxEmbeddedDataTree {
public:
    // The inner handler looks up OnDblClick when the click happens, not when the tree is built. A
    // handler assigned later, as frxEmbedDataTree does, is therefore picked up, and an unset one
    // is skipped.
    explicit DesignerDataTree(TfrxReport* report) : form_(std::make_unique<TfrxDataTreeForm>())
    {
        form_->SetReport(report);
        form_->OnDblClick = [this] {
            if (OnDblClick)
                OnDblClick();
        };
    }
    void SetControlsParent(QWidget* parent) override { form_->SetControlsParent(parent); }
    void SetHintPanelHeight(int height) override { form_->HintPanel()->setFixedHeight(height); }
    void UpdateItems() override { form_->UpdateItems(); }
    void UpdateSize() override { form_->UpdateSize(); }
    QString GetFieldName() override { return form_->GetFieldName(); }
    QPoint LastPosition() const override { return form_->GetLastPosition(); }
    void SetLastPosition(QPoint value) override { form_->SetLastPosition(value); }
    QString MimeType() const override { return frxDataTreeMimeType(); }

private:
    // The wrapper owns the window whose controls sit in another widget, and every call here goes
    // through it, so the wrapper has to live as long as the controls are in use.
    std::unique_ptr<TfrxDataTreeForm> form_;
};

} // namespace

// Returns a reference to a function-local static, so assigning to the result replaces the tree for
// later dialogs. The default is built on first call, and an emptied factory means the dialogs get
// no tree.
TfrxDataTreeFactory& frxEmbeddedDataTreeFactory()
{
    static TfrxDataTreeFactory factory = [](TfrxReport* report) -> std::unique_ptr<TfrxEmbeddedDataTree> {
        return std::make_unique<DesignerDataTree>(report);
    };
    return factory;
}

// Creates a tree through the factory and wires it to the memo in both directions. The caller owns
// the result and must keep it while the memo is in use, because memo->Tree is a plain pointer. The
// memo must also outlive any double-click, since the handler captures it. Returns null when the
// factory is empty or yields nothing, and the memo and panel are then left untouched.
std::unique_ptr<TfrxEmbeddedDataTree> frxEmbedDataTree(TfrxReport* report, TfrxExpressionMemo* memo, QWidget* panel,
                                                       int hintPanelHeight)
{
    std::unique_ptr<TfrxEmbeddedDataTree> tree;
    if (frxEmbeddedDataTreeFactory())
        tree = frxEmbeddedDataTreeFactory()(report);
    if (tree != nullptr) {
        memo->Tree = tree.get();
        tree->OnDblClick = [memo] { memo->InsertFieldName(); };
        tree->SetControlsParent(panel);
        tree->SetHintPanelHeight(hintPanelHeight);
        // The items are loaded last, once the controls have their new parent and the hint panel
        // its height.
        tree->UpdateItems();
    }
    return tree;
}

// --- expression ----------------------------------------------------------

TfrxExpressionMemo::TfrxExpressionMemo(QWidget* parent) : TPlainTextBox(parent)
{
    setObjectName(QStringLiteral("ExprMemo"));
}

// Serves both double-clicks in the tree and drops from it. insertPlainText puts the name at the
// cursor and replaces a selection. An empty name inserts nothing, yet the memo still takes the
// focus back, so typing can go on.
void TfrxExpressionMemo::InsertFieldName()
{
    if (Tree == nullptr)
        return;
    const QString name = Tree->GetFieldName();
    if (!name.isEmpty())
        insertPlainText(name);
    setFocus();
}

void TfrxExpressionMemo::keyPressEvent(QKeyEvent* event)
{
    // An expression is one line: Enter goes to the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key event travels up to the parent, which is how QDialog gets to press its
        // default button. Accepting it here would swallow Enter.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// For a drag from the tree the MIME type serves as a mark alone: whether a drop is welcome depends
// on the tree having a field name to give at that moment. Other data falls to the normal text
// rules.
bool TfrxExpressionMemo::canInsertFromMimeData(const QMimeData* source) const
{
    if (Tree != nullptr && source->hasFormat(Tree->MimeType()))
        return !Tree->GetFieldName().isEmpty();
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void TfrxExpressionMemo::insertFromMimeData(const QMimeData* source)
{
    // The dragged data itself is not read. The name comes from the tree, through the same path as
    // a double-click, so both ways insert the same text.
    if (Tree != nullptr && source->hasFormat(Tree->MimeType())) {
        InsertFieldName();
        return;
    }
    TPlainTextBox::insertFromMimeData(source);
}

namespace {

// The tree's scroll position between showings of the expression dialog.
std::optional<QPoint>& ExprTreePosition()
{
    // Unset until an expression dialog with a tree has closed, so the first showing leaves the
    // tree at its own starting position.
    static std::optional<QPoint> position;
    return position;
}

const QString kExprSection = QStringLiteral("Form5.TfrxExprEditorForm");

} // namespace

// A null report means the one open in the designer. That may be missing too, so report_ can stay
// null, and the code that uses the ini file checks it.
TfrxExprEditorForm::TfrxExprEditorForm(QWidget* owner, TfrxReport* report)
    : TfrxEditorDialog(owner, "TfrxExprEditorForm", frxKeyText(4400, "Expression Editor"))
    , report_(report != nullptr ? report : frxReportOf(Designer()))
{
    auto* exprL = frxNamedLabel("ExprL", frxKeyText(4401, "Expression:"), this);
    exprMemo_ = new TfrxExpressionMemo(this);
    // Tab moves on to the next control instead of putting a tab character into the expression.
    exprMemo_->setTabChangesFocus(true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    new QVBoxLayout(panel_);
    panel_->layout()->setContentsMargins(0, 0, 0, 0);
    tree_ = frxEmbedDataTree(report_, exprMemo_, panel_, 60);
    auto* left = new QVBoxLayout;
    left->addWidget(exprL);
    left->addWidget(exprMemo_);
    auto* row = new QHBoxLayout;
    // The stretch factors 2 and 1 share the width: of 600 pixels the expression gets about 400 and
    // the tree about 200, less margins and spacing.
    row->addLayout(left, 2);
    row->addWidget(panel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    AddButtons(*layout);
    resize(600, 400);
    exprMemo_->setFocus();
}

TfrxExprEditorForm::~TfrxExprEditorForm() = default;

// Restores the saved window position and tree scroll before the base class handles the event, then
// moves the focus to the memo last, so that nothing done earlier in showing keeps it.
void TfrxExprEditorForm::showEvent(QShowEvent* event)
{
    if (report_ != nullptr) {
        std::unique_ptr<platform::TCustomIniFile> ini = report_->GetIniFile();
        ini->WriteBool(kExprSection, QStringLiteral("Visible"), true);
        frxRestoreFormPosition(*ini, this, QStringLiteral("TfrxExprEditorForm"), nullptr);
    }
    if (tree_ != nullptr && ExprTreePosition())
        tree_->SetLastPosition(*ExprTreePosition());
    TfrxEditorDialog::showEvent(event);
    exprMemo_->setFocus();
}

// The tree's controls live in this dialog's panel, so the tree has to be told of a new size. The
// pointer is null when no factory supplied a tree.
void TfrxExprEditorForm::resizeEvent(QResizeEvent* event)
{
    TfrxEditorDialog::resizeEvent(event);
    if (tree_ != nullptr)
        tree_->UpdateSize();
}

// Saves the window position and the tree's scroll position whatever the result, so a cancelled
// dialog is remembered too. Both are read before the base class closes the dialog.
void TfrxExprEditorForm::done(int result)
{
    if (report_ != nullptr) {
        std::unique_ptr<platform::TCustomIniFile> ini = report_->GetIniFile();
        frxSaveFormPosition(*ini, this, QStringLiteral("TfrxExprEditorForm"), nullptr);
    }
    if (tree_ != nullptr)
        ExprTreePosition() = tree_->LastPosition();
    TfrxEditorDialog::done(result);
}

// Runs the editor modally with the cursor placed after the existing text. Cancelling returns an
// empty string, not the original expression, so a caller testing isEmpty() sees the same answer as
// for OK on an emptied memo.
QString frxEditExpression(QWidget* owner, TfrxReport* report, const QString& expr)
{
    TfrxExprEditorForm dialog(owner, report);
    dialog.ExprMemo()->setPlainText(expr);
    dialog.ExprMemo()->moveCursor(QTextCursor::End);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.ExprMemo()->toPlainText();
}

// --- report settings -----------------------------------------------------

namespace {

// The object name lets a control be found with findChild, as UpdateDefaultButton does for the OK
// button. The parent given here owns the control.
QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QCheckBox* NamedCheck(const char* name, int key, const char* fallback, QWidget* parent)
{
    auto* box = new QCheckBox(frxKeyText(key, fallback), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QRadioButton* NamedRadio(const char* name, int key, const char* fallback, QWidget* parent)
{
    auto* radio = new QRadioButton(frxKeyText(key, fallback), parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

// Lists the *.fr3 files directly in the folder, without subfolders, as paths that begin with the
// folder as given: a.fr3 in /t becomes /t/a.fr3. A folder that does not exist gives an empty list.
QStringList FolderTemplates(const QString& folder)
{
    QStringList files;
    // An empty path has to stop here, because QDir takes an empty string as the current directory
    // and would list its files.
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        files << dir.filePath(name);
    return files;
}

} // namespace

// TemplateList and BrowseFolder are replaceable hooks that start out with the file system and the
// standard folder dialog. picture_ is the dialog's working picture: changes collect there and
// reach the report in done().
TfrxReportEditorForm::TfrxReportEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxReportEditorForm", frxKeyText(4700, "Report Settings"))
    , TemplateList(FolderTemplates)
    , BrowseFolder([this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Select folder"), start);
    })
    , picture_(std::make_unique<platform::TPicture>())
{
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));

    auto* generalTS = new QWidget;
    generalTS->setObjectName(QStringLiteral("GeneralTS"));
    pages->addTab(generalTS, frxKeyText(4701, "General"));
    auto* printerGB = new QGroupBox(frxKeyText(4702, "Printer settings"), generalTS);
    printerGB->setObjectName(QStringLiteral("ReportSettingsL"));
    printersLB_ = new QListWidget(printerGB);
    printersLB_->setObjectName(QStringLiteral("PrintersLB"));
    copiesE_ = NamedEdit("CopiesE", printerGB);
    collateCB_ = NamedCheck("CollateCB", 4706, "Collate copies", printerGB);
    auto* printerGrid = new QGridLayout(printerGB);
    printerGrid->addWidget(printersLB_, 0, 0, 1, 3);
    printerGrid->addWidget(frxNamedLabel("CopiesL", frxKeyText(4703, "Copies"), printerGB), 1, 0);
    printerGrid->addWidget(copiesE_, 1, 1);
    printerGrid->addWidget(collateCB_, 1, 2);
    auto* generalGB = new QGroupBox(frxKeyText(4704, "General"), generalTS);
    generalGB->setObjectName(QStringLiteral("GeneralL"));
    doublePassCB_ = NamedCheck("DoublePassCB", 4707, "Double pass", generalGB);
    printIfEmptyCB_ = NamedCheck("PrintIfEmptyCB", 4708, "Print if empty", generalGB);
    passwordE_ = NamedEdit("PasswordE", generalGB);
    passwordE_->setEchoMode(QLineEdit::Password);
    auto* generalGrid = new QGridLayout(generalGB);
    generalGrid->addWidget(doublePassCB_, 0, 0, 1, 2);
    generalGrid->addWidget(printIfEmptyCB_, 1, 0, 1, 2);
    generalGrid->addWidget(frxNamedLabel("PasswordL", frxKeyText(4705, "Password"), generalGB), 2, 0);
    generalGrid->addWidget(passwordE_, 2, 1);
    auto* generalLayout = new QVBoxLayout(generalTS);
    generalLayout->addWidget(printerGB);
    generalLayout->addWidget(generalGB);

    auto* descriptionTS = new QWidget;
    descriptionTS->setObjectName(QStringLiteral("DescriptionTS"));
    pages->addTab(descriptionTS, frxKeyText(4709, "Description"));
    auto* descriptionGrid = new QGridLayout(descriptionTS);
    nameE_ = NamedEdit("NameE", descriptionTS);
    authorE_ = NamedEdit("AuthorE", descriptionTS);
    descriptionE_ = new platform::TPlainTextBox(descriptionTS);
    descriptionE_->setObjectName(QStringLiteral("DescriptionE"));
    pictureImg_ = frxNamedLabel("PictureImg", QString(), descriptionTS);
    pictureImg_->setFixedSize(64, 64);
    pictureImg_->setFrameShape(QFrame::StyledPanel);
    pictureImg_->setAlignment(Qt::AlignCenter);
    QPushButton* pictureB = frxNamedButton("PictureB", frxKeyText(4722, "Browse..."), descriptionTS);
    majorE_ = NamedEdit("MajorE", descriptionTS);
    minorE_ = NamedEdit("MinorE", descriptionTS);
    releaseE_ = NamedEdit("ReleaseE", descriptionTS);
    buildE_ = NamedEdit("BuildE", descriptionTS);
    created1L_ = frxNamedLabel("Created1L", QString(), descriptionTS);
    modified1L_ = frxNamedLabel("Modified1L", QString(), descriptionTS);
    // Next free grid row. The last widget placed in a row advances it, so widgets sharing a row
    // must be added before that increment.
    int row = 0;
    descriptionGrid->addWidget(frxNamedLabel("DescriptionL", frxKeyText(4720, "Description"), descriptionTS), row++, 0,
                               1, 4);
    descriptionGrid->addWidget(frxNamedLabel("NameL", frxKeyText(4710, "Name"), descriptionTS), row, 0);
    descriptionGrid->addWidget(nameE_, row++, 1, 1, 3);
    descriptionGrid->addWidget(frxNamedLabel("Description1L", frxKeyText(4711, "Description"), descriptionTS), row, 0);
    descriptionGrid->addWidget(descriptionE_, row++, 1, 1, 3);
    descriptionGrid->addWidget(frxNamedLabel("PictureL", frxKeyText(4712, "Picture"), descriptionTS), row, 0);
    descriptionGrid->addWidget(pictureImg_, row, 1);
    descriptionGrid->addWidget(pictureB, row++, 2);
    descriptionGrid->addWidget(frxNamedLabel("AuthorL", frxKeyText(4713, "Author"), descriptionTS), row, 0);
    descriptionGrid->addWidget(authorE_, row++, 1, 1, 3);
    descriptionGrid->addWidget(frxNamedLabel("VersionL", frxKeyText(4721, "Version"), descriptionTS), row++, 0, 1, 4);
    const std::pair<const char*, std::pair<int, const char*>> versionLabels[] = {{"MajorL", {4714, "Major"}},
                                                                                 {"MinorL", {4715, "Minor"}},
                                                                                 {"ReleaseL", {4716, "Release"}},
                                                                                 {"BuildL", {4717, "Build"}}};
    // Runs parallel to versionLabels: the same index must mean the same part of the version in
    // both arrays.
    QLineEdit* versionEdits[] = {majorE_, minorE_, releaseE_, buildE_};
    // Lays the four label and edit pairs out two to a row. With row at 6, i = 0 takes columns 0
    // and 1 of row 6, i = 1 columns 2 and 3, and i = 3 columns 2 and 3 of row 7. The loop leaves
    // row alone, hence the step of 2 after it.
    for (int i = 0; i < 4; ++i) {
        descriptionGrid->addWidget(frxNamedLabel(versionLabels[i].first,
                                                 frxKeyText(versionLabels[i].second.first,
                                                            versionLabels[i].second.second),
                                                 descriptionTS),
                                   row + i / 2, (i % 2) * 2);
        descriptionGrid->addWidget(versionEdits[i], row + i / 2, (i % 2) * 2 + 1);
    }
    row += 2;
    descriptionGrid->addWidget(frxNamedLabel("CreatedL", frxKeyText(4718, "Created"), descriptionTS), row, 0);
    descriptionGrid->addWidget(created1L_, row++, 1, 1, 3);
    descriptionGrid->addWidget(frxNamedLabel("ModifiedL", frxKeyText(4719, "Modified"), descriptionTS), row, 0);
    descriptionGrid->addWidget(modified1L_, row++, 1, 1, 3);

    inheritTS_ = new QWidget;
    inheritTS_->setObjectName(QStringLiteral("InheritTS"));
    pages->addTab(inheritTS_, frxKeyText(4728, "Inheritance"));
    auto* inheritGB = new QGroupBox(frxKeyText(4723, "Report inheritance"), inheritTS_);
    inheritGB->setObjectName(QStringLiteral("InheritGB"));
    inheritStateL_ = frxNamedLabel("InheritStateL", QString(), inheritGB);
    dontChangeRB_ = NamedRadio("DontChangeRB", 4725, "Don't change", inheritGB);
    detachRB_ = NamedRadio("DetachRB", 4726, "Detach the base report", inheritGB);
    inheritRB_ = NamedRadio("InheritRB", 4727, "Inherit from base report:", inheritGB);
    // The preset choice makes OK skip the whole inheritance step unless the user picks another
    // option.
    dontChangeRB_->setChecked(true);
    pathE_ = NamedEdit("PathE", inheritGB);
    QPushButton* browseB = frxNamedButton("BrowseB", QStringLiteral("..."), inheritGB);
    inheritLV_ = new QListWidget(inheritGB);
    inheritLV_->setObjectName(QStringLiteral("InheritLV"));
    inheritLV_->setViewMode(QListView::IconMode);
    auto* inheritGrid = new QGridLayout(inheritGB);
    inheritGrid->addWidget(inheritStateL_, 0, 0, 1, 3);
    inheritGrid->addWidget(frxNamedLabel("SelectL", frxKeyText(4724, "Select the option:"), inheritGB), 1, 0, 1, 3);
    inheritGrid->addWidget(dontChangeRB_, 2, 0, 1, 3);
    inheritGrid->addWidget(detachRB_, 3, 0, 1, 3);
    inheritGrid->addWidget(inheritRB_, 4, 0, 1, 3);
    inheritGrid->addWidget(frxNamedLabel("PathLB", frxKeyText(4729, "Templates path :"), inheritGB), 5, 0);
    inheritGrid->addWidget(pathE_, 5, 1);
    inheritGrid->addWidget(browseB, 5, 2);
    inheritGrid->addWidget(inheritLV_, 6, 0, 1, 3);
    auto* inheritLayout = new QVBoxLayout(inheritTS_);
    inheritLayout->addWidget(inheritGB);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    AddButtons(*layout);

    // The picture editor starts from the working picture, and its result is taken over only on OK.
    // Cancelling this dialog afterwards still leaves the report's picture as it was.
    connect(pictureB, &QPushButton::clicked, this, [this] {
        TfrxPictureEditorForm dialog(this);
        dialog.SetPicture(picture_.get());
        if (dialog.exec() == QDialog::Accepted) {
            picture_->Assign(dialog.Picture());
            ShowPicture();
        }
    });
    connect(browseB, &QPushButton::clicked, this, [this] {
        const QString folder = BrowseFolder(pathE_->text());
        // An empty folder name means the choice was cancelled, so the path and the list stay as
        // they are.
        if (folder.isEmpty())
            return;
        TemplatePath = folder;
        FillTemplates();
    });
    // Enter in the path field lists the typed folder instead of closing.
    connect(pathE_, &QLineEdit::returnPressed, this, [this] {
        // A text that does not name an existing directory is ignored: the typed text stays, and so
        // do TemplatePath and the current list.
        if (QFileInfo(pathE_->text()).isDir()) {
            TemplatePath = pathE_->text();
            FillTemplates();
        }
    });
    connect(pages, &QTabWidget::currentChanged, this, [this] { UpdateDefaultButton(); });
}

TfrxReportEditorForm::~TfrxReportEditorForm() = default;

// Takes the default role from OK while the inheritance page is showing, so that Enter in its path
// field does not also close the dialog. autoDefault has to go as well, because QDialog can promote
// such a button to default by itself. The lookup relies on a button named OKB being present.
void TfrxReportEditorForm::UpdateDefaultButton()
{
    auto* ok = findChild<QPushButton*>(QStringLiteral("OKB"));
    const bool onInherit = inheritTS_->isVisible();
    ok->setDefault(!onInherit);
    ok->setAutoDefault(!onInherit);
}

void TfrxReportEditorForm::showEvent(QShowEvent* event)
{
    // Filling once keeps the user's edits when the dialog is shown again, for instance after being
    // minimised.
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Shows the working picture in the 64 by 64 label. One that is larger in either direction is
// stretched to the full label without keeping its proportions: 128 by 32 becomes 64 by 64. A
// smaller one keeps its size and is centred.
void TfrxReportEditorForm::ShowPicture()
{
    const platform::TGraphic* graphic = picture_->Graphic();
    if (graphic == nullptr || graphic->Empty()) {
        pictureImg_->setPixmap(QPixmap());
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(graphic->ToImage());
    if (pixmap.width() > pictureImg_->width() || pixmap.height() > pictureImg_->height())
        pixmap = pixmap.scaled(pictureImg_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pictureImg_->setPixmap(pixmap);
}

// Rebuilds the template list from TemplatePath, which is the source for the path field and not the
// reverse. Code that takes a folder from the user must store it there before calling this.
void TfrxReportEditorForm::FillTemplates()
{
    pathE_->setText(TemplatePath);
    templates_ = TemplateList ? TemplateList(TemplatePath) : QStringList();
    // Sorting has to come before the items are made, because the items refer to templates by
    // position.
    templates_.sort();
    inheritLV_->clear();
    platform::TImageList* images = frxResources().WizardImages();
    // The icon sits at index 5, so the list needs at least six images. Otherwise the items get an
    // empty icon.
    const QIcon icon = images != nullptr && images->Count() > 5 ? QIcon(QPixmap::fromImage(images->Image(5))) : QIcon();
    for (int i = 0; i < templates_.size(); ++i) {
        auto* item = new QListWidgetItem(icon, QFileInfo(templates_[i]).fileName(), inheritLV_);
        // The item shows the bare file name and carries its index into templates_, from which
        // done() gets the full path. Changing templates_ without rebuilding the items would make
        // them point at other files.
        item->setData(Qt::UserRole, i);
    }
}

// Copies the report's settings into the controls. Without a report the controls stay unfilled and
// done() closes the dialog without writing.
void TfrxReportEditorForm::Prepare()
{
    // Set before the report check, so a dialog shown without a report does not look for one again
    // on its next showing.
    prepared_ = true;
    report_ = frxReportOf(Designer());
    if (report_ == nullptr)
        return;
    const QString defaultText = frxDesignerText(QStringLiteral("prDefault"), QStringLiteral("预设"));
    printersLB_->clear();
    platform::TImageList* previewImages = frxResources().PreviewButtonImages();
    if (previewImages != nullptr && previewImages->Count() > 2)
        printersLB_->setIconSize(previewImages->Image(2).size());
    const QIcon printerIcon = previewImages != nullptr && previewImages->Count() > 2
        ? QIcon(QPixmap::fromImage(previewImages->Image(2)))
        : QIcon();
    auto* defaultItem = new QListWidgetItem(printerIcon, defaultText, printersLB_);
    // The user role holds the name that is compared with the print options and written back to
    // them, apart from the visible text. For this entry the two are the same.
    defaultItem->setData(Qt::UserRole, defaultText);
    const QString onPort = frxDesignerText(QStringLiteral("rePrnOnPort"), QStringLiteral("on"));
    TfrxPrinters& printers = frxPrinters();
    for (int i = 0; i < printers.Printers().size(); ++i) {
        const TfrxCustomPrinter* printer = printers.Items(i);
        QString text = printers.Printers().at(i);
        // Only the visible text gets the port: a printer Laser on port LPT1 reads "Laser on LPT1"
        // with the fallback word, while its stored name stays Laser.
        if (printer != nullptr && !printer->Port().isEmpty())
            text += u' ' + onPort + u' ' + printer->Port();
        auto* item = new QListWidgetItem(printerIcon, text, printersLB_);
        item->setData(Qt::UserRole, printers.Printers().at(i));
    }
    const TfrxPrintOptions& print = *report_->PrintOptions();
    // A printer name that is not in the list selects no row here. Should a name occur twice, the
    // last match is the one selected.
    for (int i = 0; i < printersLB_->count(); ++i)
        if (printersLB_->item(i)->data(Qt::UserRole).toString() == print.Printer)
            printersLB_->setCurrentRow(i);
    collateCB_->setChecked(print.Collate);
    copiesE_->setText(QString::number(print.Copies));
    doublePassCB_->setChecked(report_->EngineOptions()->DoublePass());
    printIfEmptyCB_->setChecked(report_->EngineOptions()->PrintIfEmpty());

    const TfrxReportOptions& options = *report_->ReportOptions();
    // A password that came with the template is neither shown nor changed.
    if (!options.HiddenPassword.isEmpty()) {
        passwordE_->setEnabled(false);
        QPalette grey = passwordE_->palette();
        grey.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
        passwordE_->setPalette(grey);
        passwordE_->clear();
    } else {
        passwordE_->setText(options.Password());
    }
    // A name made of blanks counts as not inherited. Detaching is offered only when there is a
    // base report to detach from.
    if (!report_->ParentReport().trimmed().isEmpty()) {
        inheritStateL_->setText(
            frxDesignerText(QStringLiteral("riInherited"), QStringLiteral("报表是从基本报表继承的: %s"))
                .replace(QLatin1String("%s"), report_->ParentReport()));
    } else {
        inheritStateL_->setText(frxDesignerText(QStringLiteral("riNotInherited"), QStringLiteral("报表不是继承的")));
        detachRB_->setEnabled(false);
    }
    FillTemplates();
    nameE_->setText(options.Name());
    authorE_->setText(options.Author());
    // The description is held as separate lines and edited as one text. done() splits it again
    // through a string list.
    QStringList description;
    for (int i = 0; i < options.Description()->Count(); ++i)
        description << options.Description()->Strings(i);
    descriptionE_->setPlainText(description.join(u'\n'));
    picture_->Assign(options.Picture());
    ShowPicture();
    majorE_->setText(options.VersionMajor());
    minorE_->setText(options.VersionMinor());
    releaseE_->setText(options.VersionRelease());
    buildE_->setText(options.VersionBuild());
    created1L_->setText(platform::DateTimeToStr(options.CreateDate()));
    modified1L_->setText(platform::DateTimeToStr(options.LastChange()));
}

// Writes the controls back on OK. The copies field, the one that must parse as a number, is read
// before the first write, so a rejected entry leaves the report unchanged.
void TfrxReportEditorForm::done(int result)
{
    if (result != QDialog::Accepted || report_ == nullptr) {
        TfrxEditorDialog::done(result);
        return;
    }
    int copies = 0;
    // Returning without the base class's done() is what keeps the dialog open.
    if (!frxReadInteger(*copiesE_, copies))
        return;
    TfrxPrintOptions& print = *report_->PrintOptions();
    // With no current row the printer setting is left alone. Otherwise the name is stored first,
    // and then SelectPrinter is called on the report.
    if (QListWidgetItem* item = printersLB_->currentItem()) {
        print.Printer = item->data(Qt::UserRole).toString();
        report_->SelectPrinter();
    }
    print.Collate = collateCB_->isChecked();
    print.Copies = copies;
    report_->EngineOptions()->SetDoublePass(doublePassCB_->isChecked());
    report_->EngineOptions()->SetPrintIfEmpty(printIfEmptyCB_->isChecked());
    TfrxReportOptions& options = *report_->ReportOptions();
    // Mirrors the test in Prepare: with a hidden password the field was cleared and disabled, and
    // writing it back would replace the password with an empty one.
    if (options.HiddenPassword.isEmpty())
        options.SetPassword(passwordE_->text());
    // Detaches the report or attaches it to the chosen template, with the designer locked before
    // the report is touched. With the inherit option set but no template selected, the report's
    // parent stays as it is, though the designer still reloads.
    if (!dontChangeRB_->isChecked()) {
        TfrxCustomDesigner* designer = Designer();
        designer->Lock();
        try {
            // In a list widget the current item need not be selected, so the other branch tests
            // both before it accepts a template.
            if (detachRB_->isChecked()) {
                report_->SetParentReport(QString());
            } else if (QListWidgetItem* chosen = inheritLV_->currentItem();
                       inheritRB_->isChecked() && chosen != nullptr && chosen->isSelected()) {
                // The old parent name is cleared before the report inherits from the new template.
                report_->SetParentReport(QString());
                report_->InheritFromTemplate(templates_.at(chosen->data(Qt::UserRole).toInt()));
            }
        } catch (const platform::Exception& e) {
            // A failure is reported and then left behind: the designer reloads, the remaining
            // fields are still written and the dialog closes.
            frxDesignerPrompts().ErrorMessage(e.Message());
        }
        // The designer reloads whether or not the change went through.
        designer->ReloadReport();
    }
    // These fields come after the inheritance step, so the dialog's own texts and picture are
    // written over whatever that step leaves in them. The version parts are plain text and are not
    // checked as numbers.
    options.SetName(nameE_->text());
    options.SetAuthor(authorE_->text());
    platform::TStringList description;
    description.SetText(descriptionE_->toPlainText());
    options.SetDescription(&description);
    options.SetPicture(picture_.get());
    options.SetVersionMajor(majorE_->text());
    options.SetVersionMinor(minorE_->text());
    options.SetVersionRelease(releaseE_->text());
    options.SetVersionBuild(buildE_->text());
    TfrxEditorDialog::done(result);
}

// --- report data ---------------------------------------------------------

namespace {

// The size of the dialog when it last closed; empty until then.
QSize& LastDataFormSize()
{
    // A default QSize is invalid, which is what Prepare tests before it resizes.
    static QSize size;
    return size;
}

} // namespace

// Works in one of two modes, fixed here for the dialog's life: a standalone designer picks one
// connection, any other picks any number of data sets. The window title depends on the mode and is
// set in Prepare.
TfrxReportDataForm::TfrxReportDataForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxReportDataForm", QString())
    , standalone_(frxDesignerComp() != nullptr && frxDesignerComp()->Standalone)
{
    datasetsLB_ = new QListWidget(this);
    datasetsLB_->setObjectName(QStringLiteral("DatasetsLB"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(datasetsLB_, 1);
    AddButtons(*layout);
    // A connection is one: ticking one unticks the others.
    connect(datasetsLB_, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
        // Unticking passes through untouched, so having no connection ticked is allowed. The
        // handler also runs while Prepare adds entries, so if several names match, the last one
        // added keeps the tick.
        if (!standalone_ || changed->checkState() != Qt::Checked)
            return;
        // Without the blocker, each tick removed below would call this handler again.
        const QSignalBlocker block(datasetsLB_);
        for (int i = 0; i < datasetsLB_->count(); ++i)
            if (datasetsLB_->item(i) != changed)
                datasetsLB_->item(i)->setCheckState(Qt::Unchecked);
    });
}

void TfrxReportDataForm::showEvent(QShowEvent* event)
{
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Fills the list for the current mode. Report has to be set before the first showing, and Stores
// too for connections, because the list is not filled a second time.
void TfrxReportDataForm::Prepare()
{
    prepared_ = true;
    setWindowTitle(standalone_ ? frxKeyText(5800, "连接") : frxKeyText(2800, "选取报表数据库"));
    if (LastDataFormSize().isValid())
        resize(LastDataFormSize());
    datasetsLB_->clear();
    if (Report == nullptr)
        return;
    auto addEntry = [this](const QString& text, bool ticked, QVariant data) {
        auto* item = new QListWidgetItem(text, datasetsLB_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, std::move(data));
    };
    if (standalone_) {
        // The tick goes to the entry whose name matches the report's connection, ignoring case. No
        // data is attached, since done() uses the visible text as the connection name.
        for (const TfrxConnectionEntry& entry : frxReadConnections(Stores))
            addEntry(entry.Name,
                     entry.Name.compare(Report->ReportOptions()->ConnectionName(), Qt::CaseInsensitive) == 0, {});
        return;
    }
    std::vector<TfrxDataSet*> dataSets;
    // Enabled data sets, when there are any, limit the choice to themselves, and entries without a
    // data set are skipped. Otherwise the list comes from the active data sets, leaving out
    // objects of another type.
    if (Report->EnabledDataSets().Count() > 0) {
        for (int i = 0; i < Report->EnabledDataSets().Count(); ++i)
            if (TfrxDataSet* ds = Report->EnabledDataSets().Items(i)->DataSet())
                dataSets.push_back(ds);
    } else {
        platform::TStringList list;
        Report->GetActiveDataSetList(list);
        for (int i = 0; i < list.Count(); ++i)
            if (auto* ds = dynamic_cast<TfrxDataSet*>(list.Objects(i)))
                dataSets.push_back(ds);
    }
    // Orders by user name, case-sensitively. Data sets with equal names keep the order in which
    // they were collected.
    std::stable_sort(dataSets.begin(), dataSets.end(),
                     [](const TfrxDataSet* a, const TfrxDataSet* b) { return a->UserName() < b->UserName(); });
    const bool designing = Report->ComponentState() & platform::csDesigning;
    for (TfrxDataSet* ds : dataSets) {
        platform::TComponent* owner = ds->Owner();
        // Data sets owned by a different report are left out. Those owned by this report, by some
        // other component or by nothing stay in.
        const bool otherReport = dynamic_cast<TfrxReport*>(owner) != nullptr && owner != Report;
        if (otherReport)
            continue;
        QString text = ds->UserName();
        // At design time a data set owned from outside the report shows where it lives: user name
        // Clients, owner Main and name Customers give "Clients  (Main.Customers)".
        if (designing && owner != nullptr && owner != Report && dynamic_cast<TfrxComponent*>(owner) == nullptr)
            text += QStringLiteral("  (") + owner->Name() + u'.' + ds->Name() + u')';
        // The item keeps a plain pointer, so the data set must outlive the dialog. It is stored as
        // void* from a TfrxDataSet* and must be cast back to exactly that type, as done() does.
        addEntry(text, Report->DataSets().Find(ds) != nullptr, QVariant::fromValue(static_cast<void*>(ds)));
    }
}

// Remembers the size on cancel as well as on OK, then writes the ticks to the report only on OK.
void TfrxReportDataForm::done(int result)
{
    LastDataFormSize() = size();
    if (result == QDialog::Accepted && Report != nullptr) {
        if (standalone_) {
            // Cleared first, so that OK with nothing ticked leaves the report without a connection
            // name.
            Report->ReportOptions()->SetConnectionName(QString());
            for (int i = 0; i < datasetsLB_->count(); ++i)
                if (datasetsLB_->item(i)->checkState() == Qt::Checked)
                    Report->ReportOptions()->SetConnectionName(datasetsLB_->item(i)->text());
        } else {
            // The report's list is rebuilt from the ticks in the sorted order shown, so a data set
            // that was not offered in the dialog drops out on OK.
            Report->DataSets().Clear();
            for (int i = 0; i < datasetsLB_->count(); ++i)
                if (datasetsLB_->item(i)->checkState() == Qt::Checked)
                    Report->DataSets().Add(
                        static_cast<TfrxDataSet*>(datasetsLB_->item(i)->data(Qt::UserRole).value<void*>()));
        }
    }
    TfrxEditorDialog::done(result);
}

} // namespace vizadivive
