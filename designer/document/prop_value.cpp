/*
 * Moves and compares tagged values and looks them up in an ordered map by key. The typed getters
 * go through the const find and then test the tag, so a missing key and a value of another kind
 * both end in the caller's fallback. Pointers from find refer to the map's own entries, and
 * erasing an entry ends their validity.
 */
#include "designer/document/prop_value.h"

#include <cstring>

namespace kiv::designer {

PropValue::PropValue(PropValue&& other) noexcept
    : tag(other.tag),
      stringValue(std::move(other.stringValue)),
      intValue(other.intValue),
      doubleValue(other.doubleValue),
      boolValue(other.boolValue),
      colorValue(other.colorValue) {
    // A moved-from std::string is valid but unspecified, so the clear is what makes the source's
    // text reliably empty.
    other.stringValue.clear();
}

PropValue& PropValue::operator=(PropValue&& other) noexcept {
    // Without this guard, a self-move would reach the clear below and wipe the value's own text.
    if (this != &other) {
        tag = other.tag;
        stringValue = std::move(other.stringValue);
        other.stringValue.clear();
        intValue = other.intValue;
        doubleValue = other.doubleValue;
        boolValue = other.boolValue;
        colorValue = other.colorValue;
    }
    return *this;
}

bool operator==(const PropValue& a, const PropValue& b) {
    if (a.tag != b.tag) return false;
    switch (a.tag) {
        case PropValue::kString: return a.stringValue == b.stringValue;
        case PropValue::kInt: return a.intValue == b.intValue;
        // With the built-in ==, a NaN would differ from its own copy, and so would a whole map
        // holding it.
        case PropValue::kDouble: return std::memcmp(&a.doubleValue, &b.doubleValue, sizeof(double)) == 0;
        case PropValue::kBool: return a.boolValue == b.boolValue;
        case PropValue::kColor: return a.colorValue == b.colorValue;
        default: return true;
    }
}

const PropValue* PropertyMap::find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

PropValue* PropertyMap::find(std::string_view key) {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::string PropertyMap::getString(std::string_view key, std::string_view fallback) const {
    const PropValue* v = find(key);
    return v && v->tag == PropValue::kString ? v->stringValue : std::string(fallback);
}

int64_t PropertyMap::getInt(std::string_view key, int64_t fallback) const {
    const PropValue* v = find(key);
    return v && v->tag == PropValue::kInt ? v->intValue : fallback;
}

double PropertyMap::getDouble(std::string_view key, double fallback) const {
    const PropValue* v = find(key);
    return v && v->tag == PropValue::kDouble ? v->doubleValue : fallback;
}

bool PropertyMap::getBool(std::string_view key, bool fallback) const {
    const PropValue* v = find(key);
    return v && v->tag == PropValue::kBool ? v->boolValue : fallback;
}

// A plain int literal is stored as kInt, so after set("c", 255) this returns the fallback, not
// 255.
uint32_t PropertyMap::getColor(std::string_view key, uint32_t fallback) const {
    const PropValue* v = find(key);
    return v && v->tag == PropValue::kColor ? v->colorValue : fallback;
}

void PropertyMap::set(std::string key, PropValue value) {
    // Overwriting assigns into the existing entry, so a pointer obtained earlier from find stays
    // valid and sees the new value.
    entries_.insert_or_assign(std::move(key), std::move(value));
}

bool PropertyMap::erase(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

}  // namespace kiv::designer
