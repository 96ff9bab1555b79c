#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/protected_folder.h"

// A disk as the administrators' folders see it: who made each entry, what its
// access list allows, links, read-only files. Entries are held as handles
// are: an entry opened stays the same entry whatever happens to its name
// afterwards, which `afterOpen` lets a test do between two steps.
class SimulatedFolders final : public FolderHandles {
public:
    struct Node {
        bool directory = true;
        std::string linkTarget;  // not empty: a junction or link to that path, never followed
        bool trustedOwner = true;
        bool exactAccess = true;
        bool othersMayChange = false;
        bool readOnly = false;
        std::string contents;
        std::map<std::string, std::shared_ptr<Node>> children;
    };
    // Who made an existing entry, and so what it allows.
    enum class Maker {
        Program,        // the protected list, the administrators' owner
        Administrator,  // an administrator's, inheriting "users may create files"
        User,           // a user's own: the maker keeps every right
    };

    SimulatedFolders();

    // A system that reads back its own default list whatever is set (Wine).
    bool keepsAccessLists = true;
    // Every change made: "Create PATH", "Access PATH", "Move PATH -> NAME",
    // "Delete PATH".
    std::vector<std::string> changes;
    // Runs after each entry is opened by name, with its path: a user racing
    // the program (renaming it, planting a link in its place).
    std::function<void(const std::string&)> afterOpen;

    // Building a state; the folders above are made as the program's.
    Node& Folder(const std::string& path, Maker maker = Maker::Program);
    Node& File(const std::string& path, const std::string& contents, Maker maker = Maker::User);
    Node& Link(const std::string& path, const std::string& target, Maker maker = Maker::User);
    // The entry under that name, links not followed; nullptr when none.
    Node* Find(const std::string& path);
    // Moves the entry under another name, as a user with the rights would.
    void Rename(const std::string& from, const std::string& to);
    std::vector<std::string> Names(const std::string& folder);

    std::unique_ptr<HeldEntry> OpenParent(const std::string& folder) override;

private:
    class Entry;
    Node& Put(const std::string& path, std::shared_ptr<Node> node);
    std::shared_ptr<Node> root_;
};
