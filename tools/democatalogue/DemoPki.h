#pragma once

#include "loopback/CertificateFiles.h"

#include <filesystem>

namespace soramado::demo {

struct DemoPkiFiles {
    std::filesystem::path caFile;
    loopback::CertificateFiles server;
};

// The demo API's CA and server certificate for 127.0.0.1 in `directory`, reused while the
// server certificate is signed by that CA, matches its key and has more than a day left;
// otherwise a new set is made (the CA's own key is never kept). Throws std::runtime_error.
DemoPkiFiles ensureDemoPki(const std::filesystem::path& directory);

// Whether the files form a usable set, as ensureDemoPki judges it.
bool demoPkiUsable(const DemoPkiFiles& files);

}  // namespace soramado::demo
