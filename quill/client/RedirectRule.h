#pragma once
// Whether the transport follows a redirect a server answered with: only within the request's own
// origin (scheme, host with its zone, and port, the port being the scheme's default where none is
// written), so that a request's credentials never go to another host, port or scheme; a target
// that is neither HTTP nor HTTPS fails like libcurl's own following. `from` is the URL asked and
// `to` the target as libcurl gives it (the reply's Location resolved against `from`); a URL that
// does not parse is refused.

enum class QUILL_RedirectDecision { kFollow, kRefuse, kUnsupported };

QUILL_RedirectDecision QUILL_DecideRedirect(const char* from, const char* to);
