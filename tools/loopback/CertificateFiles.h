#pragma once

#include <filesystem>

namespace soramado::loopback {

// A certificate and its private key, both PEM files.
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

}  // namespace soramado::loopback
