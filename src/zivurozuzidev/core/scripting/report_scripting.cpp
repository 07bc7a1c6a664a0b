// How a report's script reaches the report: the program's three callbacks,
// the report's built-in script functions and settable names, unit sources,
// script errors, and the binding of object events to script procedures.
#include "zivurozuzidev/core/scripting/report_scripting.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/widgets/forms.h"
#include "platform/runtime/names.h"
#include "platform/runtime/regular_file.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/expressions/function_library.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

using platform::Variant;

namespace zivurozuzidev {

namespace {

QString& ExtendFormPath()
{
    // Set up on the first call, so there is a folder to read from even if RMSetExtendFormPath is
    // not used.
    static QString path = platform::ExeFolder();
    return path;
}

bool Is(const QString& name, const char16_t* builtIn)
{
    return platform::SameName(QStringView(name), QStringView(builtIn));
}

bool IsSelfName(const QString& name)
{
    // GetScriptName tries objects and pages before these names, so a page called Self is found
    // instead of the report.
    return Is(name, u"Self") || Is(name, u"RMCurReport") || Is(name, u"CurReport");
}

// Whole screen pixels of a length in thousandths of a millimetre.
int ToPixels(qint32 thousandths)
{
    // lround takes the nearest whole pixel and moves halves away from zero: 10.5 gives 11 and
    // -10.5 gives -11.
    return int(std::lround(RMConvertFromMMThousandths(thousandths, TRMUnitType::rmutScreenPixels)));
}

// A script member that needs a page or band being built, used outside a build.
[[noreturn]] void RaiseOutsideBuild(const QString& name)
{
    // This does not return, so callers may use the band or page right after their null check.
    ZsRaiseError(zeInternal, -1, QStringLiteral("%1 只能在报表生成时使用").arg(name));
}

// The component of that name (a dotted path from the global component of
// its first part) under owner, or none.
platform::TComponent* FindOwnedComponent(platform::TComponent* owner, const QString& name)
{
    if (owner == nullptr || name.isEmpty())
        return nullptr;
    // RMFindComponent reports an unknown name by throwing. Here that is an ordinary miss, so the
    // caller can go on looking; other exceptions pass through.
    try {
        return RMFindComponent(owner, name);
    } catch (const platform::EClassNotFound&) {
        return nullptr;
    }
}

// A Boolean stays a Boolean, text becomes empty and anything else 0: what a
// value reads as while a data band has no rows.
Variant EmptyTableValue(const Variant& value)
{
    // The kind of the value is kept so that a script can go on comparing or joining it: True
    // becomes False, a name becomes an empty text, and 12.5 becomes 0.
    if (value.VarType() == platform::varBoolean)
        return Variant(false);
    if (value.IsString())
        return Variant(QString());
    return Variant(0);
}

} // namespace

const QString& RMExtendFormPath()
{
    return ExtendFormPath();
}

void RMSetExtendFormPath(const QString& folder)
{
    // RMReadScriptUnit joins folder and unit name with nothing in between, so the folder has to
    // end with a separator: C:/app/ and Utils give C:/app/Utils.pas.
    ExtendFormPath() = folder;
}

bool RMReadScriptUnit(const QString& folder, const QString& unitName, QString& source)
{
    // A unit name is a name, never a path: nothing outside the folder is read.
    if (unitName.trimmed().isEmpty() || unitName.contains(QLatin1Char('/')) || unitName.contains(QLatin1Char('\\'))
        || unitName.contains(QLatin1String("..")) || unitName.contains(QLatin1Char(':')))
        return false;
    const QString fileName = folder + unitName + QStringLiteral(".pas");
    // A FIFO or a folder by the unit's name is said as such, not taken for
    // a missing unit.
    if (!platform::CheckRegularFile(fileName))
        return false;
    // Only a failed load is turned into false here. source is assigned after the load has
    // succeeded, so on a failure the caller's text is unchanged.
    try {
        platform::TStringList lines;
        lines.LoadFromFile(fileName);
        source = lines.Text();
    } catch (const platform::Exception&) {
        return false;
    }
    return true;
}

// Returns false and leaves message as it was when neither the exception nor the program holds a
// script error. HandleScriptError relies on this to keep its earlier text.
bool RMScriptErrorText(const std::exception& failure, const TZsInterpreterProgram& program, QString& message)
{
    static const QString head = QStringLiteral("Script Error:\r\n");
    // An interpreter error brings its own code and text: code 5 with the text Bad gives the
    // heading and then 5: Bad on the next line. A negative position means there is none to show.
    if (const auto* error = dynamic_cast<const EZsInterpreterError*>(&failure)) {
        message = head + QString::number(error->ErrCode()) + QStringLiteral(": ") + error->Message();
        if (error->ErrPos() >= 0)
            message += QStringLiteral("\r\nat Postion:") + QString::number(error->ErrPos());
        return true;
    }
    // Another kind of exception may still have come out of a running script, so the program's last
    // recorded error is used when it has a positive code. This form shows neither code nor
    // position.
    if (program.LastError().ErrCode() > 0) {
        message = head + program.LastError().Message();
        return true;
    }
    return false;
}

// --- the program ----------------------------------------------------------------

void TRMReport::MakeScriptEngine()
{
    // The callbacks set below capture this report, so the report must stay at its address for as
    // long as the engine may call them. A fresh engine has none of them, which is why they are set
    // right after each replacement.
    scriptEngine_.reset(new TZsInterpreterProgram());
    scriptEngine_->OnGetValue = [this](IZsInterpreter* sender, const QString& identifier, Variant& value,
                                       TZsInterpreterArgs& args,
                                       bool& done) { InterpreterGetValue(sender, identifier, value, args, done); };
    scriptEngine_->OnSetValue = [this](IZsInterpreter* sender, const QString& identifier, const Variant& value,
                                       TZsInterpreterArgs& args,
                                       bool& done) { InterpreterSetValue(sender, identifier, value, args, done); };
    scriptEngine_->OnGetUnitSource = [this](const QString& unitName, QString& source, bool& done) {
        InterpreterGetUnitSource(unitName, source, done);
    };
}

void TRMReport::FreeScriptEngine(TZsInterpreterProgram* program)
{
    // Deleting needs the complete type of the program, which this file has from
    // interpreter_program.h.
    delete program;
}

void TRMReport::FreeScriptObjects()
{
    // Objects a script made and never put on a page belong to nobody else.
    for (const quint64 handle : scriptObjects_) {
        auto* view = platform::DownCast<TRMView>(platform::ObjectFromHandle(handle));
        // A view on a page is owned by that page, and deleting it here would free it twice.
        // Handles that no longer lead to a view are passed over.
        if (view != nullptr && view->ParentPage() == nullptr)
            delete view;
    }
    scriptObjects_.clear();
}

void TRMReport::LoadScriptEngine()
{
    scriptEngine_->SetPas(*script_);
    // Relative file names in scripts are the template's.
    const QString folder = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).absolutePath();
    // A folder is set only for an absolute name or a file that exists. For a bare label, such as
    // the name ShowReportByName sets, absolutePath would give the current folder, which has
    // nothing to do with the template.
    ZsSetTemplateFolder(QFileInfo(fileName_).isAbsolute() || QFileInfo::exists(fileName_) ? folder : QString());
}

void TRMReport::HandleScriptError(const std::exception& failure)
{
    // The master report is stopped as well, since a failure in a nested report has to end the
    // whole build.
    SetTerminated(true);
    masterReport_->SetTerminated(true);
    // Starts from the present error text, because RMScriptErrorText writes to message only when it
    // finds a script error.
    QString message = errorMsg_;
    RMScriptErrorText(failure, *scriptEngine_, message);
    SetError(message);
}

std::unique_ptr<platform::TStream> TRMReport::GetReportStreamByName(const QString&)
{
    // ShowReportByName takes a null stream as no such report and returns without showing anything.
    return nullptr;
}

// --- reading a name ---------------------------------------------------------------

void TRMReport::InterpreterGetValue(IZsInterpreter* sender, const QString& identifier, Variant& value,
                                    TZsInterpreterArgs& args, bool& done)
{
    // Emptied first because a value that is no longer empty is the sign that OnGetValue has
    // answered. That handler comes before all other lookups and can override them, but it cannot
    // answer with an empty value.
    value = Variant();
    done = false;
    if (OnGetValue) {
        OnGetValue(identifier, value);
        if (!value.IsEmpty()) {
            done = true;
            return;
        }
    }
    if (!args.Obj.IsEmpty()) {
        // A holder that is not an object has no members to look up here, so done stays false and
        // OnScriptGetValue is not asked.
        if (args.ObjTyp != ZsObjectVarType())
            return;
        done = GetScriptMember(args.Object(), identifier, value, args);
        if (!done && OnScriptGetValue)
            OnScriptGetValue(sender, identifier, value, args, done);
        // Applied to what the report or OnScriptGetValue found. An answer from OnGetValue has
        // already returned above without this step.
        value = ZsScriptValue(value);
        return;
    }
    done = GetScriptName(identifier, value, args);
    if (!done && OnScriptGetValue)
        OnScriptGetValue(sender, identifier, value, args, done);
    value = ZsScriptValue(value);
}

bool TRMReport::GetScriptMember(platform::TObject* object, const QString& identifier, Variant& value,
                                TZsInterpreterArgs& args)
{
    // Property lookup gets the name in upper case, while built-in functions and component names
    // are compared as the script wrote them.
    const QString upper = identifier.toUpper();
    // Values can hold more entries than the call has arguments, so only the first Count are passed
    // on.
    const TRMPropArguments arguments(args.Values.begin(), args.Values.begin() + args.Count);
    if (auto* persistent = platform::DownCast<TRMPersistent>(object))
        return persistent->GetPropValue(object, upper, arguments, value);
    if (auto* report = platform::DownCast<TRMReport>(object)) {
        // Built-in functions are tried before properties, so a built-in name hides a report
        // property of the same name.
        return report->CallBuiltInFunction(identifier, value, args)
            || report->GetPropValue(object, upper, arguments, value);
    }
    if (auto* component = platform::DownCast<TRMComponent>(object))
        return component->GetPropValue(object, upper, arguments, value);
    // For other components the name is taken as that of a component beneath it, so Form1.Edit1 in
    // a script finds Edit1 under Form1.
    if (auto* component = platform::DownCast<platform::TComponent>(object)) {
        if (platform::TComponent* found = FindOwnedComponent(component, identifier)) {
            value = ZsObjectToVariant(found);
            return true;
        }
    }
    return false;
}

bool TRMReport::GetScriptName(const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // The first match wins, in the order of the steps below: objects, pages, the report itself,
    // built-in values, variables, functions and finally components. An object that shares its name
    // with a variable therefore hides the variable from scripts.
    platform::TObject* object = FindObject(identifier);
    if (object == nullptr)
        object = pages_.FindPage(identifier);
    if (object == nullptr && IsSelfName(identifier))
        object = this;
    if (object != nullptr) {
        value = ZsObjectToVariant(object);
        return true;
    }
    // The row counters are the band's being built; a script outside a
    // build has none.
    if ((Is(identifier, u"_RM_Line") || Is(identifier, u"_RM_LineThough") || Is(identifier, u"_RM_Column"))
        && platform::DownCast<TRMBand>(CurrentBand) == nullptr)
        RaiseOutsideBuild(identifier);
    // Has to stand before GetBuiltInValue, so that a script outside a build gets an error that
    // names the identifier.
    if (Is(identifier, u"_RM_Current") && platform::DownCast<TRMReportPage>(CurrentPage) == nullptr)
        RaiseOutsideBuild(identifier);
    if (GetBuiltInValue(identifier, value))
        return true;
    // The report's own dictionary is asked before RMVariables, so a report variable hides one of
    // the same name there.
    if (const int index = dictionary_->Variables()->IndexOfName(identifier); index >= 0) {
        value = dictionary_->Variables()->Items(index)->Value();
        return true;
    }
    if (const int index = RMVariables().IndexOfName(identifier); index >= 0) {
        value = RMVariables().Items(index)->Value();
        return true;
    }
    // Functions come after the variables, so a variable called Int would be read in place of the
    // function Int.
    if (CallDataFunction(identifier, value, args))
        return true;
    // The owner stands for the application's forms and data modules.
    platform::TComponent* component = RMFindGlobalComponent(Owner(), identifier);
    if (component == nullptr)
        component = FindOwnedComponent(Owner(), identifier);
    if (component != nullptr) {
        value = ZsObjectToVariant(component);
        return true;
    }
    return false;
}

bool TRMReport::CallDataFunction(const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // The data functions below are taken only with exactly one argument. With another count the
    // same names go on to the function libraries and the built-in functions.
    const bool oneArgument = args.Count == 1;
    if (oneArgument && (Is(identifier, u"GetFieldValue") || Is(identifier, u"GetValue"))) {
        const QString name = platform::VarToStr(args.Values[0]);
        // The former setting is captured before it is changed and put back on leaving the block,
        // also when GetValue throws.
        const platform::TScopeExit restore([this, kept = ConvertNulls()] { SetConvertNulls(kept); });
        SetConvertNulls(true);
        if (dictionary_->IsVariable(name)) {
            value = dictionary_->GetValue(name);
            if (Flag_TableEmpty)
                value = EmptyTableValue(value);
        }
        // A name that is not a variable still counts as handled, and value stays as the caller
        // passed it.
        return true;
    }
    if (oneArgument && Is(identifier, u"GetField")) {
        TRMDataset* dataset = CurrentDataset;
        QString field;
        RMResolveDatasetAndField(this, platform::VarToStr(args.Values[0]), dataset, field);
        if (dataset != nullptr && !field.isEmpty())
            value = Variant(dataset->FieldIsNull(field));
        return true;
    }
    if (oneArgument && Is(identifier, u"FieldIsNull")) {
        const QString name = platform::VarToStr(args.Values[0]);
        // Unlike GetFieldValue, an unknown name is not handled here. GetScriptName then goes on to
        // look for a component with the identifier.
        if (!dictionary_->IsVariable(name))
            return false;
        value = Variant(dictionary_->VariableFieldIsNull(name));
        return true;
    }
    if (oneArgument && Is(identifier, u"ShowReport")) {
        ShowReportByName(platform::VarToStr(args.Values[0]));
        return true;
    }
    // The report's function libraries: the arguments are values already.
    TRMParamArray params(size_t(qMax(11, args.Count + 1)), Variant::Null());
    // The array has at least 11 slots and one more than there are arguments: 3 arguments give 11
    // slots and 12 give 13. The slots left over stay Null, so code that counts up to the first
    // Null, as CallScriptFunction does, finds the end.
    for (int i = 0; i < args.Count; ++i)
        params[size_t(i)] = args.Values[size_t(i)];
    bool found = false;
    {
        // Set up before the flag is raised, so the parser leaves script mode even if a library
        // function throws.
        const platform::TScopeExit leave([this] { parser_->SetInScript(false); });
        parser_->SetInScript(true);
        ParserCallFunction(identifier, params, value, found);
    }
    if (found)
        return true;
    // The built-in functions come last, so a library function of the same name replaces one when
    // it is called without a holder.
    return CallBuiltInFunction(identifier, value, args);
}

void TRMReport::ShowReportByName(const QString& name)
{
    std::unique_ptr<platform::TStream> stream = GetReportStreamByName(name);
    if (!stream)
        return;
    // The report lives on the stack and is destroyed when this method returns, so nothing may keep
    // a pointer to it after ShowReport.
    TRMReport report(Owner());
    report.SetModifyPrepared(true);
    // The stream may arrive positioned at its end, for instance if it has just been written.
    stream->SetPosition(0);
    if (!report.LoadFromStream(*stream))
        return;
    report.SetFileName(name);
    report.ShowReport();
}

bool TRMReport::CallBuiltInFunction(const QString& identifier, Variant& value, TZsInterpreterArgs& args)
{
    // These are read before the name is known, so Values must have at least three entries even for
    // a call without arguments.
    const Variant& a0 = args.Values[0];
    const Variant& a1 = args.Values[1];
    const Variant& a2 = args.Values[2];
    // Null outside a build and also while the current page is of another kind, such as a dialog
    // page. Functions that need the page go through currentPage, which raises an error in that
    // case.
    auto* page = platform::DownCast<TRMReportPage>(CurrentPage);
    const auto currentPage = [&]() -> TRMReportPage* {
        if (page == nullptr)
            RaiseOutsideBuild(identifier);
        return page;
    };
    if (Is(identifier, u"Int")) {
        // Cuts toward zero, and Frac below uses the same cut: -2.75 gives -2 here and -0.75 there,
        // so the two parts add up to the number again.
        value = Variant(std::trunc(a0.AsDouble()));
    } else if (Is(identifier, u"Frac")) {
        const double x = a0.AsDouble();
        value = Variant(x - std::trunc(x));
    } else if (Is(identifier, u"Round")) {
        value = Variant(a0.AsInteger());
    } else if (Is(identifier, u"Str")) {
        // An object is not text itself, so its AsString member is read through the interpreter, as
        // if the script had written it out. An object without that member raises an undeclared
        // identifier error.
        if (ZsIsObject(a0)) {
            TZsInterpreterArgs member;
            member.Obj = a0;
            member.ObjTyp = ZsObjectVarType();
            if (!scriptEngine_->GetValue(QStringLiteral("AsString"), value, member))
                ZsRaiseError(zeUndeclaredIdentifier, -1, QStringLiteral("AsString"));
        } else {
            value = Variant(platform::VarToStr(a0));
        }
    } else if (Is(identifier, u"STOPREPORT")) {
        // The master report is marked too, as in HandleScriptError, so that a nested report can
        // stop the whole run.
        SetTerminated(true);
        masterReport_->SetTerminated(true);
    } else if (Is(identifier, u"NEWCOLUMN")) {
        auto* band = platform::DownCast<TRMBand>(CurrentBand);
        if (band == nullptr)
            RaiseOutsideBuild(identifier);
        currentPage()->NewColumn(band);
    } else if (Is(identifier, u"NEWPAGE")) {
        currentPage()->NewPage();
    } else if (Is(identifier, u"SHOWBAND")) {
        currentPage()->ShowBandByName(platform::VarToStr(a0));
    } else if (Is(identifier, u"CurY")) {
        // The page keeps its position in thousandths of a millimetre and scripts see whole pixels.
        // SetBuiltInValue converts back, so reading CurY and writing it again can move the
        // position by the rounding.
        value = Variant(ToPixels(currentPage()->nmCurrentY));
    } else if (Is(identifier, u"FreeSpace")) {
        value = Variant(ToPixels(currentPage()->nmCurrentBottomY - page->nmCurrentY));
    } else if (Is(identifier, u"FINALPASS")) {
        value = Variant(masterReport_->FinalPass());
    } else if (Is(identifier, u"PAGEHEIGHT")) {
        value = Variant(ToPixels(currentPage()->nmCurrentBottomY));
    } else if (Is(identifier, u"PAGEWIDTH")) {
        value = Variant(ToPixels(currentPage()->nmPageWidth()));
    } else if (Is(identifier, u"RMCreateObject")) {
        value = KeepScriptObject(RMCreateObject(a0.AsInteger(), platform::VarToStr(a1)));
    } else if (Is(identifier, u"RMCreateBand")) {
        const int bandType = a0.AsInteger();
        // Tested before the cast, because a number outside the enumeration would stand for no band
        // type. rmbtNone itself is let through.
        if (bandType < 0 || bandType > int(TRMBandType::rmbtNone))
            throw platform::ERangeError(QStringLiteral("RMCreateBand: %1").arg(bandType));
        value = KeepScriptObject(RMCreateBand(TRMBandType(bandType)));
    } else if (Is(identifier, u"SetPropValue")) {
        SetObjectPropValue(platform::VarToStr(a0), platform::VarToStr(a1), a2);
    } else {
        // Tells the caller to go on, for example to the report's properties or to the
        // OnScriptGetValue handler.
        return false;
    }
    return true;
}

Variant TRMReport::KeepScriptObject(std::unique_ptr<TRMView> view)
{
    // The script receives an empty object reference, and nothing is recorded for
    // FreeScriptObjects.
    if (!view)
        return ZsObjectToVariant(nullptr);
    // The handle is recorded while view still owns the object, so a failure here frees it. After
    // the release no smart pointer holds it: either a page takes it over or FreeScriptObjects
    // deletes it.
    scriptObjects_.push_back(platform::HandleOf(view.get()));
    return ZsObjectToVariant(view.release());
}

// --- writing a name ---------------------------------------------------------------

void TRMReport::InterpreterSetValue(IZsInterpreter* sender, const QString& identifier, const Variant& value,
                                    TZsInterpreterArgs& args, bool& done)
{
    done = false;
    // A write to a member ends in this block: the object is tried, then OnScriptSetValue. It does
    // not fall back to a variable or built-in name, which would change something the script did
    // not mean.
    if (!args.Obj.IsEmpty()) {
        if (args.ObjTyp == ZsObjectVarType()) {
            platform::TObject* object = args.Object();
            const QString upper = identifier.toUpper();
            // The report is tested first because its built-in names, such as CurY, are tried
            // before its properties. The remaining kinds have properties alone.
            if (auto* report = platform::DownCast<TRMReport>(object))
                done = report->SetBuiltInValue(identifier, value, args) || report->SetPropValue(object, upper, value);
            else if (auto* view = platform::DownCast<TRMView>(object))
                done = view->SetPropValue(object, upper, value);
            else if (auto* page = platform::DownCast<TRMCustomPage>(object))
                done = page->SetPropValue(object, upper, value);
            else if (auto* persistent = platform::DownCast<TRMPersistent>(object))
                done = persistent->SetPropValue(object, upper, value);
        }
        if (!done && OnScriptSetValue)
            OnScriptSetValue(sender, identifier, value, args, done);
        return;
    }
    // Variables come before the built-in names, so a report variable called Progress takes the
    // value and the progress label stays as it is. RMVariables is not searched for a write.
    if (const int index = dictionary_->Variables()->IndexOfName(identifier); index >= 0) {
        TRMVariableItem* item = dictionary_->Variables()->Items(index);
        item->SetValue(value);
        // The value is already calculated. Left marked as an expression, a text such as A+B could
        // be evaluated on the next read in place of being returned.
        item->SetIsExpression(false);
        done = true;
        return;
    }
    done = SetBuiltInValue(identifier, value, args);
    if (!done && OnScriptSetValue)
        OnScriptSetValue(sender, identifier, value, args, done);
}

bool TRMReport::SetBuiltInValue(const QString& identifier, const Variant& value, TZsInterpreterArgs& args)
{
    if (Is(identifier, u"MODALRESULT")) {
        if (auto* dialog = platform::DownCast<TRMDialogPage>(CurrentPage); dialog != nullptr && dialog->Form())
            dialog->Form()->SetModalResult(value.AsInteger());
        // The name counts as handled even when no dialog is open, so the write is ignored and not
        // reported as an unknown identifier.
        return true;
    }
    if (Is(identifier, u"PROGRESS")) {
        if (TRMProgressForm* progress = masterReport_->ProgressForm) {
            progress->Label2->SetCaption(platform::VarToStr(value));
            // Lets the label repaint while the script is still running. Other waiting events run
            // here too, so their handlers can be entered in the middle of a build.
            QCoreApplication::processEvents();
        }
        return true;
    }
    if (Is(identifier, u"CurY")) {
        // Any kind of current page will do here, whereas reading CurY asks for a TRMReportPage.
        TRMCustomPage* page = CurrentPage;
        if (page == nullptr)
            RaiseOutsideBuild(identifier);
        page->nmCurrentY = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, value.AsDouble());
        return true;
    }
    if (Is(identifier, u"SetArray") || Is(identifier, u"SetVariable")) {
        const Variant& index = args.Values[1];
        // Elements are kept as dictionary variables named after the array and index: array Sum
        // with index 3 gives Arr_Sum_3, and the one-character index x gives Arr_Sum_x. A longer
        // text index is read as an integer. SetVariable follows the same path, so both names reach
        // the same elements.
        const QString indexText =
            index.IsString() && index.AsString().size() == 1 ? index.AsString() : QString::number(index.AsInt64());
        dictionary_->Variables()->SetVariable(QStringLiteral("Arr_") + platform::VarToStr(args.Values[0])
                                                  + QLatin1Char('_') + indexText,
                                              value);
        return true;
    }
    return false;
}

// --- unit sources -----------------------------------------------------------------

void TRMReport::InterpreterGetUnitSource(const QString& unitName, QString& source, bool& done)
{
    // A refused or unreadable unit leaves done false and source unchanged.
    done = RMReadScriptUnit(RMExtendFormPath(), unitName, source);
}

// --- expressions calling script functions ---------------------------------------------

void TRMReport::CallScriptFunction(const QString& name, TRMParamArray& params, Variant& value, bool& found)
{
    // The parameters are expression texts, and the list ends at the first Null or empty text. With
    // 2, 3+4 and then an empty text, count is 2, and a matching function is called with 2 and 7.
    int count = 0;
    while (size_t(count) < params.size() && !params[size_t(count)].IsNull()
           && !(params[size_t(count)].IsString() && params[size_t(count)].AsString().isEmpty()))
        ++count;
    TZsInterpreterAdapter& own = scriptEngine_->Adapter();
    // A function described in the script itself is preferred, but only if it takes exactly this
    // many parameters. Otherwise the search goes on through the function lists below.
    if (const TZsInterpreterFunctionDesc* desc = own.FindFunDesc(QString(), name, QString());
        desc != nullptr && desc->FParamCount == count) {
        std::vector<Variant> arguments;
        for (int i = 0; i < count; ++i) {
            // Each argument is calculated once, from left to right, and then brought to the
            // declared parameter type. A whole number meant for a Double parameter is thus passed
            // as a Double; types not listed here pass unchanged.
            const Variant argument = parser_->Calc(params[size_t(i)]);
            const QString type = desc->GetParamTypeNames(i);
            if (Is(type, u"Integer"))
                arguments.push_back(Variant(argument.AsInteger()));
            else if (Is(type, u"Cardinal") || Is(type, u"Shortint") || Is(type, u"Smallint") || Is(type, u"Byte")
                     || Is(type, u"Word") || Is(type, u"Longword") || Is(type, u"Int64"))
                arguments.push_back(Variant(argument.AsInt64()));
            else if (Is(type, u"Double"))
                arguments.push_back(Variant(argument.AsDouble()));
            else
                arguments.push_back(argument);
        }
        value = scriptEngine_->CallFunctionEx(nullptr, desc->FUnitName, name, arguments);
        found = true;
        return;
    }
    // The program's own functions are searched before the shared ones, so a function of its own
    // wins over a shared one with the same name and count.
    for (TZsInterpreterAdapter* adapter : {&own, &scriptEngine_->SharedAdapter()}) {
        // FindFirst and the early break below need a sorted list, in which functions of the same
        // name lie next to each other.
        if (!adapter->Sorted())
            adapter->SortLists();
        const TZsInterpreterMethodList& functions = adapter->FunctionList();
        for (int i = functions.FindFirst(name); i >= 0 && i < functions.Count(); ++i) {
            const auto* function = functions.Item<TZsInterpreterMethod>(i);
            if (!platform::SameName(function->Identifier, name))
                break;
            // Methods of a class need an object to work on, which an expression call does not
            // have. A different parameter count moves on to the next function of that name.
            if (function->FClassType != nullptr || function->ParamCount != count)
                continue;
            TZsInterpreterArgs args;
            for (int a = 0; a < count; ++a)
                args.Add(parser_->Calc(params[size_t(a)]));
            // The call stands inside an expression, so a result is wanted.
            args.HasResult = true;
            // If the adapter declines the call, the loop tries the next match and calculates the
            // arguments again, so functions used in them can run more than once.
            found = adapter->CallFunctionEntry(scriptEngine_.get(), *function, args, value);
            if (found)
                return;
        }
        if (adapter == &scriptEngine_->SharedAdapter())
            break;
    }
}

bool TRMReport::GetScriptVariable(const QString& name, Variant& value) const
{
    // Covers the variables in the program's own adapter, not the shared one. The first match is
    // taken, and on a miss value is left untouched.
    const TZsInterpreterVarList& variables = scriptEngine_->Adapter().SrcVarList();
    for (int i = 0; i < variables.Count(); ++i) {
        const TZsInterpreterVar* variable = variables.Items(i);
        if (platform::SameName(variable->Identifier, name)) {
            value = variable->Value;
            return true;
        }
    }
    return false;
}

// --- object events ----------------------------------------------------------------

void TRMPersistent::BindScriptEvents(TRMReport& report)
{
    if (eventPropVars_ == nullptr)
        return;
    TZsInterpreterProgram& program = *report.ScriptEngine();
    static const QString unit = QStringLiteral("Report");
    for (int i = 0; i < eventPropVars_->Count(); ++i) {
        const TRMVariableItem* binding = eventPropVars_->Items(i);
        // The binding's name is the event property and its value the name of the script procedure.
        const QString procedure = platform::VarToStr(binding->Value());
        // An event with no procedure, or one the script does not have, stays unbound without an
        // error. Only a binding that was tried and failed is recorded.
        if (procedure.isEmpty() || !program.FunctionExists(unit, procedure))
            continue;
        try {
            const platform::TPropInfo* prop = ClassInfo().FindProperty(binding->Name());
            // The exception is caught just below, so a wrong property name ends up among the load
            // errors like any other failed binding.
            if (prop == nullptr || prop->Kind() != platform::TTypeKind::tkMethod)
                throw platform::EPropertyError(QStringLiteral("没有事件属性 %1").arg(binding->Name()));
            program.BindEventProperty(unit, procedure, this, *prop);
        } catch (const std::exception& failure) {
            // One event that cannot be bound does not stop the others.
            report.AddLoadError(QStringLiteral("对象“%1”的事件 %2 无法绑定脚本过程 %3：%4")
                                    .arg(Name(), binding->Name(), procedure, QString::fromUtf8(failure.what())));
        }
    }
}

void TRMCustomPage::BindAllScriptEvents()
{
    // Handlers belong to the master report's program, so the page of a nested report binds its
    // events there as well.
    TRMReport* report = ParentReport() != nullptr ? ParentReport()->MasterReport() : nullptr;
    if (report == nullptr)
        return;
    // Earlier handlers are released first, so calling this again after a script change does not
    // leave old ones beside the new.
    FreeScriptEvents();
    for (int i = 0; i < Count(); ++i)
        Objects(i)->BindScriptEvents(*report);
    BindScriptEvents(*report);
}

void TRMCustomPage::FreeScriptEvents()
{
    TRMReport* report = ParentReport() != nullptr ? ParentReport()->MasterReport() : nullptr;
    if (report == nullptr)
        return;
    TZsInterpreterProgram& program = *report->ScriptEngine();
    // Handlers are released object by object, so this has to run while the objects are still on
    // the page. One that has been taken off before is not reached.
    for (int i = 0; i < Count(); ++i)
        program.ReleaseEventHandlers(Objects(i));
    program.ReleaseEventHandlers(this);
}

std::vector<TZsInterpreterEvent*> TRMCustomPage::EventList() const
{
    TRMReport* report = ParentReport() != nullptr ? ParentReport()->MasterReport() : nullptr;
    if (report == nullptr)
        return {};
    const TZsInterpreterProgram& program = *report->ScriptEngine();
    std::vector<TZsInterpreterEvent*> events;
    // Lists the handlers of the objects in page order and then those of the page, the same order
    // in which BindAllScriptEvents binds them.
    for (int i = 0; i < Count(); ++i) {
        const std::vector<TZsInterpreterEvent*> bound = program.EventHandlersOf(Objects(i));
        events.insert(events.end(), bound.begin(), bound.end());
    }
    const std::vector<TZsInterpreterEvent*> own = program.EventHandlersOf(this);
    events.insert(events.end(), own.begin(), own.end());
    return events;
}

// --- the designer's compile check ---------------------------------------------------

bool TRMKelvoraer::PreCompile()
{
    // An unchanged script that has compiled before is not compiled again.
    if (!Modified() && ScriptCompiled)
        return true;
    TRMReport* report = Report();
    if (report == nullptr)
        return false;
    try {
        platform::TStringList lines;
        lines.SetText(GetEditorScriptText());
        // The text goes into the report before it is compiled, so the edited script is kept there
        // even when the compilation fails.
        report->Script()->Assign(lines);
        report->ScriptEngine()->SetPas(lines);
        report->ScriptEngine()->Compile();
        // Reached only when Compile has not thrown.
        ScriptCompiled = true;
        return true;
    } catch (const std::exception&) {
        // The message stays in the program's LastError for the script page.
        return false;
    }
}

// --- dictionary -------------------------------------------------------------------

bool TRMDictionary::VariableFieldIsNull(const QString& name)
{
    if (!IsVariable(name))
        return false;
    const TFieldRef* field = CachedField(name);
    // False also covers a variable with no field or dataset behind it, so it does not prove that a
    // field holds a value.
    return field != nullptr && field->dataset != nullptr && field->dataset->FieldIsNull(field->field);
}

} // namespace zivurozuzidev
