#include "platform/win32/win32_platform.h"

#include "netscan/win32/net_scan_dialog.h"

#include "platform/win32/files_win32.h"
#include "platform/win32/firewall_win32.h"
#include "platform/win32/library_loader_win32.h"
#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/resources_win32.h"
#include "platform/win32/scan_network_win32.h"
#include "platform/win32/services_win32.h"
#include "platform/win32/system_info_win32.h"
#include "platform/win32/top_level_windows_win32.h"
#include "platform/win32/version_info_win32.h"

namespace {
// Until the progress window has a view, long operations run without one.
class NoWaitingWindow final : public WaitingWindow {
public:
    void Show(const std::string&, bool) override {}
    void SetProgress(int) override {}
    void Hide() override {}
};
}  // namespace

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
    NoWaitingWindow waiting;
    Win32ScanNetwork network;
    Win32NetScanWindow netScanWindow{messages};
};

Win32Platform::Win32Platform()
    : parts_(std::make_unique<Parts>()),
      platform_(std::make_unique<Platform>(Platform{parts_->registry, parts_->services, parts_->versions,
                                                    parts_->libraries, parts_->windows, parts_->system,
                                                    parts_->files, parts_->messages, parts_->firewall,
                                                    parts_->resources, parts_->waiting, parts_->network,
                                                    parts_->netScanWindow})) {}

Win32Platform::~Win32Platform() = default;
