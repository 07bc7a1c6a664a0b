/*
 * Turns the memo's text into a row of single-character cells and streams the settings that shape
 * the row. Draw lays down background, frame and separators, then the place names, then the digits;
 * these three steps take their positions from Cells(), so lines, names and characters line up.
 * CellText rounds the amount and drops the point, leaving the separator's place to show where the
 * decimals begin. The setters and LoadFromStream keep at least one cell and no more decimals than
 * cells, which the division in Cells() relies on. LoadFromStream and SaveToStream handle the same
 * fields in the same order and must change together.
 */
#include "zivurozuzidev/objects/cells/money_view.h"

#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QRegularExpression>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// Written by SaveToStream. LoadFromStream uses it to tell whether the record ends with the
// HaveTitle flag.
constexpr quint16 MoneyRecordVersion = 1;
// Used as the property defaults and as the loader's fallback; the member initialisers in the
// header repeat the same 12 and 2, so they have to change together.
constexpr qint32 DefaultDigitalNumber = 12;
constexpr qint32 DefaultDecimalNumber = 2;
// Integer and decimal place names the title row can show.
constexpr int DigitalSymbolCount = 15;
// DrawTitle also draws no names once there are more decimal cells than this.
constexpr int DecimalSymbolCount = 5;

// The place name at index, or an empty string outside the list, so DrawTitle can ask for places
// the text resource did not name.
QString At(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : QString();
}

// An amount as written: sign, digits with or without thousands commas, and
// decimals.
bool IsDecimalNumber(const QString& text)
{
    // Both digit groups are optional so that "5." and ".5" pass, but then "", "+" and "." match
    // too; the search for a digit turns those away.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d[\\d,]*)?(\\.\\d*)?$"));
    return number.match(text).hasMatch() && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// text rounded half away from zero to places decimals on its digits (no
// binary fraction in between); places 0 leaves no point. Commas stay where
// they were written.
QString RoundDecimal(const QString& text, int places)
{
    // Example with places 2: "1,299.995" splits into "1,299" and "995"; the third decimal is 5, so
    // "1,29999" is counted up to "1,30000" and comes back as "1,300.00".
    QString sign, whole = text, fraction;
    if (whole.startsWith(QLatin1Char('-')) || whole.startsWith(QLatin1Char('+'))) {
        sign = whole.left(1);
        whole.remove(0, 1);
    }
    const qsizetype point = whole.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        fraction = whole.mid(point + 1);
        whole.truncate(point);
    }
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Only the first dropped digit decides, which is what rounding half away from zero needs: the
    // sign is already set aside, so -2.5 goes to -3 just as 2.5 goes to 3. The size test comes
    // first because a short fraction has no digit at that index.
    const bool up = fraction.size() > places && fraction[places] >= QLatin1Char('5');
    // A fraction shorter than places is filled with zeros, so digits ends in exactly places
    // decimals and the point can be put back by counting from the right.
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    QString digits = whole + fraction;
    if (up) {
        qsizetype i = digits.size() - 1;
        // Carries from the right: a 9 becomes 0 and passes the carry on, any other digit takes it
        // and ends the loop. Commas are stepped over.
        for (; i >= 0; --i) {
            if (!digits[i].isDigit())
                continue;
            if (digits[i] != QLatin1Char('9')) {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
            digits[i] = QLatin1Char('0');
        }
        // The carry ran off the left end, so the number grows by a digit: "999.995" with two
        // places leaves "00000", which becomes "100000" and then "1000.00".
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // An amount that rounds to nothing carries no sign.
    if (std::none_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); }))
        sign.clear();
    // Taken after the possible extra digit in front; the decimals are still the last places
    // characters.
    const qsizetype split = digits.size() - places;
    return sign + digits.left(split) + (places > 0 ? QLatin1Char('.') + digits.mid(split) : QString());
}

} // namespace

const platform::TClassInfo& TRMMoneyView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMMoneyView>;
    using V = TRMMoneyView;
    // Built on the first call and shared by later ones. ExportAsNumber and DataField have no
    // accessors in this class; they come from the base class and are published here.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMMoneyView"), TRMCustomMemoView::StaticClassInfo(),
        {
            P::Bool("IsTitle", &V::IsTitle, &V::SetIsTitle),
            P::Bool("HaveTitle", &V::HaveTitle, &V::SetHaveTitle).Default(true),
            P::Integer("GridLineWidth", &V::GridLineWidth, &V::SetGridLineWidth).Default(1),
            P::Integer("DigitalNumber", &V::DigitalNumber, &V::SetDigitalNumber).Default(DefaultDigitalNumber),
            P::Integer("DecimalNumber", &V::DecimalNumber, &V::SetDecimalNumber).Default(DefaultDecimalNumber),
            P::Ordinal("DecimalSeparatorColor", platform::TypeInfoTColor(), &V::DecimalSeparatorColor,
                       &V::SetDecimalSeparatorColor),
            P::Ordinal("KilobitSeparatorColor", platform::TypeInfoTColor(), &V::KilobitSeparatorColor,
                       &V::SetKilobitSeparatorColor),
            P::Ordinal("GridLineColor", platform::TypeInfoTColor(), &V::GridLineColor, &V::SetGridLineColor),
            P::String("CurrencySymbol", &V::CurrencySymbol, &V::SetCurrencySymbol),
            P::Bool("PrintGridLine", &V::PrintGridLine, &V::SetPrintGridLine),
            P::Bool("ExportAsNumber", &V::ExportAsNumber, &V::SetExportAsNumber),
            P::String("DataField", &V::DataField, &V::SetDataField),
        });
    return info;
}

const platform::TClassInfo& TRMChineseMoneyObject::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMChineseMoneyObject>(
        QStringLiteral("TRMChineseMoneyObject"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TRMMoneyView::TRMMoneyView()
{
    // An add-in: streamed as type 100 and its class name.
    Typ = 100;
    // The next text is cut by position: its first 15 characters become integer place names from
    // the lowest place up, the next 5 decimal names. A shorter text leaves the lists short, which
    // At() covers.
    BaseName = QStringLiteral("MoneyMemo");
    // Kept as they are now: a later language change leaves this object's
    // names alone.
    const QString names = RMLoadStr(45960);
    for (int i = 0; i < DigitalSymbolCount + DecimalSymbolCount && i < names.size(); ++i)
        (i < DigitalSymbolCount ? digitalSymbols_ : decimalSymbols_).append(names.mid(i, 1));
}

void TRMMoneyView::SetDigitalNumber(qint32 value)
{
    // The cell count is settled first, then the decimals are cut to it: 12 cells with 2 decimals
    // set to 1 cell leaves 1 decimal. Raising the count later does not bring the decimals back.
    digitalNumber_ = std::clamp(value, 1, MaxMoneyCells);
    decimalNumber_ = std::min(decimalNumber_, digitalNumber_);
}

void TRMMoneyView::SetDecimalNumber(qint32 value)
{
    // The limit is the cell count at the time of the call, so to raise both, DigitalNumber must be
    // set first: with 12 cells, asking for 15 decimals gives 12.
    decimalNumber_ = std::clamp(value, 0, digitalNumber_);
}

void TRMMoneyView::LoadFromStream(platform::TStream& stream)
{
    TRMCustomMemoView::LoadFromStream(stream);
    const quint16 version = RMReadWord(stream);
    decimalSeparatorColor_ = RMReadInt32(stream);
    kilobitSeparatorColor_ = RMReadInt32(stream);
    gridLineColor_ = RMReadInt32(stream);
    isTitle_ = RMReadBoolean(stream);
    // The numbers go into locals and are checked after the last read. Even a damaged record is
    // thus read to its end, and the stream stands at what follows.
    const qint32 lineWidth = RMReadInt32(stream);
    const qint32 cells = RMReadInt32(stream);
    const qint32 decimals = RMReadInt32(stream);
    currencySymbol_ = RMReadString(stream);
    // A version 0 record has no byte for this flag; reading one would take a byte of the next
    // data. Such objects load without a title row.
    haveTitle_ = version >= 1 ? RMReadBoolean(stream) : false;
    if (lineWidth < 0)
        AddLoadError(QStringLiteral("对象“%1”的 GridLineWidth 值 %2 无效，已按 0 读取").arg(Name()).arg(lineWidth));
    gridLineWidth_ = std::max(lineWidth, 0);
    // The two counts are judged as a pair: if either is out of range, both fall back to 12 and 2,
    // since one good value need not fit the other's default.
    if (cells < 1 || cells > MaxMoneyCells || decimals < 0 || decimals > cells) {
        AddLoadError(QStringLiteral("对象“%1”的格数 %2 与小数位数 %3 无效，已按默认值读取")
                         .arg(Name())
                         .arg(cells)
                         .arg(decimals));
        digitalNumber_ = DefaultDigitalNumber;
        decimalNumber_ = DefaultDecimalNumber;
        return;
    }
    digitalNumber_ = cells;
    decimalNumber_ = decimals;
}

void TRMMoneyView::SaveToStream(platform::TStream& stream)
{
    TRMCustomMemoView::SaveToStream(stream);
    RMWriteWord(stream, MoneyRecordVersion);
    RMWriteInt32(stream, decimalSeparatorColor_);
    RMWriteInt32(stream, kilobitSeparatorColor_);
    RMWriteInt32(stream, gridLineColor_);
    RMWriteBoolean(stream, isTitle_);
    RMWriteInt32(stream, gridLineWidth_);
    RMWriteInt32(stream, digitalNumber_);
    RMWriteInt32(stream, decimalNumber_);
    RMWriteString(stream, currencySymbol_);
    RMWriteBoolean(stream, haveTitle_);
}

TRMMoneyView::TCells TRMMoneyView::Cells() const
{
    TCells cells;
    cells.x = spLeft();
    cells.gap = gridLineWidth_;
    const int n = digitalNumber_;
    // The separators are taken off before dividing, in 64 bits because a wide line times up to 99
    // gaps can pass the int range. Example: width 200, 12 cells, gap 1 leaves 189, so cells are 15
    // wide with 9 over. The last cell starts at 9 + 11 * 16 = 185 and ends at 200, flush right.
    const qint64 free = qint64(spWidth()) - qint64(cells.gap) * (n - 1);
    cells.width = int(free / n);
    cells.offset = int(free - qint64(cells.width) * n);
    return cells;
}

void TRMMoneyView::Draw(platform::TCanvas* canvas)
{
    BeginDraw(canvas);
    Memo1()->Assign(Memo());
    ScaleForDraw();
    // Set up before the painting so that the early return for a title cell also restores the
    // state.
    const platform::TScopeExit restore([this] { RestoreAfterDraw(); });
    DrawBackground();
    DrawFrame();
    canvas->SetBackgroundMode(platform::TBackgroundMode::bmTransparent);
    DrawGrid(*canvas);
    // A title cell shows the place names over its full height, because TwoRows() is false for it,
    // and its memo text is not drawn.
    if (isTitle_) {
        DrawTitle(*canvas);
        return;
    }
    if (haveTitle_)
        DrawTitle(*canvas);
    const QString text = Memo1()->Text().trimmed();
    if (!text.isEmpty())
        DrawDigits(*canvas, text);
}

void TRMMoneyView::DrawGrid(platform::TCanvas& canvas)
{
    // On a pre-printed form the form has the grid: the separators print
    // only when asked for.
    const TRMReport* report = ParentReport();
    // A missing report counts as one that does not print its background picture.
    if (GetDocMode() != TRMDocMode::rmdmDesigning && !(report != nullptr && report->Flag_PrintBackGroundPicture) &&
        !PrintGridLine())
        return;
    platform::TPen& pen = *canvas.Pen();
    const platform::TColor color = pen.Color();
    const int width = pen.Width();
    const platform::TPoint position = canvas.PenPos();
    const platform::TScopeExit restore([&] {
        pen.SetColor(color);
        pen.SetWidth(width);
        canvas.MoveTo(position.X, position.Y);
    });
    pen.SetWidth(gridLineWidth_);
    pen.SetStyle(platform::TPenStyle::psSolid);
    const auto line = [&](platform::TColor c, int x1, int y1, int x2, int y2) {
        if (c == platform::clNone)
            return;
        pen.SetColor(c);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    const TCells cells = Cells();
    for (int i = 1; i < digitalNumber_; ++i) {
        // k is the number of integer cells right of the line before cell i. With 12 cells and 2
        // decimals, i = 10 gives 0, the decimal separator, and i = 7, 4 and 1 give 3, 6 and 9, the
        // thousands. Zero is tested first because it is divisible by 3 as well. Among the decimals
        // k is negative, and -3 again takes the thousands colour.
        const int k = digitalNumber_ - decimalNumber_ - i;
        const platform::TColor c = k == 0 ? decimalSeparatorColor_
                                   : k % 3 == 0 ? kilobitSeparatorColor_
                                                : gridLineColor_;
        const int x = cells.Left(i) - cells.gap;
        line(c, x, spTop(), x, spTop() + spHeight());
    }
    if (TwoRows()) {
        const int y = spTop() + spHeight() / 2;
        line(kilobitSeparatorColor_, cells.x, y, cells.x + spWidth(), y);
    }
}

void TRMMoneyView::DrawTitle(platform::TCanvas& canvas)
{
    if (digitalNumber_ > 19 || decimalNumber_ > DecimalSymbolCount)
        return;
    const int top = spTop();
    const int height = TwoRows() ? spHeight() / 2 : spHeight();
    canvas.Font()->Assign(Font());
    const TCells cells = Cells();
    const int integers = digitalNumber_ - decimalNumber_;
    const QString first = At(digitalSymbols_, 0);
    // One offset, measured on the first name, serves the whole row, since DrawInCells steps by
    // equal distances.
    const int dx = (cells.width - canvas.TextWidth(first)) / 2;
    const int dy = (height - canvas.TextHeight(first)) / 2 + 1;
    QString names;
    // Integer names run backwards, as the list starts at the lowest place: with 12 cells and 2
    // decimals, cell 0 takes name 9, cell 9 name 0, and cell 10 the first decimal name. An empty
    // name becomes a blank so that later names keep their cells.
    for (int k = 0; k < digitalNumber_; ++k) {
        // Places past the names the texts give stay empty.
        const QString name =
            k < integers ? At(digitalSymbols_, integers - 1 - k) : At(decimalSymbols_, k - integers);
        names += name.isEmpty() ? QStringLiteral(" ") : name.left(1);
    }
    DrawInCells(canvas, cells, 0, dx, top + dy, names);
}

void TRMMoneyView::DrawInCells(platform::TCanvas& canvas, const TCells& cells, int firstCell, int dx, int y,
                               const QString& text) const
{
    // One output with a cell's pitch per character rather than one output
    // per cell: the row draws at the cost of a line of text.
    const std::vector<int> advances(size_t(text.size()), cells.width + cells.gap);
    canvas.ExtTextOut(cells.Left(firstCell) + dx, y, 0, nullptr, text, advances);
}

QString TRMMoneyView::CellText(const QString& text) const
{
    // Example with two decimals: "1234.5" becomes "1234.50" and then "123450". A sign or comma
    // stays in the string and takes a cell of its own.
    QString s = text.trimmed();
    if (IsDecimalNumber(s))
        s = RoundDecimal(s, decimalNumber_);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // A rounded number already has the right length here. This serves other text with a point:
        // "USD 12.5" is filled to "USD 12.50" and placed as "USD 1250".
        s.truncate(point + 1 + decimalNumber_);
        while (s.size() - point - 1 < decimalNumber_)
            s.append(QLatin1Char('0'));
        s.remove(point, 1);
    } else {
        s.append(QString(decimalNumber_, QLatin1Char('0')));
    }
    return s;
}

void TRMMoneyView::DrawDigits(platform::TCanvas& canvas, const QString& text)
{
    const int top = TwoRows() ? spTop() + spHeight() / 2 : spTop();
    const int height = TwoRows() ? spHeight() / 2 : spHeight();
    canvas.Font()->Assign(Font());
    const TCells cells = Cells();
    const int n = digitalNumber_;
    QString s = CellText(text);
    bool symbol = !currencySymbol_.isEmpty();
    // An amount that does not fit is shown as a full row of asterisks without the symbol, since
    // cutting it would show a wrong amount. With 12 cells and 2 decimals, eleven integer digits
    // make 13 characters and end up here.
    if (s.size() > n) {
        s = QString(n, QLatin1Char('*'));
        symbol = false;
    }
    const int d = int(s.size());
    // The symbol needs a free cell before the text. With 6 characters in 12 cells it goes into
    // cell 5 and the text into cells 6 to 11.
    if (symbol && d < n) {
        const int left = cells.Left(n - d - 1);
        const int dx = (cells.width - canvas.TextWidth(currencySymbol_)) / 2;
        const int dy = (height - canvas.TextHeight(currencySymbol_)) / 2 + 1;
        // The right edge of the clip is the cell's own, so a wide symbol cannot run into the first
        // character.
        const platform::TRect clip{left + dx - gridLineWidth_, top + dy, left + cells.width, top + height - dy};
        canvas.ExtTextOut(left + dx, top + dy, platform::ETO_CLIPPED, &clip, currencySymbol_);
    }
    // Centred by the width of "0" for the whole row, so the characters share one offset within
    // their cells.
    const int dx0 = (cells.width - canvas.TextWidth(QStringLiteral("0"))) / 2;
    const int dy0 = (height - canvas.TextHeight(QStringLiteral("0"))) / 2 + 1;
    // The string can be empty here: a lone "." with no decimals loses its point and leaves
    // nothing.
    if (d > 0)
        DrawInCells(canvas, cells, n - d, dx0, top + dy0, s);
}

} // namespace zivurozuzidev
