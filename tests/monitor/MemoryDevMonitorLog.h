#pragma once

// The device monitor's log kept in memory: the rows it was given, whether it is open, and a
// switch that makes the next writes fail.

#include <vector>

#include "monitor/DevMonitorLog.h"

namespace devmonitortest {

class MemoryDevMonitorLog : public DevMonitorLog {
public:
    explicit MemoryDevMonitorLog(QString name = "/records/LINE-7.txt", bool takesRows = true)
        : name_(std::move(name)), takesRows_(takesRows) {}

    bool isOpen() const override { return open_; }
    bool logging() const override { return open_ && takesRows_; }
    QString fileName() const override { return name_; }
    bool writeRow(const DevMonitorRow& row) override {
        if (failWrites) return false;
        rows.push_back(row);
        return true;
    }
    std::int32_t rowCount() const override { return std::int32_t(rows.size()); }
    void close() override { open_ = false; }

    std::vector<DevMonitorRow> rows;
    bool failWrites = false;

private:
    QString name_;
    bool takesRows_;
    bool open_ = true;
};

}  // namespace devmonitortest
