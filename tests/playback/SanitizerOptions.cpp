// What libvlc does wrong on its own must not fail the sanitizer runs that play a stream: its
// HLS module frees with free() what it allocated with operator new, and its plugins leave
// allocations behind when libvlc unloads them (no stack left to suppress them by). Only the
// real-libvlc suite carries these options; the rest of the playback code keeps leak checks.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0:detect_leaks=0";
}
