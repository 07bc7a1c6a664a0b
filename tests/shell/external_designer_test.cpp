/*
 * Checks how the launcher starts the grid designer program for one template: directly when the
 * file is native, through wine when it is a Windows program, and with an error text when something
 * is missing. A callback stands in for the real process start and records each LaunchCommand, so
 * nothing is run. The cases put files into temporary folders and point PATH at one of them, which
 * decides what the launcher can find.
 */
#include "shell/external_designer.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using shell::GridDesignerLauncher;
using shell::LaunchCommand;
using testsupport::WriteFileBytes;

namespace {

// Runs the case with PATH set to one folder, so whether wine "is installed"
// is the test's choice.
class ScopedPath {
public:
    explicit ScopedPath(const QString& path) : old_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(path)); }
    ~ScopedPath() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

void MakeExecutable(const QString& path, const QByteArray& bytes)
{
    WriteFileBytes(path, bytes);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

TEST(GridDesignerLauncher, StartsWithTheTemplateAsOneArgument)
{
    QTemporaryDir exe;
    QTemporaryDir tools;
    const QString folder = exe.path() + QLatin1Char('/');
    const QString program = folder + QStringLiteral("grdesigner6.exe");
    const QString wine = tools.filePath(QStringLiteral("wine"));
    // Spaces, a semicolon and a tilde would split or expand in a shell, so the later comparison
    // proves that the path stays one untouched argument.
    const QString templatePath = QStringLiteral("/rep orts/a b.grf; rm -rf ~");

    const shell::TUserTexts texts;
    QList<LaunchCommand> started;
    GridDesignerLauncher launcher(folder, texts, [&](const LaunchCommand& c) {
        started << c;
        return true;
    });

    // Restored by the destructor even when an ASSERT leaves the test early.
    const ScopedPath path(tools.path());
    EXPECT_TRUE(launcher.Start(templatePath).Text().contains(QStringLiteral("没有找到")));

    MakeExecutable(program, "MZ\x90\x00 windows program");
    EXPECT_TRUE(launcher.Start(templatePath).Text().contains(QStringLiteral("wine")));
    EXPECT_TRUE(started.isEmpty());

    // The same launcher failed a moment ago, so it has to search PATH again on each Start.
    MakeExecutable(wine, "#!/bin/sh\n");
    EXPECT_TRUE(launcher.Start(templatePath).Succeeded());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].program, wine);
    EXPECT_EQ(started[0].arguments, (QStringList{program, templatePath}));
    EXPECT_EQ(started[0].workingFolder, folder);

    // A native program of that name runs directly.
    MakeExecutable(program, "#!/bin/sh\n");
    EXPECT_TRUE(launcher.Start(templatePath).Succeeded());
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1].program, program);
    EXPECT_EQ(started[1].arguments, QStringList{templatePath});

    // A callback that returns false means the process did not start, which must come back as a
    // text.
    GridDesignerLauncher failing(folder, texts, [](const LaunchCommand&) { return false; });
    EXPECT_TRUE(failing.Start(templatePath).Text().contains(QStringLiteral("无法启动")));
}

TEST(GridDesignerLauncher, SpeaksTheLanguageOfTheLanguageFile)
{
    QTemporaryDir exe;
    const QString languageFile = exe.filePath(QStringLiteral("Chinese.ini"));
    WriteFileBytes(languageFile, "[LanguageString]\nini_DesignerNotFound=没有找到 %1 (%2)\n");
    shell::TUserTexts texts;
    ASSERT_TRUE(texts.LoadFromFile(languageFile));
    const QString folder = exe.path() + QLatin1Char('/');
    GridDesignerLauncher launcher(folder, texts, [](const LaunchCommand&) { return true; });
    // The file name replaces %1 and the full path replaces %2, so both placeholders of the
    // language file are filled.
    EXPECT_EQ(launcher.Start(QStringLiteral("a.grf")).Text(),
              QStringLiteral("没有找到 grdesigner6.exe (") + folder + QStringLiteral("grdesigner6.exe)"));
}

} // namespace
