#pragma once
// lib::value_scope: a variable holds a value for as long as the scope lives and
// gets back the one it had when the scope ends, however it ends: a flag raised
// for a pass is lowered again when something thrown leaves that pass.

#include <utility>

namespace lib {

template <typename T>
class value_scope {
public:
    value_scope(T& variable, T value) : variable_(variable), outer_(std::exchange(variable, std::move(value))) {}
    ~value_scope() { variable_ = std::move(outer_); }
    value_scope(const value_scope&) = delete;
    value_scope& operator=(const value_scope&) = delete;

private:
    T& variable_;
    T outer_;
};

}  // namespace lib
