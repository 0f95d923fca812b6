#pragma once
// The reference counting of the opaque records behind the shared classes (File, TimeZone,
// PowerSource, NamedMutex, DynLib...): each platform half defines its record with an atomic
// `refs` member starting at 1, and its copy operations share and release it through these.
#include <atomic>

namespace Sxi {

// Another holder of the record (nothing for null); answers the record.
template <class Record>
Record* ShareRecord(Record* record) noexcept {
    if (record) record->refs.fetch_add(1, std::memory_order_relaxed);
    return record;
}

// Drops the holder's reference and clears its pointer; the last holder's release calls
// destroy(record).
template <class Record, class Destroy>
void ReleaseRecord(Record*& record, Destroy destroy) noexcept {
    if (record && record->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(record);
    record = nullptr;
}

// Copy assignment: the holder shares the other's record, then lets go of its own with
// releaseOwn() (its ReleaseRecord); assigning a holder of the same record changes nothing.
template <class Record, class ReleaseOwn>
void AssignRecord(Record*& record, Record* other, ReleaseOwn releaseOwn) noexcept {
    if (record == other) return;
    ShareRecord(other);
    releaseOwn();
    record = other;
}

}  // namespace Sxi
