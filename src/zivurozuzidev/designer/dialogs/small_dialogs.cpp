/*
 * Holds the dialogs for a report's information, the designer's options and a new template,
 * together with the two functions that run the last two for the designer. Each dialog works on its
 * own controls, and the caller's values are written only after it was accepted. For the options,
 * RMShowDesignerOptions fills the form, accept refuses to close while a grid size is wrong, and
 * the values are then read back. For a template, RMSaveAsTemplate takes the note and the bitmap
 * from the form and passes them to the report.
 */
#include "zivurozuzidev/designer/dialogs/small_dialogs.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

void SetDialogFont(QDialog& dialog)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    dialog.setFont(font);
}

// A box filled with a colour.
class TColorBox : public QWidget {
public:
    // The colour is held by reference, so the box shows a later change of the variable at its next
    // paint. The variable must live as long as the box is painted.
    TColorBox(const platform::TColor& color, QWidget* parent) : QWidget(parent), color_(color)
    {
        setFixedSize(40, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), platform::ColorToQColor(color_));
        painter.setPen(Qt::gray);
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height. Taking
        // one off each keeps it inside: the 40 x 20 box is outlined from 0 to 39 and from 0 to 19.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const platform::TColor& color_;
};

} // namespace

// --- report information -------------------------------------------------------

TRMReportProperty::TRMReportProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMReportProperty"));
    setWindowTitle(QStringLiteral("报表属性"));
    SetDialogFont(*this);
    auto* group = RMNamed(new QGroupBox(this), QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(group);
    edtTitle = RMNamed(new QLineEdit(group), QStringLiteral("edtTitle"));
    edtAuthor = RMNamed(new QLineEdit(group), QStringLiteral("edtAuthor"));
    edtCompany = RMNamed(new QLineEdit(group), QStringLiteral("edtCompany"));
    edtCopyRight = RMNamed(new QLineEdit(group), QStringLiteral("edtCopyRight"));
    memComment = RMNamed(new platform::TPlainTextBox(group), QStringLiteral("memComment"));
    memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->addRow(RMNamed(new QLabel(QStringLiteral("标题:"), group), QStringLiteral("lblTitle")), edtTitle);
    form->addRow(RMNamed(new QLabel(QStringLiteral("作者:"), group), QStringLiteral("lblAuthor")), edtAuthor);
    form->addRow(RMNamed(new QLabel(QStringLiteral("公司:"), group), QStringLiteral("lblCompany")), edtCompany);
    form->addRow(RMNamed(new QLabel(QStringLiteral("版权:"), group), QStringLiteral("lblCopyRight")), edtCopyRight);
    form->addRow(RMNamed(new QLabel(QStringLiteral("描述:"), group), QStringLiteral("lblComment")), memComment);
    auto* column = new QVBoxLayout(this);
    column->addWidget(group, 1);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
}

// ReportInfo is both input and result. The caller sets it before the call, and after Cancel it
// still holds what was set.
bool TRMReportProperty::Execute()
{
    edtTitle->setText(ReportInfo.Title);
    edtAuthor->setText(ReportInfo.Author);
    edtCompany->setText(ReportInfo.Company);
    edtCopyRight->setText(ReportInfo.CopyRight);
    memComment->setPlainText(ReportInfo.Comment);
    if (platform::Prompts().ExecDialog(*this) != QDialog::Accepted)
        return false;
    // The values are matched by position, so their order must follow the order of the fields in
    // the structure.
    ReportInfo = {edtTitle->text(), edtAuthor->text(), edtCompany->text(), edtCopyRight->text(),
                  memComment->toPlainText()};
    return true;
}

// --- designer options ---------------------------------------------------------

TRMDesOptionsForm::TRMDesOptionsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMDesOptionsForm"));
    setWindowTitle(QStringLiteral("选项"));
    SetDialogFont(*this);
    auto* grid = RMNamed(new QGroupBox(QStringLiteral("栅格&&报表单位"), this), QStringLiteral("GroupBox1"));
    auto* units = new QGridLayout(grid);
    units->addWidget(RMNamed(new QLabel(QStringLiteral("类型"), grid), QStringLiteral("Label1")), 0, 0);
    units->addWidget(RMNamed(new QLabel(QStringLiteral("大小"), grid), QStringLiteral("Label2")), 0, 1);
    chkCM = RMNamed(new QRadioButton(QStringLiteral("毫米"), grid), QStringLiteral("chkCM"));
    chkIN = RMNamed(new QRadioButton(QStringLiteral("英寸"), grid), QStringLiteral("chkIN"));
    chkPT = RMNamed(new QRadioButton(QStringLiteral("象素"), grid), QStringLiteral("chkPT"));
    edtCM = RMNamed(new QLineEdit(grid), QStringLiteral("edtCM"));
    edtIN = RMNamed(new QLineEdit(grid), QStringLiteral("edtIN"));
    edtPT = RMNamed(new QLineEdit(grid), QStringLiteral("edtPT"));
    edtDialogForm = RMNamed(new QLineEdit(grid), QStringLiteral("edtDialogForm"));
    // Each row ties a unit's radio button to its size and its unit label. The buttons share one
    // parent, which makes Qt keep them exclusive.
    const struct {
        QRadioButton* radio;
        QLineEdit* edit;
        const char* label;
        const char* unit;
    } rows[] = {{chkCM, edtCM, "Label13", "厘米"}, {chkIN, edtIN, "Label14", "英寸"}, {chkPT, edtPT, "Label15", "象素"}};
    // Row 0 holds the headings. After three units the counter stands at 4, so the dialog form's
    // size goes to row 4 and the two check boxes to rows 5 and 6.
    int row = 1;
    for (const auto& r : rows) {
        units->addWidget(r.radio, row, 0);
        units->addWidget(r.edit, row, 1);
        units->addWidget(RMNamed(new QLabel(QString::fromUtf8(r.unit), grid), QString::fromLatin1(r.label)), row, 2);
        ++row;
    }
    units->addWidget(RMNamed(new QLabel(QStringLiteral("对话框窗体"), grid), QStringLiteral("Label3")), row, 0);
    units->addWidget(edtDialogForm, row, 1);
    units->addWidget(RMNamed(new QLabel(QStringLiteral("象素"), grid), QStringLiteral("Label16")), row, 2);
    CB1 = RMNamed(new QCheckBox(QStringLiteral("显示栅格"), grid), QStringLiteral("CB1"));
    CB2 = RMNamed(new QCheckBox(QStringLiteral("栅格对齐"), grid), QStringLiteral("CB2"));
    units->addWidget(CB1, row + 1, 0, 1, 3);
    units->addWidget(CB2, row + 2, 0, 1, 3);

    auto* colors = RMNamed(new QGroupBox(QStringLiteral("颜色"), this), QStringLiteral("GroupBox2"));
    auto* colorGrid = new QGridLayout(colors);
    btnWorkSpaceColor = RMNamed(new QPushButton(QStringLiteral("工作区"), colors), QStringLiteral("btnWorkSpaceColor"));
    // The box is bound to the form's own member. RMShowDesignerOptions can therefore set the
    // colour after construction and still have it shown.
    pnbWorkSpace = RMNamed(new TColorBox(WorkSpaceColor, colors), QStringLiteral("pnbWorkSpace"));
    btnInspColor = RMNamed(new QPushButton(QStringLiteral("对象查看器"), colors), QStringLiteral("btnInspColor"));
    pnbInsp = RMNamed(new TColorBox(InspColor, colors), QStringLiteral("pnbInsp"));
    colorGrid->addWidget(btnWorkSpaceColor, 0, 0);
    colorGrid->addWidget(pnbWorkSpace, 0, 1);
    colorGrid->addWidget(btnInspColor, 1, 0);
    colorGrid->addWidget(pnbInsp, 1, 1);
    // The colour comes in by reference and is the form's member, so choosing one changes the form
    // and not yet the caller's values. Leaving the colour dialog without a choice changes nothing.
    const auto pick = [this](platform::TColor& color, QWidget* box) {
        platform::TColorDialog dialog(nullptr);
        dialog.SetColor(color);
        if (dialog.Execute()) {
            color = dialog.Color();
            box->update();
        }
    };
    connect(btnWorkSpaceColor, &QPushButton::clicked, this, [this, pick] { pick(WorkSpaceColor, pnbWorkSpace); });
    connect(btnInspColor, &QPushButton::clicked, this, [this, pick] { pick(InspColor, pnbInsp); });

    auto* other = RMNamed(new QGroupBox(QStringLiteral("Other"), this), QStringLiteral("GroupBox5"));
    auto* otherColumn = new QVBoxLayout(other);
    CB5 = RMNamed(new QCheckBox(QStringLiteral("显示band标题"), other), QStringLiteral("CB5"));
    CB7 = RMNamed(new QCheckBox(QStringLiteral("显示本地化的属性名称"), other), QStringLiteral("CB7"));
    chkShowDropDownField =
        RMNamed(new QCheckBox(QStringLiteral("显示下拉字段列表"), other), QStringLiteral("chkShowDropDownField"));
    chkAutoOpenLastFile =
        RMNamed(new QCheckBox(QStringLiteral("自动打开上次的报表"), other), QStringLiteral("chkAutoOpenLastFile"));
    for (QCheckBox* box : {CB5, CB7, chkShowDropDownField, chkAutoOpenLastFile})
        otherColumn->addWidget(box);

    auto* right = new QVBoxLayout;
    right->addWidget(colors);
    right->addWidget(other);
    auto* top = new QHBoxLayout;
    top->addWidget(grid);
    top->addLayout(right);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
}

// Thousandths of a millimetre have no button of their own and are shown under the centimetre one.
// If that button is still chosen, the previous unit is returned, so pressing OK does not turn such
// a setting into centimetres. Any other previous unit gives centimetres here.
TRMUnitType TRMDesOptionsForm::ChosenUnit(TRMUnitType previous) const
{
    if (chkIN->isChecked())
        return TRMUnitType::rmutInches;
    if (chkPT->isChecked())
        return TRMUnitType::rmutScreenPixels;
    return previous == TRMUnitType::rmutMMThousandths ? previous : TRMUnitType::rmutCentimeters;
}

void TRMDesOptionsForm::ShowUnit(TRMUnitType unit)
{
    switch (unit) {
    case TRMUnitType::rmutInches: chkIN->setChecked(true); break;
    case TRMUnitType::rmutScreenPixels: chkPT->setChecked(true); break;
    // Takes centimetres as well as thousandths of a millimetre; ChosenUnit undoes this merging.
    default: chkCM->setChecked(true); break;
    }
}

// Returns the message for the first wrong size in table order, or an empty string when all of them
// pass. The factor turns a size into pixels for the page check: at 96 pixels per inch a centimetre
// is about 37.8 pixels, so a grid of 30 cm is about 1134 pixels and fails against a limit of 1000.
QString TRMDesOptionsForm::GridSizeFault() const
{
    const struct {
        QLineEdit* edit;
        const char* name;
        double pixelsPerUnit;
        bool whole;
    } sizes[] = {
        {edtCM, "厘米栅格", RMScreenPixelsPerInch / 2.54, false},
        {edtIN, "英寸栅格", RMScreenPixelsPerInch, false},
        {edtPT, "象素栅格", 1, true},
        {edtDialogForm, "对话框窗体栅格", 1, true},
    };
    // The sizes are written and read in the process's number format.
    const QLocale locale;
    for (const auto& size : sizes) {
        const QString text = size.edit->text().trimmed();
        bool ok = false;
        // Pixel sizes are parsed as whole numbers, so "1.5" is refused there while the centimetre
        // and inch rows accept a fraction. An empty field fails to parse and is reported in the
        // same way.
        const double value = size.whole ? locale.toInt(text, &ok) : locale.toDouble(text, &ok);
        const QString name = QString::fromUtf8(size.name);
        // A not-a-number value would slip through both comparisons below, as every comparison with
        // it is false.
        if (!ok || !std::isfinite(value))
            return QStringLiteral("%1的大小“%2”不是数字。").arg(name, text);
        if (value <= 0)
            return QStringLiteral("%1的大小必须大于 0。").arg(name);
        // A limit of 0 or less switches the page check off.
        if (PageLimitPixels > 0 && value * size.pixelsPerUnit > PageLimitPixels)
            return QStringLiteral("%1的大小“%2”超出了页面。").arg(name, text);
    }
    return QString();
}

// Stays open with the entries as typed when a size is wrong. A caller that gets Accepted therefore
// knows the sizes have passed GridSizeFault.
void TRMDesOptionsForm::accept()
{
    const QString fault = GridSizeFault();
    if (!fault.isEmpty()) {
        platform::MessageBox(fault, windowTitle(), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}

// --- new template -------------------------------------------------------------

TRMTemplNewForm::TRMTemplNewForm(QWidget* parent)
    : QDialog(parent), picture_(std::make_unique<platform::TPicture>())
{
    setObjectName(QStringLiteral("RMTemplNewForm"));
    setWindowTitle(QStringLiteral("新建报表模板"));
    SetDialogFont(*this);
    Memo1 = RMNamed(new platform::TPlainTextBox(this), QStringLiteral("Memo1"));
    auto* group = RMNamed(new QGroupBox(QStringLiteral("图标"), this), QStringLiteral("GroupBox2"));
    auto* panel = RMNamed(new QWidget(group), QStringLiteral("Panel1"));
    panel->setFixedSize(88, 89);
    Image1 = RMNamed(new QLabel(panel), QStringLiteral("Image1"));
    // The panel has no layout, so the label is placed by hand and must repeat the panel's fixed
    // size.
    Image1->setGeometry(0, 0, 88, 89);
    Image1->setAlignment(Qt::AlignCenter);
    btnOpenBMPFile = RMNamed(new QPushButton(QStringLiteral("文件(&F)..."), group), QStringLiteral("btnOpenBMPFile"));
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->addWidget(panel, 0, Qt::AlignHCenter);
    groupColumn->addWidget(btnOpenBMPFile);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* noteLabel = RMNamed(new QLabel(QStringLiteral("注释(&C)"), this), QStringLiteral("Label1"));
    // The buddy makes the label's shortcut, Alt+C, move the focus to the note.
    noteLabel->setBuddy(Memo1);
    left->addWidget(noteLabel);
    left->addWidget(Memo1, 1);
    row->addLayout(left, 1);
    row->addWidget(group);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
    connect(btnOpenBMPFile, &QPushButton::clicked, this, [this] {
        platform::TOpenDialog dialog(nullptr);
        dialog.SetFilter(QStringLiteral("位图文件(*.bmp) (*.bmp)|*.bmp"));
        if (dialog.Execute())
            LoadBitmap(dialog.FileName());
    });
}

TRMTemplNewForm::~TRMTemplNewForm() = default;

// Every run starts from an empty note and an empty picture, so nothing from an earlier run of the
// same form gets into the next template.
bool TRMTemplNewForm::Execute()
{
    Memo1->clear();
    picture_ = std::make_unique<platform::TPicture>();
    // Needed after the replacement above, because the label holds its own pixmap and would go on
    // showing the old one.
    ShowPicture();
    Memo1->setFocus();
    return platform::Prompts().ExecDialog(*this) == QDialog::Accepted;
}

// A failure here also discards the picture chosen before, unlike in the picture editor. What the
// label shows after the message is then what will be saved: no icon.
bool TRMTemplNewForm::LoadBitmap(const QString& fileName)
{
    auto loaded = std::make_unique<platform::TPicture>();
    QString fault;
    try {
        loaded->LoadFromFile(fileName);
    } catch (const platform::Exception& error) {
        fault = error.Message();
    } catch (const std::exception& error) {
        fault = QString::fromLocal8Bit(error.what());
    }
    // A null graphic fails this cast too, so a file without any picture is caught along with one
    // of another graphic class. RMSaveAsTemplate relies on this, as it takes only a TBitmap from
    // the form.
    if (fault.isEmpty() && dynamic_cast<const platform::TBitmap*>(loaded->Graphic()) == nullptr)
        fault = QStringLiteral("文件中没有位图");
    if (!fault.isEmpty()) {
        // Cleared and redrawn before the message, so the dialog behind it already shows the empty
        // icon.
        picture_ = std::make_unique<platform::TPicture>();
        ShowPicture();
        platform::MessageBox(QStringLiteral("无法读取图片文件“%1”：%2").arg(fileName, fault), windowTitle(),
                             platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    picture_ = std::move(loaded);
    ShowPicture();
    return true;
}

// Must follow every replacement of picture_. Without a graphic an empty pixmap clears the label.
void TRMTemplNewForm::ShowPicture()
{
    const platform::TGraphic* graphic = picture_->Graphic();
    Image1->setPixmap(graphic != nullptr ? QPixmap::fromImage(graphic->ToImage()) : QPixmap());
}

// --- the designer's commands --------------------------------------------------

bool RMShowDesignerOptions(TRMDesignerOptionValues& values)
{
    TRMDesOptionsForm form;
    // The stored number is checked before the cast, so the enumeration never receives a value
    // outside 0 to 3; a stored 7, for instance, opens the dialog in centimetres.
    const TRMUnitType unit =
        values.Unit >= 0 && values.Unit <= 3 ? TRMUnitType(values.Unit) : TRMUnitType::rmutCentimeters;
    form.ShowUnit(unit);
    form.edtCM->setText(values.GridSizeCM);
    form.edtIN->setText(values.GridSizeIN);
    form.edtPT->setText(values.GridSizePT);
    form.edtDialogForm->setText(values.GridSizeDialogForm);
    form.CB1->setChecked(values.ShowGrid);
    form.CB2->setChecked(values.GridAlign);
    form.CB5->setChecked(values.ShowBandTitles);
    form.CB7->setChecked(values.LocalizedPropertyNames);
    form.chkShowDropDownField->setChecked(values.ShowDropDownField);
    form.chkAutoOpenLastFile->setChecked(values.AutoOpenLastFile);
    form.WorkSpaceColor = platform::TColor(values.WorkSpaceColor);
    form.InspColor = platform::TColor(values.InspFormColor);
    // Has to be set before the dialog runs, because accept uses it to judge the grid sizes.
    form.PageLimitPixels = values.PageLimitPixels;
    // Nothing has been written to values up to here, so Cancel leaves them exactly as they came
    // in.
    if (platform::Prompts().ExecDialog(form) != QDialog::Accepted)
        return false;
    // ChosenUnit gets the checked unit and not the raw number, so a value that was out of range is
    // replaced by a valid one on OK.
    values.Unit = int(form.ChosenUnit(unit));
    values.GridSizeCM = form.edtCM->text();
    values.GridSizeIN = form.edtIN->text();
    values.GridSizePT = form.edtPT->text();
    values.GridSizeDialogForm = form.edtDialogForm->text();
    values.ShowGrid = form.CB1->isChecked();
    values.GridAlign = form.CB2->isChecked();
    values.ShowBandTitles = form.CB5->isChecked();
    values.LocalizedPropertyNames = form.CB7->isChecked();
    values.ShowDropDownField = form.chkShowDropDownField->isChecked();
    values.AutoOpenLastFile = form.chkAutoOpenLastFile->isChecked();
    values.WorkSpaceColor = qint32(form.WorkSpaceColor);
    values.InspFormColor = qint32(form.InspColor);
    return true;
}

// False means the user cancelled and no template was written.
bool RMSaveAsTemplate(TRMDesignerForm& designer, const QString& fileName)
{
    TRMTemplNewForm form(&designer);
    if (!form.Execute())
        return false;
    platform::TStringList description;
    description.SetText(form.Memo1->toPlainText());
    // Null when no icon was chosen, and passed on as null. The bitmap belongs to the form, which
    // must therefore stay alive until SaveTemplate has returned.
    const auto* bitmap = dynamic_cast<const platform::TBitmap*>(form.Picture().Graphic());
    designer.Report()->SaveTemplate(fileName, &description, bitmap);
    return true;
}

} // namespace zivurozuzidev
