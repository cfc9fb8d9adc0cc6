#pragma once

#include <QString>

namespace soramado {

// Where the traffic log records go, one call per record, without a line end.
class TrafficLog {
public:
    virtual ~TrafficLog() = default;
    virtual void record(const QString& line) = 0;
    // False for a log that drops every record: then no record is made at all, which spares
    // formatting every byte of a large feed.
    virtual bool wantsRecords() const { return true; }
};

}  // namespace soramado
