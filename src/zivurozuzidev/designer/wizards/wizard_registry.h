#pragma once

#include "platform/runtime/object.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TMemoryStream;
}

// Report wizards: plug-ins that ask their own questions and hand over a
// whole report as a report stream. A module registers its wizard class at
// start-up; File > New lists the registered classes in registration order
// and makes one wizard per use.
namespace zivurozuzidev {

class TRMWizard : public platform::TObject {
public:
    // The text shown for the wizard; a class without its own gives its
    // class name (RMWizardClass fills it in).
    static QString ClassDescription() { return QString(); }
    // A picture for the wizard; none by default.
    static QImage ClassBitmap() { return QImage(); }
};

class TRMCustomReportWizard : public TRMWizard {
public:
    // Runs the wizard; true when a report was made.
    virtual bool DoCreateReport() = 0;
    // Writes the made report into stream in the report stream format.
    virtual void GetReportStream(platform::TMemoryStream& stream) = 0;
};

// A wizard class: its name, the class-level texts and its virtual
// constructor.
struct TRMWizardClass {
    QString ClassName;
    std::function<QString()> ClassDescription;
    std::function<QImage()> ClassBitmap;
    std::function<std::unique_ptr<TRMCustomReportWizard>()> Create;
};

// The one class record of wizard T (T has KELVORA_CLASS and a constructor
// without arguments); its description is T's own or else its class name.
template <class T>
const TRMWizardClass* RMWizardClass()
{
    static const TRMWizardClass ref{
        T::StaticClassInfo().ClassName(),
        [] {
            const QString text = T::ClassDescription();
            return text.isEmpty() ? T::StaticClassInfo().ClassName() : text;
        },
        [] { return T::ClassBitmap(); },
        [] { return std::make_unique<T>(); },
    };
    return &ref;
}

// Appends wizardClass unless it is none or already listed.
void RMRegisterWizard(const TRMWizardClass* wizardClass);
// Takes a class out of the list (a module going away).
void RMUnregisterWizard(const TRMWizardClass* wizardClass);
// The registered classes in registration order.
const std::vector<const TRMWizardClass*>& RMWizardList();
// Empties the list at shut-down.
void RMFreeWizardList();

class TRMReport;
// Runs a wizard of that class and, when it made a report, loads its stream
// into report; false (the report unchanged) otherwise.
bool RMRunReportWizard(const TRMWizardClass& wizardClass, TRMReport& report);

} // namespace zivurozuzidev
