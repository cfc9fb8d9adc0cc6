#include "feed/FeedErrorKind.h"

namespace soramado {

ErrorKind feedErrorKind(CURLcode code, long osError, bool readingHead) {
    // An HTTP/0.9 answer, a garbled status line or an unknown version, and a header line
    // over libcurl's limit.
    if (readingHead && (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_OUT_OF_MEMORY))
        return ErrorKind::IdHTTPProtocolError;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_INTERFACE_FAILED: return ErrorKind::IdSocketError;
    case CURLE_RECV_ERROR:
        // Without an errno the peer simply went away (a TLS stream ended without
        // close_notify); with one the socket layer failed (a reset, for instance).
        return osError == 0 ? ErrorKind::IdConnClosedGracefully : ErrorKind::IdSocketError;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return ErrorKind::IdConnClosedGracefully;
    case CURLE_OPERATION_TIMEDOUT:
        return ErrorKind::IdConnectTimeout;  // the only time limit libcurl itself enforces here
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_SHUTDOWN_FAILED: return ErrorKind::IdOSSLConnectError;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE: return ErrorKind::IdOSSLLoadingRootCertError;
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_NOT_BUILT_IN:
    case CURLE_FAILED_INIT: return ErrorKind::IdOSSLCouldNotLoadSSLLibrary;
    case CURLE_FILESIZE_EXCEEDED: return ErrorKind::IdResponseTooLarge;
    case CURLE_URL_MALFORMAT: return ErrorKind::IdURIException;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return ErrorKind::IdHTTPProtocolError;
    case CURLE_OUT_OF_MEMORY: return ErrorKind::OutOfMemory;
    default: return ErrorKind::IdException;
    }
}

}  // namespace soramado
