/*
 * Builds launchd-style data values as heap nodes and answers the check-in message from the
 * simulated launchd. A node's type picks which field counts: text for strings, integer for
 * integers, descriptors and error numbers, entries for dictionaries, items for arrays. Containers
 * own their members, so freeing walks them recursively, and inserting into a filled slot frees
 * what was there. launch_msg asks the machine's MacLaunchd for the calling process's check-in and
 * packs it into a dictionary with TimeOut and Sockets, each socket name mapping to a one-item
 * array holding its descriptor.
 */
#include "host/mac/launch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/MacLaunchd.h"

namespace posix {

struct launch_data {
    launch_data_type_t type = LAUNCH_DATA_STRING;
    std::string text;
    // Integers, descriptors and error numbers share this field; the fd and errno getters narrow it
    // back to int.
    long long integer = 0;  // integers, descriptors and error numbers
    std::map<std::string, launch_data_t> entries;
    std::vector<launch_data_t> items;
};

namespace {

// Fields start empty or zero; the caller owns the node and releases it with launch_data_free.
launch_data_t Make(launch_data_type_t type) {
    auto* data = new launch_data;
    data->type = type;
    return data;
}

}  // namespace

launch_data_t launch_data_new_string(const char* text) {
    // A null text or the armed "launch_data_new_string" switch gives null; the other constructors
    // have no switch.
    if (!text || hostmac::Injected("launch_data_new_string")) return nullptr;
    launch_data_t data = Make(LAUNCH_DATA_STRING);
    data->text = text;
    return data;
}

launch_data_t launch_data_new_integer(long long value) {
    launch_data_t data = Make(LAUNCH_DATA_INTEGER);
    data->integer = value;
    return data;
}

launch_data_t launch_data_new_fd(int fd) {
    launch_data_t data = Make(LAUNCH_DATA_FD);
    data->integer = fd;
    return data;
}

launch_data_t launch_data_new_errno(int error) {
    launch_data_t data = Make(LAUNCH_DATA_ERRNO);
    data->integer = error;
    return data;
}

// Gives an empty node of any type, so a dictionary or array made here is ready for inserts.
launch_data_t launch_data_alloc(launch_data_type_t type) { return Make(type); }

void launch_data_free(launch_data_t data) {
    if (!data) return;
    // Recursion frees nested containers depth first; null array slots left by
    // launch_data_array_set_index are skipped by the null check above.
    for (auto& [key, value] : data->entries) launch_data_free(value);
    for (launch_data_t item : data->items) launch_data_free(item);
    delete data;
}

// Needs a non-null value, unlike the getters below, which answer null, 0 or -1 for a null or
// wrongly typed value.
launch_data_type_t launch_data_get_type(launch_data_t data) { return data->type; }
const char* launch_data_get_string(launch_data_t data) {
    return data && data->type == LAUNCH_DATA_STRING ? data->text.c_str() : nullptr;
}
long long launch_data_get_integer(launch_data_t data) { return data && data->type == LAUNCH_DATA_INTEGER ? data->integer : 0; }
int launch_data_get_fd(launch_data_t data) { return data && data->type == LAUNCH_DATA_FD ? static_cast<int>(data->integer) : -1; }
int launch_data_get_errno(launch_data_t data) { return data && data->type == LAUNCH_DATA_ERRNO ? static_cast<int>(data->integer) : 0; }

// On false the value stays with the caller; on true the dictionary owns it.
bool launch_data_dict_insert(launch_data_t dictionary, launch_data_t value, const char* key) {
    if (!dictionary || dictionary->type != LAUNCH_DATA_DICTIONARY || !value || !key) return false;
    // A new key gets a null slot, which freeing ignores; an existing key's old value is freed and
    // replaced.
    launch_data_t& slot = dictionary->entries[key];
    launch_data_free(slot);
    slot = value;
    return true;
}

launch_data_t launch_data_dict_lookup(launch_data_t dictionary, const char* key) {
    if (!dictionary || dictionary->type != LAUNCH_DATA_DICTIONARY || !key) return nullptr;
    auto it = dictionary->entries.find(key);
    return it == dictionary->entries.end() ? nullptr : it->second;
}

size_t launch_data_dict_get_count(launch_data_t dictionary) {
    return dictionary && dictionary->type == LAUNCH_DATA_DICTIONARY ? dictionary->entries.size() : 0;
}

bool launch_data_array_set_index(launch_data_t array, launch_data_t item, size_t index) {
    if (!array || array->type != LAUNCH_DATA_ARRAY || !item) return false;
    // An index past the end grows the array with null slots: setting index 3 in an empty array
    // gives count 4 with items 0 to 2 null.
    if (index >= array->items.size()) array->items.resize(index + 1, nullptr);
    launch_data_free(array->items[index]);
    array->items[index] = item;
    return true;
}

launch_data_t launch_data_array_get_index(launch_data_t array, size_t index) {
    if (!array || array->type != LAUNCH_DATA_ARRAY || index >= array->items.size()) return nullptr;
    return array->items[index];
}

size_t launch_data_array_get_count(launch_data_t array) {
    return array && array->type == LAUNCH_DATA_ARRAY ? array->items.size() : 0;
}

launch_data_t launch_msg(launch_data_t message) {
    // With the switch armed the reply is null rather than an error value.
    if (hostmac::Injected("launch_msg")) return nullptr;
    // Only the exact string "CheckIn" is accepted; the EINVAL error value is a new node the caller
    // must free.
    if (!message || message->type != LAUNCH_DATA_STRING || message->text != LAUNCH_KEY_CHECKIN)
        return launch_data_new_errno(EINVAL);
    const uint32_t pid = hostmac::Pid();
    sim::MacLaunchd::CheckIn answer;
    // A process that runs for no job gets an ESRCH error value.
    if (!hostmac::CurrentMachine().State<sim::MacLaunchd>().CheckInFor(pid, answer)) return launch_data_new_errno(ESRCH);
    launch_data_t reply = Make(LAUNCH_DATA_DICTIONARY);
    // TimeOut is optional and only added when the job sets one.
    if (answer.timeOut) launch_data_dict_insert(reply, launch_data_new_integer(*answer.timeOut), LAUNCH_JOBKEY_TIMEOUT);
    // hasSockets alone decides the key, so a job with no sockets listed still gets an empty
    // Sockets dictionary.
    if (answer.hasSockets) {
        launch_data_t sockets = Make(LAUNCH_DATA_DICTIONARY);
        for (auto& [name, fd] : answer.sockets) {
            launch_data_t array = Make(LAUNCH_DATA_ARRAY);
            // Each name gets a one-element array whose only item is its descriptor.
            launch_data_array_set_index(array, launch_data_new_fd(fd), 0);
            launch_data_dict_insert(sockets, array, name.c_str());
        }
        launch_data_dict_insert(reply, sockets, LAUNCH_JOBKEY_SOCKETS);
    }
    return reply;
}

}  // namespace posix
