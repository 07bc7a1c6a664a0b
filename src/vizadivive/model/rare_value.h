#pragma once

#include <QString>
#include <memory>
#include <utility>

// A public member that nearly every object leaves at its default (a script
// event name, a value kept between print passes): one pointer until it is
// first given another value, so that the objects of a large report stay
// small. It reads as a const T& and takes assignments of T, so callers use
// it as they would the plain member.
namespace vizadivive {

// The default of a rare member and the test for it; specialise for a type
// whose default is not its value-initialised one.
template <class T>
struct TfrxRareDefault {
    static const T& Value()
    {
        static const T value{};
        return value;
    }
    static bool Is(const T& value) { return value == Value(); }
};

template <>
struct TfrxRareDefault<QString> {
    static const QString& Value()
    {
        static const QString value;
        return value;
    }
    static bool Is(const QString& value) { return value.isEmpty(); }
};

template <class T, class Default = TfrxRareDefault<T>>
class TfrxRareValue {
public:
    TfrxRareValue() = default;
    TfrxRareValue(const TfrxRareValue& other) { *this = other.Get(); }
    TfrxRareValue& operator=(const TfrxRareValue& other)
    {
        if (this != &other)
            *this = other.Get();
        return *this;
    }
    TfrxRareValue& operator=(const T& value)
    {
        if (value_ != nullptr)
            *value_ = value;
        else if (!Default::Is(value))
            value_ = std::make_unique<T>(value);
        return *this;
    }
    TfrxRareValue& operator=(T&& value)
    {
        if (value_ != nullptr)
            *value_ = std::move(value);
        else if (!Default::Is(value))
            value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    const T& Get() const { return value_ != nullptr ? *value_ : Default::Value(); }
    operator const T&() const { return Get(); }
    const T* operator->() const { return &Get(); }

    // The string members read as QString does.
    bool isEmpty() const { return Get().isEmpty(); }

    // Against anything T compares with (a literal, another string).
    template <class U>
    friend bool operator==(const TfrxRareValue& a, const U& b)
    {
        return a.Get() == b;
    }
    friend bool operator==(const TfrxRareValue& a, const TfrxRareValue& b) { return a.Get() == b.Get(); }

private:
    std::unique_ptr<T> value_;
};

using TfrxRareString = TfrxRareValue<QString>;

} // namespace vizadivive
