// Reading members of the sign-in answers and the version document the way
// their JSON reader does: a string member, or a number read as its text; an
// integer member, absent or of another kind fails.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// A string, or an integer as its decimal text.
bool ReadString(const nlohmann::json& object, const char* key, std::string& out);
// An integer that fits in 32 bits.
bool ReadInt(const nlohmann::json& object, const char* key, int& out);

}  // namespace shell
