#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/interpreter_events.h"

#include <QString>
#include <QStringList>
#include <memory>

// The report model as report scripts see it, beyond what its published
// properties give: the model's classes under their names with the methods
// and computed members they do not publish, the event types through which
// object events call script procedures, the colour and enumeration
// constants, and ShellExecute, DayOfWeek and DaysInMonth (unit "RM_Class";
// the dataset class and the range constants are unit "RM_DataSet", the unit
// types "RM_Common").
//
// RMClassUnitInit registers, once per process, the script library units,
// then these bindings, then makes the library-wide settings object
// RMApplication and the library's variables; RMClassUnitFinal undoes it.
namespace zivurozuzidev {

class TRMTextStyles;
class TRMVariables;

// The library-wide settings, one object (RMApplication) from start-up to
// shut-down. RMExtendFormPath, RMUnits, RMVariables and
// RMLocalizedPropertyNames are process-wide: every TRMApplication reads and
// writes the same ones.
class TRMApplication : public platform::TComponent {
public:
    KELVORA_CLASS(TRMApplication)
    explicit TRMApplication(platform::TComponent* owner);

    // The library's text styles, which a new report starts with; writing
    // copies the given ones.
    TRMTextStyles* TextStyles() const;
    void SetTextStyles(TRMTextStyles* value);
    const QString& DefaultPageClassName() const { return defaultPageClassName_; }
    void SetDefaultPageClassName(const QString& value) { defaultPageClassName_ = value; }
    // The folder scripts load the units named in "uses" from, with a
    // trailing "/".
    QString RMExtendFormPath() const;
    void SetRMExtendFormPath(const QString& value);
    // The unit the designer's rulers show (the ruler unit new preview
    // rulers take).
    TRMUnitType RMUnits() const;
    void SetRMUnits(TRMUnitType value);
    // The library's variables; writing copies the given list into them.
    TRMVariables* RMVariables() const;
    void SetRMVariables(TRMVariables* value);
    // The designer's inspector shows localized property captions.
    bool RMLocalizedPropertyNames() const;
    void SetRMLocalizedPropertyNames(bool value);

private:
    QString defaultPageClassName_;
};

// The settings object; nullptr before RMClassUnitInit and after
// RMClassUnitFinal.
TRMApplication* RMApplication();
// The process-wide values behind every TRMApplication (the unit folder is
// report_scripting.h's RMExtendFormPath).
TRMUnitType RMRulerUnit();
void RMSetRulerUnit(TRMUnitType value);
bool RMLocalizedPropertyNames();

// The designer's option of showing a drop-down list of fields.
bool RMShowDropDownField();
void RMSetShowDropDownField(bool value);

// The event objects through which the report model's events call script
// procedures, one handler per event type.
class TRMReportPageEvent : public TZsInterpreterEvent {
public:
    using TZsInterpreterEvent::TZsInterpreterEvent;

    // (aPageNo): TRMBeginPageEvent and TRMEndPageEvent.
    static Variant PageEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender, Button, Shift, var Modified): Modified comes back as the
    // procedure left it, as a Boolean.
    static Variant PreviewClickEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (Sender).
    static Variant PreviewClickUrlEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
    // (var aRePrintCount): the count comes back as a whole number.
    static Variant BandBeforePrintRecordEvent(TZsInterpreterEvent& event, std::vector<Variant>& args);
};

void ZsRegisterRMClassAdapter(TZsInterpreterAdapter& adapter);

// What ShellExecute hands its work to: a web or mail address or a document
// to open with the desktop's program for it, or a program to start on its
// own with an argument vector. No shell ever reads the texts.
class TRMShellLauncher {
public:
    virtual ~TRMShellLauncher() = default;
    // A URL (http, https, mailto, or a file URL of a document).
    virtual bool OpenUrl(const QString& url) = 0;
    virtual bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) = 0;
};

// Installs launcher (none: the desktop's own) and gives back the previous one.
std::unique_ptr<TRMShellLauncher> RMSetShellLauncher(std::unique_ptr<TRMShellLauncher> launcher);

// ShellExecute's work: operation "open" or empty only. An http, https or
// mailto address, or an existing file that is no program, opens with the
// desktop; an existing program starts in folder with parameters split as a
// command line is (double quotes keep blanks inside one argument). Other
// operations raise "ShellExecute" + "not implemented"; a file that is none
// of these, or a launch that fails, raises EInOutError naming the file.
void RMShellExecute(const QString& operation, const QString& fileName, const QString& parameters,
                    const QString& folder);

// The parameters of a command line as separate arguments: blanks separate,
// double quotes group ("" inside quotes is one quote).
QStringList RMSplitCommandLine(const QString& parameters);

// Days of the month (1 to 12) of the year, Gregorian leap years; another
// month raises EConvertError naming DaysInMonth.
int RMDaysInMonth(int year, int month);

// The unit's start-up and shut-down (see above).
void RMClassUnitInit();
void RMClassUnitFinal();

} // namespace zivurozuzidev
