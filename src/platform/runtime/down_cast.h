#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

// dynamic_cast from a base class down to a derived one, for the paths that
// convert the same few classes over and over: property accessors, the
// serializers. g++ here compares type names as strings at every level of the
// hierarchy it walks (nine levels for a text object), which made the casts a
// quarter of the time of loading a template. The answer depends only on the
// object's dynamic type and on which of its base subobjects the pointer
// designates, so each thread remembers it for the last few of those it saw.
namespace platform {

template <class T, class Base>
T* DownCast(Base* object)
{
    static_assert(std::is_polymorphic_v<Base>);
    static_assert(std::is_base_of_v<std::remove_cv_t<Base>, std::remove_cv_t<T>>);
    static_assert(std::is_const_v<T> || !std::is_const_v<Base>);
    if (object == nullptr)
        return nullptr;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t offset;
        bool converts;
    };
    constexpr unsigned Slots = 8;
    thread_local Entry cache[Slots] = {};
    thread_local unsigned next = 0;
    thread_local unsigned last = 0;
    const std::type_info* type = &typeid(*object);
    // A class may hold the base more than once; the offset tells those apart.
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(object) - static_cast<const char*>(dynamic_cast<const void*>(object));
    // Runs of one class are the rule: the last answer is tried first.
    const Entry& hot = cache[last];
    if (hot.type == type && hot.offset == offset)
        return hot.converts ? static_cast<T*>(object) : nullptr;
    for (unsigned slot = 0; slot < Slots; ++slot) {
        const Entry& entry = cache[slot];
        if (entry.type == type && entry.offset == offset) {
            last = slot;
            return entry.converts ? static_cast<T*>(object) : nullptr;
        }
    }
    T* result = dynamic_cast<T*>(object);
    // A cast across to a sibling base is not the static downcast; it is not
    // remembered.
    if (result == nullptr || static_cast<Base*>(result) == object) {
        last = next++ % Slots;
        cache[last] = Entry{type, offset, result != nullptr};
    }
    return result;
}

} // namespace platform
