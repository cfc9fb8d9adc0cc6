#include "common/SystemError.h"

#include <string.h>

#include <array>

namespace soramado {

QString systemErrorText(int error) {
    std::array<char, 256> buffer{};
    // The GNU strerror_r: the text is either in `buffer` or a static string it points to.
    return QString::fromLocal8Bit(strerror_r(error, buffer.data(), buffer.size()));
}

}  // namespace soramado
