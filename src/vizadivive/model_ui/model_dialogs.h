#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The two small modal dialogs of the report model: the password asked for
// when a template carries one, and the choice offered when an inherited
// report and its parent template hold objects of the same name. Controls
// carry their documented names as object names; captions come from the
// resource table.
namespace vizadivive {

class TfrxPasswordForm : public QDialog {
public:
    explicit TfrxPasswordForm(QWidget* parent = nullptr);

    QLabel* PasswordL;
    QLabel* Image1;
    QLineEdit* PasswordE;
    QPushButton* OkB;
    QPushButton* CancelB;

private:
    void FormCreate();
};

// A 32 x 32 box that shows the first image of its list on its own colour.
class TfrxImagePaintBox : public QWidget {
public:
    explicit TfrxImagePaintBox(const QList<QPixmap>& images, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QList<QPixmap>& images_;
};

class TfrxInheritErrorForm : public QDialog {
public:
    explicit TfrxInheritErrorForm(QWidget* parent = nullptr);

    QList<QPixmap> ImageList1;
    QLabel* MessageL;
    TfrxImagePaintBox* PaintBox1;
    QRadioButton* DeleteRB;
    QRadioButton* RenameRB;
    QPushButton* OkB;
    QPushButton* CancelB;

private:
    void FormCreate();
};

} // namespace vizadivive
