#pragma once

#include <QDateTime>
#include <QString>

#include <string>
#include <string_view>

namespace soramado::traffic {

QString connectedRecord();
QString disconnectedRecord();

// "Sent " or "Recv " + local short date and long time + ": " + the bytes as visibleBytes
// shows them.
QString sentRecord(const QDateTime& when, std::string_view bytes);
QString receivedRecord(const QDateTime& when, std::string_view bytes);

// The bytes one character per byte (0 to 255), with CR LF shown as <EOL>, other CR as <CR>,
// other LF as <LF>, and every other control byte but the tab (0x00 to 0x1F, 0x7F to 0x9F)
// as its value in hex, "<0x1B>", so that none reaches a terminal raw.
QString visibleBytes(std::string_view bytes);

// An HTTP head with the values of its Cookie and Set-Cookie fields, continuation lines
// included, replaced by "<redacted>": they carry session secrets, which must not reach a log.
std::string redactCookies(std::string_view head);

}  // namespace soramado::traffic
