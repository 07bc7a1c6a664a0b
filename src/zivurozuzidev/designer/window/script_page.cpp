#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/window/code_completion.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/designer/window/page_tabs.h"
#include "zivurozuzidev/designer/window/script_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

// The window's script page on tab 0: the code editor over the report's
// script and the error panel of the last run's script error.
namespace zivurozuzidev {

namespace {

// The script an empty text stands for.
const QString kScriptSkeleton = QStringLiteral(
    "unit Report;\n\ninterface\n\nimplementation\n\nprocedure Main;\nbegin\n\nend;\n\nend.");

} // namespace

void TRMDesignerForm::BuildScriptPage(QVBoxLayout& column)
{
    FCodeMemo = new TRMSynEditor(column.parentWidget());
    FCodeMemo->hide();
    column.addWidget(FCodeMemo, 1);
    FErrorMsgPan = new QFrame(column.parentWidget());
    FErrorMsgPan->setObjectName(QStringLiteral("FErrorMsgPan"));
    FErrorMsgPan->setFrameShape(QFrame::Panel);
    FErrorMsgPan->setFrameShadow(QFrame::Sunken);
    FErrorMsgPan->setFixedHeight(28);
    auto* panel = new QVBoxLayout(FErrorMsgPan);
    panel->setContentsMargins(2, 1, 2, 1);
    FErrorMsg = new QLabel(FErrorMsgPan);
    FErrorMsg->setObjectName(QStringLiteral("FErrorMsg"));
    FErrorMsg->setWordWrap(true);
    FErrorMsg->setStyleSheet(QStringLiteral("color: #800000;"));
    panel->addWidget(FErrorMsg);
    FErrorMsgPan->hide();
    column.addWidget(FErrorMsgPan);

    QObject::connect(FCodeMemo, &QsciScintilla::textChanged, this, [this] {
        if (settingScript_)
            return;
        SetModified(true);
        EnableControls();
    });
    QObject::connect(FCodeMemo, &QsciScintilla::cursorPositionChanged, this, [this] {
        if (!settingScript_)
            ShowPosition();
    });
    // Cut, copy and paste follow the script's selection and the clipboard.
    QObject::connect(FCodeMemo, &QsciScintilla::selectionChanged, this, [this] {
        if (!settingScript_ && !FBusy && FTab1 != nullptr && FTab1->currentIndex() == 0)
            EnableControls();
    });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!FBusy && FTab1 != nullptr && ToolbarStandard != nullptr)
            EnableControls();
    });
    // Only a field of the insert-fields window may be dropped.
    FCodeMemo->OnDragOver = [](const QMimeData& data) {
        return data.hasFormat(QString::fromLatin1(RMFieldReferenceMimeType));
    };
    FCodeMemo->OnDragDrop = [this](const QMimeData& data) { DropField(data); };
    // The editor owns its completion list; it lists from the report being
    // designed, whichever that is at the time.
    new TRMCompletionList(*FCodeMemo, [this] { return Report(); });
}

void TRMDesignerForm::ShowScriptPage(bool shown)
{
    if (pageArea_ != nullptr)
        pageArea_->setVisible(!shown);
    FCodeMemo->setVisible(shown);
    FErrorMsgPan->setVisible(shown && !FErrorMsg->text().isEmpty());
    if (shown && isVisible())
        FCodeMemo->setFocus();
    // Hidden, the script keeps the focus when Qt finds no other widget to
    // take it, and the keys meant for the page would edit the script unseen.
    const QWidget* focus = QApplication::focusWidget();
    if (!shown && focus != nullptr && (focus == FCodeMemo || FCodeMemo->isAncestorOf(focus))) {
        Editor_SetFocus();
        if (FCodeMemo->hasFocus() || FCodeMemo->isAncestorOf(QApplication::focusWidget()))
            FCodeMemo->clearFocus();
    }
}

void TRMDesignerForm::DropField(const QMimeData& data)
{
    const QString field = QString::fromUtf8(data.data(QString::fromLatin1(RMFieldReferenceMimeType)));
    if (field.isEmpty())
        return;
    // A line break would end the string literal in the middle.
    if (field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        RMRefuseFieldReference(field);
        return;
    }
    FCodeMemo->SetSelText(RMScriptGetValue(field));
}

QString TRMDesignerForm::GetEditorScriptText()
{
    return FCodeMemo->Text();
}

void TRMDesignerForm::SetEditorScriptText(const QString& value)
{
    settingScript_ = true;
    FCodeMemo->setReadOnly(false);
    FCodeMemo->SetText(value.isEmpty() ? kScriptSkeleton : value);
    FCodeMemo->setReadOnly((DesignerRestrictions() & RMDesignerRestrictionBit(rmdtDontEditScript)) != 0);
    settingScript_ = false;
}

platform::TStrings* TRMDesignerForm::GetEditorScript()
{
    script_->SetText(GetEditorScriptText());
    return script_.get();
}

void TRMDesignerForm::SetEditorScript(platform::TStrings* value)
{
    if (value != nullptr)
        SetEditorScriptText(value->Text());
}

int TRMDesignerForm::GetEditorScriptPos()
{
    return FCodeMemo->SelStart();
}

void TRMDesignerForm::SetEditorScriptPos(int value)
{
    if (value != FCodeMemo->SelStart()) {
        const bool busy = FInspBusy;
        FInspBusy = true;
        FCodeMemo->SetSelStart(value);
        FInspBusy = busy;
    }
    if (FTab1->currentIndex() != 0)
        FTab1->setCurrentIndex(0);
    else
        ShowScriptPage(true);
}

void TRMDesignerForm::StoreEditorScript()
{
    if (!FCodeMemo->isReadOnly())
        Report()->Script()->SetText(GetEditorScriptText());
}

void TRMDesignerForm::ClearScriptError()
{
    FScriptErrorText.clear();
    FScriptErrorShown = false;
    FErrorMsg->clear();
    FErrorMsgPan->hide();
}

} // namespace zivurozuzidev
