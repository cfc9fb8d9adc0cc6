#pragma once

#include "feed/TrafficLog.h"

namespace soramado {

// The application's traffic log: one record per line on standard error, in UTF-8.
class StderrTrafficLog : public TrafficLog {
public:
    void record(const QString& line) override;
};

}  // namespace soramado
