#include "platform/protected_folder.h"

#include "platform/errors.h"

namespace {
// Each pass makes the folder or moves aside what stands in its way; an entry
// that keeps coming back under the name is somebody at work against it.
constexpr int MakeAttempts = 3;
constexpr int MoveAsideNames = 20;
constexpr int DeepestFolder = 64;

void MoveAside(HeldEntry& parent, HeldEntry& entry, const std::string& name, const std::string& path) {
    for (int n = 1; n <= MoveAsideNames; ++n)
        if (entry.MoveInto(parent, name + ".obcy-" + std::to_string(n))) return;
    throw PlatformError("Nie można odsunąć folderu \"" + path +
                        "\" utworzonego przez innego użytkownika: zajęte są wszystkie nazwy \"" + name + ".obcy-N\".");
}

void RemoveContents(HeldEntry& folder, const std::string& path, int depth) {
    if (depth > DeepestFolder)
        throw PlatformError("Folder \"" + path + "\" jest zagnieżdżony zbyt głęboko, by go opróżnić.");
    for (const std::string& name : folder.ChildNames()) {
        const std::unique_ptr<HeldEntry> child = folder.OpenChild(name);
        if (!child) continue;
        const EntryFacts facts = child->Facts();
        if (facts.directory && !facts.link) RemoveContents(*child, path + "\\" + name, depth + 1);
        child->Delete();
    }
}
}  // namespace

void RemoveFolderContents(HeldEntry& folder, const std::string& path) { RemoveContents(folder, path, 0); }

void PrepareProtectedFolder(FolderHandles& handles, const std::string& path, ForeignFolder wrongAccess) {
    const std::size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 == path.size())
        throw PlatformError("Nieprawidłowa ścieżka folderu \"" + path + "\".");
    const std::string name = path.substr(slash + 1);
    const std::unique_ptr<HeldEntry> parent = handles.OpenParent(path.substr(0, slash));
    for (int attempt = 0; attempt < MakeAttempts; ++attempt) {
        if (parent->CreateChildFolder(name)) return;
        const std::unique_ptr<HeldEntry> folder = parent->OpenChild(name);
        if (!folder) continue;  // gone between the two: made anew
        const EntryFacts found = folder->Facts();
        // Any user may make folders (and links) in the machine's data folder:
        // whatever such a user made keeps its maker's rights however its
        // access list is set, so it is never taken over.
        if (!found.trustedOwner) {
            MoveAside(*parent, *folder, name, path);
            continue;
        }
        if (found.link || !found.directory)
            throw PlatformError("To nie jest zwykły folder \"" + path + "\".");
        if (found.exactAccess) return;
        // An administrator's folder inheriting "users may create files" from
        // its parent: what a user may have put inside goes with the list.
        folder->SetExpectedAccess();
        const EntryFacts now = folder->Facts();
        if (!now.exactAccess) {
            // A system that keeps no access list of its own reads back its
            // default; acceptable only when that lets nobody else write.
            if (now.othersMayChange)
                throw PlatformError("Nie można ustawić uprawnień folderu \"" + path +
                                    "\": inni użytkownicy nadal mogą go zmieniać.");
            return;
        }
        if (wrongAccess == ForeignFolder::RemoveContents) RemoveFolderContents(*folder, path);
        return;
    }
    throw PlatformError("Nie można utworzyć folderu \"" + path + "\": coś innego wciąż pojawia się pod tą nazwą.");
}
