#pragma once

#include <QDialog>
#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// What the editor dialogs share: the designer they serve, their OK and
// Cancel buttons, help on F1 and the number fields read before OK writes.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxReport;

// The designer of the object's report, or none.
TfrxCustomDesigner* frxDesignerOf(const TfrxComponent* object);
// The designer window among owner and its parents, or none.
TfrxCustomDesigner* frxDesignerOfOwner(const QWidget* owner);
TfrxReport* frxReportOf(const TfrxCustomDesigner* designer);

// A modal editor dialog named after its class ("TfrxPageEditorForm" is
// named "PageEditorForm"); F1 opens the help topic of that class.
class TfrxEditorDialog : public QDialog {
public:
    TfrxEditorDialog(QWidget* owner, const char* className, const QString& caption);

    // The designer window the dialog works for: the owner's when it is one.
    TfrxCustomDesigner* Designer() const { return designer_; }
    void SetDesigner(TfrxCustomDesigner* value) { designer_ = value; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Asks the designer for an expression from text; empty when cancelled.
    QString AskExpression(const QString& text) const;
    // OK ("OKB", the default button) and Cancel ("CancelB") at the bottom right.
    void AddButtons(QBoxLayout& layout);

private:
    QString className_;
    TfrxCustomDesigner* designer_;
};

QLabel* frxNamedLabel(const char* name, const QString& text, QWidget* parent);
QPushButton* frxNamedButton(const char* name, const QString& text, QWidget* parent);
// A tool button with a designer button image and a hint.
QToolButton* frxToolButton(const char* name, int glyph, const QString& hint, QWidget* parent);
// The text of a numeric designer key, or fallback while the table has none.
QString frxKeyText(int key, const char* fallback);

// The number in edit, or false after showing the conversion message with
// the edit focused and its text selected.
bool frxReadFloat(QLineEdit& edit, double& value);
bool frxReadInteger(QLineEdit& edit, int& value);

// Puts the editor dialogs behind the entries the component and property
// editors open them through.
void frxEditorDialogsStartup();

// The root element of an XML file, or an empty name when it cannot be read;
// the list editors check it before a load replaces their working list.
QString frxXmlRootName(const QString& fileName);

} // namespace vizadivive
