#include "shell/engine_ports.h"

#include <QFile>

namespace shell {

bool NoDesignerReport::LoadFromFile(const QString& fileName)
{
    errors_.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errors_ << QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace shell
