#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/log_files.h"

// What an entry is, read through its open handle (never through its name,
// which may lead elsewhere by the time it is used).
struct EntryFacts {
    bool directory = false;
    // A junction, a symbolic link or any other reparse point: never followed.
    bool link = false;
    // Its owner is the administrators, SYSTEM or the account the program runs as.
    bool trustedOwner = false;
    // Owner, protection and access list are exactly the administrators'
    // folder's own (Administrators and SYSTEM full control, Users read,
    // nothing inherited).
    bool exactAccess = false;
    // Someone other than the administrators, SYSTEM or the program's account
    // may write, add, delete or change its access list.
    bool othersMayChange = true;
};

// One folder or file held open as itself: a link is opened as the link.
// Every step goes through the handle, and children are opened relative to it.
// PlatformError with the system's text when a step fails.
class HeldEntry {
public:
    virtual ~HeldEntry() = default;
    virtual EntryFacts Facts() = 0;
    // The names of the entries in this folder, as listed through the handle.
    virtual std::vector<std::string> ChildNames() = 0;
    // The entry of that name in this folder, opened without following a
    // link; nullptr when there is none (any more).
    virtual std::unique_ptr<HeldEntry> OpenChild(const std::string& name) = 0;
    // A new folder of that name with the administrators' own access list;
    // nullptr when the name is taken.
    virtual std::unique_ptr<HeldEntry> CreateChildFolder(const std::string& name) = 0;
    // Owner Administrators and the protected access list, set on the handle.
    virtual void SetExpectedAccess() = 0;
    // Renames the entry itself (a link stays a link) to `name` inside
    // `parent`; false when that name is taken.
    virtual bool MoveInto(HeldEntry& parent, const std::string& name) = 0;
    // Deletes the entry itself once its handle closes, a read-only one too;
    // a folder must be empty by then.
    virtual void Delete() = 0;
};

// Where the administrators' folders are opened from.
class FolderHandles {
public:
    virtual ~FolderHandles() = default;
    // The existing folder that holds the protected one, held open. Raises
    // when it or any folder above it is a link or junction, or lies on a
    // network volume.
    virtual std::unique_ptr<HeldEntry> OpenParent(const std::string& folder) = 0;
};

// Makes `path` a folder only administrators can change. A missing folder is
// made with the protected access list. An existing one that someone else
// owns (or a link in its place) is never adopted: it is moved aside as it
// is, and a new one made. One of a trusted owner whose access list differs
// gets the protected one again; with RemoveContents it is emptied too.
void PrepareProtectedFolder(FolderHandles& handles, const std::string& path, ForeignFolder wrongAccess);

// Deletes everything inside the open folder through handles: links as links,
// read-only files too. Deeper than 64 folders is refused.
void RemoveFolderContents(HeldEntry& folder, const std::string& path);
