// replay_main.cpp: runs a fuzz target once over given files and directories
// (each file one input, directories in name order), as libFuzzer would
// replay them, for builds without libFuzzer. The replay tests run the kept
// inputs of every target this way under the normal and sanitizer builds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* pargc, char*** pargv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> vpath;
    for (int iarg = 1; iarg < argc; iarg++) {
        const std::filesystem::path path(argv[iarg]);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> vpathDir;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    vpathDir.push_back(entry.path());
            std::sort(vpathDir.begin(), vpathDir.end());
            vpath.insert(vpath.end(), vpathDir.begin(), vpathDir.end());
        } else if (std::filesystem::is_regular_file(path)) {
            vpath.push_back(path);
        } else {
            std::fprintf(stderr, "replay: no such file or directory: %s\n", argv[iarg]);
            return 2;
        }
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& path : vpath) {
        std::ifstream file(path, std::ios::binary);
        const std::string sz((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s\n", path.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(sz.data()), sz.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, no fault\n", vpath.size());
    return 0;
}
