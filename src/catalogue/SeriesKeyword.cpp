#include "catalogue/SeriesKeyword.h"

namespace soramado {

namespace {

// The characters that are not themselves outside a character class. A backslash before any
// other ASCII punctuation would be harmless too, but leaves the line harder to read.
bool isPatternSyntax(QChar c) { return QStringView(u"\\^$.|?*+()[]{}").contains(c); }

// Characters the subscriptions file would split its line at, or that a terminal would act on.
bool isControlOrBreak(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

}  // namespace

QString seriesTitleKeyword(const QString& title) {
    QString keyword = QStringLiteral("^");
    keyword.reserve(title.size() + 4);
    for (const QChar c : title) {
        if (isControlOrBreak(c)) {
            keyword += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
            continue;
        }
        if (isPatternSyntax(c)) keyword += u'\\';
        keyword += c;
    }
    keyword += QStringLiteral("\\z");
    return keyword;
}

}  // namespace soramado
