#pragma once

#include <string_view>

namespace soramado {

// What went wrong, as code branches on it. Each kind is shown under the class name that users
// of the original program know ("EIdSocketError"); that name is display text only.
enum class ErrorKind {
    InvalidCast,
    ConvertError,
    RangeError,
    DateTimeException,
    EncodingError,
    FOpenError,
    FCreateError,
    StringListError,
    JsonReaderException,
    RegularExpressionError,
    LibraryError,
    SettingsError,
    OutOfMemory,
    IdSocketError,
    IdConnClosedGracefully,
    IdConnectTimeout,
    IdReadTimeout,
    IdOSSLConnectError,
    IdOSSLLoadingRootCertError,
    IdOSSLCouldNotLoadSSLLibrary,
    IdResponseTooLarge,
    IdURIException,
    IdUnknownProtocol,
    IdHTTPProtocolError,
    IdException,
};

// "EIdSocketError" for ErrorKind::IdSocketError, and so on.
std::string_view errorKindName(ErrorKind kind) noexcept;

}  // namespace soramado
