#pragma once

#include <string>
#include <string_view>

namespace soramado {

// A feed URL taken apart for the request. Every UTF-16 code unit above 127 has become "?",
// and the path and query go out exactly as given, without percent-encoding.
struct RequestUrl {
    std::string origin;  // "https://host[:port]"
    std::string host;    // lower case, without the port
    std::string target;  // path and query, "/" when the URL has neither; no fragment

    std::string path() const { return target.substr(0, target.find('?')); }

    // Throws FeedRequestError: "EIdUnknownProtocol" for a scheme other than https,
    // "EIdURIException" for a URL without a host, with user credentials, a bad port, or a
    // space or control character (which would change the request line or add headers).
    static RequestUrl parse(std::string_view url);
};

// The URL as the request sends it: each UTF-16 code unit above 127 becomes "?".
std::string asciiForRequest(std::string_view utf8);

}  // namespace soramado
