#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <unordered_map>
#include <utility>

// A public member that nearly every object leaves at its default (a script
// event name, a value kept between print passes): one byte in the object,
// which says whether the member was ever given another value. The value
// itself then lives in a table of the process, by the member's address, so
// the objects of a large report stay small (a text object under the size at
// which every allocation first merges the allocator's free lists). It reads
// as a const T& and takes assignments of T, so callers use it as they would
// the plain member.
//
// Safety: the table is shared by all threads and guarded by its lock; a
// member never given a value is read without it. A member is as safe as a
// plain one: one thread at a time uses an object, and a reference read from
// a member stays valid until the member is destroyed (a later assignment
// changes the value it refers to, as with a plain member).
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

// The values of the set members of one type. Nodes of an unordered_map never
// move, so a reference to a value outlives other members' inserts and erases.
template <class T>
class TfrxRareTable {
public:
    // Never destroyed: an object of static lifetime may free its members
    // after the other statics of the process are gone.
    static TfrxRareTable& Instance()
    {
        static TfrxRareTable* const table = new TfrxRareTable;
        return *table;
    }

    // The rare path, kept out of line so that a member's reads, writes and
    // destructor stay a test of its flag where they are used.
    Q_DECL_COLD_FUNCTION const T& Find(const void* member)
    {
        QMutexLocker guard(&lock_);
        return values_.find(member)->second;
    }
    template <class U>
    Q_DECL_COLD_FUNCTION void Store(const void* member, U&& value)
    {
        QMutexLocker guard(&lock_);
        values_.insert_or_assign(member, std::forward<U>(value));
    }
    Q_DECL_COLD_FUNCTION void Erase(const void* member)
    {
        // The value is freed outside the lock.
        T value;
        {
            QMutexLocker guard(&lock_);
            auto it = values_.find(member);
            value = std::move(it->second);
            values_.erase(it);
        }
    }
    std::size_t Count()
    {
        QMutexLocker guard(&lock_);
        return values_.size();
    }

private:
    QMutex lock_;
    std::unordered_map<const void*, T> values_;
};

template <class T, class Default = TfrxRareDefault<T>>
class TfrxRareValue {
public:
    TfrxRareValue() = default;
    TfrxRareValue(const TfrxRareValue& other) { *this = other.Get(); }
    ~TfrxRareValue()
    {
        if (set_)
            TfrxRareTable<T>::Instance().Erase(this);
    }
    TfrxRareValue& operator=(const TfrxRareValue& other)
    {
        if (this != &other)
            *this = other.Get();
        return *this;
    }
    // Once set, a member keeps its entry until it is destroyed, also when
    // given its default again, so references read from it stay valid.
    TfrxRareValue& operator=(const T& value)
    {
        if (set_ || !Default::Is(value)) {
            TfrxRareTable<T>::Instance().Store(this, value);
            set_ = true;
        }
        return *this;
    }
    TfrxRareValue& operator=(T&& value)
    {
        if (set_ || !Default::Is(value)) {
            TfrxRareTable<T>::Instance().Store(this, std::move(value));
            set_ = true;
        }
        return *this;
    }

    const T& Get() const { return set_ ? TfrxRareTable<T>::Instance().Find(this) : Default::Value(); }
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
    bool set_ = false;
};

using TfrxRareString = TfrxRareValue<QString>;

} // namespace vizadivive
