// Stands in for libvlc: records every call with its handles in calls.log beside itself.
// A file "null-instance", "null-media" or "null-player" in the same directory makes that
// step return null. Built twice: whole, and with STUB_PARTIAL lacking three functions.
#include "StubCallLog.h"

#include <deque>
#include <string>

// The handle types as libvlc declares them: a caller checked by clang's UBSan calls each
// function through the type it is defined with.
extern "C" {
struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;
}

namespace {

struct Handle {
    std::string name;
};

// Handles live as long as the library; a deque keeps their addresses stable.
std::deque<Handle> handles;

Handle* makeHandle(char kind) {
    handles.push_back(Handle{kind + std::to_string(handles.size() + 1)});
    return &handles.back();
}

template <typename Opaque>
Opaque* as(Handle* handle) {
    return reinterpret_cast<Opaque*>(handle);
}

std::string nameOf(const void* handle) { return handle == nullptr ? "null" : static_cast<const Handle*>(handle)->name; }

void record(const std::string& line) { stubvlc::appendCall(reinterpret_cast<const void*>(&record), line.c_str()); }

bool forcedNull(const char* marker) {
    return stubvlc::directoryHasFile(reinterpret_cast<const void*>(&record), marker);
}

__attribute__((constructor)) void noteLoad() { record("load libvlc"); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) libvlc_instance_t* libvlc_new(int argc, const char* const* argv) {
    Handle* instance = forcedNull("null-instance") ? nullptr : makeHandle('I');
    record("libvlc_new " + std::to_string(argc) + (argv == nullptr ? " null" : " argv") + " -> " + nameOf(instance));
    return as<libvlc_instance_t>(instance);
}

__attribute__((visibility("default"))) libvlc_media_t* libvlc_media_new_location(libvlc_instance_t* instance,
                                                                                 const char* url) {
    Handle* media = forcedNull("null-media") ? nullptr : makeHandle('M');
    record("libvlc_media_new_location " + nameOf(instance) + " " + url + " -> " + nameOf(media));
    return as<libvlc_media_t>(media);
}

__attribute__((visibility("default"))) libvlc_media_player_t* libvlc_media_player_new_from_media(
    libvlc_media_t* media) {
    Handle* player = forcedNull("null-player") ? nullptr : makeHandle('P');
    record("libvlc_media_player_new_from_media " + nameOf(media) + " -> " + nameOf(player));
    return as<libvlc_media_player_t>(player);
}

__attribute__((visibility("default"))) void libvlc_media_release(libvlc_media_t* media) {
    record("libvlc_media_release " + nameOf(media));
}

__attribute__((visibility("default"))) int libvlc_media_player_play(libvlc_media_player_t* player) {
    record("libvlc_media_player_play " + nameOf(player));
    return 0;
}

__attribute__((visibility("default"))) void libvlc_media_player_release(libvlc_media_player_t* player) {
    record("libvlc_media_player_release " + nameOf(player));
}

__attribute__((visibility("default"))) void libvlc_release(libvlc_instance_t* instance) {
    record("libvlc_release " + nameOf(instance));
}

__attribute__((visibility("default"))) void libvlc_media_add_option(void* media, const char*) {
    record("libvlc_media_add_option " + nameOf(media));
}

__attribute__((visibility("default"))) int libvlc_media_player_is_playing(void* player) {
    record("libvlc_media_player_is_playing " + nameOf(player));
    return 1;
}

#ifndef STUB_PARTIAL
__attribute__((visibility("default"))) void libvlc_media_player_stop(libvlc_media_player_t* player) {
    record("libvlc_media_player_stop " + nameOf(player));
}

__attribute__((visibility("default"))) void libvlc_video_set_scale(void* player, float) {
    record("libvlc_video_set_scale " + nameOf(player));
}

__attribute__((visibility("default"))) void libvlc_media_player_set_hwnd(void* player, void*) {
    record("libvlc_media_player_set_hwnd " + nameOf(player));
}
#endif

}  // extern "C"
