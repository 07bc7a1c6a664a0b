/*
 * Runs a text that opens with "program " as declarations followed by a main block closed by ".";
 * other texts go to the unit's run. The line list feeds the source through its change callback,
 * and the statement hook is passed on to the host.
 */
#include "zivurozuzidev/script/interpreter_program.h"

#include "zivurozuzidev/script/library_adapters.h"

namespace zivurozuzidev {

TZsInterpreterProgram::TZsInterpreterProgram(platform::TComponent* owner) : TZsInterpreterUnit(owner)
{
    pas_.OnChange = [this](platform::TObject*) {
        SetSource(pas_.Text());
        compiled_ = false;
    };
}

TZsInterpreterProgram::~TZsInterpreterProgram()
{
    // Cleared first, so that no change of the lines during destruction calls back into a
    // half-destroyed program.
    pas_.OnChange = nullptr;
    ZsCloseScriptFiles();
}

void TZsInterpreterProgram::StatementHook()
{
    if (OnStatement)
        OnStatement(this);
}

void TZsInterpreterProgram::Run()
{
    // The blank belongs to the test: "program" and a line break is no program.
    if (!Source().startsWith(QLatin1String("program "), Qt::CaseInsensitive)) {
        TZsInterpreterUnit::Run();
        return;
    }
    const RunScope run(*this);
    Init();
    NextToken();
    QStringList uses;
    try {
        for (;;) {
            if (ReadDeclaration(uses))
                continue;
            if (TTyp() == ztProgram) {
                ReadHeading();
                continue;
            }
            if (TTyp() != ztBegin)
                ErrorExpected(QStringLiteral("'end'"));
            compiled_ = true;
            if (!curUnitName_.isEmpty())
                Adapter().AddSrcUnit(curUnitName_, Source(), uses.join(u','));
            ExecuteCompound();
            if (!exit_ && TTyp() != ztDot)
                ErrorExpected(QStringLiteral("'.'"));
            // An exit in the main block waives the check for "." above. The flag must not stay
            // set, since Leaving() would report it to code run later.
            exit_ = false;
            return;
        }
    } catch (...) {
        NoteLeavingException(Position());
        throw;
    }
}

} // namespace zivurozuzidev
