#include "shell/engine_ports.h"

#include <QFile>

namespace shell {

OperationResult NoDesignerReport::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {{QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString())}};
    return {};
}

} // namespace shell
