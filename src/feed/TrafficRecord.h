#pragma once

#include <QDateTime>
#include <QString>
#include <string>
#include <string_view>

namespace soramado::traffic {

QString connectedRecord();
QString disconnectedRecord();

// "Sent " or "Recv " + local short date and long time + ": " + the bytes, one character per
// byte, with CR LF shown as <EOL>, other CR as <CR>, other LF as <LF>.
QString sentRecord(const QDateTime& when, std::string_view bytes);
QString receivedRecord(const QDateTime& when, std::string_view bytes);

// The bytes with line ends made visible, one character per byte (0 to 255).
QString visibleBytes(std::string_view bytes);

// An HTTP head with the values of its Cookie and Set-Cookie fields replaced by "<redacted>":
// they carry session secrets, which must not reach a log.
std::string redactCookies(std::string_view head);

}  // namespace soramado::traffic
