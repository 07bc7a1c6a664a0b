/*
 * Builds the OLE editor window in code and lets the user change the document held in
 * OleContainer1. The buttons and menu items act on that container, and ShowDocument then brings
 * its picture to OleView1, which is all the user sees of the document. The form works on its own
 * container, so the caller has to copy the document in before showing it and take it back when the
 * result is mrOk.
 */
#include "zivurozuzidev/objects/ole/ole_form.h"

#include "platform/graphics/font.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace zivurozuzidev {

const platform::TClassInfo& TRMOleForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMOleForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMOleForm::TRMOleForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMOleForm"));
    SetBorderIcons(platform::biSystemMenu | platform::biMaximize);
    SetPosition(platform::poScreenCenter);
    SetBounds(0, 0, 434, 297);

    // Unlike the panels it gets no parent here: it holds the document, while OleView1 displays it.
    OleContainer1 = new platform::TOleContainer(this);
    OleContainer1->SetName(QStringLiteral("OleContainer1"));
    Panel2 = new platform::TPanel(this);
    Panel2->SetParent(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetBounds(0, 0, 328, 270);
    OleView1 = new platform::TImage(this);
    OleView1->SetParent(Panel2);
    OleView1->SetName(QStringLiteral("OleView1"));
    OleView1->SetBounds(0, 0, 328, 270);
    OleView1->SetCenter(true);
    Panel1 = new platform::TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetBounds(328, 0, 106, 270);
    const auto button = [this](const char* name, int top) {
        auto* b = new platform::TButton(this);
        b->SetParent(Panel1);
        b->SetName(QString::fromLatin1(name));
        b->SetBounds(11, top, 85, 25);
        return b;
    };
    btnInsert = button("btnInsert", 8);
    btnEdit = button("btnEdit", 36);
    btnOk = button("btnOk", 64);
    // The modal result closes the form without a click handler; TRMOLEView::ShowEditor takes the
    // document over for mrOk alone.
    btnOk->SetModalResult(platform::mrOk);
    btnInsert->OnClick = [this](platform::TObject*) { InsertObject(); };
    btnEdit->OnClick = [this](platform::TObject*) { ShowProperties(); };

    QWidget* view = OleView1->Widget();
    // With this policy Qt emits the signal below instead of opening a menu itself. The point
    // arrives in the widget's own coordinates, so it is mapped to the screen for popup.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [this, view](const QPoint& at) { BuildPopupMenu()->popup(view->mapToGlobal(at)); });

    // The handler has to be in place before AfterConstruction runs, because the captions and the
    // font are set by FormCreate.
    OnCreate = [this](platform::TObject*) { FormCreate(); };
    AfterConstruction();
}

TRMOleForm::~TRMOleForm()
{
    // The QPointer turns null if the picture's widget has already deleted the menu, so it is not
    // deleted twice.
    delete PopupMenu1.data();
}

void TRMOleForm::FormCreate()
{
    // Face, size and character set come from the text resources along with the captions, so they
    // change with the language. The size and character set are stored as text; toInt gives 0 for
    // text that is no number.
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    SetCaption(RMLoadStr(45550));
    btnInsert->SetCaption(RMLoadStr(45551));
    btnEdit->SetCaption(RMLoadStr(45552));
    btnOk->SetCaption(RMLoadStr(45553));
}

void TRMOleForm::ShowDocument()
{
    // The picture is null when the document has none, and is passed on as such.
    const platform::TGraphic* picture = OleContainer1->Presentation();
    OleView1->Picture()->SetGraphic(picture);
}

QMenu* TRMOleForm::BuildPopupMenu()
{
    // The former menu goes first, so a pointer returned by an earlier call is no longer valid
    // after this one.
    delete PopupMenu1.data();
    PopupMenu1 = new QMenu(OleView1->Widget());
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, int textId, auto action) {
        QAction* a = PopupMenu1->addAction(RMLoadStr(textId));
        a->setObjectName(QString::fromLatin1(name));
        // The action is captured by value because it runs long after this call has ended.
        // ShowDocument follows it since pasting and clearing change the container without touching
        // the picture. The menu as context ends the connection with it.
        QObject::connect(a, &QAction::triggered, PopupMenu1, [this, action] {
            action();
            ShowDocument();
        });
    };
    // A document's verbs would come first; none is offered here.
    item("ItmInsertObject", 45554, [this] { InsertObject(); });
    if (platform::TOleContainer::CanPaste())
        item("ItmPasteObject", 45555, [this] { OleContainer1->PasteSpecial(); });
    // Copying, clearing and inspecting need a loaded document. The state is read while the menu is
    // built, which is why an old menu cannot be shown again.
    if (OleContainer1->State() == platform::osLoaded) {
        item("ItmCopyObject", 45556, [this] { OleContainer1->Copy(); });
        item("ItmClearObject", 45557, [this] { OleContainer1->DestroyObject(); });
        item("ItmObjectProp", 45558, [this] { ShowProperties(); });
    }
    return PopupMenu1;
}

void TRMOleForm::InsertObject()
{
    platform::TOpenDialog dialog(nullptr);
    // Cancelling leaves the present document as it was.
    if (!dialog.Execute())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const platform::TScopeExit restore([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        OleContainer1->CreateObjectFromFile(dialog.FileName());
    } catch (const platform::Exception& failure) {
        // A failure is told to the user here and does not leave the click handler. The picture is
        // refreshed in either case, to match whatever the container then holds.
        platform::ShowMessage(failure.Message());
    }
    ShowDocument();
}

void TRMOleForm::ShowProperties()
{
    // Without a document there is nothing to tell, so btnEdit does nothing while the container is
    // empty.
    if (OleContainer1->State() != platform::osLoaded)
        return;
    const platform::TOleContainer& c = *OleContainer1;
    QString text = QStringLiteral("类型：%1\n").arg(c.ClassName().isEmpty() ? QStringLiteral("未知") : c.ClassName());
    if (!c.FileName().isEmpty())
        text += QStringLiteral("文件：%1\n").arg(c.FileName());
    // The size is the number of bytes in the container's data, not that of the picture.
    text += QStringLiteral("大小：%1 字节\n").arg(c.Data().size());
    text += c.Presentation() != nullptr
                ? QStringLiteral("图片：%1 × %2 像素").arg(c.Presentation()->Width()).arg(c.Presentation()->Height())
                : QStringLiteral("图片：无");
    platform::ShowMessage(text);
}

} // namespace zivurozuzidev
