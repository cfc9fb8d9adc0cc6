#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace soramado::test {

// A temporary directory holding the stub libvlc under the real file names, with the stub's
// call log. Each directory's libraries are loaded as modules of their own, so tests do not
// share handles or logs.
class StubVlcDirectory {
public:
    enum class Library { Whole, Partial, Missing };

    StubVlcDirectory(Library vlc, bool withCore);

    // The directory as VlcPlayer takes it.
    std::string path() const;
    // Makes the named step ("instance", "media", "player") return null.
    void failStep(const QString& step) const;
    // Every recorded line so far, in order.
    QStringList calls() const;

private:
    QTemporaryDir dir_;
};

}  // namespace soramado::test
