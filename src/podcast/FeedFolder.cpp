/*
 * Brings the feed folder to the wanted set of files, touching only files whose bytes match a
 * SHA-256 digest recorded in the folder's written list. writeFeedFolder makes and locks the folder
 * and reads the list. planChanges then compares each wanted and each listed name with what lstat
 * and a read find on disk. Before it replaces or unlinks anything, writeFeedFolder writes an
 * interim list holding both old and new digests. After the changes it writes the final list from
 * what actually succeeded and deletes temporaries that an interrupted replaceFile left behind.
 */
#include "podcast/FeedFolder.h"

#include "common/AppError.h"
#include "common/PrivateFiles.h"
#include "common/SmallFile.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace soramado {

namespace {

// The list of the files soramado wrote, one "<sha256>  <name>" line each, as sha256sum writes.
constexpr char kWrittenList[] = "written-by-soramado.sha256";
// Caps handed to readSmallFile: 256 MiB for a feed file that onDisk digests, and 16 MiB for the
// written list.
constexpr qint64 kLargestFile = qint64{256} * 1024 * 1024;
constexpr qint64 kLargestList = qint64{16} * 1024 * 1024;
// A SHA-256 digest is 32 bytes, so 64 hex characters, the width of the first column of each list
// line.
constexpr int kDigestLength = 64;

// By name, the digests of the bytes soramado wrote under it.
using Digests = std::map<QString, std::set<QByteArray>>;

// Every fatal error in this file is an AppError of kind FCreateError carrying the message, so
// callers catch one type.
[[noreturn]] void fail(const QString& message) { throw AppError(ErrorKind::FCreateError, message); }

// Lower-case hex, the same form readWrittenList lowers list entries to, so digests compare as
// plain byte strings.
QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString seriesPrefix() { return QLatin1String(kSeriesFeedFolder) + u'/'; }

// Only these names are ever written or removed, whatever the list says.
bool isFeedFolderName(const QString& name) {
    // Below series/, the file part must end in .xml, must not be hidden and must hold no slash or
    // NUL. "series/../x.xml" is refused because "../x.xml" holds a slash, so a list entry never
    // reaches outside the folder.
    if (name == QLatin1String(kAllRecordingsFeed) || name == QLatin1String(kCoverImage)) return true;
    if (!name.startsWith(seriesPrefix())) return false;
    const QString file = name.mid(seriesPrefix().size());
    return file.endsWith(QLatin1String(".xml")) && !file.startsWith(u'.') && !file.contains(u'/') &&
           !file.contains(QChar(0));
}

enum class Kind { Missing, File, Other };

struct OnDisk {
    Kind kind = Kind::Missing;
    QByteArray digest;
};

// What is at `path`, not following a symbolic link; a file that cannot be read counts as
// another's.
OnDisk onDisk(const QString& path) {
    // lstat looks at a link itself, so a symbolic link is Other and is neither read nor replaced;
    // any lstat error but ENOENT is Other too.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? OnDisk{} : OnDisk{Kind::Other, {}};
    if (!S_ISREG(info.st_mode)) return {Kind::Other, {}};
    try {
        const std::optional<QByteArray> bytes = readSmallFile(path, kLargestFile);
        // When readSmallFile gives nothing, the name is treated as missing, so planChanges may
        // write it.
        if (!bytes) return {};
        return {Kind::File, digestOf(*bytes)};
    } catch (const AppError&) {
        return {Kind::Other, {}};
    }
}

// A folder of the feeds: made when missing (as the umask allows, like the series folders), and
// refused when it is anything but a folder, a symbolic link included.
void makeFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    // EEXIST is accepted here because the lstat below decides whether what already exists is a
    // real folder.
    if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST)
        fail(QStringLiteral("Cannot create the folder %1: %2").arg(folder, systemErrorText(errno)));
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        fail(QStringLiteral("%1 is not a folder; it was left as it is, and no feed was written").arg(folder));
}

UniqueFd lockFolder(const QString& folder, std::chrono::milliseconds wait) {
    // O_NOFOLLOW refuses to open the folder through a symbolic link, and O_DIRECTORY refuses
    // anything that is not a folder.
    UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) fail(QStringLiteral("Cannot open the folder %1: %2").arg(folder, systemErrorText(errno)));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock is tried without blocking and retried every 20 ms until the deadline, so the
    // default 30 s gives about 1500 tries. EINTR also retries, and any other error fails at once.
    // The returned descriptor carries the lock.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            fail(QStringLiteral("Cannot lock the folder %1: %2").arg(folder, systemErrorText(errno)));
        if (std::chrono::steady_clock::now() >= deadline)
            fail(QStringLiteral("Another soramado kept writing the feeds in %1; they were left as they are")
                     .arg(folder));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fd;
}

Digests readWrittenList(const QString& path) {
    struct stat info {};
    // A missing list means nothing is known as soramado's. Any other lstat failure leaves info
    // zeroed, so the S_ISREG check below refuses that case as well.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT) return {};
    if (!S_ISREG(info.st_mode))
        fail(QStringLiteral("%1 is not a file soramado wrote; no feed is written until it is moved away").arg(path));
    std::optional<QByteArray> bytes;
    try {
        bytes = readSmallFile(path, kLargestList);
    } catch (const AppError& error) {
        // A read failure is fatal, since without the list no file can be told apart as soramado's.
        fail(QStringLiteral("%1; no feed was written").arg(error.message()));
    }
    Digests digests;
    for (const QByteArray& line : bytes.value_or(QByteArray()).split('\n')) {
        // A line needs at least 67 bytes: 64 hex digits, two spaces and one name byte. Other lines
        // are skipped, including the empty piece after the final newline.
        if (line.size() < kDigestLength + 3 || line.mid(kDigestLength, 2) != "  ") continue;
        // Upper-case hex written by another tool is accepted because it is lowered first.
        const QByteArray digest = line.left(kDigestLength).toLower();
        const QString name = QString::fromUtf8(line.mid(kDigestLength + 2));
        const bool hex = std::all_of(digest.begin(), digest.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
        // One name can collect several digests, as the interim list carries old and new bytes of a
        // file being changed.
        if (hex && isFeedFolderName(name)) digests[name].insert(digest);
    }
    return digests;
}

void writeWrittenList(const QString& path, const Digests& digests) {
    QByteArray bytes;
    for (const auto& [name, set] : digests)
        for (const QByteArray& digest : set) bytes += digest + "  " + name.toUtf8() + '\n';
    replaceFile(path, bytes, NewFileAccess::AsUmaskAllows);
}

// What replaceFile leaves when a run dies between writing and renaming: ".<name>.XXXXXX".
// Only the writer holding the lock makes them, so any found under it is a leftover.
void removeLeftovers(const QDir& dir, const QString& sub, const std::set<QString>& names) {
    // For example, ".all.xml.a1B2c3" captures "all.xml". In the series folder, ".朝.xml.Zz0099"
    // captures "朝.xml" and is looked up as "series/朝.xml".
    static const QRegularExpression leftover(QStringLiteral(R"(^\.(.+)\.[A-Za-z0-9]{6}$)"));
    const QDir in(sub.isEmpty() ? dir.path() : dir.filePath(sub));
    // NoSymLinks skips links, so only plain files are unlinked. A captured name not in names is
    // left alone, and unlink errors are ignored.
    for (const QString& file : in.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const auto match = leftover.match(file);
        const QString name = sub.isEmpty() ? match.captured(1) : sub + u'/' + match.captured(1);
        if (match.hasMatch() && names.count(name)) ::unlink(QFile::encodeName(in.filePath(file)).constData());
    }
}

// One file to write (bytes) or to remove (none).
struct Change {
    QString name;
    // Points into the caller's FeedFile, so the files vector must outlive the plan; null means the
    // file is to be removed.
    const QByteArray* bytes = nullptr;
    QByteArray digest;
};

// What is to change, and what the list says meanwhile: old and new bytes alike, so that a run
// that dies half-way still knows each file as its own.
struct Plan {
    std::vector<Change> changes;
    Digests during;
    Digests kept;  // what stays as it is, and so stays listed
};

// Example: the list holds all.xml with digest A, the disk holds A, and the new bytes hash to B.
// all.xml counts as ours, becomes a change, and during gets {A, B}, so a crash before the rename
// leaves either version recognised. Had the disk held C, the file would be reported foreign and
// left alone.
Plan planChanges(const QDir& dir, const std::vector<FeedFile>& files, const Digests& listed,
                 const std::function<bool(const QString&)>& usable, FeedFolderReport& report) {
    Plan plan;
    std::set<QString> wanted;
    for (const FeedFile& file : files) {
        wanted.insert(file.name);
        // A name below an unusable series folder is still marked wanted, so the second loop never
        // removes it, but it is neither compared nor written.
        if (!usable(file.name)) continue;
        const QByteArray digest = digestOf(file.bytes);
        const OnDisk now = onDisk(dir.filePath(file.name));
        const auto old = listed.find(file.name);
        const bool ours = old != listed.end() && now.kind == Kind::File && old->second.count(now.digest) > 0;
        // If the same bytes are already there, whoever wrote them, the file is taken into the list
        // without being touched. A missing file, or one holding listed bytes, is replaced;
        // anything else is foreign.
        if (now.kind == Kind::File && now.digest == digest) {
            report.unchanged << file.name;
            plan.kept[file.name] = plan.during[file.name] = {digest};
        } else if (now.kind == Kind::Missing || ours) {
            plan.changes.push_back({file.name, &file.bytes, digest});
            plan.during[file.name] = old == listed.end() ? std::set<QByteArray>{} : old->second;
            plan.during[file.name].insert(digest);
        } else {
            report.foreign << file.name;
        }
    }
    for (const auto& [name, digests] : listed) {
        if (!usable(name)) {
            // Out of reach for now, and still soramado's.
            plan.kept[name] = plan.during[name] = digests;
            continue;
        }
        // Wanted names were already settled by the first loop.
        if (wanted.count(name)) continue;
        const OnDisk now = onDisk(dir.filePath(name));
        // Only a file that still holds one of its listed digests is removed. A missing one simply
        // drops out of the list, because kept never receives it.
        if (now.kind == Kind::File && digests.count(now.digest)) {
            plan.changes.push_back({name, nullptr, {}});
            plan.during[name] = digests;
        } else if (now.kind != Kind::Missing) {
            report.foreign << name;
        }
    }
    return plan;
}

}  // namespace

// The order matters: folder, lock, list, plan, interim list, changes, final list, leftovers. The
// interim list lands before any file changes, so a run killed mid-way still lists every file it
// may have touched.
FeedFolderReport writeFeedFolder(const QString& folder, const std::vector<FeedFile>& files,
                                 std::chrono::milliseconds lockWait) {
    // The parent and any folders above it are made as needed; only the feed folder itself is
    // checked against links.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        fail(QStringLiteral("Cannot create the folder %1").arg(QFileInfo(folder).absolutePath()));
    makeFolder(folder);
    const UniqueFd lock = lockFolder(folder, lockWait);
    const QDir dir(folder);
    const QString listPath = dir.filePath(QLatin1String(kWrittenList));
    const Digests listed = readWrittenList(listPath);

    FeedFolderReport report;
    // The series' folder is used only as a folder of its own, never through a link.
    const QString seriesFolder = dir.filePath(QLatin1String(kSeriesFeedFolder));
    struct stat seriesInfo {};
    // A missing series folder is usable, as it is made at the first series write. A link or a file
    // there makes every series/ name unusable.
    const bool seriesUsable = ::lstat(QFile::encodeName(seriesFolder).constData(), &seriesInfo) != 0
                                  ? errno == ENOENT
                                  : S_ISDIR(seriesInfo.st_mode);
    if (!seriesUsable)
        report.problems
            << QStringLiteral("%1 is not a folder; the series' feeds were left as they are").arg(seriesFolder);
    const auto usable = [&](const QString& name) { return seriesUsable || !name.startsWith(seriesPrefix()); };
    Plan plan = planChanges(dir, files, listed, usable, report);

    Digests onList = listed;
    // The interim list is skipped when nothing changes or when it equals the list already on disk.
    if (!plan.changes.empty() && plan.during != listed) {
        writeWrittenList(listPath, plan.during);
        onList = plan.during;
    }
    Digests& kept = plan.kept;
    for (const Change& change : plan.changes) {
        const QString path = dir.filePath(change.name);
        if (change.bytes == nullptr) {
            // ENOENT counts as removed, since the file is gone either way.
            if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) {
                report.removed << change.name;
            } else {
                report.problems << QStringLiteral("Cannot remove %1: %2").arg(path, systemErrorText(errno));
                // The file stays, so its listed digests stay listed and a later run can retry. at
                // cannot throw here, because removals come only from listed names.
                kept[change.name] = listed.at(change.name);
            }
            continue;
        }
        try {
            // The series folder is checked, or made, again just before each series write.
            if (change.name.startsWith(seriesPrefix())) makeFolder(seriesFolder);
            replaceFile(path, *change.bytes, NewFileAccess::AsUmaskAllows);
            report.written << change.name;
            kept[change.name] = {change.digest};
        } catch (const AppError& error) {
            report.problems << error.message();
            // On failure the old digests stay listed; a name that was never listed drops out of
            // kept.
            if (const auto old = listed.find(change.name); old != listed.end()) kept[change.name] = old->second;
        }
    }
    // onList tracks what the list file on disk holds, so the list is rewritten only when the
    // outcome differs from it.
    if (kept != onList) {
        try {
            writeWrittenList(listPath, kept);
        } catch (const AppError& error) {
            // The list written before the changes still knows every file as soramado's.
            report.problems << error.message();
        }
    }

    // Leftovers are matched against every wanted name, every previously listed name and the list
    // itself, whose replaceFile can also leave temporaries.
    std::set<QString> names{QLatin1String(kWrittenList)};
    for (const FeedFile& file : files) names.insert(file.name);
    for (const auto& [name, digests] : listed) names.insert(name);
    removeLeftovers(dir, {}, names);
    // The series folder is not scanned when it is a link or not a folder.
    if (seriesUsable) removeLeftovers(dir, QLatin1String(kSeriesFeedFolder), names);
    return report;
}

}  // namespace soramado
