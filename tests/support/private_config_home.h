#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Points XDG_CONFIG_HOME at a folder of the test's own until it is
// destroyed, so that the settings one test stores (last files, window
// places, the language) never reach the next.
class TPrivateConfigHome {
public:
    TPrivateConfigHome() = default;
    TPrivateConfigHome(const TPrivateConfigHome&) = delete;
    TPrivateConfigHome& operator=(const TPrivateConfigHome&) = delete;
    ~TPrivateConfigHome()
    {
        if (!entered_)
            return;
        if (previous_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previous_);
    }

    void Enter(const QString& folder)
    {
        if (!entered_)
            previous_ = qgetenv("XDG_CONFIG_HOME");
        entered_ = true;
        qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
    }

private:
    bool entered_ = false;
    QByteArray previous_;
};

} // namespace testsupport
