#include "vizadivive/designer/code/code_completion.h"

#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_contents.h"
#include "vizadivive/script/script_xml.h"

#include <QStringList>
#include <algorithm>

namespace vizadivive {

namespace {

// The object the first part of the name stands for, or none.
const platform::TObject* StartObject(TfrxReport& report, const QString& first)
{
    if (first.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0)
        return &report;
    if (first.compare(QLatin1String("Engine"), Qt::CaseInsensitive) == 0)
        return &report.Engine();
    if (first.compare(QLatin1String("Outline"), Qt::CaseInsensitive) == 0)
        return report.PreviewPages() != nullptr ? report.PreviewPages()->Outline() : nullptr;
    return report.FindObject(first);
}

// The class the dotted parts lead to: the start object's class, then the
// type of each member in turn; none when a step is not known to the script.
TfsClassVariable* ClassOfName(TfrxReport& report, const QStringList& parts)
{
    const platform::TObject* start = StartObject(report, parts.front());
    if (start == nullptr)
        return nullptr;
    TfsClassVariable* cls = report.Script().FindClass(start->ClassName());
    for (qsizetype i = 1; i < parts.size() && cls != nullptr; ++i) {
        TfsCustomHelper* member = cls->Find(parts.at(i));
        cls = member != nullptr ? report.Script().FindClass(member->TypeName()) : nullptr;
    }
    return cls;
}

// A member text without its leading kind word, and the kind that word names.
TfrxCompletionItem MemberItem(const QString& text)
{
    static const std::pair<QLatin1String, int> kWords[] = {
        {QLatin1String("index property "), ckProperty},
        {QLatin1String("property "), ckProperty},
        {QLatin1String("procedure "), ckProcedure},
        {QLatin1String("function "), ckFunction},
    };
    for (const auto& [word, kind] : kWords) {
        if (text.startsWith(word))
            return {text.mid(word.size()), kind};
    }
    return {text, ckVariable};
}

} // namespace

void frxFillCodeCompletion(TfrxReport& report, const QString& name, std::vector<TfrxCompletionItem>& list)
{
    list.clear();
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = part.trimmed();

    if (name.trimmed().isEmpty()) {
        QStringList objects;
        for (const TfrxComponent* c : report.AllObjects())
            objects << c->Name() + QStringLiteral(" : ") + c->ClassName();
        objects.sort(Qt::CaseInsensitive);
        for (const QString& text : objects)
            list.push_back({text, ckVariable});
        return;
    }

    TfsClassVariable* cls = ClassOfName(report, parts);
    if (cls == nullptr)
        return;
    // The members of the class and of every class it derives from, wherever
    // in the script's chain they were registered.
    TfsXMLItem root;
    for (TfsScript* script = &report.Script(); script != nullptr; script = script->Parent())
        fsBuildClassMembersXML(script, cls->ClassRef(), &root);
    std::vector<TfrxCompletionItem> items;
    for (int i = 0; i < root.Count(); ++i)
        items.push_back(MemberItem(root.Items(i)->GetProp(QStringLiteral("text"))));
    // Script names ignore letter case, so the list does too.
    std::stable_sort(items.begin(), items.end(), [](const TfrxCompletionItem& a, const TfrxCompletionItem& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const TfrxCompletionItem& a, const TfrxCompletionItem& b) {
                                return a.Text.compare(b.Text, Qt::CaseInsensitive) == 0;
                            }),
                items.end());
    list = std::move(items);
}

} // namespace vizadivive
