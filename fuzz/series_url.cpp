// The series feed's URL composed from two ids out of the new-arrivals feed.
#include "FuzzCheck.h"
#include "catalogue/ApiEndpoints.h"

#include <QUrl>
#include <curl/curl.h>

#include <memory>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

constexpr std::string_view kBase = "https://127.0.0.1:8443";
constexpr std::string_view kPath = "/radio-api/app/v1/web/ondemand/series";

bool isPlainQueryValue(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') continue;
        if (c == '%' && i + 2 < value.size() && std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK) return "<none>";
    std::string out(text);
    curl_free(text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    const std::size_t siteBytes = std::min<std::size_t>(std::size_t(uint8_t(bytes[0])) * 2, bytes.size() - 1);
    const QString siteId = utf16Of(bytes.substr(1, siteBytes));
    const QString cornerSiteId = utf16Of(bytes.substr(1 + siteBytes));

    const std::string url = composeSeriesUrl(kBase, siteId, cornerSiteId);
    const std::string head = std::string(kBase) + std::string(kPath) + "?site_id=";
    check(url.starts_with(head), "URL lost its path", url);
    const std::string_view query = std::string_view(url).substr(head.size() - std::string_view("site_id=").size());
    const auto amp = query.find('&');
    check(amp != std::string_view::npos && query.find('&', amp + 1) == std::string_view::npos,
          "the ids added or removed a parameter", url);
    check(query.find_first_of("#? ") == std::string_view::npos, "the ids reached past the query", url);
    const std::string_view site = query.substr(8, amp - 8);
    check(query.substr(amp + 1).starts_with("corner_site_id="), "second parameter renamed", url);
    const std::string_view corner = query.substr(amp + 1 + 15);
    check(isPlainQueryValue(site) && isPlainQueryValue(corner), "an id is not fully percent-encoded", url);

    // Each value decodes back to its id (a lone surrogate travels as U+FFFD).
    const auto decoded = [](std::string_view v) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(v.data(), qsizetype(v.size()))));
    };
    check(decoded(site) == QString::fromUtf8(siteId.toUtf8()), "site id does not round-trip", url);
    check(decoded(corner) == QString::fromUtf8(cornerSiteId.toUtf8()), "corner site id does not round-trip", url);

    // libcurl, which makes the request, sees the same host, path and query.
    const std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
    check(curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK, "libcurl refuses the URL", url);
    check(part(parsed.get(), CURLUPART_HOST) == "127.0.0.1", "host changed", url);
    check(part(parsed.get(), CURLUPART_PATH) == kPath, "path changed", url);
    check(part(parsed.get(), CURLUPART_QUERY) == query, "query changed", url);
    check(part(parsed.get(), CURLUPART_FRAGMENT) == "<none>", "a fragment appeared", url);
    return 0;
}
