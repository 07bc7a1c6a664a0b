#include "barcode_reader.h"
#include "office_reader.h"
#include "platform/widgets/dialogs.h"
#include "printer_system_fake.h"
#include "quiet_shell_prompts.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "summary_page_report.h"
#include "test_support.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/exports/export_target.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/texts/resources.h"
#include "private_config_home.h"
#include "shown_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <functional>
#include <map>
#include <gtest/gtest.h>

// The summary-page report, and the templates of user walks, in the running
// program: the shell opens one, the designer previews it with Ctrl+P, and the
// preview's pages, its exports read by outside programs, its printing and the
// designer's dialogs are what a user gets.
namespace {

using namespace vizadivive;
using shelltest::QuietShellPrompts;

// The file dialogs of the walk: each file goes into the test's folder under
// the next number.
class FilePrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return platform::mrCancel;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        QString extension = dialog.DefaultExt();
        if (extension.isEmpty())
            extension = QStringLiteral(".pdf");
        if (!extension.startsWith(QLatin1Char('.')))
            extension.prepend(QLatin1Char('.'));
        const QString name = QStringLiteral("%1/out%2%3").arg(folder).arg(chosen.size()).arg(extension);
        chosen << name;
        dialog.Accept({name}, 1);
        return true;
    }
    QString folder;
    QStringList chosen;
    QStringList asked;
};

// One object of a prepared page: its page, class, name, place and text.
struct Printed {
    int page;
    QString className;
    QString name;
    double left;
    double top;
    double width;
    double height;
    QString text;
};

std::vector<Printed> PrintedObjects(TfrxCustomPreviewPages& pages)
{
    std::vector<Printed> out;
    for (int i = 0; i < pages.GetCount(); ++i) {
        const std::function<void(TfrxComponent*)> walk = [&](TfrxComponent* parent) {
            for (TfrxComponent* c : parent->Objects()) {
                QString text;
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                    text = memo->Text().trimmed();
                out.push_back({i, c->ClassName(), c->Name(), c->AbsLeft(), c->AbsTop(), c->Width(), c->Height(), text});
                walk(c);
            }
        };
        walk(pages.GetPage(i));
    }
    return out;
}

const Printed* Find(const std::vector<Printed>& objects, const QString& name)
{
    for (const Printed& p : objects)
        if (p.name == name)
            return &p;
    return nullptr;
}

class SummaryPageProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    void SetUp() override
    {
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        path = exe + QStringLiteral("report/vizadivive/summary.fr3");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        TfrxReport report(nullptr);
        shelltest::BuildSummaryReport(report);
        report.SaveToFile(path);
        ASSERT_TRUE(testsupport::WriteFileBytes(path + QStringLiteral(".data"), shelltest::SummarySample()));
        ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n"));
        // The walk under a real X server opens the same template in the program.
        if (const QString walk = qEnvironmentVariable("KELVORA_WALK_TEMPLATE_DIR"); !walk.isEmpty()) {
            QDir().mkpath(walk);
            for (const QString& file : {path, path + QStringLiteral(".data")}) {
                QFile::remove(walk + u'/' + QFileInfo(file).fileName());
                QFile::copy(file, walk + u'/' + QFileInfo(file).fileName());
            }
        }
        auto installed = std::make_unique<FilePrompts>();
        prompts = installed.get();
        prompts->folder = dir.path();
        previousPrompts = platform::SetPromptService(std::move(installed));
        frxSetExportFileOpener([](const QString&) {});
    }
    void TearDown() override
    {
        platform::SetPromptService(std::move(previousPrompts));
        frxSetExportFileOpener(nullptr);
    }

    // The shell opens the template with Enter; inDesigner runs in the
    // designer, then Ctrl+P previews and inPreview runs once the pages are
    // built. Message boxes are read and closed with their first button, as a
    // user would; their texts collect in boxes.
    void Walk(const std::function<void(TfrxDesignerForm*)>& inDesigner,
              const std::function<void(TfrxReport*, QWidget*)>& inPreview)
    {
        shell::ShellServices services;
        auto shellPrompts = std::make_unique<QuietShellPrompts>();
        QuietShellPrompts* shellShown = shellPrompts.get();
        services.prompts = std::move(shellPrompts);
        services.exitProcess = [](int) {};
        shell::TfrmMain main(shell::ShellEnvironment{exe, {}}, std::move(services));
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        main.findChild<QTabWidget*>(QStringLiteral("Pg1"))->setCurrentIndex(1);
        auto* list = main.findChild<QListWidget*>(QStringLiteral("lb_vizadivive"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());

        QTimer boxes;
        boxes.setInterval(20);
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            shown << box->text();
            QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        });
        boxes.start();
        bool previewed = false;
        QTimer driver;
        driver.setInterval(50);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            TfrxDesignerForm* form = testsupport::ShownWindow<TfrxDesignerForm>();
            if (form == nullptr)
                return;
            driver.stop();
            EXPECT_TRUE(testsupport::BringToFront(form));
            if (inDesigner)
                inDesigner(form);
            TfrxReport* report = form->FReport();
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* preview = report->PreviewForm();
                if (preview == nullptr || !preview->isVisible() || report->Engine().Running()
                    || report->PreviewPages()->GetCount() == 0
                    || qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr)
                    return;
                poll.stop();
                previewed = true;
                inPreview(report, preview);
                preview->close();
            });
            poll.start();
            // A dialog of the designer step may have taken the activation.
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
            QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
            poll.stop();
            form->SetModified(false);
            QTest::keyClick(form, Qt::Key_X, Qt::AltModifier);
            if (form->isVisible())
                form->close();
        });
        driver.start();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        driver.stop();
        boxes.stop();
        EXPECT_TRUE(previewed);
        EXPECT_TRUE(shellShown->messages.isEmpty()) << shellShown->messages.join(u'\n').toStdString();
    }

    // Puts a template of the tests' data into the library in place of the
    // summary report, with the forty orders of its sample data.
    void UseTemplate(const QString& name)
    {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".data"));
        path = exe + QStringLiteral("report/vizadivive/") + name;
        ASSERT_TRUE(QFile::copy(testsupport::DataPath(QStringLiteral("vizadivive/exports/") + name), path));
        QFile sample(testsupport::DataPath(QStringLiteral("vizadivive/exports/sales_forty.json")));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        ASSERT_TRUE(testsupport::WriteFileBytes(path + QStringLiteral(".data"), "\xEF\xBB\xBF" + sample.readAll()));
    }

    // Closes a dialog that is still open after a minute, failing the test,
    // so a dialog the walk does not recognise does not hold it forever.
    static void Watch(QObject* driver)
    {
        QTimer::singleShot(60000, driver, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "left open: " << dialog->objectName().toStdString();
                dialog->reject();
            }
        });
    }

    // Opens a menu of the designer's menu bar and clicks one of its items,
    // as a user does; a dialog the item shows is handled by a timer before.
    static void ClickMenuItem(TfrxDesignerForm* form, const char* menu, const char* item)
    {
        auto* popup = form->findChild<QMenu*>(QLatin1String(menu));
        ASSERT_NE(popup, nullptr) << menu;
        QMenuBar* bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(popup->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        auto* action = popup->findChild<QAction*>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
    }

    // Chooses the preview's export menu entry whose text starts with what,
    // and confirms its dialog with OK; the file written, or empty.
    QString ExportFromPreview(QWidget* preview, const QString& what)
    {
        auto* menu = preview->findChild<QMenu*>(QStringLiteral("ExportPopup"));
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr)
            return {};
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(what))
                entry = action;
        EXPECT_NE(entry, nullptr) << what.toStdString();
        if (entry == nullptr)
            return {};
        QTimer confirm;
        confirm.setInterval(20);
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr || !dialog->objectName().endsWith(QLatin1String("ExportDialog")))
                return;
            if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("OkB")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        confirm.start();
        const qsizetype before = prompts->chosen.size();
        menu->popup(preview->mapToGlobal(QPoint(0, 0)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        confirm.stop();
        return prompts->chosen.size() > before ? prompts->chosen.back() : QString();
    }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    QString path;
    FilePrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    testsupport::TPrivateConfigHome configHome;
    QStringList shown;
};

// The area of an image that is not white, and whether it touches a side.
QRect Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A page of a PDF as pdftoppm draws it at dpi.
QImage PdfPage(const QString& pdf, int page, int dpi, const QString& work)
{
    const QString stem = work + QStringLiteral("/page%1").arg(page);
    testsupport::RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                      QString::number(page), QStringLiteral("-l"),
                                                      QString::number(page), QStringLiteral("-singlefile"),
                                                      QStringLiteral("-png"), pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

// One faulty expression: a Code 128 whose code box holds KV2025-0042, which
// the build reads as an expression. One error box names the object; every
// other object of the summary page prints, every page has its number, the
// title shows the first order, and the cross-tab lies under its caption, two
// centimetres down in the band, as in the designer.
TEST_F(SummaryPageProgram, AFaultyCodeCostsOnlyItsObjectAndThePageKeepsItsPlaces)
{
    std::vector<Printed> printed;
    int pages = 0;
    Walk({}, [&](TfrxReport* report, QWidget*) {
        pages = report->PreviewPages()->GetCount();
        printed = PrintedObjects(*report->PreviewPages());
    });
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Code128: "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("KV2025-0042"))) << shown[0].toStdString();
    EXPECT_EQ(shown[0].count(u'\n'), 2) << "one error line: " << shown[0].toStdString();

    ASSERT_GE(pages, 2);
    for (const char* name : {"Total", "CrossCaption", "Rich1", "Chart1", "PDF417", "DataMatrix", "QRCode", "EAN13"}) {
        const Printed* p = Find(printed, QLatin1String(name));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->page, pages - 1) << name;
    }
    EXPECT_EQ(Find(printed, QStringLiteral("Code128")), nullptr);
    int numbered = 0;
    for (const Printed& p : printed)
        if (p.name == QLatin1String("PageNumber")) {
            EXPECT_EQ(p.text, QStringLiteral("第 %1 页").arg(p.page + 1));
            ++numbered;
        }
    EXPECT_EQ(numbered, pages);

    const Printed* title = Find(printed, QStringLiteral("TitleCode"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, QStringLiteral("KV-0001"));
    const Printed* firstRow = Find(printed, QStringLiteral("RowCode"));
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(firstRow->text, QStringLiteral("KV-0001"));

    // The cross-tab's objects are the ones it made, named after its
    // templates; its corner is the highest of them.
    const Printed* caption = Find(printed, QStringLiteral("CrossCaption"));
    const Printed* total = Find(printed, QStringLiteral("Total"));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(total, nullptr);
    const double bandTop = total->top - 4;
    double crossTop = 1e9;
    for (const Printed& p : printed)
        if (p.page == caption->page && p.name.startsWith(QLatin1String("Memo")))
            crossTop = std::min(crossTop, p.top);
    EXPECT_NEAR(crossTop, bandTop + 75.59, 0.5);
    EXPECT_GE(crossTop, caption->top + caption->height);
}

// The PDF and the HTML export draw the two-dimensional symbols as the
// preview does: a caption wider than its symbol is whole, not cut at the
// symbol's box, and a scanner reads every symbol, the forty small ones of
// the data band in the PDF at 300 dpi among them. The export menu names
// every entry.
TEST_F(SummaryPageProgram, ExportsDrawEveryTwoDimensionalSymbolWithItsWholeCaption)
{
    QString pdf;
    QString html;
    QStringList entries;
    std::vector<Printed> printed;
    int pages = 0;
    Walk({}, [&](TfrxReport* report, QWidget* preview) {
        pages = report->PreviewPages()->GetCount();
        printed = PrintedObjects(*report->PreviewPages());
        for (QAction* action : preview->findChild<QMenu*>(QStringLiteral("ExportPopup"))->actions())
            if (!action->isSeparator())
                entries << action->text();
        pdf = ExportFromPreview(preview, QStringLiteral("PDF"));
        html = ExportFromPreview(preview, QStringLiteral("HTML"));
    });
    for (const QString& entry : entries)
        EXPECT_NE(entry, QStringLiteral("...")) << entries.join(u'|').toStdString();
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_FALSE(html.isEmpty());

    // Each symbol of the pages, cut out of the page at 300 dpi as a scanner
    // sees it, with the paper around it.
    const double margin = 10 * 96 / 25.4;
    const double dots = 300.0 / 96;
    std::vector<QImage> cuts;
    QStringList expected;
    std::map<int, QImage> pageImages;
    for (const Printed& p : printed) {
        if (p.className != QLatin1String("TfrxBarcode2DView"))
            continue;
        if (pageImages.count(p.page) == 0)
            pageImages[p.page] = PdfPage(pdf, p.page + 1, 300, dir.path());
        const QRect area(qRound((margin + p.left - 30) * dots), qRound((margin + p.top - 10) * dots),
                         qRound((p.width + 60) * dots), qRound((p.height + 20) * dots));
        cuts.push_back(pageImages[p.page].copy(area));
    }
    for (const Printed& p : printed)
        if (p.className == QLatin1String("TfrxBarcode2DView"))
            expected << (p.name == QLatin1String("RowSymbol") ? QStringLiteral("DataMatrix ") : p.name + u' ');
    ASSERT_EQ(expected.size(), 43);
    const auto read = testsupport::ReadBarcodesOfImages(cuts);
    QStringList unread;
    for (size_t i = 0; i < read.size(); ++i) {
        const bool found = read[i].size() == 1 && expected[qsizetype(i)].startsWith(read[i][0].format);
        if (!found)
            unread << expected[qsizetype(i)] + QString::number(qsizetype(i));
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.join(u'|').toStdString();

    // In the PDF's pictures and in the HTML's, each symbol the reader finds
    // keeps its whole caption: the caption of a Data Matrix, wider than the
    // symbol, stays clear of the picture's sides.
    const QString images = dir.filePath(QStringLiteral("pdfimages"));
    QDir().mkpath(images);
    testsupport::RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, images + QStringLiteral("/im")});
    QStringList pictures;
    for (const QString& name : QDir(images).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        pictures << images + u'/' + name;
    const QString htmlFolder = QFileInfo(html).absolutePath();
    for (const QFileInfo& file : QDir(htmlFolder).entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                                                 QStringLiteral("*.gif"), QStringLiteral("*.bmp")},
                                                                QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        pictures << file.absoluteFilePath();
    for (const QFileInfo& folder : QDir(htmlFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& file : QDir(folder.absoluteFilePath()).entryInfoList(QDir::Files))
            pictures << file.absoluteFilePath();
    QMap<QString, QStringList> kinds;
    for (const QString& picture : pictures) {
        const QImage image(picture);
        const auto symbols = testsupport::ReadBarcodes(image);
        if (symbols.size() != 1 || symbols[0].format == QLatin1String("EAN-13"))
            continue;
        const QString where = QFileInfo(picture).path() == images ? QStringLiteral("pdf") : QStringLiteral("html");
        kinds[where] << symbols[0].format + u' ' + symbols[0].text;
        if (symbols[0].format != QLatin1String("DataMatrix"))
            continue;
        SCOPED_TRACE((picture + u' ' + symbols[0].text).toStdString());
        const QRect caption = Ink(image.copy(0, image.height() * 4 / 5, image.width(), image.height() / 5));
        EXPECT_GT(caption.left(), 0);
        EXPECT_LT(caption.right(), image.width() - 1);
    }
    for (const QString& where : {QStringLiteral("pdf"), QStringLiteral("html")})
        for (const char* symbol : {"DataMatrix DM-2025-0042", "QRCode QR-2025-0042", "PDF417 PDF-2025-0042"})
            EXPECT_TRUE(kinds[where].contains(QLatin1String(symbol)))
                << where.toStdString() << ": " << kinds[where].join(u'|').toStdString();
}

// The RTF export opened in Writer: each report page is one Writer page
// whose every text stands on it, its page number last, and the first row of
// every page keeps its text. The summary report's last page holds the
// cross-tab's every cell and each symbol whole, so a scanner reads it from
// the page; the sales report's pages and the one with a symbol in every row
// are full to their footers.
TEST_F(SummaryPageProgram, InWriterEachReportPageOfTheRtfIsOnePage)
{
    if (testsupport::Soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const struct {
        QString templateName; // empty: the summary report
        QStringList symbols; // read on the last page
    } reports[] = {
        {{}, {"DataMatrix DM-2025-0042", "QRCode QR-2025-0042", "PDF417 PDF-2025-0042"}},
        {QStringLiteral("sales_summary.fr3"), {}},
        {QStringLiteral("data_matrix_rows.fr3"), {}},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.templateName.isEmpty() ? QStringLiteral("summary").toStdString() : r.templateName.toStdString());
        if (!r.templateName.isEmpty())
            UseTemplate(r.templateName);
        QString rtf;
        int pages = 0;
        std::vector<Printed> printed;
        Walk({}, [&](TfrxReport* report, QWidget* preview) {
            pages = report->PreviewPages()->GetCount();
            printed = PrintedObjects(*report->PreviewPages());
            rtf = ExportFromPreview(preview, QStringLiteral("RTF"));
        });
        ASSERT_FALSE(rtf.isEmpty());
        const QString out = dir.filePath(QStringLiteral("writer"));
        const testsupport::OfficeRun run =
            testsupport::OfficeConvert(dir.filePath(QStringLiteral("profile")), QStringLiteral("pdf"), out, {rtf});
        ASSERT_TRUE(run.finished) << run.messages.toStdString();
        const QString pdf = out + u'/' + QFileInfo(rtf).completeBaseName() + QStringLiteral(".pdf");
        ASSERT_GT(pages, 1);
        ASSERT_EQ(testsupport::PdfPageCount(pdf), pages);
        std::vector<QString> texts;
        for (int page = 1; page <= pages; ++page)
            texts.push_back(testsupport::RunTool(QStringLiteral("pdftotext"),
                                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), pdf, QStringLiteral("-")})
                                .simplified());
        // Every text of the pages is in Writer's page: the first order of
        // each page as much as the cross-tab's headers, cells and totals.
        std::vector<const Printed*> lowest(size_t(pages), nullptr);
        for (const Printed& p : printed) {
            if (p.text.isEmpty() || p.className == QLatin1String("TfrxRichView"))
                continue;
            for (const QString& word : p.text.split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(texts[size_t(p.page)].contains(word))
                    << p.name.toStdString() << " on page " << p.page + 1 << ": " << word.toStdString();
            const Printed*& last = lowest[size_t(p.page)];
            if (last == nullptr || p.top > last->top)
                last = &p;
        }
        // Each of those words is drawn whole where Writer puts it: a text
        // that another object overlaps keeps the height of its letters,
        // not a strip of a table row lower than they are.
        for (int page = 1; page <= pages; ++page) {
            const QImage image = PdfPage(pdf, page, 144, dir.path());
            ASSERT_FALSE(image.isNull());
            const QString boxes = testsupport::RunTool(
                QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
            QStringList printedWords;
            for (const Printed& p : printed)
                if (p.page == page - 1 && !p.text.isEmpty() && p.className != QLatin1String("TfrxRichView"))
                    printedWords << p.text.split(u' ', Qt::SkipEmptyParts);
            static const QRegularExpression word(
                QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
            for (auto m = word.globalMatch(boxes); m.hasNext();) {
                const QRegularExpressionMatch w = m.next();
                if (!printedWords.contains(w.captured(5)))
                    continue;
                // Points to pixels at 144 dpi.
                const QRect box(QPoint(qRound(w.captured(1).toDouble() * 2), qRound(w.captured(2).toDouble() * 2)),
                                QPoint(qRound(w.captured(3).toDouble() * 2) - 1, qRound(w.captured(4).toDouble() * 2) - 1));
                const QRect ink = Ink(image.copy(box));
                EXPECT_GE(ink.height() * 2, box.height())
                    << w.captured(5).toStdString() << " on page " << page << " shows " << ink.height() << " of "
                    << box.height() << " pixels";
            }
        }
        // The page number at the foot of each page ends its Writer page.
        for (int page = 0; page < pages; ++page) {
            ASSERT_NE(lowest[size_t(page)], nullptr);
            EXPECT_TRUE(QString(texts[size_t(page)]).remove(u' ').endsWith(QString(lowest[size_t(page)]->text).remove(u' ')))
                << "page " << page + 1 << " ends in " << lowest[size_t(page)]->text.toStdString() << ":\n"
                << texts[size_t(page)].toStdString();
        }
        if (r.symbols.isEmpty())
            continue;
        const auto symbols = testsupport::ReadBarcodes(PdfPage(pdf, pages, 300, dir.path()));
        QStringList kinds;
        for (const auto& symbol : symbols)
            kinds << symbol.format + u' ' + symbol.text;
        for (const QString& symbol : r.symbols)
            EXPECT_TRUE(kinds.contains(symbol)) << kinds.join(u'|').toStdString();
    }
}

// On a machine without a printer the print button still prints: the print
// dialog says why it offers only a file, keeps that choice, and the file is
// a PDF of every page.
TEST_F(SummaryPageProgram, WithoutAPrinterThePrintDialogPrintsToAPdfFile)
{
    testsupport::FileWritingPrinterSystem noPrinters;
    frxSetPrinterSystem(&noPrinters);
    QString whereShown;
    bool fileChosen = false;
    bool fileFixed = false;
    int pages = 0;
    Walk({}, [&](TfrxReport* report, QWidget* preview) {
        pages = report->PreviewPages()->GetCount();
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->objectName(), QStringLiteral("frxPrintDialog"));
            auto* file = dialog->findChild<QCheckBox*>(QStringLiteral("FileCB"));
            fileChosen = file->isChecked();
            fileFixed = !file->isEnabled();
            whereShown = dialog->findChild<QLabel*>(QStringLiteral("WhereL1"))->text();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("OkB")), Qt::LeftButton);
        });
        QTest::mouseClick(preview->findChild<QToolButton*>(QStringLiteral("PrintB")), Qt::LeftButton);
    });
    frxSetPrinterSystem(nullptr);
    EXPECT_TRUE(fileChosen);
    EXPECT_TRUE(fileFixed);
    EXPECT_EQ(whereShown, QStringLiteral("在你的系统没有安装打印机"));
    ASSERT_EQ(prompts->chosen.size(), 1);
    EXPECT_TRUE(prompts->chosen[0].endsWith(QLatin1String(".pdf")));
    int exitCode = -1;
    testsupport::RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), prompts->chosen[0]}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(testsupport::PdfPageCount(prompts->chosen[0]), pages);
    // Errors of the faulty code box aside, nothing else was said.
    EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
}

// The plain-text export of the summary page: the cross-tab's header row
// stands on a line of its own, and every row's amounts end in the columns
// of the totals row, as the numbers line up under each other on the page.
TEST_F(SummaryPageProgram, TheTextExportLinesUpEveryCrossTabRow)
{
    QString txt;
    Walk({}, [&](TfrxReport*, QWidget* preview) { txt = ExportFromPreview(preview, QStringLiteral("文本文件")); });
    ASSERT_FALSE(txt.isEmpty());
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pages = file.readAll().split('\f');
    ASSERT_GE(pages.size(), 2);
    // Each line of the summary page as its runs of text and the byte
    // column where each run ends; the file is in the ANSI code page, whose
    // double-byte characters are as wide as two single ones in a terminal.
    struct Line {
        QString text;
        QList<qsizetype> ends;
        QStringList runs;
    };
    std::vector<Line> lines;
    for (const QByteArray& bytes : pages[pages.size() - 2].split('\n')) {
        const QByteArray line = QByteArray(bytes).replace('\r', "");
        Line parsed;
        parsed.text = QStringDecoder("GBK").decode(line);
        for (qsizetype at = 0; at < line.size();) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            qsizetype end = at;
            while (end < line.size() && line[end] != ' ')
                ++end;
            if (end > at) {
                parsed.runs << QStringDecoder("GBK").decode(line.mid(at, end - at));
                parsed.ends << end;
            }
            at = end;
        }
        lines.push_back(parsed);
    }
    const auto find = [&](const QString& first) -> const Line* {
        for (const Line& line : lines)
            if (!line.runs.isEmpty() && line.runs.front() == first)
                return &line;
        return nullptr;
    };
    const Line* header = find(QStringLiteral("2022"));
    ASSERT_NE(header, nullptr) << "the header row starts its line";
    EXPECT_EQ(header->runs, (QStringList{QStringLiteral("2022"), QStringLiteral("2023"), QStringLiteral("2024"),
                                         QStringLiteral("Grand"), QStringLiteral("Total")}))
        << header->text.toStdString();
    const Line* totals = find(QStringLiteral("Grand"));
    ASSERT_NE(totals, nullptr);
    const QList<qsizetype> columns = totals->ends.mid(2);
    ASSERT_EQ(columns.size(), 4) << totals->text.toStdString();
    for (const char* city : {"北京", "上海", "广州", "深圳"}) {
        const Line* row = find(QString::fromUtf8(city));
        ASSERT_NE(row, nullptr) << city;
        EXPECT_EQ(row->ends.mid(1), columns) << row->text.toStdString() << '\n' << totals->text.toStdString();
    }
}

// 文件 › 页面设置 on a machine without a printer: the size list names every
// paper and shows the page's A4; landscape turns A4 without changing it,
// Down picks the next paper by its name and Up goes back, and OK stores A4
// landscape.
TEST_F(SummaryPageProgram, WithoutAPrinterPageSetupKeepsThePaperItShows)
{
    testsupport::FileWritingPrinterSystem noPrinters;
    frxSetPrinterSystem(&noPrinters);
    struct Shown {
        QString size, width, height;
    };
    std::vector<Shown> shown;
    QStringList sizes;
    int paper = 0;
    double width = 0, height = 0;
    bool landscape = false;
    Walk(
        [&](TfrxDesignerForm* form) {
            QTimer driver;
            driver.setInterval(20);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog == nullptr || dialog->objectName() != QLatin1String("PageEditorForm"))
                    return;
                driver.stop();
                auto* size = dialog->findChild<QComboBox*>(QStringLiteral("SizeCB"));
                const auto show = [&] {
                    shown.push_back({size->currentText(), dialog->findChild<QLineEdit*>(QStringLiteral("WidthE"))->text(),
                                     dialog->findChild<QLineEdit*>(QStringLiteral("HeightE"))->text()});
                };
                for (int i = 0; i < size->count(); ++i)
                    sizes << size->itemText(i);
                show();
                auto* turn = dialog->findChild<QRadioButton*>(QStringLiteral("LandscapeRB"));
                QTest::mouseClick(turn, Qt::LeftButton, {}, QPoint(8, turn->height() / 2));
                show();
                size->setFocus();
                QTest::keyClick(size, Qt::Key_Down);
                show();
                QTest::keyClick(size, Qt::Key_Up);
                show();
                QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("OKB")), Qt::LeftButton);
            });
            driver.start();
            Watch(&driver);
            ClickMenuItem(form, "FileMenu", "PageSettingsMI");
            driver.stop();
            if (auto* page = dynamic_cast<TfrxReportPage*>(form->Page())) {
                paper = page->PaperSize();
                width = page->PaperWidth();
                height = page->PaperHeight();
                landscape = page->Orientation() == poLandscape;
            }
        },
        [](TfrxReport*, QWidget*) {});
    frxSetPrinterSystem(nullptr);
    ASSERT_EQ(sizes.size(), 67);
    EXPECT_EQ(sizes.front(), QStringLiteral("自定义"));
    EXPECT_EQ(sizes.indexOf(QString()), -1) << "every paper has its name";
    const std::vector<std::array<const char*, 3>> expected = {
        {"A4 210 x 297 mm", "21", "29.70"},
        {"A4 210 x 297 mm", "29.70", "21"},
        {"A4 Small 210 x 297 mm", "29.70", "21"},
        {"A4 210 x 297 mm", "29.70", "21"},
    };
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].size, QString::fromLatin1(expected[i][0])) << i;
        EXPECT_EQ(shown[i].width, QString::fromLatin1(expected[i][1])) << i;
        EXPECT_EQ(shown[i].height, QString::fromLatin1(expected[i][2])) << i;
    }
    EXPECT_EQ(paper, 9);
    EXPECT_TRUE(landscape);
    EXPECT_EQ(width, 297);
    EXPECT_EQ(height, 210);
}

// 文件 › 新建 › 标准报表向导 on the forty orders with every field and the
// columns fitted to the page width, as the wizard opens: every value of the
// built report, yes/no and dates as much as names, fits its column in the
// column's font.
TEST_F(SummaryPageProgram, TheReportWizardFitsEveryValueIntoItsColumn)
{
    UseTemplate(QStringLiteral("sales_summary.fr3"));
    bool chosen = false, fitted = false;
    QStringList cut;
    int values = 0;
    Walk(
        [&](TfrxDesignerForm* form) {
            const QString wizardName = frxResources().Get(QStringLiteral("wzStd"));
            QTimer driver;
            driver.setInterval(20);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog == nullptr || !dialog->isVisible())
                    return;
                const auto click = [dialog](const char* name) {
                    auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(name));
                    ASSERT_NE(button, nullptr) << name;
                    QTest::mouseClick(button, Qt::LeftButton);
                };
                if (dialog->objectName() == QLatin1String("NewItemForm") && !chosen) {
                    chosen = true;
                    auto* items = dialog->findChild<QListWidget*>(QStringLiteral("ItemsLV"));
                    const QList<QListWidgetItem*> found = items->findItems(wizardName, Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1) << wizardName.toStdString();
                    const QPoint at = items->visualItemRect(found.front()).center();
                    // The wizard opens from the double-click: this timer
                    // is to see it, so the click waits until it returned.
                    QTimer::singleShot(0, items, [items, at] {
                        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at);
                        QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, at);
                    });
                } else if (dialog->objectName() == QLatin1String("StdWizardForm")) {
                    driver.stop();
                    click("NextB");
                    click("AddAllFieldsB");
                    click("NextB");
                    click("NextB");
                    fitted = dialog->findChild<QCheckBox*>(QStringLiteral("FitWidthCB"))->isChecked();
                    click("NextB");
                    click("FinishB");
                }
            });
            driver.start();
            Watch(&driver);
            ClickMenuItem(form, "FileMenu", "NewMI");
            driver.stop();
        },
        [&](TfrxReport* report, QWidget*) {
            TfrxCustomPreviewPages& pages = *report->PreviewPages();
            for (int i = 0; i < pages.GetCount(); ++i)
                for (TfrxComponent* c : pages.GetPage(i)->AllObjects()) {
                    auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
                    if (memo == nullptr || dynamic_cast<TfrxMasterData*>(c->Parent()) == nullptr)
                        continue;
                    ++values;
                    if (memo->CalcWidth() > memo->Width() + 0.5)
                        cut << QStringLiteral("%1 \"%2\": %3 px in %4")
                                   .arg(memo->Name(), memo->Text().trimmed())
                                   .arg(memo->CalcWidth())
                                   .arg(memo->Width());
                }
        });
    EXPECT_TRUE(fitted) << "fitting is on when the wizard opens";
    EXPECT_EQ(values, 40 * 7) << "every field of every order";
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}
