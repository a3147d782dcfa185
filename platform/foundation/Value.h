#pragma once
// A property-list value: what user defaults store and what archives are made
// of. Dictionaries keep their keys sorted; keys are arbitrary strings.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tsl {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;

class Value {
public:
    enum class Type { None, Bool, Integer, Real, String, Data, Array, Dictionary };

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(tsl::Data d) : v_(std::move(d)) {}
    Value(tsl::Array a) : v_(std::move(a)) {}
    Value(tsl::Dictionary d) : v_(std::move(d)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNone() const { return type() == Type::None; }
    bool isNumber() const { return type() == Type::Bool || type() == Type::Integer || type() == Type::Real; }

    // Lenient readers: numbers convert among themselves, anything else gives
    // the fallback.
    bool toBool(bool fallback = false) const;
    std::int64_t toInt(std::int64_t fallback = 0) const;
    double toDouble(double fallback = 0.0) const;
    // Strings only; a number is not turned into text.
    std::string toString(const std::string& fallback = {}) const;

    // Exact accessors: nullptr when the value holds another type.
    const std::string* string() const { return std::get_if<std::string>(&v_); }
    const tsl::Data* data() const { return std::get_if<tsl::Data>(&v_); }
    const tsl::Array* array() const { return std::get_if<tsl::Array>(&v_); }
    const tsl::Dictionary* dictionary() const { return std::get_if<tsl::Dictionary>(&v_); }
    tsl::Array* array() { return std::get_if<tsl::Array>(&v_); }
    tsl::Dictionary* dictionary() { return std::get_if<tsl::Dictionary>(&v_); }

    bool operator==(const Value& o) const { return v_ == o.v_; }
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, tsl::Data, tsl::Array, tsl::Dictionary> v_;
};

} // namespace tsl
