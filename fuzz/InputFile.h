#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string_view>

namespace soramado::fuzz {

// One file in a private temporary directory, rewritten with each input, for parsers that
// read a path. The directory goes when the process ends normally.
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
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace soramado::fuzz
