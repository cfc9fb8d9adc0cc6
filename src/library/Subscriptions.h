#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace soramado {

// The keywords a watch run follows: one per line in UTF-8, read exactly as the window reads
// keys.txt (one leading byte-order mark passed over, strict UTF-8, lines ending at CR LF, CR
// or LF), so that the window's keyword list can be copied in.
// The file is read as readLineFile reads it: a FIFO, a device or a file over 1 MiB throws
// AppError "EFOpenError", one that is not UTF-8 "EEncodingError" naming the line; such a file
// is never rewritten. Changes are written to a new file in the same folder, synced and renamed over
// the old one; the file is never written through a symbolic link.
class Subscriptions {
public:
    // <configHome>/soramado/subscriptions.txt
    static QString defaultPath(const QString& configHome);

    explicit Subscriptions(QString path);

    const QString& path() const { return path_; }

    // The keywords in file order; empty lines are passed over, since an empty pattern would
    // follow every series. No file means no keywords.
    QStringList list() const;

    // The same with the number of the line each stands on, counted from 1.
    struct Line {
        int number = 0;
        QString keyword;
    };
    std::vector<Line> numberedList() const;

    // False when the keyword is there already. Throws LibraryError for an empty keyword or one
    // holding CR or LF. Creates the folder (0700) and the file when missing.
    bool add(const QString& keyword);

    // Removes every line equal to the keyword; false when there was none.
    bool remove(const QString& keyword);

private:
    QString path_;
};

}  // namespace soramado
