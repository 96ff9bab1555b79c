#pragma once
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
#include "shell.h"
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
    Processes& processes;
    HttpClient& http;
    Shell& shell;
    Drives& drives;
    Hashing& hashing;
    MessagePump& pump;
    ScanNetwork& network;
    NetScanWindow& netScanWindow;

    // The same platform with other message boxes in front of its own; a new
    // member above belongs here too.
    Platform WithMessages(MessageBoxes& boxes) const {
        return Platform{registry, services, versions, libraries, windows, system, files, boxes, firewall,
                        resources, waiting, processes, http, shell, drives, hashing, pump, network,
                        netScanWindow};
    }
};
