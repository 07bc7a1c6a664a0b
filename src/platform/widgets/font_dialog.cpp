/*
 * Builds the font dialog by hand from Qt widgets and turns what the user picks into changes to a
 * TFont. The constructor copies the font's values into name_, size_, style_ and color_, fills the
 * controls from them and then connects the signals. Each edit field and its list follow one
 * another, and their changes lead to ShowSample. ShowSample and Apply both read the controls
 * through the Chosen methods, so the sample and the result rest on the same choices. Apply
 * compares those choices with the values copied at the start and sets what differs.
 */
#include "platform/widgets/font_dialog.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_names.h"
#include "platform/graphics/font_resolver.h"
#include "platform/widgets/dialog_texts.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The style rows, regular to bold italic, and the bits each stands for.
constexpr quint8 kStyleBits[] = {0, fsItalic, fsBold, fsBold | fsItalic};
// In the same order as kStyleBits: the row number in the style list is the index into both arrays.
constexpr TDialogText kStyleNames[] = {TDialogText::Regular, TDialogText::Italic, TDialogText::Bold,
                                       TDialogText::BoldItalic};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The colour itself is stored as the item's data in the combo box, so the order here decides what
// is listed first but not what is chosen.
constexpr std::pair<TColor, TDialogText> kBasicColors[] = {
    {clBlack, TDialogText::Black}, {clMaroon, TDialogText::Maroon}, {clGreen, TDialogText::Green},
    {clOlive, TDialogText::Olive}, {clNavy, TDialogText::Navy},     {clPurple, TDialogText::Purple},
    {clTeal, TDialogText::Teal},   {clGray, TDialogText::Gray},     {clSilver, TDialogText::Silver},
    {clRed, TDialogText::Red},     {clLime, TDialogText::Lime},     {clYellow, TDialogText::Yellow},
    {clBlue, TDialogText::Blue},   {clFuchsia, TDialogText::Fuchsia}, {clAqua, TDialogText::Aqua},
    {clWhite, TDialogText::White},
};

QIcon Swatch(TColor color)
{
    QPixmap swatch(12, 12);
    swatch.fill(ColorToQColor(color));
    return QIcon(swatch);
}

QListWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

// The order matters: the font's values are copied before FillNames, which reads name_, and the
// lists get their first selection before their signals are connected, since ShowSample needs
// sample_, which is made last among the controls. dialog.Font() must not be null, as it is
// dereferenced at once.
TFontDialogForm::TFontDialogForm(const TFontDialog& dialog, QWidget* parent)
    : QDialog(parent)
{
    const TFont& font = *dialog.Font();
    name_ = font.Name();
    size_ = font.Size();
    style_ = font.Style();
    color_ = font.Color();
    // Options is a set of bits indexed by the option's ordinal. Without fdEffects the pointers
    // strikeOut_, underline_ and colors_ stay null, and ShowSample and Apply test them for that.
    const bool effects = dialog.Options() & (1u << fdEffects);

    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(DialogText(TDialogText::Font));
    auto* grid = new QGridLayout;
    const auto label = [this, grid](TDialogText text, int column, QWidget* buddy) {
        auto* caption = new QLabel(DialogText(text), this);
        caption->setBuddy(buddy);
        grid->addWidget(caption, 0, column);
    };

    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("FontEdit"));
    names_ = MakeList(this, "FontList");
    FillNames(dialog);
    label(TDialogText::FontName, 0, nameEdit_);
    grid->addWidget(nameEdit_, 1, 0);
    grid->addWidget(names_, 2, 0);

    styles_ = MakeList(this, "StyleList");
    for (TDialogText style : kStyleNames)
        styles_->addItem(DialogText(style));
    // Strike-out and underline are masked away first, as kStyleBits holds just the four mixes of
    // bold and italic. With them left in, an underlined bold font would match no row; masked, it
    // finds row 2.
    const quint8 faceBits = style_ & (fsBold | fsItalic);
    styles_->setCurrentRow(int(std::find(std::begin(kStyleBits), std::end(kStyleBits), faceBits) - kStyleBits));
    label(TDialogText::FontStyle, 1, styles_);
    grid->addWidget(styles_, 2, 1);

    sizeEdit_ = new QLineEdit(QString::number(size_), this);
    sizeEdit_->setObjectName(QStringLiteral("SizeEdit"));
    sizes_ = MakeList(this, "SizeList");
    for (int size : kSizes) {
        sizes_->addItem(QString::number(size));
        // A size outside the list, such as 13, leaves the list without a current row while the
        // edit field still shows it.
        if (size == size_)
            sizes_->setCurrentRow(sizes_->count() - 1);
    }
    label(TDialogText::FontSize, 2, sizeEdit_);
    grid->addWidget(sizeEdit_, 1, 2);
    grid->addWidget(sizes_, 2, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);

    auto* lower = new QHBoxLayout;
    if (effects) {
        auto* group = new QGroupBox(DialogText(TDialogText::Effects), this);
        group->setObjectName(QStringLiteral("EffectsGB"));
        auto* column = new QVBoxLayout(group);
        strikeOut_ = new QCheckBox(DialogText(TDialogText::StrikeOut), group);
        strikeOut_->setObjectName(QStringLiteral("StrikeOutCB"));
        strikeOut_->setChecked(style_ & fsStrikeOut);
        underline_ = new QCheckBox(DialogText(TDialogText::Underline), group);
        underline_->setObjectName(QStringLiteral("UnderlineCB"));
        underline_->setChecked(style_ & fsUnderline);
        colors_ = new QComboBox(group);
        colors_->setObjectName(QStringLiteral("ColorCB"));
        // The resolved colour is used for the comparison, and Apply tests against the same
        // ColorToRGB(color_). That way a colour the user leaves alone counts as unchanged.
        const TColor current = ColorToRGB(color_);
        for (const auto& [color, name] : kBasicColors) {
            colors_->addItem(Swatch(color), DialogText(name), QVariant::fromValue(quint32(color)));
            if (color == current)
                colors_->setCurrentIndex(colors_->count() - 1);
        }
        // A combo box selects its first item by itself, so a colour that matched nothing shows up
        // here as a difference. It then gets an entry of its own, which keeps the font's colour
        // choosable.
        if (colors_->currentData().toUInt() != quint32(current)) {
            colors_->addItem(Swatch(current), DialogText(TDialogText::Custom), QVariant::fromValue(quint32(current)));
            colors_->setCurrentIndex(colors_->count() - 1);
        }
        auto* colorLabel = new QLabel(DialogText(TDialogText::Color), group);
        colorLabel->setBuddy(colors_);
        column->addWidget(strikeOut_);
        column->addWidget(underline_);
        column->addWidget(colorLabel);
        column->addWidget(colors_);
        lower->addWidget(group);
        connect(strikeOut_, &QCheckBox::toggled, this, [this] { ShowSample(); });
        connect(underline_, &QCheckBox::toggled, this, [this] { ShowSample(); });
        connect(colors_, &QComboBox::currentIndexChanged, this, [this] { ShowSample(); });
    }
    auto* sampleGroup = new QGroupBox(DialogText(TDialogText::Sample), this);
    sampleGroup->setObjectName(QStringLiteral("SampleGB"));
    sample_ = new QLabel(DialogText(TDialogText::SampleText), sampleGroup);
    sample_->setObjectName(QStringLiteral("SampleLabel"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(200, 60);
    (new QVBoxLayout(sampleGroup))->addWidget(sample_);
    lower->addWidget(sampleGroup, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(DialogText(TDialogText::Ok), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkB"));
    ok->setDefault(true);
    buttons->addButton(DialogText(TDialogText::Cancel), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelB"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // When the edit field has the focus, the row changed because of what was typed, and writing
    // the full name back would overwrite the user's text in the middle of a word. Picking from the
    // list moves the focus away from the field, so the name is copied then.
    connect(names_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!nameEdit_->hasFocus()) {
            const QSignalBlocker quiet(nameEdit_);
            nameEdit_->setText(text);
        }
        ShowSample();
    });
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& text) { NameTyped(text); });
    connect(styles_, &QListWidget::currentRowChanged, this, [this] { ShowSample(); });
    connect(sizes_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!sizeEdit_->hasFocus()) {
            const QSignalBlocker quiet(sizeEdit_);
            sizeEdit_->setText(text);
        }
        ShowSample();
    });
    // textEdited comes from typing and not from setText, so the two size controls do not chase
    // each other. The list is silenced while its row changes, which is why the sample is refreshed
    // by hand at the end. A typed size that is not listed clears the selection and still counts.
    connect(sizeEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QList<QListWidgetItem*> found = sizes_->findItems(text.trimmed(), Qt::MatchExactly);
        const QSignalBlocker quiet(sizes_);
        if (found.isEmpty())
            sizes_->clearSelection();
        else
            sizes_->setCurrentItem(found.front());
        ShowSample();
    });
    // The signals report later changes only, so the first sample has to be drawn here.
    ShowSample();
}

// Collects the names to offer and selects the font's own. Installed families are left out when
// they start with a dot, are private or fail the dialog's filters.
void TFontDialogForm::FillNames(const TFontDialog& dialog)
{
    const bool fixedOnly = dialog.Options() & (1u << fdFixedPitchOnly);
    const bool scalableOnly = dialog.Options() & (1u << fdScalableOnly);
    const auto fits = [&](const QString& family) {
        return (!fixedOnly || QFontDatabase::isFixedPitch(family))
            && (!scalableOnly || QFontDatabase::isSmoothlyScalable(family));
    };
    QStringList names;
    for (const QString& family : QFontDatabase::families())
        if (!family.startsWith(QLatin1Char('.')) && !QFontDatabase::isPrivateFamily(family) && fits(family))
            names << family;
    // A substituted name is tested by the family that draws it, since the name itself may not be
    // installed and Qt could say nothing about it.
    for (const QString& name : SubstitutedFontNames())
        if (fits(SubstituteFontFamily(name)))
            names << name;
    // The font's own name stays choosable even when nothing here draws it.
    if (!name_.isEmpty())
        names << name_;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // std::unique drops only neighbouring equals, so it has to follow the sort. A font whose own
    // name is also installed would otherwise be listed twice.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names_->addItems(names);
    nameEdit_->setText(name_);
    // The match is exact in case, as names that differ in case alone are separate entries. The
    // item is there whenever name_ is not empty, because it was added above.
    const QList<QListWidgetItem*> found = names_->findItems(name_, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (!found.isEmpty()) {
        names_->setCurrentItem(found.front());
        names_->scrollToItem(found.front(), QAbstractItemView::PositionAtTop);
    }
}

// Moves the list to the first name that starts with the typed text, whatever its case: "ar" can
// land on "Arial" while the field keeps "ar". A new current row refreshes the sample through the
// list's signal; without a match the sample is refreshed directly. Blank text leaves the list
// where it is.
void TFontDialogForm::NameTyped(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return;
    for (int row = 0; row < names_->count(); ++row)
        if (names_->item(row)->text().startsWith(typed, Qt::CaseInsensitive)) {
            names_->setCurrentRow(row);
            names_->scrollToItem(names_->item(row));
            return;
        }
    ShowSample();
}

// The field decides and not the selected row, so a name that is in no list can be chosen. Blank
// text falls back to the name the font came with.
QString TFontDialogForm::ChosenName() const
{
    const QString typed = nameEdit_->text().trimmed();
    return typed.isEmpty() ? name_ : typed;
}

// Text that is no whole number above zero falls back to the size the font came with: "abc", "0"
// and "10.5" all do.
int TFontDialogForm::ChosenSize() const
{
    bool ok = false;
    const int size = sizeEdit_->text().trimmed().toInt(&ok);
    return ok && size > 0 ? size : size_;
}

// A list without a current row reports -1, which becomes row 0, regular, so that the result can
// index kStyleBits.
int TFontDialogForm::ChosenStyleRow() const
{
    return std::max(0, styles_->currentRow());
}

// Draws the sample with the substitute family, as the chosen name may not be installed. The size
// is clamped for the sample alone: a chosen 200 is shown at 72 points, and Apply still writes 200.
void TFontDialogForm::ShowSample()
{
    QFont font(SubstituteFontFamily(ChosenName()));
    font.setPointSize(std::clamp(ChosenSize(), 1, 72));
    const quint8 bits = kStyleBits[ChosenStyleRow()];
    font.setBold(bits & fsBold);
    font.setItalic(bits & fsItalic);
    // Without the effects group the font's own strike-out, underline and colour are shown, since
    // the user has no control to change them.
    font.setUnderline(underline_ != nullptr ? underline_->isChecked() : bool(style_ & fsUnderline));
    font.setStrikeOut(strikeOut_ != nullptr ? strikeOut_->isChecked() : bool(style_ & fsStrikeOut));
    sample_->setFont(font);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText,
                     ColorToQColor(colors_ != nullptr ? TColor(colors_->currentData().toUInt()) : TColor(color_)));
    sample_->setPalette(palette);
}

// Calls a setter of font just for the values that differ from those copied in the constructor.
void TFontDialogForm::Apply(TFont& font) const
{
    if (const QString name = ChosenName(); name != name_)
        font.SetName(name);
    if (const int size = ChosenSize(); size != size_)
        font.SetSize(size);
    // Starts from the original bits so that strike-out and underline survive when there are no
    // boxes for them. Bold and underlined with the Italic row picked becomes italic and
    // underlined.
    quint8 style = (style_ & ~(fsBold | fsItalic)) | kStyleBits[ChosenStyleRow()];
    if (strikeOut_ != nullptr)
        style = strikeOut_->isChecked() ? style | fsStrikeOut : style & ~fsStrikeOut;
    if (underline_ != nullptr)
        style = underline_->isChecked() ? style | fsUnderline : style & ~fsUnderline;
    if (style != style_)
        font.SetStyle(style);
    // The list holds resolved colours, so color_ is resolved too before comparing. Comparing it as
    // it came could replace an untouched colour by its resolved value.
    if (colors_ != nullptr)
        if (const TColor color(colors_->currentData().toUInt()); color != ColorToRGB(color_))
            font.SetColor(color);
}

} // namespace platform
