#include "zivurozuzidev/preview/controls/control_timer.h"

#include <QTimer>

namespace zivurozuzidev {

namespace {

// A QTimer that may be freed from its own tick: the QTimer itself is then
// deleted once its signal has returned.
class TQtControlTimer : public TRMControlTimer {
public:
    TQtControlTimer() : timer_(new QTimer)
    {
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            if (OnTimer) {
                // The handler may replace itself or free the timer.
                const std::function<void()> handler = OnTimer;
                handler();
            }
        });
    }
    ~TQtControlTimer() override
    {
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

    void Start(int interval) override { timer_->start(interval); }
    void Stop() override { timer_->stop(); }
    bool Active() const override { return timer_->isActive(); }
    int Interval() const override { return timer_->interval(); }

private:
    QTimer* timer_;
};

TRMControlTimerFactory& Factory()
{
    static TRMControlTimerFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<TRMControlTimer> RMNewControlTimer()
{
    if (Factory())
        return Factory()();
    return std::make_unique<TQtControlTimer>();
}

TRMControlTimerFactory RMSetControlTimerFactory(TRMControlTimerFactory factory)
{
    TRMControlTimerFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

} // namespace zivurozuzidev
