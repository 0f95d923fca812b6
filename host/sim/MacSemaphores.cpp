/*
 * Keeps System V semaphore sets and counting semaphores under one mutex and one condition
 * variable, changed_, which every change notifies and every blocking wait sleeps on through the
 * machine's clock. Sets live in sets_ by id, numbered from 65536. SEM_UNDO adjustments live in
 * adjustments_, keyed by process id and set id, and are applied when the process table reports
 * that the process ended. The constructor registers that listener through a shared pointer to
 * this, which the destructor resets, so a call after destruction finds the weak pointer expired
 * and does nothing. Blocking calls mark the process as sleeping with a MacProcesses::Sleeper for
 * the length of the wait.
 */
#include "host/sim/MacSemaphores.h"

#include <algorithm>
#include <cerrno>

#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace sim {

namespace {

// The wanted bits passed to Allowed, matched to the read (4) and write (2) bits of one rwx class.
constexpr int kRead = 4, kAlter = 2;
constexpr int kMaxValue = 32767;   // SEMVMX
constexpr int kMaxPerSet = 250;    // SEMMSL
// The Unix epoch as a file time, in 100-nanosecond units since 1601.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

}  // namespace

MacSemaphores::MacSemaphores(Machine& machine) : machine_(machine), self_(std::make_shared<MacSemaphores*>(this)) {
    std::weak_ptr<MacSemaphores*> weak = self_;
    machine.State<Processes>().OnEnd([weak](uint32_t pid) {
        if (auto self = weak.lock()) (*self)->ProcessEnded(pid);
    });
}

MacSemaphores::~MacSemaphores() { self_.reset(); }

uint64_t MacSemaphores::NowSeconds() const {
    uint64_t fileTime = machine_.clock().UtcFileTime();
    // Times before 1970 give 0. For example, a file time 25,000,000 past the epoch gives 2
    // seconds.
    return fileTime > kUnixEpochFileTime ? (fileTime - kUnixEpochFileTime) / 10000000ull : 0;
}

bool MacSemaphores::Allowed(const SemaphoreSetStatus& status, const MacCredentials& who, int want) {
    // Root passes every check. Otherwise exactly one class is looked at: the owner bits when the
    // uid matches the owner or the creator, else the group bits when the caller is in the owner's
    // or creator's group, else the others bits. Every wanted bit must be set in that class. For
    // example, with mode 0640 a group member asking kAlter gets bits 4, and 4 & 2 is 0, so the
    // answer is no. A want of 0 always passes.
    if (who.IsRoot()) return true;
    uint32_t bits = status.mode & 07;
    if (who.uid == status.uid || who.uid == status.cuid)
        bits = (status.mode >> 6) & 07;
    else if (who.InGroup(status.gid) || who.InGroup(status.cgid))
        bits = (status.mode >> 3) & 07;
    return (bits & static_cast<uint32_t>(want)) == static_cast<uint32_t>(want);
}

MacSemaphores::Set* MacSemaphores::FindLocked(int id) {
    auto it = sets_.find(id);
    return it == sets_.end() ? nullptr : &it->second;
}

int MacSemaphores::Get(int32_t key, int count, bool create, bool exclusive, uint32_t mode, const MacCredentials& who,
                       int& id) {
    std::lock_guard lock(mutex_);
    // IPC_PRIVATE (0) always makes a new set.
    auto found = key == 0 ? sets_.end()
                          : std::find_if(sets_.begin(), sets_.end(), [&](const auto& s) { return s.second.status.key == key; });
    if (found != sets_.end()) {
        if (create && exclusive) return EEXIST;
        // The access asked for in the mode bits must be granted.
        int want = 0;
        // The owner, group and others bits are folded together. Mode 0600 asks for read and alter,
        // while mode 0 asks for nothing, so any caller may look up an existing set.
        uint32_t asked = (mode >> 6 | mode >> 3 | mode) & 07;
        if (asked & 04) want |= kRead;
        if (asked & 02) want |= kAlter;
        if (!Allowed(found->second.status, who, want)) return EACCES;
        // An existing set is found only if it has at least the count asked for; a count of 0
        // always passes here.
        if (count > found->second.status.count) return EINVAL;
        id = found->first;
        return 0;
    }
    // Without a matching set, only a create request or IPC_PRIVATE goes on to make one.
    if (!create && key != 0) return ENOENT;
    if (count <= 0 || count > kMaxPerSet) return EINVAL;
    Set set;
    set.status.key = key;
    set.status.uid = set.status.cuid = who.uid;
    set.status.gid = set.status.cgid = who.gid;
    set.status.mode = mode & 0777;
    set.status.changed = NowSeconds();
    set.status.count = static_cast<uint16_t>(count);
    set.values.assign(static_cast<size_t>(count), 0);
    // Ids only grow, so a removed set's id is never handed out again.
    id = nextId_++;
    sets_.emplace(id, std::move(set));
    return 0;
}

int MacSemaphores::Operate(uint32_t pid, int id, const std::vector<SemaphoreOperation>& operations,
                           const MacCredentials& who) {
    std::unique_lock lock(mutex_);
    Set* set = FindLocked(id);
    if (!set) return EINVAL;
    // Alter permission is needed if any operation changes a value; read permission is enough when
    // every operation waits for zero.
    bool alters = std::any_of(operations.begin(), operations.end(), [](const auto& op) { return op.change != 0; });
    if (!Allowed(set->status, who, alters ? kAlter : kRead)) return EACCES;
    for (const SemaphoreOperation& op : operations)
        if (op.number >= set->status.count) return EFBIG;

    // The whole array goes through at once, or waits.
    auto blocked = [&](Set& s) -> const SemaphoreOperation* {
        // Tries the array on a copy in order, so a later operation sees an earlier one's change to
        // the same semaphore. It returns the first operation that cannot go on: a wait for zero on
        // a nonzero value, or a take below zero. With values {1} and operations {-1, -1}, the
        // first brings the value to 0 and the second is returned.
        std::vector<int> values = s.values;
        for (const SemaphoreOperation& op : operations) {
            int& value = values[op.number];
            if (op.change == 0 ? value != 0 : value + op.change < 0) return &op;
            value += op.change;
        }
        return nullptr;
    };
    while (true) {
        // The set is looked up again after every wake because Remove may have erased it. The
        // noWait flag of the operation that blocked decides between EAGAIN and waiting.
        set = FindLocked(id);
        if (!set) return EIDRM;
        const SemaphoreOperation* stop = blocked(*set);
        if (!stop) break;
        if (stop->noWait) return EAGAIN;
        MacProcesses::Sleeper sleeper(machine_.State<MacProcesses>());
        machine_.clock().WaitUntil(lock, changed_, Clock::kInfinite,
                                   [&] { Set* s = FindLocked(id); return !s || !blocked(*s); });
    }
    // The range is checked for every operation before any is applied, so an overflow leaves all
    // values unchanged. For example, 32760 plus 10 gives ERANGE.
    for (const SemaphoreOperation& op : operations) {
        if (set->values[op.number] + op.change > kMaxValue) return ERANGE;
    }
    for (const SemaphoreOperation& op : operations) {
        set->values[op.number] += op.change;
        // The adjustment holds the negated change, sized to the set's count. Giving 3 with undo
        // records -3, so ProcessEnded takes those 3 back.
        if (op.undo && op.change != 0) {
            std::vector<int>& adjust = adjustments_[{pid, id}];
            adjust.resize(set->status.count, 0);
            adjust[op.number] -= op.change;
        }
    }
    // Kept at 1 or more, because 0 stands for "no operation yet".
    set->status.lastOperation = std::max<uint64_t>(NowSeconds(), 1);
    changed_.notify_all();
    return 0;
}

int MacSemaphores::Value(int id, int number, const MacCredentials& who, int& value) {
    std::lock_guard lock(mutex_);
    Set* set = FindLocked(id);
    if (!set || number < 0 || number >= set->status.count) return EINVAL;
    if (!Allowed(set->status, who, kRead)) return EACCES;
    value = set->values[static_cast<size_t>(number)];
    return 0;
}

// Accepts values from 0 to 32767 and wakes waiters, since the new value may let a blocked array
// through.
int MacSemaphores::SetValue(int id, int number, int value, const MacCredentials& who) {
    std::lock_guard lock(mutex_);
    Set* set = FindLocked(id);
    if (!set || number < 0 || number >= set->status.count) return EINVAL;
    if (!Allowed(set->status, who, kAlter)) return EACCES;
    if (value < 0 || value > kMaxValue) return ERANGE;
    set->values[static_cast<size_t>(number)] = value;
    set->status.changed = NowSeconds();
    // A value set directly makes the adjustments of that semaphore void, as on the platform.
    for (auto& [key, adjust] : adjustments_)
        if (key.second == id && static_cast<size_t>(number) < adjust.size()) adjust[static_cast<size_t>(number)] = 0;
    changed_.notify_all();
    return 0;
}

int MacSemaphores::Status(int id, const MacCredentials& who, SemaphoreSetStatus& status) {
    std::lock_guard lock(mutex_);
    Set* set = FindLocked(id);
    if (!set) return EINVAL;
    if (!Allowed(set->status, who, kRead)) return EACCES;
    status = set->status;
    return 0;
}

int MacSemaphores::Remove(int id, const MacCredentials& who) {
    std::lock_guard lock(mutex_);
    Set* set = FindLocked(id);
    if (!set) return EINVAL;
    // Only root, the owner or the creator may remove a set. Waiters woken below find the set gone
    // and return EIDRM.
    if (!who.IsRoot() && who.uid != set->status.uid && who.uid != set->status.cuid) return EPERM;
    sets_.erase(id);
    for (auto it = adjustments_.begin(); it != adjustments_.end();)
        it = it->first.second == id ? adjustments_.erase(it) : std::next(it);
    changed_.notify_all();
    return 0;
}

void MacSemaphores::ProcessEnded(uint32_t pid) {
    std::lock_guard lock(mutex_);
    // Adds each of the ended process's adjustments to its set's values, clamped to 0..32767; sets
    // already removed are skipped. A value of 1 with an adjustment of -3 becomes 0.
    for (auto it = adjustments_.begin(); it != adjustments_.end();) {
        if (it->first.first != pid) {
            ++it;
            continue;
        }
        if (Set* set = FindLocked(it->first.second)) {
            for (size_t i = 0; i < it->second.size() && i < set->values.size(); ++i)
                set->values[i] = std::clamp(set->values[i] + it->second[i], 0, kMaxValue);
        }
        it = adjustments_.erase(it);
    }
    changed_.notify_all();
}

std::vector<int> MacSemaphores::Ids() {
    std::lock_guard lock(mutex_);
    std::vector<int> ids;
    // Ascending order, as the map keeps it.
    for (const auto& entry : sets_) ids.push_back(entry.first);
    return ids;
}

uint32_t MacSemaphores::CreateCounting(uint32_t maximum, uint32_t initial) {
    std::lock_guard lock(mutex_);
    // Counting ids start at 1 and only grow; they are separate from the set ids.
    uint32_t id = nextCounting_++;
    counting_[id] = Counting{maximum, initial};
    return id;
}

int MacSemaphores::Delete(uint32_t id) {
    std::lock_guard lock(mutex_);
    if (!counting_.erase(id)) return EINVAL;
    changed_.notify_all();
    return 0;
}

int MacSemaphores::Signal(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = counting_.find(id);
    if (it == counting_.end()) return EINVAL;
    // A signal at the maximum fails: value 1 with maximum 1 gives ERANGE.
    if (it->second.value >= it->second.maximum) return ERANGE;
    ++it->second.value;
    changed_.notify_all();
    return 0;
}

int MacSemaphores::Wait(uint32_t id, uint64_t limitMs) {
    std::unique_lock lock(mutex_);
    if (!counting_.count(id)) return EINVAL;
    // The deadline is absolute on the machine's tick count.
    uint64_t deadline =
        limitMs == Clock::kInfinite ? Clock::kInfinite : machine_.clock().TickCountMs() + limitMs;
    MacProcesses::Sleeper sleeper(machine_.State<MacProcesses>());
    bool ready = machine_.clock().WaitUntil(lock, changed_, deadline, [&] {
        auto it = counting_.find(id);
        return it == counting_.end() || it->second.value > 0;
    });
    auto it = counting_.find(id);
    // Existence is checked before the timeout, so a semaphore deleted during the wait gives EINVAL
    // even if the time also ran out.
    if (it == counting_.end()) return EINVAL;
    if (!ready) return ETIMEDOUT;
    --it->second.value;
    return 0;
}

}  // namespace sim
