/*
 * Copies the environ array into an Environment map once. environmentValue reads one name back,
 * decoding its bytes with Qt's file-name encoding, and gives a null QString when the name is
 * absent.
 */
#include "startup/ProcessEnvironment.h"

#include <QFile>

#include <cstring>

extern char** environ;

namespace soramado {

Environment processEnvironment() {
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        // An entry without "=" has no name to key it by, so it is passed over.
        if (equals == nullptr) continue;
        // The first setting of a name is the one getenv would give.
        environment.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
    }
    return environment;
}

QString environmentValue(const Environment& environment, const char* name) {
    const auto found = environment.find(name);
    return found == environment.end() ? QString() : QFile::decodeName(found->second.c_str());
}

}  // namespace soramado
