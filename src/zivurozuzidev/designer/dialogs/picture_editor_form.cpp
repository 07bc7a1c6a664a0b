/*
 * Shows one picture and lets the user replace, clear or export it before it goes back to its
 * owner. ShowEditor and ShowbkPicture follow the same path: SetPicture brings the owner's picture
 * into FPicture, the dialog runs, and only acceptance assigns FPicture back as one undo step.
 * Loading, pasting and clearing all work on FPicture, and the paint box draws from that same
 * object. Each change is therefore followed by an update of the box, which has no other way to
 * learn of it.
 */
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"

#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/save_dialogs.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

void SayPictureFault(const QString& fileName, const QString& why)
{
    platform::MessageBox(QStringLiteral("无法读取图片“%1”：%2").arg(fileName, why), QStringLiteral("图片"),
                         platform::MB_OK | platform::MB_ICONERROR);
}

// The save dialog's filter and extension for a graphic class.
struct TSaveFormat {
    const char* ClassName;
    const char16_t* Filter;
    const char* Extension;
};
// Save looks a graphic up here by its class name. A class without a row leaves the dialog's filter
// and extension unset.
constexpr TSaveFormat kSaveFormats[] = {
    {"TBitmap", u"位图 (*.bmp)|*.bmp", "bmp"},
    {"TJPEGImage", u"JPEG 图片 (*.jpg)|*.jpg", "jpg"},
    {"TPngImage", u"PNG 图片 (*.png)|*.png", "png"},
    {"TIcon", u"图标 (*.ico)|*.ico", "ico"},
    {"TMetafile", u"增强型图元文件 (*.emf)|*.emf|图元文件 (*.wmf)|*.wmf", "emf"},
};

} // namespace

// Only a reference is kept, so the picture must outlive its use here. The form meets this by
// changing the content of its TPicture and never replacing the object.
TRMPicturePaintBox::TRMPicturePaintBox(const platform::TPicture& picture, QWidget* parent)
    : QWidget(parent), picture_(picture)
{
    // paintEvent fills the whole box itself, so Qt need not paint a background first.
    setAutoFillBackground(false);
}

// A 100 x 50 picture in a 200 x 200 box fits and lands at (50, 75) in its own size. An 800 x 400
// picture in a 400 x 300 box is wider than high, so it takes the full width and 400 * 400 / 800 =
// 200 of height. A square or upright picture takes the full height instead.
QRect TRMPicturePaintBox::PictureRect(QSize picture, QSize box)
{
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return QRect(QPoint((box.width() - picture.width()) / 2, (box.height() - picture.height()) / 2), picture);
    // The product is formed in 64 bits, since two large sides could overflow an int before the
    // division.
    if (picture.width() > picture.height())
        return QRect(0, 0, box.width(), int(qint64(picture.height()) * box.width() / picture.width()));
    return QRect(0, 0, int(qint64(picture.width()) * box.height() / picture.height()), box.height());
}

void TRMPicturePaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background comes first because the picture may cover only a part of the box.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const platform::TGraphic* graphic = picture_.Graphic();
    if (graphic == nullptr || picture_.Width() < 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("[无]"));
        return;
    }
    const QRect target = PictureRect(QSize(picture_.Width(), picture_.Height()), size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, graphic->ToImage());
}

TRMPictureEditorForm::TRMPictureEditorForm(QWidget* parent)
    : QDialog(parent), TRMObjEditorForm(nullptr), FPicture(std::make_unique<platform::TPicture>())
{
    setObjectName(QStringLiteral("RMPictureEditorForm"));
    setWindowTitle(QStringLiteral("图片"));
    resize(420, 320);
    // The text begins with a blank and a bracket because Load puts the name of the file kind in
    // front of it to complete the first filter entry.
    FPictureTypes = QStringLiteral(" (*.bmp *.ico *.wmf *.emf *.jpg *.png)|*.bmp;*.ico;*.wmf;*.emf;*.jpg;*.png|"
                                   "所有文件|*.*");
    auto* column = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    btnLoadImage = new QPushButton(QStringLiteral("装入..."), this);
    btnLoadImage->setObjectName(QStringLiteral("btnLoadImage"));
    btnClearImage = new QPushButton(QStringLiteral("清除"), this);
    btnClearImage->setObjectName(QStringLiteral("btnClearImage"));
    btnSaveImage = new QPushButton(QStringLiteral("保存..."), this);
    btnSaveImage->setObjectName(QStringLiteral("btnSaveImage"));
    for (QPushButton* button : {btnLoadImage, btnClearImage, btnSaveImage}) {
        // Push buttons in a dialog answer Enter by default; turning that off keeps Enter from
        // loading, clearing or saving.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent, because the scroll area takes ownership in setWidget. FPicture
    // already exists here, as the initialiser list made it.
    ImagePaintBox = new TRMPicturePaintBox(*FPicture);
    ImagePaintBox->setObjectName(QStringLiteral("ImagePaintBox"));
    ScrollBox1->setWidget(ImagePaintBox);
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    column->addLayout(buttons);
    column->addWidget(ScrollBox1, 1);
    column->addLayout(closing);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLoadImage, &QPushButton::clicked, this, [this] { Load(); });
    connect(btnClearImage, &QPushButton::clicked, this, [this] {
        // This empties the dialog's picture alone; the object loses its own only when the dialog
        // is accepted.
        FPicture->SetGraphic(nullptr);
        ImagePaintBox->update();
    });
    connect(btnSaveImage, &QPushButton::clicked, this, [this] { Save(); });
}

// Defined here, where TPicture is a complete type, because the header only declares it and the
// unique_ptr needs the full type to delete it.
TRMPictureEditorForm::~TRMPictureEditorForm() = default;

void TRMPictureEditorForm::SetPicture(const platform::TPicture& picture)
{
    FPicture->Assign(&picture);
    ImagePaintBox->update();
}

// A null view fails the cast as well and answers Cancel without showing anything.
int TRMPictureEditorForm::ShowEditor(TRMView* view)
{
    auto* pictureView = dynamic_cast<TRMPictureView*>(view);
    if (pictureView == nullptr)
        return platform::mrCancel;
    SetPicture(*pictureView->Picture());
    if (platform::Prompts().ExecDialog(*this) != QDialog::Accepted)
        return platform::mrCancel;
    // The assignment happens on every OK, even when the picture was not touched, so an undo step
    // is asked for then too.
    RMAsOneUndoStep([&] { pictureView->Picture()->Assign(FPicture.get()); });
    return platform::mrOk;
}

int TRMPictureEditorForm::ShowbkPicture(TRMReportPage* page)
{
    if (page == nullptr)
        return platform::mrCancel;
    SetPicture(page->BackPicture());
    if (platform::Prompts().ExecDialog(*this) != QDialog::Accepted)
        return platform::mrCancel;
    RMAsOneUndoStep([&] { page->BackPicture().Assign(FPicture.get()); });
    return platform::mrOk;
}

bool TRMPictureEditorForm::LoadPictureFile(const QString& fileName)
{
    // The file is read into a separate picture, and FPicture is assigned only after all checks
    // have passed. A failed read therefore leaves the shown picture alone.
    auto loaded = std::make_unique<platform::TPicture>();
    try {
        loaded->LoadFromFile(fileName);
    } catch (const platform::Exception& error) {
        SayPictureFault(fileName, error.Message());
        return false;
    } catch (const std::exception& error) {
        SayPictureFault(fileName, QString::fromLocal8Bit(error.what()));
        return false;
    }
    // A file can be read without an error and still yield no graphic or a side below 1; that is
    // reported like a failed read.
    if (loaded->Graphic() == nullptr || loaded->Width() < 1 || loaded->Height() < 1) {
        SayPictureFault(fileName, QStringLiteral("文件中没有图片"));
        return false;
    }
    FPicture->Assign(loaded.get());
    ImagePaintBox->update();
    return true;
}

void TRMPictureEditorForm::Load()
{
    platform::TOpenDialog dialog(nullptr);
    dialog.SetOptions(dialog.Options() | (1u << platform::ofHideReadOnly));
    dialog.SetFilter(QStringLiteral("图片文件") + FPictureTypes);
    // The result is not needed, because LoadPictureFile has already told the user about a failure.
    if (dialog.Execute())
        LoadPictureFile(dialog.FileName());
}

// With no picture, or an empty one, the command ends without a dialog.
void TRMPictureEditorForm::Save()
{
    const platform::TGraphic* graphic = FPicture->Graphic();
    if (graphic == nullptr || graphic->Empty())
        return;
    platform::TSaveDialog dialog(nullptr);
    dialog.SetOptions(dialog.Options() | (1u << platform::ofHideReadOnly));
    for (const TSaveFormat& format : kSaveFormats)
        if (graphic->ClassName() == QLatin1String(format.ClassName)) {
            dialog.SetFilter(QString::fromUtf16(format.Filter));
            dialog.SetDefaultExt(QString::fromLatin1(format.Extension));
        }
    platform::PrepareSaveDialog(dialog, {}, {});
    if (!dialog.Execute())
        return;
    const QString fileName = dialog.FileName();
    try {
        // The graphic writes its own format and receives only the stream. The extension chosen in
        // the dialog therefore changes the file's name, not its content.
        platform::SaveFileAtomically(fileName, [graphic](platform::TStream& stream) { graphic->SaveToStream(stream); });
    } catch (const platform::Exception& error) {
        platform::MessageBox(QStringLiteral("无法保存图片“%1”：%2").arg(fileName, error.Message()),
                             QStringLiteral("图片"), platform::MB_OK | platform::MB_ICONERROR);
    }
}

// Without an image on the clipboard this returns quietly; a message appears only when the reader
// refuses the image, and it names the clipboard in place of a file. As with files, FPicture is
// assigned last.
bool TRMPictureEditorForm::PastePicture()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return false;
    // The clipboard's image is read back through the picture readers, with
    // their limits, as a bitmap file would be.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return false;
    auto pasted = std::make_unique<platform::TPicture>();
    try {
        platform::TMemoryStream stream(bytes);
        pasted->LoadFromStream(stream);
    } catch (const platform::Exception& error) {
        SayPictureFault(QStringLiteral("剪贴板"), error.Message());
        return false;
    }
    FPicture->Assign(pasted.get());
    ImagePaintBox->update();
    return true;
}

// Shift+Insert and Ctrl+V end here even when nothing could be pasted. Other keys go to QDialog,
// which needs them for Enter and Esc.
void TRMPictureEditorForm::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((event->key() == Qt::Key_Insert && mods == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_V && mods == Qt::ControlModifier)) {
        PastePicture();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zivurozuzidev
