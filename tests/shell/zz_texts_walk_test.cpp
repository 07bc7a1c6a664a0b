#include "platform/runtime/components.h"
#include "platform/runtime/scope_guards.h"
#include "test_support.h"
#include "window_texts.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zz_walk_steps.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

// One language throughout the second engine's windows: every text they
// show is Chinese, a name (of a class, an object, a property, a font or a
// file), a file filter, or one of the English texts the engine keeps as it
// has always shown them.
namespace {

using namespace zivurozuzidev;

// The English captions the engine keeps as they stand: captions of its
// forms that no text table replaces and the names of kinds of objects and
// exports.
const QStringList kKept = {
    // the dictionary dialog's "Other" group and the options' "Other" box
    QStringLiteral("Other"),
    QStringLiteral("Font"),
    QStringLiteral("Display Foramt"),
    QStringLiteral("FillColor"),
    QStringLiteral("Clear"),
    // the find-and-replace results' menu
    QStringLiteral("Search"),
    QStringLiteral("Stop"),
    QStringLiteral("Replace"),
    QStringLiteral("Replace all"),
    QStringLiteral("Clear results"),
    // palette hints of the add-in objects
    QStringLiteral("CheckBox"),
    QStringLiteral("Angled Label Object"),
    QStringLiteral("OLE"),
    QStringLiteral("ReportPage Additional"),
    // the grid page's toolbar item and its line and shape objects
    QStringLiteral("Grid"),
    QStringLiteral("Line Object"),
    QStringLiteral("Diagonal line"),
    QStringLiteral("Rectangle"),
    QStringLiteral("Rounded rectangle"),
    QStringLiteral("Ellipse"),
    QStringLiteral("Triangle"),
    QStringLiteral("Diamond"),
    // the cross-tab editor's form
    QStringLiteral("Rows"),
    QStringLiteral("Columns"),
    QStringLiteral("Cells"),
    QStringLiteral("Dataset"),
    QStringLiteral("Dimensions"),
    // the barcode editors' forms
    QStringLiteral("Show TallGuardBars"),
    QStringLiteral("About..."),
    QStringLiteral("PDF417 Code"),
    QStringLiteral("Maxi Code"),
};

// Texts kept with a number after them: the symbol's size in the
// two-dimensional barcode editor.
const QStringList kKeptBefore = {QStringLiteral("Width:"), QStringLiteral("Height:")};

bool Kept(const QString& text)
{
    // Names: of an object ("Memo_name", "Page1"), a class, a property, a file.
    static const QRegularExpression name(
        QStringLiteral("^(T?[A-Z][a-z]+([A-Z][a-z0-9]*)+|[A-Za-z]+[0-9_][A-Za-z0-9_]*|[^ ]+\\.[A-Za-z]{2,4})$"));
    const auto before = [&text](const QString& kept) {
        bool number = false;
        text.mid(kept.size()).toInt(&number);
        return text.startsWith(kept) && number;
    };
    return kKept.contains(text) || std::any_of(kKeptBefore.begin(), kKeptBefore.end(), before)
        || name.match(text).hasMatch() || text.contains(QLatin1String("(*.")) || text.contains(QLatin1String("|*."))
        || text == QCoreApplication::applicationName() || QFontDatabase::families().contains(text);
}

// The designer's commands that open a window of their own.
const char* const kCommands[] = {
    "padFileNew",     "padVarList",       "padPageSetup", "padPreview",     "padReportData", "padReportVar",
    "padReportStyle", "padReportOptions", "padAbout",     "padEditReplace", "padOptions",    "ppPageSetup",
};

// Every object the palette offers outside dialog pages, one of each kind,
// side by side below the seed's bands.
void AddEveryKindOfObject(const QString& path)
{
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    ASSERT_TRUE(report->LoadFromFile(path));
    TRMCustomPage* page = report->Pages().FindPage(QStringLiteral("Page1"));
    ASSERT_NE(page, nullptr);
    std::vector<std::unique_ptr<TRMView>> views;
    for (const int type : {1, 3, 4, 6})
        views.push_back(RMCreateObject(type, QString()));
    for (int i = 0; i < RMAddInObjectCount(); ++i)
        if (const TRMAddInObjectInfo* info = RMAddInObjectItem(i); info->ClassRef != nullptr && !info->IsControl)
            views.push_back(info->ClassRef->Create());
    int n = 0;
    for (std::unique_ptr<TRMView>& view : views) {
        TRMView* placed = static_cast<TRMView*>(page->AddObject(std::move(view)));
        placed->CreateName(report);
        placed->SetspBounds(20 + (n % 6) * 110, 420 + (n / 6) * 80, 90, 60);
        ++n;
    }
    report->SaveToFile(path);
}

// A click on the object's middle in the page's surface, then a double-click.
void DoubleClick(TRMDesignerForm& d, TRMView* view)
{
    auto* editor = dynamic_cast<TRMReportPageEditor*>(d.PageEditor());
    ASSERT_NE(editor, nullptr);
    QWidget* surface = editor->FWorkSpace;
    const QPoint at(view->spLeft_Designer() + view->spWidth_Designer() / 2,
                    view->spTop_Designer() + view->spHeight_Designer() / 2);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
}

class ZzTextsWalk : public shelltest::TZzSeedWalk {
protected:
    void SetUp() override { StartWalk(std::make_unique<platform::TPromptService>()); }

    void Read(const QString& label, QWidget& window)
    {
        for (const QString& fault : shelltest::ForeignTexts(&window, Kept) + shelltest::ShownAmpersands(&window))
            faults << label + QStringLiteral(": ") + fault;
    }

    // Runs action and reads the windows it opens, which it expects.
    void ReadOpened(TRMDesignerForm& d, const QString& label, const std::function<void()>& action)
    {
        const bool shown =
            shelltest::ReadWindowsOf({&d, shellWindow.get()}, action, [&](QWidget& w) { Read(label, w); });
        EXPECT_TRUE(shown) << label.toStdString() << " showed no window";
    }

    QStringList faults;
};

} // namespace

TEST_F(ZzTextsWalk, TheDesignerAndItsWindowsSpeakChinese)
{
    QListWidget* list = ShowShell();
    AddEveryKindOfObject(seedPath);
    DesignSeed(list, [this](TRMDesignerForm& d) {
        Read(QStringLiteral("designer"), d);
        // The grid page's editor, with its own toolbars and menus.
        for (int tab = 0; tab < d.FTab1->count(); ++tab)
            if (d.FTab1->tabText(tab) == QLatin1String("Page2")) {
                QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(tab).center());
                Read(QStringLiteral("grid page"), d);
                QTest::mouseClick(d.FTab1, Qt::LeftButton, {}, d.FTab1->tabRect(tab - 1).center());
            }
        for (const char* command : kCommands) {
            auto* action = d.findChild<QAction*>(QString::fromLatin1(command));
            if (action == nullptr) {
                ADD_FAILURE() << "no command " << command;
                continue;
            }
            ReadOpened(d, QString::fromLatin1(command), [action] { action->trigger(); });
        }
        // Each object's editor, and the bands'.
        TRMCustomPage* page = d.Report()->Pages().FindPage(QStringLiteral("Page1"));
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < page->Count(); ++i)
            if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                shelltest::ReadWindowsOf(
                    {&d, shellWindow.get()}, [&] { DoubleClick(d, view); },
                    [&](QWidget& w) { Read(view->ClassName(), w); });
    });
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts:\n" << faults.join(u'\n').toStdString();
}

namespace {

// File dialogs answered with a file in the test's folder, so an export
// goes on to its options.
class TExportPrompts : public platform::TPromptService {
public:
    explicit TExportPrompts(QString file) : file_(std::move(file)) {}
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        dialog.Accept({file_}, 1);
        return true;
    }

private:
    QString file_;
};

class ZzPreviewTextsWalk : public ZzTextsWalk {
protected:
    void SetUp() override { StartWalk(std::make_unique<TExportPrompts>(dir.filePath(QStringLiteral("exported")))); }
};

// Reads the dialog a step waits for (a modal window besides the preview
// and the designer), then cancels it.
shelltest::TStep ReadAndClose(const QString& what, std::function<void(QWidget&)> read)
{
    return {what, [read](QWidget& modal) {
                const auto* preview = shelltest::As<TRMPreviewWindow>(&modal);
                if ((preview != nullptr && preview->Widget() == &modal) || dynamic_cast<TRMDesignerForm*>(&modal))
                    return false;
                read(modal);
                modal.close();
                return true;
            }};
}

shelltest::TStep PreviewClick(const QString& what, const char* button)
{
    return shelltest::OnPreview(what, [button](TRMPreviewWindow& w) {
        auto* widget = w.Viewer()->findChild<QWidget*>(QString::fromLatin1(button));
        ASSERT_NE(widget, nullptr) << button;
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
    });
}

shelltest::TStep ExportAs(const QString& what, const QString& kind)
{
    return shelltest::OnPreview(what, [kind](TRMPreviewWindow& w) {
        for (QAction* item : w.Viewer()->FPopupMenu->actions())
            if (item->text().contains(kind))
                item->trigger();
    });
}

} // namespace

// The preview's dialogs and the export filters' options.
TEST_F(ZzPreviewTextsWalk, ThePreviewsDialogsSpeakChinese)
{
    QListWidget* list = ShowShell();
    const auto read = [this](const QString& label) { return [this, label](QWidget& w) { Read(label, w); }; };
    shelltest::WalkFirstTemplate(
        list,
        {
            shelltest::On<TRMDesignerForm>(QStringLiteral("File > Preview"),
                                           [](TRMDesignerForm& d) {
                                               d.findChild<QAction*>(QStringLiteral("padPreview"))->trigger();
                                           }),
            shelltest::OnPreview(QStringLiteral("the preview"),
                                 [this](TRMPreviewWindow& w) { Read(QStringLiteral("preview"), *w.Widget()); }),
            PreviewClick(QStringLiteral("find"), "btnFind"),
            ReadAndClose(QStringLiteral("the search dialog"), read(QStringLiteral("find"))),
            PreviewClick(QStringLiteral("page setup"), "btnPageSetup"),
            ReadAndClose(QStringLiteral("the page setup"), read(QStringLiteral("page setup"))),
            ExportAs(QStringLiteral("export as TIFF"), QStringLiteral("*.tif")),
            ReadAndClose(QStringLiteral("the TIFF options"), read(QStringLiteral("TIFF"))),
            ExportAs(QStringLiteral("export as spreadsheet"), QStringLiteral("*.xls")),
            ReadAndClose(QStringLiteral("the spreadsheet options"), read(QStringLiteral("XLS"))),
            ExportAs(QStringLiteral("export as HTML"), QStringLiteral("*.htm")),
            ReadAndClose(QStringLiteral("the HTML options"), read(QStringLiteral("HTML"))),
            ExportAs(QStringLiteral("export as text"), QStringLiteral("*.txt")),
            ReadAndClose(QStringLiteral("the text options"), read(QStringLiteral("text"))),
            shelltest::OnPreview(QStringLiteral("close the preview"), [](TRMPreviewWindow& w) { w.Close(); }),
            shelltest::On<TRMDesignerForm>(QStringLiteral("close"), [](TRMDesignerForm& d) { d.close(); }),
        });
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts:\n" << faults.join(u'\n').toStdString();
}

// The designer's Open dialog lists a folder and a template: what it says
// of their kinds is Chinese, as the rest of the dialog is.
TEST_F(ZzTextsWalk, TheOpenDialogNamesTheKindsOfItsEntriesInChinese)
{
    QListWidget* list = ShowShell();
    const QString folder = QFileInfo(seedPath).path();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("older")));
    QStringList kinds;
    DesignSeed(list, [&](TRMDesignerForm& d) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            const platform::TScopeExit close([dialog] { dialog->reject(); });
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_TRUE(name != nullptr && model != nullptr);
            name->clear();
            QTest::keyClicks(name, folder + u'/');
            QTest::keyClick(name, Qt::Key_Return);
            const auto listed = [&] { return model->rowCount(model->index(folder)) >= 2; };
            EXPECT_TRUE(QTest::qWaitFor(listed, 5000));
            const QModelIndex parent = model->index(folder);
            for (int row = 0; row < model->rowCount(parent); ++row)
                kinds << model->index(row, 0, parent).data().toString() + u' '
                             + model->index(row, 2, parent).data().toString();
            Read(QStringLiteral("File > Open"), *dialog);
        });
        d.findChild<QAction*>(QStringLiteral("padFileOpen"))->trigger();
    });
    kinds.sort();
    ASSERT_EQ(kinds.size(), 2) << kinds.join(u'\n').toStdString();
    EXPECT_EQ(kinds[0], QStringLiteral("older 文件夹"));
    EXPECT_TRUE(kinds[1].startsWith(QLatin1String("test.rls ")) && shelltest::HasChinese(kinds[1]))
        << kinds[1].toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
