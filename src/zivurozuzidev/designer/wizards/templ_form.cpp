/*
 * Offers the starting points for a report: a blank page kind or a template file on one tab, a
 * wizard on the other. Each show event refills both lists; a selection then stores the choice in
 * the form's fields and enables OK, and after acceptance those fields hold the answer. Template
 * items carry an index into objects_, so that vector and the list must be rebuilt together.
 * Choosing a template file also reads it into a scratch report to show its description and
 * picture.
 */
#include "zivurozuzidev/designer/wizards/templ_form.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/components.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/wizards/wizard_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// The first role holds a position in objects_, the second a position in the wizard registry.
// Neither is a row number.
constexpr int kObjectRole = Qt::UserRole;
constexpr int kWizardRole = Qt::UserRole + 1;

// The list images: a page for a template, a page for each blank kind
// (plain report, grid report, other kinds) and a wand for a wizard.
QIcon ListIcon(int kind)
{
    // Kind 0 is a template, 1 the plain report, 2 the grid report, 3 other page kinds and 4 a
    // wizard; the callers pass these numbers.
    QImage image(28, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(3, 1, 21, 29);
    painter.setPen(kind == 0 ? QColor(0, 0, 160) : QColor(0, 128, 0));
    if (kind == 2) {
        // Gives verticals at x 3, 10 and 17 inside the page frame.
        for (int x = 3; x < 24; x += 7)
            painter.drawLine(x, 1, x, 30);
        for (int y = 1; y < 30; y += 6)
            painter.drawLine(3, y, 24, y);
    } else if (kind == 4) {
        painter.setPen(QPen(QColor(128, 0, 128), 2));
        painter.drawLine(7, 26, 20, 6);
        painter.drawPoint(21, 4);
    } else {
        // Five text lines at y 6 to 22; kind 3 differs from the plain report only by its shorter
        // lines.
        for (int y = 6; y < 26; y += 4)
            painter.drawLine(7, y, kind == 3 ? 14 : 20, y);
    }
    return QIcon(QPixmap::fromImage(image));
}

// A list's cells as wide as its widest caption: a caption names a kind, a
// template file or a wizard and is shown whole.
void FitCellsToCaptions(QListWidget& list)
{
    const QFontMetrics metrics(list.font());
    int widest = 0;
    for (int i = 0; i < list.count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list.item(i)->text()));
    // The cell adds 16 pixels to the widest caption but never goes below 96: a caption of 120
    // gives 136, one of 60 still gives 96. It must run after the list is filled, since it measures
    // the items present.
    list.setGridSize(QSize(std::max(96, widest + 16), 64));
}

} // namespace

TRMTemplForm::TRMTemplForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMTemplForm"));
    setWindowTitle(RMLoadStr(45780));
    resize(569, 308);
    auto* row = new QHBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const auto makeList = [this](const QString& name) {
        auto* list = new QListWidget(PageControl1);
        list->setObjectName(name);
        list->setViewMode(QListView::IconMode);
        list->setIconSize(QSize(28, 32));
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->setWordWrap(true);
        list->setGridSize(QSize(96, 64));
        return list;
    };
    lstTemplates = makeList(QStringLiteral("lstTemplates"));
    lstWizards = makeList(QStringLiteral("lstWizards"));
    // Sorting makes a wizard's row differ from its registry position, which is why each item
    // carries that position as data.
    lstWizards->setSortingEnabled(true);
    PageControl1->addTab(lstTemplates, RMLoadStr(45782));
    PageControl1->addTab(lstWizards, RMLoadStr(45783));
    row->addWidget(PageControl1, 1);

    auto* side = new QVBoxLayout;
    grpPreview = new QGroupBox(RMLoadStr(45781), this);
    grpPreview->setObjectName(QStringLiteral("grpPreview"));
    auto* preview = new QVBoxLayout(grpPreview);
    memDescription = new platform::TPlainTextBox(grpPreview);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->setReadOnly(true);
    memDescription->setFrameShape(QFrame::NoFrame);
    preview->addWidget(memDescription, 1);
    imgPicture = new QLabel(grpPreview);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setFixedSize(100, 100);
    imgPicture->setAlignment(Qt::AlignCenter);
    preview->addWidget(imgPicture, 0, Qt::AlignHCenter);
    side->addWidget(grpPreview, 1);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(RMLoadStr(47000), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(RMLoadStr(47001), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    side->addLayout(buttons);
    row->addLayout(side);

    QObject::connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(lstTemplates, &QListWidget::itemSelectionChanged, this, [this] { TemplateChosen(); });
    QObject::connect(lstWizards, &QListWidget::itemSelectionChanged, this, [this] { WizardChosen(); });
    // A choice made on one tab must not be confirmed from the other, so OK waits for a new
    // selection after the switch.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] { btnOK->setEnabled(false); });
    for (QListWidget* list : {lstTemplates, lstWizards})
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            // A double click obeys the same condition as the button and cannot accept while
            // nothing valid is chosen.
            if (btnOK->isEnabled())
                accept();
        });
    PageControl1->setCurrentIndex(0);
}

TRMTemplForm::~TRMTemplForm() = default;

// Strips prefix and suffix whatever their case: TRMGridReportPage gives GridReport and
// TRMReportPage gives Report. A name without them comes back unchanged.
QString TRMTemplForm::KindName(const QString& pageClassName)
{
    QString name = pageClassName;
    if (name.startsWith(QLatin1String("TRM"), Qt::CaseInsensitive))
        name.remove(0, 3);
    if (name.endsWith(QLatin1String("Page"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Filling here rather than in the constructor picks up templates, page classes and wizards as they
// stand when the form is shown.
void TRMTemplForm::showEvent(QShowEvent* event)
{
    FillTemplates();
    FillWizards();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TRMTemplForm::FillTemplates()
{
    QString folder = RMDesignerGlobals().TemplateDir;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // The list goes first, so no item is left pointing at a slot of the emptied vector.
    lstTemplates->clear();
    objects_.clear();
    const auto add = [this](const QString& caption, int image, std::unique_ptr<TTemplObject> object) {
        auto* item = new QListWidgetItem(ListIcon(image), caption, lstTemplates);
        // Read before the push_back, the size is the position the new object is about to take.
        item->setData(kObjectRole, QVariant::fromValue(static_cast<qulonglong>(objects_.size())));
        objects_.push_back(std::move(object));
    };
    // The first entry names no page class and gets the bare caption. The plain report page comes
    // next, then the registered kinds that have a class to take a name from.
    QStringList kinds = {QString(), QStringLiteral("TRMReportPage")};
    for (int i = 0; i < RMPageClassCount(); ++i)
        if (const TRMAddInObjectInfo* entry = RMPageClassItem(i); entry != nullptr && entry->PageClassRef != nullptr)
            kinds << entry->PageClassRef->ClassName;
    for (const QString& kind : kinds) {
        // The plain report page counts as known without a lookup in the registry.
        const bool known = kind.compare(QLatin1String("TRMReportPage"), Qt::CaseInsensitive) == 0 ||
                           (!kind.isEmpty() && RMFindPageClass(kind) != nullptr);
        int image = 0;
        if (known)
            image = kind.compare(QLatin1String("TRMReportPage"), Qt::CaseInsensitive) == 0 ? 1
                    : kind.compare(QLatin1String("TRMGridReportPage"), Qt::CaseInsensitive) == 0 ? 2
                                                                                                    : 3;
        QString caption = RMLoadStr(45839);
        if (known)
            caption += QLatin1Char('(') + KindName(kind) + QLatin1Char(')');
        // A blank kind has a class name and no file, a template the reverse; TemplateChosen relies
        // on the empty file name to skip the preview.
        add(caption, image, std::make_unique<TTemplObject>(TTemplObject{kind, QString()}));
    }
    const QDir dir(folder);
    // The absolute path keeps the choice valid if the current directory changes. Only the last
    // suffix is cut from the caption, so a file named a.b.ext shows as a.b.
    for (const QFileInfo& file : dir.entryInfoList({FFileExt}, QDir::Files, QDir::Name))
        add(file.completeBaseName(), 0, std::make_unique<TTemplObject>(TTemplObject{QString(), file.absoluteFilePath()}));
    FitCellsToCaptions(*lstTemplates);
    memDescription->clear();
    imgPicture->clear();
    // The new list has no selection yet, so there is nothing to confirm.
    btnOK->setEnabled(false);
}

void TRMTemplForm::FillWizards()
{
    lstWizards->clear();
    const auto& wizards = RMWizardList();
    for (size_t i = 0; i < wizards.size(); ++i) {
        auto* item = new QListWidgetItem(ListIcon(4), wizards[i]->ClassDescription(), lstWizards);
        item->setData(kWizardRole, QVariant::fromValue(static_cast<qulonglong>(i)));
    }
    FitCellsToCaptions(*lstWizards);
    btnOK->setEnabled(false);
}

// The pointer is borrowed from objects_ and lasts until the next FillTemplates. A missing item or
// an index past the end gives null, which the caller treats as no choice.
const TTemplObject* TRMTemplForm::ItemObject(const QListWidgetItem* item) const
{
    if (item == nullptr)
        return nullptr;
    const auto index = item->data(kObjectRole).toULongLong();
    return index < objects_.size() ? objects_[index].get() : nullptr;
}

void TRMTemplForm::TemplateChosen()
{
    const QList<QListWidgetItem*> chosen = lstTemplates->selectedItems();
    const TTemplObject* object = chosen.isEmpty() ? nullptr : ItemObject(chosen.first());
    btnOK->setEnabled(object != nullptr);
    // The preview is emptied before anything else is decided, so a blank kind or an unreadable
    // file never shows the previous template's text and picture.
    memDescription->clear();
    imgPicture->clear();
    if (object == nullptr)
        return;
    // 1 marks a blank kind or template and 2 a wizard. Both handlers write this field, so it tells
    // which group of fields the last selection filled.
    atype = 1;
    TemplName = object->FileName;
    DefaultPageClassName = object->FDefaultPageClassName;
    if (!TemplName.isEmpty())
        ShowTemplateHeader(TemplName);
}

void TRMTemplForm::WizardChosen()
{
    const QList<QListWidgetItem*> chosen = lstWizards->selectedItems();
    btnOK->setEnabled(!chosen.isEmpty());
    if (chosen.isEmpty())
        return;
    atype = 2;
    const auto index = chosen.first()->data(kWizardRole).toULongLong();
    // The position is checked against the registry as it is now; one that no longer fits leaves no
    // wizard class.
    WizardClass = index < RMWizardList().size() ? RMWizardList()[index] : nullptr;
}

void TRMTemplForm::ShowTemplateHeader(const QString& fileName)
{
    // A scratch report reads the template, so its pages never reach the
    // report being designed; a file that is no template shows nothing.
    // Its messages stay unshown while it reads.
    class TQuietPrompts : public platform::TPromptService {
    public:
        // Answers at once, so a message raised during the read neither shows nor waits for the
        // user.
        int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
        int MessageDlg(const QString&, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
        {
            return platform::mrOk;
        }
    };
    platform::TComponent owner(nullptr);
    // Nothing here deletes the scratch report; it is handed to owner, which lives until the
    // function returns.
    auto* scratch = new TRMReport(&owner);
    platform::TStringList description;
    platform::TBitmap picture;
    std::unique_ptr<platform::TPromptService> previous = platform::SetPromptService(std::make_unique<TQuietPrompts>());
    bool read = false;
    try {
        read = scratch->LoadTemplate(fileName, &description, &picture);
    } catch (const std::exception&) {
        read = false;
    }
    // Done before the early return below, since later messages of the program have to reach the
    // user again.
    platform::SetPromptService(std::move(previous));
    if (!read)
        return;
    memDescription->setPlainText(description.Text());
    const QImage image = picture.ToImage();
    // Fits the picture into the label's 100 by 100 pixels without distortion: 200 by 50 becomes
    // 100 by 25. A template without a picture leaves the label empty.
    if (!image.isNull())
        imgPicture->setPixmap(QPixmap::fromImage(image.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace zivurozuzidev
