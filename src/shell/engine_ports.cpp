/*
 * Tests that a template can be opened for reading, without reading its content; a refused open and
 * a platform::Exception both come back as messages in the result.
 */
#include "shell/engine_ports.h"

#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"

#include <QFile>

namespace shell {

OperationResult NoDesignerReport::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    QString reason;
    try {
        if (!platform::OpenRegularFile(file, QIODevice::ReadOnly, &reason))
            return {{platform::FileOpenErrorText(fileName, reason)}};
    } catch (const platform::Exception& e) {
        return {{e.Message()}};
    }
    return {};
}

} // namespace shell
