/*
 * Builds the progress window in code and turns a Cancel click into a terminate flag on the report.
 * The constructor makes the controls, loads their texts through FormCreate and records itself as
 * the active form; Init then supplies the report. The build pumps messages as it runs and tests
 * the flag between pages and script statements, so a click stops it at the next test, not at once.
 */
#include "zivurozuzidev/core/engine/progress_form.h"

#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace zivurozuzidev {

namespace {

// Returns a reference, so the constructor and destructor can assign the one shared pointer through
// it.
TRMProgressForm*& ActiveForm()
{
    static TRMProgressForm* form = nullptr;
    return form;
}

} // namespace

TRMProgressForm* RMActiveProgressForm()
{
    return ActiveForm();
}

const platform::TClassInfo& TRMProgressForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMProgressForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMProgressForm::TRMProgressForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMProgressForm"));
    SetBorderStyle(platform::bsDialog);
    SetBorderIcons(platform::biMinimize | platform::biMaximize);
    SetFormStyle(platform::fsStayOnTop);
    SetPosition(platform::poScreenCenter);
    SetClientWidth(278);
    SetClientHeight(113);

    const auto place = [](platform::TControl* control, const char* name, int left, int top, int width, int height) {
        control->SetName(QString::fromLatin1(name));
        control->SetBounds(left, top, width, height);
    };
    Label1 = new platform::TLabel(this);
    Label1->SetParent(this);
    Label1->SetAutoSize(false);
    Label1->SetAlignment(platform::taCenter);
    place(Label1, "Label1", 20, 26, 237, 13);
    Label2 = new platform::TLabel(this);
    Label2->SetParent(this);
    Label2->SetAutoSize(false);
    Label2->SetAlignment(platform::taCenter);
    place(Label2, "Label2", 20, 42, 237, 13);
    btnCancel = new platform::TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(platform::mrCancel);
    place(btnCancel, "btnCancel", 100, 84, 75, 25);
    btnCancel->OnClick = [this](platform::TObject*) { btnCancelClick(); };
    ProgressBar1 = new platform::TProgressBar(this);
    ProgressBar1->SetParent(this);
    place(ProgressBar1, "ProgressBar1", 8, 64, 265, 16);

    // Must follow the creation of btnCancel, whose caption FormCreate sets, and come before
    // AfterConstruction so that the handler is in place.
    OnCreate = [this](platform::TObject*) { FormCreate(); };
    AfterConstruction();
    ActiveForm() = this;
    // A modal window (the preview that prints or exports) blocks the input
    // of every window not its own: the progress window belongs to it, so
    // that its Cancel button and Escape reach it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && Widget() != nullptr) {
        // Asking for winId forces Qt to create the native window; before that windowHandle() can
        // be null.
        Widget()->winId();
        Widget()->windowHandle()->setTransientParent(modal->windowHandle());
    }
}

TRMProgressForm::~TRMProgressForm()
{
    // With forms A then B made, destroying A leaves B active; destroying B first leaves none, not
    // A.
    if (ActiveForm() == this)
        ActiveForm() = nullptr;
}

void TRMProgressForm::FormCreate()
{
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    btnCancel->SetCaption(RMLoadStr(47001));
}

void TRMProgressForm::Init(TRMCustomReport* report, bool showProgressBar)
{
    // Not owned: the report must outlive any click on Cancel.
    report_ = report;
    Label2->SetCaption(QString());
    ProgressBar1->SetVisible(showProgressBar);
}

void TRMProgressForm::btnCancelClick()
{
    // Before Init there is no report, and Cancel just closes the window.
    if (report_ != nullptr)
        report_->SetTerminated(true);
    SetModalResult(platform::mrCancel);
    Close();
}

} // namespace zivurozuzidev
