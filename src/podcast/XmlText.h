#pragma once

#include <QByteArray>
#include <QStringView>

namespace soramado {

// `text` as UTF-8 for XML 1.0 character data or a quoted attribute value: & < > " escaped (so
// "]]>" reads as text too), a carriage return written as &#13; so that it survives the line-end
// rule, and every character XML 1.0 does not allow (the control characters other than tab, line
// feed and carriage return, U+FFFE, U+FFFF and lone surrogates) replaced with U+FFFD, as are the
// control characters it allows but discourages (U+007F to U+009F): no title can carry a
// terminal's escape sequence into an app, nor make the feed unreadable.
QByteArray xmlText(QStringView text);

}  // namespace soramado
