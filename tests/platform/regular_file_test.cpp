/*
 * Runs a table of openers, each a callable that takes a path, against names that are mostly not
 * regular files, and compares the exception message with the expected one. The parameterized test
 * lays the names out in a fresh temporary folder, calls the opener on each, and at the end checks
 * that the names are still what they were. The blob and memo openers share one static data set
 * that stays open between cases. A separate test calls OpenRegularFile and CheckRegularFile
 * directly on a regular file, a link to it and a missing name.
 */
#include "platform/runtime/regular_file.h"

#include "platform/data/dataset.h"
#include "platform/data/field_classes.h"
#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/office/ole_container.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/ini_files.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "non_regular_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Every opener of a file that a template or a script names, each given a
// name that is no regular file: before they were checked, a FIFO held the
// program in open() for ever, a device was read without end and a save put
// a regular file in a device's place.
struct Opener {
    const char* name;
    // Passed on to LayNonRegularNames, so the names laid out can differ between openers that read
    // and openers that write.
    bool writes;
    // What the message has after the name's kind.
    const char* tail;
    // Reports a refusal by raising a platform Exception; a plain return counts as success. The
    // objects it makes are gone when it returns, so no handle is carried over to the next name.
    std::function<void(const QString&)> open;
    // Whether a text file opens without a word.
    bool takesText = true;
};

// Gives the blob openers a record to load into and save from. The appended row is not posted here,
// so the data set stays in its insert state and its fields can take a value.
TDataSet& BlobDataSet()
{
    static TDataSet ds;
    // Only the first call defines the fields and appends the row; later calls find the set active
    // and reuse it, with whatever an earlier opener loaded.
    if (!ds.Active()) {
        ds.FieldDefs() = {{QStringLiteral("B"), ftBlob, 0}, {QStringLiteral("M"), ftMemo, 0}};
        ds.Open();
        ds.Append();
    }
    return ds;
}

TBlobField& Blob(int index)
{
    // The cast to a reference throws std::bad_cast if the field is of another class, so both the
    // ftBlob field 0 and the ftMemo field 1 have to be TBlobField objects.
    return dynamic_cast<TBlobField&>(BlobDataSet().Fields(index));
}

const Opener kOpeners[] = {
    {"file stream for reading", false, "", [](const QString& f) { TFileStream(f, fmOpenRead | fmShareDenyWrite); }},
    {"file stream for writing", false, "", [](const QString& f) { TFileStream(f, fmOpenWrite); }},
    {"file stream for reading and writing", false, "", [](const QString& f) { TFileStream(f, fmOpenReadWrite); }},
    {"memory stream's LoadFromFile", false, "", [](const QString& f) { TMemoryStream().LoadFromFile(f); }},
    {"string list's LoadFromFile", false, "", [](const QString& f) { TStringList().LoadFromFile(f); }},
    {"blob field's LoadFromFile", false, "", [](const QString& f) { Blob(0).LoadFromFile(f); }},
    {"memo field's LoadFromFile", false, "", [](const QString& f) { Blob(1).LoadFromFile(f); }},
    {"INI file", false, "", [](const QString& f) { TIniFile ini(f); }},
    {"INI file in memory", false, "", [](const QString& f) { TMemIniFile ini(f); }},
    {"OLE container's LoadFromFile", false, "", [](const QString& f) { TOleContainer().LoadFromFile(f); }, false},
    {"OLE object from a file", false, "", [](const QString& f) { TOleContainer().CreateObjectFromFile(f, false); }},
    {"picture's LoadFromFile", false, "：图片只从普通文件读取", [](const QString& f) { TPicture().LoadFromFile(f); },
     false},
    {"a QFile for reading", false, "",
     [](const QString& f) {
         QFile file(f);
         OpenRegularFile(file, QIODevice::ReadOnly);
     }},
    {"file stream created", true, "", [](const QString& f) { TFileStream(f, fmCreate); }},
    {"memory stream's SaveToFile", true, "", [](const QString& f) { TMemoryStream().SaveToFile(f); }},
    {"string list's SaveToFile", true, "", [](const QString& f) { TStringList().SaveToFile(f); }},
    {"blob field's SaveToFile", true, "", [](const QString& f) { Blob(0).SaveToFile(f); }},
    {"saved through a temporary file", true, "", [](const QString& f) { TSaveFileStream stream(f); }},
    {"bitmap's SaveToFile", true, "",
     [](const QString& f) {
         TBitmap bitmap;
         bitmap.SetSize(2, 2);
         bitmap.SaveToFile(f);
     }},
    {"SQLite database", true, "",
     [](const QString& f) {
         TSQLiteConnection connection;
         connection.SetDatabase(f);
         connection.Open();
     }},
    {"a QFile for writing", true, "",
     [](const QString& f) {
         QFile file(f);
         OpenRegularFile(file, QIODevice::WriteOnly);
     }},
};

class RegularFiles : public ::testing::TestWithParam<Opener> {};

TEST_P(RegularFiles, RefuseWhatIsNoRegularFileNamingIt)
{
    // The opener is a parameter, so each entry of the table runs as a test of its own with its own
    // folder.
    const Opener& opener = GetParam();
    QTemporaryDir dir;
    for (const testsupport::TNonRegularName& name : testsupport::LayNonRegularNames(dir.path(), opener.writes)) {
        const QString path = dir.filePath(name.file);
        SCOPED_TRACE(path.toStdString());
        // Stays empty when the opener raises nothing, so a missing refusal shows up as an empty
        // text compared with the expected message.
        QString said;
        try {
            opener.open(path);
        } catch (const Exception& e) {
            said = e.Message();
        }
        // A name with a kind must be refused with exactly the shared message plus the opener's
        // tail. An empty kind marks a name that the check itself has to let through.
        if (!name.kind.isEmpty()) {
            EXPECT_EQ(said, testsupport::NotRegularFileMessage(path, name.kind) + QString::fromUtf8(opener.tail));
        } else if (opener.takesText) {
            EXPECT_EQ(said, QString());
        } else {
            // The content may still be turned down by the format's own reader, with any message,
            // as long as it doesn't speak of a regular file.
            EXPECT_FALSE(said.contains(QStringLiteral("普通文件"))) << said.toStdString();
        }
    }
    // Done after the whole loop, so a name that an opener replaced or removed is noticed even if
    // its message was right.
    testsupport::ExpectNonRegularNamesKept(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Openers, RegularFiles, ::testing::ValuesIn(kOpeners),
                         testsupport::OpenerTestName<Opener>);

// The descriptor given back reads and writes as any other: a writer that
// creates makes a regular file, and a link to a regular file opens the file.
TEST(RegularFile, OpensRegularFilesAndLinksToThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("made.txt"));
    {
        // The block ends the life of the writer, which flushes and closes the file before the link
        // is read.
        QFile out(file);
        ASSERT_TRUE(OpenRegularFile(out, QIODevice::WriteOnly));
        EXPECT_EQ(out.write("abc"), 3);
    }
    // The link's target is relative and is resolved against the link's own folder, so it leads to
    // made.txt beside it whatever the working directory is.
    ASSERT_EQ(::symlink("made.txt", QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);
    QFile in(dir.filePath(QStringLiteral("link")));
    ASSERT_TRUE(OpenRegularFile(in, QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("abc"));

    QFile missing(dir.filePath(QStringLiteral("missing")));
    QString reason;
    // A missing file is a plain failure here: the call returns false and fills in the reason
    // instead of raising.
    EXPECT_FALSE(OpenRegularFile(missing, QIODevice::ReadOnly, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(CheckRegularFile(missing.fileName()));
    EXPECT_TRUE(CheckRegularFile(file));
}

} // namespace
