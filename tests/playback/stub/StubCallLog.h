#pragma once

// Shared by the stub libraries: every call is appended as one line to "calls.log" in the
// directory the library was loaded from, so each test directory has a log of its own.
namespace stubvlc {

// `anchor` is any address inside the calling library.
void appendCall(const void* anchor, const char* line);

// Whether "<directory>/<file>" exists beside the library.
bool directoryHasFile(const void* anchor, const char* file);

}  // namespace stubvlc
