/*
 * Pins down the runtime helpers where threads, links and files meet the system: event processing
 * by thread, the filter for links, a lock that its owner can take repeatedly, and temporary file
 * creation.
 */
#include "platform/runtime/process.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

TEST(ProcessMessages, RunsPendingEventsOnlyOnTheGuiThread)
{
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    std::thread worker([] { ProcessMessages(); });
    // Joining first makes the read of the counter safe and shows that the worker's call ran
    // nothing; the timer stays pending for the call below.
    worker.join();
    EXPECT_EQ(fired, 0);
    ProcessMessages();
    EXPECT_EQ(fired, 1);
}

TEST(WebAddress, OnlyWebAndMailLinksGoToTheDesktop)
{
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"https://example.org/a?b=1", true}, {"HTTP://example.org", true}, {"mailto:someone@example.org", true},
        {"http://", false},                  {"mailto:", false},           {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},           {"xterm -e sh", false},       {"javascript:alert(1)", false},
        {"ftp://example.org", false},        {"", false},                  {"http://exa mple.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(QString::fromUtf8(c.text)), c.web) << c.text;
}

TEST(CriticalSection, ReentrantForItsOwnerExclusiveForOthers)
{
    TCriticalSection section;
    TCriticalSectionGuard outer(section);
    {
        TCriticalSectionGuard inner(section); // the same thread may enter again
        // Starts as true so that the check passes only if the thread ran and was refused. TryEnter
        // is used because a blocking wait would deadlock with the join.
        bool otherGotIt = true;
        std::thread other([&] { otherGotIt = section.TryEnter(); });
        other.join();
        EXPECT_FALSE(otherGotIt);
    }
    // The inner guard has left but the outer one still holds the section. This extra entry needs
    // its own Leave to keep the count balanced.
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

TEST(TempFiles, UniqueAndKeptInsideTheirFolder)
{
    QTemporaryDir dir;
    const QString first = GetTempFileName(QStringLiteral("frx"), dir.path());
    const QString second = GetTempFileName(QStringLiteral("frx"), dir.path());
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        // The name comes with an empty file already created, which reserves it against the next
        // call.
        EXPECT_TRUE(FileExists(name));
        EXPECT_EQ(QFileInfo(name).size(), 0);
        EXPECT_EQ(ExtractFilePath(name), IncludeTrailingPathDelimiter(dir.path()));
        EXPECT_TRUE(ExtractFileName(name).startsWith(QStringLiteral("frx")));
    }
    // A prefix with folders in it cannot move the file out of the folder.
    const QString escaped = GetTempFileName(QStringLiteral("../../etc/x"), dir.path());
    EXPECT_EQ(ExtractFilePath(escaped), IncludeTrailingPathDelimiter(dir.path()));
    const QString inSystemTemp = GetTempFileName(QString());
    EXPECT_EQ(ExtractFilePath(inSystemTemp), GetTempDir());
    // This file lies outside the test's temporary folder, so it has to be removed by hand.
    EXPECT_TRUE(DeleteFile(inSystemTemp));
    EXPECT_THROW(GetTempFileName(QStringLiteral("x"), dir.filePath(QStringLiteral("missing/folder"))), EFCreateError);
}

} // namespace
