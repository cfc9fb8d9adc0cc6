// keys.txt: strict UTF-8 with an optional mark, split into keywords.
#include "FuzzCheck.h"
#include "InputFile.h"
#include "LineChecks.h"
#include "common/TextDecoding.h"
#include "startup/Startup.h"

using namespace soramado;
using namespace soramado::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFile file("keys.txt");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view content = withoutUtf8Bom(bytes);

    QString decoded;
    const std::string kind = runExpecting({"EEncodingError"}, [&] { decoded = text::decodeUtf8Strict(bytes); });
    check(kind.empty() == isStrictUtf8(content), "strict decoding disagrees with the UTF-8 rules");

    std::optional<QStringList> lines;
    if (kind.empty()) {
        // Valid UTF-8 decodes exactly: one mark passed over, a second one kept as text.
        check(decoded.toUtf8() == QByteArray(content.data(), qsizetype(content.size())), "decoding is not exact");
        lines = checkedLines(decoded);
    }

    // The file reader gives the same lines, or fails the same way.
    file.write(bytes);
    std::optional<QStringList> fromFile;
    const std::string fileKind = runExpecting({"EEncodingError"}, [&] { fromFile = readKeywordFile(file.path()); });
    check(fileKind == kind, "file reading fails differently", fileKind);
    if (kind.empty()) check(fromFile && *fromFile == *lines, "file reading gives other lines");
    return 0;
}
