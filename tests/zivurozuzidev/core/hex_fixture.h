#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// Hand-made byte fixtures kept as commented hexadecimal text in
// tests/data/zivurozuzidev/: pairs of hex digits, "#" comments to the end of
// the line, and an optional line "=" after which come the bytes that writing
// the records back gives, when they differ from those stored.
namespace zztest {

struct HexFixture {
    QByteArray stored;
    QByteArray rewritten;
};

inline HexFixture ReadHexFixture(const QString& name)
{
    QFile file(QStringLiteral(KELVORA_TEST_DATA "/zivurozuzidev/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    HexFixture fixture;
    QByteArray* into = &fixture.stored;
    bool separated = false;
    for (QByteArray line : file.readAll().split('\n')) {
        const qsizetype comment = line.indexOf('#');
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line == "=") {
            into = &fixture.rewritten;
            separated = true;
            continue;
        }
        *into += QByteArray::fromHex(line);
    }
    if (!separated)
        fixture.rewritten = fixture.stored;
    return fixture;
}

} // namespace zztest
