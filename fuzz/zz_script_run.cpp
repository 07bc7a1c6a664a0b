#include "platform/data/sqlite_query.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/script/interpreter_parser.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "platform/runtime/process.h"
#include "zivurozuzidev/script/adapter_forms.h"
#include "zivurozuzidev/script/adapter_registry.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "platform/runtime/scope_guards.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ZZ_FUZZ_ASAN 1
#endif
#endif

// Compiles and runs arbitrary ZivuroZuzidev script text. The input up to
// the first form feed is the script; the rest is the text the host gives
// for every unit the script uses. A run must end with a result or a
// script error: no crash, no native stack overflow, no exception of another
// kind. Arbitrary text may loop for ever, so the statement hook stops a run
// after a budget of statements, of time or of memory. Texts with integer
// literals past 65535 are not run: their arrays alone would be the memory a
// run may take. Each run has a form of its own with standard controls the
// script reaches by name (Form, Edit1, Label1, Panel1, ListBox1, ComboBox1,
// Memo1, ScrollBar1, Button1, StaticText1, CheckBox1); what its script
// made is freed after it, and forms it shows modally close at once.
// fuzz/zz_script_run.dict names the members.
namespace {

using namespace zivurozuzidev;

constexpr int kStatementBudget = 20000;
constexpr qint64 kTimeBudgetMs = 2000;
constexpr qint64 kMemoryBudgetBytes = qint64(1536) * 1024 * 1024;

qint64 AllocatedBytes()
{
#ifdef ZZ_FUZZ_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// Whether the text is one the target runs (see above).
bool Runnable(const QString& text)
{
    TZsInterpreterParser parser;
    parser.SetSource(text);
    try {
        for (;;) {
            const TZsToken& t = parser.NextToken();
            if (t.Kind == ztEnd)
                return true;
            if (t.Kind == ztInteger && parser.TokenValue().AsInt64() > 65535)
                return false;
        }
    } catch (const platform::Exception&) {
        // The interpreter meets the same error and raises it.
        return true;
    }
}

// Scripts may write, rename and delete files. Relative names land in a
// folder of the run's own; a text that names a routine that changes the disk
// and holds a path delimiter is not run, so no absolute name is reached.
bool ChangesFilesElsewhere(const QString& text)
{
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')))
        return false;
    for (const char* name : {"DeleteFile", "RenameFile", "RemoveDir", "CreateDir", "FileCreate", "FileOpen",
                             "FileSetAttr", "FileSetDate", "SetCurrentDir", "SaveToFile", "FindFirst"})
        if (text.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

// The form a run's script reaches.
std::unique_ptr<platform::TForm> FixtureForm()
{
    auto form = std::make_unique<platform::TForm>(nullptr);
    form->SetName(QStringLiteral("Form"));
    form->SetBounds(0, 0, 320, 240);
    const auto add = [&form](platform::TControl* c, const char* name, platform::TWinControl* parent, int top) {
        c->SetName(QString::fromLatin1(name));
        c->SetParent(parent);
        c->SetTop(top);
    };
    auto* panel = new platform::TPanel(form.get());
    add(panel, "Panel1", form.get(), 0);
    add(new platform::TEdit(form.get()), "Edit1", panel, 5);
    add(new platform::TLabel(form.get()), "Label1", panel, 30);
    auto* list = new platform::TListBox(form.get());
    add(list, "ListBox1", form.get(), 50);
    list->Items()->SetCommaText(QStringLiteral("a,b,c"));
    add(new platform::TComboBox(form.get()), "ComboBox1", form.get(), 150);
    add(new platform::TMemo(form.get()), "Memo1", form.get(), 175);
    add(new platform::TScrollBar(form.get()), "ScrollBar1", form.get(), 200);
    add(new platform::TButton(form.get()), "Button1", form.get(), 215);
    add(new platform::TStaticText(form.get()), "StaticText1", form.get(), 220);
    add(new platform::TCheckBox(form.get()), "CheckBox1", form.get(), 225);
    return form;
}

// The datasets a run's script reaches, made afresh for each run in a
// database of the run's own: Letter is read-only as the shell's letter
// queries are, Scratch takes edits, appends and deletes.
struct FixtureData {
    FixtureData()
    {
        connection.SetDatabase(QStringLiteral(":memory:"));
        connection.ExecSQL(QStringLiteral(
            "create table L(\"name\" NVARCHAR(20000), \"qty\" INTEGER, \"price\" FLOAT, \"day\" DATETIME,"
            " \"ok\" BOOLEAN, \"pic\" BLOB)"));
        connection.ExecSQL(QStringLiteral("insert into L values('Anna', 3, 1.5, '2024-03-05', 1, x'0102')"));
        connection.ExecSQL(QStringLiteral("insert into L values('anna', null, 2.25, null, 0, null)"));
        connection.ExecSQL(QStringLiteral("insert into L values('Bob', 7, null, '2024-03-07', null, x'03')"));
        connection.ExecSQL(QStringLiteral("create table S(\"a\" NVARCHAR(20000), \"b\" INTEGER, \"c\" FLOAT)"));
        connection.ExecSQL(QStringLiteral("insert into S values('x', 1, 0.5)"));
        letter.SetName(QStringLiteral("Letter"));
        letter.SetSQL(QStringLiteral("select * from L"));
        letter.Open();
        scratch.SetName(QStringLiteral("Scratch"));
        scratch.OpenTable(QStringLiteral("S"));
    }
    platform::TDataSet* Find(const QString& name)
    {
        if (name.compare(letter.Name(), Qt::CaseInsensitive) == 0)
            return &letter;
        if (name.compare(scratch.Name(), Qt::CaseInsensitive) == 0)
            return &scratch;
        return nullptr;
    }
    platform::TSQLiteConnection connection;
    platform::TSQLiteQuery letter{connection};
    platform::TSQLiteQuery scratch{connection};
};

// Boxes and dialogs answer at once: nobody is there to press a button.
class Unattended : public platform::TPromptService {
public:
    int MessageBox(const QString&, const QString&, quint32) override { return platform::IDOK; }
    int MessageDlg(const QString&, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        return platform::mrOk;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool ExecuteFileDialog(platform::TOpenDialog&) override { return false; }
    bool ExecuteColorDialog(platform::TColorDialog&) override { return false; }
    bool ExecuteFontDialog(platform::TFontDialog&) override { return false; }
    bool ExecutePrintDialog(platform::TPrintDialog&) override { return false; }
    bool ExecutePrinterSetupDialog(platform::TPrinterSetupDialog&) override { return false; }
    bool ShowFindDialog(platform::TFindDialog&) override { return true; }
    void CloseFindDialog(platform::TFindDialog&) override {}
    int ExecDialog(QDialog&) override { return 0; }
};

// A form a script shows modally ends its loop at once, whatever its close
// handlers say: nobody is there to close it.
void EndModalForms()
{
    auto* form = dynamic_cast<platform::TCustomForm*>(platform::TControl::FromWidget(QApplication::activeModalWidget()));
    if (form == nullptr)
        return;
    form->OnCloseQuery = nullptr;
    form->OnClose = nullptr;
    form->SetModalResult(platform::mrCancel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        zsLibraryAdaptersStartup();
        zsControlAdaptersStartup();
        static QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        ZsSetTemplateFolder(folder.path());
        platform::SetPromptService(std::make_unique<Unattended>());
        static QTimer modalEnder;
        QObject::connect(&modalEnder, &QTimer::timeout, &EndModalForms);
        modalEnder.start(5);
        return true;
    }();
    Q_UNUSED(started);
    if (size > 8192)
        return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(QChar(u'\f'));
    const QString script = split < 0 ? input : input.left(split);
    const QString unit = split < 0 ? QString() : input.mid(split + 1);
    if (!Runnable(script) || !Runnable(unit) || ChangesFilesElsewhere(input))
        return 0;

    FixtureData datasets;
    const std::unique_ptr<platform::TForm> form = FixtureForm();
    // What the script made, also the forms it made for the application, goes
    // after its program and before the form; the program's end, windows it
    // disabled and the cursor it set are undone.
    const platform::TScopeExit freeMade([] {
        ZsFreeScriptObjects();
        platform::Application().DestroyComponents();
        ZsReleaseTaskWindows();
        platform::SetTerminated(false);
        platform::SetScreenCursor(platform::crDefault);
    });
    TZsInterpreterProgram program;
    program.OnGetUnitSource = [&unit](const QString&, QString& source, bool& done) {
        source = unit;
        done = true;
    };
    // The host takes whatever an unknown name is given and answers unknown
    // names that look like its own with a number.
    program.OnSetValue = [](IZsInterpreter*, const QString&, const platform::Variant&, TZsInterpreterArgs&,
                            bool& done) { done = true; };
    program.OnGetValue = [&form, &datasets](IZsInterpreter*, const QString& name, platform::Variant& value,
                                        TZsInterpreterArgs& args, bool& done) {
        if (name.startsWith(QLatin1Char('_'))) {
            value = platform::Variant(int(name.size()));
            done = true;
        } else if (platform::TDataSet* dataSet = args.Obj.IsEmpty() ? datasets.Find(name) : nullptr) {
            value = ZsObjectToVariant(dataSet);
            done = true;
        } else if (args.Obj.IsEmpty() && (name == QLatin1String("Form") || form->FindComponent(name) != nullptr)) {
            value = ZsObjectToVariant(name == QLatin1String("Form") ? form.get() : form->FindComponent(name));
            done = true;
        }
    };
    int statements = 0;
    QElapsedTimer clock;
    clock.start();
    program.OnStatement = [&](platform::TObject*) {
        if (++statements > kStatementBudget || clock.elapsed() > kTimeBudgetMs || AllocatedBytes() > kMemoryBudgetBytes)
            throw platform::EAbort(QStringLiteral("Operation aborted"));
    };
    program.SetSource(script);
    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                program.Compile();
            else
                program.Run();
        } catch (const platform::Exception&) {
            // Script errors and the platform's, as the host reports them.
        }
    }
    if (program.Compiled() && program.LastError().ErrCode() == -1) {
        try {
            program.CallFunction(QStringLiteral("main"));
        } catch (const platform::Exception&) {
        }
    }
    return 0;
}
