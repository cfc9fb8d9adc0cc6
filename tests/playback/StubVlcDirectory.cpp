/*
 * Builds a per-test directory that holds copies of the stub libraries under the file names
 * VlcPlayer looks for, and lets tests steer and read the stubs through plain files placed beside
 * them. The constructor copies the libraries in. failStep leaves an empty "null-<step>" marker
 * that the stub checks on each creation call. calls reads back the calls.log that the stubs append
 * to. Everything is removed with the QTemporaryDir when the object goes.
 */
#include "StubVlcDirectory.h"

#include "playback/VlcInstallDir.h"

#include <QFile>

#include <stdexcept>

namespace soramado::test {
namespace {

// Throws so that a test fails at setup instead of running against a directory that lacks a
// library; QFile::copy also fails when the target already exists.
void copyInto(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy " + from.toStdString());
}

}  // namespace

// Library::Missing copies no libvlc at all, and withCore decides libvlccore on its own, so any mix
// of present and missing files can be built.
StubVlcDirectory::StubVlcDirectory(Library vlc, bool withCore) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
    if (withCore) copyInto(QStringLiteral(STUB_LIBVLCCORE_PATH), dir_.filePath(kLibVlcCoreFileName));
    if (vlc == Library::Whole) copyInto(QStringLiteral(STUB_LIBVLC_PATH), dir_.filePath(kLibVlcFileName));
    if (vlc == Library::Partial) copyInto(QStringLiteral(STUB_LIBVLC_PARTIAL_PATH), dir_.filePath(kLibVlcFileName));
}

// Encoded with the platform's file-name encoding so that a non-ASCII temporary path survives the
// conversion to std::string.
std::string StubVlcDirectory::path() const { return QFile::encodeName(dir_.path()).toStdString(); }

void StubVlcDirectory::failStep(const QString& step) const {
    // Only the file's existence matters; opening it for writing creates it empty.
    QFile marker(dir_.filePath(QStringLiteral("null-") + step));
    if (!marker.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write marker");
}

QStringList StubVlcDirectory::calls() const {
    QFile log(dir_.filePath(QStringLiteral("calls.log")));
    // A missing log means no call was recorded yet, so the result is an empty list rather than an
    // error.
    if (!log.open(QIODevice::ReadOnly)) return {};
    // SkipEmptyParts drops the empty piece after the newline that ends the last line.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace soramado::test
