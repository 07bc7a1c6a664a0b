/*
 * Keeps the process-wide settings of the report library and does the work of ShellExecute and
 * DaysInMonth. One TUnitState holds the unit's own values, and both TRMApplication's accessors and
 * the free functions read and write it, while text styles, variables and the unit folder are
 * passed on to their own library functions. RMClassUnitInit and RMClassUnitFinal count their calls
 * and must be paired. RMShellExecute sorts its target into address, document or program and hands
 * it to the launcher in the same state.
 */
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "platform/runtime/process.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/scripting/report_scripting.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace zivurozuzidev {

namespace {

// The unit's process-wide state.
struct TUnitState {
    // Calls of RMClassUnitInit not yet matched by RMClassUnitFinal; set-up runs on the step from 0
    // to 1 and clean-up on the step back to 0.
    int startups = 0;
    std::unique_ptr<TRMApplication> application;
    TRMUnitType rulerUnit = TRMUnitType::rmutScreenPixels;
    bool localizedPropertyNames = false;
    bool showDropDownField = false;
    std::unique_ptr<TRMShellLauncher> launcher;
};

// The state is made on first use and never deleted, so code that runs while static objects are
// being destroyed can still reach it. Nothing here locks its fields.
TUnitState& State()
{
    static TUnitState* const state = new TUnitState;
    return *state;
}

// The desktop's own launcher.
class TDesktopLauncher : public TRMShellLauncher {
public:
    bool OpenUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) override
    {
        return QProcess::startDetached(program, arguments, folder);
    }
};

// The desktop launcher is made when none is installed, which is also the case after
// RMClassUnitFinal. The reference holds until RMSetShellLauncher or RMClassUnitFinal takes the
// launcher away.
TRMShellLauncher& Launcher()
{
    std::unique_ptr<TRMShellLauncher>& launcher = State().launcher;
    if (!launcher)
        launcher = std::make_unique<TDesktopLauncher>();
    return *launcher;
}

} // namespace

const platform::TClassInfo& TRMApplication::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMApplication>;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMApplication>(
        QStringLiteral("TRMApplication"), platform::TComponent::StaticClassInfo(),
        {
            P::String("RMExtendFormPath", &TRMApplication::RMExtendFormPath, &TRMApplication::SetRMExtendFormPath),
            P::Bool("RMLocalizedPropertyNames", &TRMApplication::RMLocalizedPropertyNames,
                    &TRMApplication::SetRMLocalizedPropertyNames),
            P::Object("RMVariables", &TRMApplication::RMVariables, &TRMApplication::SetRMVariables),
            P::Object("TextStyles", &TRMApplication::TextStyles, &TRMApplication::SetTextStyles),
            P::String("DefaultPageClassName", &TRMApplication::DefaultPageClassName,
                      &TRMApplication::SetDefaultPageClassName),
        });
    return info;
}

TRMApplication::TRMApplication(platform::TComponent* owner) : TComponent(owner) {}

TRMTextStyles* TRMApplication::TextStyles() const
{
    return &RMDefaultTextStyles();
}

// A null value is ignored, and so is the library's own object, which TextStyles hands out and
// which would otherwise be assigned to itself.
void TRMApplication::SetTextStyles(TRMTextStyles* value)
{
    if (value != nullptr && value != &RMDefaultTextStyles())
        RMDefaultTextStyles().Assign(value);
}

QString TRMApplication::RMExtendFormPath() const
{
    // The namespace is spelled out because the bare name would find this member first and call
    // itself without end.
    return zivurozuzidev::RMExtendFormPath();
}

void TRMApplication::SetRMExtendFormPath(const QString& value)
{
    RMSetExtendFormPath(value);
}

TRMUnitType TRMApplication::RMUnits() const
{
    return State().rulerUnit;
}

void TRMApplication::SetRMUnits(TRMUnitType value)
{
    State().rulerUnit = value;
}

TRMVariables* TRMApplication::RMVariables() const
{
    return &zivurozuzidev::RMVariables();
}

void TRMApplication::SetRMVariables(TRMVariables* value)
{
    if (value != nullptr && value != &zivurozuzidev::RMVariables())
        zivurozuzidev::RMVariables().Assign(value);
}

bool TRMApplication::RMLocalizedPropertyNames() const
{
    return State().localizedPropertyNames;
}

void TRMApplication::SetRMLocalizedPropertyNames(bool value)
{
    State().localizedPropertyNames = value;
}

TRMApplication* RMApplication()
{
    return State().application.get();
}

TRMUnitType RMRulerUnit()
{
    return State().rulerUnit;
}

void RMSetRulerUnit(TRMUnitType value)
{
    State().rulerUnit = value;
}

bool RMLocalizedPropertyNames()
{
    return State().localizedPropertyNames;
}

bool RMShowDropDownField()
{
    return State().showDropDownField;
}

void RMSetShowDropDownField(bool value)
{
    State().showDropDownField = value;
}

// The caller owns the launcher it gets back. That is nullptr when none was installed and no
// ShellExecute has needed one yet, and passing nullptr in makes Launcher create the desktop's own
// again.
std::unique_ptr<TRMShellLauncher> RMSetShellLauncher(std::unique_ptr<TRMShellLauncher> launcher)
{
    return std::exchange(State().launcher, std::move(launcher));
}

QStringList RMSplitCommandLine(const QString& parameters)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    // True once the current argument has begun, even if it has no characters: a "" "b c" gives the
    // three arguments a, an empty one, and b c.
    bool pending = false;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QChar c = parameters.at(i);
        if (c == u'"') {
            // Only inside quotes does a doubled quote stand for one: "x""y" gives x"y. The second
            // quote is skipped so that it does not close the group. A quote left open runs to the
            // end of the text.
            if (quoted && i + 1 < parameters.size() && parameters.at(i + 1) == u'"') {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
            pending = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (pending)
                arguments << current;
            // Clearing pending here lets a run of several blanks separate arguments without adding
            // empty ones.
            current.clear();
            pending = false;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        arguments << current;
    return arguments;
}

void RMShellExecute(const QString& operation, const QString& fileName, const QString& parameters,
                    const QString& folder)
{
    if (!operation.isEmpty() && operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        ZsNotImplemented(QStringLiteral("ShellExecute"));
    TRMShellLauncher& launcher = Launcher();
    // Throws, so no statement after a call to it runs; the checks below rely on that instead of
    // returning.
    const auto failed = [&fileName] {
        throw platform::EInOutError(QStringLiteral("ShellExecute：无法打开“%1”").arg(fileName));
    };
    // An address goes out as it was given; parameters and folder play no part in this case.
    if (platform::IsWebAddress(fileName)) {
        if (!launcher.OpenUrl(fileName))
            failed();
        return;
    }
    const QString name = platform::NormalizePathDelimiters(fileName);
    // An empty name would otherwise resolve to the base folder itself, which exists and would be
    // opened as a document.
    if (name.isEmpty())
        failed();
    const QString base = folder.isEmpty() ? QDir::currentPath() : platform::NormalizePathDelimiters(folder);
    // A relative name is taken from folder, or from the current directory when folder is empty; an
    // absolute name stays as it is.
    const QFileInfo file(QDir(base).absoluteFilePath(name));
    QString program;
    if (file.exists()) {
        // A directory takes this way too, since it is not a file, as does a file without execute
        // permission.
        if (!file.isFile() || !file.isExecutable()) {
            // A document opens with the program the desktop has for its
            // kind; the usual reason it cannot is that there is none.
            if (!launcher.OpenUrl(QUrl::fromLocalFile(file.absoluteFilePath()).toString()))
                throw platform::EInOutError(
                    QStringLiteral("无法打开“%1”：没有设置打开这类文件的程序").arg(file.absoluteFilePath()));
            return;
        }
        program = file.absoluteFilePath();
    } else if (!name.contains(u'/')) {
        // A bare program name is looked for where the system keeps programs.
        program = QStandardPaths::findExecutable(name);
    }
    // Still empty when a name with a "/" does not exist, or when a bare name was found neither in
    // the base folder nor by the search.
    if (program.isEmpty())
        failed();
    // With no folder given, an empty one is passed on and the program starts in this process's
    // current directory.
    if (!launcher.StartDetached(program, RMSplitCommandLine(parameters), folder.isEmpty() ? QString() : base))
        failed();
}

int RMDaysInMonth(int year, int month)
{
    // Checked before the call so that platform::DaysInMonth sees only months 1 to 12; month 0 or
    // 13 raises. The year is passed on unchecked.
    if (month < 1 || month > 12)
        throw platform::EConvertError(QStringLiteral("DaysInMonth：月份 %1 不在 1 到 12 之间").arg(month));
    return platform::DaysInMonth(year, month);
}

void RMClassUnitInit()
{
    TUnitState& state = State();
    // The old count is tested, so a second call only raises it. Settings changed after the first
    // call therefore survive later ones.
    if (state.startups++ > 0)
        return;
    // The library units have to be registered before this unit's bindings, which go into the same
    // global adapter.
    zsLibraryAdaptersStartup();
    ZsRegisterRMClassAdapter(ZsGlobalAdapter());
    state.application = std::make_unique<TRMApplication>(nullptr);
    // Called for its effect alone: it brings the library's variables into being at start-up.
    RMVariables();
    RMSetExtendFormPath(platform::ExeFolder());
    // Values set before the first start-up are overwritten from here on, and a start-up after a
    // full shut-down begins from the same defaults.
    state.localizedPropertyNames = false;
    state.showDropDownField = true;
    state.rulerUnit = TRMUnitType::rmutScreenPixels;
}

void RMClassUnitFinal()
{
    TUnitState& state = State();
    // A call without a matching start-up stops at the first test, so the count cannot go below 0.
    // After two start-ups the first call here leaves 1 and returns, and the second cleans up.
    if (state.startups == 0 || --state.startups > 0)
        return;
    // From here on RMApplication returns nullptr, before the library objects its accessors lead to
    // are freed.
    state.application.reset();
    RMFreeLibraryObjects();
    // Back to where a program without the unit looks.
    RMSetExtendFormPath(platform::ExeFolder());
    state.launcher.reset();
    zsLibraryAdaptersShutdown();
}

} // namespace zivurozuzidev
