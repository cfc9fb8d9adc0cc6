#pragma once

#include "loopback/CertificateFiles.h"

#include <openssl/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace soramado::loopback {

// A certificate authority made at run time and held in memory: it writes its own certificate
// as the root a client is told to trust, and issues server certificates for loopback servers.
// Its private key is never written anywhere.
class CertificateAuthority {
public:
    // `organisation` and `commonName` name the CA in its certificates. Throws std::runtime_error.
    CertificateAuthority(const std::string& organisation, const std::string& commonName);
    ~CertificateAuthority();
    CertificateAuthority(const CertificateAuthority&) = delete;
    CertificateAuthority& operator=(const CertificateAuthority&) = delete;

    // The CA certificate as a PEM file.
    void writeCertificate(const std::filesystem::path& file) const;

    // A server certificate for `names` (IP addresses become IP SANs, the rest DNS names) with a
    // fresh key, written as <directory>/<stem>.pem and <directory>/<stem>-key.pem.
    CertificateFiles issueServer(const std::filesystem::path& directory, const std::string& stem,
                                 const std::vector<std::string>& names) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const noexcept;
    };
    struct CertificateFree {
        void operator()(X509* certificate) const noexcept;
    };

    std::string organisation_;
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
    std::unique_ptr<X509, CertificateFree> certificate_;
};

}  // namespace soramado::loopback
