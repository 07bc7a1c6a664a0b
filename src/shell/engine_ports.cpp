#include "shell/engine_ports.h"

#include "platform/runtime/messages.h"

#include <QFile>

namespace shell {

OperationResult NoDesignerReport::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {{platform::FileOpenErrorText(fileName, file.errorString())}};
    return {};
}

} // namespace shell
