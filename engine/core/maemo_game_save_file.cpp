#include "engine/core/maemo_game_save_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/application_title.h"
#include "engine/core/report.h"
#include "engine/core/safe_save.h"

namespace Voke {

namespace {

// Creates `dir` and its missing parents, owner-only. True when it exists as a
// folder afterwards.
bool MakeFolders(const NarrowString& dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENOENT) return false;
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const NarrowString prefix = dir.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == NarrowString::npos) break;
    }
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The save folder as this process holds it, for every thread that saves
// (main, loader), under g_folderMutex.
std::mutex g_folderMutex;
FolderLock g_folderLock;
NarrowString g_folder;
// Set once another process holds the save folder; read without the mutex.
std::atomic<bool> g_writesRefused{false};
// Whether the last save's failure has been reported (and none has
// succeeded since).
std::atomic<bool> g_failureReported{false};

// Refuses every write from now on (until the next claim), and says so.
void RefuseWrites()
{
    g_writesRefused = true;
    char process[32] = "";
    if (g_folderLock.Holder() > 0) std::snprintf(process, sizeof(process), " (process %d)", g_folderLock.Holder());
    ReportError("save: settings and scores will not be kept: the folder \"%s\" is in use by another copy of the "
                "game%s",
                g_folder.c_str(), process);
}

// Whether this process may write into the save folder now. The lock binds
// only while the file it holds is the folder's lock file: deleted, or the
// folder renamed or replaced, another copy may have locked a new one since.
// Then it is taken again; where another copy has it, nothing is written.
bool MayWrite()
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (g_writesRefused) return false;
    if (g_folderLock.GetState() != FolderLock::State::kHeld || g_folderLock.StillHeld()) return true;
    if (g_folderLock.Take(g_folder) != FolderLock::State::kInUse) return true;
    RefuseWrites();
    return false;
}

// One line for a save that failed, then none until a save has succeeded.
void ReportSave(const NarrowString& path, bool saved)
{
    const int error = errno;
    if (saved) {
        g_failureReported = false;
    } else if (!g_failureReported.exchange(true)) {
        ReportError("save: \"%s\" was not saved (%s); the file is left as it was", path.c_str(),
                    error ? std::strerror(error) : "a write fell short");
    }
}

}  // namespace

MaemoGameSaveFile::~MaemoGameSaveFile() { Close(); }

NarrowString MaemoGameSaveFile::BuildPath(const char* name)
{
    NarrowString base;
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    // Only an absolute XDG_CONFIG_HOME counts: a relative one would put the
    // saves wherever the program runs (its own folder).
    if (config && *config == '/') {
        base = config;
    } else if (home && *home) {
        base = home;
        base += "/.config";
    } else {
        return NarrowString();
    }
    return base + "/" + ApplicationTitle + "/" + name;
}

int MaemoGameSaveFile::CheckWritable(const char* name, NarrowString& folder)
{
    folder = BuildPath(name);
    if (folder.empty()) return ENOENT;
    // The nearest part of the path that exists decides: the folder itself,
    // or the parent in which a save would create the missing ones.
    NarrowString existing = folder;
    for (;;) {
        struct stat st;
        if (stat(existing.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            return access(existing.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
        }
        const int error = errno;
        // (The working folder or the root gone: nothing is left to climb.)
        if (error != ENOENT || existing == "." || existing == "/") return error;
        const size_t slash = existing.rfind('/');
        if (slash == NarrowString::npos)
            existing = ".";
        else
            existing.resize(slash == 0 ? 1 : slash);
    }
}

FolderLock::State MaemoGameSaveFile::ClaimFolder(const char* name, int& holder)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    holder = 0;
    g_writesRefused = false;
    g_folderLock.Release();
    g_folder = BuildPath(name);
    while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
    if (g_folder.empty() || !MakeFolders(g_folder)) return FolderLock::State::kUnavailable;
    const FolderLock::State state = g_folderLock.Take(g_folder);
    if (state == FolderLock::State::kInUse) {
        holder = g_folderLock.Holder();
        RefuseWrites();
    }
    return state;
}

bool MaemoGameSaveFile::OpenRead(const char* name)
{
    Close();
    const NarrowString full = BuildPath(name);
    return !full.empty() && PosixFile::OpenRead(full.c_str());
}

bool MaemoGameSaveFile::OpenWrite(const char* name)
{
    Close();
    const NarrowString full = BuildPath(name);
    const size_t slash = full.rfind('/');
    if (full.empty() || slash == NarrowString::npos || slash == full.size() - 1) return false;
    // A copy that keeps nothing makes nothing. The save's folders are made
    // before the lock is looked at: a save folder moved away is made anew.
    if (g_writesRefused || (slash > 0 && !MakeFolders(full.substr(0, slash))) || !MayWrite()) return false;
    m_file = SafeSave::Begin(full);
    if (!m_file) {
        ReportSave(full, false);
        return false;
    }
    m_target = full;
    m_writeFailed = false;
    return true;
}

int MaemoGameSaveFile::Write(const void* buffer, int bytes)
{
    const int written = PosixFile::Write(buffer, bytes);
    if (bytes > 0 && written != bytes) m_writeFailed = true;
    return written;
}

bool MaemoGameSaveFile::Close()
{
    if (m_target.empty()) return PosixFile::Close();
    MarkFileActivity();
    FILE* file = m_file;
    m_file = nullptr;
    const NarrowString target = std::move(m_target);
    m_target.clear();
    const bool saved = SafeSave::Finish(file, target, !m_writeFailed);
    ReportSave(target, saved);
    return saved;
}

}  // namespace Voke
