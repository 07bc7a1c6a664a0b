// The page editor's formatting: a text or border toolbar control, known by
// its tag, sets its value on every selected object that is not a band and
// may be changed, as one undo step, and new text objects take the value
// from then on.
#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/page/designer_toolbars.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/controls/speed_buttons.h"

#include <QScopeGuard>
#include <QScrollArea>

namespace zivurozuzidev {

namespace {

// Values of the Tag property that tell Editor_DoClick which control was used. The First and Last
// pairs are ranges whose offset is cast straight to an enumeration: tag 14 gives TRMHAlign(14 -
// 12), the value 2. The order of the buttons' tags must therefore match the order of the
// enumerators. The ranges must not overlap the single tags either, because both switches over the
// tag depend on each value having one meaning.
enum TFormatTag : int {
    ftFrameTop = 1,
    ftFrameLeft = 2,
    ftFrameBottom = 3,
    ftFrameRight = 4,
    ftFillColor = 5,
    ftFontName = 7,
    ftFontSize = 8,
    ftBold = 9,
    ftItalic = 10,
    ftUnderline = 11,
    ftHAlignFirst = 12,
    ftHAlignLast = 15,
    ftFrameWidth = 16,
    ftFontColor = 17,
    ftFrameColor = 19,
    ftAllFrames = 20,
    ftNoFrames = 21,
    ftLineStyleFirst = 25,
    ftLineStyleLast = 29,
    ftDoubleLine = 30,
    ftVAlignFirst = 31,
    ftVAlignLast = 33,
};

// Names beginning with a character outside ASCII are taken as Chinese font
// names and get the Chinese character set.
int CharsetOf(const QString& fontName)
{
    // The emptiness test comes first because at(0) needs a character. Just the first character
    // counts, so a name with an ASCII first letter gets 0 even if Chinese follows. The character
    // set number is read from a string resource, and text that is no number converts to 0 as well.
    return !fontName.isEmpty() && fontName.at(0).unicode() >= 0x80 ? RMLoadStr(47337).toInt() : 0;
}

// Changes one bit and leaves the others, so a selection of mixed styles keeps its differences:
// with bit 2, a style of 1 becomes 3 when switched on, and 3 becomes 1 when switched off. The
// style name is cleared before the font is read, so the bit goes onto the font the memo has at
// that moment.
void ApplyStyleBit(TRMCustomMemoView& memo, quint8 bit, bool on)
{
    memo.SetStyleName(QString());
    const quint8 style = memo.Font()->Style();
    memo.Font()->SetStyle(on ? quint8(style | bit) : quint8(style & ~bit));
}

} // namespace

// Reads and checks the control's value first, then records the undo step, changes the objects and
// stores the value for new ones, and last refreshes the display. Input that is refused returns
// before the undo step, so it leaves no empty step behind.
void TRMReportPageEditor::Editor_DoClick(platform::TObject* sender)
{
    auto* component = dynamic_cast<platform::TComponent*>(sender);
    // FBusy is set while a change is being applied, so a toolbar event raised by the change itself
    // ends here instead of starting a second one.
    if (component == nullptr || FToolbarEdit == nullptr || FDesignerForm->FBusy)
        return;
    const int tag = component->Tag();
    TRMToolbarEdit& edit = *FToolbarEdit;
    TRMToolbarBorder& border = *FToolbarBorder;
    TRMNewObjectDefaults& defaults = RMNewObjectDefaults();

    // What the control says, read once for every object.
    const QString fontName = edit.FcmbFont->currentText();
    // The sign carries meaning: positive is a size, negative a font height, and 0 means that no
    // usable size was chosen.
    const int fontSize = edit.ChosenFontSize();
    bool frameWidthOk = false;
    const double frameWidthPixels = border.FCmbFrameWidth->currentText().trimmed().toDouble(&frameWidthOk);
    // Converted whatever the tag is, and before the check below. Text that is no number reads as 0
    // pixels, and the result is used for the frame width tag alone, so a bad entry in the width
    // box does not hinder the other controls.
    const qint32 frameWidth = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, frameWidthPixels);
    if (tag == ftFontName && fontName.isEmpty())
        return;
    if (tag == ftFontSize && fontSize == 0)
        return;
    // Accepts widths above 0 and up to and including 1000 pixels.
    if (tag == ftFrameWidth && (!frameWidthOk || frameWidthPixels <= 0 || frameWidthPixels > 1000))
        return;

    FDesignerForm->FBusy = true;
    {
        // Clears the flag on every way out of the block, an exception included. The block ends
        // before the refresh calls at the bottom, so those run with the flag already cleared.
        const QScopeGuard release([this] { FDesignerForm->FBusy = false; });
        // Has to come before the first object is touched, so that the step holds the old values.
        FDesignerForm->AddUndoAction(rmacEdit);
        for (TRMView* view : FDesignerForm->Objects()) {
            if (!view->Selected || view->IsBand() || view->ModifyForbidden())
                continue;
            // Text settings need a memo, while the frame and fill switch further down runs for
            // each object let through. A tag takes effect in one of the two switches and falls
            // through the default of the other.
            if (auto* memo = dynamic_cast<TRMCustomMemoView*>(view)) {
                platform::TFont& font = *memo->Font();
                switch (tag) {
                case ftFontName:
                    memo->SetStyleName(QString());
                    font.SetName(fontName);
                    font.SetCharset(CharsetOf(fontName));
                    break;
                case ftFontSize:
                    memo->SetStyleName(QString());
                    // For example, -16 is set as a height and 12 as a size.
                    if (fontSize < 0)
                        font.SetHeight(fontSize);
                    else
                        font.SetSize(fontSize);
                    break;
                case ftBold: ApplyStyleBit(*memo, platform::fsBold, edit.btnFontBold->Down()); break;
                case ftItalic: ApplyStyleBit(*memo, platform::fsItalic, edit.btnFontItalic->Down()); break;
                case ftUnderline: ApplyStyleBit(*memo, platform::fsUnderline, edit.btnFontUnderline->Down()); break;
                // Colour and alignment leave the style name in place, unlike the font name, the
                // size and the three style bits, which clear it.
                case ftFontColor: font.SetColor(edit.FBtnFontColor->CurrentColor()); break;
                default:
                    // Tags 12 to 15 become alignment values 0 to 3, and tags 31 to 33 become 0 to
                    // 2.
                    if (tag >= ftHAlignFirst && tag <= ftHAlignLast)
                        memo->SetHAlign(TRMHAlign(tag - ftHAlignFirst));
                    else if (tag >= ftVAlignFirst && tag <= ftVAlignLast)
                        memo->SetVAlign(TRMVAlign(tag - ftVAlignFirst));
                    break;
                }
            }
            TRMFrameLine* lines[] = {view->LeftFrame(), view->TopFrame(), view->RightFrame(), view->BottomFrame()};
            switch (tag) {
            // A single edge takes the button's pressed state, not the opposite of its own, so a
            // mixed selection ends up alike.
            case ftFrameTop: view->TopFrame()->SetVisible(border.btnFrameTop->Down()); break;
            case ftFrameLeft: view->LeftFrame()->SetVisible(border.btnFrameLeft->Down()); break;
            case ftFrameBottom: view->BottomFrame()->SetVisible(border.btnFrameBottom->Down()); break;
            case ftFrameRight: view->RightFrame()->SetVisible(border.btnFrameRight->Down()); break;
            case ftFillColor: view->SetFillColor(border.FBtnBackColor->CurrentColor()); break;
            case ftFrameWidth:
                for (TRMFrameLine* line : lines)
                    line->SetnmWidth(frameWidth);
                break;
            case ftFrameColor:
                for (TRMFrameLine* line : lines)
                    line->SetColor(border.FBtnFrameColor->CurrentColor());
                break;
            // Both tags share one loop: the comparison gives true for all frames and false for
            // none.
            case ftAllFrames:
            case ftNoFrames:
                for (TRMFrameLine* line : lines)
                    line->SetVisible(tag == ftAllFrames);
                break;
            // The left line is flipped first and the other three then copy it. With a single left
            // line and a double top line, all four become double, and the next click makes all
            // four single. Each object decides by its own left line.
            case ftDoubleLine:
                view->LeftFrame()->SetDoubleFrame(!view->LeftFrame()->DoubleFrame());
                for (TRMFrameLine* line : lines)
                    line->SetDoubleFrame(view->LeftFrame()->DoubleFrame());
                break;
            default:
                // Tags 25 to 29 become pen styles 0 to 4.
                if (tag >= ftLineStyleFirst && tag <= ftLineStyleLast)
                    for (TRMFrameLine* line : lines)
                        line->SetStyle(platform::TPenStyle(tag - ftLineStyleFirst));
                break;
            }
        }
        // New text objects start with what was applied last.
        switch (tag) {
        case ftFontName:
            defaults.FontName = fontName;
            defaults.FontCharset = CharsetOf(fontName);
            break;
        // Stored with its sign, so a chosen height stays negative here.
        case ftFontSize: defaults.FontSize = fontSize; break;
        case ftBold:
        case ftItalic:
        case ftUnderline: {
            // Built from all three buttons, not from the one clicked, so new objects get the
            // combination the toolbar shows: bold and italic pressed give both bits, whichever was
            // clicked last.
            quint8 style = 0;
            style |= edit.btnFontBold->Down() ? platform::fsBold : 0;
            style |= edit.btnFontItalic->Down() ? platform::fsItalic : 0;
            style |= edit.btnFontUnderline->Down() ? platform::fsUnderline : 0;
            defaults.FontStyle = style;
            break;
        }
        case ftFontColor: defaults.FontColor = edit.FBtnFontColor->CurrentColor(); break;
        case ftFrameTop: defaults.TopFrame = border.btnFrameTop->Down(); break;
        case ftFrameLeft: defaults.LeftFrame = border.btnFrameLeft->Down(); break;
        case ftFrameBottom: defaults.BottomFrame = border.btnFrameBottom->Down(); break;
        case ftFrameRight: defaults.RightFrame = border.btnFrameRight->Down(); break;
        case ftFillColor: defaults.FillColor = border.FBtnBackColor->CurrentColor(); break;
        case ftFrameWidth: defaults.FrameWidth = frameWidth; break;
        case ftFrameColor: defaults.FrameColor = border.FBtnFrameColor->CurrentColor(); break;
        case ftAllFrames:
        case ftNoFrames:
            defaults.LeftFrame = defaults.TopFrame = defaults.RightFrame = defaults.BottomFrame = tag == ftAllFrames;
            break;
        // Tags 25 to 30, the line styles and the double line, change no default and pass through
        // here without effect.
        default:
            if (tag >= ftHAlignFirst && tag <= ftHAlignLast)
                defaults.HAlign = tag - ftHAlignFirst;
            else if (tag >= ftVAlignFirst && tag <= ftVAlignLast)
                defaults.VAlign = tag - ftVAlignFirst;
            break;
        }
        // Moves the keyboard from the toolbar control to the page, so that the next keys reach the
        // objects. A hidden page area is left alone.
        if (FScrollBox->isVisible())
            FScrollBox->setFocus();
        FDesignerForm->SetModified(true);
    }
    FWorkSpace->update();
    Editor_FillInspFields();
    Editor_SelectionChanged(true);
}

} // namespace zivurozuzidev
