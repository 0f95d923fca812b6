#pragma once
// The record that a stand-in keeps, per machine, of calls whose effect lies outside the simulated
// computer (what the shell was asked to open, the notifications it was given), for tests and tools
// to read. Not a Windows interface.
#include <mutex>
#include <utility>
#include <vector>

#include "host/sim/Machine.h"

namespace hostwin {

template <class Record>
class RecordLog {
public:
    // The current machine's records of this kind.
    static RecordLog& Current() { return sim::Machine::Current().State<RecordLog>(); }

    void Add(Record record) {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
    }
    std::vector<Record> All() {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    std::mutex mutex_;
    std::vector<Record> records_;
};

}  // namespace hostwin
