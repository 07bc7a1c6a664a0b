#pragma once

#include <functional>
#include <memory>

// The timers of the second engine's controls: the speed buttons' shared
// hover timer and their auto-repeat. They run on the GUI thread's event
// loop; tests put a factory of their own in place to drive the repeat and
// hover steps by a clock they advance themselves.
namespace zivurozuzidev {

class TRMControlTimer {
public:
    virtual ~TRMControlTimer() = default;

    // Counts interval milliseconds from now, again and again until stopped;
    // a running timer starts over.
    virtual void Start(int interval) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual int Interval() const = 0;

    // Runs on each tick. It may stop, restart or free the timer.
    std::function<void()> OnTimer;
};

using TRMControlTimerFactory = std::function<std::unique_ptr<TRMControlTimer>()>;

// A new timer, stopped, from the factory in place.
std::unique_ptr<TRMControlTimer> RMNewControlTimer();
// Puts factory in place and returns the one it replaces; an empty factory
// brings back the event-loop timers. Timers made before keep their kind.
TRMControlTimerFactory RMSetControlTimerFactory(TRMControlTimerFactory factory);

} // namespace zivurozuzidev
