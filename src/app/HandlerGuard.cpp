#include "HandlerGuard.h"

#include "AppError.h"
#include "MessageSink.h"

#include <exception>

namespace soramado {

void reportCurrentException(MessageSink& messages) {
    try {
        throw;
    } catch (const std::exception& error) {
        messages.showError(messageOf(error));
    } catch (...) {
        messages.showError(QString());
    }
}

void runHandler(MessageSink& messages, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        reportCurrentException(messages);
    }
}

}  // namespace soramado
