#pragma once

#include <QString>

#include <map>
#include <string>

namespace soramado {

// The environment variables a front end was started with, read once at start-up and passed
// down as values; tests build one by hand.
using Environment = std::map<std::string, std::string>;

// This process's environment.
Environment processEnvironment();

// The value of `name`, empty when it is unset.
QString environmentValue(const Environment& environment, const char* name);

}  // namespace soramado
