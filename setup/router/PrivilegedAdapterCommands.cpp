/*
 * Holds the installed helper in one atomic pointer: Install replaces it and Installed reads it,
 * with null meaning none.
 */
#include "setup/router/PrivilegedAdapterCommands.h"

#include <atomic>

namespace {
std::atomic<PrivilegedAdapterCommands*> g_privilegedCommands{nullptr};
}  // namespace

PrivilegedAdapterCommands* PrivilegedAdapterCommands::Installed() { return g_privilegedCommands.load(); }

void PrivilegedAdapterCommands::Install(PrivilegedAdapterCommands* commands) { g_privilegedCommands.store(commands); }
