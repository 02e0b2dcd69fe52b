#include "ranking/MyClass.h"

#include <nlohmann/json.hpp>

namespace vaults {

std::string MyClass::ToJson() const {
    nlohmann::ordered_json j;
    j["username"] = username;
    j["score"] = score;
    j["avatar"] = avatar;
    j["test"] = test;
    // A name that is not valid UTF-8 is sent with replacement characters rather than not at all.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vaults
