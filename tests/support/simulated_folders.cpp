#include "tests/support/simulated_folders.h"

#include "platform/errors.h"

namespace {
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('\\', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

void Apply(SimulatedFolders::Node& node, SimulatedFolders::Maker maker) {
    node.trustedOwner = maker != SimulatedFolders::Maker::User;
    node.exactAccess = maker == SimulatedFolders::Maker::Program;
    node.othersMayChange = maker != SimulatedFolders::Maker::Program;
}

// The folder holding `node` and its name there, found by identity.
bool Locate(const std::shared_ptr<SimulatedFolders::Node>& in, const SimulatedFolders::Node* node,
            std::shared_ptr<SimulatedFolders::Node>& parent, std::string& name) {
    for (auto& [childName, child] : in->children) {
        if (child.get() == node) {
            parent = in;
            name = childName;
            return true;
        }
        if (child->linkTarget.empty() && Locate(child, node, parent, name)) return true;
    }
    return false;
}
}  // namespace

SimulatedFolders::SimulatedFolders() : root_(std::make_shared<Node>()) {}

class SimulatedFolders::Entry final : public HeldEntry {
public:
    Entry(SimulatedFolders& disk, std::shared_ptr<Node> node, std::string path)
        : disk_(disk), node_(std::move(node)), path_(std::move(path)) {}

    EntryFacts Facts() override {
        EntryFacts facts;
        facts.directory = node_->directory;
        facts.link = !node_->linkTarget.empty();
        facts.trustedOwner = node_->trustedOwner;
        facts.exactAccess = node_->exactAccess;
        facts.othersMayChange = node_->othersMayChange;
        return facts;
    }

    std::vector<std::string> ChildNames() override {
        std::vector<std::string> names;
        for (const auto& [name, child] : node_->children) names.push_back(name);
        return names;
    }

    std::unique_ptr<HeldEntry> OpenChild(const std::string& name) override {
        const auto it = node_->children.find(name);
        if (it == node_->children.end()) return nullptr;
        auto entry = std::make_unique<Entry>(disk_, it->second, path_ + "\\" + name);
        if (disk_.afterOpen) disk_.afterOpen(path_ + "\\" + name);
        return entry;
    }

    std::unique_ptr<HeldEntry> CreateChildFolder(const std::string& name) override {
        if (node_->children.count(name)) return nullptr;
        auto made = std::make_shared<Node>();
        node_->children[name] = made;
        disk_.changes.push_back("Create " + path_ + "\\" + name);
        return std::make_unique<Entry>(disk_, made, path_ + "\\" + name);
    }

    void SetExpectedAccess() override {
        disk_.changes.push_back("Access " + path_);
        if (!disk_.keepsAccessLists) return;
        node_->trustedOwner = true;
        node_->exactAccess = true;
        node_->othersMayChange = false;
    }

    bool MoveInto(HeldEntry& parent, const std::string& name) override {
        auto& folder = static_cast<Entry&>(parent);
        if (folder.node_->children.count(name)) return false;
        std::shared_ptr<Node> from;
        std::string oldName;
        if (!Locate(disk_.root_, node_.get(), from, oldName)) throw PlatformError("Nie można odnaleźć " + path_);
        from->children.erase(oldName);
        folder.node_->children[name] = node_;
        disk_.changes.push_back("Move " + path_ + " -> " + name);
        return true;
    }

    void Delete() override {
        if (node_->directory && node_->linkTarget.empty() && !node_->children.empty())
            throw PlatformError("Folder nie jest pusty: " + path_);
        std::shared_ptr<Node> from;
        std::string name;
        if (!Locate(disk_.root_, node_.get(), from, name)) throw PlatformError("Nie można odnaleźć " + path_);
        from->children.erase(name);
        disk_.changes.push_back("Delete " + path_);
    }

private:
    SimulatedFolders& disk_;
    std::shared_ptr<Node> node_;
    std::string path_;
};

SimulatedFolders::Node& SimulatedFolders::Put(const std::string& path, std::shared_ptr<Node> node) {
    const std::vector<std::string> parts = Parts(path);
    Node* at = root_.get();
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        auto& child = at->children[parts[i]];
        if (!child) child = std::make_shared<Node>();
        at = child.get();
    }
    at->children[parts.back()] = node;
    return *node;
}

SimulatedFolders::Node& SimulatedFolders::Folder(const std::string& path, Maker maker) {
    if (Node* existing = Find(path)) {
        Apply(*existing, maker);
        return *existing;
    }
    auto node = std::make_shared<Node>();
    Apply(*node, maker);
    return Put(path, node);
}

SimulatedFolders::Node& SimulatedFolders::File(const std::string& path, const std::string& contents, Maker maker) {
    auto node = std::make_shared<Node>();
    node->directory = false;
    node->contents = contents;
    Apply(*node, maker);
    return Put(path, node);
}

SimulatedFolders::Node& SimulatedFolders::Link(const std::string& path, const std::string& target, Maker maker) {
    auto node = std::make_shared<Node>();
    node->linkTarget = target;
    Apply(*node, maker);
    return Put(path, node);
}

SimulatedFolders::Node* SimulatedFolders::Find(const std::string& path) {
    const std::vector<std::string> parts = Parts(path);
    Node* at = root_.get();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto it = at->children.find(parts[i]);
        if (it == at->children.end()) return nullptr;
        at = it->second.get();
    }
    return at;
}

void SimulatedFolders::Rename(const std::string& from, const std::string& to) {
    const std::size_t slash = from.find_last_of('\\');
    Node* parent = Find(from.substr(0, slash));
    auto node = parent->children.at(from.substr(slash + 1));
    parent->children.erase(from.substr(slash + 1));
    Put(to, node);
}

std::vector<std::string> SimulatedFolders::Names(const std::string& folder) {
    std::vector<std::string> names;
    if (Node* node = Find(folder))
        for (const auto& [name, child] : node->children) names.push_back(name);
    return names;
}

std::unique_ptr<HeldEntry> SimulatedFolders::OpenParent(const std::string& folder) {
    const std::vector<std::string> parts = Parts(folder);
    std::shared_ptr<Node> at = root_;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto it = at->children.find(parts[i]);
        if (it == at->children.end()) throw PlatformError("Nie można odnaleźć folderu \"" + folder + "\".");
        at = it->second;
        if (!at->linkTarget.empty() || !at->directory)
            throw PlatformError("Folder nadrzędny jest dowiązaniem do innego miejsca \"" + folder + "\".");
    }
    return std::make_unique<Entry>(*this, at, folder);
}
