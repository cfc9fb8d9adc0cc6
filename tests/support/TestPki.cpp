/*
 * Creates the certificates the loopback servers need in `directory`. One test CA, written to
 * ca.pem, issues a server certificate for `names` and one for the other host name. A second CA
 * that is never written to a file issues the "untrusted" certificate for the same names.
 */
#include "TestPki.h"

#include "loopback/CertificateAuthority.h"

namespace soramado::test {

TestPki::TestPki(const std::filesystem::path& directory, const std::vector<std::string>& names) {
    std::filesystem::create_directories(directory);

    const loopback::CertificateAuthority ca("soramado tests", "soramado test CA");
    caFile_ = directory / "ca.pem";
    ca.writeCertificate(caFile_);
    server_ = ca.issueServer(directory, "server", names);
    otherHost_ = ca.issueServer(directory, "other-host", {kOtherHostName});

    // This CA's certificate never goes into ca.pem, so the certificate it issues does not verify
    // against `caFile_`, even though its names match.
    const loopback::CertificateAuthority stranger("soramado tests", "soramado untrusted CA");
    untrusted_ = stranger.issueServer(directory, "untrusted", names);
}

}  // namespace soramado::test
