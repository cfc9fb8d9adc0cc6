#include "playback/VlcPlayer.h"

#include <QString>
#include <dlfcn.h>

namespace soramado {
namespace {

void* openLibrary(const std::string& installDir, const char* fileName) {
    // The separator is always added: "dir/" gives "dir//file", which still loads.
    const std::string path = installDir + "/" + fileName;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Function>
void assignEntry(Function& entry, void* symbol) {
    entry = reinterpret_cast<Function>(symbol);
}

}  // namespace

VlcPlayer::VlcPlayer(const std::string& url, MessageSink& messages, const std::string& installDir) {
    Load(installDir, messages);
    Create(url);
}

VlcPlayer::~VlcPlayer() {
    Stop();
    // What a half-made binding still holds; nothing else can release it.
    if (libvlc_media_release != nullptr && Media != nullptr) libvlc_media_release(Media);
    if (libvlc_release != nullptr && Instance != nullptr) libvlc_release(Instance);
}

void VlcPlayer::Load(const std::string& installDir, MessageSink& messages) {
    // libvlccore first, so that libvlc finds its core already in the process.
    CoreModule = openLibrary(installDir, kLibVlcCoreFileName);
    VlcModule = openLibrary(installDir, kLibVlcFileName);
    if (VlcModule == nullptr)
        messages.showMessage(QStringLiteral("%1 loading error").arg(QLatin1String(kLibVlcFileName)));
    if (CoreModule == nullptr)
        messages.showMessage(QStringLiteral("%1 loading error").arg(QLatin1String(kLibVlcCoreFileName)));

    // Looked up in this order, each failure reported with its own text; one missing function
    // does not stop the others.
    const auto lookUp = [&](auto& entry, const char* name, const char* failure) {
        void* symbol = VlcModule != nullptr ? dlsym(VlcModule, name) : nullptr;
        assignEntry(entry, symbol);
        if (symbol == nullptr) messages.showMessage(QString::fromLatin1(failure));
    };
    lookUp(libvlc_new, "libvlc_new", "getting libvlc_new is failed");
    lookUp(libvlc_media_new_location, "libvlc_media_new_location", "getting libvlc_media_new_location is failed");
    lookUp(libvlc_media_player_new_from_media, "libvlc_media_player_new_from_media",
           "getting libvlc_player_new_from_media is failed");
    lookUp(libvlc_media_release, "libvlc_media_release", "getting libvlc_media_release is failed");
    lookUp(libvlc_video_set_scale, "libvlc_video_set_scale", "getting libvlc_video_set_scale is failed");
    lookUp(libvlc_media_player_play, "libvlc_media_player_play", "getting libvlc_media_player_play is failed");
    lookUp(libvlc_media_add_option, "libvlc_media_add_option", "getting libvlc_media_add_option is failed");
    lookUp(libvlc_media_player_is_playing, "libvlc_media_player_is_playing",
           "getting libvlc_media_player_is_playing is failed");
    lookUp(libvlc_media_player_set_hwnd, "libvlc_media_player_set_hwnd",
           "getting libvlc_media_player_set_hwnd is failed");
    lookUp(libvlc_media_player_stop, "libvlc_media_player_stop", "getting libvlc_media_player_stop is failed");
    lookUp(libvlc_media_player_release, "libvlc_media_player_release", "getting libvlc_media_player_release is failed");
    lookUp(libvlc_release, "libvlc_release", "getting libvlc_release is failed");
}

void VlcPlayer::Create(const std::string& url) {
    // Each step needs its function and the handle it takes; a missing one ends the chain.
    if (libvlc_new == nullptr) return;
    Instance = libvlc_new(0, nullptr);
    if (libvlc_media_new_location == nullptr || Instance == nullptr) return;
    Media = libvlc_media_new_location(Instance, url.c_str());
    if (libvlc_media_player_new_from_media == nullptr || Media == nullptr) return;
    Player = libvlc_media_player_new_from_media(Media);
    if (libvlc_media_release == nullptr || Player == nullptr) return;
    // The player holds its own reference from here on.
    libvlc_media_release(Media);
    Media = nullptr;
}

void VlcPlayer::Play() {
    if (libvlc_media_player_play != nullptr && Player != nullptr) libvlc_media_player_play(Player);
}

void VlcPlayer::Stop() {
    if (Player == nullptr) return;
    if (libvlc_media_player_stop != nullptr) libvlc_media_player_stop(Player);
    if (libvlc_media_player_release != nullptr) libvlc_media_player_release(Player);
    if (libvlc_release != nullptr && Instance != nullptr) libvlc_release(Instance);
    Player = nullptr;
    Instance = nullptr;
}

}  // namespace soramado
