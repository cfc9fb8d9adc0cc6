#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace soramado::fuzz {

// One file in a private temporary directory, rewritten with each input, for parsers that
// read a path. The directory goes when the process ends normally. It lies in RAM where
// possible: written once per input, a file on disk makes a target ten times slower.
class InputFile {
public:
    explicit InputFile(const char* name) : path_(dir_.filePath(QString::fromLatin1(name))) {}

    const QString& path() const { return path_; }

    void write(std::string_view bytes) const {
        std::FILE* file = std::fopen(path_.toLocal8Bit().constData(), "wb");
        if (!file) std::abort();
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) std::abort();
    }

private:
    static QString base() {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return (shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath()) +
               QStringLiteral("/soramado-fuzz-XXXXXX");
    }

    QTemporaryDir dir_{base()};
    QString path_;
};

}  // namespace soramado::fuzz
