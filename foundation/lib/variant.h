/*
 * Keeps the value in raw bytes sized and aligned for the largest alternative, beside a one-slot
 * vecarray pointing at its type_info; the variant counts as empty while that slot is. `hold`
 * constructs a value and then records its type, and `visit` goes the other way, from the recorded
 * type back to a typed reference, which is how copying and destroying find the right constructor
 * or destructor. `hold` destroys nothing itself, so an occupied variant has to go through `reset`
 * first. Reading by `get` throws unless the type asked for is the one held.
 */
#pragma once
// lib::variant<T0, ..., T9>: holds nothing or one value of one of up to ten types,
// told apart by std::type_info. Unneeded slots are lib::unused_variant<N>.

#include "foundation/lib/vecarray.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace lib {

struct bad_variant_cast : std::exception {};
struct bad_variant_argument : std::exception {};

// N gives each unneeded slot a type of its own, so two fillers never compare equal by typeid.
template <int N>
struct unused_variant {};

template <typename T0, typename T1 = unused_variant<1>, typename T2 = unused_variant<2>,
          typename T3 = unused_variant<3>, typename T4 = unused_variant<4>, typename T5 = unused_variant<5>,
          typename T6 = unused_variant<6>, typename T7 = unused_variant<7>, typename T8 = unused_variant<8>,
          typename T9 = unused_variant<9>>
class variant {
    // Limits construction and assignment from a value to the exact alternatives: with std::string
    // as T0, a string literal is refused, because no conversion is tried.
    template <typename T>
    static constexpr bool is_alternative =
        (std::is_same_v<T, T0> || std::is_same_v<T, T1> || std::is_same_v<T, T2> || std::is_same_v<T, T3> ||
         std::is_same_v<T, T4> || std::is_same_v<T, T5> || std::is_same_v<T, T6> || std::is_same_v<T, T7> ||
         std::is_same_v<T, T8> || std::is_same_v<T, T9>);

public:
    variant() {}

    template <typename T>
        requires is_alternative<T>
    variant(const T& value)
    {
        hold(value);
    }

    variant(const variant& other)
    {
        if (other.empty()) throw bad_variant_argument();
        copy_from(other);
    }

    ~variant() { reset(); }

    template <typename T>
        requires is_alternative<T>
    variant& operator=(const T& value)
    {
        reset();
        hold(value);
        return *this;
    }

    // Like copying, assigning from an empty variant is refused (and changes nothing).
    variant& operator=(const variant& other)
    {
        // Self-assignment has to stop here: reset() would destroy the value about to be copied.
        if (&other == this) return *this;
        if (other.empty()) throw bad_variant_argument();
        reset();
        copy_from(other);
        return *this;
    }

    void reset()
    {
        if (empty()) return;
        visit(*this, []<typename T>(T& value) { value.~T(); });
        // Cleared last, because visit and get read the type to find the destructor.
        type_.clear();
    }

    bool empty() const { return type_.empty(); }

    const std::type_info& type() const
    {
        if (empty()) throw bad_variant_argument();
        return *type_[0];
    }

    template <typename T>
    T& get()
    {
        if (empty() || *type_[0] != typeid(T)) throw bad_variant_cast();
        return *reinterpret_cast<T*>(storage_);
    }

    template <typename T>
    const T& get() const
    {
        if (empty() || *type_[0] != typeid(T)) throw bad_variant_cast();
        return *reinterpret_cast<const T*>(storage_);
    }

private:
    template <typename T>
    void hold(const T& value)
    {
        ::new (static_cast<void*>(storage_)) T(value);
        // Recorded only once the value exists: if T's copy constructor throws, type_ stays empty,
        // so an assignment that fails this way leaves an empty variant and nothing is destroyed
        // twice.
        vecarray<const std::type_info*, 1> held(&typeid(T));
        type_.swap(held);
    }

    void copy_from(const variant& other)
    {
        visit(other, [&target = *this](const auto& value) { target.hold(value); });
    }

    // Calls f with the held value as its own type, trying the alternatives in slot order.
    template <typename Self, typename F>
    static void visit(Self& self, F&& f)
    {
        const std::type_info& held = *self.type_[0];
        // The || chain stops at the first match, so f runs at most once even when two slots name
        // the same type.
        const bool found = (visit_one<T0>(self, held, f) || visit_one<T1>(self, held, f) ||
                            visit_one<T2>(self, held, f) || visit_one<T3>(self, held, f) ||
                            visit_one<T4>(self, held, f) || visit_one<T5>(self, held, f) ||
                            visit_one<T6>(self, held, f) || visit_one<T7>(self, held, f) ||
                            visit_one<T8>(self, held, f) || visit_one<T9>(self, held, f));
        if (!found) throw bad_variant_argument();
    }

    template <typename T, typename Self, typename F>
    static bool visit_one(Self& self, const std::type_info& held, F& f)
    {
        if (held != typeid(T)) return false;
        f(self.template get<T>());
        return true;
    }

    static constexpr std::size_t storage_size =
        std::max({sizeof(T0), sizeof(T1), sizeof(T2), sizeof(T3), sizeof(T4), sizeof(T5), sizeof(T6), sizeof(T7),
                  sizeof(T8), sizeof(T9)});

    alignas(T0) alignas(T1) alignas(T2) alignas(T3) alignas(T4) alignas(T5) alignas(T6) alignas(T7) alignas(T8)
        alignas(T9) unsigned char storage_[storage_size];
    vecarray<const std::type_info*, 1> type_;
};

} // namespace lib
