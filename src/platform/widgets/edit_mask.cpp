/*
 * Formats values by the platform's edit masks, translates the masks to Qt's syntax and reads back
 * the text of a masked edit. Each public conversion starts with ParseEditMask, which splits off
 * the three fields, and passes the mask field to WalkMask. WalkMask sends one item at a time to a
 * visitor that keeps its own position or case state, so the conversions agree on what is a
 * placeholder, a literal or a case switch.
 */
#include "platform/widgets/edit_mask.h"

#include <QStringList>

namespace platform {

namespace {

const QString& Placeholders()
{
    static const QString placeholders = QStringLiteral("09#LlAaCc");
    return placeholders;
}

// One step of a walk over the mask: a placeholder, a literal, or a case switch.
struct TMaskItem {
    enum Kind { Placeholder, Literal, CaseSwitch } kind;
    QChar c; // the placeholder or literal character
    int caseMode; // for case switches: 1 upper, -1 lower, 0 none
};

template <class Visit>
void WalkMask(const QString& mask, Visit visit)
{
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar m = mask.at(i);
        if (m == QLatin1Char('!'))
            continue;
        // The pair has to be tested before the single signs, or "<>" would read as lower case
        // followed by upper case.
        if (m == QLatin1Char('<') && i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
            ++i;
            visit(TMaskItem{TMaskItem::CaseSwitch, m, 0});
            continue;
        }
        if (m == QLatin1Char('>') || m == QLatin1Char('<')) {
            visit(TMaskItem{TMaskItem::CaseSwitch, m, m == QLatin1Char('>') ? 1 : -1});
            continue;
        }
        if (Placeholders().contains(m)) {
            visit(TMaskItem{TMaskItem::Placeholder, m, 0});
            continue;
        }
        // The extra step skips the escaped character, so "\0" gives the literal "0" and no
        // placeholder. A backslash at the very end stands for itself.
        const QChar literal = (m == QLatin1Char('\\') && i + 1 < mask.size()) ? mask.at(++i) : m;
        visit(TMaskItem{TMaskItem::Literal, literal, 0});
    }
}

} // namespace

// "(00);0;_" gives the mask "(00)", saveLiterals false and the blank "_". A missing field keeps
// its default: literals are kept and the blank is a space.
TEditMaskFields ParseEditMask(const QString& editMask)
{
    TEditMaskFields fields;
    const QStringList parts = editMask.split(QLatin1Char(';'));
    fields.mask = parts.value(0);
    fields.saveLiterals = parts.size() < 2 || parts.at(1).trimmed() != QLatin1String("0");
    if (parts.size() >= 3 && !parts.at(2).isEmpty())
        fields.blank = parts.at(2).at(0);
    return fields;
}

// With "000-00;1;_" the value "123-4" gives "123-4_": the literal takes over the dash, and the
// last placeholder finds the value used up.
QString FormatMaskText(const QString& editMask, const QString& value)
{
    const TEditMaskFields fields = ParseEditMask(editMask);
    QString result;
    qsizetype next = 0;
    int caseMode = 0;
    WalkMask(fields.mask, [&](const TMaskItem& item) {
        switch (item.kind) {
        case TMaskItem::CaseSwitch: caseMode = item.caseMode; break;
        case TMaskItem::Placeholder: {
            QChar c = next < value.size() ? value.at(next++) : fields.blank;
            if (caseMode > 0)
                c = c.toUpper();
            else if (caseMode < 0)
                c = c.toLower();
            result += c;
            break;
        }
        case TMaskItem::Literal:
            result += item.c;
            // Without this step the value's own dash would also fill the next placeholder.
            if (fields.saveLiterals && next < value.size() && value.at(next) == item.c)
                ++next;
            break;
        }
    });
    return result;
}

QString EditMaskToInputMask(const QString& editMask)
{
    const TEditMaskFields fields = ParseEditMask(editMask);
    if (fields.mask.isEmpty())
        return {};
    // Qt's required and optional placeholders differ from the platform's:
    // the platform's "0" (digit required) is Qt's "9" and the other way round.
    static const QString from = QStringLiteral("09#LlAaCc");
    // Paired with from by position, so both strings must keep the same length and order.
    // "000-99;1;_" becomes "999-00;_".
    static const QString to = QStringLiteral("90#AaNnXx");
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString result;
    WalkMask(fields.mask, [&](const TMaskItem& item) {
        switch (item.kind) {
        case TMaskItem::CaseSwitch:
            // Qt's "!" switches case conversion off, as "<>" does here.
            result += item.caseMode > 0 ? QLatin1Char('>') : item.caseMode < 0 ? QLatin1Char('<') : QLatin1Char('!');
            break;
        case TMaskItem::Placeholder: result += to.at(from.indexOf(item.c)); break;
        case TMaskItem::Literal:
            if (qtMeta.contains(item.c))
                result += QLatin1Char('\\');
            result += item.c;
            break;
        }
    });
    return result + QLatin1Char(';') + fields.blank;
}

// Case switches take up no place in shown, so pos stays in step with the mask. With "(00);0;_" the
// shown "(1_)" gives "1 ".
QString MaskedEditText(const QString& editMask, const QString& shown)
{
    const TEditMaskFields fields = ParseEditMask(editMask);
    if (fields.mask.isEmpty())
        return shown;
    QString result;
    qsizetype pos = 0;
    WalkMask(fields.mask, [&](const TMaskItem& item) {
        if (item.kind == TMaskItem::CaseSwitch || pos >= shown.size())
            return;
        const QChar c = shown.at(pos++);
        if (item.kind == TMaskItem::Literal && !fields.saveLiterals)
            return;
        result += (item.kind == TMaskItem::Placeholder && c == fields.blank) ? QLatin1Char(' ') : c;
    });
    return result;
}

} // namespace platform
