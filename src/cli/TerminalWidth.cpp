/*
 * Measures and shortens text by terminal columns. Each code point's width comes from wcwidth(),
 * asked while a Utf8Locale object has put this thread in C.UTF-8, and the thread's earlier locale
 * comes back when that object is destroyed. fitToColumns first sums all widths and returns the
 * text unchanged when it fits.
 */
#include "cli/TerminalWidth.h"

#include "common/TextDecoding.h"

#include <QStringView>
#include <locale.h>

#include <clocale>
#include <cwchar>
#include <vector>

namespace soramado::cli {

namespace {

// Switches this thread (only) to C.UTF-8 for as long as it lives.
class Utf8Locale {
public:
    Utf8Locale() {
        // Being static, the locale is made once and kept for the whole process; if C.UTF-8 cannot
        // be made, the thread's current locale is left in place.
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8);
    }
    ~Utf8Locale() {
        if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

int widthOf(char32_t c) {
    const int width = ::wcwidth(static_cast<wchar_t>(c));
    // wcwidth gives -1 for a character it cannot place; counting that as one column keeps every
    // width at zero or more.
    return width < 0 ? 1 : width;
}

}  // namespace

int displayWidth(const QString& text) {
    const Utf8Locale utf8;
    int columns = 0;
    for (const char32_t c : text.toUcs4()) columns += widthOf(c);
    return columns;
}

QString fitToColumns(const QString& text, int columns) {
    // Zero or negative columns give an empty string, without even the ellipsis.
    if (columns <= 0) return {};
    const Utf8Locale utf8;
    const std::vector<char32_t> chars = [&] {
        const QList<uint> ucs4 = text.toUcs4();
        return std::vector<char32_t>(ucs4.begin(), ucs4.end());
    }();
    int total = 0;
    for (const char32_t c : chars) total += widthOf(c);
    if (total <= columns) return text;
    // Room for the ellipsis, which takes one column.
    QString out;
    int used = 0;
    for (const char32_t c : chars) {
        const int width = widthOf(c);
        // One column is kept back for the ellipsis. With columns 5 and widths 1,1,2,2,1 (total 7),
        // the loop keeps 1, 2, then 4 columns; the fourth character would make 6, so it stops, and
        // the result with "…" is 5 columns.
        if (used + width > columns - 1) break;
        out.append(text::fromCodePoint(c));
        used += width;
    }
    return out + QChar(0x2026);
}

}  // namespace soramado::cli
