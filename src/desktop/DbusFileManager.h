#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace soramado {

// Shows a file chosen in its folder through the desktop's file manager
// (org.freedesktop.FileManager1 ShowItems on the session bus at `busAddress`; empty: none).
// The call never blocks: when there is no bus, no file manager that answers, or no answer
// within `timeout`, `otherwise` runs instead, on this object's thread (the window opens the
// folder by other means then).
class DbusFileManager : public QObject {
public:
    explicit DbusFileManager(QString busAddress, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                             QObject* parent = nullptr);
    ~DbusFileManager() override;

    void showItem(const QString& file, std::function<void()> otherwise);

private:
    QString address_;
    std::chrono::milliseconds timeout_;
    QString connectionName_;
    bool connectionTried_ = false;
};

}  // namespace soramado
