/*
 * Generates an in-memory P-256 CA with OpenSSL and signs server certificates with it, writing only
 * certificates and server keys as PEM files. The constructor makes the CA key and a self-signed CA
 * certificate. issueServer makes a fresh key and has makeCertificate fill in names, validity and
 * extensions with the CA as issuer and signer, then writes both files. Tested OpenSSL failures go
 * through check, which throws std::runtime_error; unique_ptr deleters release keys, certificates
 * and files on each path out.
 */
#include "loopback/CertificateAuthority.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace soramado::loopback {

namespace {

// The free function is a non-type template parameter, so one template serves both keys and
// certificates.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const noexcept {
        Free(p);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
// Closes a file that a failure, already on its way to the caller, left open.
struct FileCloser {
    void operator()(FILE* file) const noexcept { (void)std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("CertificateAuthority: ") + what);
}

KeyPtr makeKey() {
    // EVP_EC_gen returns null on failure, which check turns into an exception.
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation failed");
    return key;
}

bool isIpAddress(const std::string& name) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context gives OpenSSL the issuer and the subject, so that the "hash" and "keyid:always"
    // values can be computed from their keys; for a self-signed certificate both are the
    // certificate itself.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "bad extension");
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so the local extension is freed before the check that may throw.
    X509_EXTENSION_free(extension);
    check(added, "cannot add extension");
}

// A certificate for `commonName` with `key`, signed by `issuerKey` (self-signed without issuer).
CertPtr makeCertificate(const std::string& organisation, const std::string& commonName, EVP_PKEY* key, X509* issuer,
                        EVP_PKEY* issuerKey, const std::vector<std::string>& names, bool authority) {
    CertPtr cert(X509_new());
    check(cert != nullptr, "X509_new failed");
    // Version field 2 denotes X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);

    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
    // Clearing the top bit keeps the 128-bit serial positive as a DER INTEGER; for example, a
    // first byte 0xC3 becomes 0x43.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) != nullptr, "bad serial");
    BN_free(number);

    // Valid from one hour ago to seven days ahead. ensureDemoPki reuses a set only while more than
    // a day is left, so a set lasts about six days.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(organisation.c_str()),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // With no issuer, the certificate names itself as issuer, and the signing key further down
    // falls back to `key`.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    check(X509_set_pubkey(cert.get(), key) == 1, "cannot set key");

    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        std::string alternatives;
        for (const auto& name : names)
            alternatives += (alternatives.empty() ? "" : ",") + std::string(isIpAddress(name) ? "IP:" : "DNS:") + name;
        addExtension(cert.get(), signer, NID_subject_alt_name, alternatives);
    }
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // keyid:always needs the issuer's subject key identifier; the CA has one because the line
    // above also runs for the CA certificate.
    if (issuer != nullptr) addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");

    // X509_sign returns the signature length, so any positive value means success.
    check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing failed");
    return cert;
}

FilePtr openForWriting(const std::filesystem::path& path) {
    // "wb" truncates an existing file; new files get the process umask, which main sets to 077.
    FilePtr file(std::fopen(path.c_str(), "wb"));
    check(file != nullptr, "cannot write PEM file");
    return file;
}

void writeCertificateFile(const std::filesystem::path& path, X509* cert) {
    auto file = openForWriting(path);
    check(PEM_write_X509(file.get(), cert) == 1, "cannot write certificate");
    // The PEM text may sit in the stream's buffer until the file is closed.
    check(std::fclose(file.release()) == 0, "cannot write certificate");
}

void writeKeyFile(const std::filesystem::path& path, EVP_PKEY* key) {
    auto file = openForWriting(path);
    check(PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "cannot write key");
    // As for certificates, the key's PEM text is only certain to be on disk once fclose succeeds.
    check(std::fclose(file.release()) == 0, "cannot write key");
}

}  // namespace

// These deleters are defined out of line so that the header needs only the forward declarations
// from openssl/types.h.
void CertificateAuthority::KeyFree::operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
void CertificateAuthority::CertificateFree::operator()(X509* certificate) const noexcept { X509_free(certificate); }

CertificateAuthority::CertificateAuthority(const std::string& organisation, const std::string& commonName)
    : organisation_(organisation), key_(makeKey().release()) {
    // Self-signed CA: no issuer, no issuer key, no SAN names, authority extensions.
    certificate_.reset(makeCertificate(organisation_, commonName, key_.get(), nullptr, nullptr, {}, true).release());
}

CertificateAuthority::~CertificateAuthority() = default;

void CertificateAuthority::writeCertificate(const std::filesystem::path& file) const {
    writeCertificateFile(file, certificate_.get());
}

CertificateFiles CertificateAuthority::issueServer(const std::filesystem::path& directory, const std::string& stem,
                                                   const std::vector<std::string>& names) const {
    // The first name becomes the certificate's CN, so an empty list is refused.
    check(!names.empty(), "no server names");
    const auto key = makeKey();
    const auto cert =
        makeCertificate(organisation_, names.front(), key.get(), certificate_.get(), key_.get(), names, false);
    CertificateFiles files{directory / (stem + ".pem"), directory / (stem + "-key.pem")};
    writeCertificateFile(files.certificate, cert.get());
    writeKeyFile(files.privateKey, key.get());
    return files;
}

}  // namespace soramado::loopback
