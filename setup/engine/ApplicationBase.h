#pragma once
// ApplicationBase: the one application object of a program, alive from the program's start-up to
// its end. Each platform's application class derives from it. So far it holds what the platform
// library relies on, the program's log; settings, the command line, single-instance handling and
// the languages join it as the engine grows.
//
// Instance and Log are defined here, in the header, so that library code that writes to the
// application's log (the protocol client's HmacSha1) needs only this header and no link to the
// engine.
#include <atomic>

#include "sxi/core/LogFile.h"

class ApplicationBase {
public:
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // The running application, or null before it is made and after it is gone.
    static ApplicationBase* Instance() { return instance_.load(std::memory_order_acquire); }

    // The program's log (the null LogFile, which writes nothing, until one is set).
    const Sxi::LogFile& Log() const { return log_; }
    void SetLog(const Sxi::LogFile& log) { log_ = log; }

protected:
    // The first application object made becomes the instance; a second one never does.
    ApplicationBase();
    virtual ~ApplicationBase();

private:
    inline static std::atomic<ApplicationBase*> instance_{nullptr};
    Sxi::LogFile log_;
};
