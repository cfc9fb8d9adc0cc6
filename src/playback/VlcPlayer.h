#pragma once

#include "common/MessageSink.h"
#include "playback/VlcInstallDir.h"

#include <string>

// libvlc's handle types, declared as its own header declares them, so that each function is
// called through the type it is defined with (clang's UBSan checks it).
extern "C" {
struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;
}

namespace soramado {

// Plays one stream address through libvlc, which is loaded at run time from `installDir`
// and never linked. One binding per start: construct, Play, then at most one Stop.
// Every construction loads the libraries again; they are never unloaded, so the modules
// stay in the process for its whole life.
class VlcPlayer {
public:
    // Loads the libraries (a message through `messages` for each file or function that is
    // missing, and it goes on), then makes an instance without arguments, a media for `url`
    // (8-bit text, handed over as it stands) and a player. A null result from libvlc leaves
    // the binding without a player, silently.
    VlcPlayer(const std::string& url, MessageSink& messages, const std::string& installDir = ReadVlcInstallDir());
    // A binding still holding a player is stopped, and what a half-made one holds is
    // released: once the binding is gone nobody could reach either.
    ~VlcPlayer();

    VlcPlayer(const VlcPlayer&) = delete;
    VlcPlayer& operator=(const VlcPlayer&) = delete;

    // Starts playback; libvlc's result is not inspected.
    void Play();
    // Stops and releases the player, releases the instance. A second Stop, or Stop without a
    // player, makes no libvlc call.
    void Stop();

    bool hasPlayer() const { return Player != nullptr; }

private:
    void Load(const std::string& installDir, MessageSink& messages);
    void Create(const std::string& url);

    void* CoreModule = nullptr;
    void* VlcModule = nullptr;

    libvlc_instance_t* (*libvlc_new)(int, const char* const*) = nullptr;
    libvlc_media_t* (*libvlc_media_new_location)(libvlc_instance_t*, const char*) = nullptr;
    libvlc_media_player_t* (*libvlc_media_player_new_from_media)(libvlc_media_t*) = nullptr;
    void (*libvlc_media_release)(libvlc_media_t*) = nullptr;
    int (*libvlc_media_player_play)(libvlc_media_player_t*) = nullptr;
    // Looked up for completeness of the binding, never called: no window, no options.
    void* libvlc_media_player_set_hwnd = nullptr;
    void* libvlc_video_set_scale = nullptr;
    void* libvlc_media_add_option = nullptr;
    void* libvlc_media_player_is_playing = nullptr;
    void (*libvlc_media_player_stop)(libvlc_media_player_t*) = nullptr;
    void (*libvlc_media_player_release)(libvlc_media_player_t*) = nullptr;
    void (*libvlc_release)(libvlc_instance_t*) = nullptr;

    libvlc_media_player_t* Player = nullptr;
    libvlc_instance_t* Instance = nullptr;
    libvlc_media_t* Media = nullptr;
};

}  // namespace soramado
