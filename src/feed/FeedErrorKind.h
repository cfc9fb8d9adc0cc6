#pragma once

#include "common/ErrorKind.h"

#include <curl/curl.h>

namespace soramado {

// The name a failed request is shown under, in the manner of the original client's error
// classes. `osError` is the socket layer's errno for the failure (0 when there was none);
// `readingHead` tells that the request went out and the answer's head had not arrived whole,
// where libcurl reports what it cannot parse as other failures.
ErrorKind feedErrorKind(CURLcode code, long osError, bool readingHead = false);

}  // namespace soramado
