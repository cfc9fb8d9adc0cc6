#pragma once

#include <QString>

#include <optional>

namespace soramado {

// The address a web server gives the music folder, as the setting feed-base-url takes it:
// http:// or https://, HOST[:PORT] as for the API address, and a path that ends in "/" (none
// stands for "/"). The podcast feeds name every file by this address and the file's path below
// the music folder, so anything that would change what such a URL means is refused: a user
// (user:password@ would be written into every feed), a query, a fragment, "." and ".."
// segments, and characters a path cannot hold as they are. Other characters than ASCII are
// percent-encoded as UTF-8.
struct FeedBaseUrl {
    std::optional<QString> url;  // "https://nas.local/radio/", when taken
    QString problem;             // why not: "its path /radio does not end in /"
};

FeedBaseUrl checkFeedBaseUrl(const QString& text);

}  // namespace soramado
