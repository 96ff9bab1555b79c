#pragma once
#include "platform/platform.h"

// The platform as code that must change nothing sees it: only the parts and
// calls that read. A write through it does not compile, so a reading that
// gains one is caught by the build, not by a wrapper's promise.
struct PlatformView {
    RegistryReader& registry;
    ServiceStatusReader& services;
    VersionInfoReader& versions;
    LibraryLoader& libraries;
    WindowFinder& windows;
    SystemInfo& system;
    FileReader& files;
    FirewallReader& firewall;
    TcpListeners& listeners;

    // Every reading part of a whole platform.
    PlatformView(const Platform& p)  // NOLINT: a platform is always readable
        : registry(p.registry), services(p.services), versions(p.versions), libraries(p.libraries),
          windows(p.windows), system(p.system), files(p.files), firewall(p.firewall), listeners(p.listeners) {}
};
