#pragma once
// Where the machine's network serves a host's port on another port: "host:port is served at
// host:otherPort". One process-wide table that every HTTP client of the program applies to its
// libcurl handles, so that a connection meant for the port goes to the other one while the URL,
// the Host header and the name TLS checks stay as they are. It is empty on a real machine, where
// applying it changes nothing; a simulated computer whose servers could not have their usual
// ports fills it.
//
// Thread-safe. The lists handed to libcurl are never changed once handed over and live until the
// process ends, so a transfer running while the table changes keeps the one it was given.
#include <string>
#include <vector>

// From now on, connections to host:port go to host:servedPort; servedPort equal to port, or 0,
// takes the entry away. False for a host that is empty or holds a character a libcurl entry
// cannot carry, or a port outside 1..65535.
bool QUILL_ConnectRedirects_Set(const std::string& host, int port, int servedPort);
// Empties the table.
void QUILL_ConnectRedirects_Clear();
// The table as libcurl's entries, "host:port:host:servedPort", by host, then port.
std::vector<std::string> QUILL_ConnectRedirects_Entries();
// Gives a libcurl easy handle (CURL*) the table (CURLOPT_CONNECT_TO; nothing set while it is
// empty). A libcurl result code: CURLE_OK (0) on success.
int QUILL_ConnectRedirects_Apply(void* handle);
