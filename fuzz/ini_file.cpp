// The INI reader over hostile bytes: encoding detection, decoding, and the
// line rules of every read and write, on a real file as the shell uses it.
#include "platform/runtime/exceptions.h"
#include "shell/unicode_ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// Every input is written and saved again, and a save waits until the disk
// has it: on a memory file system, where there is one, the saves cost
// nothing while the reader meets the same files.
QString FolderTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QStringLiteral("/kelvora-ini-fuzz-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir(FolderTemplate());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    shell::TUnicodeIniFile::is_ANSI_CODE(bytes);
    const QStringList lines = shell::TUnicodeIniFile::DecodeLines(bytes);
    const QString section = lines.isEmpty() ? QStringLiteral("S") : lines.first().mid(1, 8);

    const QString path = dir.filePath(QStringLiteral("f.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    const shell::TUnicodeIniFile ini(path);
    try {
        QStringList keys;
        ini.ReadSection(section, keys);
        for (const QString& key : keys)
            ini.ReadString(section, key, QString());
        ini.ReadBool(section, QStringLiteral("k"), true);
        ini.ReadInteger(section, QStringLiteral("k"), 0);
    } catch (const platform::EConvertError&) {
        // A value that is not an integer is an ordinary outcome.
    }
    ini.WriteString(section, QStringLiteral("k"), QStringLiteral("v"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("k"));
    return 0;
}
