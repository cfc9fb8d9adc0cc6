/*
 * Runs window handlers so that any exception ends in the error report: runHandler catches
 * everything and passes it to reportCurrentException.
 */
#include "app/HandlerGuard.h"

#include "common/AppError.h"
#include "common/MessageSink.h"

#include <exception>

namespace soramado {

void reportCurrentException(MessageSink& messages) {
    try {
        // Rethrows the exception being handled to sort it by type, so this works only when called
        // from inside a catch block.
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
