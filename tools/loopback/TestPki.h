#pragma once

#include "loopback/CertificateFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace soramado::loopback {

// A throw-away certificate authority made at run time, with server certificates for the
// loopback server, written as PEM files into a directory:
//   ca.pem                          the test CA (the root a client is told to trust)
//   server.pem / server-key.pem     for `names`, signed by the test CA
//   untrusted.pem / untrusted-key.pem   for `names`, signed by a CA nobody trusts
//   other-host.pem / other-host-key.pem signed by the test CA, for another host name only
class TestPki {
public:
    static constexpr const char* kOtherHostName = "other-host.invalid";

    // `names` are IP addresses (IP SANs) or DNS names. Throws std::runtime_error on failure.
    explicit TestPki(std::filesystem::path directory,
                     std::vector<std::string> names = {"127.0.0.1", "localhost"});

    const std::filesystem::path& caFile() const noexcept { return caFile_; }
    const CertificateFiles& server() const noexcept { return server_; }
    const CertificateFiles& untrustedServer() const noexcept { return untrusted_; }
    const CertificateFiles& otherHostServer() const noexcept { return otherHost_; }

private:
    std::filesystem::path caFile_;
    CertificateFiles server_;
    CertificateFiles untrusted_;
    CertificateFiles otherHost_;
};

}  // namespace soramado::loopback
