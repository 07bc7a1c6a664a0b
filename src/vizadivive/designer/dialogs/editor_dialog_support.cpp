/*
 * Gives the editor dialogs a common base and small helpers. The base constructor walks up from the
 * owner to find the designer, which AskExpression later uses; SetDesigner can replace it. Captions
 * go through a text table with a built-in fallback, and widgets get object names by which they can
 * be found. The number readers turn a conversion exception into a false result, so a dialog can
 * stop before it writes anything.
 */
#include "vizadivive/designer/dialogs/editor_dialog_support.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/regular_file.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QBoxLayout>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QXmlStreamReader>

namespace vizadivive {

TfrxCustomDesigner* frxDesignerOf(const TfrxComponent* object)
{
    // A null object, an object without a report and a report of another type all end as null here,
    // so callers need one check.
    auto* report = object == nullptr ? nullptr : dynamic_cast<TfrxReport*>(object->Report());
    return report == nullptr ? nullptr : report->Designer();
}

TfrxCustomDesigner* frxDesignerOfOwner(const QWidget* owner)
{
    // Starts at owner itself and goes outwards, so the nearest designer wins. The const_cast is
    // there because the result is not const; the widget is not changed here.
    for (const QWidget* w = owner; w != nullptr; w = w->parentWidget())
        if (auto* designer = dynamic_cast<TfrxCustomDesigner*>(const_cast<QWidget*>(w)))
            return designer;
    return nullptr;
}

TfrxReport* frxReportOf(const TfrxCustomDesigner* designer)
{
    return designer == nullptr ? nullptr : dynamic_cast<TfrxReport*>(designer->Report());
}

QString frxKeyText(int key, const char* fallback)
{
    // The table is keyed by text, so the number is looked up as its decimal digits: key 1 becomes
    // "1".
    return frxDesignerText(QString::number(key), QString::fromUtf8(fallback));
}

TfrxEditorDialog::TfrxEditorDialog(QWidget* owner, const char* className, const QString& caption)
    : QDialog(owner), className_(QLatin1String(className)), designer_(frxDesignerOfOwner(owner))
{
    // Drops the first four characters without looking at them, so a class name must carry a
    // four-letter prefix. The full name stays in className_ as the help topic.
    setObjectName(className_.mid(4));
    setWindowTitle(caption);
}

void TfrxEditorDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(className_);
        return;
    }
    // Other keys must reach QDialog, which handles Enter and Escape.
    QDialog::keyPressEvent(event);
}

QString TfrxEditorDialog::AskExpression(const QString& text) const
{
    // Without a designer the result is empty, the same as a cancelled request, so callers handle
    // both alike.
    return designer_ == nullptr ? QString() : designer_->InsertExpression(text);
}

void TfrxEditorDialog::AddButtons(QBoxLayout& layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = frxNamedButton("OKB", frxKeyText(1, "OK"), this);
    // Enter in a field presses this button, as frxNamedButton takes the automatic default away
    // from the others.
    ok->setDefault(true);
    QPushButton* cancel = frxNamedButton("CancelB", frxKeyText(2, "Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
}

QLabel* frxNamedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* frxNamedButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Inside a dialog Qt makes push buttons auto-default, so a focused one would take Enter from
    // OK.
    button->setAutoDefault(false);
    return button;
}

QToolButton* frxToolButton(const char* name, int glyph, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    platform::TImageList* images = frxResources().MainButtonImages();
    // An index outside the list, or no list at all, shows the hint as text so the button is not
    // blank. With 10 images, 9 is the last valid glyph and 10 gives text.
    if (images != nullptr && glyph >= 0 && glyph < images->Count())
        button->setIcon(QIcon(QPixmap::fromImage(images->Image(glyph))));
    else
        button->setText(hint);
    return button;
}

QString frxXmlRootName(const QString& fileName)
{
    QFile file(fileName);
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    // atEnd() also turns true on a parse error, so a malformed file ends the loop and gives an
    // empty name. Reading stops at the first element, so whatever follows the root's start tag is
    // not checked.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    return {};
}

namespace {

void ShowConversionError(QLineEdit& edit, const QString& message)
{
    edit.setFocus();
    edit.selectAll();
    frxDesignerPrompts().ErrorMessage(message);
}

} // namespace

bool frxReadFloat(QLineEdit& edit, double& value)
{
    try {
        // A failed conversion throws before the assignment, so value keeps what it held.
        value = frxTextToFloat(edit.text());
        return true;
    } catch (const platform::EConvertError& e) {
        ShowConversionError(edit, e.Message());
        return false;
    }
}

bool frxReadInteger(QLineEdit& edit, int& value)
{
    try {
        // Surrounding blanks are dropped first: " 12 " reads as 12.
        value = platform::StrToInt(edit.text().trimmed());
        return true;
    } catch (const platform::EConvertError& e) {
        ShowConversionError(edit, e.Message());
        return false;
    }
}

} // namespace vizadivive
