#include "AppState.h"

#include "VlcPlayer.h"

namespace soramado {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace soramado
