#pragma once

#include <exception>
#include <utility>

// Guards that undo or finish something when a scope ends, by return or by
// exception, instead of try { … } catch (...) { restore; throw; } blocks.
// Values are put back with QScopedValueRollback; these cover the rest.
//
// A guard's closing step may itself raise (an OnChange handler run by
// EndUpdate, say). On a normal exit that exception propagates as the call's
// own. While an exception is already unwinding the stack, raising would end
// the program, so the closing step's exception is dropped and the first one
// goes on.
namespace platform {

namespace detail {

// Runs step; unwinding is std::uncaught_exceptions() when the guard began.
template <class F>
void RunClosingStep(F& step, int unwinding)
{
    if (std::uncaught_exceptions() <= unwinding) {
        step();
        return;
    }
    try {
        step();
    } catch (...) { // the exception already unwinding is the one to report
    }
}

} // namespace detail

// Runs a closing step when the scope ends.
template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F step) : step_(std::move(step)), unwinding_(std::uncaught_exceptions()) {}
    ~TScopeExit() noexcept(false) { detail::RunClosingStep(step_, unwinding_); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F step_;
    int unwinding_;
};

// BeginUpdate now, the matching EndUpdate when the scope ends.
template <class T>
class TUpdateGuard {
public:
    explicit TUpdateGuard(T& target) : target_(target), unwinding_(std::uncaught_exceptions())
    {
        target_.BeginUpdate();
    }
    ~TUpdateGuard() noexcept(false)
    {
        auto end = [this] { target_.EndUpdate(); };
        detail::RunClosingStep(end, unwinding_);
    }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    T& target_;
    int unwinding_;
};

} // namespace platform
