/*
 * Drives TSaveFileSet through its possible endings and compares the folder's full listing and the
 * files' bytes with what each ending should leave. Create hands out a stream for each target,
 * CloseFile says whether that file was written whole, and Commit, Fail, Discard or plain
 * destruction then decides about the set. The fixture owns a temporary folder and the helpers for
 * paths, listings and a standard pair of files. Folders made for the set are checked as well,
 * since they must go again when the set is dropped.
 */
#include "platform/runtime/save_file_set.h"

#include "platform/runtime/exceptions.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A set of files saved together: the targets change all at once on Commit,
// or not at all, and nothing of the set stays behind otherwise.
namespace {

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class SaveFileSet : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Every file and folder under the folder, hidden ones too, sorted.
    QStringList Listing() const
    {
        QStringList entries;
        // Hidden entries are asked for so that a leftover temporary file with a leading dot would
        // show up in the comparison.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(dir.path()).relativeFilePath(it.next());
        // The iterator gives no fixed order, so the list is sorted to be comparable with a literal
        // one.
        entries.sort();
        return entries;
    }

    // The page "a.htm" (old text "old a") and the picture "img/b.jpg" of a
    // new set, each written whole.
    void WriteTwo(TSaveFileSet& set)
    {
        // Both streams are open at the same time and are closed in the opposite order, so the set
        // can't depend on one file being finished before the next begins.
        TStream& a = set.Create(Path(QStringLiteral("a.htm")));
        TStream& b = set.Create(Path(QStringLiteral("img/b.jpg")));
        a.WriteBuffer("new a", 5);
        b.WriteBuffer("new b", 5);
        set.CloseFile(b, true);
        set.CloseFile(a, true);
    }

    QTemporaryDir dir;
};

TEST_F(SaveFileSet, TheTargetsChangeOnlyWhenTheSetIsCommitted)
{
    // Abandon makes no closing call at all: the set's destructor alone has to clean up. Incomplete
    // commits after one of the files was closed as not whole.
    enum End { Commit, Fail, Discard, Abandon, Incomplete };
    const struct {
        const char* name;
        End end;
        QByteArray page;
        QStringList listing;
    } cases[] = {
        {"failed", Fail, "old a", {"a.htm"}},
        {"discarded", Discard, "old a", {"a.htm"}},
        {"abandoned", Abandon, "old a", {"a.htm"}},
        {"a file closed incomplete is dropped, the other kept", Incomplete, "old a", {"a.htm", "img", "img/b.jpg"}},
        {"committed", Commit, "new a", {"a.htm", "img", "img/b.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each starts by putting the old page back and removing the
        // pictures of the case before.
        ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("a.htm")), "old a"));
        QDir(Path(QStringLiteral("img"))).removeRecursively();
        {
            // The block destroys the set before the folder is listed, so what the destructor
            // cleans up is part of the result.
            TSaveFileSet set;
            if (c.end == Incomplete) {
                TStream& a = set.Create(Path(QStringLiteral("a.htm")));
                TStream& b = set.Create(Path(QStringLiteral("img/b.jpg")));
                a.WriteBuffer("half", 4);
                // Closing with false drops this file from the set: "half" must not reach a.htm,
                // yet the later Commit still returns true and puts b.jpg in place.
                set.CloseFile(a, false);
                b.WriteBuffer("new b", 5);
                set.CloseFile(b, true);
            } else {
                WriteTwo(set);
            }
            EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("a.htm"))), "old a") << "nothing changes before the commit";
            if (c.end == Commit || c.end == Incomplete) {
                EXPECT_TRUE(set.Commit());
            } else if (c.end == Fail) {
                set.Fail();
                // Once the set is marked as failed, Commit returns false without raising, and the
                // old page stays.
                EXPECT_FALSE(set.Commit());
            } else if (c.end == Discard) {
                set.Discard();
            }
        }
        EXPECT_EQ(Listing(), c.listing) << "no temporary file, no folder the set made";
        EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("a.htm"))), c.page);
        if (c.listing.contains(QStringLiteral("img/b.jpg"))) {
            EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("img/b.jpg"))), "new b");
        }
    }
}

TEST_F(SaveFileSet, ATargetThatCannotBeReplacedLeavesEveryOldFile)
{
    ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("a.htm")), "old a"));
    // A folder where the picture should go: it cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("img/b.jpg"))));
    TSaveFileSet set;
    // Writing succeeds although b.jpg can't be replaced, so the obstacle only comes out in Commit.
    WriteTwo(set);
    try {
        set.Commit();
        ADD_FAILURE() << "committed over a folder";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("b.jpg"))) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("a.htm"))), "old a");
    // The set is still alive here, so the failed Commit itself must have removed the temporary
    // files, without help from the destructor.
    EXPECT_EQ(Listing(), QStringList({"a.htm", "img", "img/b.jpg"}));
}

TEST_F(SaveFileSet, AFolderIsMadeAtOnceOrRefusedAndGoesAgainWhenEmptyOnDiscard)
{
    ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("plain")), "x"));
    TSaveFileSet set;
    try {
        // A folder can't be made below a regular file, and the refusal comes from this call, not
        // from a later Commit.
        set.MakeFolder(Path(QStringLiteral("plain/pictures")));
        ADD_FAILURE() << "made a folder inside a file";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("plain/pictures"))) << e.Message().toStdString();
    }
    set.MakeFolder(Path(QStringLiteral("deep/er/pictures")));
    set.MakeFolder(Path(QStringLiteral("kept/pictures")));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("deep/er/pictures"))).isDir()) << "made before any file";
    // A file that the set doesn't know of now lies in a folder that the set made.
    ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("kept/someone.txt")), "y"));
    set.Discard();
    // The empty folders deep, deep/er and both pictures folders are gone, while kept stays because
    // it holds the foreign file.
    EXPECT_EQ(Listing(), QStringList({"kept", "kept/someone.txt", "plain"}));
}

} // namespace
