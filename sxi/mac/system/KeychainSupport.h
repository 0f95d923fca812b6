#pragma once
// What the keychain code shares inside the Mac half.
#include <cstdint>
#include <string>

namespace Sxi::MacOsX {

// The login user's name: getlogin, or the console user when that names root or nobody.
std::string LoginName();

// For its lifetime the calling thread acts as a user (its own identity; the other threads keep the
// process's). Nothing changes when the thread is that user already; Ok is false when the switch was
// refused.
class ThreadUser {
public:
    explicit ThreadUser(uint32_t uid);
    ~ThreadUser();
    ThreadUser(const ThreadUser&) = delete;
    ThreadUser& operator=(const ThreadUser&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = true;
    bool switched_ = false;
};

}  // namespace Sxi::MacOsX
