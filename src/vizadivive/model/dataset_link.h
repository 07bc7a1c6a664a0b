#pragma once

#include "platform/components.h"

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

} // namespace vizadivive
