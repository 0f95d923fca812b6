#include "sui/mac/lib/util/SUIBindingSources.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace SUIBindingSources {
namespace {

std::atomic<Count> g_now{0};
std::atomic<Count> g_allChangedAt{0};

// Trees are made off the main thread as well (their elements take parents there): the counts are
// atomic and the table of names is locked. Its cells stay where they are for the process (nodes
// of a map never move), so a reader holds a cell without the lock.
struct SourceCells {
    std::mutex lock;
    std::unordered_map<std::u16string, std::atomic<Count>> cells;
};

SourceCells& Cells() {
    static SourceCells* cells = new SourceCells;  // never freed: bindings may outlive static ends
    return *cells;
}

}  // namespace

Count Now() { return g_now.load(std::memory_order_acquire); }

const std::atomic<Count>* CellOf(const char16_t* name) {
    SourceCells& table = Cells();
    std::lock_guard hold(table.lock);
    return &table.cells.try_emplace(name ? name : u"", 0).first->second;
}

void NameChanged(const char16_t* name) {
    SourceCells& table = Cells();
    std::lock_guard hold(table.lock);
    std::atomic<Count>& cell = table.cells.try_emplace(name ? name : u"", 0).first->second;
    cell.store(g_now.fetch_add(1, std::memory_order_acq_rel) + 1, std::memory_order_release);
}

void AllChanged() { g_allChangedAt.store(g_now.fetch_add(1, std::memory_order_acq_rel) + 1, std::memory_order_release); }

Count AllChangedAt() { return g_allChangedAt.load(std::memory_order_acquire); }

}  // namespace SUIBindingSources
