#include "shell/main_window.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/forms.h"
#include "shell/external_designer.h"
#include "shell/report_info_dialog.h"
#include "shell/sample_text_box.h"
#include "shell/unicode_ini_file.h"
#include "shell/vizadivive_report.h"
#include "shell/zivurozuzidev_report.h"
#include "vizadivive/exports/csv_export.h"
#include "vizadivive/exports/dot_matrix_export.h"
#include "vizadivive/exports/html_export.h"
#include "vizadivive/exports/image_export.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/exports/rtf_export.h"
#include "vizadivive/exports/text_export.h"
#include "vizadivive/exports/xls_export.h"
#include "vizadivive/model/xml/gzip_compressor.h"
#include "vizadivive/objects/barcode_view.h"
#include "vizadivive/objects/check_box_view.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/objects/chart_view.h"
#include "vizadivive/objects/gradient_view.h"
#include "vizadivive/objects/rich_view.h"
#include "zivurozuzidev/objects/barcode/st_barcode_view.h"
#include "zivurozuzidev/objects/cells/diagonal_view.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/dialog_controls/dialog_controls.h"
#include "zivurozuzidev/objects/cells/money_view.h"
#include "zivurozuzidev/objects/labels/angled_label_view.h"
#include "zivurozuzidev/objects/labels/check_box_view.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/html_export.h"
#include "zivurozuzidev/preview/exports/pdf_export.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <optional>

namespace shell {

namespace {

struct TabLayout {
    const char* page;
    const char* caption;
    const char* suffix; // of the control names
    const char* hintName;
    QPoint hint;
    std::array<QPoint, 4> buttons; // add, edit, del, copy
    int buttonWidth;
    QRect list;
    std::array<QPoint, 3> help;
    QRect data;
    const char* noteName;
    QPoint note;
    QRect save;
};

const TabLayout kLayouts[3] = {
    {"ts_gridreport",
     "GridReport",
     "gridreport",
     "lbl_DoubleClickToOpenTheReportFile",
     {14, 9},
     {QPoint(414, 6), QPoint(508, 6), QPoint(611, 6), QPoint(718, 6)},
     78,
     QRect(14, 38, 1149, 507),
     {},
     {},
     nullptr,
     {},
     {}},
    {"ts_VizaDivive",
     "VizaDivive",
     "vizadivive",
     "lbl_DoubleClickToOpenTheReportFile2",
     {16, 9},
     {QPoint(11, 37), QPoint(81, 37), QPoint(154, 37), QPoint(225, 37)},
     65,
     QRect(16, 69, 270, 388),
     {QPoint(314, 26), QPoint(314, 47), QPoint(314, 69)},
     QRect(314, 91, 846, 366),
     "lbl_vizadivive_msg",
     {16, 471},
     QRect(665, 491, 110, 36)},
    {"ts_zivurozuzidev",
     "ZivuroZuzidev",
     "zivurozuzidev",
     "lbl_DoubleClickToOpenTheReportFile3",
     {15, 14},
     {QPoint(12, 45), QPoint(82, 45), QPoint(160, 45), QPoint(226, 45)},
     65,
     QRect(16, 77, 282, 397),
     {QPoint(321, 34), QPoint(322, 55), QPoint(322, 77)},
     QRect(321, 99, 846, 375),
     "Label3",
     {328, 484},
     QRect(673, 520, 110, 36)},
};

const char* const kHelpNames[3] = {"btn_Table_structure_field_type_", "btn_size_ftString_ftInteger_ftBlob_",
                                   "btn_Currently_10_tables_are_supported_"};
const char* const kHelpKeys[3] = {"ini_Table_structure_field_type", "ini_size_ftString_ftInteger_ftBlob",
                                  "ini_Currently_10_tables_are_supported"};
const char* const kHelpCaptions[3] =
    {"表结构  ///*字段， type ftBlob (base64格式) ,ftString ftInteger ftBoolean, ftFloat, ftCurrency,ftDateTime,  ",
     "size (ftString 设置为实际长度,其他的设置为0,例如 ftInteger ftBlob 等设置为0 ) ",
     "当前支持 10个 表  ABCDEFGHIJ 例如 表A 包含 AField  AData  一直到  表J 包含 JField  JData  "};

const QString kGridKeyword = QStringLiteral("gridreport");
const QString kVizaKeyword = QStringLiteral("vizadivive");
const QString kZivuroKeyword = QStringLiteral("zivurozuzidev");
// The settings key of the tab the user chose last.
const QString kLastTabKey = QStringLiteral("LastTab");

int TabIndex(TemplateKind kind)
{
    return kind == TemplateKind::GridReport ? 0 : kind == TemplateKind::VizaDivive ? 1 : 2;
}

// The file-name part of a path written with either separator.
QString FileNamePart(const QString& path)
{
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Disables a list for the length of a sequence that pumps events and enables
// it again on every way out, exceptions included. Disabling moves the focus
// away, so a list that had it gets it back: the user's next keys must go to
// the list, not into the text box.
class ListDisabled {
public:
    explicit ListDisabled(QWidget* list) : list_(list), hadFocus_(list->hasFocus()) { list_->setEnabled(false); }
    ~ListDisabled()
    {
        list_->setEnabled(true);
        if (hadFocus_)
            list_->setFocus(Qt::OtherFocusReason);
    }
    ListDisabled(const ListDisabled&) = delete;
    ListDisabled& operator=(const ListDisabled&) = delete;

private:
    QWidget* list_;
    bool hadFocus_;
};

const char* const kCaseNote = "注意:json里的字符区分大小写的";

// A sample text this long takes the better part of a second to check and store.
constexpr qsizetype kLongSampleText = 1000000;

// A wait the user sees: the wait cursor, and the status line's bar running
// with a word of what happens, painted at once, as the work that follows may
// not let the window paint for a while. The work may set the bar's range
// and value as it goes.
class WaitShown {
public:
    WaitShown(QStatusBar* status, QProgressBar* bar, const QString& words) : status_(status), bar_(bar)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        status_->showMessage(words);
        bar_->setRange(0, 0);
        bar_->show();
        status_->repaint();
    }
    ~WaitShown()
    {
        QApplication::restoreOverrideCursor();
        status_->clearMessage();
        bar_->hide();
    }
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;

private:
    QStatusBar* status_;
    QProgressBar* bar_;
};

// The store's own messages come from SQLite and the JSON reader; a first
// line in the window's language says what failed.
void InStoreStep(const TUserTexts& texts, const char* leadKey, const std::function<void()>& work)
{
    try {
        work();
    } catch (platform::Exception& e) {
        e.SetMessage(texts.Text(QLatin1String(leadKey)) + QLatin1Char('\n') + e.Message());
        throw;
    }
}

} // namespace

TfrmMain::TfrmMain(ShellEnvironment environment, ShellServices services, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment)), services_(std::move(services))
{
    if (!env_.exeFolder.endsWith(QLatin1Char('/')))
        env_.exeFolder += QLatin1Char('/');
    if (!services_.frxReport1)
        services_.frxReport1 = std::make_unique<VizaDiviveShellReport>();
    if (!services_.RMGridReport1)
        services_.RMGridReport1 = std::make_unique<ZivuroZuzidevShellReport>();
    if (!services_.gridDesigner)
        services_.gridDesigner = std::make_unique<GridDesignerLauncher>(env_.exeFolder, texts_);
    if (!services_.prompts)
        services_.prompts = std::make_unique<ShellPrompts>();
    // Report scripts end the program by closing this window.
    platform::Application().SetMainWindow(this);
    if (!services_.exitProcess)
        services_.exitProcess = [](int code) { QCoreApplication::exit(code); };
    services_.prompts->owner = this;
    services_.prompts->texts = &texts_;

    frxGZipCompressor1 = std::make_unique<vizadivive::TfrxGZipCompressor>(nullptr);
    frxGZipCompressor1->SetName(QStringLiteral("frxGZipCompressor1"));
    frxPDFExport1 = std::make_unique<vizadivive::TfrxPDFExport>(nullptr);
    frxPDFExport1->SetName(QStringLiteral("frxPDFExport1"));
    // The spreadsheet export keeps its defaults: EMF pictures, fast export,
    // page breaks, empty lines and page headers and footers.
    frxXLSExport1 = std::make_unique<vizadivive::TfrxXLSExport>(nullptr);
    frxXLSExport1->SetName(QStringLiteral("frxXLSExport1"));
    // The HTML and JPEG exports keep their defaults: fixed width, empty
    // lines and PNG pictures, no background, centring or print script.
    frxHTMLExport1 = std::make_unique<vizadivive::TfrxHTMLExport>(nullptr);
    frxHTMLExport1->SetName(QStringLiteral("frxHTMLExport1"));
    frxJPEGExport1 = std::make_unique<vizadivive::TfrxJPEGExport>(nullptr);
    frxJPEGExport1->SetName(QStringLiteral("frxJPEGExport1"));
    // The RTF export keeps its defaults: PNG pictures, WYSIWYG, the creator,
    // headers and footers as text, no auto size; the dot-matrix export its
    // model 0, text frames, printing and settings from the settings store.
    frxRTFExport1 = std::make_unique<vizadivive::TfrxRTFExport>(nullptr);
    frxRTFExport1->SetName(QStringLiteral("frxRTFExport1"));
    frxDotMatrixExport1 = std::make_unique<vizadivive::TfrxDotMatrixExport>(nullptr);
    frxDotMatrixExport1->SetName(QStringLiteral("frxDotMatrixExport1"));
    frxCSVExport1 = std::make_unique<vizadivive::TfrxCSVExport>(nullptr);
    frxCSVExport1->SetName(QStringLiteral("frxCSVExport1"));
    frxCSVExport1->Separator = QStringLiteral(",");
    frxSimpleTextExport1 = std::make_unique<vizadivive::TfrxSimpleTextExport>(nullptr);
    frxSimpleTextExport1->SetName(QStringLiteral("frxSimpleTextExport1"));
    // The second engine's text exports at scale 1 both ways; CSV fields
    // separated by ";".
    RMTextExport1 = std::make_unique<zivurozuzidev::TRMTextExport>(nullptr);
    RMTextExport1->SetName(QStringLiteral("RMTextExport1"));
    RMCSVExport1 = std::make_unique<zivurozuzidev::TRMCSVExport>(nullptr);
    RMCSVExport1->SetName(QStringLiteral("RMCSVExport1"));
    RMCSVExport1->SetDelimiter(QLatin1Char(';'));
    // The spreadsheet: shown after the export, precision 1, one page a
    // sheet, pictures and frames, pictures offered as BMP, no compression,
    // no high-quality pictures.
    RMXLSExport1 = std::make_unique<zivurozuzidev::TRMXLSExport>(nullptr);
    RMXLSExport1->SetName(QStringLiteral("RMXLSExport1"));
    RMXLSExport1->SetShowAfterExport(true);
    RMXLSExport1->SetExportPrecision(1);
    RMXLSExport1->SetPagesOfSheet(1);
    RMXLSExport1->SetExportImages(true);
    RMXLSExport1->SetExportFrames(true);
    RMXLSExport1->SetExportImageFormat(zivurozuzidev::TRMEFImageFormat::ifBMP);
    RMXLSExport1->SetCompressFile(false);
    RMXLSExport1->SetExportHighQualityPicture(false);
    // The picture exports at scale 1 both ways.
    RMBMPExport1 = std::make_unique<zivurozuzidev::TRMBMPExport>(nullptr);
    RMBMPExport1->SetName(QStringLiteral("RMBMPExport1"));
    RMEMFExport1 = std::make_unique<zivurozuzidev::TRMEMFExport>(nullptr);
    RMEMFExport1->SetName(QStringLiteral("RMEMFExport1"));
    RMWMFExport1 = std::make_unique<zivurozuzidev::TRMWMFExport>(nullptr);
    RMWMFExport1->SetName(QStringLiteral("RMWMFExport1"));
    RMJPEGExport1 = std::make_unique<zivurozuzidev::TRMJPEGExport>(nullptr);
    RMJPEGExport1->SetName(QStringLiteral("RMJPEGExport1"));
    RMTiffExport1 = std::make_unique<zivurozuzidev::TRMTiffExport>(nullptr);
    RMTiffExport1->SetName(QStringLiteral("RMTiffExport1"));
    // The PDF without a dialog, shown after the export, background pictures
    // on (both stored; the file is the same).
    RMllPDFExport1 = std::make_unique<zivurozuzidev::TRMllPDFExport>(nullptr);
    RMllPDFExport1->SetName(QStringLiteral("RMllPDFExport1"));
    RMllPDFExport1->SetShowDialog(false);
    RMllPDFExport1->SetShowAfterExport(true);
    RMllPDFExport1->SetShowBackPicture(true);
    // HTML: pictures as JPEG, the four link texts in blue Tahoma of 24
    // pixels, no MHT file.
    RMHTMExport1 = std::make_unique<zivurozuzidev::TRMHTMExport>(nullptr);
    RMHTMExport1->SetName(QStringLiteral("RMHTMExport1"));
    RMHTMExport1->SetExportImageFormat(zivurozuzidev::TRMEFImageFormat::ifJPG);
    RMHTMExport1->SetLinkTextFirst(QStringLiteral("第一页"));
    RMHTMExport1->SetLinkTextNext(QStringLiteral("下一页"));
    RMHTMExport1->SetLinkTextPrev(QStringLiteral("上一页"));
    RMHTMExport1->SetLinkTextLast(QStringLiteral("最后一页"));
    RMHTMExport1->LinkFont()->SetName(QStringLiteral("Tahoma"));
    RMHTMExport1->LinkFont()->SetHeight(-24);
    RMHTMExport1->LinkFont()->SetColor(platform::clBlue);
    RMHTMExport1->SetCreateMHTFile(false);
    frxCrossObject1 = std::make_unique<vizadivive::TfrxCrossObject>(nullptr);
    frxCrossObject1->SetName(QStringLiteral("frxCrossObject1"));
    frxBarCodeObject1 = std::make_unique<vizadivive::TfrxBarCodeObject>(nullptr);
    frxBarCodeObject1->SetName(QStringLiteral("frxBarCodeObject1"));
    frxRichObject1 = std::make_unique<vizadivive::TfrxRichObject>(nullptr);
    frxRichObject1->SetName(QStringLiteral("frxRichObject1"));
    frxChartObject1 = std::make_unique<vizadivive::TfrxChartObject>(nullptr);
    frxChartObject1->SetName(QStringLiteral("frxChartObject1"));
    frxCheckBoxObject1 = std::make_unique<vizadivive::TfrxCheckBoxObject>(nullptr);
    frxCheckBoxObject1->SetName(QStringLiteral("frxCheckBoxObject1"));
    frxGradientObject1 = std::make_unique<vizadivive::TfrxGradientObject>(nullptr);
    frxGradientObject1->SetName(QStringLiteral("frxGradientObject1"));
    RMAngledLabelObject1 = std::make_unique<zivurozuzidev::TRMAngledLabelObject>(nullptr);
    RMAngledLabelObject1->SetName(QStringLiteral("RMAngledLabelObject1"));
    RMBarCodeObject1 = std::make_unique<zivurozuzidev::TRMBarCodeObject>(nullptr);
    RMBarCodeObject1->SetName(QStringLiteral("RMBarCodeObject1"));
    RMCheckBoxObject1 = std::make_unique<zivurozuzidev::TRMCheckBoxObject>(nullptr);
    RMCheckBoxObject1->SetName(QStringLiteral("RMCheckBoxObject1"));
    RMOLEObject1 = std::make_unique<zivurozuzidev::TRMOLEObject>(nullptr);
    RMOLEObject1->SetName(QStringLiteral("RMOLEObject1"));
    RMChineseMoneyObject1 = std::make_unique<zivurozuzidev::TRMChineseMoneyObject>(nullptr);
    RMChineseMoneyObject1->SetName(QStringLiteral("RMChineseMoneyObject1"));
    RMDiagonalObject1 = std::make_unique<zivurozuzidev::TRMDiagonalObject>(nullptr);
    RMDiagonalObject1->SetName(QStringLiteral("RMDiagonalObject1"));
    RMCrossObject1 = std::make_unique<zivurozuzidev::TRMCrossObject>(nullptr);
    RMCrossObject1->SetName(QStringLiteral("RMCrossObject1"));
    RMDialogControls1 = std::make_unique<zivurozuzidev::TRMDialogControls>(nullptr);
    RMDialogControls1->SetName(QStringLiteral("RMDialogControls1"));

    textQuery_ = std::make_unique<platform::TSQLiteQuery>(connection_);
    std::array<platform::TSQLiteQuery*, LetterCount> queries{};
    for (int i = 0; i < LetterCount; ++i) {
        letterQueries_[static_cast<std::size_t>(i)] = std::make_unique<platform::TSQLiteQuery>(connection_);
        queries[static_cast<std::size_t>(i)] = letterQueries_[static_cast<std::size_t>(i)].get();
    }
    store_ = std::make_unique<SampleDataStore>(connection_, *textQuery_, queries, texts_);

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kelvora"));
    setFixedSize(1227, 637);
    // A window of fixed size offers no maximize button: the window manager's
    // button would do nothing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Pg1 = new QTabWidget(client);
    Pg1->setObjectName(QStringLiteral("Pg1"));
    Pg1->setGeometry(16, 8, 1185, 584);
    const TemplateKind kinds[3] = {TemplateKind::GridReport, TemplateKind::VizaDivive, TemplateKind::ZivuroZuzidev};
    for (int i = 0; i < 3; ++i) {
        tabs_[static_cast<std::size_t>(i)].kind = kinds[i];
        BuildTab(tabs_[static_cast<std::size_t>(i)], i);
    }

    // The status bar only confirms saves; the window keeps its fixed size.
    statusBar()->setSizeGripEnabled(false);

    Timer_showreport = new QTimer(this);
    Timer_showreport->setObjectName(QStringLiteral("Timer_showreport"));
    Timer_showreport->setSingleShot(true);
    Timer_showreport->setInterval(1000);
    connect(Timer_showreport, &QTimer::timeout, this, [this] { Timer_showreportTimer(); });

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    connection_.Close();
}

TemplateTab& TfrmMain::Tab(TemplateKind kind)
{
    return tabs_[static_cast<std::size_t>(TabIndex(kind))];
}

void TfrmMain::BuildTab(TemplateTab& tab, int index)
{
    const TabLayout& layout = kLayouts[index];
    const QString suffix = QLatin1String(layout.suffix);
    tab.page = new QWidget;
    tab.page->setObjectName(QLatin1String(layout.page));
    Pg1->addTab(tab.page, QLatin1String(layout.caption));

    tab.hint = new QLabel(QStringLiteral("双击可以打开报表文件"), tab.page);
    tab.hint->setObjectName(QLatin1String(layout.hintName));
    tab.hint->move(layout.hint);
    tab.hint->setStyleSheet(QStringLiteral("color: red"));

    const char* const buttonNames[4] = {"btn_add_", "btn_edit_", "btn_del_", "btn_copy_"};
    const char* const buttonCaptions[4] = {"新增", "修改", "删除", "复制"};
    std::array<QPushButton**, 4> buttons = {&tab.add, &tab.edit, &tab.del, &tab.copy};
    for (int b = 0; b < 4; ++b) {
        auto* button = new QPushButton(QString::fromUtf8(buttonCaptions[b]), tab.page);
        button->setObjectName(QLatin1String(buttonNames[b]) + suffix);
        button->setFlat(true);
        button->setGeometry(QRect(layout.buttons[static_cast<std::size_t>(b)], QSize(layout.buttonWidth, 26)));
        *buttons[static_cast<std::size_t>(b)] = button;
    }

    tab.list = new QListWidget(tab.page);
    tab.list->setObjectName(QStringLiteral("lb_") + suffix);
    tab.list->setGeometry(layout.list);

    const TemplateKind kind = tab.kind;
    connect(tab.add, &QPushButton::clicked, this, [this, kind] { AddClick(kind); });
    connect(tab.edit, &QPushButton::clicked, this, [this, kind] { EditClick(kind); });
    connect(tab.del, &QPushButton::clicked, this, [this, kind] { DelClick(kind); });
    connect(tab.copy, &QPushButton::clicked, this, [this, kind] { CopyClick(kind); });
    connect(tab.list, &QListWidget::itemDoubleClicked, this, [this, kind] { ListDblClick(kind); });
    // Enter on the list opens the current template as a double-click does.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* open = new QShortcut(key, tab.list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this, kind] {
            if (Tab(kind).list->currentItem() != nullptr)
                ListDblClick(kind);
        });
    }
    if (kind == TemplateKind::GridReport)
        return;

    // Selection, not the current row: a mouse press makes a row current before
    // it selects it, and a list's only row is often current already.
    connect(tab.list, &QListWidget::itemSelectionChanged, this, [this, kind] { ListClick(kind); });
    for (int h = 0; h < 3; ++h) {
        auto* label = new QLabel(QString::fromUtf8(kHelpCaptions[h]), tab.page);
        label->setObjectName(QLatin1String(kHelpNames[h]) + suffix);
        label->move(layout.help[static_cast<std::size_t>(h)]);
        tab.helpLabels[static_cast<std::size_t>(h)] = label;
    }
    tab.data = new TSampleTextBox(texts_, tab.page);
    tab.data->setObjectName(QStringLiteral("mmo_data_") + suffix);
    tab.data->setGeometry(layout.data);
    tab.data->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tab.data->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* note = new QLabel(QString::fromUtf8(kCaseNote), tab.page);
    note->setObjectName(QLatin1String(layout.noteName));
    note->move(layout.note);
    if (kind == TemplateKind::VizaDivive) {
        // It shows the path of the template in the box, which may be far
        // wider than its first caption: as wide as the tab allows.
        note->setGeometry(QRect(layout.note, QPoint(layout.data.right(), layout.note.y() + note->sizeHint().height())));
        lbl_vizadivive_msg = note;
    }
    tab.saveData = new QPushButton(QStringLiteral("保存表结构"), tab.page);
    tab.saveData->setObjectName(QStringLiteral("btn_data_") + suffix);
    tab.saveData->setGeometry(layout.save);
    connect(tab.saveData, &QPushButton::clicked, this, [this, kind] { SaveDataClick(kind); });
}

void TfrmMain::Guarded(const std::function<void()>& work)
{
    RunGuarded(*services_.prompts, work);
}

void TfrmMain::FormCreate()
{
    const QStringList& args = env_.arguments;
    if (args.size() >= 2 && !args[0].isEmpty() && !args[1].isEmpty()
        && (args[0] == kGridKeyword || args[0] == kVizaKeyword || args[0] == kZivuroKeyword)) {
        commandLineMode_ = true;
        setWindowFlag(Qt::FramelessWindowHint, true);
        setFixedSize(0, 0);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    settingsFile_ = env_.exeFolder + QStringLiteral("config.ini");
    connect(Pg1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!commandLineMode_ && index >= 0)
            Guarded([&] { TUnicodeIniFile(settingsFile_).WriteInteger(QStringLiteral("PageControl"), kLastTabKey, index); });
    });
    logPath_ = env_.exeFolder + QStringLiteral("log");
    reportPath_ = env_.exeFolder + QStringLiteral("report");
    exportPath_ = env_.exeFolder + QStringLiteral("export");
    // An unreadable settings file is shown like any other error; start-up
    // goes on with the defaults.
    Guarded([this] {
        const TUnicodeIniFile config(settingsFile_);
        const auto folderSetting = [&](const char* key, const QString& fallback) {
            const QString value = config.ReadString(QStringLiteral("config"), QLatin1String(key), QString());
            return value.isEmpty() ? fallback : value;
        };
        logPath_ = folderSetting("log_path", logPath_);
        reportPath_ = folderSetting("report_path", reportPath_);
        exportPath_ = folderSetting("export_path", exportPath_);
    });
    library_ = std::make_unique<TemplateLibrary>(reportPath_, env_.exeFolder, texts_);
    Guarded([this] { LoadLanguage(); });

    for (const QString& folder : {logPath_, reportPath_, exportPath_})
        if (!ForceFolder(folder))
            services_.prompts->ShowMessage(texts_.Text(QStringLiteral("ini_CreateDir")) + QLatin1Char(' ') + folder
                                           + texts_.Text(QStringLiteral("ini_FailPleaseCheck")));
    // Exports start in the export folder, not in the program's: every one.
    for (vizadivive::TfrxCustomExportFilter* filter : std::initializer_list<vizadivive::TfrxCustomExportFilter*>{
             frxPDFExport1.get(), frxXLSExport1.get(), frxHTMLExport1.get(), frxJPEGExport1.get(),
             frxRTFExport1.get(), frxDotMatrixExport1.get(), frxCSVExport1.get(), frxSimpleTextExport1.get()})
        filter->DefaultPath = exportPath_;
    services_.frxReport1->SetExportFolder(exportPath_);
    services_.RMGridReport1->SetExportFolder(exportPath_);

    Guarded([this] { get_report_list(); });
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    for (TemplateTab& tab : tabs_)
        if (tab.data != nullptr && !SampleTextReleased(tab)) {
            event->ignore();
            return;
        }
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormShow()
{
    // The tab the user left last time comes back; choosing it here is no
    // choice of the user's to remember.
    const QSignalBlocker quiet(Pg1);
    Pg1->setCurrentIndex(0);
    Guarded([this] {
        const TUnicodeIniFile config(settingsFile_);
        const QString section = QStringLiteral("PageControl");
        Pg1->setTabVisible(0, config.ReadBool(section, kGridKeyword, true));
        Pg1->setTabVisible(1, config.ReadBool(section, kVizaKeyword, true));
        Pg1->setTabVisible(2, config.ReadBool(section, kZivuroKeyword, true));
        const int last = config.ReadInteger(section, kLastTabKey, 0);
        if (last > 0 && last < Pg1->count() && Pg1->isTabVisible(last))
            Pg1->setCurrentIndex(last);
        LoadLanguage();
    });
    Timer_showreport->start();
}

void TfrmMain::LoadLanguage()
{
    // The name only picks a file inside the language folder.
    const QString language = FileNamePart(
        TUnicodeIniFile(settingsFile_)
            .ReadString(QStringLiteral("language"), QStringLiteral("language"), QStringLiteral("ChineseSimplified")));
    languageFile_ = env_.exeFolder + QStringLiteral("language/") + language + QStringLiteral(".ini");
    if (!texts_.LoadFromFile(languageFile_))
        return;
    const auto text = [this](const char* key) { return texts_.Text(QLatin1String(key)); };
    setWindowTitle(text("ini_Kelvora"));
    for (TemplateTab& tab : tabs_) {
        tab.hint->setText(text("ini_DoubleClickToOpenTheReportFile"));
        tab.hint->adjustSize();
        tab.add->setText(text("ini_NewlyAdded"));
        tab.edit->setText(text("ini_Modify"));
        tab.del->setText(text("ini_Delete"));
        tab.copy->setText(text("ini_Copy"));
        for (int h = 0; h < 3; ++h)
            if (QLabel* label = tab.helpLabels[static_cast<std::size_t>(h)]) {
                label->setText(text(kHelpKeys[h]));
                label->adjustSize();
            }
    }
}

void TfrmMain::get_report_list()
{
    for (TemplateTab& tab : tabs_)
        FillList(tab, SelectedFile(tab.kind));
}

void TfrmMain::FillList(TemplateTab& tab, const QString& fileName)
{
    int row = -1;
    {
        const QSignalBlocker block(tab.list);
        tab.list->clear();
        tab.files = library_->ListFiles(tab.kind);
        for (const QString& file : tab.files)
            tab.list->addItem(library_->ListCaption(tab.kind, file));
        row = fileName.isEmpty() ? -1 : static_cast<int>(tab.files.indexOf(fileName));
        if (row >= 0)
            tab.list->setCurrentRow(row);
    }
    if (!HasCompanions(tab.kind))
        return;
    if (row < 0)
        SetShownTemplate(tab, {});
    else if (library_->TemplatePath(tab.kind, fileName) != tab.shownPath)
        ListClick(tab.kind);
}

QString TfrmMain::SelectedFile(TemplateKind kind) const
{
    const TemplateTab& tab = tabs_[static_cast<std::size_t>(TabIndex(kind))];
    const int row = tab.list->currentRow();
    if (row < 0 || row >= tab.files.size() || !tab.list->item(row)->isSelected())
        return {};
    return tab.files[row];
}

// Selecting the template the box already shows keeps the box as it is; any
// other asks first about an edit of the box that was not saved, and a
// cancel selects the shown template again.
void TfrmMain::ListClick(TemplateKind kind)
{
    Guarded([&] {
        TemplateTab& tab = Tab(kind);
        const QString file = SelectedFile(kind);
        if (file.isEmpty() || library_->TemplatePath(kind, file) == tab.shownPath)
            return;
        if (!SampleTextReleased(tab)) {
            SelectShownTemplate(tab);
            return;
        }
        ShowSampleText(kind);
    });
}

bool TfrmMain::SampleTextReleased(TemplateTab& tab)
{
    // A template that is gone has no store left to save into.
    if (tab.shownPath.isEmpty() || !QFileInfo::exists(tab.shownPath) || tab.data->Text() == tab.storedText)
        return true;
    switch (services_.prompts->AskSave(
        texts_.Text(QStringLiteral("ini_SampleDataChanged")).arg(FileNamePart(tab.shownPath)))) {
    case ShellPrompts::SaveAnswer::Save: return RunGuarded(*services_.prompts, [&] { SaveSampleText(tab); });
    case ShellPrompts::SaveAnswer::Discard: return true;
    case ShellPrompts::SaveAnswer::Cancel: break;
    }
    return false;
}

void TfrmMain::SelectShownTemplate(TemplateTab& tab)
{
    const QSignalBlocker block(tab.list);
    for (int row = 0; row < tab.files.size(); ++row)
        if (library_->TemplatePath(tab.kind, tab.files[row]) == tab.shownPath) {
            tab.list->setCurrentRow(row);
            return;
        }
    tab.list->clearSelection();
}

// Loading pumps no events, so the list stays enabled and keeps the focus.
// The box is emptied first: a failed load must not leave another template's
// text under this template's name.
void TfrmMain::ShowSampleText(TemplateKind kind)
{
    const QString file = SelectedFile(kind);
    if (file.isEmpty())
        return;
    TemplateTab& tab = Tab(kind);
    SetShownTemplate(tab, {});
    const QString path = library_->TemplatePath(kind, file);
    InStoreStep(texts_, "ini_SampleDataError", [&] { tab.data->SetText(store_->SelectTemplate(path)); });
    SetShownTemplate(tab, path);
}

void TfrmMain::SetShownTemplate(TemplateTab& tab, const QString& path)
{
    // A save's confirmation speaks of the template it saved, no other.
    if (path != tab.shownPath)
        statusBar()->clearMessage();
    if (path.isEmpty())
        tab.data->Clear();
    tab.shownPath = path;
    tab.storedText = tab.data->Text();
    if (tab.kind != TemplateKind::VizaDivive)
        return;
    if (path.isEmpty()) {
        lbl_vizadivive_msg->setText(QString::fromUtf8(kCaseNote));
        lbl_vizadivive_msg->setToolTip({});
        return;
    }
    lbl_vizadivive_msg->setText(
        lbl_vizadivive_msg->fontMetrics().elidedText(path, Qt::ElideMiddle, lbl_vizadivive_msg->width()));
    lbl_vizadivive_msg->setToolTip(path);
}

void TfrmMain::SaveDataClick(TemplateKind kind)
{
    Guarded([&] {
        TemplateTab& tab = Tab(kind);
        if (tab.shownPath.isEmpty()) {
            services_.prompts->ShowMessage(
                texts_.Text(QStringLiteral("ini_InTheListBelow_selectTheReportFileYouWantToModify")));
            return;
        }
        SaveSampleText(tab);
    });
}

void TfrmMain::SaveSampleText(TemplateTab& tab)
{
    const QString text = tab.data->Text();
    std::optional<WaitShown> wait;
    if (text.size() > kLongSampleText)
        wait.emplace(statusBar(), WaitBar(), texts_.Text(QStringLiteral("ini_Working")));
    InStoreStep(texts_, "ini_SampleDataNotSaved", [&] { store_->SaveText(tab.shownPath, text); });
    tab.storedText = text;
    const QString problem = store_->TextProblem(text);
    wait.reset();
    statusBar()->showMessage(texts_.Text(QStringLiteral("ini_SampleDataSaved")) + QLatin1Char(' ')
                             + FileNamePart(tab.shownPath));
    if (!problem.isEmpty())
        services_.prompts->ShowMessage(texts_.Text(QStringLiteral("ini_SampleDataIsNotAJsonObject"))
                                       + QLatin1Char('\n') + problem);
}

void TfrmMain::ListDblClick(TemplateKind kind)
{
    Guarded([&] {
        if (kind == TemplateKind::GridReport)
            OpenGridTemplate();
        else
            OpenTemplate(kind);
    });
}

QProgressBar* TfrmMain::WaitBar()
{
    auto* bar = statusBar()->findChild<QProgressBar*>(QStringLiteral("pbSampleRows"));
    if (bar == nullptr) {
        bar = new QProgressBar(statusBar());
        bar->setObjectName(QStringLiteral("pbSampleRows"));
        bar->setMaximumWidth(200);
        statusBar()->addPermanentWidget(bar);
        bar->hide();
    }
    return bar;
}

void TfrmMain::OpenGridTemplate()
{
    const QString file = SelectedFile(TemplateKind::GridReport);
    if (file.isEmpty())
        return;
    const ListDisabled disabled(Tab(TemplateKind::GridReport).list);
    const OperationResult started =
        services_.gridDesigner->Start(library_->TemplatePath(TemplateKind::GridReport, file));
    if (!started.Succeeded())
        services_.prompts->ShowMessage(started.Text());
}

bool TfrmMain::OpenTemplate(TemplateKind kind)
{
    const QString file = SelectedFile(kind);
    if (file.isEmpty())
        return false;
    const bool viza = kind == TemplateKind::VizaDivive;
    ReportEnginePort& report = viza ? static_cast<ReportEnginePort&>(*services_.frxReport1) : *services_.RMGridReport1;
    if (!report.HasDesigner()) {
        services_.prompts->ShowMessage(texts_.Text(QStringLiteral("ini_EngineNotInProgram")));
        return false;
    }
    for (int i = 0; i < LetterCount; ++i)
        report.BindDataSet(i, &LetterQuery(i));
    const ListDisabled disabled(Tab(kind).list);

    const QString path = library_->TemplatePath(kind, file);
    if (!QFileInfo(path).isFile()) {
        services_.prompts->ShowMessage(texts_.Text(QStringLiteral("ini_ReportDoesNotExist")));
        return false;
    }
    // Reading, checking and storing a large sample take a while: the wait
    // shows from the start, then the rows done in words and as a bar.
    std::optional<WaitShown> wait(std::in_place, statusBar(), WaitBar(), texts_.Text(QStringLiteral("ini_Working")));
    QString sampleText;
    InStoreStep(texts_, "ini_SampleDataError", [&] { sampleText = store_->ReadStoredText(path); });
    if (const OperationResult loaded = report.LoadFromFile(path); !loaded.Succeeded()) {
        wait.reset();
        if (!loaded.messages.isEmpty())
            services_.prompts->ShowMessage(loaded.Text());
        return false;
    }
    report.SetFileName(path);

    BuildHooks hooks;
    hooks.processMessages = [] { platform::ProcessMessages(); };
    if (viza) {
        VizaDiviveReportPort& frx = *services_.frxReport1;
        for (int i = 0; i < LetterCount; ++i)
            frx.SetDataSetEnabled(i, false);
        frx.ClearDataSets();
        hooks.fieldList = [&frx](int letter) { frx.SetDataSetEnabled(letter, true); };
        hooks.rows = [this, &frx](int letter) {
            frx.BindDataSet(letter, &LetterQuery(letter));
            frx.AddDataSet(letter);
        };
    } else {
        for (int i = 0; i < LetterCount; ++i)
            report.BindDataSet(i, nullptr);
        hooks.rows = [this, &report](int letter) { report.BindDataSet(letter, &LetterQuery(letter)); };
    }
    hooks.progress = [this](int letter, int done, int rows) {
        statusBar()->showMessage(
            texts_.Text(QStringLiteral("ini_StoringSampleRows")).arg(LetterAt(letter)).arg(done).arg(rows));
        WaitBar()->setRange(0, std::max(rows, 1));
        WaitBar()->setValue(done);
    };
    BuildResult built;
    {
        const platform::TScopeExit done([&wait] { wait.reset(); });
        InStoreStep(texts_, "ini_SampleDataError",
                    [&] { built = store_->build_sample_tables(sampleText, hooks, *services_.prompts); });
    }
    if (built.Stopped())
        return false;
    // A letter the sample data gave no rows says why when the report reads it.
    if (viza)
        for (int i = 0; i < LetterCount; ++i)
            if (const auto letter = static_cast<std::size_t>(i); !built.hasRows[letter]) {
                sampleFaults_[letter].SetFault(built.noRows[letter]);
                report.BindDataSet(i, &sampleFaults_[letter]);
            }
    report.DesignReport();
    return true;
}

void TfrmMain::OpenReportInfo(TemplateKind kind, TemplateOperation operation)
{
    // The list selects the template the dialog wrote; the other lists keep theirs.
    const auto refill = [this, kind](const QString& fileName) {
        for (TemplateTab& tab : tabs_)
            FillList(tab, tab.kind == kind ? fileName : SelectedFile(tab.kind));
    };
    Tfrm_reportinfo dialog(*library_, texts_, *services_.prompts, refill, this);
    if (operation == TemplateOperation::Add) {
        dialog.Prepare(kind, operation, QStringLiteral("test") + ExtensionOf(kind),
                       texts_.Text(QStringLiteral("ini_TestReport")), QStringLiteral("1"),
                       texts_.Text(QStringLiteral("ini_NewlyAdded")) + AddCaptionSuffixOf(kind));
    } else {
        const QString file = SelectedFile(kind);
        if (file.isEmpty()) {
            services_.prompts->ShowMessage(
                texts_.Text(QStringLiteral("ini_InTheListBelow_selectTheReportFileYouWantToModify")));
            return;
        }
        // A rename takes the template's store away from under its box, and the
        // box then shows what the store held: an edit not saved is asked
        // about first, as before any other step that would drop it.
        if (TemplateTab& tab = Tab(kind);
            operation == TemplateOperation::Modify && tab.data != nullptr && !SampleTextReleased(tab))
            return;
        const QString verb = texts_.Text(operation == TemplateOperation::Modify ? QStringLiteral("ini_Modify")
                                                                                : QStringLiteral("ini_Copy"));
        dialog.Prepare(kind, operation, file, library_->Alias(kind, file), library_->Version(kind, file),
                       verb + EditCaptionSuffixOf(kind));
    }
    services_.prompts->ExecDialog(dialog);
}

void TfrmMain::AddClick(TemplateKind kind)
{
    Guarded([&] { OpenReportInfo(kind, TemplateOperation::Add); });
}

void TfrmMain::EditClick(TemplateKind kind)
{
    Guarded([&] { OpenReportInfo(kind, TemplateOperation::Modify); });
}

void TfrmMain::CopyClick(TemplateKind kind)
{
    Guarded([&] { OpenReportInfo(kind, TemplateOperation::Copy); });
}

void TfrmMain::DelClick(TemplateKind kind)
{
    Guarded([&] {
        const QString file = SelectedFile(kind);
        if (file.isEmpty()) {
            services_.prompts->ShowMessage(
                texts_.Text(QStringLiteral("ini_InTheListBelow_selectTheReportFileYouWantToModify")));
            return;
        }
        if (!services_.prompts->Confirm(texts_.Text(QStringLiteral("ini_AreYouSureYouWantToDelete")),
                                        texts_.Text(QStringLiteral("ini_DeleteConfirmation")))) {
            services_.prompts->ShowMessage(texts_.Text(QStringLiteral("ini_YouHaveChosenNotToDelete")));
            return;
        }
        LibraryResult result;
        {
            const ListDisabled disabled(Tab(kind).list);
            // The store of the template may still be open from its last designing.
            connection_.Close();
            result = library_->Delete(kind, file);
        }
        if (!result.ok)
            services_.prompts->ShowMessage(result.message);
        for (TemplateTab& tab : tabs_)
            FillList(tab, tab.kind == kind && result.ok ? QString() : SelectedFile(tab.kind));
    });
}

void TfrmMain::Timer_showreportTimer()
{
    Timer_showreport->stop();
    const QStringList& args = env_.arguments;
    if (args.size() < 2 || args[0].isEmpty() || args[1].isEmpty())
        return;
    // The main window is hidden from here on, so a box the sequence shows (a
    // load warning) is the last visible window: closing it would have Qt
    // quit, and that quit, delivered while the sample rows are stored, would
    // end the designer's loop the moment it starts. The command line ends
    // the process itself once the designer has closed.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const platform::TScopeExit restoreQuit([quitOnClose] { QGuiApplication::setQuitOnLastWindowClosed(quitOnClose); });
    if (args[0] == kGridKeyword) {
        hide();
        // The caller learns from the exit code whether the designer started:
        // a missing template or designer is no success.
        bool started = false;
        {
            const ListDisabled disabled(Tab(TemplateKind::GridReport).list);
            Guarded([&] {
                // Only an existing file goes to the outside designer, as one argument.
                if (QFileInfo(args[1]).isFile()) {
                    const OperationResult result = services_.gridDesigner->Start(args[1]);
                    started = result.Succeeded();
                    if (!started)
                        services_.prompts->ShowMessage(result.Text());
                } else {
                    services_.prompts->ShowMessage(ReportNotExitText(args[1]));
                }
            });
        }
        services_.exitProcess(started ? 0 : 1);
        return;
    }
    if (args[0] != kVizaKeyword && args[0] != kZivuroKeyword)
        return;
    const TemplateKind kind = args[0] == kVizaKeyword ? TemplateKind::VizaDivive : TemplateKind::ZivuroZuzidev;
    TemplateTab& tab = Tab(kind);
    const QString wanted = FileNamePart(args[1]);
    // A path with a folder names that very file: a missing one is said to
    // be missing, one outside the template folder is refused by its name,
    // never taken for the listed file that shares its name.
    if (wanted.size() < args[1].size()) {
        if (!QFileInfo(QString(args[1]).replace(QLatin1Char('\\'), QLatin1Char('/'))).isFile()) {
            hide();
            services_.prompts->ShowMessage(MissingTemplateText(texts_.Text(QStringLiteral("ini_ReportDoesNotExist")),
                                                               args[1]));
            services_.exitProcess(1);
            return;
        }
        QString folder = args[1].left(args[1].size() - wanted.size());
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString given = QDir(folder).canonicalPath();
        if (given.isEmpty() || given != QDir(library_->Folder(kind)).canonicalPath()) {
            hide();
            services_.prompts->ShowMessage(ReportOutsideLibraryText(args[1]));
            services_.exitProcess(1);
            return;
        }
    }
    int row = -1;
    for (int i = 0; i < tab.files.size(); ++i)
        if (tab.files[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    // The window is already invisible: a template that is not listed must end
    // the process, or it would run on with nothing to show or close.
    hide();
    if (row < 0) {
        services_.prompts->ShowMessage(ReportNotExitText(wanted));
        services_.exitProcess(1);
        return;
    }
    {
        const QSignalBlocker block(tab.list);
        tab.list->setCurrentRow(row);
    }
    bool opened = false;
    const bool ok = RunGuarded(*services_.prompts, [&] {
        ShowSampleText(kind);
        opened = OpenTemplate(kind);
    });
    services_.exitProcess(ok && opened ? 0 : 1);
}

} // namespace shell
