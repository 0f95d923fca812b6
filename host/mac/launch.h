#pragma once
// launchd's check-in interface of the Mac stand-in, over the simulated launchd
// (host/sim/MacLaunchd.h): launch data values (dictionaries, arrays, strings, integers, file
// descriptors, errors) and launch_msg.
//
// Kept from the platform: launch_msg of the string "CheckIn" from a job's process answers a
// dictionary with "Label", "TimeOut" (when the job has one) and "Sockets": a dictionary of each
// socket name to an array of file descriptors, the listeners installed into the caller's
// descriptor table; from a process that runs for no job it answers an error value (ESRCH). A
// message that is no "CheckIn" string answers an error value (EINVAL). The caller frees what
// launch_msg answers and what it built with launch_data_free (a container frees its members).
// Not kept: other messages (StartJob, SubmitJob...), the old MachServices keys.
//
// Failure switches: "launch_data_new_string" (null), "launch_msg" (null with the armed errno).
#include "host/mac/types.h"

#include <cstddef>
#include <cstdint>

namespace posix {

struct launch_data;
using launch_data_t = launch_data*;

enum launch_data_type_t {
    LAUNCH_DATA_DICTIONARY = 1,
    LAUNCH_DATA_ARRAY,
    LAUNCH_DATA_FD,
    LAUNCH_DATA_INTEGER,
    LAUNCH_DATA_REAL,
    LAUNCH_DATA_BOOL,
    LAUNCH_DATA_STRING,
    LAUNCH_DATA_OPAQUE,
    LAUNCH_DATA_ERRNO,
    LAUNCH_DATA_MACHPORT,
};

constexpr const char* LAUNCH_KEY_CHECKIN = "CheckIn";
constexpr const char* LAUNCH_JOBKEY_LABEL = "Label";
constexpr const char* LAUNCH_JOBKEY_SOCKETS = "Sockets";
constexpr const char* LAUNCH_JOBKEY_TIMEOUT = "TimeOut";

launch_data_t launch_data_new_string(const char* text);
launch_data_t launch_data_new_integer(long long value);
launch_data_t launch_data_new_fd(int fd);
launch_data_t launch_data_new_errno(int error);
launch_data_t launch_data_alloc(launch_data_type_t type);
void launch_data_free(launch_data_t data);
launch_data_type_t launch_data_get_type(launch_data_t data);
const char* launch_data_get_string(launch_data_t data);
long long launch_data_get_integer(launch_data_t data);
int launch_data_get_fd(launch_data_t data);
int launch_data_get_errno(launch_data_t data);
// Dictionaries take ownership of the value; arrays of the item.
bool launch_data_dict_insert(launch_data_t dictionary, launch_data_t value, const char* key);
launch_data_t launch_data_dict_lookup(launch_data_t dictionary, const char* key);
size_t launch_data_dict_get_count(launch_data_t dictionary);
bool launch_data_array_set_index(launch_data_t array, launch_data_t item, size_t index);
launch_data_t launch_data_array_get_index(launch_data_t array, size_t index);
size_t launch_data_array_get_count(launch_data_t array);

launch_data_t launch_msg(launch_data_t message);

}  // namespace posix
