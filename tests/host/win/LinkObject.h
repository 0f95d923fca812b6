#pragma once
// A shell link object of the Windows stand-in with its file interface, both released when it goes.
// The thread must have initialised COM.
#include "host/win/shelllink.h"

namespace hostwintest {

class LinkObject {
public:
    LinkObject() {
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link_))))
            link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_));
    }
    ~LinkObject() {
        if (file_) file_->Release();
        if (link_) link_->Release();
    }
    LinkObject(const LinkObject&) = delete;
    LinkObject& operator=(const LinkObject&) = delete;

    bool ok() const { return link_ && file_; }
    IShellLinkW* operator->() const { return link_; }
    IPersistFile* File() const { return file_; }

private:
    IShellLinkW* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

}  // namespace hostwintest
