/*
 * Keeps the followed keywords in a line file. Each query reads the file afresh, and each change
 * reads it, edits the lines in memory and writes the whole file back. A missing file reads as no
 * lines, and write errors reach callers as LibraryError with the original message.
 */
#include "library/Subscriptions.h"

#include "common/LineFile.h"
#include "common/PrivateFiles.h"
#include "library/LibraryError.h"

#include <QDir>
#include <QFileInfo>

namespace soramado {
namespace {

// An empty result from readLineFile becomes a LineFile with no lines; read errors are not caught
// here.
LineFile readKeywordFile(const QString& path) { return readLineFile(path).value_or(LineFile{}); }

void writeKeywordFile(const QString& path, const LineFile& content) {
    try {
        makePrivateFolder(QFileInfo(path).absolutePath());
        replaceFile(path, content.toBytes());
    } catch (const AppError& error) {
        throw LibraryError(error.message());
    }
}

}  // namespace

QString Subscriptions::defaultPath(const QString& configHome) {
    return QDir(configHome).filePath(QStringLiteral("soramado/subscriptions.txt"));
}

Subscriptions::Subscriptions(QString path) : path_(std::move(path)) {}

QStringList Subscriptions::list() const {
    QStringList keywords = readKeywordFile(path_).lines;
    // QString() compares equal to any empty string, so this drops every blank line.
    keywords.removeAll(QString());
    return keywords;
}

std::vector<Subscriptions::Line> Subscriptions::numberedList() const {
    std::vector<Line> numbered;
    const QStringList lines = readKeywordFile(path_).lines;
    // Numbers follow the position in the file, so blank lines still count: lines a, empty, b give
    // 1 a and 3 b.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) numbered.push_back({static_cast<int>(i + 1), lines[i]});
    return numbered;
}

bool Subscriptions::add(const QString& keyword) {
    if (keyword.isEmpty()) throw LibraryError(QStringLiteral("An empty keyword would follow every series."));
    if (keyword.contains(u'\r') || keyword.contains(u'\n'))
        throw LibraryError(QStringLiteral("A keyword is one line; this one holds a line break."));
    LineFile content = readKeywordFile(path_);
    // The match is exact and case-sensitive; the file is not written when the keyword is already
    // there.
    if (content.lines.contains(keyword)) return false;
    content.lines.append(keyword);
    writeKeywordFile(path_, content);
    return true;
}

bool Subscriptions::remove(const QString& keyword) {
    LineFile content = readKeywordFile(path_);
    // Nothing is written when no line matched; otherwise blank lines and the order of the other
    // lines are kept.
    if (content.lines.removeAll(keyword) == 0) return false;
    writeKeywordFile(path_, content);
    return true;
}

}  // namespace soramado
