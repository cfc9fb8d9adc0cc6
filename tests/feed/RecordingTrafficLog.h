/*
 * Keeps every line given to record, in order, in records, so tests can inspect them.
 */
#pragma once

#include "feed/TrafficLog.h"

#include <QStringList>

namespace soramado::test {

class RecordingTrafficLog : public TrafficLog {
public:
    void record(const QString& line) override { records.append(line); }
    QStringList records;
};

}  // namespace soramado::test
