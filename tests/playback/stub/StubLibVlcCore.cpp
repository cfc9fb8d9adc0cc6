// Stands in for libvlccore: it only notes that it was loaded.
#include "StubCallLog.h"

namespace {

__attribute__((constructor)) void noteLoad() {
    stubvlc::appendCall(reinterpret_cast<const void*>(&noteLoad), "load libvlccore");
}

}  // namespace
