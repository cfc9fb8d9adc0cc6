#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>

namespace soramado::test {

// Answers org.freedesktop.FileManager1 as a file manager does, and keeps every call it gets.
class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(const QString& address);
    ~FakeFileManager() override;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return {}; }

    bool registered = false;
    QList<QDBusMessage> calls;
    // When false, calls are kept but never answered.
    bool answering = true;

private:
    QDBusConnection bus_;
};

}  // namespace soramado::test
