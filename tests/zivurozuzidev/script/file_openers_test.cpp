/*
 * Runs script routines that open a file by name against names that are no regular files, and
 * expects an error giving the path and the kind. One parameterised test covers them: a row of
 * kOpeners holds the Pascal statements, with %1 for the file name, and tells whether they write.
 */
#include "non_regular_names.h"
#include "platform/runtime/file_utils.h"
#include "script_host.h"

#include "zivurozuzidev/script/adapter_classes.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using namespace zivurozuzidev;
using zztest::Main;
using zztest::RunProgram;
using zztest::ScriptLibrary;

namespace {

// Before they were checked, a script that named a FIFO held the preview in
// open() for ever.
const testsupport::TScriptOpener kOpeners[] = {
    {"string list's LoadFromFile", false, "L := TStringList.Create;\n  L.LoadFromFile('%1');"},
    {"file stream for reading", false, "S := TFileStream.Create('%1', 0);"},
    {"file stream for reading and writing", false, "S := TFileStream.Create('%1', 2);"},
    {"FileOpen", false, "R := FileOpen('%1', 0);"},
    {"picture's LoadFromFile", false, "P := TPicture.Create;\n  P.LoadFromFile('%1');", false},
    {"string list's SaveToFile", true, "L := TStringList.Create;\n  L.SaveToFile('%1');"},
    {"file stream created", true, "S := TFileStream.Create('%1', $FF00);"},
    {"FileCreate", true, "R := FileCreate('%1');"},
};

// The folder setting and files left open by a script outlive the fixture, so TearDown clears both.
class ScriptFileOpeners : public ::testing::TestWithParam<testsupport::TScriptOpener> {
protected:
    void SetUp() override
    {
        ZsRegisterRMStringListAdapter(ZsGlobalAdapter());
        ASSERT_TRUE(dir.isValid());
        ZsSetTemplateFolder(dir.path());
    }
    void TearDown() override
    {
        ZsCloseScriptFiles();
        ZsSetTemplateFolder({});
    }

    ScriptLibrary library;
    QTemporaryDir dir;
};

TEST_P(ScriptFileOpeners, RefuseWhatIsNoRegularFileNamingIt)
{
    const testsupport::TScriptOpener& opener = GetParam();
    for (const testsupport::TNonRegularName& name : testsupport::LayNonRegularNames(dir.path(), opener.writes)) {
        SCOPED_TRACE(name.file.toStdString());
        // L, S and P are declared for each opener, so the statements of any row compile in the
        // same program.
        const zztest::Outcome out =
            RunProgram(Main("var L: TStringList; S: TStream; P: TPicture;\n",
                            "  " + QString::fromUtf8(opener.statements).arg(name.file).toStdString()));
        // An empty kind marks a name that need not be refused. The picture row has takesText
        // false, so its outcome on such a file is not checked.
        if (name.kind.isEmpty()) {
            if (opener.takesText) {
                EXPECT_EQ(out.code, 0) << out.message;
            }
            continue;
        }
        const QString path = platform::ScriptFilePath(dir.path(), name.file);
        EXPECT_NE(out.code, 0);
        EXPECT_THAT(out.message, ::testing::HasSubstr(testsupport::NotRegularFileMessage(path, name.kind).toStdString()));
    }
    // A refusal must also leave the names as they were, which matters most for the openers that
    // create or overwrite.
    testsupport::ExpectNonRegularNamesKept(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Openers, ScriptFileOpeners, ::testing::ValuesIn(kOpeners),
                         testsupport::OpenerTestName<testsupport::TScriptOpener>);

} // namespace
