/*
 * Cuts a line of memo text into runs and tags and applies the tags to a drawing font one after
 * another. RMParseHtmlText peels off one piece at a time with RMSplitFirstHtmlTag and reads its
 * attributes with RMParseHtmlTagParams; RMApplyHtmlTag is then given one element per call. Two
 * pieces of state belong to the caller and carry over between those calls: the font stack, which
 * font, sup and sub share, and the optional list of open tags. The four style tags only switch
 * bits in the font and leave the stack alone.
 */
#include "zivurozuzidev/core/model/memo_tags.h"

#include "platform/graphics/colors.h"
#include "platform/runtime/formatting.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

// The stack keeps its own copy because RMApplyHtmlTag changes the caller's font right after
// pushing it.
void TRMHtmlFontStack::Push(const platform::TFont& font)
{
    auto copy = std::make_unique<platform::TFont>(font.PixelsPerInch());
    copy->Assign(&font);
    fonts_.push_back(std::move(copy));
}

std::unique_ptr<platform::TFont> TRMHtmlFontStack::Pop()
{
    if (fonts_.empty())
        return nullptr;
    std::unique_ptr<platform::TFont> top = std::move(fonts_.back());
    fonts_.pop_back();
    return top;
}

void RMSplitFirstHtmlTag(const QString& text, QString& run, QString& tagName, QString& params, QString& tagText,
                         QString& rest)
{
    run.clear();
    tagName.clear();
    params.clear();
    tagText.clear();
    rest.clear();
    const qsizetype open = text.indexOf(u'<');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
    if (open < 0 || close < 0) {
        run = text;
        return;
    }
    // Text before a tag is handed out alone and the tag stays at the start of the rest, so the
    // next call finds it at position 0. A call on non-empty text always consumes something, which
    // is what ends the loop in RMParseHtmlText.
    if (open > 0) {
        run = text.left(open);
        rest = text.mid(open);
        return;
    }
    tagText = text.mid(1, close - 1);
    rest = text.mid(close + 1);
    const QString trimmed = tagText.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0) {
        tagName = trimmed;
    } else {
        tagName = trimmed.left(blank);
        params = trimmed.mid(blank + 1).trimmed();
    }
}

std::vector<TRMHtmlParaValue> RMParseHtmlTagParams(const QString& params)
{
    std::vector<TRMHtmlParaValue> pairs;
    QString text = params.trimmed();
    const QString opener = QStringLiteral("=\"");
    qsizetype at;
    // For face="Arial" size="10" the first opener is at 4, giving face and Arial; the text left
    // starts at the blank before size and yields size and 10. An unquoted attribute on its own,
    // such as size=10, gives no pair.
    while ((at = text.indexOf(opener)) >= 0) {
        const QString name = text.left(at).trimmed().toLower();
        text = text.mid(at + 2);
        const qsizetype quote = text.indexOf(u'"');
        if (quote < 0)
            break;
        pairs.push_back({name, text.left(quote)});
        text = text.mid(quote + 1);
    }
    return pairs;
}

void RMParseHtmlText(const QString& text, TRMHtmlList& list)
{
    list.Clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        TRMtmlElement element;
        QString tagName;
        QString params;
        QString next;
        // The remainder goes to a separate string because the splitter clears its outputs before
        // it reads the text, and rest is that text.
        RMSplitFirstHtmlTag(rest, element.H_str, tagName, params, element.H_TagStr, next);
        element.H_tag = tagName.toLower();
        for (const TRMHtmlParaValue& pair : RMParseHtmlTagParams(params)) {
            element.H_paras << pair.ParaName;
            element.H_values << pair.ParaValue;
        }
        list.Add(std::move(element));
        rest = next;
    }
}

qint32 RMHtmlColorValue(const QString& value)
{
    if (value.startsWith(u'#')) {
        // The result holds red in its lowest byte, so the pairs are reversed: "#FF8000" becomes
        // 0080FF. Digits that do not parse give 0.
        const QString hex = value.mid(5, 2) + value.mid(3, 2) + value.mid(1, 2);
        bool ok = false;
        const uint color = hex.toUInt(&ok, 16);
        return ok ? qint32(color) : 0;
    }
    const QString name = value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive) ? value : QStringLiteral("cl") + value;
    platform::TColor color = 0;
    return platform::IdentToColor(name, color) ? color : 0;
}

void RMRecordOpenHtmlTag(QStringList& openTags, const QString& tag, const platform::TFont& font)
{
    if (tag != QLatin1String("font")) {
        openTags << QLatin1Char('<') + tag + QLatin1Char('>');
        return;
    }
    QString color = platform::ColorToString(font.Color());
    if (color.startsWith(QLatin1String("cl")))
        color = color.mid(2);
    // The attributes are quoted so that RMParseHtmlTagParams can read them back, and
    // RMHtmlColorValue puts back the "cl" removed above.
    openTags << QStringLiteral("<font face=\"%1\" size=\"%2\" charset=\"%3\" color=\"%4\">")
                    .arg(font.Name())
                    .arg(font.Size())
                    .arg(font.Charset())
                    .arg(color);
}

void RMRecordCloseHtmlTag(QStringList& openTags, const QString& closingTag)
{
    // "</font>" closes the last "<font>" or "<font face=…>".
    const QString name = closingTag.mid(2, closingTag.size() - 3);
    for (qsizetype i = openTags.size() - 1; i >= 0; --i) {
        const QString& open = openTags.at(i);
        if (open == QLatin1Char('<') + name + QLatin1Char('>') || open.startsWith(QLatin1Char('<') + name + u' ')) {
            openTags.removeAt(i);
            return;
        }
    }
    openTags << closingTag;
}

void RMApplyHtmlTag(platform::TFont& font, const TRMtmlElement& element, TRMHtmlFontStack& stack,
                    QStringList* openTags, double verticalFactor, TRMDocMode docMode)
{
    const QString& tag = element.H_tag;
    // Called after the font has been changed, so a recorded font tag also carries the attributes
    // it did not set itself.
    const auto opened = [&](const QString& name) {
        if (openTags != nullptr)
            RMRecordOpenHtmlTag(*openTags, name, font);
    };
    const auto closed = [&] {
        if (openTags != nullptr)
            RMRecordCloseHtmlTag(*openTags, QLatin1Char('<') + tag + QLatin1Char('>'));
    };
    static const struct {
        const char* name;
        quint8 style;
    } styleTags[] = {{"b", platform::fsBold},
                     {"i", platform::fsItalic},
                     {"u", platform::fsUnderline},
                     {"strike", platform::fsStrikeOut}};
    for (const auto& s : styleTags) {
        if (tag == QLatin1String(s.name)) {
            font.SetStyle(font.Style() | s.style);
            opened(tag);
            return;
        }
        if (tag.startsWith(u'/') && QStringView(tag).mid(1) == QLatin1String(s.name)) {
            font.SetStyle(font.Style() & ~s.style);
            closed();
            return;
        }
    }
    if (tag == QLatin1String("font")) {
        // Pushed before the attributes are applied, and even when there are none, so that the
        // closing tag has a font to return to.
        stack.Push(font);
        for (int i = 0; i < element.H_paras.size(); ++i) {
            const QString& name = element.H_paras.at(i);
            const QString& value = element.H_values.at(i);
            if (name == QLatin1String("face")) {
                font.SetName(value);
            } else if (name == QLatin1String("size")) {
                QString digits = value;
                digits.remove(u'"').remove(u'\'');
                // A size past any font a record can store is held there, so the
                // heights and the smaller sizes of "<sub>" made from it stay ints.
                const int size = std::clamp(platform::StrToIntDef(digits, 0), -RMMaxFontPoints, RMMaxFontPoints);
                font.SetSize(size);
                if (docMode != TRMDocMode::rmdmPrinting) {
                    // Size 11 is 14.67 pixels: factor 1 rounds that to a height of -15, while
                    // factor 2 truncates 29.33 to -29.
                    const double pixels = size * 96.0 / 72.0;
                    font.SetHeight(verticalFactor == 1 ? -int(platform::Round(pixels))
                                                       : -int(platform::Trunc(verticalFactor * pixels)));
                }
            } else if (name == QLatin1String("color")) {
                font.SetColor(RMHtmlColorValue(value));
            } else if (name == QLatin1String("charset")) {
                font.SetCharset(platform::StrToIntDef(value, font.Charset()));
            }
        }
        opened(tag);
    } else if (tag == QLatin1String("sup") || tag == QLatin1String("sub")) {
        stack.Push(font);
        // Two thirds in whole points, so 10 becomes 6 and a tag nested in it 4; the product is
        // taken in 64 bits so that it cannot overflow.
        font.SetSize(int(qint64(font.Size()) * 2 / 3));
        opened(tag);
    } else if (tag == QLatin1String("/font") || tag == QLatin1String("/sup") || tag == QLatin1String("/sub")) {
        // Whichever of the three closes takes the top font, which brings back style and colour as
        // well. With an empty stack the font stays as it is.
        if (std::unique_ptr<platform::TFont> previous = stack.Pop())
            font.Assign(previous.get());
        closed();
    }
}

} // namespace zivurozuzidev
