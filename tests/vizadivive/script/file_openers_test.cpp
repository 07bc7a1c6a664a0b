/*
 * Checks that script calls which open a file by name refuse a name that is not a regular file, and
 * that the error gives the path and the kind of thing found there. A table gives the opening
 * statements for one opener. The test lays out a set of names in the temporary folder, runs the
 * statements on one name after another, and at the end checks that the names were kept.
 */
#include "module_script.h"
#include "non_regular_names.h"
#include "platform/runtime/file_utils.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/ini_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using namespace vizadivive;

namespace {

// Before they were checked, a script that named a FIFO held the preview in
// open() for ever.
const testsupport::TScriptOpener kOpeners[] = {
    {"string list's LoadFromFile", false, "l := TStringList.Create;\n  l.LoadFromFile('%1');"},
    {"file stream for reading", false, "f := TFileStream.Create('%1', fmOpenRead);"},
    {"file stream for writing", false, "f := TFileStream.Create('%1', fmOpenWrite);"},
    {"memory stream's LoadFromFile", false, "m := TMemoryStream.Create;\n  m.LoadFromFile('%1');"},
    {"INI file", false, "i := TIniFile.Create('%1');"},
    {"INI file in memory", false, "n := TMemIniFile.Create('%1');"},
    {"picture's LoadFromFile", false, "p := TPicture.Create;\n  p.LoadFromFile('%1');", false},
    {"string list's SaveToFile", true, "l := TStringList.Create;\n  l.SaveToFile('%1');"},
    {"file stream created", true, "f := TFileStream.Create('%1', fmCreate);"},
    {"memory stream's SaveToFile", true, "m := TMemoryStream.Create;\n  m.SaveToFile('%1');"},
    {"bitmap's SaveToFile", true, "b := TBitmap.Create;\n  b.Width := 2;\n  b.Height := 2;\n  b.SaveToFile('%1');"},
};

class ScriptFileOpeners : public ModuleScriptTest, public ::testing::WithParamInterface<testsupport::TScriptOpener> {
protected:
    void SetUp() override { Enrol<TfsClassesModule, TfsIniModule, TfsGraphicsModule>(); }
};

TEST_P(ScriptFileOpeners, RefuseWhatIsNoRegularFileNamingIt)
{
    const testsupport::TScriptOpener& opener = GetParam();
    for (const testsupport::TNonRegularName& name : testsupport::LayNonRegularNames(folder.path(), opener.writes)) {
        SCOPED_TRACE(name.file.toStdString());
        // One program declares the variables for all the openers, so a row needs just its own
        // statements, with %1 standing for the file name. r is set before the opener runs, so
        // "opened" comes back only if nothing raised.
        const std::string source = "var r: String; l: TStringList; f: TFileStream; m: TMemoryStream; i: TIniFile;\n"
                                   "  n: TMemIniFile; p: TPicture; b: TBitmap;\nbegin\n  r := 'opened';\n  "
                                   + QString::fromUtf8(opener.statements).arg(name.file).toStdString() + "\nend.";
        const std::string got = Run("PascalScript", source.c_str());
        // An empty kind marks a name that may be opened. The picture row sets takesText to false,
        // so what it makes of such a file is not checked.
        if (name.kind.isEmpty()) {
            if (opener.takesText) {
                EXPECT_EQ(got, "opened");
            }
            continue;
        }
        // The message holds the resolved path, not the name as the script wrote it, so the test
        // resolves the name against the same folder first.
        const QString path = platform::ScriptFilePath(folder.path(), name.file);
        EXPECT_THAT(got, ::testing::StartsWith("error: " + testsupport::NotRegularFileMessage(path, name.kind).toStdString()));
    }
    testsupport::ExpectNonRegularNamesKept(folder.path());
}

INSTANTIATE_TEST_SUITE_P(Openers, ScriptFileOpeners, ::testing::ValuesIn(kOpeners),
                         testsupport::OpenerTestName<testsupport::TScriptOpener>);

} // namespace
