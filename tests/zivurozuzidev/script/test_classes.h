/*
 * Declares plain value holders whose getters and setters are the accessors bound into the type
 * description of TZsTestBase. The setters store what they get without checks or notifications, so
 * a test can compare a value directly with what it wrote. The derived classes add no state and
 * differ only in identity and ancestry.
 */
#pragma once

#include "platform/runtime/typeinfo.h"

#include <QChar>
#include <QString>

// Small host classes for the registry tests: a base with one published
// property of each kind the registry reads, and two classes derived from it.
namespace zztest {

class TZsTestBase : public platform::TObject {
public:
    KELVORA_CLASS(TZsTestBase)

    int Count() const { return count; }
    void SetCount(int v) { count = v; }
    bool Visible() const { return visible; }
    void SetVisible(bool v) { visible = v; }
    QString Caption() const { return caption; }
    void SetCaption(const QString& v) { caption = v; }
    QChar Letter() const { return letter; }
    void SetLetter(QChar v) { letter = v; }
    double Ratio() const { return ratio; }
    void SetRatio(double v) { ratio = v; }
    quint32 Style() const { return style; }
    void SetStyle(quint32 v) { style = v; }
    TZsTestBase* Child() const { return child; }
    void SetChild(TZsTestBase* v) { child = v; }
    // There is no setter; C++ code changes the value through the public field big.
    qint64 Big() const { return big; }
    platform::TMethod OnChange() const { return onChange; }
    void SetOnChange(const platform::TMethod& v) { onChange = v; }
    // Constant with no field behind it, so each instance reads 3.
    int ReadOnly() const { return 3; }

    int count = 0;
    bool visible = false;
    QString caption;
    QChar letter = u'a';
    double ratio = 0;
    quint32 style = 0;
    // Plain pointer that this class never deletes; whoever sets it keeps the child alive.
    TZsTestBase* child = nullptr;
    qint64 big = 0;
    platform::TMethod onChange;
};

class TZsTestDerived : public TZsTestBase {
public:
    KELVORA_CLASS(TZsTestDerived)
};

class TZsTestOther : public TZsTestBase {
public:
    KELVORA_CLASS(TZsTestOther)
};

class TZsTestGrandchild : public TZsTestDerived {
public:
    KELVORA_CLASS(TZsTestGrandchild)
};

} // namespace zztest
