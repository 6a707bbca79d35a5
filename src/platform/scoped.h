#pragma once
// Puts a replacement into a slot for as long as the object lives and gives the slot back
// its old content after (tests put stand-ins for clocks, waits, back ends this way).
#include <utility>

namespace platform {

template <class T>
class ScopedReplace {
public:
    ScopedReplace(T& slot, T replacement) : slot_(slot), previous_(std::exchange(slot, std::move(replacement))) {}
    ~ScopedReplace() { slot_ = std::move(previous_); }
    ScopedReplace(const ScopedReplace&) = delete;
    ScopedReplace& operator=(const ScopedReplace&) = delete;

private:
    T& slot_;
    T previous_;
};

}  // namespace platform
