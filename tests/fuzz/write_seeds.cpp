// Writes the parser's test table as the fuzz target's seed corpus.
#include <cstdio>
#include <string>

#include "tests/netscan/reply_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_seeds FOLDER\n", stderr);
        return 2;
    }
    for (const ReplyCase& c : ReplyCases()) {
        const std::string path = std::string(argv[1]) + "/" + c.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
    }
    return 0;
}
