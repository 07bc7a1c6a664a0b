#include "platform/widgets/dialogs.h"
#include "preview_fixture.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"
#include "zivurozuzidev/preview/exports/text_export.h"
#include "zivurozuzidev/preview/preview_panel.h"
#include "zivurozuzidev/preview/preview_startup.h"
#include "zivurozuzidev/preview/preview_window.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// A prepared-report file whose page 5 cannot be read (its deflated bytes
// are damaged), opened in the preview window by its Open button: the page
// says so once, in a box of its own, when it is first read, whichever
// command reads it, and every save of the pages, under any name, asks
// before it writes the report without it.
namespace {

using namespace zivurozuzidev;
using zzpreview::TPreviewFixture;

// File dialogs take the next name of the queue with its kind (1 the
// prepared report, then the export filters); message boxes are noted and
// questions answered No.
class TDamagedPagePrompts : public platform::TPromptService {
public:
    int MessageBox(const QString& text, const QString&, quint32 flags) override
    {
        boxes << text;
        const quint32 kind = flags & 0xF;
        const bool question = kind == platform::MB_YESNO || kind == platform::MB_YESNOCANCEL;
        if (!question && outputRunning && outputRunning())
            saidDuringOutput << text;
        return question ? platform::IDNO : platform::IDOK;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        if (files.isEmpty())
            return false;
        const auto [file, kind] = files.takeFirst();
        dialog.Accept({file}, kind);
        return true;
    }
    QStringList boxes;
    QList<std::pair<QString, int>> files;
    // Whether a print or an export is under way, with its progress window.
    std::function<bool()> outputRunning;
    QStringList saidDuringOutput;
};

const QString kQuestion = QStringLiteral("保存将丢失这些内容");
const QString kPage5 = QStringLiteral("预览页，第 5 页：");

// The cases' commands are given the fixture, so what they use is public.
class PreviewDamagedPages : public ::testing::Test, public TPreviewFixture {
public:
    void SetUp() override
    {
        RMPreviewStartup();
        auto queued = std::make_unique<TDamagedPagePrompts>();
        prompts = queued.get();
        previousPrompts = platform::SetPromptService(std::move(queued));
        spooler.AddA4Printer(QStringLiteral("Office"), 300);
        RMSetPrinterSystem(&spooler);
        prompts->outputRunning = [this] { return report->ProgressForm != nullptr; };
        report->SetModalPreview(false);
        report->SetShowPrintDialog(false);
        text.SetShowDialog(false);
        AddA4Pages(1);
    }
    void TearDown() override
    {
        window.reset();
        RMSetPrinterSystem(nullptr);
        platform::SetPromptService(std::move(previousPrompts));
        RMPreviewShutdown();
    }

    // A window on the report's one page whose Open button then opens a
    // fresh copy of the damaged file.
    TRMPreview& OpenDamagedFile()
    {
        QFile::remove(damaged);
        EXPECT_TRUE(QFile::copy(testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/prepared_page5_damaged.rmp")),
                                damaged));
        window = OpenWindow();
        TRMPreview& view = *window->Viewer();
        prompts->files << std::pair{damaged, 1};
        ClickButton(view.btnOpen);
        return view;
    }
    void ClickButton(TRMToolbarButton* button)
    {
        // Left of a drop-down arrow.
        QTest::mouseClick(button->Widget(), Qt::LeftButton, {}, QPoint(4, button->Widget()->height() / 2));
    }
    // Ctrl+Page Down and Ctrl+Page Up step a page; the page shown is painted
    // before the next key.
    void GoToPage(TRMPreview& view, int page)
    {
        while (view.CurPage() != page) {
            const int before = view.CurPage();
            QTest::keyClick(view.ScrollBox(), Qt::Key(page > before ? Qt::Key_PageDown : Qt::Key_PageUp),
                            Qt::ControlModifier);
            ASSERT_NE(view.CurPage(), before);
            view.DrawPanel()->repaint();
        }
    }
    int BoxesNaming(const QString& what) const
    {
        int count = 0;
        for (const QString& box : prompts->boxes)
            count += box.contains(what) ? 1 : 0;
        return count;
    }
    // The boxes that say what page 5 lost, not asking anything.
    int Said() const
    {
        int count = 0;
        for (const QString& box : prompts->boxes)
            count += box.contains(kPage5) && !box.contains(kQuestion) ? 1 : 0;
        return count;
    }
    QAction* TextExportItem(TRMPreview& view) const
    {
        for (QAction* item : view.FPopupMenu->actions())
            if (item->text().contains(QStringLiteral("*.txt")))
                return item;
        return nullptr;
    }

    std::unique_ptr<TRMPreviewWindow> window;
    testsupport::FakePrinterSystem spooler;
    TRMTextExport text{nullptr};
    TDamagedPagePrompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.rmp"));
    const QString other = dir.filePath(QStringLiteral("other.rmp"));
    const QString exported = dir.filePath(QStringLiteral("pages.txt"));
};

// Every command that reads page 5 for the first time (showing it, an
// export by the menu or by the save dialog, printing) says once what the
// page lost, a print or an export once it has ended; every save of the
// pages (over the file or under another name, before or after the page was
// shown) asks, naming page 5, and on No leaves the file and writes no
// other. Nothing said is in zlib's English.
TEST_F(PreviewDamagedPages, APageThatCannotBeReadIsSaidOnceAndEverySaveAsks)
{
    using TCommand = std::function<void(PreviewDamagedPages&, TRMPreview&)>;
    const TCommand saveUnderAnotherName = [](PreviewDamagedPages& t, TRMPreview& view) {
        t.prompts->files << std::pair{t.other, 1};
        t.ClickButton(view.btnSave);
    };
    const TCommand print = [](PreviewDamagedPages& t, TRMPreview& view) { t.ClickButton(view.btnPrint); };
    const struct {
        const char* form;
        bool shownFirst; // page 5 shown before the command
        TCommand command;
        int said;      // boxes saying what page 5 lost, over the whole case
        int questions; // questions naming page 5
        bool exports;  // the text file is written
        int printed;   // pages the spooler got
    } cases[] = {
        {"page 5 shown, left and shown again", false,
         [](PreviewDamagedPages& t, TRMPreview& view) {
             t.GoToPage(view, 1);
             t.GoToPage(view, 5);
         },
         1, 0, false, 0},
        {"Save over the file", false,
         [](PreviewDamagedPages& t, TRMPreview& view) {
             t.prompts->files << std::pair{t.damaged, 1};
             t.ClickButton(view.btnSave);
         },
         0, 1, false, 0},
        {"Save under another name", false, saveUnderAnotherName, 0, 1, false, 0},
        {"Save under another name once page 5 was shown", true, saveUnderAnotherName, 1, 1, false, 0},
        {"text export from the Save button's menu", false,
         [](PreviewDamagedPages& t, TRMPreview& view) {
             t.prompts->files << std::pair{t.exported, 1};
             QAction* item = t.TextExportItem(view);
             ASSERT_NE(item, nullptr);
             item->trigger();
         },
         1, 0, true, 0},
        {"text export through the Save dialog", false,
         [](PreviewDamagedPages& t, TRMPreview& view) {
             QAction* item = t.TextExportItem(view);
             ASSERT_NE(item, nullptr);
             t.prompts->files << std::pair{t.exported, view.FPopupMenu->actions().indexOf(item) + 2};
             t.ClickButton(view.btnSave);
         },
         1, 0, true, 0},
        {"Print", false, print, 1, 0, false, 8},
        {"Print once page 5 was shown", true, print, 1, 0, false, 8},
    };
    const QByteArray file =
        testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/prepared_page5_damaged.rmp")));
    ASSERT_FALSE(file.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        prompts->boxes.clear();
        prompts->saidDuringOutput.clear();
        spooler.jobs.clear();
        QFile::remove(other);
        QFile::remove(exported);
        TRMPreview& view = OpenDamagedFile();
        ASSERT_EQ(view.TotalPages(), 8);
        EXPECT_EQ(view.StatusText(0), QStringLiteral("页 1/8"));
        view.DrawPanel()->repaint();
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompts->boxes.isEmpty()) << "the pages shown at opening read whole";

        if (c.shownFirst) {
            GoToPage(view, 5);
            EXPECT_TRUE(QTest::qWaitFor([this] { return Said() == 1; })) << prompts->boxes.join('\n').toStdString();
        }
        c.command(*this, view);
        if (c.said > 0) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return Said() > 0; })) << prompts->boxes.join('\n').toStdString();
        }
        // A box still to come would come now.
        view.DrawPanel()->repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(Said(), c.said) << prompts->boxes.join('\n').toStdString();
        EXPECT_EQ(BoxesNaming(kQuestion), c.questions) << prompts->boxes.join('\n').toStdString();
        EXPECT_EQ(BoxesNaming(kPage5), c.said + c.questions) << prompts->boxes.join('\n').toStdString();
        for (const QString& box : prompts->boxes) {
            QString words = box;
            words.remove(damaged).remove(other);
            EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << box.toStdString();
        }
        EXPECT_TRUE(prompts->saidDuringOutput.isEmpty()) << "a print or an export is not stopped halfway";
        EXPECT_EQ(testsupport::ReadFileBytes(damaged), file);
        EXPECT_FALSE(QFile::exists(other));
        EXPECT_EQ(QFile::exists(exported), c.exports);
        EXPECT_EQ(spooler.jobs.isEmpty() ? 0 : int(spooler.jobs[0].pages.size()), c.printed);
        window.reset();
    }
}

} // namespace
