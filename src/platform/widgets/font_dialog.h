#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace platform {

class TFont;
class TFontDialog;

// The font dialog the platform shows for TFontDialog: a name, a style, a
// size and, with the effects, strike-out, underline and a colour.
//
// It opens on the font as the template names it: the names templates use for
// faces that are not installed (宋体, Arial, …) are listed beside the
// installed families, so 宋体 is shown as 宋体 and kept as 宋体. The four
// styles are always offered, as drawing thickens or slants a face that lacks
// one. Confirming writes back only what the user changed: picking a colour
// leaves the name, size and style as they were.
class TFontDialogForm : public QDialog {
public:
    explicit TFontDialogForm(const TFontDialog& dialog, QWidget* parent = nullptr);

    // Writes the user's choices into font (the dialog's own font, as a rule).
    void Apply(TFont& font) const;

private:
    void FillNames(const TFontDialog& dialog);
    void NameTyped(const QString& text);
    void ShowSample();
    QString ChosenName() const;
    int ChosenSize() const;
    int ChosenStyleRow() const;

    QLineEdit* nameEdit_ = nullptr;
    QListWidget* names_ = nullptr;
    QListWidget* styles_ = nullptr;
    QLineEdit* sizeEdit_ = nullptr;
    QListWidget* sizes_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* colors_ = nullptr;
    QLabel* sample_ = nullptr;

    // The font as it came, to tell the user's changes from what was shown.
    QString name_;
    int size_ = 0;
    quint8 style_ = 0;
    qint32 color_ = 0;
};

} // namespace platform
