#pragma once

#include <QString>

#include <functional>

namespace soramado {

class MessageSink;

// The one place where an exception that leaves a handler ends: its message goes to the
// default error report and the program goes on. Whatever the handler had changed stays.
void runHandler(MessageSink& messages, const std::function<void()>& handler);

// The report for an exception already caught, used also for start-up and the event loop.
void reportCurrentException(MessageSink& messages);

}  // namespace soramado
