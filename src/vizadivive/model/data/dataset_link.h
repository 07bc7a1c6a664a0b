#pragma once

#include "platform/runtime/components.h"

#include <QHash>
#include <QString>

namespace vizadivive {

class TfrxComponent;
class TfrxDataSet;

// The dataset an object reads, held both as a reference and as the user name
// templates store. The holder is told when the dataset is freed, and the
// reference is dropped then; the name stays, so a later lookup can bind again.
class TfrxDataSetLink {
public:
    TfrxDataSet* DataSet() const { return dataSet_; }
    void Set(platform::TComponent* holder, TfrxDataSet* value);

    // The bound dataset's user name, or the stored name while none is bound.
    QString Name() const;
    // Keeps the name and binds to the dataset of that user name among the
    // objects of scope, when scope is given and has one.
    void SetName(platform::TComponent* holder, TfrxComponent* scope, const QString& value);

    // To be called from the holder's Notification.
    void Forget(platform::TComponent* component, platform::TOperation operation);

private:
    TfrxDataSet* dataSet_ = nullptr;
    QString name_;
};

// While one lives, links that look for a dataset among the objects of its
// scope find it through one walk of the scope's tree, made at the first
// look-up, instead of one walk per link: rebuilding a page of thousands of
// bands that name a dataset stays linear. The scope's tree must gain no
// dataset while it lives (a rebuilt prepared page holds none); Forget()
// drops what the walk found when one might have joined.
class TfrxDataSetScopeLookup {
public:
    explicit TfrxDataSetScopeLookup(const TfrxComponent* scope);
    ~TfrxDataSetScopeLookup();
    TfrxDataSetScopeLookup(const TfrxDataSetScopeLookup&) = delete;
    TfrxDataSetScopeLookup& operator=(const TfrxDataSetScopeLookup&) = delete;

    void Forget() { walked_ = false; }
    // The one in force for scope, or none.
    static TfrxDataSetScopeLookup* For(const TfrxComponent* scope);
    // The first dataset of that user name in the scope's tree, or none.
    TfrxDataSet* Find(const QString& userName);

private:
    const TfrxComponent* scope_;
    TfrxDataSetScopeLookup* outer_;
    bool walked_ = false;
    QHash<QString, TfrxDataSet*> byName_;
};

} // namespace vizadivive
