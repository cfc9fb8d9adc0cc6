#include "library/Subscriptions.h"

#include "common/TextDecoding.h"
#include "library/LibraryError.h"
#include "library/PrivateFiles.h"
#include "library/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string_view>

namespace soramado {
namespace {

// The file as it stands, so that a change keeps its mark, its line ends and its other lines.
struct KeywordFile {
    bool byteOrderMark = false;
    QString lineEnd = QStringLiteral("\n");
    QStringList lines;
};

KeywordFile readKeywordFile(const QString& path) {
    KeywordFile content;
    QFile file(path);
    if (!file.exists()) return content;
    if (!file.open(QIODevice::ReadOnly))
        throw LibraryError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const QString text = text::decodeUtf8Strict(view);
    content.byteOrderMark = text::skipUtf8Bom(view).size() != view.size();
    content.lines = text::splitLines(text);
    // New lines end as the first line does: a file copied from Windows keeps CR LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r' && text.at(i) != u'\n') continue;
        content.lineEnd = text.mid(i, 2) == QLatin1String("\r\n") ? QStringLiteral("\r\n") : text.mid(i, 1);
        break;
    }
    return content;
}

void writeKeywordFile(const QString& path, const KeywordFile& content) {
    QByteArray bytes;
    if (content.byteOrderMark) bytes.append("\xEF\xBB\xBF");
    for (const QString& line : content.lines) bytes.append((line + content.lineEnd).toUtf8());
    makePrivateFolder(QFileInfo(path).absolutePath());
    replaceFile(path, bytes);
}

}  // namespace

QString Subscriptions::defaultPath() {
    return QDir(xdg::configHome()).filePath(QStringLiteral("soramado/subscriptions.txt"));
}

Subscriptions::Subscriptions(QString path) : path_(std::move(path)) {}

QStringList Subscriptions::list() const {
    QStringList keywords = readKeywordFile(path_).lines;
    keywords.removeAll(QString());
    return keywords;
}

std::vector<Subscriptions::Line> Subscriptions::numberedList() const {
    std::vector<Line> numbered;
    const QStringList lines = readKeywordFile(path_).lines;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) numbered.push_back({static_cast<int>(i + 1), lines[i]});
    return numbered;
}

bool Subscriptions::add(const QString& keyword) {
    if (keyword.isEmpty()) throw LibraryError(QStringLiteral("An empty keyword would follow every series."));
    if (keyword.contains(u'\r') || keyword.contains(u'\n'))
        throw LibraryError(QStringLiteral("A keyword is one line; this one holds a line break."));
    KeywordFile content = readKeywordFile(path_);
    if (content.lines.contains(keyword)) return false;
    content.lines.append(keyword);
    writeKeywordFile(path_, content);
    return true;
}

bool Subscriptions::remove(const QString& keyword) {
    KeywordFile content = readKeywordFile(path_);
    if (content.lines.removeAll(keyword) == 0) return false;
    writeKeywordFile(path_, content);
    return true;
}

}  // namespace soramado
