#pragma once

#include "FuzzCheck.h"
#include "common/TextDecoding.h"

#include <QString>
#include <QStringList>

namespace soramado::fuzz {

// The lines of `text` as the start-up files read them: CR LF, CR and LF each end a line, one
// break at the very end adds nothing. Re-joined with LF they give the text with every break
// made LF and a last break dropped, and no line holds a break.
inline QStringList checkedLines(const QString& text) {
    const QStringList lines = text::splitLines(text);
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (expected.endsWith(u'\n')) expected.chop(1);
    check(lines.join(u'\n') == expected, "lines re-joined differ from the text", show(text));
    check(lines.size() == (text.isEmpty() ? 0 : expected.count(u'\n') + 1), "wrong number of lines");
    for (const QString& line : lines) check(!hasLineBreak(line), "a line holds a break");
    return lines;
}

}  // namespace soramado::fuzz
