// The type registry's lookups and the text forms of numbers.
#include "platform/reflect.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/object.h"

namespace {
// Keeps one process-wide map from type name to type description, and converts numbers to and from
// text. Publish fills the map, and Find and Names read it, so a type must be published before it
// can be found. The map is built on first use, so publishing works even during static
// initialization.
std::map<std::string, TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, TypeInfo*, std::less<>> r;
    return r;
}
}  // namespace

const TypeInfo::Field* TypeInfo::FindField(std::string_view n) const {
    auto it = fields_.find(n);
    return it == fields_.end() ? nullptr : &it->second;
}
const TypeInfo::Method* TypeInfo::FindMethod(std::string_view n) const {
    auto it = methods_.find(n);
    return it == methods_.end() ? nullptr : &it->second;
}
// Stores the bare pointer, so `info` must outlive every lookup; a second type with the same name
// replaces the first.
void TypeInfo::Publish(TypeInfo* info) { Registry()[info->name_] = info; }
const TypeInfo* TypeInfo::Find(std::string_view className) {
    auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}
std::vector<std::string> TypeInfo::Names() {
    std::vector<std::string> out;
    for (const auto& [k, v] : Registry()) out.push_back(k);
    return out;
}

namespace reflect {

// Plain decimal, shortest text that reads back as the same value.
std::string FloatText(double v, bool single) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[512];
    // Narrowing first keeps float text short: 0.1f prints as "0.1", not as "0.10000000149011612".
    auto res = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::fixed)
                      : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s == "-0") s = "0";
    return s;
}

bool ParseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be consumed, so "1.5x" fails.
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool ParseInt(std::string_view s, long long& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    if (res.ec == std::errc() && res.ptr == s.data() + s.size()) return true;
    // "3.0" reads as 3; anything with a fraction does not.
    double d;
    // "1e3" gives 1000 and "3.5" fails. The bound lies just under 2^63, so the cast cannot
    // overflow; it also rejects infinity, while NaN fails the floor comparison.
    if (ParseDouble(s, d) && std::floor(d) == d && std::fabs(d) < 9.2e18) {
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

std::string ObjectText(const GameObject* go) { return go && go->activeInHierarchy() ? "true" : "false"; }

}  // namespace reflect
