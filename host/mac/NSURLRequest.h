#pragma once
// NSURLRequest: what a web view is asked to load, an address and nothing else.
// Kept from the platform: requestWithURL: keeps the address (retained, nil allowed) and answers it
// from URL.
// Not kept: cache policies, time-outs, headers, bodies, methods other than GET.
#include "host/mac/types.h"

#include "host/mac/CFURL.h"

class NSURLRequest : public NSObject {
public:
    // +[NSURLRequest requestWithURL:]: autoreleased.
    static NSURLRequest* requestWithURL(CFURLRef url);
    CFURLRef URL() const { return url_; }

protected:
    ~NSURLRequest() override;

private:
    explicit NSURLRequest(CFURLRef url);
    CFURLRef url_;  // retained
};

namespace hostmac {

// An address URL's text; a file URL as "file://" and its path; empty for nil.
std::string UrlText(CFURLRef url);

}  // namespace hostmac
