#pragma once

#include "zivurozuzidev/preview/controls/control_timer.h"

#include <algorithm>
#include <memory>
#include <vector>

// A clock the test moves on by hand, behind the controls' timers: while it
// lives, every control timer made counts on it, and Advance fires the due
// ones in time order.
namespace zztest {

class FakeControlClock {
public:
    FakeControlClock()
    {
        previous_ = zivurozuzidev::RMSetControlTimerFactory([this] { return std::make_unique<Timer>(*this); });
    }
    ~FakeControlClock()
    {
        for (Timer* t : timers_)
            t->clock_ = nullptr;
        zivurozuzidev::RMSetControlTimerFactory(std::move(previous_));
    }

    int Now() const { return now_; }
    // Timers of this clock not yet freed.
    int LiveTimers() const { return int(timers_.size()); }
    int ActiveTimers() const
    {
        return int(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->active_; }));
    }

    // Moves the clock on by ms, firing each timer when it is due (a timer
    // restarted by its own tick counts from that tick).
    void Advance(int ms)
    {
        const int end = now_ + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : timers_)
                if (t->active_ && t->due_ <= end && (next == nullptr || t->due_ < next->due_))
                    next = t;
            if (next == nullptr)
                break;
            now_ = next->due_;
            next->due_ = now_ + next->interval_;
            if (next->OnTimer) {
                const auto handler = next->OnTimer;
                handler();
            }
        }
        now_ = end;
    }

private:
    class Timer : public zivurozuzidev::TRMControlTimer {
    public:
        explicit Timer(FakeControlClock& clock) : clock_(&clock) { clock.timers_.push_back(this); }
        ~Timer() override
        {
            if (clock_ != nullptr)
                clock_->timers_.erase(std::find(clock_->timers_.begin(), clock_->timers_.end(), this));
        }
        void Start(int interval) override
        {
            interval_ = std::max(1, interval);
            active_ = true;
            due_ = (clock_ != nullptr ? clock_->now_ : 0) + interval_;
        }
        void Stop() override { active_ = false; }
        bool Active() const override { return active_; }
        int Interval() const override { return interval_; }

        FakeControlClock* clock_;
        bool active_ = false;
        int interval_ = 0;
        int due_ = 0;
    };

    std::vector<Timer*> timers_;
    int now_ = 0;
    zivurozuzidev::TRMControlTimerFactory previous_;
};

} // namespace zztest
