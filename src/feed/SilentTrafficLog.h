#pragma once

#include "feed/TrafficLog.h"

namespace soramado {

// A log that drops every record, so that no record is even made: for runs whose traffic no
// one watches (the command line without --trace, the screenshot tool, tests).
class SilentTrafficLog : public TrafficLog {
public:
    void record(const QString&) override {}
    bool wantsRecords() const override { return false; }
};

}  // namespace soramado
