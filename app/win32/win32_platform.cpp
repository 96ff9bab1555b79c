#include "app/win32/win32_platform.h"

#include "netscan/win32/net_scan_dialog.h"

#include "platform/win32/files_win32.h"
#include "platform/win32/drives_win32.h"
#include "platform/win32/firewall_win32.h"
#include "platform/win32/hashing_win32.h"
#include "platform/win32/http_win32.h"
#include "platform/win32/library_loader_win32.h"
#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/message_pump_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/resources_win32.h"
#include "platform/win32/scan_network_win32.h"
#include "platform/win32/services_win32.h"
#include "platform/win32/system_info_win32.h"
#include "platform/win32/tcp_listeners_win32.h"
#include "platform/win32/top_level_windows_win32.h"
#include "platform/win32/version_info_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/log_files_win32.h"
#include "platform/win32/session_win32.h"
#include "platform/win32/program_waits_win32.h"
#include "installer/win32/waiting_window_win32.h"

struct Win32Platform::Parts {
    Win32Registry registry;
    Win32ServiceManager services;
    Win32VersionInfoReader versions;
    Win32LibraryLoader libraries;
    Win32TopLevelWindows windows;
    Win32SystemInfo system;
    Win32FileSystem files;
    Win32MessageBoxes messages;
    Win32Firewall firewall;
    Win32ProgramResources resources;
    Win32WaitingWindow waiting;
    Win32Processes processes;
    Win32HttpClient http;
    Win32Drives drives;
    Win32Hashing hashing;
    Win32MessagePump pump;
    Win32ScanNetwork network;
    Win32NetScanWindow netScanWindow{messages};
    Win32LogFiles logFiles;
    Win32Session session;
    Win32ProgramWaits programWaits;
    Win32TcpListeners listeners;
};

Win32Platform::Win32Platform()
    : parts_(std::make_unique<Parts>()),
      platform_(std::make_unique<Platform>(Platform::Of(
          parts_->registry, parts_->services, parts_->versions, parts_->libraries, parts_->windows,
          parts_->system, parts_->files, parts_->messages, parts_->firewall, parts_->resources,
          parts_->waiting, parts_->processes, parts_->http, parts_->drives, parts_->hashing,
          parts_->pump, parts_->network, parts_->netScanWindow, parts_->logFiles, parts_->session,
          parts_->programWaits, parts_->listeners))) {}

Win32Platform::~Win32Platform() = default;
