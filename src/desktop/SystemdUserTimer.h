#pragma once

#include "desktop/BackgroundTimerStatus.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QDBusMessage;

namespace soramado {

// The background runs' timer (soramado-watch.timer, which starts soramado-watch.service)
// through the user's systemd, over its own D-Bus interface (org.freedesktop.systemd1 on the
// user bus at `busAddress`; empty: none): what it says of the timer and the last run, and
// switching it on (enable and start, as systemctl --user enable --now does) or off (stop and
// disable). Every call is asynchronous and bounded by `callTimeout`; `changed` follows each
// refresh, and `failed` says why a switch did not happen.
class SystemdUserTimer : public QObject {
    Q_OBJECT

public:
    explicit SystemdUserTimer(QString busAddress, std::chrono::milliseconds callTimeout = std::chrono::seconds(5),
                              QObject* parent = nullptr);
    ~SystemdUserTimer() override;

    static constexpr const char* kTimerUnit = "soramado-watch.timer";
    static constexpr const char* kServiceUnit = "soramado-watch.service";

    const BackgroundTimerStatus& status() const { return status_; }
    // A refresh or a switch is under way.
    bool busy() const { return !steps_.empty(); }

    // Asks systemd again; a refresh asked for while one is under way follows it.
    void refresh();
    // Switches the timer on or off, then refreshes. Ignored while busy().
    void setEnabled(bool on);

signals:
    void changed();
    void failed(const QString& message);

private:
    // One call: the message, made when its turn comes (it may need an earlier answer), and
    // what to do with the answer.
    struct Step {
        std::function<QDBusMessage()> call;
        std::function<void(const QDBusMessage&)> answer;
    };
    void runSteps(std::vector<Step> steps, std::function<void()> onDone,
                  std::function<void(const QDBusMessage& error)> onError);
    void nextStep();
    void refreshFailed(const QDBusMessage& error);
    void finishRefresh(BackgroundTimerStatus status);

    QString address_;
    std::chrono::milliseconds timeout_;
    QString connectionName_;
    bool connectionTried_ = false;
    BackgroundTimerStatus status_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::function<void()> onDone_;
    std::function<void(const QDBusMessage&)> onError_;
    bool refreshAgain_ = false;
    // Filled by the refresh under way.
    BackgroundTimerStatus reading_;
    QString timerPath_;
    QString servicePath_;
};

}  // namespace soramado
