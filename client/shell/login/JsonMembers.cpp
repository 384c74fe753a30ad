/*
 * Reads one member of a parsed JSON value. A non-object, a missing key or a member of the wrong
 * kind returns false and leaves `out` unchanged. ReadString takes a string, or an integer as its
 * text (42 gives "42"), and fails on floats, booleans and null. ReadInt takes only integers within
 * int range.
 */
#include "client/shell/login/JsonMembers.h"

#include <limits>

namespace shell {

bool ReadString(const nlohmann::json& object, const char* key, std::string& out) {
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_string()) {
        out = it->get<std::string>();
        return true;
    }
    if (it->is_number_integer()) {
        out = it->dump();
        return true;
    }
    return false;
}

bool ReadInt(const nlohmann::json& object, const char* key, int& out) {
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return false;
    // Read as a signed number, one beyond the signed range would wrap to a negative value.
    if (it->is_number_unsigned() &&
        it->get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<int>::max()))
        return false;
    const auto v = it->get<long long>();
    // For example, 3000000000 fails the unsigned check above, and -3000000000 fails here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace shell
