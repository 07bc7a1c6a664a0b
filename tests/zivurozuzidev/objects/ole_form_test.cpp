/*
 * Drives the modal editor of an OLE object with simulated clicks and keys, and checks its context
 * menu on forms built directly. The fixture installs a prompt service that answers file dialogs
 * and collects messages, and a designer that logs the size of the data around a change. Edit
 * queues the user's actions before it opens the form, since opening blocks until the form closes.
 * The tests compare the container, the messages and the log afterwards.
 */
#include "ole_fixtures.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/objects/ole/ole_form.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zz_null_designer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The OLE object's editor, driven as a user does: Insert embeds the chosen
// file, OK hands the document back inside the designer's change, Cancel
// leaves the object alone, and the context menu offers what fits the
// document and the clipboard, never a verb.
namespace {

using namespace zivurozuzidev;

// Answers the file dialog with a set file and notes the messages shown.
class Prompts : public platform::TPromptService {
public:
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        // An empty choice plays the user who cancels: the dialog is left unaccepted and the caller
        // gets false.
        if (chosen.isEmpty())
            return false;
        dialog.Accept({chosen}, 1);
        return true;
    }
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        shown << msg;
        return platform::mrOk;
    }
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return 1;
    }
    QString chosen;
    QStringList shown;
};

// Notes the size of the object's data at each change notification.
class Designer : public testsupport::ZzNullDesigner {
public:
    // The size is read at the moment of the call, so a pair of entries shows whether the data
    // changed between the two notifications. The view pointer must be set before the first of
    // them.
    void BeforeChange() override { calls << QStringLiteral("before %1").arg(view->OleContainer()->Data().size()); }
    void AfterChange() override { calls << QStringLiteral("after %1").arg(view->OleContainer()->Data().size()); }
    TRMOLEView* view = nullptr;
    QStringList calls;
};

class OleEditor : public ::testing::Test {
protected:
    OleEditor()
    {
        // Ownership moves to SetPromptService, so a raw pointer is kept for setting the answer and
        // reading the messages. It is good until the destructor puts the previous service back.
        auto service = std::make_unique<Prompts>();
        prompts = service.get();
        previous = platform::SetPromptService(std::move(service));
        designer.view = &view;
        RMSetCurrentDesigner(&designer);
        QImage image(24, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        png = dir.filePath(QStringLiteral("pic.png"));
        image.save(png);
    }
    ~OleEditor() override
    {
        RMSetCurrentDesigner(nullptr);
        platform::SetPromptService(std::move(previous));
    }

    // Opens the editor and lets act drive it while it is modal.
    void Edit(const std::function<void(QWidget* form)>& act)
    {
        bool acted = false;
        // ShowEditor returns only when the form has closed, so the actions are queued first and
        // run from the form's own event loop. They must end by closing the form, or the test
        // hangs. With no modal form the ASSERT leaves just this lambda, acted stays false and the
        // check after ShowEditor fails too.
        QTimer::singleShot(0, [&] {
            QWidget* form = QApplication::activeModalWidget();
            ASSERT_NE(form, nullptr);
            acted = true;
            act(form);
        });
        view.ShowEditor();
        EXPECT_TRUE(acted);
    }

    static void Click(QWidget* form, const char* name)
    {
        auto* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir dir;
    QString png;
    Prompts* prompts = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
    Designer designer;
    // Destroyed before designer, which points to it; the destructor body has unregistered the
    // designer by then.
    TRMOLEView view;
};

TEST_F(OleEditor, InsertEmbedsTheChosenFileAndOkHandsItBackInsideTheChange)
{
    prompts->chosen = png;
    Edit([&](QWidget* form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("OLE 对象"));
        Click(form, "btnInsert");
        Click(form, "btnOk");
    });
    EXPECT_EQ(view.OleContainer()->FileName(), QStringLiteral("pic.png"));
    ASSERT_NE(view.OleContainer()->Presentation(), nullptr);
    const int size = int(view.OleContainer()->Data().size());
    // The container is empty when the change begins. "before 0" followed by the embedded size
    // therefore shows that OK assigns the data between the two notifications, and does so once.
    EXPECT_EQ(designer.calls, QStringList({QStringLiteral("before 0"), QStringLiteral("after %1").arg(size)}));
}

TEST_F(OleEditor, CancelLeavesTheObjectUntouched)
{
    // The object starts with a document of its own, so an insertion that leaked out of the
    // cancelled editor would show up as different bytes.
    const QByteArray before = testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(100, 50));
    view.OleContainer()->SetData(before);
    prompts->chosen = png;
    Edit([&](QWidget* form) {
        Click(form, "btnInsert");
        // Escape may already have closed the form. It is closed directly only if it is still the
        // active modal widget, because Edit cannot return while it is open.
        QTest::keyClick(form, Qt::Key_Escape);
        if (QApplication::activeModalWidget() == form)
            form->close();
    });
    EXPECT_EQ(view.OleContainer()->Data(), before);
    EXPECT_TRUE(designer.calls.isEmpty());
}

TEST_F(OleEditor, PropertiesTellWhatTheDocumentIs)
{
    view.OleContainer()->SetData(
        testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(5080, 2540)));
    Edit([&](QWidget* form) {
        Click(form, "btnEdit");
        Click(form, "btnOk");
    });
    ASSERT_EQ(prompts->shown.size(), 1);
    EXPECT_TRUE(prompts->shown[0].startsWith(QStringLiteral("类型：Drawing\n"))) << prompts->shown[0].toStdString();
    EXPECT_TRUE(prompts->shown[0].contains(QStringLiteral("图片："))) << prompts->shown[0].toStdString();
}

TEST_F(OleEditor, TheContextMenuOffersWhatFitsAndNeverAVerb)
{
    const auto names = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << a->objectName();
        return list;
    };
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct {
        const char* name;
        bool document;
        bool clipboardPicture;
        QStringList items;
    } rows[] = {
        {"empty, clipboard with text", false, false, {"ItmInsertObject"}},
        {"empty, clipboard with a picture", false, true, {"ItmInsertObject", "ItmPasteObject"}},
        {"a document", true, false, {"ItmInsertObject", "ItmCopyObject", "ItmClearObject", "ItmObjectProp"}},
    };
    // The clipboard is shared by the whole process, so each row sets it anew. The lists are
    // compared in menu order, not just by content.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.clipboardPicture)
            QGuiApplication::clipboard()->setImage(image);
        else
            QGuiApplication::clipboard()->setText(QStringLiteral("text"));
        TRMOleForm form(nullptr);
        if (row.document)
            form.OleContainer1->SetData(
                testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(100, 50)));
        EXPECT_EQ(names(form.BuildPopupMenu()), row.items);
    }
    // Paste takes the clipboard's picture; clear empties the document.
    QGuiApplication::clipboard()->setImage(image);
    TRMOleForm form(nullptr);
    // The menu is built again for each step because its items depend on the state: Paste needs the
    // picture on the clipboard, and Clear needs the document that Paste has just made. findChild
    // gives null for an item that is not offered.
    form.BuildPopupMenu()->findChild<QAction*>(QStringLiteral("ItmPasteObject"))->trigger();
    ASSERT_NE(form.OleContainer1->Presentation(), nullptr);
    EXPECT_EQ(form.OleContainer1->Presentation()->Width(), 8);
    EXPECT_FALSE(form.OleView1->Picture()->Graphic() == nullptr);
    form.BuildPopupMenu()->findChild<QAction*>(QStringLiteral("ItmClearObject"))->trigger();
    EXPECT_EQ(form.OleContainer1->State(), platform::osEmpty);
}

} // namespace
