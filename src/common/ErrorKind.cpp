/*
 * Maps each ErrorKind to the exception class name users are shown, such as "EIdSocketError".
 */
#include "common/ErrorKind.h"

namespace soramado {

// Every name returned is a string literal, so the view stays valid for the whole program and
// callers may keep it; nothing is allocated, which keeps the function within noexcept.
std::string_view errorKindName(ErrorKind kind) noexcept {
    switch (kind) {
    // Each name is the enumerator's name with an "E" in front; AppError::kindName copies it into a
    // std::string.
    case ErrorKind::InvalidCast: return "EInvalidCast";
    case ErrorKind::ConvertError: return "EConvertError";
    case ErrorKind::RangeError: return "ERangeError";
    case ErrorKind::DateTimeException: return "EDateTimeException";
    case ErrorKind::EncodingError: return "EEncodingError";
    case ErrorKind::FOpenError: return "EFOpenError";
    case ErrorKind::FCreateError: return "EFCreateError";
    case ErrorKind::StringListError: return "EStringListError";
    case ErrorKind::JsonReaderException: return "EJsonReaderException";
    case ErrorKind::RegularExpressionError: return "ERegularExpressionError";
    case ErrorKind::LibraryError: return "ELibraryError";
    case ErrorKind::SettingsError: return "ESettingsError";
    case ErrorKind::OutOfMemory: return "EOutOfMemory";
    case ErrorKind::IdSocketError: return "EIdSocketError";
    case ErrorKind::IdConnClosedGracefully: return "EIdConnClosedGracefully";
    case ErrorKind::IdConnectTimeout: return "EIdConnectTimeout";
    case ErrorKind::IdReadTimeout: return "EIdReadTimeout";
    case ErrorKind::IdOSSLConnectError: return "EIdOSSLConnectError";
    case ErrorKind::IdOSSLLoadingRootCertError: return "EIdOSSLLoadingRootCertError";
    case ErrorKind::IdOSSLCouldNotLoadSSLLibrary: return "EIdOSSLCouldNotLoadSSLLibrary";
    case ErrorKind::IdResponseTooLarge: return "EIdResponseTooLarge";
    case ErrorKind::IdURIException: return "EIdURIException";
    case ErrorKind::IdUnknownProtocol: return "EIdUnknownProtocol";
    case ErrorKind::IdHTTPProtocolError: return "EIdHTTPProtocolError";
    case ErrorKind::IdException: return "EIdException";
    }
    // Reached only for a value that matches no case, such as an integer cast to ErrorKind; it is
    // given the same name as IdException.
    return "EIdException";
}

}  // namespace soramado
