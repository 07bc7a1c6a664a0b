/*
 * Builds the font list, the base that the page toolbars share, and the text and border toolbars. A
 * toolbar's constructor creates its controls between the base constructor's BeginUpdate and
 * Finish, and sends nearly all of their events to the designer form's DoClick with the control as
 * sender. For a combo box the sender is the panel around it, because the panel carries the tag. In
 * the other direction, ShowSelection and Refresh set the controls from what is selected. The
 * highlight button stands apart and opens its dialog itself.
 */
#include "zivurozuzidev/designer/page/designer_toolbars.h"

#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace zivurozuzidev {

namespace {

// Shared by buttons, separators, panels and the finished toolbar, so that a row lines up.
constexpr int kButtonHeight = 23;

// The first characters of a hint stand for the button's picture.
QString ShortText(const QString& hint)
{
    // "左框线" becomes "左框"; a hint of fewer than two characters comes back whole.
    return hint.left(2);
}

} // namespace

namespace {

constexpr int kFontPreviewPixels = 21; // size 16 at 96 pixels per inch
constexpr int kNoMarkWidth = 15;
constexpr int kFontListWidth = 240;
constexpr int kFontListRows = 18;

// The open list's items: the kind mark, then the family in its own face.
class TFontItemDelegate : public QStyledItemDelegate {
public:
    // The box is also the delegate's Qt parent and deletes it, so box_ is a plain reference
    // without ownership.
    explicit TFontItemDelegate(TRMFontComboBox& box) : QStyledItemDelegate(&box), box_(box) {}

    // Draws the whole item without calling the base class, so the background, the mark and the
    // text colour for both the selected and the normal state have to be handled here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const int kind = index.data(TRMFontComboBox::FontTypeRole).toInt();
        // Outline (4) is tested before printer (2), so an item with both bits gets the outline
        // mark. With neither bit the pixmap is null and no mark is drawn.
        const QPixmap& mark = (kind & 4) ? box_.FTrueTypeBMP : (kind & 2) ? box_.FDeviceBMP : QPixmap();
        if (!mark.isNull())
            painter->drawPixmap(r.left() + 2, r.top() + (r.height() - mark.height()) / 2, mark);
        // A mark 14 pixels wide starts at 2 and ends at 16, and the text starts at 14 + 6 = 20.
        // Without a mark the text starts at 15 + 6 = 21, so names stay roughly in line.
        const int textLeft = r.left() + (mark.isNull() ? kNoMarkWidth : mark.width()) + 6;
        const QString family = index.data(Qt::DisplayRole).toString();
        QFont face(family);
        // Set in pixels, as for the Arial face that gives FFontHeight; a point size would grow
        // with the screen's resolution while the row height would not.
        face.setPixelSize(kFontPreviewPixels);
        painter->setFont(face);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(textLeft, r.top(), r.right() - textLeft, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, family);
    }

    // Only the width comes from the base class. The height is the same for all rows, so an
    // FFontHeight of 24 gives 30 pixels whatever the family's own face measures.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), box_.FFontHeight + 6};
    }

private:
    TRMFontComboBox& box_;
};

} // namespace

TRMFontComboBox::TRMFontComboBox(QWidget* parent) : TRMComboBox97(parent)
{
    FTrueTypeBMP = RMResourcePixmap(QStringLiteral("RM_TRUETYPE_FNT"));
    FDeviceBMP = RMResourcePixmap(QStringLiteral("RM_DEVICE_FNT"));
    // One face is measured once and stands for all rows. This has to come before the delegate is
    // set below, because its sizeHint reads FFontHeight.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(kFontPreviewPixels);
    FFontHeight = QFontMetrics(arial).height();
    QStringList families;
    // Families that do not scale smoothly are left out, and a name reported twice is taken once.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family) && !families.contains(family))
            families << family;
    // Ignoring case keeps a family spelled in lower case among its neighbours instead of after all
    // the capitals.
    families.sort(Qt::CaseInsensitive);
    for (const QString& family : families) {
        // Every face the list offers is an outline face.
        int kind = 4;
        // A text family gets 4 | 256 = 260 and a symbol family just 4. The delegate tests only
        // bits 4 and 2, so both show the outline mark.
        if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            kind |= 256;
        addItem(family);
        // addItem appends, so count() - 1 is the family just added.
        setItemData(count() - 1, kind, FontTypeRole);
    }
    // Text typed into the box is not added as an item, so the list keeps to the families found
    // above.
    setInsertPolicy(QComboBox::NoInsert);
    SetDropDownCount(kFontListRows);
    setItemDelegate(new TFontItemDelegate(*this));
    view()->setMinimumWidth(kFontListWidth);
}

void TRMFontComboBox::SetFontName(const QString& name)
{
    if (name == FontName())
        return;
    // MatchFixedString ignores case, so "arial" selects the item "Arial". A name without an item
    // goes into the edit field if there is one; a box without an edit field is left with no
    // current item rather than showing a wrong family.
    const int found = findText(name, Qt::MatchFixedString);
    if (found >= 0)
        setCurrentIndex(found);
    else if (isEditable())
        setEditText(name);
    else
        setCurrentIndex(-1);
}

// Defines StaticClassInfo for a class that gives nothing beyond its name and its base. The info is
// a function-local static built on first use, and building it asks the base for its own info
// first, so the order of the lines below does not matter.
#define ZZ_PLAIN_CLASS(Name, Base)                                                                                    \
    const platform::TClassInfo& Name::StaticClassInfo()                                                               \
    {                                                                                                                  \
        static const platform::TClassInfo info =                                                                       \
            platform::TClassInfo::Plain(QStringLiteral(#Name), Base::StaticClassInfo(), {});                           \
        return info;                                                                                                   \
    }

// One line per page toolbar class; a second definition of the same class elsewhere would fail at
// link time.
ZZ_PLAIN_CLASS(TRMPageToolbar, TRMDockableToolbar)
ZZ_PLAIN_CLASS(TRMToolbarEdit, TRMPageToolbar)
ZZ_PLAIN_CLASS(TRMToolbarBorder, TRMPageToolbar)
ZZ_PLAIN_CLASS(TRMToolbarAlign, TRMPageToolbar)
ZZ_PLAIN_CLASS(TRMToolbarSize, TRMPageToolbar)
ZZ_PLAIN_CLASS(TRMToolbarAddinTools, TRMPageToolbar)
ZZ_PLAIN_CLASS(TRMToolbarModifyPrepared, TRMPageToolbar)

#undef ZZ_PLAIN_CLASS

TRMPageToolbar::TRMPageToolbar(TRMReportPageEditor& editor, const QString& name, const QString& caption)
    : TRMDockableToolbar(&editor), FDesignerForm(editor.FDesignerForm), FPageEditor(&editor)
{
    SetName(name);
    SetCaption(caption);
    // In its place first: a toolbar shown before it has a parent would
    // show as a window of its own.
    bar_ = FDesignerForm->AddToolbar(this);
    bar_->setWindowTitle(caption);
    // Opens the update that Finish closes. A derived constructor adds its controls in between and
    // has to end with Finish.
    BeginUpdate();
}

// The window's toolbar goes with the editor's; the toolbar's widget goes
// with it.
TRMPageToolbar::~TRMPageToolbar()
{
    // bar_ is a QPointer, so it is null if the window has already destroyed the bar, and deleting
    // null does nothing.
    delete bar_.data();
}

TRMToolbarButton* TRMPageToolbar::AddButton(const QString& name, const QString& hint, const QString& text, int tag,
                                            std::function<void()> click)
{
    auto* button = new TRMToolbarButton(this);
    button->SetName(name);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetCaption(text);
    button->SetTag(tag);
    button->SetBounds(0, 0, 24, kButtonHeight);
    // The sender is dropped, as a click given here knows its own job. Callers that pass an empty
    // click must replace OnClick at once, because calling an empty std::function throws.
    button->OnClick = [click = std::move(click)](platform::TObject*) { click(); };
    AddControl(button);
    return button;
}

void TRMPageToolbar::AddSep(const QString& name)
{
    auto* sep = new TRMToolbarSep(this);
    sep->SetName(name);
    sep->SetHeight(kButtonHeight);
    AddControl(sep);
}

// The panel stands in for the widget placed in it: callers make panel->Widget() the parent of a
// combo box and pass the panel to DoClick.
TRMToolBarPanel* TRMPageToolbar::AddPanel(const QString& name, int width, int tag)
{
    auto* panel = new TRMToolBarPanel(this);
    panel->SetName(name);
    panel->SetBounds(0, 0, width, kButtonHeight);
    panel->SetTag(tag);
    AddControl(panel);
    return panel;
}

void TRMPageToolbar::Finish()
{
    // Must come after the last control has been added, as it ends the update begun in the
    // constructor.
    EndUpdate();
    SetHeight(kButtonHeight);
}

// --- the text toolbar ---------------------------------------------------------

QStringList TRMToolbarEdit::FontSizeItems(const QString& defaultFontName)
{
    const QStringList& names = RMFontSizeNames();
    // mid(13) drops indexes 0 to 12, the sizes known by name, and keeps the numbers from "5" on.
    // ChosenFontSize relies on the same split, so the two must change together.
    return defaultFontName == QStringLiteral("宋体") ? names : names.mid(13);
}

// Filling the combo boxes here does not run DoClick: Qt emits activated for a user's choice, not
// for a change made by code. Showing a font therefore does not write it back to the objects.
void TRMToolbarEdit::ShowSelection(const TRMCustomMemoView& memo, bool several)
{
    const platform::TFont& font = *memo.Font();
    FBtnFontColor->SetCurrentColor(font.Color());
    const int named = RMNamedFontSizeIndex(font.Height());
    const int style = font.Style();
    if (several) {
        FcmbFont->setCurrentIndex(-1);
        FcmbFont->setEditText(QString());
        FcmbFontSize->setEditText(QString());
    } else {
        FcmbFont->SetFontName(font.Name());
        // A height that has a name is shown by that name, any other as its point size, which are
        // the two forms ChosenFontSize reads.
        FcmbFontSize->setEditText(named >= 0 ? RMFontSizeNames().at(named) : QString::number(font.Size()));
    }
    btnFontBold->SetDown(!several && (style & platform::fsBold));
    btnFontItalic->SetDown(!several && (style & platform::fsItalic));
    btnFontUnderline->SetDown(!several && (style & platform::fsUnderline));
    // In this switch and the next, the default branch takes the middle or the justified value
    // together with any unforeseen one, so a button is pressed whatever the memo holds.
    switch (memo.VAlign()) {
    case TRMVAlign::rmvTop: btnVTop->SetDown(true); break;
    case TRMVAlign::rmvBottom: btnVBottom->SetDown(true); break;
    default: btnVCenter->SetDown(true); break;
    }
    switch (memo.HAlign()) {
    case TRMHAlign::rmhLeft: btnHLeft->SetDown(true); break;
    case TRMHAlign::rmhCenter: btnHCenter->SetDown(true); break;
    case TRMHAlign::rmhRight: btnHRight->SetDown(true); break;
    default: btnHSpaceEqual->SetDown(true); break;
    }
    if (several) {
        btnHLeft->SetDown(false);
        btnVCenter->SetDown(false);
    }
}

int TRMToolbarEdit::ChosenFontSize() const
{
    const QString text = FcmbFontSize->currentText().trimmed();
    const int named = int(RMFontSizeNames().indexOf(text));
    // Only indexes 0 to 12 are true names. "5" is at index 13, so it falls through to toInt and
    // gives 5 points.
    if (named >= 0 && named <= 12)
        return RMNamedFontSize(named);
    bool ok = false;
    const int points = text.toInt(&ok);
    // "12" gives 12, while "0", "-3", "abc" and an empty text give 0. The empty text is what
    // ShowSelection leaves when several objects are selected.
    return ok && points > 0 ? points : 0;
}

TRMToolbarEdit::TRMToolbarEdit(TRMReportPageEditor& editor)
    : TRMPageToolbar(editor, QStringLiteral("Report_ToolbarEdit"), QStringLiteral("文本工具栏"))
{
    TRMDesignerForm* form = FDesignerForm;
    // Captures this by value and is copied into each handler. The helpers below that capture by
    // reference are safe to do so only because they run inside this constructor.
    const auto doClick = [this](platform::TObject* sender) { FDesignerForm->DoClick(sender); };
    FPanelFont = AddPanel(QStringLiteral("PanelFont"), 120, 7);
    FcmbFont = new TRMFontComboBox(FPanelFont->Widget());
    FcmbFont->setObjectName(QStringLiteral("FcmbFont"));
    FcmbFont->setGeometry(0, 1, 120, 21);
    // Focus comes by click only, so Tab does not stop at the box.
    FcmbFont->setFocusPolicy(Qt::ClickFocus);
    // activated also comes when the user picks the item that is already current, so the same font
    // can be applied again. The panel is sent because it carries tag 7, and the box as context
    // object ends the connection when it is destroyed.
    QObject::connect(FcmbFont, &QComboBox::activated, FcmbFont, [form, this] { form->DoClick(FPanelFont); });
    FPanelFontSize = AddPanel(QStringLiteral("PanelFontSize"), 50, 8);
    FcmbFontSize = new TRMComboBox97(FPanelFontSize->Widget());
    FcmbFontSize->setObjectName(QStringLiteral("FcmbFontSize"));
    FcmbFontSize->setGeometry(0, 1, 50, 21);
    FcmbFontSize->setFocusPolicy(Qt::ClickFocus);
    FcmbFontSize->SetDropDownCount(12);
    FcmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    FcmbFontSize->addItems(FontSizeItems(RMDefaultFontName()));
    QObject::connect(FcmbFontSize, &QComboBox::activated, FcmbFontSize,
                     [form, this] { form->DoClick(FPanelFontSize); });
    // A typed size that is not in the list is not inserted and brings no activated, so Return has
    // to apply it. lineEdit() is null for a box that is not editable, so this box must be editable
    // by now.
    QObject::connect(FcmbFontSize->lineEdit(), &QLineEdit::returnPressed, FcmbFontSize,
                     [form, this] { form->DoClick(FPanelFontSize); });
    AddSep(QStringLiteral("ToolbarSep971"));
    // Bold, italic and underline get a group each (1, 2, 3) so that they combine freely, and
    // allowing all up lets a second click release the button.
    const auto toggle = [&](const QString& name, const QString& hint, const QString& text, int tag, int group) {
        TRMToolbarButton* button = AddButton(name, hint, text, tag, {});
        button->OnClick = doClick;
        button->SetGroupIndex(group);
        button->SetAllowAllUp(true);
        return button;
    };
    btnFontBold = toggle(QStringLiteral("btnFontBold"), QStringLiteral("粗体"), QStringLiteral("B"), 9, 1);
    btnFontItalic = toggle(QStringLiteral("btnFontItalic"), QStringLiteral("斜体"), QStringLiteral("I"), 10, 2);
    btnFontUnderline =
        toggle(QStringLiteral("btnFontUnderline"), QStringLiteral("下划线"), QStringLiteral("U"), 11, 3);
    AddSep(QStringLiteral("ToolbarSep972"));
    FBtnFontColor = new TRMColorPickerButton(this);
    FBtnFontColor->SetName(QStringLiteral("FBtnFontColor"));
    FBtnFontColor->SetColorType(rmptFont);
    FBtnFontColor->SetTag(17);
    FBtnFontColor->SetHint(QStringLiteral("字体颜色"));
    FBtnFontColor->SetParentShowHint(true);
    FBtnFontColor->OnColorChange = doClick;
    AddControl(FBtnFontColor);
    AddSep(QStringLiteral("ToolbarSep973"));
    FBtnHighlight = AddButton(QStringLiteral("FBtnHighlight"), QStringLiteral("条件高亮度"), QStringLiteral("高"), 0,
                              [this] {
                                  const std::vector<TRMView*>& objects = FDesignerForm->Objects();
                                  const int top = FDesignerForm->TopSelected();
                                  // The index from TopSelected is checked against the list before
                                  // it is used. With no selection, or a top object that is not a
                                  // memo, the click does nothing.
                                  if (FDesignerForm->SelNum == 0 || top >= int(objects.size()))
                                      return;
                                  if (dynamic_cast<TRMCustomMemoView*>(objects[size_t(top)]) == nullptr)
                                      return;
                                  // Both the entry and the dialog it makes are optional; without
                                  // them the page is only redrawn. The dialog is destroyed as soon
                                  // as ShowEditor returns, before the redraw.
                                  if (const auto& make = RMDesignerEntries().ObjectEditor)
                                      if (std::unique_ptr<TRMObjEditorForm> dialog =
                                              make(QStringLiteral("TRMHilightForm")))
                                          dialog->ShowEditor(objects[size_t(top)]);
                                  FDesignerForm->RedrawPage();
                              });
    AddSep(QStringLiteral("ToolbarSep9730"));
    // Like toggle but without SetAllowAllUp, since a text has one horizontal and one vertical
    // alignment at a time. Groups 4 and 6 keep the two choices apart.
    const auto stays = [&](const QString& name, const QString& hint, const QString& text, int tag, int group) {
        TRMToolbarButton* button = AddButton(name, hint, text, tag, {});
        button->OnClick = doClick;
        button->SetGroupIndex(group);
        return button;
    };
    btnHLeft = stays(QStringLiteral("btnHLeft"), QStringLiteral("左对齐"), QStringLiteral("左"), 12, 4);
    btnHCenter = stays(QStringLiteral("btnHCenter"), QStringLiteral("中间对齐"), QStringLiteral("中"), 13, 4);
    btnHRight = stays(QStringLiteral("btnHRight"), QStringLiteral("右对齐"), QStringLiteral("右"), 14, 4);
    btnHSpaceEqual = stays(QStringLiteral("btnHSpaceEqual"), QStringLiteral("两端对齐"), QStringLiteral("两"), 15, 4);
    AddSep(QStringLiteral("ToolbarSep974"));
    btnVTop = stays(QStringLiteral("btnVTop"), QStringLiteral("顶端对齐"), QStringLiteral("顶"), 31, 6);
    btnVCenter = stays(QStringLiteral("btnVCenter"), QStringLiteral("垂向中间对齐"), QStringLiteral("垂"), 32, 6);
    btnVBottom = stays(QStringLiteral("btnVBottom"), QStringLiteral("底端对齐"), QStringLiteral("底"), 33, 6);
    Finish();
}

// --- the border toolbar -------------------------------------------------------

TRMToolbarBorder::TRMToolbarBorder(TRMReportPageEditor& editor)
    : TRMPageToolbar(editor, QStringLiteral("ToolbarBorder"), QStringLiteral("边框工具栏"))
{
    TRMDesignerForm* form = FDesignerForm;
    const auto doClick = [this](platform::TObject* sender) { FDesignerForm->DoClick(sender); };
    // The four edges get four different groups, so each is switched on its own and any combination
    // can be down.
    const auto line = [&](const QString& name, const QString& hint, int tag, int group) {
        TRMToolbarButton* button = AddButton(name, hint, ShortText(hint), tag, {});
        button->OnClick = doClick;
        button->SetGroupIndex(group);
        button->SetAllowAllUp(true);
        return button;
    };
    btnFrameLeft = line(QStringLiteral("btnFrameLeft"), QStringLiteral("左框线"), 2, 4);
    btnFrameRight = line(QStringLiteral("btnFrameRight"), QStringLiteral("右框线"), 4, 3);
    btnFrameTop = line(QStringLiteral("btnFrameTop"), QStringLiteral("顶框线"), 1, 2);
    btnFrameBottom = line(QStringLiteral("btnFrameBottom"), QStringLiteral("底框线"), 3, 1);
    AddSep(QStringLiteral("ToolbarSep9717"));
    // This button and the next get no group: they are commands rather than states, and Refresh
    // does not set them.
    btnSetFrame = AddButton(QStringLiteral("btnSetFrame"), QStringLiteral("有框线"), QStringLiteral("有框"), 20, {});
    btnSetFrame->OnClick = doClick;
    btnNoFrame = AddButton(QStringLiteral("btnNoFrame"), QStringLiteral("无框线"), QStringLiteral("无框"), 21, {});
    btnNoFrame->OnClick = doClick;
    AddSep(QStringLiteral("ToolbarSep9722"));
    const auto picker = [&](const QString& name, const QString& hint, TRMColorType type, int tag) {
        auto* button = new TRMColorPickerButton(this);
        button->SetName(name);
        button->SetColorType(type);
        // Set before OnColorChange is assigned, so the starting colour cannot reach DoClick as if
        // the user had chosen it.
        button->SetCurrentColor(0);
        button->SetTag(tag);
        button->SetHint(hint);
        button->SetShowHint(true);
        button->OnColorChange = doClick;
        AddControl(button);
        return button;
    };
    FBtnBackColor = picker(QStringLiteral("FBtnBackColor"), QStringLiteral("填充颜色"), rmptFill, 5);
    FBtnFrameColor = picker(QStringLiteral("FBtnFrameColor"), QStringLiteral("边框颜色"), rmptLine, 19);
    AddSep(QStringLiteral("ToolbarSep9719"));
    btnSetFrameStyle = new TRMFrameStyleButton(this);
    btnSetFrameStyle->SetName(QStringLiteral("btnSetFrameStyle"));
    btnSetFrameStyle->SetHint(QStringLiteral("线型"));
    btnSetFrameStyle->SetShowHint(true);
    btnSetFrameStyle->OnStyleChange = doClick;
    AddControl(btnSetFrameStyle);
    FPanelFrameWidth = AddPanel(QStringLiteral("PanelFrameWidth"), 44, 16);
    FPanelFrameWidth->SetHint(QStringLiteral("边框宽度"));
    FCmbFrameWidth = new TRMComboBox97(FPanelFrameWidth->Widget());
    FCmbFrameWidth->setObjectName(QStringLiteral("FCmbFrameWidth"));
    FCmbFrameWidth->setGeometry(0, 1, 44, 21);
    FCmbFrameWidth->setFocusPolicy(Qt::ClickFocus);
    FCmbFrameWidth->SetDropDownCount(14);
    FCmbFrameWidth->setInsertPolicy(QComboBox::NoInsert);
    FCmbFrameWidth->setToolTip(QStringLiteral("边框宽度"));
    FCmbFrameWidth->addItems({QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.5")});
    // Adds 2 to 10 after the four widths above, 13 entries in all, which fit the 14 rows of the
    // open list.
    for (int width = 2; width <= 10; ++width)
        FCmbFrameWidth->addItem(QString::number(width));
    QObject::connect(FCmbFrameWidth, &QComboBox::activated, FCmbFrameWidth,
                     [form, this] { form->DoClick(FPanelFrameWidth); });
    // Lets a width that is not listed, such as "2.5", be typed and applied with Return.
    QObject::connect(FCmbFrameWidth->lineEdit(), &QLineEdit::returnPressed, FCmbFrameWidth,
                     [form, this] { form->DoClick(FPanelFrameWidth); });
    Finish();
}

void TRMToolbarBorder::Refresh()
{
    const std::vector<TRMView*>& objects = FDesignerForm->Objects();
    if (FDesignerForm->SelNum == 1) {
        const int top = FDesignerForm->TopSelected();
        // With a band, or an index past the list, the controls keep what they showed before.
        if (top >= int(objects.size()) || objects[size_t(top)]->IsBand())
            return;
        const TRMView* view = objects[size_t(top)];
        btnFrameTop->SetDown(view->TopFrame()->Visible());
        btnFrameLeft->SetDown(view->LeftFrame()->Visible());
        btnFrameBottom->SetDown(view->BottomFrame()->Visible());
        btnFrameRight->SetDown(view->RightFrame()->Visible());
        FBtnBackColor->SetCurrentColor(view->FillColor());
        // The toolbar has one colour and one width for four lines, so the top line stands for all
        // of them, here and in the width below.
        FBtnFrameColor->SetCurrentColor(view->TopFrame()->Color());
        // Two significant digits give the spellings used in the list: 1.0 shows as "1", 1.52 as
        // "1.5" and 10 as "10".
        FCmbFrameWidth->setCurrentText(QString::number(
            RMConvertFromMMThousandths(view->TopFrame()->nmWidth(), TRMUnitType::rmutScreenPixels), 'g', 2));
    } else if (FDesignerForm->SelNum > 1) {
        // The objects may differ, so no single object's lines are shown. The frame colour button
        // is not touched and keeps its last colour.
        for (TRMToolbarButton* button : {btnFrameTop, btnFrameLeft, btnFrameBottom, btnFrameRight})
            button->SetDown(false);
        FBtnBackColor->SetCurrentColor(0);
        FCmbFrameWidth->setCurrentText(QStringLiteral("1"));
    }
}

} // namespace zivurozuzidev
