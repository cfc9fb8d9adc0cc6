#pragma once

namespace soramado::test {

// Stream addresses whose scheme is not http:// or https:// in lower case. A feed may hold any
// of them; no mode may hand one to libvlc, ffplay or ffmpeg, which would read a local file,
// join files, or reach a server by a protocol other than the web's.
struct OtherSchemeAddress {
    const char* name;
    const char* url;
};

inline constexpr OtherSchemeAddress kOtherSchemeAddresses[] = {
    {"Ftp", "ftp://127.0.0.1/a.m3u8"},
    {"File", "file:///etc/passwd"},
    {"Concat", "concat:http://127.0.0.1/a.ts|http://127.0.0.1/b.ts"},
    {"Rtmp", "rtmp://127.0.0.1/live/a"},
    {"UpperCaseHttp", "HTTP://127.0.0.1/a.m3u8"},
    {"MixedCaseHttps", "Https://127.0.0.1/a.m3u8"},
    {"HttpWithoutSlashes", "http:127.0.0.1/a.m3u8"},
};

}  // namespace soramado::test
