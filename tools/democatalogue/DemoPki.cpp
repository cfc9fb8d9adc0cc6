/*
 * Keeps a CA certificate and a server certificate with its key together in one directory, reusing
 * a set that still holds together and making a new one otherwise. demoPkiUsable loads the three
 * PEM files through RAII wrappers, then checks the signature, the key match and the remaining
 * lifetime. ensureDemoPki asks demoPkiUsable first; only when that fails does it build a set with
 * loopback::CertificateAuthority in a temporary sibling directory and move it into place. filesIn
 * is the one place that fixes the file names, so the reading side and the writing side agree.
 */
#include "democatalogue/DemoPki.h"

#include "loopback/CertificateAuthority.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>

namespace soramado::demo {

namespace fs = std::filesystem;

namespace {

struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
// The files are only read: closing them loses nothing.
struct FileClose {
    void operator()(std::FILE* file) const { (void)std::fclose(file); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// A missing or unreadable file, or one holding no PEM certificate, gives a null pointer rather
// than an exception; the file closes when `file` leaves scope.
CertPtr readCertificate(const fs::path& path) {
    const FilePtr file(std::fopen(path.c_str(), "r"));
    return CertPtr(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

KeyPtr readKey(const fs::path& path) {
    const FilePtr file(std::fopen(path.c_str(), "r"));
    return KeyPtr(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

// issueServer with stem "server" writes exactly server.pem and server-key.pem, so this layout and
// the stem passed in ensureDemoPki must change together.
DemoPkiFiles filesIn(const fs::path& directory) {
    return {directory / "ca.pem", {directory / "server.pem", directory / "server-key.pem"}};
}

}  // namespace

bool demoPkiUsable(const DemoPkiFiles& files) {
    const auto ca = readCertificate(files.caFile);
    const auto server = readCertificate(files.server.certificate);
    const auto key = readKey(files.server.privateKey);
    if (!ca || !server || !key) return false;
    // Borrowed from `ca` (get0), so it is not freed here.
    EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
    // Only 1 means a good signature; 0 and error values both count as unusable.
    if (!caKey || X509_verify(server.get(), caKey) != 1) return false;
    if (X509_check_private_key(server.get(), key.get()) != 1) return false;
    // A set is judged stale a day early: with 20 hours left, notAfter is before `tomorrow`,
    // X509_cmp_time gives a negative value, and the set is remade.
    std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
    return X509_cmp_time(X509_get0_notAfter(server.get()), &tomorrow) > 0 &&
           X509_cmp_time(X509_get0_notAfter(ca.get()), &tomorrow) > 0;
}

DemoPkiFiles ensureDemoPki(const fs::path& directory) {
    if (demoPkiUsable(filesIn(directory))) return filesIn(directory);

    // Made aside and renamed into place, so a half-written set is never picked up.
    fs::create_directories(directory.parent_path());
    // The temporary directory shares the target's parent, so the final rename moves it within one
    // directory. mkdtemp rewrites the XXXXXX inside the buffer, hence the mutable string read back
    // as the path.
    std::string pattern = (directory.parent_path() / ".pki.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    const fs::path fresh = pattern;
    try {
        // A CA of the demo's own, which issues the one certificate the demo serves.
        const loopback::CertificateAuthority ca("soramado demo", "soramado demo CA");
        ca.writeCertificate(filesIn(fresh).caFile);
        ca.issueServer(fresh, "server", {"127.0.0.1", "localhost"});
        // fs::rename fails onto an existing non-empty directory, so the old set is removed first;
        // between these two steps no set exists at `directory`.
        fs::remove_all(directory);
        fs::rename(fresh, directory);
    } catch (...) {
        // Cleanup errors are swallowed so that the original exception, not a cleanup failure,
        // reaches the caller.
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        throw;
    }
    return filesIn(directory);
}

}  // namespace soramado::demo
