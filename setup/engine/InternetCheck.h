#pragma once
// The programs' internet check, the same on both platforms: an HTTP GET of the root page of the
// maker's internet-check host, which says "The answer is 42" when the computer reaches the internet
// through the router. Up to two probes of 5 seconds each, the DNS cache of the connection to the
// router flushed after each failed one (through the router object, so on the Mac by the daemon);
// every problem counts as "not connected".
#include <cstddef>
#include <cstdint>
#include <string>

#include "sxi/core/String.h"

// The text the check host's root page carries.
extern const char kInternetAnswer[];

// Looks for the answer in a body that arrives in pieces: the tail of each piece is carried into the
// next, so the text is found however the pieces split it and whatever follows it.
class InternetAnswerScanner {
public:
    void Feed(const char* data, size_t length);
    bool Found() const { return found_; }

private:
    std::string tail_;
    bool found_ = false;
};

// The host the check asks: the debug key's "InternetCheckHostOverride" (a host, or host:port) when
// it is not empty, else the maker's internet-check host.
Sxi::String GetInternetCheckHost();

// One probe: true when the root page answered 200 with the answer in its body.
bool ProbeInternetOnce();

// 0 when the internet answers, 1 when it does not.
int32_t CheckInternetConnection();
