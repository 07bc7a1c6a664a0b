/*
 * Offers the members of a script object while the user types in the script editor. The text before
 * the caret is scanned backwards for a dotted expression, its names are resolved one after another
 * to a live object of the report, and that object's registered script members and published
 * properties become the rows of a list box inside the editor. The box shares its rows, line and
 * start column between opening, narrowing and choosing, so Execute has to fill these before the
 * others can work. Member texts not described by a result type come from a signature table, which
 * must be registered beforehand to give more than bare names.
 */
#include "zivurozuzidev/designer/window/code_completion.h"

#include "platform/graphics/colors.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/window/script_editor.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_args.h"
#include "zivurozuzidev/script/script_values.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// Must equal the padded width of each label in RMCompletionKindLabel, because the delegate cuts a
// row's text at this column to tell the label from the member.
constexpr int LabelLength = 12;

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blank and full stop count as name characters so that the backward scan runs on through "Report .
// Font". Letters are ASCII here, so any other letter ends the scan.
bool NameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'.' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z');
}

// Checks one name of a split expression, so the blank and the full stop that NameCharacter lets
// through are refused. An empty name, as between the stops of "A..B", fails too.
bool IsIdentifier(const QString& name)
{
    if (name.isEmpty() || name[0].isDigit())
        return false;
    for (const QChar c : name)
        if (c == u' ' || c == u'.' || !NameCharacter(c))
            return false;
    return true;
}

// The result type's name by the interpreter's value-type code.
QString ResultTypeName(TVarType type)
{
    // The interpreter's own code for object values reads as the object code.
    if (type == ZsObjectVarType())
        return QStringLiteral("TObject");
    // Three codes share String, and a code with no case, such as 17, reads as Variant, so a new
    // code needs a case here to be shown by its own name.
    switch (type) {
    case 2: return QStringLiteral("Smallint");
    case 3: return QStringLiteral("Integer");
    case 4: return QStringLiteral("Single");
    case 5: return QStringLiteral("Double");
    case 6: return QStringLiteral("Currency");
    case 7: return QStringLiteral("TDateTime");
    case 8:
    case 256:
    case 258: return QStringLiteral("String");
    case 11: return QStringLiteral("Boolean");
    case 16: return QStringLiteral("ShortInt");
    case 18: return QStringLiteral("Word");
    case 19: return QStringLiteral("LongWord");
    case 16384: return QStringLiteral("TObject");
    default: return QStringLiteral("Variant");
    }
}

// The table's entry for the member, or name + ";" with kind unchanged.
QString Signature(const QString& className, const QString& member, TRMMemberKind& kind)
{
    // The first row matching both class and member wins. The class matters because LoadFromFile,
    // for one, is listed for two classes with different parameters.
    for (const TRMFuncDesc& row : RMFuncDescList()) {
        if (Same(row.ClassName, className) && Same(row.FuncName, member)) {
            // Overrules the kind the caller worked out: 0 gives a function, 1 a procedure and any
            // other value a variable.
            kind = row.FuncType == 0 ? rmmkFunction : row.FuncType == 1 ? rmmkProcedure : rmmkVar;
            return row.FuncDesc;
        }
    }
    return member + QLatin1Char(';');
}

// Tested by inheritance, so a member registered for an ancestor also serves objects of derived
// classes. An entry without a class serves no object.
bool ServesObject(const TZsInterpreterMethod& entry, const platform::TObject& object)
{
    return entry.FClassType != nullptr && object.ClassInfo().InheritsFrom(*entry.FClassType);
}

// The adapter's member of that name serving the object, or none.
const TZsInterpreterMethod* FindMember(const TZsInterpreterMethodList& list, const QString& name,
                                       const platform::TObject& object)
{
    // Takes the first match in registration order, so an earlier entry for an ancestor can be
    // returned before a later one for the object's own class.
    for (int i = 0; i < list.Count(); ++i) {
        const auto* entry = list.Item<TZsInterpreterMethod>(i);
        if (Same(entry->Identifier, name) && ServesObject(*entry, object))
            return entry;
    }
    return nullptr;
}

bool ServesDirect(const TZsInterpreterIdentifierList& list, const QString& name, const platform::TObject& object)
{
    for (int i = 0; i < list.Count(); ++i) {
        // The list is typed by a more general entry class, so entries that are not methods come
        // back null from the cast and are passed over.
        const auto* entry = dynamic_cast<const TZsInterpreterMethod*>(list.Items(i));
        if (entry != nullptr && Same(entry->Identifier, name) && ServesObject(*entry, object))
            return true;
    }
    return false;
}

// The object a name of object stands for, read without running anything
// but property readers; none ends the walk.
platform::TObject* Member(platform::TObject& object, const QString& name)
{
    // Published properties are read through their type information.
    for (const platform::TPropInfo* property : object.ClassInfo().Properties())
        if (Same(property->Name(), name))
            return property->Kind() == platform::TTypeKind::tkClass ? property->GetObject(object) : nullptr;
    // Reached when no published property has the name. A published property of another kind than
    // class has already ended the walk above, without a look at the adapter.
    const TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    const TZsInterpreterMethod* reader = FindMember(adapter.GetList(), name, object);
    // A setter beside the getter is taken as the sign of a plain property, which may be read while
    // the user is still typing.
    const bool writable = FindMember(adapter.SetList(), name, object) != nullptr;
    // Procedures, functions and read-only members may do anything.
    if ((reader != nullptr && !writable) || ServesDirect(adapter.DirectGetList(), name, object))
        return nullptr;
    Variant value;
    const TRMPropArguments none;
    // The object's own reader is asked first, with the name in upper case. If it reports false, or
    // the object is of neither class, the adapter's getter below is tried.
    if (auto* persistent = platform::DownCast<TRMPersistent>(&object)) {
        if (persistent->GetPropValue(&object, name.toUpper(), none, value))
            return ZsVariantToObject(value);
    } else if (auto* component = platform::DownCast<TRMComponent>(&object)) {
        if (component->GetPropValue(&object, name.toUpper(), none, value))
            return ZsVariantToObject(value);
    }
    // A getter that takes parameters cannot be called, as the scan has thrown the arguments and
    // indexes away.
    if (reader == nullptr || !reader->GetFunc || reader->ParamCount != 0)
        return nullptr;
    TZsInterpreterArgs args;
    args.Identifier = name;
    args.Obj = ZsObjectToVariant(&object);
    args.ObjTyp = ZsObjectVarType();
    args.HasResult = true;
    reader->GetFunc(value, args);
    // The value may be of any type, so it is checked before it is turned into an object; a number
    // or string ends the walk.
    return value.VarType() == ZsObjectVarType() ? ZsVariantToObject(value) : nullptr;
}

// Resolves the leading name of an expression. The order settles clashes: a view hides a page of
// the same name, and both hide the report's own names and the datasets.
platform::TObject* FirstName(TRMReport& report, const QString& name)
{
    if (platform::TObject* view = report.FindObject(name))
        return view;
    if (platform::TObject* page = report.Pages().FindPage(name))
        return page;
    for (const char16_t* self : {u"Report", u"Self", u"RMCurReport", u"CurReport"})
        if (Same(name, QString::fromUtf16(self)))
            return &report;
    if (Same(name, report.Name()))
        return &report;
    // FindDataSet needs somewhere to put its third result, which has no use here.
    QString shown;
    return report.Dictionary()->FindDataSet(name, report.Owner(), shown);
}

void AddAdapterMembers(const platform::TObject& object, std::vector<TRMMemberEntry>& list, QHash<QString, size_t>& taken)
{
    const TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    // The object's class or, for a class scripts do not know by name (a
    // dataset kind of the application's), its nearest ancestor they know.
    const platform::TClassInfo* own = &object.ClassInfo();
    // Classes are compared by name, ignoring case, as the script side knows them by identifier.
    const auto registered = [&adapter](const platform::TClassInfo& c) {
        for (int i = 0; i < adapter.ClassList().Count(); ++i)
            if (Same(adapter.ClassList().Items(i)->Identifier, c.ClassName()))
                return true;
        return false;
    };
    while (own != nullptr && !registered(*own))
        own = own->ClassParent();
    // With no known class in the ancestry nothing is added here, and the caller still lists the
    // published properties.
    if (own == nullptr)
        return;
    // Ancestors first, as they were registered.
    std::vector<const platform::TClassInfo*> chain;
    // Inserting at the front turns the walk from class to parent into root-first order, which
    // decides both the order of the rows and which duplicate is kept.
    for (const platform::TClassInfo* c = own; c != nullptr; c = c->ClassParent())
        chain.insert(chain.begin(), c);
    for (const platform::TClassInfo* c : chain) {
        if (Same(c->ClassName(), QStringLiteral("TObject")) || Same(c->ClassName(), QStringLiteral("TPersistent")))
            continue;
        for (int i = 0; i < adapter.GetList().Count(); ++i) {
            const auto* reader = adapter.GetList().Item<TZsInterpreterMethod>(i);
            // Compares the exact class instead of using ServesObject, so that a member turns up at
            // its own class's place in the chain and not once for every descendant.
            if (reader->FClassType == nullptr || !Same(reader->FClassType->ClassName(), c->ClassName()))
                continue;
            const QString& name = reader->Identifier;
            // The first entry of a name stays. As ancestors come first, a derived class that
            // registers the same name again adds no second row.
            if (taken.contains(name.toUpper()))
                continue;
            TRMMemberEntry entry;
            const bool writable = FindMember(adapter.SetList(), name, object) != nullptr;
            if (writable) {
                entry.Kind = rmmkVar;
                // A known result type is spelled out as "Name: Type". Without one the table is
                // asked, which may change the kind as well as the text.
                entry.Text = reader->ResTyp != 0 ? name + QStringLiteral(": ") + ResultTypeName(reader->ResTyp)
                                                 : Signature(c->ClassName(), name, entry.Kind);
            } else {
                // A first guess that the table can overrule: a matching row of type 2, as
                // CurrPageNo has, turns the entry into rmmkVar.
                entry.Kind = reader->ResTyp != 0 ? rmmkFunction : rmmkProcedure;
                entry.Text = Signature(c->ClassName(), name, entry.Kind);
            }
            // The map holds the entry's index, so it must be taken before push_back;
            // RMGetMemberList uses it to replace the entry in place.
            taken.insert(name.toUpper(), list.size());
            list.push_back(entry);
        }
    }
}

} // namespace

// The one table shared by registration, release and lookup. It is returned by reference, so a
// change made through it is seen by all of them.
std::vector<TRMFuncDesc>& RMFuncDescList()
{
    static std::vector<TRMFuncDesc> list;
    return list;
}

void RMRegisterCompletionSignatures()
{
    // Emptying the table first makes a repeated call harmless: the rows are replaced, not doubled.
    RMFreeCompletionSignatures();
    const TRMFuncDesc rows[] = {
        {"TRMCustomPage", "FindObject", "FindObject(aObjectName: string): TRMView;", 0},
        {"TRMCustomPage", "CreateObject", "CreateObject(aClassName: string): string;", 0},
        {"TRMReportPage", "LoadFromFile", "LoadFromFile(aBackPictureFileName: string);", 1},
        {"TRMReportPage", "ChangePaper",
         "ChangePaper(aSize, aWidth, aHeight, aBin: Integer; aOr: TRMPrinterOrientation);", 1},
        {"TRMReport", "AddAnchor", "AddAnchor(aName: string);", 1},
        {"TRMReport", "GetAnchorPage", "GetAnchorPage(aName: string): Integer;", 0},
        {"TRMPictureView", "LoadFromFile", "LoadFromFile(aFileName: String);", 1},
        {"TRMPictureView", "Assign", "Assign(aBmp: TGraphic);", 1},
        {"TRMPictureView", "AssignBlobFieldName", "AssignBlobFieldName(aFieldName: String);", 1},
        {"TRMDataset", "FieldValue", "FieldValue(aFieldName: String): Variant;", 0},
        {"TRMDataset", "IsBlobField", "IsBlobField(aFieldName: String): Boolean;", 0},
        {"TRMDataset", "FieldIsNull", "FieldIsNull(aFieldName: String): Boolean;", 0},
        {"TRMDataset", "SetFilter", "SetFilter(aFilter: String);", 1},
        {"TFont", "Create", "Create: TFont;", 0},
        {"TFont", "Assign", "Assign(Source: TPersistent);", 1},
        {"TRMReportPage", "CurrPageNo", "CurrPageNo: Integer", 2},
        {"TRMReportPage", "TotalPages", "TotalPages: Integer", 2},
    };
    for (const TRMFuncDesc& row : rows)
        RMFuncDescList().push_back(row);
}

// Lookups still work afterwards, but Signature then falls back to the member's name and a
// semicolon.
void RMFreeCompletionSignatures()
{
    RMFuncDescList().clear();
}

QString RMCompletionExpression(const QString& line, int caretColumn)
{
    // A negative column is raised to 0 because left() would return the whole line for it.
    const QString t = line.left(std::max(0, caretColumn)).trimmed();
    QString result;
    bool single = false;
    bool dbl = false;
    int parens = 0;
    int brackets = 0;
    // Starts one before the last character, which is normally the full stop that opened the list,
    // so "Memo1." yields "Memo1". With fewer than two characters the loop does not run and the
    // result is empty.
    for (qsizetype i = t.size() - 2; i >= 0; --i) {
        const QChar c = t[i];
        // Quotes are tracked so that brackets inside a string argument are not counted. A doubled
        // quote flips the state twice and so leaves it as it was.
        if (c == u'\'' && !dbl) {
            single = !single;
            continue;
        }
        if (c == u'"' && !single) {
            dbl = !dbl;
            continue;
        }
        if (single || dbl)
            continue;
        // Going backwards, a closing bracket opens a group and its partner ends it; what lies
        // between is dropped. "Foo(a[1]).Bar." gives "Foo.Bar": the 1 and the a are skipped while
        // a count is above zero.
        if (c == u')') {
            ++parens;
            continue;
        }
        if (c == u']') {
            ++brackets;
            continue;
        }
        if (c == u'(' && parens >= 1) {
            --parens;
            continue;
        }
        if (c == u'[' && brackets >= 1) {
            --brackets;
            continue;
        }
        if (parens > 0 || brackets > 0)
            continue;
        // An opening bracket without a partner arrives here and ends the scan, so "Show(Memo1."
        // gives "Memo1" and the enclosing call stays out.
        if (!NameCharacter(c))
            break;
        result.prepend(c);
    }
    return result;
}

std::vector<TRMMemberEntry> RMGetMemberList(TRMReport& report, const QString& expression)
{
    std::vector<TRMMemberEntry> list;
    // Blanks around a full stop belong to the expression; any other blank
    // ends a word before it ("if", "not", a name and an operator the scan
    // kept), and only the last word is completed.
    static const QRegularExpression aroundStops(QStringLiteral("\\s*\\.\\s*"));
    // For "if Memo1 . Font" the stops are tightened first, giving "if Memo1.Font", and then the
    // last word "Memo1.Font" is kept. Cutting at the last blank first would leave just "Font".
    QString words = expression.trimmed();
    words.replace(aroundStops, QStringLiteral("."));
    const QString trimmed = words.mid(words.lastIndexOf(u' ') + 1);
    if (trimmed.isEmpty())
        return list;
    const QStringList names = trimmed.split(QLatin1Char('.'));
    platform::TObject* object = nullptr;
    // Resolving names can run property readers on live objects. An exception from one of them
    // gives an empty list instead of reaching the editor in the middle of typing.
    try {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString name = names[i].trimmed();
            if (!IsIdentifier(name))
                return list;
            // The dereference holds because a null object from the previous name has already
            // returned.
            object = i == 0 ? FirstName(report, name) : Member(*object, name);
            if (object == nullptr)
                return list;
        }
    } catch (const std::exception&) {
        return list;
    }
    QHash<QString, size_t> taken;
    AddAdapterMembers(*object, list, taken);
    for (const platform::TPropInfo* property : object->ClassInfo().Properties()) {
        const TRMMemberEntry entry{property->Name() + QStringLiteral(": ") + property->PropType().Name(),
                                   rmmkProperty};
        // A published property replaces the adapter's entry of the same name but keeps its row,
        // since its type information gives the exact type name.
        const auto found = taken.constFind(property->Name().toUpper());
        if (found != taken.constEnd()) {
            list[*found] = entry;
            continue;
        }
        taken.insert(property->Name().toUpper(), list.size());
        list.push_back(entry);
    }
    return list;
}

QString RMCompletionKindLabel(TRMMemberKind kind)
{
    // Indexed by the enum's value, so the order must follow TRMMemberKind, as must the colours in
    // the delegate. Pad a new label to LabelLength.
    static const char* const labels[] = {"property    ", "procedure   ", "function    ", "var         "};
    return QString::fromLatin1(labels[kind]);
}

QString RMCompletionInsertText(const QString& entry)
{
    // Cuts at whichever stop comes first: "LoadFromFile(aFileName: String);" becomes
    // "LoadFromFile" and "CurrPageNo: Integer" becomes "CurrPageNo". Without a stop the whole text
    // is used.
    qsizetype end = entry.size();
    for (const QChar stop : {QChar(u'('), QChar(u':'), QChar(u';')}) {
        const qsizetype at = entry.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    return entry.left(end).trimmed();
}

// Fills three parallel lists in which one index means one member. When the expression is blank it
// returns false and leaves the caller's items untouched; when no member is found they are emptied.
bool RMFillCompletion(TRMReport& report, const QString& line, int caretColumn, TRMCompletionItems& items)
{
    const QString expression = RMCompletionExpression(line, caretColumn);
    if (expression.trimmed().isEmpty())
        return false;
    items = {};
    for (const TRMMemberEntry& entry : RMGetMemberList(report, expression)) {
        items.Inserts << RMCompletionInsertText(entry.Text);
        items.Items << RMCompletionKindLabel(entry.Kind) + entry.Text;
        items.Kinds.push_back(entry.Kind);
    }
    return !items.Items.isEmpty();
}

// --- painting --------------------------------------------------------------------

void TRMCompletionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QString text = index.data(Qt::DisplayRole).toString();
    // The kind is the number Execute stored with the item, and it picks the label's colour below.
    const auto kind = TRMMemberKind(index.data(Qt::UserRole).toInt());
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    // The label colours, as the platform writes them (blue-green-red).
    static const platform::TColor colours[] = {0xFF0000, 0x000080, 0x808000, 0xFF00FF};
    const QColor white(Qt::white);
    QFont plain = option.font;
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics plainMetrics(plain);
    // drawText takes the baseline and not the top edge, hence the ascent. The bold part uses the
    // same baseline so that the row stays level.
    const int baseline = option.rect.top() + 2 + plainMetrics.ascent();
    int x = option.rect.left() + 2;
    const QString label = text.left(LabelLength);
    painter->setFont(plain);
    painter->setPen(selected ? white : platform::ColorToQColor(colours[kind]));
    painter->drawText(x, baseline, label);
    x = option.rect.left() + plainMetrics.horizontalAdvance(label);
    const QString rest = text.mid(LabelLength);
    // The name runs up to the first of these stops and is drawn bold. A semicolon is not among
    // them, so in "Clear;" it is bold too.
    qsizetype nameEnd = rest.size();
    for (const QChar stop : {QChar(u'('), QChar(u','), QChar(u':')}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0)
            nameEnd = std::min(nameEnd, at);
    }
    painter->setFont(bold);
    painter->setPen(selected ? white : QColor(Qt::black));
    painter->drawText(x, baseline, rest.left(nameEnd));
    // Measured with the bold font the name was drawn in; the plain font's widths could make the
    // rest overlap it.
    x += QFontMetrics(bold).horizontalAdvance(rest.left(nameEnd));
    painter->setFont(plain);
    painter->drawText(x, baseline, rest.mid(nameEnd));
    painter->restore();
}

// --- the list --------------------------------------------------------------------

namespace {

// Narrower than NameCharacter: neither blank nor full stop belongs to it, so a backward walk halts
// right after the stop.
bool NamePart(QChar c)
{
    return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

// The editor is the parent, so it owns the list and must be valid for the list's whole life. The
// report is fetched through the callback at each opening, so it may change or be missing in
// between.
TRMCompletionList::TRMCompletionList(TRMSynEditor& editor, std::function<TRMReport*()> report)
    : QListWidget(&editor), editor_(editor), report_(std::move(report))
{
    setObjectName(QStringLiteral("CodeCompletion"));
    // A box inside the editor, never a window of its own: the editor keeps
    // the focus and every key the list does not use.
    setFocusPolicy(Qt::NoFocus);
    setFont(QFont(QStringLiteral("Courier New"), 10));
    setItemDelegate(new TRMCompletionItemDelegate(this));
    setUniformItemSizes(true);
    hide();
    // Lets eventFilter see the editor's keys before the editor does, which is how a list without
    // focus can be steered.
    editor_.installEventFilter(this);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        setCurrentItem(item);
        Choose();
    });
    // Typing, deleting and moving the caret all end here, so the rows follow the text without the
    // list handling those keys itself.
    connect(&editor_, &QsciScintilla::cursorPositionChanged, this, [this] {
        if (isVisible())
            Narrow();
    });
}

bool TRMCompletionList::Execute()
{
    TRMReport* report = report_ ? report_() : nullptr;
    if (report == nullptr || editor_.isReadOnly())
        return false;
    int line = 0;
    int column = 0;
    editor_.getCursorPosition(&line, &column);
    // The editor's line text includes its line end, which has to go before columns are compared
    // with the length.
    QString text = editor_.text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    // Ctrl+L within a name after a full stop completes that name: the list
    // is of the members before the full stop, narrowed to the typed part.
    const int caret = std::min(column, int(text.size()));
    // For "Memo1.Fo" with the caret at 8, start walks back to 6, just after the full stop. The
    // members of Memo1 are then listed, and Narrow keeps those beginning with "Fo".
    int start = caret;
    while (start > 0 && NamePart(text[start - 1]))
        --start;
    const int stop = start > 0 && text[start - 1] == u'.' ? start : caret;
    TRMCompletionItems items;
    if (!RMFillCompletion(*report, text, stop, items)) {
        hide();
        return false;
    }
    // Rows, line and column belong together and must be set before Narrow runs, as it measures the
    // typed part from them.
    shown_ = std::move(items);
    line_ = line;
    column_ = stop;
    clear();
    // Row numbers double as indexes into shown_, so the widget must not be sorted and rows are
    // hidden, never removed, when narrowing.
    for (qsizetype i = 0; i < shown_.Items.size(); ++i) {
        auto* item = new QListWidgetItem(shown_.Items[i], this);
        item->setData(Qt::UserRole, int(shown_.Kinds[size_t(i)]));
    }
    // Kept from the moment of opening, so the box stays by that spot while typing moves the caret
    // on.
    caret_ = editor_.CaretRect();
    show();
    raise();
    Narrow();
    // Narrow hides the box again when no member begins with the typed part, so visibility is the
    // true result.
    return isVisible();
}

void TRMCompletionList::Place(int rows)
{
    // The font's height serves as a floor in case the row hint is too small or not available.
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height() + 4);
    // The height follows the matches between 1 and 16 rows: 5 matches give 5 rows, 40 give 16 and
    // the rest is scrolled to.
    resize(450, rowHeight * std::clamp(rows, 1, 16) + 2 * frameWidth());
    // Under the caret's line, or over it when the editor ends first.
    QPoint at = editor_.viewport()->mapTo(&editor_, caret_.bottomLeft());
    // Above the caret's line the box's own height is subtracted, and the limit of 0 keeps its top
    // from leaving the editor.
    if (at.y() + height() > editor_.height())
        at.setY(std::max(0, editor_.viewport()->mapTo(&editor_, caret_.topLeft()).y() - height()));
    move(at);
}

// Reads the row flags left by the last narrowing; hiding the whole box does not change them.
QStringList TRMCompletionList::Offered() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row)
        if (!isRowHidden(row))
            names << shown_.Inserts.value(row);
    return names;
}

void TRMCompletionList::Narrow()
{
    int line = 0;
    int column = 0;
    editor_.getCursorPosition(&line, &column);
    const QString typed = line == line_ && column >= column_ ? editor_.text(line).mid(column_, column - column_)
                                                             : QString();
    // With nothing typed yet the test holds for the empty text, and every row matches. Another
    // line, a column before the start or a character such as a blank or bracket closes the list.
    const bool inName = line == line_ && column >= column_ &&
                        std::all_of(typed.begin(), typed.end(), [](QChar c) { return NamePart(c); });
    if (!inName) {
        hide();
        return;
    }
    int first = -1;
    int matches = 0;
    for (int row = 0; row < count(); ++row) {
        const bool match = shown_.Inserts.value(row).startsWith(typed, Qt::CaseInsensitive);
        setRowHidden(row, !match);
        matches += match ? 1 : 0;
        if (match && first < 0)
            first = row;
    }
    if (first < 0) {
        hide();
        return;
    }
    Place(matches);
    // The user's choice is kept as long as it still matches; otherwise the first match is taken,
    // as happens for a freshly filled list.
    if (currentRow() < 0 || isRowHidden(currentRow()))
        setCurrentRow(first);
    scrollToItem(currentItem());
}

// Counts visible rows alone and stops at the last one it can reach. With rows 0, 3 and 5 visible,
// a step of 15 from row 0 ends on 5.
void TRMCompletionList::Step(int steps)
{
    int row = currentRow();
    const int direction = steps < 0 ? -1 : 1;
    for (int left = std::abs(steps); left > 0;) {
        int next = row + direction;
        while (next >= 0 && next < count() && isRowHidden(next))
            next += direction;
        if (next < 0 || next >= count())
            break;
        row = next;
        --left;
    }
    if (row >= 0)
        setCurrentRow(row);
}

void TRMCompletionList::Choose()
{
    const int row = currentRow();
    // Worked out before hide(), since isVisible() is false afterwards. Hiding first also keeps the
    // caret moves below from calling Narrow in the middle of the insertion.
    const bool chosen = isVisible() && row >= 0 && row < shown_.Inserts.size() && !isRowHidden(row);
    hide();
    if (!chosen)
        return;
    int line = 0;
    int column = 0;
    editor_.getCursorPosition(&line, &column);
    // Selects the part already typed so that it is replaced: choosing Font after "Memo1.fo"
    // selects columns 6 to 8 and leaves "Memo1.Font", in the member's own spelling.
    if (line == line_ && column >= column_)
        editor_.setSelection(line_, column_, line, column);
    editor_.SetSelText(shown_.Inserts[row]);
    editor_.setFocus();
}

bool TRMCompletionList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &editor_)
        return QListWidget::eventFilter(watched, event);
    // The list accepts no focus, so a click on a row does not cause this event and the row can
    // still be chosen.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        hide();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the number pad carry this extra flag; without clearing it the pad's Enter and
        // arrows would miss the comparisons below.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_L && modifiers == Qt::ControlModifier) {
            Execute();
            return true;
        }
        // With Shift, Ctrl or Alt held, these keys stay with the editor even while the list is
        // open.
        if (isVisible() && modifiers == Qt::NoModifier) {
            // One less than the 16 rows Place shows at most, so a full list keeps one row in
            // common between pages.
            const int page = 15;
            switch (key->key()) {
            case Qt::Key_Up: Step(-1); return true;
            case Qt::Key_Down: Step(1); return true;
            case Qt::Key_PageUp: Step(-page); return true;
            case Qt::Key_PageDown: Step(page); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab: Choose(); return true;
            case Qt::Key_Escape: hide(); return true;
            // Any other key goes on to the editor, and the caret move it causes narrows or closes
            // the list.
            default: break;
            }
        }
        // A typed full stop opens the list once the editor has taken it.
        if (key->text() == QStringLiteral("."))
            QTimer::singleShot(0, this, [this] { Execute(); });
    }
    return QListWidget::eventFilter(watched, event);
}

} // namespace zivurozuzidev
