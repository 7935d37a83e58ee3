#pragma once
// Tagged property values and the ordered map a design node keeps them in.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace kiv::designer {

// One property value: a text, a 64-bit integer, a double, a bool or an ARGB
// colour. All members are present side by side; only the one `tag` names is
// the value. Members the tag does not select are never read as the value.
class PropValue {
public:
    static constexpr int32_t kString = 0;
    static constexpr int32_t kInt = 1;
    static constexpr int32_t kDouble = 2;
    static constexpr int32_t kBool = 3;
    static constexpr int32_t kColor = 4;

    int32_t tag = kString;
    std::string stringValue;
    int64_t intValue = 0;
    double doubleValue = 0.0;
    bool boolValue = false;
    uint32_t colorValue = 0;

    PropValue() = default;
    PropValue(std::string text) : stringValue(std::move(text)) {}
    // Without this a string literal would silently pick the bool constructor.
    PropValue(const char* text) : stringValue(text) {}
    PropValue(int64_t value) : tag(kInt), intValue(value) {}
    // Plain int literals are integers, never colours or doubles.
    PropValue(int value) : tag(kInt), intValue(value) {}
    PropValue(double value) : tag(kDouble), doubleValue(value) {}
    PropValue(bool value) : tag(kBool), boolValue(value) {}
    PropValue(uint32_t argb) : tag(kColor), colorValue(argb) {}

    PropValue(const PropValue&) = default;
    PropValue& operator=(const PropValue&) = default;
    // A moved-from value keeps its tag and scalars and holds an empty text.
    PropValue(PropValue&& other) noexcept;
    PropValue& operator=(PropValue&& other) noexcept;

    // Same tag and same selected member (doubles compared bit for bit, so
    // -0.0 differs from 0.0 and a NaN equals the identical NaN).
    friend bool operator==(const PropValue& a, const PropValue& b);
};

// Property key -> value, ordered by the unsigned bytes of the key (a key that
// is a prefix of another sorts first). The typed getters never convert
// between kinds: a value of another kind counts as absent.
class PropertyMap {
public:
    using Storage = std::map<std::string, PropValue, std::less<>>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    const PropValue* find(std::string_view key) const;
    PropValue* find(std::string_view key);

    std::string getString(std::string_view key, std::string_view fallback) const;
    int64_t getInt(std::string_view key, int64_t fallback) const;
    double getDouble(std::string_view key, double fallback) const;
    bool getBool(std::string_view key, bool fallback) const;
    uint32_t getColor(std::string_view key, uint32_t fallback) const;

    // Inserts or overwrites.
    void set(std::string key, PropValue value);
    // True when the key was present.
    bool erase(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    PropValue& operator[](const std::string& key) { return entries_[key]; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    Storage& storage() { return entries_; }
    const Storage& storage() const { return entries_; }

    friend bool operator==(const PropertyMap& a, const PropertyMap& b) { return a.entries_ == b.entries_; }

private:
    Storage entries_;
};

}  // namespace kiv::designer
