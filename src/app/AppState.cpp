/*
 * Defines the constructor and destructor here, where VlcPlayer is a complete type, so that
 * CurrentPlayer's unique_ptr can delete it.
 */
#include "app/AppState.h"

#include "playback/VlcPlayer.h"

namespace soramado {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace soramado
