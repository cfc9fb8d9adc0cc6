// What the demo catalogue keeps in its data directory, and its command line.
#include "democatalogue/ClipStore.h"
#include "democatalogue/DemoOptions.h"
#include "democatalogue/DemoPki.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soramado::demo {
namespace {

namespace fs = std::filesystem;

QByteArray contents(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

TEST(DemoPki, KeptWhileUsableAndMadeAnewWhenDamaged) {
    QTemporaryDir data;
    const fs::path dir = fs::path(data.path().toStdString()) / "pki";
    const DemoPkiFiles first = ensureDemoPki(dir);
    ASSERT_TRUE(demoPkiUsable(first));
    const QByteArray firstCa = contents(first.caFile);

    EXPECT_EQ(contents(ensureDemoPki(dir).caFile), firstCa) << "a usable set is reused";

    QFile key(QString::fromStdString(first.server.privateKey.string()));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("-----BEGIN PRIVATE KEY-----\nbroken\n");
    key.close();
    ASSERT_FALSE(demoPkiUsable(first));

    const DemoPkiFiles remade = ensureDemoPki(dir);
    EXPECT_TRUE(demoPkiUsable(remade));
    EXPECT_NE(contents(remade.caFile), firstCa);
    for (const auto& entry : fs::directory_iterator(dir.parent_path()))
        EXPECT_EQ(entry.path().filename(), "pki") << "no work directory is left behind";
}

TEST(DemoPki, HoldsOnlyItsCaAndTheCertificateItServes) {
    QTemporaryDir data;
    const fs::path dir = fs::path(data.path().toStdString()) / "pki";
    const DemoPkiFiles files = ensureDemoPki(dir);
    EXPECT_EQ(files.caFile, dir / "ca.pem");
    EXPECT_EQ(files.server.certificate, dir / "server.pem");
    EXPECT_EQ(files.server.privateKey, dir / "server-key.pem");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ca.pem", "server-key.pem", "server.pem"}));
}

TEST(DemoClips, WithoutEspeakTheClipHasTonesOnly) {
    // A PATH that holds ffmpeg but no espeak-ng.
    QTemporaryDir tools;
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/ffmpeg"), tools.filePath(QStringLiteral("ffmpeg"))));
    const std::string savedPath = std::getenv("PATH");
    setenv("PATH", tools.path().toLocal8Bit().constData(), 1);

    QTemporaryDir data;
    ClipStore store(fs::path(data.path().toStdString()) / "streams");
    const DemoClip clip{"tones", 3, "never spoken"};
    std::vector<std::string> notes;
    store.ensure({clip}, {}, [&](const std::string& note) { notes.push_back(note); });
    setenv("PATH", savedPath.c_str(), 1);

    EXPECT_TRUE(store.isReady(clip));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("espeak-ng"), std::string::npos) << notes[0];
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.directory())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"tones"}) << "the work directory was renamed into place";
}

struct OptionCase {
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    std::uint16_t apiPort;
    std::uint16_t streamPort;
    std::string dataDir;  // expected, when no error
    std::string error;    // part of the message, when an error is expected
};

TEST(DemoOptions, ReadsPortsAndDataDirectory) {
    const std::map<std::string, std::string> home{{"HOME", "/home/u"}};
    const std::vector<OptionCase> cases{
        {{}, home, 8443, 8080, "/home/u/.cache/soramado/demo", ""},
        {{}, {{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "/var/c"}}, 8443, 8080, "/var/c/soramado/demo", ""},
        {{}, {{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "relative"}}, 8443, 8080, "/home/u/.cache/soramado/demo", ""},
        {{"--api-port", "0", "--stream-port=9000", "--data-dir", "/d"}, {}, 0, 9000, "/d", ""},
        {{"--api-port", "65536"}, home, 0, 0, "", "port number"},
        {{"--stream-port", "80x"}, home, 0, 0, "", "port number"},
        {{"--api-port"}, home, 0, 0, "", "needs a value"},
        {{"--data-dir="}, home, 0, 0, "", "needs a directory"},
        {{"--verbose"}, home, 0, 0, "", "unknown option"},
        {{}, {}, 0, 0, "", "--data-dir"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const EnvironmentLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt : std::optional(found->second);
        };
        if (!c.error.empty()) {
            try {
                parseDemoOptions(c.args, lookup);
                ADD_FAILURE() << "no error";
            } catch (const UsageError& error) {
                EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
            }
            continue;
        }
        const DemoOptions options = parseDemoOptions(c.args, lookup);
        EXPECT_EQ(options.apiPort, c.apiPort);
        EXPECT_EQ(options.streamPort, c.streamPort);
        EXPECT_EQ(options.dataDir, c.dataDir);
    }
}

}  // namespace
}  // namespace soramado::demo
