// graphdump [--display-list] [FILE]: reads a graph as JSON from FILE or
// standard input and prints what the response graph computes of it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "graphdump.h"

// Arguments are read left to right: --help prints the usage and exits 0 at once, the first
// argument not starting with a dash becomes the path, and a second path or any other dash argument
// exits with code 2.
int main(int argc, char** argv) {
    bool displayList = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--display-list") == 0) {
            displayList = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::puts("usage: graphdump [--display-list] [FILE]  (JSON in, JSON out; FILE or standard input)");
            return 0;
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            std::fprintf(stderr, "graphdump: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::string input;
    if (path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "graphdump: cannot read %s\n", path);
            return 2;
        }
        // The file is read whole in binary mode, so its bytes reach the parser unchanged; without
        // a path, standard input is read to its end instead.
        input.assign(std::istreambuf_iterator<char>(file), {});
    } else {
        input.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    const kestra::GraphDumpResult r = kestra::RunGraphDump(input, displayList);
    // The exit code is whatever RunGraphDump decided.
    std::fputs(r.error.c_str(), stderr);
    std::fwrite(r.out.data(), 1, r.out.size(), stdout);
    return r.exitCode;
}
