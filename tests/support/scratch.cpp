/*
 * Gives tests throwaway directories, guards over process-wide state, whole-file access, shell
 * command runs and paths to built programs. The guards take the old state in the constructor and
 * put it back in the destructor, so nested ones must end in reverse order. Working directory and
 * environment belong to the whole process, so a guard is felt by other threads too. A command run
 * builds on the other helpers: it quotes its paths, captures output in a scratch directory of its
 * own and decodes the wait status.
 */
#include "scratch.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
    std::string tmpl = (fs::temp_directory_path() / "talvex-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in NUL;
    // path is read from buf afterwards, not from tmpl.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path = buf.data();
}

scratch_dir::~scratch_dir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string scratch_dir::at(const std::string& relative) const { return (path / relative).string(); }

// saved is filled before the body changes directory. If the change throws, no destructor runs and
// none is needed.
cwd_guard::cwd_guard(const fs::path& to) : saved(fs::current_path()) { fs::current_path(to); }
cwd_guard::~cwd_guard() {
    std::error_code ec;
    fs::current_path(saved, ec);
}

env_guard::env_guard(const std::string& n, const std::string& value) : name(n) {
    // The old value is copied before setenv, which may invalidate the pointer getenv gave. had
    // tells an unset variable from one set to an empty text.
    const char* v = std::getenv(name.c_str());
    had = v != nullptr;
    if (had) old = v;
    setenv(name.c_str(), value.c_str(), 1);
}
env_guard::~env_guard() {
    if (had)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Unlike read_file, gives "" for a file that cannot be opened: when the cd in run_command fails,
// the capture files are never created.
static std::string slurp_and_remove(const std::string& path) {
    std::string text;
    std::ifstream f(path, std::ios::binary);
    if (f) {
        std::ostringstream s;
        s << f.rdbuf();
        text = s.str();
    }
    std::remove(path.c_str());
    return text;
}

std::string shell_quote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        // Only the quote itself is special inside single quotes, so it closes the text, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

int run_command(const std::string& command, const std::string& dir, std::string* out, std::string* err) {
    scratch_dir capture;
    std::string out_path = capture.at("stdout"), err_path = capture.at("stderr");
    // command goes in unquoted, so shell syntax works in it; the parentheses make the redirections
    // cover all of it, as both parts of "a; b".
    std::string full = "cd " + shell_quote(dir) + " && ( " + command + " ) >" + shell_quote(out_path) +
                       " 2>" + shell_quote(err_path) + " </dev/null";
    int status = std::system(full.c_str());
    if (out) *out = slurp_and_remove(out_path);
    if (err) *err = slurp_and_remove(err_path);
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

/* ---- Built programs, for any user ---- */

namespace {

// True when a user other than root may reach path: every folder above it searchable by
// all (a checkout in /root or in a folder of mode 0700 is not).
bool reachable_by_anyone(const fs::path& path) {
    fs::path at = fs::absolute(path);
    // Starts at the parent, so the mode of the file itself does not count. For /root/build/x it
    // looks at /root/build, then /root, and stops at the first folder without the search bit for
    // others.
    for (fs::path dir = at.parent_path();; dir = dir.parent_path()) {
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (dir == dir.root_path()) return true;
    }
}

// The programs copied, as they are built, to a folder every user can reach, for the
// tests that run one as another user (setpriv) from a build that user cannot reach. The
// folder goes with the test program (not with a child made by fork).
struct reachable_copies {
    fs::path dir;
    pid_t owner = getpid();
    std::vector<std::string> copied;
    ~reachable_copies() {
        std::error_code ec;
        // A forked child that calls exit() runs this destructor on its inherited object; its pid
        // differs from owner, so the parent keeps its copies.
        if (!dir.empty() && getpid() == owner) fs::remove_all(dir, ec);
    }
    std::string of(const std::string& name) {
        if (dir.empty()) {
            std::string tmpl = "/tmp/talvex-bin-XXXXXX";
            if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
            dir = tmpl;
            // mkdtemp makes the folder with mode 0700, which would shut out the very users the
            // copies are for.
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        }
        const fs::path copy = dir / name;
        // A name is copied once; later calls give the same path and leave a copy that may be
        // running untouched.
        if (std::find(copied.begin(), copied.end(), name) == copied.end()) {
            fs::copy_file(fs::path(TALVEX_BIN_DIR) / name, copy, fs::copy_options::overwrite_existing);
            fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
            copied.push_back(name);
        }
        return copy.string();
    }
};

}  // namespace

std::string bin_path(const std::string& name) {
    const std::string built = std::string(TALVEX_BIN_DIR) + "/" + name;
    // Decided by the first name asked for and kept for all: only the folders above count, and
    // programs directly in the build folder share them.
    static const bool reachable = reachable_by_anyone(built);
    if (reachable || !fs::exists(built)) return built;
    static reachable_copies copies;
    return copies.of(name);
}
std::string source_path(const std::string& relative) { return std::string(TALVEX_SOURCE_DIR) + "/" + relative; }

std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t stop = text.find(end, at);
        // end must not be empty, or at would not advance. "a\n\nb" gives "a", "", "b"; after "a\n"
        // at equals the size, so no empty line follows.
        if (stop == std::string::npos) stop = text.size();
        lines.push_back(text.substr(at, stop - at));
        at = stop + end.size();
    }
    return lines;
}

std::string name_from(const std::string& text) {
    std::string name;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
    return name.empty() ? "None" : name;
}

bool locale_installed(const std::string& name) {
    locale_t l = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (!l) return false;
    freelocale(l);
    return true;
}
