#pragma once

#include <string>
#include <string_view>

namespace soramado {

// Scheme and host of the radio web API: SORAMADO_API_BASE_URL from the environment when set
// and not empty, else the value built in. A trailing "/" is dropped.
std::string ApiBaseUrl();

std::string newArrivalsUrl(std::string_view apiBase);

}  // namespace soramado
