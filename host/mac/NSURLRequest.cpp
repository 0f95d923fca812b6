#include "host/mac/NSURLRequest.h"

NSURLRequest::NSURLRequest(CFURLRef url) : url_(url) {
    if (url_) url_->retain();
}

NSURLRequest::~NSURLRequest() {
    if (url_) url_->release();
}

NSURLRequest* NSURLRequest::requestWithURL(CFURLRef url) {
    auto* request = new NSURLRequest(url);
    request->autorelease();
    return request;
}

std::string hostmac::UrlText(CFURLRef url) {
    if (!url) return {};
    if (!url->Address().empty()) return url->Address();
    return "file://" + url->Path();
}
