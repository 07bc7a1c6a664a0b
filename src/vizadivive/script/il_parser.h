#pragma once

#include "platform/runtime/object.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_lexer.h"
#include "vizadivive/script/script_xml.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The grammar-driven compiler front end. MakeILScript walks the rules of the
// selected grammar over the source text with backtracking and writes the
// language-independent XML program; the program builder turns that program
// into run-time objects. The parser knows no language of its own: what ends
// up in the program is decided by the grammar's node, add and addtext marks.
namespace vizadivive {

class TfsCustomExpression;
class TfsDesignator;
class TfsExpression;
class TfsSetExpression;
class TfsStatement;
class TfsWithStmt;
struct TfsCompiledGrammar;
struct TfsWalkError;

enum TfsEmitOp { emNone, emCreate, emFree };

class TfsILParser : public platform::TObject {
public:
    // Supplies the text of a unit named in a uses clause instead of the files.
    using UnitTextHandler = std::function<QString(const QString& unitName)>;

    // The script receives the error texts and supplies the unit handler, the
    // include path and the identifier character rule; none is allowed for
    // turning text into the XML program alone.
    explicit TfsILParser(TfsScript* program = nullptr);
    ~TfsILParser() override;

    // False for a language that is not registered.
    bool SelectLanguage(const QString& langName);
    // True on success; on return ErrorMsg/ErrorPos hold the recorded error
    // (both empty on success) and the script, when there is one, has them too.
    bool MakeILScript(const QString& text);
    // Builds the XML program into the script; false after a compile error,
    // which the script then holds.
    bool ParseILScript();
    TfsXMLDocument& ILScript() { return *ilScript_; }
    // Builds one designator element in the scope of Prog; the designators
    // call it again at run time for members resolved late.
    std::unique_ptr<TfsDesignator> DoDesignator(TfsXMLItem* xi, TfsScript* Prog, TfsEmitOp EmitOp = emNone);

    const QString& LangName() const { return langName_; }
    bool NeedDeclareVars() const { return needDeclareVars_; }
    const QString& ErrorMsg() const { return errorMsg_; }
    const QString& ErrorPos() const { return errorPos_; }
    // Unit in which the recorded error occurred; empty for the main text.
    const QString& ErrorUnit() const { return errorUnit_; }
    const QString& UnitName() const { return unitName_; }
    // The source text as parsed: line ends normalised to CR LF.
    const QString& SourceText() const { return sourceText_; }
    TfsParser& Lexer() { return *parser_; }

    // Where units are looked for: the script's handler first, then the
    // folders of the include path; an empty entry stands for BaseFolder
    // (the folder of the template being run, the script's TemplateFolder)
    // and is skipped without one.
    void SetUnitTextHandler(UnitTextHandler handler) { unitTextHandler_ = std::move(handler); }
    void SetIncludePath(const QStringList& path) { includePath_ = path; }
    const QStringList& IncludePath() const { return includePath_; }
    void SetBaseFolder(const QString& folder) { baseFolder_ = folder; }
    const QString& BaseFolder() const { return baseFolder_; }
    void SetExtendedCharset(bool value) { extendedCharset_ = value; }
    // For a designator built again while the script runs (late binding).
    void SetLateBinding(bool value) { lateBinding_ = value; }

private:
    // ---- the XML program to run-time objects
    struct WithEntry {
        QString name;
        TfsWithStmt* statement;
    };
    void Build(TfsXMLItem* element, TfsScript* prog);
    void DeclareProcedures(TfsXMLItem* element, TfsScript* prog);
    void DeclareProcedure(TfsXMLItem* xi, TfsScript* prog);
    void DeclareParameters(TfsXMLItem* xi, TfsProcVariable* proc);
    void BuildStatement(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list);
    // One statement per element kind, for BuildStatement to add.
    std::unique_ptr<TfsStatement> BuildCall(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    std::unique_ptr<TfsStatement> BuildIf(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    std::unique_ptr<TfsStatement> BuildCase(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    std::unique_ptr<TfsStatement> BuildWhile(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    std::unique_ptr<TfsStatement> BuildRepeat(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    std::unique_ptr<TfsStatement> BuildTry(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    // Adds the assignment to Result itself and gives back the exit.
    std::unique_ptr<TfsStatement> BuildReturn(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list, const QString& pos);
    std::unique_ptr<TfsStatement> BuildDelete(TfsXMLItem* xi, TfsScript* prog, const QString& pos);
    void BuildChildren(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list);
    void BuildAssignment(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list);
    void BuildFor(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list, bool basic);
    void BuildCppFor(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list);
    void BuildWith(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list);
    void BuildUses(TfsXMLItem* xi, TfsScript* prog);
    void BuildVar(TfsXMLItem* xi, TfsScript* prog, TfsStatement* list);
    void BuildConst(TfsXMLItem* xi, TfsScript* prog);
    void BuildProcedureBody(TfsXMLItem* xi, TfsScript* prog);
    std::unique_ptr<TfsCustomVariable> CreateVariable(TfsXMLItem* xi, const QString& name, bool isParam,
                                                      bool isVarParam, TfsScript* prog, TfsStatement* list);
    void MakeArray(TfsXMLItem* xi, TfsCustomVariable* variable, TfsScript* prog);
    TfsVarType ResolveType(QString& typeName);
    TfsCustomVariable* FindVar(TfsScript* prog, const QString& name);
    TfsClassVariable* FindClassOrRaise(const QString& name);
    std::unique_ptr<TfsExpression> DoExpression(TfsXMLItem* xi, TfsScript* prog);
    void AddExpressionItems(TfsExpression* expression, TfsXMLItem* xi, TfsScript* prog);
    std::unique_ptr<TfsSetExpression> DoSet(TfsXMLItem* xi, TfsScript* prog);
    // The steps of DoDesignator. The name steps answer true when the path
    // is bound late: it is finished then, and built again when it first runs.
    bool AddFirstName(TfsDesignator* designator, const TfsXMLItem* xi, const TfsXMLItem* node, TfsScript* prog,
                      TfsEmitOp emitOp);
    bool AddMemberName(std::unique_ptr<TfsDesignator>& designator, const TfsXMLItem* xi, const TfsXMLItem* node,
                       TfsScript* prog);
    bool AddClassMember(std::unique_ptr<TfsDesignator>& designator, const TfsXMLItem* xi, const QString& s,
                        const QString& pos, const QString& typeName, TfsScript* prog);
    void AddAddress(TfsDesignator* designator, const TfsXMLItem* xi, TfsScript* prog);
    void AddFreeStep(TfsDesignator* designator);
    std::unique_ptr<TfsDesignator> FastForm(std::unique_ptr<TfsDesignator> designator);
    void CheckArguments(TfsDesignator* designator);
    Variant ProbeValue(TfsCustomVariable* item) const;
    void MarkLateBound(TfsDesignator* designator, const TfsXMLItem* xi);
    TfsCustomVariable* HelperOrRaise(TfsScript* prog, const QString& name);
    void CheckRedeclared(TfsScript* prog, const QString& name);
    void CheckAssignable(TfsCustomVariable* target, TfsCustomVariable* value);
    void SetErrorPos(const TfsXMLItem* xi);
    void CheckCount(const TfsXMLItem* xi, int count);
    [[noreturn]] void RaiseNamed(const QString& message, const QString& name);
    QString ExpressionSource(const TfsXMLItem* xi) const;

    // ---- the rule walk (il_grammar_walk)
    // The XML program of a unit named in a uses clause, for the walk.
    std::optional<QString> IncludeUnit(const QString& unitName, TfsWalkError& error);
    QString LoadUnitText(const QString& unitName) const;

    TfsScript* program_;
    std::shared_ptr<const TfsCompiledGrammar> grammar_;
    std::unique_ptr<TfsXMLDocument> ilScript_;
    std::unique_ptr<TfsParser> parser_;
    // Builder state: position of the element at work, the program or
    // procedure element being built, the with-variables in scope.
    QString builderErrorPos_;
    TfsXMLItem* progRoot_ = nullptr;
    std::vector<WithEntry> withList_;
    // Set while a designator is built again at run time: the values of the
    // names exist then, and a callable's result may be asked for.
    bool lateBinding_ = false;
    const TfsXMLItem* grammarRoot_ = nullptr;
    QString langName_;
    bool needDeclareVars_ = true;
    bool extendedCharset_ = false;
    QString unitName_;
    QStringList usesList_;
    UnitTextHandler unitTextHandler_;
    QStringList includePath_{QString()};
    QString baseFolder_;
    QString sourceText_;

    // The error of the last MakeILScript call.
    QString errorMsg_;
    QString errorPos_;
    QString errorUnit_;
};

// Line ends as the lexer wants them: every CR, LF or CR LF becomes CR LF, so
// that text with Linux line ends compiles in every language while lines keep
// their numbers and columns.
QString fsNormalizeLineEnds(const QString& text);

} // namespace vizadivive
