#pragma once

#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/views.h"

#include <QString>
#include <vector>

// Dot-matrix reports: a page, text, line and raw-command objects laid out on
// the printer's character grid (cells 9.6 units wide, ten to the inch, and
// 17 units high), so that the dot-matrix export can turn every text object
// into character cells and printer commands. Positions and sizes snap to
// the grid when written; a snapped value snaps to itself, so templates load
// and save back unchanged. Text objects use a monospaced font whose style
// comes from a set of printer font attributes.
namespace vizadivive {

constexpr double frxCharWidth = 9.6;
constexpr double frxCharHeight = 17;

// Bits of a TfrxDMPFontStyles set: element k is bit 2^k. Only bold, italic
// and underline change the screen font; the rest are for the printer export.
enum TfrxDMPFontStyle : quint16 {
    fsxBold = 1,
    fsxItalic = 2,
    fsxUnderline = 4,
    fsxSuperScript = 8,
    fsxSubScript = 16,
    fsxCondensed = 32,
    fsxWide = 64,
    fsx12cpi = 128,
    fsx15cpi = 256,
};

const platform::TTypeInfo& TypeInfoTfrxDMPFontStyle();
const platform::TTypeInfo& TypeInfoTfrxDMPFontStyles();

class TfrxDMPMemoView : public TfrxCustomMemoView {
public:
    KELVORA_CLASS(TfrxDMPMemoView)
    explicit TfrxDMPMemoView(platform::TComponent* owner);

    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    // The four bounds as given, without snapping.
    void SetBoundsDirect(double left, double top, double width, double height);
    void SetParentFont(bool value) override;
    // The text object's own results, in whole rows and whole cells.
    double CalcHeight() override;
    double CalcWidth() override;
    // The frame falls between character cells: half a cell outside the bounds.
    void DrawFrame() override;
    QString GetDescription() const override;

    // The text cut at the bounds: the first Round(Height / 17) lines, each
    // cut to Round(Width / 9.6) characters and ended by CR LF.
    QString GetoutBoundText() const;
    // Courier New 12 with the screen styles of FontStyle, no spacing or gaps;
    // ParentFont is left as it is.
    void ResetFontOptions();

    quint16 FontStyle() const { return fontStyle_; }
    // Turns ParentFont off.
    void SetFontStyle(quint16 value);
    bool TruncOutboundText() const { return truncOutboundText_; }
    void SetTruncOutboundText(bool value) { truncOutboundText_ = value; }

private:
    quint16 fontStyle_ = 0;
    bool truncOutboundText_ = false;
};

class TfrxDMPLineView : public TfrxCustomLineView {
public:
    KELVORA_CLASS(TfrxDMPLineView)
    explicit TfrxDMPLineView(platform::TComponent* owner);

    // A line runs through the middle of a cell, half a cell from the grid.
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetParentFont(bool value) override;
    QString GetDescription() const override;

    quint16 FontStyle() const { return fontStyle_; }
    // Turns ParentFont off.
    void SetFontStyle(quint16 value);

private:
    quint16 fontStyle_ = 0;
};

// Printer command text as characters of code 0 … 255: "#"-separated decimal
// codes after a "#" ("#27#64"), else pairs of hexadecimal digits ("1B40"). A
// part that is not a number, or a code above 255, raises EConvertError; a
// last unpaired hexadecimal digit is ignored.
QString frxDMPCommandToChr(const QString& command);

// Raw printer commands: an escape sequence written as decimal codes after
// "#" ("#27#64") or as pairs of hexadecimal digits ("1B40").
class TfrxDMPCommand : public TfrxView {
public:
    KELVORA_CLASS(TfrxDMPCommand)
    explicit TfrxDMPCommand(platform::TComponent* owner);

    void SetLeft(double value) override;
    void SetTop(double value) override;
    QString GetDescription() const override;

    // The characters to send (frxDMPCommandToChr).
    QString ToChr() const { return frxDMPCommandToChr(command_); }

    const QString& Command() const { return command_; }
    void SetCommand(const QString& value) { command_ = value; }

private:
    QString command_;
};

// The page of a dot-matrix report: one-cell margins, paper reduced to whole
// cells and rows, and the font every object on it follows.
class TfrxDMPPage : public TfrxReportPage {
public:
    KELVORA_CLASS(TfrxDMPPage)
    explicit TfrxDMPPage(platform::TComponent* owner);

    void SetDefaults() override;
    void SetPaperWidth(double value) override;
    void SetPaperHeight(double value) override;
    void SetPaperSize(int value) override;
    void ResetFontOptions();

    quint16 FontStyle() const { return fontStyle_; }
    // Re-applies the page's font to every object on it that follows it.
    void SetFontStyle(quint16 value);

private:
    // Paper width and height reduced to the whole cells and rows that fit,
    // then the page's size update.
    void ReducePaperToGrid();

    quint16 fontStyle_ = 0;
};

// The four classes, in the order start-up registers them for templates.
const std::vector<const platform::TClassInfo*>& frxDotMatrixClasses();

} // namespace vizadivive
