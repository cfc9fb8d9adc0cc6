#pragma once

#include <QString>

namespace soramado {

class FeedRequestError;
struct SystemEnvironment;

// What the window shows for a fetch that failed: the error's name alone ("EIdSocketError").
// When no API address was set anywhere and the built-in one cannot be reached, the name alone
// would leave a new user stuck: the message then says where an address is set, and keeps the
// name at its end.
QString feedFailureMessage(const FeedRequestError& failure, const SystemEnvironment& system);

}  // namespace soramado
