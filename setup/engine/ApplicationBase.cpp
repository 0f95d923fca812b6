#include "setup/engine/ApplicationBase.h"

ApplicationBase::ApplicationBase() {
    ApplicationBase* none = nullptr;
    instance_.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

ApplicationBase::~ApplicationBase() {
    ApplicationBase* self = this;
    instance_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}
