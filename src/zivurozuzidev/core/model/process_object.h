#pragma once

#include <memory>

namespace zivurozuzidev {

// A process-wide object of the core: made on first use and freed by
// RMCoreShutdown, in the reverse order of the start-up. Its destructor
// frees only what it holds itself, so one that outlives the shut-down
// reaches no other at exit.
template <class T>
class TRMProcessObject {
public:
    T& Get()
    {
        if (!object_)
            object_ = std::make_unique<T>();
        return *object_;
    }
    bool Exists() const { return object_ != nullptr; }
    void Free() { object_.reset(); }

private:
    std::unique_ptr<T> object_;
};

} // namespace zivurozuzidev
