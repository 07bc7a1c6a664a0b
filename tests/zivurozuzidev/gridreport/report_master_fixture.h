#pragma once

#include "zivurozuzidev/gridreport/model/report_master.h"

#include <QString>
#include <QStringList>

// Report-master trees written and read in a short notation: captions
// separated by blanks, a group's children in parentheses after it
// ("Name(First Last) Age"); a leaf's field is its caption in lower case.
namespace gridtest {

using namespace zivurozuzidev;

// "Name(First Last) Age": captions, children in parentheses.
inline QString Shape(const TRMTreeNode* node)
{
    QStringList parts;
    for (; node != nullptr; node = node->GetNextSibling()) {
        QString part = node->ColumnInfo()->TitleCaption();
        if (node->Count() > 0)
            part += QLatin1Char('(') + Shape(node->GetFirstChild()) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

inline QString Shape(const TRMTree& tree)
{
    return Shape(tree.GetItem(0));
}

// Builds a tree from the same notation; a leaf's field is its caption in
// lower case.
inline void Build(TRMTree& tree, TRMTreeNode* parent, const QString& text, int& at)
{
    while (at < text.size() && text[at] != u')') {
        if (text[at] == u' ') {
            ++at;
            continue;
        }
        int end = at;
        while (end < text.size() && text[end] != u' ' && text[end] != u'(' && text[end] != u')')
            ++end;
        TRMTreeNode* node = tree.AddChild(parent, QString());
        node->ColumnInfo()->SetTitleCaption(text.mid(at, end - at));
        at = end;
        if (at < text.size() && text[at] == u'(') {
            ++at;
            Build(tree, node, text, at);
            ++at;
        } else {
            node->ColumnInfo()->SetDataFieldName(node->ColumnInfo()->TitleCaption().toLower());
        }
    }
}

inline void Build(TRMTree& tree, const QString& text)
{
    int at = 0;
    Build(tree, nullptr, text, at);
}

} // namespace gridtest
