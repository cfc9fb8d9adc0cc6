#pragma once

#include <QString>

#include <optional>

namespace soramado {

// The radio web API's address as a setting takes it: exactly https://HOST[:PORT], where HOST is
// a DNS name, an IPv4 address or an IPv6 address in brackets and PORT a number from 1 to 65535;
// trailing slashes are dropped. Paths and queries are added to it, so anything more (a user, a
// path, a query, a fragment, percent-encoding) would change where the requests go.
struct ApiAddress {
    std::optional<QString> address;  // "https://HOST[:PORT]", when taken
    QString problem;                 // why not: "it has a path (/v1)"
};

ApiAddress checkApiAddress(const QString& text);

}  // namespace soramado
