// The Verbolo program file. It holds nothing of Qt: the commands
// `Verbolo --translate-selection` and `--translate-clipboard` only hand the
// request to the running Verbolo over the session bus (which starts one when
// none runs), and a program that loads the window's libraries first spends
// most of its time loading them. Everything else runs the program itself,
// libverbolo_main.so, found beside this file (the build tree) or in the
// module folder (installed), whose VerboloMain is the program's main. A
// command no Verbolo on the bus can take is left to it too: it starts a
// Verbolo of its own to do the command.

#include "launcher/busforward.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#ifndef VERBOLO_BIN_TO_MODULE_DIR
#define VERBOLO_BIN_TO_MODULE_DIR "../lib/verbolo"
#endif

namespace {

constexpr const char* kModule = "libverbolo_main.so";

// The folder of this program file.
std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string file(path, size_t(n));
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

int RunProgram(int argc, char* argv[])
{
    const std::string folder = ProgramFolder();
    std::string tried;
    for (const std::string& candidate : {folder + "/" + kModule, folder + "/" VERBOLO_BIN_TO_MODULE_DIR "/" + kModule}) {
        if (access(candidate.c_str(), R_OK) != 0) {
            tried += tried.empty() ? candidate : ", " + candidate;
            continue;
        }
        void* module = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_GLOBAL);
        if (!module) {
            std::fprintf(stderr, "Verbolo: cannot load %s: %s\n", candidate.c_str(), dlerror());
            return 1;
        }
        using Main = int (*)(int, char*[]);
        auto run = reinterpret_cast<Main>(dlsym(module, "VerboloMain"));
        if (!run) {
            std::fprintf(stderr, "Verbolo: %s is not Verbolo's program module\n", candidate.c_str());
            return 1;
        }
        return run(argc, argv);
    }
    std::fprintf(stderr, "Verbolo: the program module is missing (looked for %s)\n", tried.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const char* method = verbolo::DoorMethodForArguments(argc, argv)) {
        std::string error;
        switch (verbolo::ForwardToDoor(method, &error)) {
        case verbolo::Forwarded::Done:
            return 0;
        case verbolo::Forwarded::Failed:
            std::fprintf(stderr, "Verbolo: %s\n", error.c_str());
            return 1;
        case verbolo::Forwarded::NotRunning:
            break;
        }
    }
    return RunProgram(argc, argv);
}
