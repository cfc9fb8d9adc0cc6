#pragma once

#include <QString>

namespace soramado {

// Where the traffic log records go, one call per record, without a line end.
class TrafficLog {
public:
    virtual ~TrafficLog() = default;
    virtual void record(const QString& line) = 0;
};

}  // namespace soramado
