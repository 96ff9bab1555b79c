#pragma once
#include "files.h"
#include "firewall.h"
#include "library_loader.h"
#include "message_box.h"
#include "net_scan_window.h"
#include "registry.h"
#include "resources.h"
#include "scan_network.h"
#include "services.h"
#include "system_info.h"
#include "version_info.h"
#include "top_level_windows.h"
#include "waiting_window.h"

// Everything the program asks of Windows, one interface per thing it touches.
struct Platform {
    Registry& registry;
    ServiceManager& services;
    VersionInfoReader& versions;
    LibraryLoader& libraries;
    TopLevelWindows& windows;
    SystemInfo& system;
    FileSystem& files;
    MessageBoxes& messages;
    Firewall& firewall;
    ProgramResources& resources;
    WaitingWindow& waiting;
    ScanNetwork& network;
    NetScanWindow& netScanWindow;
};
