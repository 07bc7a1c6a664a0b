#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

// The texts a window shows its user, read the way the user meets them:
// menu commands and their hints, buttons, labels, group captions, tabs,
// dock titles and the window's title. Tests of the program's language use
// them to find a text in another language than the program's.
namespace shelltest {

inline bool HasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9fff; });
}

// Every text of window and its children, each with where it stands.
inline QList<QPair<QString, QString>> ShownTexts(QWidget* window)
{
    QList<QPair<QString, QString>> texts;
    const auto name = [](const QObject* o) {
        return QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
    };
    const auto add = [&](const QString& where, QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (!text.isEmpty())
            texts.append({where, text});
    };
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->isSeparator() || !a->isVisible() || a->objectName().startsWith(QLatin1String("qt_")))
            continue;
        add(name(a), a->text());
        add(name(a) + QStringLiteral(" tip"), a->toolTip() == a->text().remove(u'&') ? QString() : a->toolTip());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // A tool button showing its picture shows no text; one still
        // without its picture shows the start of its hint, read as the hint.
        auto* tool = qobject_cast<QToolButton*>(b);
        const bool pictureStandIn = tool != nullptr && tool->icon().isNull() && !b->text().isEmpty()
                                 && tool->toolTip().startsWith(b->text());
        if (!pictureStandIn
            && (tool == nullptr || tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly))
            add(name(b), b->text());
        add(name(b) + QStringLiteral(" tip"), b->toolTip());
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->textFormat() != Qt::RichText && !l->text().startsWith(u'<'))
            add(name(l), l->text());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        add(name(g), g->title());
    for (QTabBar* t : window->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            add(name(t), t->tabText(i));
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            add(name(t), t->tabText(i));
    for (QDockWidget* d : window->findChildren<QDockWidget*>())
        add(name(d), d->windowTitle());
    add(name(window), window->windowTitle());
    return texts;
}

// The texts of window that have Latin letters and no Chinese and that
// allowed does not let stand, each as "where: text".
inline QStringList ForeignTexts(QWidget* window, const std::function<bool(const QString&)>& allowed)
{
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]"));
    QStringList faults;
    for (const auto& [where, text] : ShownTexts(window))
        if (!HasChinese(text) && letters.match(text).hasMatch() && !allowed(text))
            faults << where + QStringLiteral(": ") + text;
    return faults;
}

// Labels that show an accelerator's ampersand as it stands: one with no
// control to give the focus to draws the "&" of "&Name".
inline QStringList ShownAmpersands(QWidget* window)
{
    QStringList faults;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        QString text = l->text();
        text.remove(QLatin1String("&&"));
        if (l->textFormat() != Qt::RichText && l->buddy() == nullptr && text.contains(QLatin1Char('&')))
            faults << QString::fromLatin1(l->metaObject()->className()) + u' ' + l->objectName() + QStringLiteral(": ")
                    + l->text();
    }
    return faults;
}

// Runs action and reads every window besides those of keep that shows
// meanwhile or within a moment after, then closes it; read gets each window
// once. False when no window showed.
inline bool ReadWindowsOf(const QList<QWidget*>& keep, const std::function<void()>& action,
                          const std::function<void(QWidget&)>& read)
{
    QList<QWidget*> seen;
    // A window being read stays open while its reader opens others from it.
    QList<QWidget*> reading;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Closing one window can free others of the list: each is asked
        // for only while it still lives.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows) {
            if (w.isNull() || keep.contains(w.data()) || reading.contains(w.data()) || !w->isVisible() || !w->isWindow()
                || qobject_cast<QMenu*>(w) != nullptr)
                continue;
            if (!seen.contains(w.data())) {
                seen << w.data();
                reading << w.data();
                read(*w);
                reading.removeOne(w.data());
            }
            if (!w.isNull())
                w->close();
        }
    });
    poll.start();
    action();
    QTest::qWait(100);
    poll.stop();
    return !seen.isEmpty();
}

} // namespace shelltest
