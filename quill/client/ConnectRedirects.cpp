/*
 * Keeps the redirect table as an ordered map from (host, port) to the served port and, after every
 * change, rebuilds a fresh curl_slist of "host:port:host:servedPort" entries under one mutex. Each
 * rebuilt list goes into handedOut and is never altered afterwards; Apply gives a handle whichever
 * list is current, so a later Set or Clear only moves the current pointer. A rebuild that cannot
 * allocate leaves no current list and sets a flag that makes Apply fail with CURLE_OUT_OF_MEMORY
 * until a later rebuild succeeds.
 */
#include "quill/client/ConnectRedirects.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

// One version of the table as libcurl reads it; freed only as the process ends, since a handle
// given it may still be performing.
struct ConnectRedirectsState {
    std::mutex mutex;
    // Ordered by host, then port, which gives Entries its order; it holds only ports served
    // elsewhere, since Set erases an entry whose served port is 0 or the port itself.
    std::map<std::pair<std::string, int>, int> table;
    curl_slist* current = nullptr;  // null while the table is empty
    // Every list ever made current; the destructor of the function-local static frees them all.
    std::vector<curl_slist*> handedOut;
    // Set when the last rebuild could not append an entry; Apply then answers CURLE_OUT_OF_MEMORY.
    bool outOfMemory = false;

    ~ConnectRedirectsState() {
        for (curl_slist* list : handedOut) curl_slist_free_all(list);
    }
};

ConnectRedirectsState& ConnectRedirects() {
    static ConnectRedirectsState state;
    return state;
}

std::string ConnectRedirectsHostText(const std::string& host) {
    // An IPv6 address is written in brackets, as in a URL.
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

std::vector<std::string> ConnectRedirectsEntriesLocked(const ConnectRedirectsState& state) {
    std::vector<std::string> entries;
    for (const auto& [from, servedPort] : state.table) {
        const std::string host = ConnectRedirectsHostText(from.first);
        // For ("::1", 80) served at 8080 this gives "[::1]:80:[::1]:8080"; for ("router", 443)
        // served at 8443, "router:443:router:8443".
        entries.push_back(host + ":" + std::to_string(from.second) + ":" + host + ":" + std::to_string(servedPort));
    }
    return entries;
}

// Builds the list of the table's present entries into state.current.
void ConnectRedirectsRebuildLocked(ConnectRedirectsState& state) {
    // Cleared first so that a failed rebuild never leaves the previous list current.
    state.current = nullptr;
    state.outOfMemory = false;
    curl_slist* list = nullptr;
    for (const std::string& entry : ConnectRedirectsEntriesLocked(state)) {
        curl_slist* longer = curl_slist_append(list, entry.c_str());
        if (!longer) {
            curl_slist_free_all(list);
            state.outOfMemory = true;
            return;
        }
        list = longer;
    }
    // An empty table yields a null list, which is not recorded.
    if (list) state.handedOut.push_back(list);
    state.current = list;
}

bool ConnectRedirectsValidHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    // Rejects bytes that would break a colon-separated entry or a URL host: controls, spaces,
    // non-ASCII, brackets, '/' and '@'; a colon is allowed because IPv6 text gets bracketed when
    // the entry is written.
    for (unsigned char c : host)
        if (c <= ' ' || c >= 0x7f || c == '[' || c == ']' || c == '/' || c == '@') return false;
    return true;
}

}  // namespace

bool QUILL_ConnectRedirects_Set(const std::string& host, int port, int servedPort) {
    if (!ConnectRedirectsValidHost(host) || port < 1 || port > 65535 || servedPort < 0 || servedPort > 65535)
        return false;
    ConnectRedirectsState& state = ConnectRedirects();
    std::lock_guard lock(state.mutex);
    // Both ways of naming the port itself remove the entry; erasing a key that is absent does
    // nothing.
    if (servedPort == 0 || servedPort == port) state.table.erase({host, port});
    else state.table[{host, port}] = servedPort;
    ConnectRedirectsRebuildLocked(state);
    return true;
}

void QUILL_ConnectRedirects_Clear() {
    ConnectRedirectsState& state = ConnectRedirects();
    std::lock_guard lock(state.mutex);
    state.table.clear();
    ConnectRedirectsRebuildLocked(state);
}

std::vector<std::string> QUILL_ConnectRedirects_Entries() {
    ConnectRedirectsState& state = ConnectRedirects();
    std::lock_guard lock(state.mutex);
    return ConnectRedirectsEntriesLocked(state);
}

int QUILL_ConnectRedirects_Apply(void* handle) {
    ConnectRedirectsState& state = ConnectRedirects();
    std::lock_guard lock(state.mutex);
    if (state.outOfMemory) return CURLE_OUT_OF_MEMORY;
    // An empty table sets no list: libcurl's own behaviour.
    return curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_CONNECT_TO, state.current);
}
