#pragma once
#include <type_traits>

#include "drives.h"
#include "files.h"
#include "firewall.h"
#include "hashing.h"
#include "http.h"
#include "library_loader.h"
#include "message_box.h"
#include "processes.h"
#include "message_pump.h"
#include "net_scan_window.h"
#include "registry.h"
#include "resources.h"
#include "scan_network.h"
#include "services.h"
#include "system_info.h"
#include "tcp_listeners.h"
#include "version_info.h"
#include "top_level_windows.h"
#include "waiting_window.h"
#include "log_files.h"
#include "session.h"
#include "program_waits.h"

// Every part of the platform, once: its kind (the interface) and its member
// name. The struct below and every way of assembling one are made from this
// list, so a new part is added here and nowhere else; whatever lacks an
// object of the new kind then fails to compile.
#define USTAWNIK_PLATFORM_PARTS(PART)        \
    PART(Registry, registry)                 \
    PART(ServiceManager, services)           \
    PART(VersionInfoReader, versions)        \
    PART(LibraryLoader, libraries)           \
    PART(TopLevelWindows, windows)           \
    PART(SystemInfo, system)                 \
    PART(FileSystem, files)                  \
    PART(MessageBoxes, messages)             \
    PART(Firewall, firewall)                 \
    PART(ProgramResources, resources)        \
    PART(WaitingWindow, waiting)             \
    PART(Processes, processes)               \
    PART(HttpClient, http)                   \
    PART(Drives, drives)                     \
    PART(Hashing, hashing)                   \
    PART(MessagePump, pump)                  \
    PART(ScanNetwork, network)               \
    PART(NetScanWindow, netScanWindow)       \
    PART(LogFiles, logFiles)                 \
    PART(Session, session)                   \
    PART(ProgramWaits, programWaits)         \
    PART(TcpListeners, listeners)

// Everything the program asks of Windows, one interface per thing it touches.
struct Platform {
#define USTAWNIK_PLATFORM_MEMBER(Kind, name) Kind& name;
    USTAWNIK_PLATFORM_PARTS(USTAWNIK_PLATFORM_MEMBER)
#undef USTAWNIK_PLATFORM_MEMBER

    // A platform whose every part comes from the first source that has one of
    // its kind: an object implementing that interface, or another Platform.
    // A kind that no source has is a compile error.
    template <typename... Sources>
    static Platform Of(Sources&... sources);

    // The same platform with `replacement` in place of each part whose
    // interface it implements (message boxes in front of the real ones, a
    // recorded progress window...).
    template <typename Replacement>
    Platform With(Replacement& replacement) const {
        return Of(replacement, *this);
    }
};

namespace platform_detail {
template <typename Kind>
Kind& PartOf(const Platform& platform) {
#define USTAWNIK_PLATFORM_PICK(K, name) \
    if constexpr (std::is_same_v<Kind, K>) return platform.name; else
    USTAWNIK_PLATFORM_PARTS(USTAWNIK_PLATFORM_PICK)
#undef USTAWNIK_PLATFORM_PICK
    static_assert(sizeof(Kind) == 0, "not a part of the platform");
}


template <typename Kind, typename First, typename... Rest>
Kind& FirstOf(First& first, Rest&... rest) {
    if constexpr (std::is_same_v<std::remove_const_t<First>, Platform>)
        return PartOf<Kind>(first);
    else if constexpr (std::is_base_of_v<Kind, First>)
        return first;
    else {
        static_assert(sizeof...(Rest) > 0, "no source provides this part of the platform");
        return FirstOf<Kind>(rest...);
    }
}
}  // namespace platform_detail

template <typename... Sources>
Platform Platform::Of(Sources&... sources) {
#define USTAWNIK_PLATFORM_FROM(Kind, name) platform_detail::FirstOf<Kind>(sources...),
    return Platform{USTAWNIK_PLATFORM_PARTS(USTAWNIK_PLATFORM_FROM)};
#undef USTAWNIK_PLATFORM_FROM
}
