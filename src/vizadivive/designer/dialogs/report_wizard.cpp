/*
 * Turns a few dialog choices into a ready-made report in the designer, or replaces the current
 * report with an empty one. A wizard first asks the designer's permission, then either runs the
 * tabbed form or creates the bare pages directly. The form loads datasets and styles at its first
 * showing. Its field lists feed one another, so a change on an earlier tab resets what was chosen
 * later. Accepting the form clears the report, measures the columns, and creates pages, bands and
 * memos. Two preview widgets draw small sample reports held by the form and restyled through the
 * same style names as the real report.
 */
#include "vizadivive/designer/dialogs/report_wizard.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vizadivive {

namespace {

// One millimetre in page pixels.
constexpr double u = 3.77953;

// Looks a caption up by its number, passed on as decimal text; the fallback is read as Latin-1, so
// captions with other characters have to be built another way, as the arrow buttons do.
QString Text(int key, const char* fallback)
{
    return frxDesignerText(QString::number(key), QString::fromLatin1(fallback));
}

// Used when the folder supplies no usable style set. The item names are a contract: the samples
// and BuildReport look up exactly "Title", "Header", "Group header", "Data" and "Header line", and
// the style sample also "Group footer". A name that a set lacks leaves the memo's look as it was.
const char* const kBuiltInStyleSheet = R"(<?xml version="1.0" encoding="utf-8"?>
<stylesheet>
<style Name="VizaDivive">
<item Name="Title" Color="8421504" Font.Color="16777215" Font.Height="-16" Font.Style="1"/>
<item Name="Header" Color="536870911" Font.Color="128" Font.Style="1"/>
<item Name="Group header" Color="16053492" Font.Color="128" Font.Style="1"/>
<item Name="Data" Color="536870911"/>
<item Name="Group footer" Color="536870911" Font.Style="1"/>
<item Name="Header line" Color="536870911" Frame.Typ="8" Frame.Width="2"/>
</style>
<style Name="Standard">
<item Name="Title" Color="536870911" Font.Height="-16" Font.Style="1"/>
<item Name="Header" Color="536870911" Font.Style="1"/>
<item Name="Group header" Color="536870911" Frame.Typ="8"/>
<item Name="Data" Color="536870911"/>
<item Name="Group footer" Color="536870911" Frame.Typ="4"/>
<item Name="Header line" Color="536870911" Frame.Typ="8" Frame.Width="2"/>
</style>
<style Name="Soft gray">
<item Name="Title" Color="14211288" Font.Height="-16" Font.Style="1"/>
<item Name="Header" Color="15790320" Font.Style="1"/>
<item Name="Group header" Color="15790320" Font.Style="1"/>
<item Name="Data" Color="536870911" Font.Style="0"/>
<item Name="Group footer" Color="536870911" Frame.Typ="4"/>
<item Name="Header line" Color="536870911" Frame.Width="2"/>
</style>
<style Name="Corporate">
<item Name="Title" Color="0" Font.Color="16777215" Font.Height="-16" Font.Style="1"/>
<item Name="Header" Color="0" Font.Color="16777215" Font.Style="1"/>
<item Name="Group header" Color="52479" Font.Style="1"/>
<item Name="Data" Color="536870911"/>
<item Name="Group footer" Color="536870911" Font.Style="1"/>
<item Name="Header line" Color="536870911" Frame.Width="2"/>
</style>
</stylesheet>
)";

// The preview samples: text objects straight on a page, in page pixels.
const char* const kStyleSample = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMemoView Name="Title" Left="0" Top="0" Width="360" Height="26" HAlign="haCenter" VAlign="vaCenter" Style="Title" Text="Customers"/>
<TfrxMemoView Name="Line" Left="0" Top="32" Width="360" Height="22" Style="Header line" Text=""/>
<TfrxMemoView Name="H1" Left="0" Top="32" Width="150" Height="22" Style="Header" Text="Company"/>
<TfrxMemoView Name="H2" Left="150" Top="32" Width="210" Height="22" Style="Header" Text="Address"/>
<TfrxMemoView Name="G" Left="0" Top="60" Width="360" Height="22" VAlign="vaCenter" Style="Group header" Text="A"/>
<TfrxMemoView Name="D1" Left="0" Top="86" Width="150" Height="18" Style="Data" Text="Action Club"/>
<TfrxMemoView Name="D2" Left="150" Top="86" Width="210" Height="18" Style="Data" Text="PO Box 5451-F"/>
<TfrxMemoView Name="D3" Left="0" Top="104" Width="150" Height="18" Style="Data" Text="Action Diver Supply"/>
<TfrxMemoView Name="D4" Left="150" Top="104" Width="210" Height="18" Style="Data" Text="Blue Spar Box #3"/>
<TfrxMemoView Name="D5" Left="0" Top="122" Width="150" Height="18" Style="Data" Text="Adventure Undersea"/>
<TfrxMemoView Name="D6" Left="150" Top="122" Width="210" Height="18" Style="Data" Text="PO Box 744"/>
<TfrxMemoView Name="F" Left="0" Top="144" Width="360" Height="20" Style="Group footer" Text="Count: 3"/>
</TfrxReportPage></TfrxReport>
)";

// Builds the picture of the tabular layout: a title, two captions and seven data rows. With the
// preview's offset of 10 pixels it stays within that widget's minimum size.
QString TabularSample()
{
    // Both memos of a row share one pair of arguments, because arg() replaces every occurrence of
    // its marker. Rows start at 52 and step by their height of 16, so the last one has its top at
    // 52 + 16 * 6 = 148 and ends at 164.
    QString rows;
    for (int i = 0; i < 7; ++i)
        rows += QStringLiteral(
                    R"(<TfrxMemoView Name="A%1" Left="0" Top="%2" Width="90" Height="16" Style="Data" Text="xxxxxx"/>
<TfrxMemoView Name="B%1" Left="90" Top="%2" Width="90" Height="16" Style="Data" Text="xxxxxx"/>
)")
                    .arg(i)
                    .arg(52 + 16 * i);
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMemoView Name="Title" Left="0" Top="0" Width="180" Height="24" HAlign="haCenter" Style="Title" Text="Report"/>
<TfrxMemoView Name="H1" Left="0" Top="30" Width="90" Height="18" Style="Header" Text="Column 1"/>
<TfrxMemoView Name="H2" Left="90" Top="30" Width="90" Height="18" Style="Header" Text="Column 2"/>
)") + rows
        + QStringLiteral("</TfrxReportPage></TfrxReport>\n");
}

// Builds the picture of the columnar layout: two records, with the captions on the left repeated
// for each record and the values beside them.
QString ColumnarSample()
{
    QString rows;
    // The inner loop's limit of 4 must match the number of captions here.
    const char* const labels[] = {"Company", "Address", "Phone", "FAX"};
    for (int record = 0; record < 2; ++record) {
        // A record takes 4 rows of 16, that is 64 pixels, but records are 76 apart, which leaves a
        // gap of 12. The rows of the first record have their tops at 30, 46, 62 and 78, those of
        // the second at 106, 122, 138 and 154. Record and row number together make the names
        // distinct, from L00 to L13.
        for (int i = 0; i < 4; ++i)
            rows +=
                QStringLiteral(
                    R"(<TfrxMemoView Name="L%1%2" Left="0" Top="%3" Width="70" Height="16" Style="Header" Text="%4"/>
<TfrxMemoView Name="V%1%2" Left="76" Top="%3" Width="104" Height="16" Style="Data" Text="xxxxxx"/>
)")
                    .arg(record)
                    .arg(i)
                    .arg(30 + record * 76 + i * 16)
                    .arg(QLatin1String(labels[i]));
    }
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="Page1">
<TfrxMemoView Name="Title" Left="0" Top="0" Width="180" Height="24" HAlign="haCenter" Style="Title" Text="Report"/>
)") + rows
        + QStringLiteral("</TfrxReportPage></TfrxReport>\n");
}

// Loads a report from XML text through a memory stream. The report has no owner, so the caller's
// unique_ptr decides its lifetime; a preview that shows it must not outlive that pointer's hold.
std::unique_ptr<TfrxReport> SampleReport(const QString& xml)
{
    auto report = std::make_unique<TfrxReport>(nullptr);
    platform::TMemoryStream stream;
    const QByteArray bytes = xml.toUtf8();
    stream.Write(bytes.constData(), bytes.size());
    // Writing left the position at the end of the stream; without going back to the start the
    // loader would find nothing to read.
    stream.SetPosition(0);
    report->LoadFromStream(stream);
    return report;
}

// Gives the text object the look of the named style of set, or leaves it
// as it is when the set has no such style.
void ApplyStyle(TfrxCustomMemoView& memo, TfrxStyles* set, const QString& name)
{
    // A null set is allowed and means no styling, which is how dot-matrix reports pass through the
    // same building code.
    TfrxStyleItem* item = set != nullptr ? set->Find(name) : nullptr;
    if (item == nullptr)
        return;
    // The name is stored as well as the look. StyleSample reads it back to find the matching item
    // in another set, and in a built report it ties the memo to the set given to the report.
    memo.SetStyle(item->Name());
    memo.ApplyStyle(item);
}

// Restyles a sample in place, taking the style name that each memo already carries as the key into
// the new set. The sample can therefore be switched from set to set without loading it again.
void StyleSample(TfrxReport& sample, TfrxStyles* set)
{
    for (TfrxComponent* c : sample.AllObjects()) {
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
            ApplyStyle(*memo, set, memo->Style());
    }
}

// The text of key, or fallback while the table has none.
QString Described(const char* key, const char* fallback)
{
    return frxDesignerText(QString::fromLatin1(key), QString::fromLatin1(fallback));
}

// Gives null for a null owner or one that is not a designer. The wizards' Execute methods test for
// a null designer before doing anything.
TfrxCustomDesigner* DesignerOf(platform::TComponent* owner)
{
    return dynamic_cast<TfrxCustomDesigner*>(owner);
}

// A page orientation picture: a sheet in the proportions of A4.
class OrientationPicture : public QWidget {
public:
    OrientationPicture(const char* name, bool landscape, QWidget* parent) : QWidget(parent), landscape_(landscape)
    {
        setObjectName(QLatin1String(name));
        // Both pictures have the same fixed size and share one grid cell, so swapping them does
        // not shift the layout. The longer side of the sheet, 42, leaves 3 pixels on either side.
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // 42 to 30 is 1.4, close to the 297 to 210 millimetres of A4; landscape swaps the two
        // sides.
        const QSize sheet = landscape_ ? QSize(42, 30) : QSize(30, 42);
        QRect r(QPoint(0, 0), sheet);
        r.moveCenter(rect().center());
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(r);
    }

private:
    bool landscape_;
};

} // namespace

// Chooses a width for each column from the width of its caption and of its data. Without fitting,
// or when everything fits, a column gets the larger of the two. Otherwise captions come first: if
// they alone are too wide they are scaled down together, else the room they leave is handed out to
// the columns whose data need more. The result has one entry per column, in the order given, and a
// fitted result adds up to pageWidth apart from rounding.
std::vector<double> frxWizardColumnWidths(const std::vector<double>& headerWidths,
                                          const std::vector<double>& dataWidths, double pageWidth, bool fitWidth)
{
    // Should the two lists differ in length, the surplus entries are ignored; empty lists give an
    // empty result.
    const size_t n = std::min(headerWidths.size(), dataWidths.size());
    std::vector<double> widths(n);
    double total = 0, totalHeaders = 0;
    for (size_t i = 0; i < n; ++i) {
        widths[i] = std::max(headerWidths[i], dataWidths[i]);
        total += widths[i];
        totalHeaders += headerWidths[i];
    }
    // With fitting off the total may exceed the page. BuildReport copes with that by wrapping the
    // columns onto further rows.
    if (!fitWidth || total <= pageWidth)
        return widths;
    // No room is left for data here, so the data widths are dropped and the captions shrink by one
    // factor. Captions of 300 and 100 on a page of 200 have a factor of 2 and become 150 and 50.
    if (totalHeaders > pageWidth) {
        for (size_t i = 0; i < n; ++i)
            widths[i] = headerWidths[i] / (totalHeaders / pageWidth);
        return widths;
    }
    // Shared in proportion to what each column lacks, the room would leave
    // a yes/no or date column a sliver beside a text column declared
    // thousands of characters wide. The columns that need least get all
    // they need while the room lasts; the rest share what is left evenly.
    std::vector<size_t> needy;
    // Columns start at their caption's width; those whose data fit under the caption are settled
    // by that and take no part in the sharing.
    for (size_t i = 0; i < n; ++i) {
        widths[i] = headerWidths[i];
        if (dataWidths[i] > headerWidths[i])
            needy.push_back(i);
    }
    const auto need = [&](size_t i) { return dataWidths[i] - headerWidths[i]; };
    // Ascending order lets the next loop stop at the first need that exceeds the room, since the
    // needs after it are at least as large.
    std::sort(needy.begin(), needy.end(), [&](size_t a, size_t b) { return need(a) < need(b); });
    // For example, captions of 40, 60 and 50 with data of 60, 300 and 55 on a page of 250 leave a
    // room of 100. The needs are 20, 240 and 5. The third column takes 5 and the first 20, and the
    // second gets the remaining 75, giving 60, 135 and 55, which add up to 250.
    double room = pageWidth - totalHeaders;
    size_t k = 0;
    for (; k < needy.size() && need(needy[k]) <= room; ++k) {
        widths[needy[k]] += need(needy[k]);
        room -= need(needy[k]);
    }
    // The divisor cannot be zero, as the loop runs only while columns remain past k. Nor does a
    // column get more than it lacks: even the smallest remaining need is larger than the whole
    // room.
    for (size_t rest = k; rest < needy.size(); ++rest)
        widths[needy[rest]] += room / double(needy.size() - k);
    return widths;
}

// Returns a sheet loaded from wizstyle.xml in the folder, or from the built-in text when that file
// is missing, cannot be loaded or holds no set. The caller owns the sheet.
std::unique_ptr<TfrxStyleSheet> frxWizardStyleSheet(const QString& folder)
{
    auto sheet = std::make_unique<TfrxStyleSheet>();
    const QString file = QDir(folder).filePath(QStringLiteral("wizstyle.xml"));
    if (QFileInfo(file).isFile()) {
        try {
            sheet->LoadFromFile(file);
        } catch (const platform::Exception&) {
            // A load that failed halfway may have left some sets behind. Clearing them brings the
            // count to zero, so the built-in sheet below takes over instead of being mixed with a
            // partial one.
            sheet->Clear();
        }
    }
    // A file without any set would leave the wizard nothing to choose.
    if (sheet->Count() == 0) {
        platform::TMemoryStream stream;
        // qstrlen leaves out the terminating zero, so the stream holds the XML text and nothing
        // after it.
        stream.Write(kBuiltInStyleSheet, qint64(qstrlen(kBuiltInStyleSheet)));
        stream.SetPosition(0);
        sheet->LoadFromStream(stream);
    }
    return sheet;
}

// --- TfrxStdWizardForm -----------------------------------------------------

// Draws a sample report's text objects at scale 1, 10 pixels in, on a
// window-coloured rectangle with a black outline.
class TfrxStdWizardForm::Preview : public QWidget {
public:
    Preview(const char* name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QLatin1String(name));
        // Large enough for both layout samples: they are 180 wide and end at 164 and 170, and
        // drawing starts 10 pixels in. Changing the samples' coordinates means checking this size
        // again.
        setMinimumSize(200, 180);
    }
    // Borrowed, not owned: the form keeps the report and must point this at the new one whenever
    // it replaces the old. Null until the form is prepared, and then just the frame is painted.
    TfrxReport* Sample = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(palette().color(QPalette::Base));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
        // without the adjustment the right and bottom edges would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (Sample == nullptr)
            return;
        platform::TCanvas canvas;
        canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
        for (TfrxComponent* c : Sample->AllObjects()) {
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                memo->Draw(&canvas, 1, 1, 10, 10);
        }
        // The painter is a local of this event, so the canvas is detached from it before both go
        // away.
        canvas.ReleaseDevice();
    }
};

// A setting shared by all wizard forms, returned by reference so that a program can assign it.
// Empty means the folder of the executable. Prepare reads it once, at the form's first showing, so
// it has to be set before then.
QString& TfrxStdWizardForm::StyleSheetFolder()
{
    static QString folder;
    return folder;
}

// Creates and connects the controls but loads no data; datasets, styles and samples wait for
// Prepare. A null designer, or one whose report is not a TfrxReport, leaves report_ null: the form
// still opens, with no datasets, and accepting it builds nothing.
TfrxStdWizardForm::TfrxStdWizardForm(TfrxCustomDesigner* designer, bool dotMatrix, QWidget* parent)
    : QDialog(parent)
    , designer_(designer)
    , report_(designer != nullptr ? dynamic_cast<TfrxReport*>(designer->Report()) : nullptr)
    , dotMatrix_(dotMatrix)
{
    setObjectName(QStringLiteral("StdWizardForm"));
    setWindowTitle(Text(5600, "Standard Report Wizard"));
    resize(443, 317);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    // The pages appear in the order of the calls to this helper, and Back and Next walk through
    // them by index.
    const auto tab = [this](const char* name, int key, const char* caption) {
        auto* page = new QWidget(pages_);
        page->setObjectName(QLatin1String(name));
        pages_->addTab(page, Text(key, caption));
        return page;
    };
    const auto button = [](const char* name, const QString& caption, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // click one of them, possibly leaving a step or finishing early.
        b->setAutoDefault(false);
        return b;
    };
    const auto list = [](const char* name, bool multi, QWidget* parent) {
        auto* l = new QListWidget(parent);
        l->setObjectName(QLatin1String(name));
        // The field lists allow several rows because MoveFields takes the whole selection; the
        // single-selection lists are used through their current row.
        l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        return l;
    };
    const auto label = [](const char* name, int key, const char* caption, QWidget* parent) {
        auto* l = new QLabel(Text(key, caption), parent);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        return l;
    };

    QWidget* dataTab = tab("DataTab", 5601, "Data");
    QWidget* fieldsTab = tab("FieldsTab", 5602, "Fields");
    QWidget* groupsTab = tab("GroupsTab", 5603, "Groups");
    QWidget* layoutTab = tab("LayoutTab", 5604, "Layout");
    styleTab_ = tab("StyleTab", 5605, "Style");

    datasetsCB_ = new QComboBox(dataTab);
    datasetsCB_->setObjectName(QStringLiteral("DatasetsCB"));
    // No piece builds the table and query wizards these look for.
    QPushButton* newTable = button("NewTableB", Text(5630, "New table..."), dataTab);
    QPushButton* newQuery = button("NewQueryB", Text(5631, "New query..."), dataTab);
    newTable->hide();
    newQuery->hide();
    auto* dataLayout = new QVBoxLayout(dataTab);
    dataLayout->addWidget(label("Step1L", 5606, "Step 1. Select the DataSet for the report.", dataTab));
    dataLayout->addWidget(datasetsCB_);
    dataLayout->addStretch();
    connect(datasetsCB_, &QComboBox::currentIndexChanged, this, [this] { DataSetChanged(); });

    fieldsLB_ = list("FieldsLB", true, fieldsTab);
    selectedFieldsLB_ = list("SelectedFieldsLB", true, fieldsTab);
    QPushButton* addField = button("AddFieldB", Text(5611, ">"), fieldsTab);
    QPushButton* addAll = button("AddAllFieldsB", Text(5612, ">>"), fieldsTab);
    QPushButton* removeField = button("RemoveFieldB", Text(5613, "<"), fieldsTab);
    QPushButton* removeAll = button("RemoveAllFieldsB", Text(5614, "<<"), fieldsTab);
    QPushButton* fieldUp = button("FieldUpB", QStringLiteral("\u2191"), fieldsTab);
    QPushButton* fieldDown = button("FieldDownB", QStringLiteral("\u2193"), fieldsTab);
    auto* fieldsGrid = new QGridLayout(fieldsTab);
    fieldsGrid->addWidget(label("Step2L", 5607, "Step 2. Select the fields to display.", fieldsTab), 0, 0, 1, 4);
    fieldsGrid->addWidget(label("AvailableFieldsL", 5618, "Available fields:", fieldsTab), 1, 0);
    fieldsGrid->addWidget(label("SelectedFieldsL", 5617, "Selected fields:", fieldsTab), 1, 2);
    auto* fieldButtons = new QVBoxLayout;
    for (QPushButton* b : {addField, addAll, removeField, removeAll})
        fieldButtons->addWidget(b);
    fieldButtons->addStretch();
    auto* upDown = new QVBoxLayout;
    upDown->addWidget(fieldUp);
    upDown->addWidget(fieldDown);
    upDown->addStretch();
    fieldsGrid->addWidget(fieldsLB_, 2, 0);
    fieldsGrid->addLayout(fieldButtons, 2, 1);
    fieldsGrid->addWidget(selectedFieldsLB_, 2, 2);
    fieldsGrid->addLayout(upDown, 2, 3);
    // After a change of the selected fields the groups page is rebuilt from them. The handlers of
    // this page call SelectedFieldsChanged last, so that it sees the final list.
    connect(addField, &QPushButton::clicked, this, [this] {
        MoveFields(*fieldsLB_, *selectedFieldsLB_);
        SelectedFieldsChanged();
    });
    connect(removeField, &QPushButton::clicked, this, [this] {
        MoveFields(*selectedFieldsLB_, *fieldsLB_);
        SelectedFieldsChanged();
    });
    // Reloads the complete list from the dataset rather than appending what is left, so the fields
    // end up in the dataset's order and an order arranged by hand is lost.
    connect(addAll, &QPushButton::clicked, this, [this] {
        LoadFields(*selectedFieldsLB_);
        fieldsLB_->clear();
        SelectedFieldsChanged();
    });
    connect(removeAll, &QPushButton::clicked, this, [this] {
        LoadFields(*fieldsLB_);
        selectedFieldsLB_->clear();
        SelectedFieldsChanged();
    });
    connect(fieldUp, &QPushButton::clicked, this, [this] {
        Exchange(*selectedFieldsLB_, -1);
        SelectedFieldsChanged();
    });
    connect(fieldDown, &QPushButton::clicked, this, [this] {
        Exchange(*selectedFieldsLB_, 1);
        SelectedFieldsChanged();
    });

    availableFieldsLB_ = list("AvailableFieldsLB", false, groupsTab);
    groupsLB_ = list("GroupsLB", false, groupsTab);
    QPushButton* addGroup = button("AddGroupB", Text(5615, "Add >"), groupsTab);
    QPushButton* removeGroup = button("RemoveGroupB", Text(5616, "< Remove"), groupsTab);
    QPushButton* groupUp = button("GroupUpB", QStringLiteral("\u2191"), groupsTab);
    QPushButton* groupDown = button("GroupDownB", QStringLiteral("\u2193"), groupsTab);
    auto* groupsGrid = new QGridLayout(groupsTab);
    groupsGrid->addWidget(label("Step3L", 5608, "Step 3. Create groups (optional).", groupsTab), 0, 0, 1, 4);
    groupsGrid->addWidget(label("AvailableFieldsL1", 5618, "Available fields:", groupsTab), 1, 0);
    groupsGrid->addWidget(label("GroupsL", 5619, "Groups:", groupsTab), 1, 2);
    auto* groupButtons = new QVBoxLayout;
    groupButtons->addWidget(addGroup);
    groupButtons->addWidget(removeGroup);
    groupButtons->addStretch();
    auto* groupUpDown = new QVBoxLayout;
    groupUpDown->addWidget(groupUp);
    groupUpDown->addWidget(groupDown);
    groupUpDown->addStretch();
    groupsGrid->addWidget(availableFieldsLB_, 2, 0);
    groupsGrid->addLayout(groupButtons, 2, 1);
    groupsGrid->addWidget(groupsLB_, 2, 2);
    groupsGrid->addLayout(groupUpDown, 2, 3);
    // Fields go back and forth between these two lists without a call to SelectedFieldsChanged,
    // which would empty the groups just chosen. What remains in the available list at the end
    // becomes the report's columns, so a grouped field is not repeated as a column.
    connect(addGroup, &QPushButton::clicked, this, [this] { MoveCurrent(*availableFieldsLB_, *groupsLB_); });
    connect(removeGroup, &QPushButton::clicked, this, [this] { MoveCurrent(*groupsLB_, *availableFieldsLB_); });
    connect(groupUp, &QPushButton::clicked, this, [this] { Exchange(*groupsLB_, -1); });
    connect(groupDown, &QPushButton::clicked, this, [this] { Exchange(*groupsLB_, 1); });

    auto* orientationGB = new QGroupBox(Text(5620, "Orientation"), layoutTab);
    orientationGB->setObjectName(QStringLiteral("OrientationGB"));
    portraitRB_ = new QRadioButton(Text(5622, "Portrait"), orientationGB);
    portraitRB_->setObjectName(QStringLiteral("PortraitRB"));
    portraitRB_->setChecked(true);
    landscapeRB_ = new QRadioButton(Text(5623, "Landscape"), orientationGB);
    landscapeRB_->setObjectName(QStringLiteral("LandscapeRB"));
    portraitImg_ = new OrientationPicture("PortraitImg", false, orientationGB);
    landscapeImg_ = new OrientationPicture("LandscapeImg", true, orientationGB);
    // Portrait was checked before the handler below is connected, so no signal sets the first
    // state; it is set here by hand.
    landscapeImg_->hide();
    auto* orientationGrid = new QGridLayout(orientationGB);
    orientationGrid->addWidget(portraitRB_, 0, 0);
    orientationGrid->addWidget(landscapeRB_, 1, 0);
    orientationGrid->addWidget(portraitImg_, 0, 1, 2, 1);
    orientationGrid->addWidget(landscapeImg_, 0, 1, 2, 1);
    // One connection serves both buttons: they exclude each other within the group box, so
    // choosing Landscape also toggles Portrait off.
    connect(portraitRB_, &QRadioButton::toggled, this, [this](bool portrait) {
        portraitImg_->setVisible(portrait);
        landscapeImg_->setVisible(!portrait);
    });
    auto* layoutGB = new QGroupBox(Text(5621, "Layout"), layoutTab);
    layoutGB->setObjectName(QStringLiteral("LayoutGB"));
    tabularRB_ = new QRadioButton(Text(5624, "Tabular"), layoutGB);
    tabularRB_->setObjectName(QStringLiteral("TabularRB"));
    tabularRB_->setChecked(true);
    columnarRB_ = new QRadioButton(Text(5625, "Columnar"), layoutGB);
    columnarRB_->setObjectName(QStringLiteral("ColumnarRB"));
    auto* layoutBox = new QVBoxLayout(layoutGB);
    layoutBox->addWidget(tabularRB_);
    layoutBox->addWidget(columnarRB_);
    // Columnar needs no connection of its own, because checking it unchecks Tabular. A toggle
    // before Prepare has run does no harm, as LayoutChanged returns while there is no style sheet.
    connect(tabularRB_, &QRadioButton::toggled, this, [this] { LayoutChanged(); });
    fitWidthCB_ = new QCheckBox(Text(5626, "Fit fields to page width"), layoutTab);
    fitWidthCB_->setObjectName(QStringLiteral("FitWidthCB"));
    fitWidthCB_->setChecked(true);
    layoutPB_ = new Preview("LayoutPB", layoutTab);
    auto* layoutGrid = new QGridLayout(layoutTab);
    layoutGrid->addWidget(label("Step4L", 5609, "Step 4. Choose the orientation and layout.", layoutTab), 0, 0, 1, 2);
    layoutGrid->addWidget(orientationGB, 1, 0);
    layoutGrid->addWidget(layoutGB, 2, 0);
    layoutGrid->addWidget(fitWidthCB_, 3, 0);
    layoutGrid->addWidget(layoutPB_, 1, 1, 3, 1);

    styleLB_ = list("StyleLB", false, styleTab_);
    stylePB_ = new Preview("StylePB", styleTab_);
    auto* styleGrid = new QGridLayout(styleTab_);
    styleGrid->addWidget(label("Step5L", 5610, "Step 5. Choose the report style.", styleTab_), 0, 0, 1, 2);
    styleGrid->addWidget(styleLB_, 1, 0);
    styleGrid->addWidget(stylePB_, 1, 1);
    connect(styleLB_, &QListWidget::currentRowChanged, this, [this] { StyleChanged(); });

    backB_ = button("BackB", Text(5627, "<< Back"), this);
    backB_->setEnabled(false);
    nextB_ = button("NextB", Text(5628, "Next >>"), this);
    QPushButton* finish = button("FinishB", Text(5629, "Finish"), this);
    // Neither handler checks the range of the index; UpdateButtons does that by disabling Back on
    // the first page and Next on the last.
    connect(backB_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(pages_->currentIndex() - 1); });
    connect(nextB_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(pages_->currentIndex() + 1); });
    // Finish works from any page. It leads through accept to done, where the report is built from
    // whatever has been chosen by then.
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
    // Entering the groups page makes the first available field current, so that Add has a row to
    // move at once.
    connect(pages_, &QTabWidget::currentChanged, this, [this, groupsTab](int) {
        if (pages_->currentWidget() == groupsTab && availableFieldsLB_->count() > 0)
            availableFieldsLB_->setCurrentRow(0);
        UpdateButtons();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backB_);
    buttons->addWidget(nextB_);
    buttons->addWidget(finish);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pages_);
    main->addLayout(buttons);

    // Dot-matrix reports take no styles. removeTab takes the page out of the tabs but does not
    // delete it, so the style list and preview stay valid for Prepare, which fills them in either
    // case.
    if (dotMatrix_)
        pages_->removeTab(pages_->indexOf(styleTab_));
}

TfrxStdWizardForm::~TfrxStdWizardForm() = default;

// A dialog can get more than one show event. The flag keeps a later one from adding the datasets
// and styles a second time and resetting the choices.
void TfrxStdWizardForm::showEvent(QShowEvent* event)
{
    if (!prepared_) {
        prepared_ = true;
        Prepare();
    }
    QDialog::showEvent(event);
}

// Fills the form in order of dependence: datasets, then their fields, then the style sheet, and
// last the previews, which need the sheet. The change handlers are called by hand at the end of
// each part, once the data they read is complete.
void TfrxStdWizardForm::Prepare()
{
    if (report_ != nullptr) {
        platform::TStringList active;
        report_->GetActiveDataSetList(active);
        for (int i = 0; i < active.Count(); ++i) {
            // The list of active datasets can hold other kinds; those that are not
            // TfrxCustomDBDataSet are not offered.
            if (auto* ds = dynamic_cast<TfrxCustomDBDataSet*>(active.Objects(i)))
                datasets_.push_back(ds);
        }
        // Sorting comes before the combo box is filled because its index is used directly as an
        // index into datasets_ by LoadFields and BuildReport. The two must keep the same order.
        std::stable_sort(datasets_.begin(), datasets_.end(), [](TfrxDataSet* a, TfrxDataSet* b) {
            return a->UserName().compare(b->UserName(), Qt::CaseInsensitive) < 0;
        });
    }
    {
        // The first item added to an empty combo box becomes current and would signal a change
        // while the list is still being filled.
        const QSignalBlocker quiet(datasetsCB_);
        for (TfrxDataSet* ds : datasets_)
            datasetsCB_->addItem(ds->UserName());
    }
    if (!datasets_.empty()) {
        datasetsCB_->setCurrentIndex(0);
        // Called directly, since index 0 is already current after filling and setting it again
        // sends no signal.
        DataSetChanged();
    }

    QString folder = StyleSheetFolder();
    if (folder.isEmpty())
        folder = platform::ExeFolder();
    styleSheet_ = frxWizardStyleSheet(folder);
    styleReport_ = SampleReport(QString::fromUtf8(kStyleSample));
    stylePB_->Sample = styleReport_.get();
    {
        // Blocked so that selecting the first row does not run StyleChanged from here; it is
        // called once below instead. Rows follow the order of the sheet, which ChosenStyles relies
        // on.
        const QSignalBlocker quiet(styleLB_);
        for (int i = 0; i < styleSheet_->Count(); ++i)
            styleLB_->addItem(styleSheet_->GetItems(i)->Name());
        styleLB_->setCurrentRow(0);
    }
    StyleChanged();
    LayoutChanged();
    UpdateButtons();
}

// Uses the actual page count rather than a fixed one: with the style page removed there are four
// pages, so Next goes off at index 3 instead of 4.
void TfrxStdWizardForm::UpdateButtons()
{
    backB_->setEnabled(pages_->currentIndex() > 0);
    nextB_->setEnabled(pages_->currentIndex() < pages_->count() - 1);
}

// Replaces the list's contents with the field names of the current dataset. The list is cleared
// before the index is checked, so without a dataset it ends up empty.
void TfrxStdWizardForm::LoadFields(QListWidget& into)
{
    into.clear();
    const int index = datasetsCB_->currentIndex();
    if (index < 0 || index >= int(datasets_.size()))
        return;
    platform::TStringList fields;
    datasets_[size_t(index)]->GetFieldList(fields);
    for (int i = 0; i < fields.Count(); ++i)
        into.addItem(fields.Strings(i));
}

// The fields and groups chosen so far belong to the previous dataset, so the later lists are
// emptied before the new fields are loaded.
void TfrxStdWizardForm::DataSetChanged()
{
    selectedFieldsLB_->clear();
    availableFieldsLB_->clear();
    groupsLB_->clear();
    LoadFields(*fieldsLB_);
    if (fieldsLB_->count() > 0)
        fieldsLB_->setCurrentRow(0);
}

// Starts the groups page afresh: every selected field becomes available and no group remains.
// Groups can therefore never name a field that has been taken out of the selection, at the price
// of choosing them again.
void TfrxStdWizardForm::SelectedFieldsChanged()
{
    availableFieldsLB_->clear();
    groupsLB_->clear();
    for (int i = 0; i < selectedFieldsLB_->count(); ++i)
        availableFieldsLB_->addItem(selectedFieldsLB_->item(i)->text());
}

// Appends the selected rows of one list to the end of the other, keeping their relative order, and
// then selects a neighbour so that repeated clicks keep moving fields.
void TfrxStdWizardForm::MoveFields(QListWidget& from, QListWidget& to)
{
    int first = -1;
    for (int i = 0; i < from.count();) {
        if (!from.item(i)->isSelected()) {
            ++i;
            continue;
        }
        if (first < 0)
            first = i;
        to.addItem(from.item(i)->text());
        // takeItem hands the item to the caller, hence the delete. The following rows move up by
        // one, so the index stays put: with B and D selected in A, B, C, D, B goes at index 1, C
        // is then seen at 1 and D goes at 2.
        delete from.takeItem(i);
    }
    if (first < 0 || from.count() == 0)
        return;
    from.clearSelection();
    // The row of the first moved item now holds its successor, or lies past the end if none is
    // left and is then brought back to the last row. In the example above that is row 1, C.
    from.setCurrentRow(std::min(first, from.count() - 1));
}

// Moves the current row to the end of the other list and makes the row that took its place
// current, or the new last row if the end was taken. Does nothing without a current row.
void TfrxStdWizardForm::MoveCurrent(QListWidget& from, QListWidget& to)
{
    const int row = from.currentRow();
    if (row < 0)
        return;
    to.addItem(from.item(row)->text());
    delete from.takeItem(row);
    if (from.count() > 0)
        from.setCurrentRow(std::min(row, from.count() - 1));
}

// Moves the current row by the given step, -1 for up and 1 for down, and does nothing at either
// end of the list.
void TfrxStdWizardForm::Exchange(QListWidget& list, int by)
{
    const int row = list.currentRow();
    const int other = row + by;
    // The row needs its own test: with no current row it is -1, and a step of 1 would give the
    // valid-looking target 0.
    if (row < 0 || other < 0 || other >= list.count())
        return;
    QListWidgetItem* moved = list.takeItem(row);
    list.insertItem(other, moved);
    list.clearSelection();
    // Taking the item out made another row current. Going back to the moved one lets the user
    // click again to carry it further.
    list.setCurrentRow(other);
}

// The set at the selected row, or null before the sheet is loaded or without a selection. The set
// belongs to styleSheet_, so the pointer is good for as long as the form keeps that sheet.
TfrxStyles* TfrxStdWizardForm::ChosenStyles() const
{
    const int row = styleLB_->currentRow();
    return styleSheet_ != nullptr && row >= 0 && row < styleSheet_->Count() ? styleSheet_->GetItems(row) : nullptr;
}

// Loads a new sample for the chosen layout and styles it with the sheet's first set, not with the
// one selected on the style page.
void TfrxStdWizardForm::LayoutChanged()
{
    if (styleSheet_ == nullptr)
        return;
    layoutReport_ = SampleReport(tabularRB_->isChecked() ? TabularSample() : ColumnarSample());
    StyleSample(*layoutReport_, styleSheet_->Count() > 0 ? styleSheet_->GetItems(0) : nullptr);
    // The assignment above destroyed the previous sample, so the preview must be given the new
    // pointer before it paints again.
    layoutPB_->Sample = layoutReport_.get();
    layoutPB_->update();
}

// Restyles the one style sample with the selected set and repaints it; returns at once while
// Prepare has not yet loaded the sample.
void TfrxStdWizardForm::StyleChanged()
{
    if (styleReport_ == nullptr)
        return;
    StyleSample(*styleReport_, ChosenStyles());
    stylePB_->update();
}

// The report is replaced only on acceptance, and before the base class closes the dialog;
// cancelling leaves it as it was. A non-null report_ also implies a designer, which BuildReport
// uses without a test.
void TfrxStdWizardForm::done(int result)
{
    if (result == QDialog::Accepted && report_ != nullptr)
        BuildReport();
    QDialog::done(result);
}

// Replaces the report's contents with pages and bands made from the form's choices. Bands are
// stacked by a running top, and several get their final height only after their memos have been
// placed, because wrapped columns need more than one row.
void TfrxStdWizardForm::BuildReport()
{
    designer_->Lock();
    // Runs on every way out, an exception included, so the Lock above is always followed by a
    // reload of the designer.
    const auto reload = qScopeGuard([this] { designer_->ReloadReport(); });
    const int index = datasetsCB_->currentIndex();
    TfrxDataSet* dataSet = index >= 0 && index < int(datasets_.size()) ? datasets_[size_t(index)] : nullptr;
    // The test for dot matrix is needed here: the hidden style list still has a selected row, so
    // ChosenStyles alone would return a set.
    TfrxStyles* styles = dotMatrix_ ? nullptr : ChosenStyles();

    report_->Clear();
    report_->SetFileName(QString());
    report_->SetDotMatrixReport(dotMatrix_);
    auto* dataPage = new TfrxDataPage(report_);
    dataPage->SetName(QStringLiteral("Data"));
    TfrxReportPage* page = dotMatrix_ ? new TfrxDMPPage(report_) : new TfrxReportPage(report_);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
    designer_->SetReportDefaults();
    report_->DataSets().Clear();
    if (dataSet != nullptr)
        report_->DataSets().Add(dataSet);

    // Follows SetDefaults, so that the defaults cannot undo the choice, and precedes the next
    // line, which reads the paper width.
    page->SetOrientation(landscapeRB_->isChecked() ? poLandscape : poPortrait);
    // Page sizes are in millimetres and bounds in pixels at 96 to the inch. A sheet 210 wide with
    // margins of 10 on both sides gives 190 * 96 / 25.4, about 718 pixels.
    const double width = (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * 96 / 25.4;

    const auto newMemo = [this](TfrxComponent* parent) -> TfrxCustomMemoView* {
        TfrxCustomMemoView* memo =
            dotMatrix_ ? static_cast<TfrxCustomMemoView*>(new TfrxDMPMemoView(parent)) : new TfrxMemoView(parent);
        memo->CreateUniqueName();
        return memo;
    };
    // Returns a plain TfrxComponent, which is enough for bands that just need bounds. The group
    // header and master data bands are named separately below because their own setters are used.
    const auto named = [](TfrxComponent* made) {
        made->CreateUniqueName();
        return made;
    };

    // The columns come from the available list of the groups page, not from the selected fields,
    // so fields used as groups are left out.
    QStringList columns;
    for (int i = 0; i < availableFieldsLB_->count(); ++i)
        columns << availableFieldsLB_->item(i)->text();
    QStringList groups;
    for (int i = 0; i < groupsLB_->count(); ++i)
        groups << groupsLB_->item(i)->text();

    std::vector<double> headerWidths, dataWidths;
    {
        // Scratch memos without a parent, used for measuring and freed at the end of the block, so
        // they do not become part of the report. They match the kind of memo that the report will
        // get.
        std::unique_ptr<TfrxCustomMemoView> header, data;
        if (dotMatrix_) {
            header = std::make_unique<TfrxDMPMemoView>(nullptr);
            data = std::make_unique<TfrxDMPMemoView>(nullptr);
        } else {
            header = std::make_unique<TfrxMemoView>(nullptr);
            data = std::make_unique<TfrxMemoView>(nullptr);
        }
        // Styled before measuring, because the style's font changes the calculated width.
        ApplyStyle(*header, styles, QStringLiteral("Header"));
        ApplyStyle(*data, styles, QStringLiteral("Data"));
        for (const QString& field : columns) {
            header->SetText(field);
            headerWidths.push_back(header->CalcWidth());
            // Data width is estimated from a run of zeros as long as the field's display width: 10
            // gives "0000000000". The lower bound of 0 keeps a negative length away from the
            // string constructor.
            data->SetText(
                QString(std::max(0, dataSet != nullptr ? dataSet->GetDisplayWidth(field) : 0), QLatin1Char('0')));
            dataWidths.push_back(data->CalcWidth());
        }
    }
    const std::vector<double> widths = frxWizardColumnWidths(headerWidths, dataWidths, width, fitWidthCB_->isChecked());
    // max_element on an empty list gives the end iterator, which must not be dereferenced. The
    // columnar layout uses this value as the common width of its captions.
    const double maxHeader = headerWidths.empty() ? 0 : *std::max_element(headerWidths.begin(), headerWidths.end());

    auto* title = named(new TfrxReportTitle(page));
    // The band is 7 millimetres high and its memo 6, about 26.5 and 22.7 pixels; the next band
    // starts at 30, clear of this one.
    title->SetBounds(0, 0, width, 7 * u);
    TfrxCustomMemoView* titleMemo = newMemo(title);
    titleMemo->SetBounds(0, 0, width, 6 * u);
    titleMemo->SetAlign(TfrxAlign::baWidth);
    titleMemo->SetHAlign(TfrxHAlign::haCenter);
    titleMemo->SetVAlign(TfrxVAlign::vaCenter);
    titleMemo->SetText(QStringLiteral("Report"));
    ApplyStyle(*titleMemo, styles, QStringLiteral("Title"));
    double top = 30;

    // Lays the columns out left to right, starting a new row where the next
    // one would pass the page's right edge; gives the last row's top.
    const auto placeColumns = [&](TfrxComponent* band, double rowHeight,
                                  const std::function<void(TfrxCustomMemoView*, int)>& fill) {
        double x = 0, y = 0;
        for (int i = 0; i < columns.size(); ++i) {
            // The extra pixel absorbs rounding, as fitted widths add up to the page width and the
            // last column could otherwise wrap. On a width of 718, columns of 300, 300 and 200
            // would reach 800, so the third starts a new row at x = 0.
            if (x + widths[size_t(i)] > width + 1) {
                x = 0;
                y += rowHeight;
            }
            TfrxCustomMemoView* memo = newMemo(band);
            memo->SetBounds(x, y, widths[size_t(i)], rowHeight);
            fill(memo, i);
            x += widths[size_t(i)];
        }
        return y;
    };

    // The tabular layout puts its captions once in a page header; the columnar one has no such
    // band and places them beside the values.
    if (tabularRB_->isChecked()) {
        auto* header = named(new TfrxPageHeader(page));
        header->SetBounds(0, top, width, 7 * u);
        TfrxCustomMemoView* line = nullptr;
        if (!dotMatrix_) {
            line = newMemo(header);
            // Height 0 is provisional. The line gets the header's height further down, once it is
            // known how many rows the captions take.
            line->SetBounds(0, 0, width, 0);
            ApplyStyle(*line, styles, QStringLiteral("Header line"));
        }
        const double y = placeColumns(header, 6 * u, [&](TfrxCustomMemoView* memo, int i) {
            memo->SetText(columns[i]);
            ApplyStyle(*memo, styles, QStringLiteral("Header"));
        });
        // placeColumns returns the top of the last row, so one more row height gives the bottom.
        // With two rows that is 6 + 6 millimetres.
        header->SetHeight(y + 6 * u);
        if (line != nullptr)
            line->SetHeight(header->Height());
        top += header->Height();
    }

    // Headers are created in the order of the list, so the first group is the outermost.
    for (const QString& field : groups) {
        auto* band = new TfrxGroupHeader(page);
        band->CreateUniqueName();
        band->SetBounds(0, top, width, 7 * u);
        // Writes the condition as the dataset's name, a dot and the quoted field, for example
        // Customers."Country".
        if (dataSet != nullptr)
            band->SetCondition(dataSet->UserName() + QStringLiteral(".\"") + field + QLatin1Char('"'));
        top += 30;
        TfrxCustomMemoView* memo = newMemo(band);
        memo->SetBounds(0, 0, width, 6 * u);
        memo->SetAlign(TfrxAlign::baWidth);
        memo->SetVAlign(TfrxVAlign::vaCenter);
        memo->SetDataSet(dataSet);
        memo->SetDataField(field);
        ApplyStyle(*memo, styles, QStringLiteral("Group header"));
    }

    auto* master = new TfrxMasterData(page);
    master->CreateUniqueName();
    master->SetBounds(0, top, width, 0);
    master->SetDataSet(dataSet);
    top += 30;
    // Shared by both layouts: ties a memo to its field and gives it the data style.
    const auto bind = [&](TfrxCustomMemoView* memo, int i) {
        memo->SetDataSet(dataSet);
        memo->SetDataField(columns[i]);
        ApplyStyle(*memo, styles, QStringLiteral("Data"));
    };
    double y = 0;
    if (tabularRB_->isChecked()) {
        // The same widths and the same wrapping rule as for the captions keep the data under their
        // headings, also when the columns take several rows.
        y = placeColumns(master, 5 * u, bind);
    } else {
        for (int i = 0; i < columns.size(); ++i) {
            TfrxCustomMemoView* label = newMemo(master);
            label->SetBounds(0, y, maxHeader, 5 * u);
            label->SetText(columns[i]);
            ApplyStyle(*label, styles, QStringLiteral("Header"));
            TfrxCustomMemoView* value = newMemo(master);
            // Values start 5 millimetres to the right of the widest caption and use the unfitted
            // data widths; the fitted widths apply to the tabular layout.
            value->SetBounds(maxHeader + 5 * u, y, dataWidths[size_t(i)], 5 * u);
            bind(value, i);
            y += 5 * u;
        }
    }
    // In the tabular case y is the top of the last row, and the added height completes that row.
    // In the columnar case y is already below the last row, so the addition leaves a blank line
    // between records: four fields give 20 + 5 millimetres.
    master->SetHeight(y + 5 * u);

    for (int i = 0; i < groups.size(); ++i) {
        auto* footer = named(new TfrxGroupFooter(page));
        // Footers mirror the headers, so a later, inner group must end higher on the page. Three
        // groups get tops of 1000, 970 and 940. Their height of 0 makes them placeholders to be
        // filled in the designer.
        footer->SetBounds(0, 1000 - 30 * i, width, 0);
    }

    auto* footer = named(new TfrxPageFooter(page));
    footer->SetBounds(0, 1000, width, 7 * u);
    // A memo without text whose top frame line serves as the rule across the footer.
    TfrxCustomMemoView* rule = newMemo(footer);
    rule->SetAlign(TfrxAlign::baWidth);
    rule->SetWidth(width);
    rule->Frame()->SetTyp(ftTop);
    rule->Frame()->SetWidth(2);
    TfrxCustomMemoView* when = newMemo(footer);
    // Width 0 is a start value, since auto width sizes the memo to its text.
    when->SetBounds(0, 1, 0, 6 * u);
    when->SetAutoWidth(true);
    when->SetText(QStringLiteral("[Date] [Time]"));
    TfrxCustomMemoView* pageNumber = newMemo(footer);
    // 37.7953 is ten times u, so the memo is 20 millimetres wide.
    pageNumber->SetBounds(100, 1, 2 * 37.7953, 6 * u);
    pageNumber->SetAlign(TfrxAlign::baRight);
    pageNumber->SetHAlign(TfrxHAlign::haRight);
    pageNumber->SetText(QStringLiteral("Page [Page#]"));

    // The memos refer to their styles by name, so the report is given the set that those names
    // come from.
    if (styles != nullptr)
        report_->Styles().Assign(styles);
}

void TfrxStdWizardForm::keyPressEvent(QKeyEvent* event)
{
    // F1 is consumed here; other keys go on to QDialog, which handles Escape among them.
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxStdWizardForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the wizards -------------------------------------------------------------

namespace {

// Runs the wizard form on the designer's report once the designer allowed
// replacing it.
bool RunWizardForm(TfrxCustomDesigner* designer, bool dotMatrix)
{
    // Permission is asked before the form is created, so a refusal changes nothing and shows no
    // dialog. The null test comes first because the permission is asked of the designer itself.
    if (designer == nullptr || !designer->CheckPermission(true))
        return false;
    TfrxStdWizardForm form(designer, dotMatrix, designer->ParentForm());
    // The report has already been rebuilt when exec returns, as that happens in the form's done.
    return form.exec() == QDialog::Accepted;
}

} // namespace

// Defines what the four wizard classes have in common: a class info created at first use, named
// after the class and based on that of TfrxCustomWizard, and a constructor that narrows the owner
// to a designer.
#define KV_WIZARD_CLASS(Class)                                                                                         \
    const platform::TClassInfo& Class::StaticClassInfo()                                                               \
    {                                                                                                                  \
        static const platform::TClassInfo info =                                                                       \
            platform::TClassInfo::Component<Class>(QStringLiteral(#Class), TfrxCustomWizard::StaticClassInfo(), {});   \
        return info;                                                                                                   \
    }                                                                                                                  \
    Class::Class(platform::TComponent* owner) : TfrxCustomWizard(DesignerOf(owner)) {}

KV_WIZARD_CLASS(TfrxStdWizard)
KV_WIZARD_CLASS(TfrxDotMatrixWizard)
KV_WIZARD_CLASS(TfrxStdEmptyWizard)
KV_WIZARD_CLASS(TfrxDMPEmptyWizard)

#undef KV_WIZARD_CLASS

QString TfrxStdWizard::GetDescription() const
{
    return Described("wzStd", "Standard Report Wizard");
}

bool TfrxStdWizard::Execute()
{
    return RunWizardForm(Designer(), false);
}

QString TfrxDotMatrixWizard::GetDescription() const
{
    return Described("wzDMP", "Dot-Matrix Report Wizard");
}

bool TfrxDotMatrixWizard::Execute()
{
    return RunWizardForm(Designer(), true);
}

QString TfrxStdEmptyWizard::GetDescription() const
{
    return Described("wzStdEmpty", "Standard Report");
}

// Needs no dialog, but replaces the report just as the form does and therefore asks for the same
// permission.
bool TfrxStdEmptyWizard::Execute()
{
    if (Designer() == nullptr || !Designer()->CheckPermission(true))
        return false;
    frxNewEmptyReport(*Designer(), false);
    return true;
}

QString TfrxDMPEmptyWizard::GetDescription() const
{
    return Described("wzDMPEmpty", "Dot-Matrix Report");
}

bool TfrxDMPEmptyWizard::Execute()
{
    if (Designer() == nullptr || !Designer()->CheckPermission(true))
        return false;
    frxNewEmptyReport(*Designer(), true);
    return true;
}

// Replaces the report with a data page and one default page, without bands and without touching
// the list of datasets. Does nothing if the designer's report is not a TfrxReport.
void frxNewEmptyReport(TfrxCustomDesigner& designer, bool dotMatrix)
{
    auto* report = dynamic_cast<TfrxReport*>(designer.Report());
    if (report == nullptr)
        return;
    // Locked only after the early return above, so that the lock is not taken without the guard
    // that reloads the designer at the end.
    designer.Lock();
    const auto reload = qScopeGuard([&designer] { designer.ReloadReport(); });
    report->Clear();
    report->SetFileName(QString());
    report->SetDotMatrixReport(dotMatrix);
    auto* data = new TfrxDataPage(report);
    data->SetName(QStringLiteral("Data"));
    TfrxReportPage* page = dotMatrix ? new TfrxDMPPage(report) : new TfrxReportPage(report);
    page->SetName(QStringLiteral("Page1"));
    page->SetDefaults();
}

// Adds the four wizards to the shared collection. The two that show the form are registered with
// 1, the two that create an empty report with 0. A wizard added here needs a matching line in the
// shutdown function.
void frxReportWizardsStartup()
{
    TfrxWizardCollection& wizards = frxWizardCollection();
    wizards.Register1(TfrxStdWizard::StaticClassInfo(), 1);
    wizards.Register1(TfrxStdEmptyWizard::StaticClassInfo(), 0);
    wizards.Register1(TfrxDotMatrixWizard::StaticClassInfo(), 1);
    wizards.Register1(TfrxDMPEmptyWizard::StaticClassInfo(), 0);
}

// Takes out the same four class infos that the startup function registered.
void frxReportWizardsShutdown()
{
    TfrxWizardCollection& wizards = frxWizardCollection();
    wizards.Unregister(TfrxStdWizard::StaticClassInfo());
    wizards.Unregister(TfrxStdEmptyWizard::StaticClassInfo());
    wizards.Unregister(TfrxDotMatrixWizard::StaticClassInfo());
    wizards.Unregister(TfrxDMPEmptyWizard::StaticClassInfo());
}

} // namespace vizadivive
